// CSS properties of one layer turned into overrides of its values: opacity,
// transforms, position, anchor, colours, stroke width, letter spacing, font
// size, box and shape sizes, corner radius, visibility, volume, content and
// custom properties ("--" + value path), with the length, angle and colour
// readers they need. Main thread only.
#pragma once

#include <map>
#include <string>

#include "render/style/text_style.h"
#include "scripting/layer_overrides.h"
#include "timeline/timeline.h"

// Overrides of one layer keyed by path, "|" and the mode digit ("x|1"), so a
// later write of a path and mode replaces the earlier one.
using OverrideMap = std::map<std::string, PropertyOverride>;

// Maps one property (name lower-cased) of the clip into map; "content" goes to
// content when given, messages to log when given.
void applyCssProperty(const std::string& name, const std::string& value, const Clip& clip, const Timeline& tl,
                      OverrideMap& map, std::string* content, std::string* log);
// A fill or stroke colour on a text layer or on every shape item.
void applyCssColour(const std::string& value, const Clip& clip, OverrideMap& map, std::string* log, bool stroke);
// Names, "#" hex, rgb()/rgba() and hsl()/hsla() in comma and space forms.
bool parseCssColour(const std::string& text, Rgba& out);
const std::map<std::string, std::string>& namedCssColours();
// Pixels: "%" of reference, "em"/"rem" times emSize, every other unit as is.
float resolveCssLength(const std::string& text, float reference, float emSize);
// Degrees from "deg", "rad", "turn" or "grad"; 0 when unreadable.
float parseCssAngle(const std::string& text);
// "%" divides by 100, otherwise by scale.
float parseColourChannel(const std::string& text, float scale);
float hslChannel(float hue, float saturation, float lightness, float n);
void putOverride(OverrideMap& map, const std::string& path, int32_t mode, float value);
void putColourOverride(OverrideMap& map, const std::string& path, const Rgba& colour);
