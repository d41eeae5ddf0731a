// The clip property registry: every animatable value of a clip by name (the
// names scripts and the Scripts window use), read and set as constants, and
// the type name, CSS id and classes that CSS selectors match layers by.
// Names are compared byte for byte; the registry keeps no index.
#pragma once

#include <string>
#include <vector>

#include "timeline/timeline.h"

// The 12 names every script sees first: "x", "y", "anchorX", ... "volume".
const std::vector<std::string>& baseClipPropertyNames();
// Every prefixed name the clip has ("xf.posX", "text.anim0.sel1.amount",
// "shape0.fill.c0.r", "fx.glowRadius", "mask0.feather", ...), in walk order.
std::vector<std::string> clipPropertyNames(const Clip& clip);
// The track a name addresses, null when none (and always for "x" and "y" on
// media layers, whose positions are fractions rather than pixels).
KeyTrack* findClipProperty(Clip& clip, const std::string& name);
// The value at a (fractional) clip-local frame; 0 with *found false when the
// name addresses nothing.
float clipPropertyValue(const Timeline& timeline, const Clip& clip, const std::string& name, double frame,
                        bool* found = nullptr);
// Makes the property the constant value (its keys removed). False, with
// nothing changed, for an unknown name or a value that is not finite.
bool setClipPropertyValue(const Timeline& timeline, Clip& clip, const std::string& name, float value);

// "text", "shape", "null", "comp", "adjustment", "caption", "audio", "image" or "video".
const char* clipTypeName(const Clip& clip);
// The clip's name as a CSS identifier ("Lower Third.v2" -> "lower-third-v2").
std::string cssIdOf(const Clip& clip);
// Whether the clip's class words hold the class, ignoring ASCII case.
bool clipHasClass(const Clip& clip, const std::string& className);
