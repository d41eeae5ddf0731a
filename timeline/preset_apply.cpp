/*
 * Applies an animation preset, stored as JSON, to a clip, and captures a preset from a clip.
 * Preset keys hold milliseconds in their frame field, and transform values other than absolute
 * ones are relative to a base; applying converts both to the clip's frames and units, and
 * capturing reverses that. The base is the clip track's value at a reference frame: the window's
 * end for kPresetIn, its start otherwise. Both directions must choose that frame alike, or a
 * captured preset would not reproduce its motion. Text animators and highlights only have their
 * key times converted.
 */
#include "timeline/preset_apply.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include "graphics/graphics_json.h"
#include "graphics/property_walkers.h"

using nlohmann::json;

namespace {

// How a preset value becomes a clip value around the base b (the clip
// track's value at the reference frame), and back when capturing.
enum PresetValueMode : int32_t {
    kAbsolute = 0,
    kWidthPercent = 1,
    kHeightPercent = 2,
    kFactor = 3,
    kAddDegrees = 4,
    kFramePercentX = 5,
    kFramePercentY = 6,
};

// Starting value for the smallest key frame. It lies far above ordinary clip lengths, so a capture
// that finds no key can be told apart by comparing with the clip length.
constexpr int64_t kNoKeyLow = int64_t(1) << 40;

// Rounds to whole frames (or milliseconds) after holding the value inside
// +-2^62, so huge key times from a file stay defined.
int64_t roundHeld(double x) {
    // clamp would pass NaN through, and llround has no defined result for it.
    if (std::isnan(x)) return 0;
    constexpr double kLimit = 4611686018427387904.0;  // 2^62
    return std::llround(std::clamp(x, -kLimit, kLimit));
}

// Adds and stops at the int64 limits. Overflow needs two operands of the same sign, so the sign of
// b alone tells which limit was crossed.
int64_t addHeld(int64_t a, int64_t b) {
    int64_t r = 0;
    if (__builtin_add_overflow(a, b, &r)) return b > 0 ? INT64_MAX : INT64_MIN;
    return r;
}

// At width 1920, a kWidthPercent value of 10 on base 50 gives 192 + 50 = 242. The frame-percent
// modes need no size because their tracks hold fractions of the frame: 25 on base 0.5 gives 0.75.
float applyMode(int32_t mode, float v, float b, int32_t width, int32_t height) {
    switch (mode) {
        case kWidthPercent: return static_cast<float>(width) * (v / 100.0f) + b;
        case kHeightPercent: return static_cast<float>(height) * (v / 100.0f) + b;
        case kFactor: return v * b;
        case kAddDegrees: return v + b;
        case kFramePercentX:
        case kFramePercentY: return v / 100.0f + b;
        default: return v;
    }
}

// Inverse of applyMode, so a mode added to one needs its counterpart in the other. Sizes below 1
// count as 1 to avoid dividing by zero, and a base near zero yields the neutral factor 1 because
// no ratio can be formed.
float captureMode(int32_t mode, float c, float b, int32_t width, int32_t height) {
    switch (mode) {
        case kWidthPercent: return (c - b) / static_cast<float>(std::max(width, 1)) * 100.0f;
        case kHeightPercent: return (c - b) / static_cast<float>(std::max(height, 1)) * 100.0f;
        case kFactor: return std::fabs(b) > 0.000001f ? c / b : 1.0f;
        case kAddDegrees: return c - b;
        case kFramePercentX:
        case kFramePercentY: return (c - b) * 100.0f;
        default: return c;
    }
}

// Where the preset lands on the clip: first frame, length in frames, and the stretch from the
// preset's own duration to the wanted one.
struct Placement {
    int64_t start = 0;
    int64_t len = 1;
    double scale = 1.0;
    double fps = 25.0;

    // retimePresetKeys: milliseconds of the preset to a clip-local frame.
    int64_t frameOf(int64_t ms) const {
        // With start 0, scale 2 and 25 fps, a key at 500 ms lands on frame 25.
        return addHeld(start, roundHeld(static_cast<double>(ms) / 1000.0 * scale * fps));
    }
};

template <typename R>
void retimePresetKeys(R& record, const Placement& at) {
    // Until this runs, the keys' frame fields hold milliseconds, so it must run exactly once on
    // each freshly read record. Frames are not held inside the clip here.
    forEachAnimatedProperty(record, [&](const std::string&, KeyTrack& track) {
        for (Keyframe& k : track.keys) k.frame = at.frameOf(k.frame);
    });
}

// applyPresetTrack: one "transform" member onto one clip track.
void applyPresetTrack(const json& transform, const char* key, KeyTrack& track, int32_t mode, int64_t ref,
                      const Placement& at, int64_t clipLength, int32_t width, int32_t height) {
    if (!transform.is_object()) return;
    auto member = transform.find(key);
    if (member == transform.end()) return;
    KeyTrack preset;
    keyTrackFromJson(*member, preset);
    // Read before the erase below, since removing keys could change the track's value at ref.
    const float base = track.valueAt(ref);
    const int64_t end = addHeld(at.start, at.len);
    // Clears both ends of the window, so old keys there do not mix with the preset's; keys outside
    // it stay.
    std::erase_if(track.keys, [&](const Keyframe& k) { return k.frame >= at.start && k.frame <= end; });
    const int64_t last = std::max<int64_t>(clipLength - 1, 0);
    for (const Keyframe& pk : preset.keys) {
        Keyframe k = pk;
        k.value = applyMode(mode, pk.value, base, width, height);
        // The end of an exit preset falls on the clip length, one past the last frame: in a clip
        // of 100 frames a key computed as 100 becomes 99.
        k.frame = std::clamp<int64_t>(at.frameOf(pk.frame), 0, last);
        // Rounding or clamping can put several preset keys on one frame; the last one wins, so a
        // frame gets no second key.
        if (Keyframe* existing = track.findKey(k.frame)) {
            *existing = k;
            continue;
        }
        // Inserting at the upper bound keeps the keys ascending by frame.
        auto pos = std::upper_bound(track.keys.begin(), track.keys.end(), k.frame,
                                    [](int64_t f, const Keyframe& e) { return f < e.frame; });
        track.keys.insert(pos, k);
    }
}

std::string applyTo(Clip& clip, const AnimPreset& preset, float seconds, bool replace, double fps, int32_t width,
                    int32_t height) {
    std::string message;
    const json& data = preset.data;
    if (!data.is_object()) return message;

    // Any other anchor spreads the preset over the whole clip and ignores seconds.
    const bool whole = preset.anchor != kPresetIn && preset.anchor != kPresetOut;
    const double secs = whole ? static_cast<double>(clip.length) / fps
                              : static_cast<double>(std::max(seconds, 0.05f));
    Placement at;
    at.fps = fps;
    at.len = roundHeld(secs * fps);
    // Very short windows round to 0 or 1 frames, and both count as one: 0.05 s at 25 fps is 1.25,
    // so 1.
    if (at.len < 2) at.len = 1;
    // An exit window ends with the clip; one longer than the clip starts at 0.
    at.start = preset.anchor == kPresetOut ? std::max<int64_t>(clip.length - at.len, 0) : 0;
    // A 1 s preset applied over 2 s gets scale 2. The lower bound keeps a zero duration from
    // dividing.
    at.scale = secs / std::max(static_cast<double>(preset.duration), 0.001);

    // Indexing a const json object requires the member to exist, so the loops below depend on
    // these flags.
    const bool hasAnimators = data.contains("animators");
    const bool hasHighlights = data.contains("highlights");
    if (hasAnimators || hasHighlights) {
        if (clip.gfx->kind == kGraphicsText) {
            GfxText& text = clip.gfx.write().text;
            // Replacing clears only the kinds the preset brings: one with highlights alone leaves
            // the animators in place.
            if (replace && hasAnimators) text.animators.clear();
            if (replace && hasHighlights) text.highlights.clear();
            if (hasAnimators)
                for (const json& e : data["animators"]) {
                    TextAnimator a;
                    animatorFromJson(e, a);
                    retimePresetKeys(a, at);
                    a.name = preset.name;
                    text.animators.push_back(std::move(a));
                }
            if (hasHighlights)
                for (const json& e : data["highlights"]) {
                    TextHighlight h;
                    highlightFromJson(e, h);
                    retimePresetKeys(h, at);
                    text.highlights.push_back(std::move(h));
                }
        } else {
            // The message does not end the work: a transform in the same preset is still applied
            // below.
            message = "This preset animates text: use it on a text layer";
        }
    }

    auto transform = data.find("transform");
    if (transform == data.end()) return message;
    // An entrance settles into the value at its window's end, while an exit leaves from the value
    // at its start.
    const int64_t ref = preset.anchor == kPresetIn ? addHeld(at.start, at.len) : at.start;
    auto put = [&](const char* key, KeyTrack& track, int32_t mode) {
        applyPresetTrack(*transform, key, track, mode, ref, at, clip.length, width, height);
    };
    if (clip.gfx->kind != kGraphicsNone) {
        GfxTransform& xf = clip.gfx.write().xf;
        put("opacity", xf.opacity, kAbsolute);
        put("dx", xf.posX, kWidthPercent);
        put("dy", xf.posY, kHeightPercent);
        // One preset member drives both axes, each with its own base: factor 1.5 turns 1.0 and 0.5
        // into 1.5 and 0.75, keeping their proportion.
        put("scale", xf.scaleX, kFactor);
        put("scale", xf.scaleY, kFactor);
        put("rot", xf.rotation, kAddDegrees);
    } else {
        // Audio clips without graphics leave before their params are touched.
        if (clip.audio) return message;
        put("opacity", clip.params[kParamOpacity], kAbsolute);
        // The member names match the graphics branch and only the modes differ, so one preset fits
        // both kinds of clip.
        put("dx", clip.params[kParamPosX], kFramePercentX);
        put("dy", clip.params[kParamPosY], kFramePercentY);
        put("scale", clip.params[kParamScale], kFactor);
        put("rot", clip.params[kParamRotation], kAddDegrees);
    }
    return message;
}

struct CaptureEntry {
    const char* key;
    const KeyTrack* track;
    int32_t mode;
};

// widenKeyRange: the smallest and largest key frame of a record.
template <typename R>
void widenKeyRange(const R& record, int64_t& lo, int64_t& hi) {
    // A record without keys leaves lo and hi as they were, so calls can be chained over many
    // records.
    forEachAnimatedProperty(record, [&](const std::string&, const KeyTrack& track) {
        for (const Keyframe& k : track.keys) {
            lo = std::min(lo, k.frame);
            hi = std::max(hi, k.frame);
        }
    });
}

struct CaptureRange {
    int64_t start = 0;
    double fps = 25.0;
    // capturePresetKeys: a clip frame to milliseconds of the preset.
    int64_t msOf(int64_t frame) const {
        // Inverse of Placement::frameOf at scale 1: with start 80 and 25 fps, frame 90 becomes 400
        // ms. Converting before subtracting avoids integer overflow.
        return roundHeld((static_cast<double>(frame) - static_cast<double>(start)) / fps * 1000.0);
    }
};

template <typename R>
void capturePresetKeys(R& record, const CaptureRange& range) {
    // Rewrites the record in place, so callers pass a copy.
    forEachAnimatedProperty(record, [&](const std::string&, KeyTrack& track) {
        for (Keyframe& k : track.keys) k.frame = range.msOf(k.frame);
    });
}

}  // namespace

std::string applyAnimPreset(Clip& clip, const AnimPreset& preset, float seconds, bool replace, double fps,
                            int32_t width, int32_t height) {
    // All changes go to a copy that is assigned back only after applyTo returns, so damaged JSON
    // found halfway leaves the caller's clip as it was.
    Clip work = clip;
    std::string message;
    try {
        message = applyTo(work, preset, seconds, replace, fps, width, height);
    } catch (const std::exception& e) {
        return std::string("Preset data is damaged: ") + e.what();
    }
    clip = std::move(work);
    return message;
}

AnimPreset captureAnimPreset(const Clip& source, const std::string& name, const std::string& category,
                             int32_t anchor, const PresetParts& parts, double fps, int32_t width, int32_t height) {
    const Clip clip = source;
    AnimPreset p;
    p.name = name;
    p.category = category.empty() ? "My presets" : category;
    p.anchor = anchor;
    p.user = true;
    p.data = json::object();

    // The entries point into the local clip above and are valid only within this call.
    std::vector<CaptureEntry> entries;
    const bool graphics = clip.gfx->kind != kGraphicsNone;
    if (parts.transform) {
        if (graphics) {
            const GfxTransform& xf = clip.gfx->xf;
            entries = {{"opacity", &xf.opacity, kAbsolute},
                       {"dx", &xf.posX, kWidthPercent},
                       {"dy", &xf.posY, kHeightPercent},
                       {"scale", &xf.scaleX, kFactor},
                       {"rot", &xf.rotation, kAddDegrees}};
        } else {
            entries = {{"opacity", &clip.params[kParamOpacity], kAbsolute},
                       {"dx", &clip.params[kParamPosX], kFramePercentX},
                       {"dy", &clip.params[kParamPosY], kFramePercentY},
                       {"scale", &clip.params[kParamScale], kFactor},
                       {"rot", &clip.params[kParamRotation], kAddDegrees}};
        }
    }

    const bool text = clip.gfx->kind == kGraphicsText;
    // hi stays -1 when no key is found. Only the parts chosen for capture widen the range.
    int64_t lo = kNoKeyLow, hi = -1;
    if (text && parts.animators)
        for (const TextAnimator& a : clip.gfx->text.animators) widenKeyRange(a, lo, hi);
    if (text && parts.highlights)
        for (const TextHighlight& h : clip.gfx->text.highlights) widenKeyRange(h, lo, hi);
    for (const CaptureEntry& e : entries)
        for (const Keyframe& k : e.track->keys) {
            lo = std::min(lo, k.frame);
            hi = std::max(hi, k.frame);
        }

    const int64_t oneSecond = std::lround(fps);
    int64_t start = 0, end = clip.length;
    if (anchor == kPresetIn) {
        // An entrance runs from frame 0 to its last key, or for one second without keys, and is at
        // least one frame long.
        end = hi < 0 ? std::max<int64_t>(oneSecond, 1) : std::max<int64_t>(hi, 1);
    } else if (anchor == kPresetOut) {
        // An exit runs from its first key to the clip's end: length 100 with a first key at 80
        // gives 20 frames, 0.8 s at 25 fps. Without keys lo is still kNoKeyLow and the last second
        // is taken.
        start = lo <= clip.length ? std::min(lo, clip.length - 1) : std::max<int64_t>(clip.length - oneSecond, 0);
    }
    const double seconds = (static_cast<double>(end) - static_cast<double>(start)) / fps;
    // The floor equals the shortest time applyTo accepts for entrances and exits.
    p.duration = seconds >= 0.05 ? static_cast<float>(seconds) : 0.05f;
    CaptureRange range{start, fps};

    if (text && parts.animators && !clip.gfx->text.animators.empty()) {
        json list = json::array();
        for (TextAnimator a : clip.gfx->text.animators) {
            capturePresetKeys(a, range);
            list.push_back(animatorToJson(a));
        }
        p.data["animators"] = std::move(list);
    }
    if (text && parts.highlights && !clip.gfx->text.highlights.empty()) {
        json list = json::array();
        for (TextHighlight h : clip.gfx->text.highlights) {
            capturePresetKeys(h, range);
            list.push_back(highlightToJson(h));
        }
        p.data["highlights"] = std::move(list);
    }

    const int64_t ref = anchor == kPresetIn ? end : start;
    json transform = json::object();
    for (const CaptureEntry& e : entries) {
        if (e.track->keys.empty()) continue;
        // For an entrance moving from 100 to 300 at width 1000, the base is 300 and the captured
        // values are -20 and 0; on a clip resting at 500 they give 300 and 500.
        const float base = e.track->valueAt(ref);
        KeyTrack captured;
        for (const Keyframe& k : e.track->keys) {
            if (k.frame < start || k.frame > end) continue;
            Keyframe c = k;
            c.frame = range.msOf(k.frame);
            c.value = captureMode(e.mode, k.value, base, width, height);
            captured.keys.push_back(c);
        }
        // Tracks with no key inside the window are left out; the check also makes front() below
        // valid.
        if (captured.keys.empty()) continue;
        captured.v = captured.keys.front().value;
        transform[e.key] = keyTrackToJson(captured);
    }
    // Without this member, applyTo returns before touching any transform track.
    if (!transform.empty()) p.data["transform"] = std::move(transform);
    return p;
}
