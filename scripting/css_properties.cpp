// One CSS property of one layer written as overrides of its values, with the
// length, angle and colour readers. Colours go to text and shape layers only;
// "x" and "y" are composition pixels, angles degrees, channels 0 to 1.
#include "scripting/css_properties.h"

#include <algorithm>
#include <cmath>

#include "media/components.h"
#include "platform/text_trim.h"
#include "scripting/css_sheet.h"
#include "scripting/css_text.h"

namespace {

// Translates CSS name and value pairs into numeric overrides addressed by value path.
// applyCssProperty picks a branch by name; the branches read the value with the length, angle,
// number and colour readers and write through putOverride into the caller's map. That map is the
// only result apart from the optional content and log strings, and since a path and mode form one
// key, the order of calls decides which of two declarations survives. Transforms are first
// gathered over their whole function list and then written once. The code reads clip.gfx without a
// test, so it has to be set.
constexpr float kDegreesPerRadian = 57.29578f;
constexpr float kRadiansPerDegree = 0.0174533f;

// A number where "%" divides by 100 and other units are ignored.
bool readPlainNumber(const std::string& text, float& out) {
    float number = 0;
    std::string unit;
    // On failure out stays untouched, so callers can tell an unreadable value from a real 0.
    if (!parseNumberUnit(text, number, unit)) return false;
    out = unit == "%" ? number / 100.0f : number;
    return true;
}

void setOnEveryShape(const Clip& clip, OverrideMap& map, const std::string& suffix, float value) {
    // Paths count from zero, as in "shape0.width", and each shape gets its own entry with the same
    // value.
    for (size_t i = 0; i < clip.gfx->shapes.size(); ++i)
        putOverride(map, "shape" + std::to_string(i) + suffix, kOverrideSet, value);
}

// The em unit is the text size on a text layer and a fixed 16 on other layers.
float emSizeOf(const Clip& clip) { return clip.gfx->kind == kGraphicsText ? clip.gfx->text.style.size : 16.0f; }

// A scale factor; an empty or unreadable argument counts as 0, except a
// missing one, which keeps the layer unchanged.
float scaleFactor(const std::vector<std::string>& args, size_t i) {
    if (i >= args.size() || args[i].empty()) return 1.0f;
    float v = 0;
    return readPlainNumber(args[i], v) ? v : 0.0f;
}

// Sums up the functions by kind: offsets, rotations and skews add, scales multiply. No matrix is
// built, so the order of the functions has no effect: "translate(10px) scale(2)" and "scale(2)
// translate(10px)" both give x 10 and scale 2.
void applyTransform(const std::string& name, const std::string& value, const std::string& lower, const Clip& clip,
                    const Timeline& tl, OverrideMap& map, std::string* log) {
    const float W = static_cast<float>(tl.width), H = static_cast<float>(tl.height), em = emSizeOf(clip);
    std::vector<std::string> functions;
    if (name == "transform")
        functions = lower == "none" ? std::vector<std::string>{} : splitCssTokens(value);
    else
        functions = {name + "(" + value + ")"};

    float x = 0, y = 0, sx = 1, sy = 1, rotation = 0, skew = 0;
    for (const std::string& function : functions) {
        const size_t open = function.find('(');
        const size_t close = function.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open) continue;
        const std::string fn = toLower(trimWhitespace(std::string_view(function).substr(0, open)));
        const std::string inner = function.substr(open + 1, close - open - 1);
        // Both "translate(10px, 20px)" and "translate(10px 20px)" are accepted. The comma form
        // keeps empty pieces, so later arguments hold their position.
        std::vector<std::string> args =
            inner.find(',') != std::string::npos ? splitCssList(inner, ',') : splitCssTokens(inner);
        for (std::string& a : args) trimWhitespaceInPlace(a);
        auto arg = [&](size_t i) { return i < args.size() ? args[i] : std::string(); };
        if (fn == "translate" || fn == "translate3d") {
            // Percentages refer to the composition, not to the layer: "translate(50%)" at a width
            // of 1920 moves by 960. The third argument of translate3d, like that of scale3d, is
            // not read.
            x += resolveCssLength(arg(0), W, em);
            if (args.size() > 1) y += resolveCssLength(args[1], H, em);
        } else if (fn == "translatex") {
            x += resolveCssLength(arg(0), W, em);
        } else if (fn == "translatey") {
            y += resolveCssLength(arg(0), H, em);
        } else if (fn == "scale" || fn == "scale3d") {
            const float a = scaleFactor(args, 0);
            sx *= a;
            // A single argument scales both axes, so "scale(2)" gives 2 and 2, while "scale(2, 1)"
            // leaves the height alone.
            sy *= args.size() > 1 && !args[1].empty() ? scaleFactor(args, 1) : a;
        } else if (fn == "scalex") {
            sx *= scaleFactor(args, 0);
        } else if (fn == "scaley") {
            sy *= scaleFactor(args, 0);
        } else if (fn == "rotate" || fn == "rotatez") {
            rotation += parseCssAngle(arg(0));
        } else if (fn == "rotatex") {
            // A turn around the x axis is shown flat as a shortened height: 60 degrees give a
            // factor of about 0.5, and 180 degrees give -1, a mirrored layer. rotatey does the
            // same to the width.
            sy *= std::cos(parseCssAngle(arg(0)) * kRadiansPerDegree);
        } else if (fn == "rotatey") {
            sx *= std::cos(parseCssAngle(arg(0)) * kRadiansPerDegree);
        } else if (fn == "skew" || fn == "skewx") {
            skew += parseCssAngle(arg(0));
        } else if (log) {
            *log += "CSS: transform function " + fn + "() is not supported\n";
        }
    }
    // A single property writes only its own part and leaves the others in the map alone;
    // "transform" writes them all, even when they are neutral. Both use the same keys, so a later
    // "transform" replaces an earlier "translate" and does not add to it.
    const bool all = name == "transform";
    if (all || name == "translate") {
        putOverride(map, "x", kOverrideAdd, x);
        putOverride(map, "y", kOverrideAdd, y);
    }
    if (all || name == "scale") {
        putOverride(map, "scaleX", kOverrideMultiply, sx);
        putOverride(map, "scaleY", kOverrideMultiply, sy);
    }
    if (all || name == "rotate") putOverride(map, "rotation", kOverrideAdd, rotation);
    // Skew is written only for layers that have graphics.
    if (all && clip.gfx->kind != kGraphicsNone) putOverride(map, "skew", kOverrideAdd, skew);
}

}  // namespace

void putOverride(OverrideMap& map, const std::string& path, int32_t mode, float value) {
    map[path + "|" + std::to_string(mode)] = PropertyOverride{path, mode, value};
}

// The channels become four separate entries, such as "text.fill.r", so each can be replaced on its
// own.
void putColourOverride(OverrideMap& map, const std::string& path, const Rgba& colour) {
    putOverride(map, path + ".r", kOverrideSet, colour.r);
    putOverride(map, path + ".g", kOverrideSet, colour.g);
    putOverride(map, path + ".b", kOverrideSet, colour.b);
    putOverride(map, path + ".a", kOverrideSet, colour.a);
}

// With a reference of 1920 and an em of 16, "50%" gives 960, "2em" gives 32 and "12px" gives 12.
// Unreadable text gives 0, which a caller cannot tell from a written 0.
float resolveCssLength(const std::string& text, float reference, float emSize) {
    float number = 0;
    std::string unit;
    if (!parseNumberUnit(text, number, unit)) return 0.0f;
    if (unit == "%") return number / 100.0f * reference;
    if (unit == "em" || unit == "rem") return number * emSize;
    return number;
}

float parseCssAngle(const std::string& text) {
    float number = 0;
    std::string unit;
    if (!parseNumberUnit(text, number, unit)) return 0.0f;
    // All units end up in degrees: "0.25turn" and "100grad" both give 90. A bare number already
    // counts as degrees.
    if (unit == "rad") return number * kDegreesPerRadian;
    if (unit == "turn") return number * 360.0f;
    if (unit == "grad") return number * 0.9f;
    return number;
}

float parseColourChannel(const std::string& text, float scale) {
    float number = 0;
    std::string unit;
    if (!parseNumberUnit(text, number, unit)) number = 0;
    // With a scale of 255, "51" gives 0.2, and "20%" gives the same without using the scale.
    // Results are not clamped, and scale must not be 0.
    return unit == "%" ? number / 100.0f : number / scale;
}

// Computes one RGB channel directly from hue, saturation and lightness; n selects it: 0 for red, 8
// for green, 4 for blue. For hue 120, saturation 1 and lightness 0.5, a is 0.5 and k is 4, 0 and
// 8, which gives 0, 1 and 0: pure green.
float hslChannel(float hue, float saturation, float lightness, float n) {
    // k is the place on a circle of 12 steps of 30 degrees. The hue must not be negative, because
    // fmod keeps the sign.
    const float k = std::fmod(n + hue / 30.0f, 12.0f);
    const float a = saturation * std::min(lightness, 1.0f - lightness);
    return lightness - a * std::max(-1.0f, std::min({k - 3.0f, 9.0f - k, 1.0f}));
}

const std::map<std::string, std::string>& namedCssColours() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The keys are lower-case, so a lookup has to use lower-cased text.
    static const std::map<std::string, std::string> names = {
        {"black", "#000000"},     {"white", "#ffffff"},      {"red", "#ff0000"},       {"green", "#008000"},
        {"lime", "#00ff00"},      {"blue", "#0000ff"},       {"yellow", "#ffff00"},    {"cyan", "#00ffff"},
        {"aqua", "#00ffff"},      {"magenta", "#ff00ff"},    {"fuchsia", "#ff00ff"},   {"gray", "#808080"},
        {"grey", "#808080"},      {"silver", "#c0c0c0"},     {"maroon", "#800000"},    {"olive", "#808000"},
        {"navy", "#000080"},      {"purple", "#800080"},     {"teal", "#008080"},      {"orange", "#ffa500"},
        {"pink", "#ffc0cb"},      {"gold", "#ffd700"},       {"coral", "#ff7f50"},     {"tomato", "#ff6347"},
        {"crimson", "#dc143c"},   {"indigo", "#4b0082"},     {"violet", "#ee82ee"},    {"skyblue", "#87ceeb"},
        {"dodgerblue", "#1e90ff"}, {"hotpink", "#ff69b4"},   {"orangered", "#ff4500"}, {"limegreen", "#32cd32"},
        {"turquoise", "#40e0d0"}, {"transparent", "#00000000"},
    };
    return names;
}

// A name is first swapped for its hex text and then takes the same path as written hex. Use out
// only when the result is true, since the hex branch writes it on failure too.
bool parseCssColour(const std::string& text, Rgba& out) {
    std::string t = toLower(trimWhitespace(text));
    if (const auto named = namedCssColours().find(t); named != namedCssColours().end()) t = named->second;
    if (startsWith(t, "#")) {
        // The fallback has a red of -1, which no hex digits can produce, so a negative red marks
        // unreadable text.
        const Rgba c = parseColour(t, Rgba{-1, -1, -1, -1});
        out = c;
        return c.r >= 0;
    }
    if (!startsWith(t, "rgb") && !startsWith(t, "hsl")) return false;
    const size_t open = t.find('(');
    const size_t close = t.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return false;
    std::string inner = t.substr(open + 1, close - open - 1);
    // With commas and slashes turned into blanks, "rgb(255, 0, 0, 0.5)" and "rgb(255 0 0 / 50%)"
    // give four tokens each and the same colour. A missing fourth token means opaque.
    std::replace(inner.begin(), inner.end(), ',', ' ');
    std::replace(inner.begin(), inner.end(), '/', ' ');
    const std::vector<std::string> tokens = splitCssTokens(inner);
    if (tokens.size() < 3) return false;
    out.a = tokens.size() > 3 ? parseColourChannel(tokens[3], 1.0f) : 1.0f;
    if (startsWith(t, "rgb")) {
        out.r = parseColourChannel(tokens[0], 255.0f);
        out.g = parseColourChannel(tokens[1], 255.0f);
        out.b = parseColourChannel(tokens[2], 255.0f);
        return true;
    }
    // Brings the hue into 0 to below 360, as hslChannel needs: -30 becomes 330 and 400 becomes 40.
    float h = std::fmod(parseCssAngle(tokens[0]), 360.0f);
    if (h < 0) h += 360.0f;
    // Adding 360 to a tiny negative hue can round to exactly 360, which is the same angle as 0.
    if (h >= 360.0f) h = 0.0f;
    const float s = parseColourChannel(tokens[1], 100.0f);
    const float l = parseColourChannel(tokens[2], 100.0f);
    out.r = hslChannel(h, s, l, 0);
    out.g = hslChannel(h, s, l, 8);
    out.b = hslChannel(h, s, l, 4);
    return true;
}

// The value is read before the layer kind is looked at, so a bad colour is reported on any layer.
// On layers that are neither text nor shapes, a readable colour writes nothing.
void applyCssColour(const std::string& value, const Clip& clip, OverrideMap& map, std::string* log, bool stroke) {
    Rgba colour;
    if (!parseCssColour(value, colour)) {
        if (log) *log += "CSS: '" + value + "' is not a colour\n";
        return;
    }
    if (clip.gfx->kind == kGraphicsText) {
        putColourOverride(map, stroke ? "text.stroke" : "text.fill", colour);
    } else if (clip.gfx->kind == kGraphicsShape) {
        for (size_t i = 0; i < clip.gfx->shapes.size(); ++i)
            putColourOverride(map, "shape" + std::to_string(i) + (stroke ? ".stroke.paint.c0" : ".fill.c0"), colour);
    }
}

// Compares the name as given, so it must arrive lower-cased. Keywords are compared with the
// lower-cased value, while content and messages use the original. Names that start with
// "animation" change nothing here and are not reported as unsupported.
void applyCssProperty(const std::string& name, const std::string& value, const Clip& clip, const Timeline& tl,
                      OverrideMap& map, std::string* content, std::string* log) {
    const int32_t kind = clip.gfx->kind;
    const bool text = kind == kGraphicsText, shape = kind == kGraphicsShape;
    const float em = emSizeOf(clip);
    const float W = static_cast<float>(tl.width), H = static_cast<float>(tl.height);
    const std::string lower = toLower(value);
    float number = 0;
    std::string unit;

    if (name == "opacity" || name == "volume") {
        // "50%" and "0.5" mean the same. An unreadable value leaves the map as it was.
        if (readPlainNumber(value, number)) putOverride(map, name, kOverrideSet, number);
    } else if (name == "transform" || name == "translate" || name == "scale" || name == "rotate") {
        applyTransform(name, value, lower, clip, tl, map, log);
    } else if (name == "left") {
        // Uses the set mode, while "translate" adds, so both entries for "x" can stand in the map
        // side by side.
        putOverride(map, "x", kOverrideSet, resolveCssLength(value, W, em));
    } else if (name == "top") {
        putOverride(map, "y", kOverrideSet, resolveCssLength(value, H, em));
    } else if (name == "transform-origin") {
        if (kind == kGraphicsNone) return;
        const std::vector<std::string> tokens = splitCssTokens(value);
        if (!tokens.empty()) putOverride(map, "anchorX", kOverrideSet, resolveCssLength(tokens[0], W, em));
        // With one token only anchorX is written, and the vertical anchor keeps its value.
        if (tokens.size() > 1) putOverride(map, "anchorY", kOverrideSet, resolveCssLength(tokens[1], H, em));
    } else if (name == "color" || name == "fill") {
        applyCssColour(value, clip, map, log, false);
    } else if (name == "background-color" || name == "background") {
        if (text) {
            if (log) *log += "CSS: the text box background is not animatable; use 'color' for the text\n";
        } else {
            // On a shape layer the background is the fill, so it shares its keys with "color" and
            // "fill" and the later one wins.
            applyCssColour(value, clip, map, log, false);
        }
    } else if (name == "stroke" || name == "border-color" || name == "-webkit-text-stroke-color") {
        applyCssColour(value, clip, map, log, true);
    } else if (name == "stroke-width" || name == "-webkit-text-stroke-width") {
        if (text) putOverride(map, "text.strokeWidth", kOverrideSet, resolveCssLength(value, W, em));
        if (shape) setOnEveryShape(clip, map, ".stroke.width", resolveCssLength(value, W, em));
    } else if (name == "letter-spacing") {
        // Tracking is stored relative to the font size: at size 20, "2px" and "0.1em" both give
        // 0.1. The lower bound of 1 prevents a division by zero.
        if (text && parseNumberUnit(value, number, unit))
            putOverride(map, "text.tracking", kOverrideSet, unit == "em" ? number : number / std::max(em, 1.0f));
    } else if (name == "font-size") {
        // The size is stored as a ratio to the layer's own size: at size 40, "60px" and "150%"
        // both give 1.5.
        if (text)
            putOverride(map, "text.sizeScale", kOverrideSet, resolveCssLength(value, em, em) / std::max(em, 1.0f));
    } else if (name == "width" || name == "height") {
        const bool width = name == "width";
        // A percentage takes the composition side that goes with the property: its width for
        // "width", its height for "height".
        const float length = resolveCssLength(value, width ? W : H, em);
        if (text) putOverride(map, width ? "text.boxW" : "text.boxH", kOverrideSet, length);
        if (shape) setOnEveryShape(clip, map, width ? ".width" : ".height", length);
    } else if (name == "border-radius") {
        if (shape) setOnEveryShape(clip, map, ".roundness", resolveCssLength(value, W, em));
    } else if (name == "visibility") {
        // Hiding is written as opacity 0 under the same key as "opacity", so the later of the two
        // wins. Other values write nothing and do not restore an earlier opacity; "display" works
        // the same way.
        if (lower == "hidden") putOverride(map, "opacity", kOverrideSet, 0.0f);
    } else if (name == "display") {
        if (lower == "none") putOverride(map, "opacity", kOverrideSet, 0.0f);
    } else if (name == "content") {
        if (!content) return;
        std::string c = trimWhitespace(value);
        // A quoted value loses its first and last character; the size test leaves a lone quote as
        // it is.
        if (c.size() > 1 && (c.front() == '"' || c.front() == '\'')) c = c.substr(1, c.size() - 2);
        *content = c;
    } else if (startsWith(name, "--")) {
        const std::string path = name.substr(2);
        Rgba colour;
        // The rest of the name is used as the path, so "--shape0.width: 40" sets that value
        // directly. A number is tried first, then a colour, which writes four channels below the
        // path; if neither fits, nothing is written.
        if (readPlainNumber(value, number))
            putOverride(map, path, kOverrideSet, number);
        else if (parseCssColour(value, colour))
            putColourOverride(map, path, colour);
    } else if (startsWith(name, "animation")) {
    } else if (log) {
        *log += "CSS: '" + name + "' is not supported\n";
    }
}
