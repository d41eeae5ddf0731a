/*
 * Checks how uniform lines in GLSL text become control declarations, and how an effect's stored
 * values follow later edits of its code. The parsing tests hand text to parseShaderParams or
 * parseFloatList and compare what comes back. The syncing tests fill in the code or buffers of a
 * ShaderEffect, call syncShaderParams, then read params directly or through findShaderParam. In
 * the edit test the order of the steps counts, since a sync starts from the values the one before
 * it left.
 */
#include "pipeline/shader_param_parser.h"

#include <gtest/gtest.h>

namespace {

// The size check does not stop the test, so a line that yields nothing gives a blank declaration
// here and the table loop goes on to its other cases.
ShaderParamDecl single(const std::string& line) {
    const auto d = parseShaderParams(line);
    EXPECT_EQ(d.size(), 1u) << line;
    return d.empty() ? ShaderParamDecl{} : d[0];
}

}  // namespace

TEST(ShaderParams, DeclarationsWithComments) {
    struct Case {
        std::string line;
        int kind;
        float min, max;
        std::array<float, 4> def;
        std::string label;
    };
    // A list stops at the first text that is no number, and the last number read fills the rest:
    // "1,2,x,4" gives 1, 2, 2, 2. A vec3 holds 1 in its unused fourth place. Of two labels the
    // later one wins, and an unquoted label ends at a blank.
    const Case cases[] = {
        {"uniform float amount; // @param min=0 max=1 default=1 label=\"Amount\"", kShaderParamFloat, 0, 1, {1, 0, 0, 0}, "Amount"},
        {"uniform vec3 tint; // @color default=1,0.95,0.9", kShaderParamVec3, 0, 1, {1, 0.95f, 0.9f, 1}, "tint"},
        {"uniform bool colour; // @param default=1", kShaderParamBool, 0, 1, {1, 0, 0, 0}, "colour"},
        {"uniform int steps;", kShaderParamInt, 0, 10, {0, 0, 0, 0}, "steps"},
        {"uniform float x", kShaderParamFloat, 0, 1, {0, 0, 0, 0}, "x"},
        {"\t uniform vec2 centre; // @point default=(0.2,0.7)\r", kShaderParamVec2, 0, 1, {0.2f, 0.7f, 0, 0}, "centre"},
        // A blank ends the token: the second number is not part of the value.
        {"uniform vec2 o; // default=(0.2, 0.7)", kShaderParamVec2, 0, 1, {0.2f, 0.2f, 0, 0}, "o"},
        {"uniform float r; // label=Radius (px)", kShaderParamFloat, 0, 1, {0, 0, 0, 0}, "Radius"},
        {"uniform float r; // min=abc max=4x", kShaderParamFloat, 0, 4, {0, 0, 0, 0}, "r"},
        {"uniform vec2 p; // default=", kShaderParamVec2, 0, 1, {0.5f, 0.5f, 0, 0}, "p"},
        {"uniform vec3 c; // default=0.5", kShaderParamVec3, 0, 1, {0.5f, 0.5f, 0.5f, 1}, "c"},
        {"uniform vec4 q; // def=1,2,x,4 label=\"a b\" label=Q", kShaderParamVec4, 0, 1, {1, 2, 2, 2}, "Q"},
    };
    for (const Case& c : cases) {
        const ShaderParamDecl d = single(c.line);
        EXPECT_EQ(d.kind, c.kind) << c.line;
        EXPECT_EQ(d.min, c.min) << c.line;
        EXPECT_EQ(d.max, c.max) << c.line;
        EXPECT_EQ(d.def, c.def) << c.line;
        EXPECT_EQ(d.label, c.label) << c.line;
    }
}

// Samplers, arrays, matrices, the built-in iTime, a nameless uniform, a commented line and a plain
// variable all yield no control, so the last line alone remains.
TEST(ShaderParams, SkipsWhatIsNotAControl) {
    const std::string source =
        "uniform sampler2D tex;\n"
        "uniform float weights[4];\n"
        "uniform float iTime;\n"
        "uniform mat3 m;\n"
        "uniform float;\n"
        "// uniform float commented;\n"
        "float notUniform;\n"
        "uniform float kept; // @param\n";
    const auto d = parseShaderParams(source);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].name, "kept");
}

TEST(ShaderParams, FloatListsReadAlike) {
    for (const std::string text : {"1,0.95,0.9", "(1, 0.95, 0.9)", "1 0.95 0.9"}) {
        float v[3] = {};
        parseFloatList(text, v, 3);
        EXPECT_EQ(v[0], 1.0f);
        EXPECT_EQ(v[1], 0.95f);
        EXPECT_EQ(v[2], 0.9f);
    }
    // With no number in the text the first value stays as it was and is spread over the others: 7,
    // 8, 9 becomes 7, 7, 7.
    float v[3] = {7, 8, 9};
    parseFloatList("oops", v, 3);
    EXPECT_EQ(v[0], 7.0f);
    EXPECT_EQ(v[1], 7.0f);
    EXPECT_EQ(v[2], 7.0f);
}

TEST(ShaderParams, SyncFollowsTheCode) {
    ShaderEffect e;
    e.code = "uniform float gain; // default=0.5\nuniform vec3 tint; // @color\n";
    syncShaderParams(e);
    EXPECT_NE(e.uid, 0u);
    EXPECT_EQ(e.uid & 1u, 1u);
    ASSERT_EQ(e.params.size(), 2u);
    EXPECT_EQ(e.params[0].name, "gain");
    EXPECT_EQ(e.params[0].v[0], 0.5f);
    EXPECT_EQ(e.params[1].v, (std::array<float, 4>{1, 1, 1, 1}));

    const uint64_t uid = e.uid;
    // findShaderParam points into the effect's own values, so this write stands for a user moving
    // the slider away from 0.5.
    findShaderParam(e, "gain")[0] = 1.0f;
    // A comment change keeps the value; the uid stays.
    e.code = "uniform float gain; // default=0.2 label=Gain\nuniform vec3 tint;\n";
    syncShaderParams(e);
    EXPECT_EQ(e.uid, uid);
    EXPECT_EQ(findShaderParam(e, "gain")[0], 1.0f);

    // A type change keeps the four values: the float slider at 1 becomes (1, 0, 0).
    e.code = "uniform vec3 gain;\n";
    syncShaderParams(e);
    ASSERT_EQ(e.params.size(), 1u);
    EXPECT_EQ(e.params[0].v, (std::array<float, 4>{1, 0, 0, 0}));

    // A rename resets to the new declaration's default.
    e.code = "uniform vec3 boost;\n";
    syncShaderParams(e);
    EXPECT_EQ(findShaderParam(e, "gain"), nullptr);
    EXPECT_EQ(findShaderParam(e, "boost")[0], 1.0f);
}

// Declarations of the same name are both kept, those of the image code before those of the
// buffers. A lookup by name stops at the first, hence 10 and not 3.
TEST(ShaderParams, BufferPassesDeclareTooAndTheFirstWins) {
    ShaderEffect e;
    e.code = "uniform float radius; // default=10";
    e.buffers = {"uniform float radius; // default=3"};
    syncShaderParams(e);
    ASSERT_EQ(e.params.size(), 2u);
    EXPECT_EQ(e.params[0].name, "radius");
    EXPECT_EQ(e.params[1].name, "radius");
    EXPECT_EQ(findShaderParam(e, "radius")[0], 10.0f);
    const ShaderEffect& constE = e;
    EXPECT_EQ(findShaderParam(constE, "radius"), e.params[0].v.data());
}

// A sync hands out a uid even to an effect without code.
TEST(ShaderParams, UidsDifferBetweenEffects) {
    ShaderEffect a, b;
    syncShaderParams(a);
    syncShaderParams(b);
    EXPECT_NE(a.uid, 0u);
    EXPECT_NE(a.uid, b.uid);
}
