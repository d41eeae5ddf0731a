// Parameter comments of custom GLSL effects: a `uniform` declaration with an
// optional trailing comment ("// @param min=0 max=2 default=1 label=\"Gain\"")
// becomes a user control, and the stored values of an effect follow its code.
#pragma once

#include <string>
#include <vector>

#include "grade/records/effect_blocks.h"
#include "grade/records/shader_param.h"

// Removes leading and trailing blanks, tabs and carriage returns.
std::string trimBlanks(const std::string& text);

// The declarations of a source text in source order, duplicates included.
std::vector<ShaderParamDecl> parseShaderParams(const std::string& source);

// Reads up to `count` numbers; "(", ")" and "," count as blanks. A value that
// does not read, and every one after it, repeats the value before it (the first
// keeps what it held).
void parseFloatList(const std::string& text, float* values, int count);

// Gives the effect a non-zero uid when it has none and rebuilds its stored
// values from the declarations of its joined source, keeping the values of
// names still declared.
void syncShaderParams(ShaderEffect& effect);

// The four values of the first stored parameter with that name, or null.
float* findShaderParam(ShaderEffect& effect, const std::string& name);
const float* findShaderParam(const ShaderEffect& effect, const std::string& name);
