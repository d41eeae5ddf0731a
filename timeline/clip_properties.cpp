/*
 * Turns property names into the tracks of a clip, and reads or overwrites the values behind them
 * for graphics and media layers alike. A lookup tries the short names first, then the prefixed
 * graphics records of a graphics layer, then "volume" and the masks. The value functions handle
 * "x" and "y" of media layers before any lookup, converting between canvas pixels and stored
 * fractions. A lookup through a modifiable graphics clip makes its graphics the clip's own, while
 * a const clip is only read. The type name, CSS id and class test at the end read the clip alone.
 */
#include "timeline/clip_properties.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "graphics/property_walkers.h"

namespace {

bool isGraphics(const Clip& c) { return c.gfx->kind != kGraphicsNone; }

// The graphics to hand tracks out of: a modifiable clip's are written (and
// so become the clip's own), a read-only clip's are only read.
Graphics& graphicsOf(Clip& c) { return c.gfx.write(); }
const Graphics& graphicsOf(const Clip& c) { return *c.gfx; }

// Media layers without a position of their own.
bool hasNoPosition(const Clip& c) { return c.adjustment || c.audio || c.caption; }

// Walks the graphics records of a clip (not its masks) in registry order,
// stopping once visit returns true.
template <typename ClipT, typename V>
void walkGraphics(ClipT& clip, V&& visit) {
    // The flag mutes visit after its first true result; the underlying walk itself is not cut
    // short.
    bool done = false;
    auto v = [&](const std::string& key, auto& track) {
        if (!done && visit(key, track)) done = true;
    };
    forEachGraphicsProperty(graphicsOf(clip), v);
}

// Mask names carry the position in the list, as in "mask0.feather", so they address other masks
// once the list is reordered or shortened.
template <typename ClipT, typename V>
void walkMasks(ClipT& clip, V&& visit) {
    for (size_t i = 0; i < clip.masks.size(); ++i)
        forEachAnimatedProperty(clip.masks[i], walk_detail::prefixed("mask" + std::to_string(i) + ".", visit));
}

// XfT is GfxTransform or const GfxTransform, and the track likewise.
template <typename XfT>
auto* directGraphicsTrack(XfT& xf, const std::string& name) {
    using TrackPtr = decltype(&xf.posX);
    if (name == "x") return &xf.posX;
    if (name == "y") return &xf.posY;
    if (name == "anchorX") return &xf.anchorX;
    if (name == "anchorY") return &xf.anchorY;
    // "scale" addresses only the horizontal track here; setClipPropertyValue writes the vertical
    // one as well, so both must change together.
    if (name == "scale" || name == "scaleX") return &xf.scaleX;
    if (name == "scaleY") return &xf.scaleY;
    if (name == "rotation") return &xf.rotation;
    if (name == "opacity") return &xf.opacity;
    if (name == "skew") return &xf.skew;
    if (name == "skewAxis") return &xf.skewAxis;
    // A null pointer of the same type as the other returns, which the deduced return type requires
    // for const and modifiable transforms alike.
    return TrackPtr{};
}

// "mask<i>.<key>": the index is read as a number (as atoi reads it).
template <typename ClipT>
auto* maskTrack(ClipT& c, const std::string& name) {
    using TrackPtr = decltype(&c.params[0]);
    if (name.size() <= 3 || name.compare(0, 4, "mask") != 0) return TrackPtr{};
    const size_t dot = name.find('.');
    if (dot == std::string::npos) return TrackPtr{};
    // The first four characters are "mask", so the dot sits at position 4 or later and the length
    // cannot underflow; "mask12.feather" gives "12".
    const std::string indexText = name.substr(4, dot - 4);
    // Text without a leading number reads as 0 and so addresses the first mask, unlike shape
    // names, which must be written exactly.
    const long long index = std::strtoll(indexText.c_str(), nullptr, 10);
    if (index < 0 || index >= static_cast<long long>(c.masks.size())) return TrackPtr{};
    const std::string key = name.substr(dot + 1);
    TrackPtr found{};
    forEachAnimatedProperty(c.masks[static_cast<size_t>(index)], [&](const std::string& k, auto& t) {
        if (!found && k == key) found = &t;
    });
    return found;
}

float canvasSize(const Timeline& t, const std::string& name) {
    return static_cast<float>(name == "x" ? t.width : t.height);
}

int32_t positionParam(const std::string& name) { return name == "x" ? kParamPosX : kParamPosY; }

char lowerAscii(char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; }

}  // namespace

const std::vector<std::string>& baseClipPropertyNames() {
    // Built once on the first call and kept for the whole run, so the returned reference stays
    // valid.
    static const std::vector<std::string> names = {"x",      "y",       "anchorX",  "anchorY",
                                                   "scale",  "scaleX",  "scaleY",   "rotation",
                                                   "opacity", "skew",   "skewAxis", "volume"};
    return names;
}

// Lists prefixed names only; the short ones come from baseClipPropertyNames. Returning false from
// add keeps the graphics walk going to its end.
std::vector<std::string> clipPropertyNames(const Clip& clip) {
    std::vector<std::string> names;
    auto add = [&](const std::string& key, const KeyTrack&) {
        names.push_back(key);
        return false;
    };
    if (isGraphics(clip)) walkGraphics(clip, add);
    walkMasks(clip, [&](const std::string& key, const KeyTrack&) { names.push_back(key); });
    return names;
}

namespace {

// The track of a prefixed graphics name ("xf.", "text.", "shape<i>.",
// "fx."), walking only the record its prefix names: every key of a record's
// walk starts with that record's prefix, so this finds what a walk over the
// whole layer finds, without building every other name on the way.
template <typename GraphicsT>
auto* prefixedGraphicsTrack(GraphicsT& g, const std::string& name) {
    using TrackPtr = decltype(&g.xf.posX);
    TrackPtr found{};
    std::string_view rest;
    auto match = [&](const std::string& key, auto& track) {
        if (!found && key == rest) found = &track;
    };
    // Succeeds only when at least one character follows the prefix, and leaves that remainder in
    // rest. The view points into name, which outlives it here.
    auto after = [&](std::string_view prefix) {
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
        rest = std::string_view(name).substr(prefix.size());
        return true;
    };
    if (after("xf.")) {
        forEachAnimatedProperty(g.xf, match);
    } else if (after("text.")) {
        // A layer of another kind yields null for "text." names even though the record exists,
        // which matches the text-only rule of the walks.
        if (g.kind == kGraphicsText) forEachAnimatedProperty(g.text, match);
    } else if (after("fx.")) {
        forEachAnimatedProperty(g.fx, match);
    } else if (name.compare(0, 5, "shape") == 0) {
        const size_t dot = name.find('.', 5);
        if (dot == std::string::npos) return found;
        const std::string digits = name.substr(5, dot - 5);
        const size_t index = std::strtoul(digits.c_str(), nullptr, 10);
        // The index must be in range and survive being printed back: "shape1.x" passes, while
        // "shape01.x", "shape1a.x" and "shape.x" give null. This keeps one spelling per track.
        if (index >= g.shapes.size() || std::to_string(index) != digits) return found;
        rest = std::string_view(name).substr(dot + 1);
        forEachAnimatedProperty(g.shapes[index], match);
    }
    return found;
}

// ClipT is Clip or const Clip: the track found is modifiable only through a
// modifiable clip.
template <typename ClipT>
auto* findProperty(ClipT& clip, const std::string& name) {
    // On media layers the three scale names share a single parameter track, so setting one sets
    // them all. Anchor and skew names match nothing there and end as null, as do "x" and "y",
    // which the callers treat separately.
    if (isGraphics(clip)) {
        if (auto* t = directGraphicsTrack(graphicsOf(clip).xf, name)) return t;
        if (auto* t = prefixedGraphicsTrack(graphicsOf(clip), name)) return t;
    } else {
        if (name == "scale" || name == "scaleX" || name == "scaleY") return &clip.params[kParamScale];
        if (name == "rotation") return &clip.params[kParamRotation];
        if (name == "opacity") return &clip.params[kParamOpacity];
    }
    if (name == "volume") return &clip.params[kParamVolume];
    return maskTrack(clip, name);
}

} // namespace

KeyTrack* findClipProperty(Clip& clip, const std::string& name) { return findProperty(clip, name); }

// Looks the track up through the const clip, so reading a value never detaches shared graphics.
float clipPropertyValue(const Timeline& timeline, const Clip& clip, const std::string& name, double frame,
                        bool* found) {
    if (found) *found = true;
    if (!isGraphics(clip) && (name == "x" || name == "y")) {
        if (hasNoPosition(clip)) {
            if (found) *found = false;
            return 0.0f;
        }
        const float size = canvasSize(timeline, name);
        // The track stores an offset from the canvas centre as a fraction of the canvas size: 0.25
        // on a width of 1920 gives 480 + 960 = 1440 pixels.
        return clip.params[positionParam(name)].sampleAt(frame) * size + size * 0.5f;
    }
    const KeyTrack* track = findProperty(clip, name);
    if (!track) {
        if (found) *found = false;
        return 0.0f;
    }
    return track->sampleAt(frame);
}

bool setClipPropertyValue(const Timeline& timeline, Clip& clip, const std::string& name, float value) {
    // Tested before anything is written, so a NaN or infinite value cannot cost the property its
    // keys.
    if (!std::isfinite(value)) return false;
    if (!isGraphics(clip) && (name == "x" || name == "y")) {
        if (hasNoPosition(clip)) return false;
        const float size = canvasSize(timeline, name);
        KeyTrack& track = clip.params[positionParam(name)];
        track.keys.clear();
        // The inverse of the read in clipPropertyValue: 1440 on a width of 1920 gives (1440 - 960)
        // / 1920 = 0.25. The lower bound of 1 avoids dividing by a zero canvas size.
        track.v = (value - size * 0.5f) / std::max(size, 1.0f);
        return true;
    }
    KeyTrack* track = findClipProperty(clip, name);
    if (!track) return false;
    track->keys.clear();
    track->v = value;
    // The lookup returned only the horizontal track for "scale", so the vertical one gets the same
    // constant here to keep the scaling uniform.
    if (isGraphics(clip) && name == "scale") {
        KeyTrack& scaleY = clip.gfx.write().xf.scaleY;
        scaleY.keys.clear();
        scaleY.v = value;
    }
    return true;
}

// The order decides when several tests hold: the graphics kind wins over comp, and comp over the
// flags. A graphics kind other than text or shape reads as "null".
const char* clipTypeName(const Clip& clip) {
    if (clip.gfx->kind == kGraphicsText) return "text";
    if (clip.gfx->kind == kGraphicsShape) return "shape";
    if (clip.gfx->kind != kGraphicsNone) return "null";
    if (clip.comp != 0) return "comp";
    if (clip.adjustment) return "adjustment";
    if (clip.caption) return "caption";
    if (clip.audio) return "audio";
    if (clip.still) return "image";
    return "video";
}

// Keeps ASCII letters and digits, underscores, hyphens and the bytes of non-ASCII characters,
// lowers ASCII capitals, and drops other punctuation, so "(Intro)" becomes "intro". A name with
// nothing to keep gives an empty id.
std::string cssIdOf(const Clip& clip) {
    std::string id;
    for (char ch : clip.name) {
        const unsigned char u = static_cast<unsigned char>(ch);
        const bool letterOrDigit = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
        if (letterOrDigit || ch == '_' || ch == '-' || u >= 128) {
            // lowerAscii leaves bytes from 128 up unchanged, so multi-byte characters pass through
            // whole.
            id.push_back(lowerAscii(ch));
        } else if ((ch == ' ' || ch == '.') && !id.empty() && id.back() != '-') {
            // A space or dot becomes a hyphen only after a kept character that is not itself a
            // hyphen: "A . b" gives "a-b", with no leading or doubled separator.
            id.push_back('-');
        }
    }
    while (!id.empty() && id.back() == '-') id.pop_back();
    return id;
}

bool clipHasClass(const Clip& clip, const std::string& className) {
    if (className.empty()) return false;
    // Words are separated by white space; CSS evaluation asks this for
    // every class of every rule on every layer and frame, so nothing is copied.
    const std::string& words = clip.classes;
    auto isSpace = [](char ch) { return std::isspace(static_cast<unsigned char>(ch)) != 0; };
    size_t i = 0;
    while (i < words.size()) {
        while (i < words.size() && isSpace(words[i])) ++i;
        size_t end = i;
        while (end < words.size() && !isSpace(words[end])) ++end;
        // Comparing lengths first rejects most words without reading them, and keeps "title" from
        // matching inside "subtitle". A class name that contains white space can never match.
        if (end - i == className.size()) {
            bool same = true;
            for (size_t k = 0; k < className.size() && same; ++k)
                same = lowerAscii(words[i + k]) == lowerAscii(className[k]);
            if (same && end > i) return true;
        }
        i = end;
    }
    return false;
}
