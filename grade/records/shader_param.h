// Stored and parsed parameters of a custom GLSL effect. Plain records shared by
// the grade (each effect stores its values) and the parameter-comment parser;
// header-only so either side can include them without linking the other.
#pragma once

#include <array>
#include <string>

// One stored control value of an effect: the uniform's name and four floats
// (components beyond the uniform's size are kept and ignored).
struct ShaderParamValue {
    std::string name;
    std::array<float, 4> v{};
};

enum ShaderParamKind : int {
    kShaderParamFloat = 0, // slider
    kShaderParamVec2 = 1,  // point
    kShaderParamVec3 = 2,  // colour
    kShaderParamVec4 = 3,  // four values
    kShaderParamBool = 4,  // check box
    kShaderParamInt = 5,   // integer slider
};

// One uniform declaration parsed from an effect's source (never stored).
struct ShaderParamDecl {
    std::string name;
    std::string label; // the name unless the comment gives label=
    int kind = kShaderParamFloat;
    float min = 0.0f;
    float max = 1.0f;
    std::array<float, 4> def{};
};
