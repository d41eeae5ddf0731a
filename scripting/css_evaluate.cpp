// A parsed sheet applied to a composition at one frame: matching layers,
// the cascade by specificity and order, the static properties, and the
// animations at each layer's own time through their keyframe lists. Nothing
// outlives a call but the sheet.
#include <algorithm>
#include <cmath>

#include "scripting/css_properties.h"
#include "scripting/css_sheet.h"
#include "timeline/clip_properties.h"
#include "timeline/keys/easing.h"

namespace {

// Turns a parsed sheet into property overrides for the clips showing at one frame. For each clip
// the cascade leaves one value per property name, and these become the static overrides. Each
// animation in effect then gets a progress from its timing, finds the two keyframe stops around it
// for every key it touches and writes the eased value over the result. Animations run in list
// order on the same result, so a later one wins a shared key, while the statics stay untouched as
// the base for stops that keyframes leave out.
struct CssMatch {
    int specificity = 0;
    int order = 0;
    int index = 0;
    const CssDeclaration* declaration = nullptr;
};

// A value of one key at one offset. The keyframe index leads back to the timing function that
// governs the stretch starting at this stop.
struct KeyframeStop {
    float offset = 0.0f;
    PropertyOverride value;
    int keyframe = -1;  // -1 for a stop added at 0 or 1
};

// The progress P (0 to 1) of an animation at local time t, or false when it
// has no effect then.
bool animationProgress(const CssAnimation& a, double t, double& progress) {
    const double d = std::max<double>(a.duration, 0.0);
    const double n = std::max<double>(a.iterations, 0.0);
    const double e = t - a.delay;
    const bool forwards = (static_cast<int32_t>(a.fill) & 1) != 0;
    const bool backwards = (static_cast<int32_t>(a.fill) & 2) != 0;
    // The end itself already counts as ended, so without a forwards fill the effect is gone at
    // exactly n * d.
    const bool ended = e >= n * d;
    double k = 0;
    if (e < 0) {
        if (!backwards) return false;
        k = 0;
    } else if (ended) {
        if (!forwards) return false;
        k = n;
    } else {
        k = d > 0 ? e / d : n;
    }
    // The iteration stays a floating-point number: only its parity matters.
    double i = std::floor(k);
    double p = k - i;
    // An animation that ended on a whole iteration rests at the end of its last pass, not at the
    // start of the next. Two iterations give k = 2, so i becomes 1 and p becomes 1; under
    // Alternate that odd pass then turns p into 0. With zero iterations k is 0 and p stays 0.
    if (p == 0 && k > 0 && ended) {
        i -= 1;
        p = 1;
    }
    const bool odd = std::fmod(i, 2.0) != 0;
    switch (a.direction) {
    case AnimationDirection::Reverse: p = 1 - p; break;
    case AnimationDirection::Alternate: if (odd) p = 1 - p; break;
    case AnimationDirection::AlternateReverse: if (!odd) p = 1 - p; break;
    case AnimationDirection::Normal: break;
    }
    progress = p;
    return true;
}

double easeBy(const TimingFunction& f, double s) {
    if (f.kind == TimingKind::CubicBezier) return bezierEase(Bezier{f.x1, f.y1, f.x2, f.y2}, static_cast<float>(s));
    // At least one step, so the divisions by c below hold.
    const double c = std::max(1, f.steps);
    // With 4 steps and s = 0.5 the results are 0.75 for JumpStart, 1/3 for JumpNone, 0.6 for
    // JumpBoth and 0.5 for JumpEnd. The 1e-6 keeps a product that rounding left just under a whole
    // number from losing a step. JumpNone with a single step would divide by zero, so it returns
    // s.
    switch (f.position) {
    case StepPosition::JumpStart: return std::min(std::floor(s * c + 1) / c, 1.0);
    case StepPosition::JumpNone: return c > 1 ? std::min(std::floor(s * (c - 1) + 1e-6) / (c - 1), 1.0) : s;
    case StepPosition::JumpBoth: return std::min((std::floor(s * c) + 1) / (c + 1), 1.0);
    case StepPosition::JumpEnd: break;
    }
    return std::floor(s * c + 1e-6) / c;
}

CssDeclarationMap cascade(const CssSheet& sheet, const Clip& clip) {
    std::vector<CssMatch> matches;
    for (const CssRule& rule : sheet.rules) {
        // A rule takes part once, with the highest specificity among its matching selectors; -1
        // means none matched.
        int best = -1;
        for (const CssSelector& s : rule.selectors)
            if (s.specificity > best && s.matches(clip)) best = s.specificity;
        if (best < 0) continue;
        // The matches point into the sheet's declarations, so the sheet must not change while they
        // are in use.
        for (size_t i = 0; i < rule.declarations.size(); ++i)
            matches.push_back({best, rule.order, static_cast<int>(i), &rule.declarations[i]});
    }
    // Weakest first, because the loop below lets later entries overwrite earlier ones: specificity
    // 100 beats 10 whatever the rule order. The sort has to be stable, since declarations of one
    // rule compare equal and must keep their written order.
    std::stable_sort(matches.begin(), matches.end(), [](const CssMatch& a, const CssMatch& b) {
        return a.specificity != b.specificity ? a.specificity < b.specificity : a.order < b.order;
    });
    CssDeclarationMap cascaded;
    for (const CssMatch& m : matches) cascaded[m.declaration->name] = m.declaration->value;
    return cascaded;
}

// The value of an added stop for key q: the static override, else the
// identity of an add or a multiply, else the clip's own value.
PropertyOverride addedStopValue(const std::string& q, const PropertyOverride& like, const OverrideMap& statics,
                                const Clip& clip, const Timeline& tl, double clampedFrame) {
    if (const auto it = statics.find(q); it != statics.end()) return it->second;
    // Path and mode come from the neighbouring stop, so both ends of the stretch are the same kind
    // of override and their numbers can be blended.
    PropertyOverride o{like.path, like.mode, 0.0f};
    if (like.mode == kOverrideAdd)
        o.value = 0.0f;
    else if (like.mode == kOverrideMultiply)
        o.value = 1.0f;
    else
        o.value = clipPropertyValue(tl, clip, like.path, clampedFrame);
    return o;
}

// The overrides one keyframe sets, with the timing function used from it to the next stop of a
// key.
struct AnimatedKeyframe {
    OverrideMap map;
    TimingFunction timing;
    bool hasContent = false;
    std::string content;
};

void runAnimation(const CssAnimation& a, const CssKeyframes& list, double progress, const Clip& clip,
                  const Timeline& tl, double clampedFrame, const OverrideMap& statics, OverrideMap& result,
                  LayerOverrides& out, std::string* log) {
    std::vector<AnimatedKeyframe> frames(list.size());
    for (size_t k = 0; k < list.size(); ++k) {
        // The animation's own timing is the default; a declaration inside the keyframe may replace
        // it, wherever it stands in the block.
        frames[k].timing = a.timing;
        for (const CssDeclaration& d : list[k].declarations) {
            if (d.name == "animation-timing-function") {
                parseTimingFunction(d.value, frames[k].timing);
                continue;
            }
            std::string content;
            applyCssProperty(d.name, d.value, clip, tl, frames[k].map, &content, log);
            if (d.name == "content") {
                frames[k].hasContent = true;
                frames[k].content = content;
            }
        }
    }
    std::vector<std::string> keys;
    for (const AnimatedKeyframe& f : frames)
        for (const auto& [key, o] : f.map) keys.push_back(key);
    // Sorted first because unique removes only neighbouring duplicates; each key is then animated
    // once, however many keyframes set it.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());

    std::vector<KeyframeStop> stops;
    for (const std::string& q : keys) {
        stops.clear();
        // Each key gets its own stops, so a keyframe that does not mention it is skipped and the
        // blend runs across it. The stops keep the list's order, which the search below takes to
        // be ascending by offset.
        for (size_t k = 0; k < list.size(); ++k)
            if (const auto it = frames[k].map.find(q); it != frames[k].map.end())
                stops.push_back({list[k].offset, it->second, static_cast<int>(k)});
        if (stops.front().offset > 0)
            stops.insert(stops.begin(),
                         {0.0f, addedStopValue(q, stops.front().value, statics, clip, tl, clampedFrame), -1});
        if (stops.back().offset < 1)
            stops.push_back({1.0f, addedStopValue(q, stops.back().value, statics, clip, tl, clampedFrame), -1});

        // With stops at 0, 0.5 and 1, a progress of 0.7 picks the stretch from 0.5 to 1 and r
        // becomes 0.4. A progress of exactly 0.5 stays in the first stretch with r = 1.
        size_t j = 0;
        while (j + 2 < stops.size() && progress > stops[j + 1].offset) ++j;
        const KeyframeStop& from = stops[j];
        const KeyframeStop& to = stops[std::min(j + 1, stops.size() - 1)];
        const double span = static_cast<double>(to.offset) - from.offset;
        // Two stops at one offset leave no span to divide by; the later one is taken.
        const double r = span > 0 ? (progress - from.offset) / span : 1.0;
        const TimingFunction& timing = from.keyframe >= 0 ? frames[static_cast<size_t>(from.keyframe)].timing : a.timing;
        const double s = easeBy(timing, std::clamp(r, 0.0, 1.0));
        PropertyOverride v = from.value;
        // Only the number is blended; path and mode stay those of the starting stop.
        v.value = static_cast<float>(from.value.value + (static_cast<double>(to.value.value) - from.value.value) * s);
        result[q] = v;
    }

    // Text cannot be blended, so keyframes already reached apply theirs whole, in list order. The
    // small margin lets one count as reached when rounding leaves progress just below its offset.
    const double reached = progress + 1e-6;
    for (size_t k = 0; k < list.size(); ++k)
        if (frames[k].hasContent && list[k].offset <= reached) {
            setOverrideText(out, frames[k].content);
        }
}

}  // namespace

bool CssSelector::matches(const Clip& clip) const {
    // An empty part of a selector puts no condition on the clip, and the type "layer" fits any
    // clip.
    if (!type.empty() && type != "layer" && type != clipTypeName(clip)) return false;
    // A clip answers to its CSS id and also to its number, so clip 7 matches layer-7.
    if (!id.empty() && id != cssIdOf(clip) && id != "layer-" + std::to_string(clip.id)) return false;
    for (const std::string& c : classes)
        if (!clipHasClass(clip, c)) return false;
    return true;
}

LayerOverrides evaluateCssForClip(const CssSheet& sheet, const Clip& clip, int64_t frame, const Timeline& tl,
                                  std::string* log) {
    LayerOverrides out;
    const CssDeclarationMap cascaded = cascade(sheet, clip);

    OverrideMap statics;
    for (const auto& [name, value] : cascaded) {
        std::string content;
        applyCssProperty(name, value, clip, tl, statics, &content, log);
        if (name == "content") setOverrideText(out, std::move(content));
    }
    // A copy, because animations must read the static values and not what an earlier animation
    // wrote.
    OverrideMap result = statics;

    const double local = static_cast<double>(frame - clip.start);
    // For reading the clip's own values the frame is held inside the clip: 0 to 49 for a length of
    // 50, and 0 for an empty clip. Animation time below uses the unclamped frame.
    const double clampedFrame = std::clamp(local, 0.0, static_cast<double>(std::max<int64_t>(0, clip.length - 1)));
    const double fps = tl.fps();
    // Seconds since the clip's start: frame 45 of a clip starting at 30 is 0.5 at 30 fps.
    const double t = local / fps;
    for (const CssAnimation& a : parseAnimationShorthand(cascaded, sheet)) {
        const auto list = sheet.keyframes.find(a.name);
        if (list == sheet.keyframes.end()) {
            if (log) *log += "CSS: no @keyframes " + a.name + "\n";
            continue;
        }
        double progress = 0;
        if (!animationProgress(a, t, progress)) continue;
        runAnimation(a, list->second, progress, clip, tl, clampedFrame, statics, result, out, log);
    }

    for (const auto& [key, o] : result) out.props.push_back(o);
    // Sets go first, so that in list order none of them can wipe out an add or a multiply; within
    // each group the order is kept.
    std::stable_partition(out.props.begin(), out.props.end(),
                          [](const PropertyOverride& o) { return o.mode == kOverrideSet; });
    return out;
}

LayerOverridesMap CssSheet::evaluate(const Timeline& tl, int64_t frame, std::string* log) const {
    LayerOverridesMap result;
    for (const Track& track : tl.tracks)
        for (const Clip& clip : track.clips) {
            // The end is exclusive: a clip starting at 10 with length 5 shows on frames 10 to 14.
            if (clip.audio || frame < clip.start || frame >= clip.start + clip.length) continue;
            LayerOverrides o = evaluateCssForClip(*this, clip, frame, tl, log);
            // Clips the sheet leaves unchanged get no entry, so a missing id means no overrides.
            if (!o.props.empty() || o.hasText) result[clip.id] = std::move(o);
        }
    return result;
}
