// The built-in effect templates: their table, their controls, and that every
// one builds and runs on the GL driver at hand.
#include "pipeline/shader_param_parser.h"
#include "pipeline/shader_templates.h"
#include "tests/pipeline/pipeline_fixture.h"

namespace {

// The sync comes last because it reads both the code and the buffers. A template without Buffer A
// adds no pass, rather than an empty one.
ShaderEffect fromTemplate(const ShaderTemplate& t) {
    ShaderEffect e;
    e.name = t.name;
    e.code = t.code;
    if (!t.bufferA.empty()) e.buffers.push_back(t.bufferA);
    syncShaderParams(e);
    return e;
}

} // namespace

TEST(ShaderTemplates, TableAndControls) {
    const auto& t = shaderTemplates();
    ASSERT_EQ(t.size(), 15u);
    // The order is part of the check: the tests below pick templates by their index in this table.
    const char* names[] = {"Template (pass-through)", "Glow / bloom", "Film burn", "VHS tape", "Glitch",
                           "Kaleidoscope", "Pixelate / mosaic", "Duotone", "Halftone dots", "Pencil sketch",
                           "Radial zoom blur", "Swirl", "Echo trails (Buffer A, video)", "Spotlight (mouse)",
                           "Separable blur (Buffer A)"};
    for (size_t i = 0; i < 15; ++i) {
        EXPECT_EQ(t[i].name, names[i]);
        // Indices 12 and 14, the echo trails and the separable blur, are the two that carry a
        // Buffer A.
        EXPECT_EQ(t[i].bufferA.empty(), i != 12 && i != 14) << names[i];
    }
    // A search that may match at position 0 alone, so it tests how the text starts.
    EXPECT_EQ(t[0].code.rfind("//", 0), 0u) << "opens with the comments on the convention";

    // One chosen control per row, tpl being the index into the table above. def0 is compared with
    // the first component of the default, so for a colour it covers red alone.
    struct Expect { size_t tpl; const char* name; int kind; float min, max, def0; const char* label; };
    const Expect expected[] = {
        {0, "amount", kShaderParamFloat, 0, 1, 1, "Amount"},
        {0, "tint", kShaderParamVec3, 0, 1, 1, "Tint"},
        {1, "radius", kShaderParamFloat, 1, 7, 4, "Radius (mip level)"},
        {1, "tint", kShaderParamVec3, 0, 1, 1, "Tint"},
        {2, "origin", kShaderParamVec2, 0, 1, 0.1f, "Burn origin"},
        {3, "chroma", kShaderParamFloat, 0, 12, 4, "Colour bleed (px)"},
        {4, "rate", kShaderParamFloat, 0, 30, 8, "Changes per second"},
        {5, "rotation", kShaderParamFloat, 0, 6.283f, 0, "Rotation"},
        {6, "size", kShaderParamFloat, 2, 120, 24, "Cell size (px)"},
        {7, "shadows", kShaderParamVec3, 0, 1, 0.08f, "Shadows"},
        {8, "colour", kShaderParamBool, 0, 1, 1, "Colour"},
        {9, "strength", kShaderParamFloat, 0.5f, 6, 2.5f, "Line strength"},
        {10, "amount", kShaderParamFloat, 0, 0.3f, 0.08f, "Amount"},
        {11, "twist", kShaderParamFloat, -10, 10, 3, "Twist"},
        {12, "decay", kShaderParamFloat, 0.5f, 0.99f, 0.88f, "Trail length"},
        {13, "dark", kShaderParamFloat, 0, 1, 0.75f, "Darkness outside"},
        {14, "radius", kShaderParamFloat, 0, 40, 10, "Radius (px)"},
    };
    for (const Expect& e : expected) {
        const ShaderTemplate& tp = t[e.tpl];
        // Both passes are parsed as one text, so a control declared just in Buffer A is found as
        // well. The line break keeps the last line of the code from running into the first of the
        // buffer.
        const auto decls = parseShaderParams(tp.code + "\n" + tp.bufferA);
        bool found = false;
        for (const ShaderParamDecl& d : decls) {
            if (d.name != e.name) continue;
            found = true;
            EXPECT_EQ(d.kind, e.kind) << tp.name << " " << e.name;
            EXPECT_FLOAT_EQ(d.min, e.min) << tp.name << " " << e.name;
            EXPECT_FLOAT_EQ(d.max, e.max) << tp.name << " " << e.name;
            EXPECT_FLOAT_EQ(d.def[0], e.def0) << tp.name << " " << e.name;
            EXPECT_EQ(d.label, e.label) << tp.name << " " << e.name;
            // The first declaration of a name decides, as it does in findShaderParam. Template 14
            // declares radius in both passes.
            break;
        }
        EXPECT_TRUE(found) << tp.name << " " << e.name;
    }
    const ShaderEffect blur = fromTemplate(t[14]);
    ASSERT_EQ(blur.params.size(), 2u) << "radius in the image pass and in Buffer A";
    EXPECT_EQ(blur.params[0].name, "radius");
    EXPECT_EQ(blur.params[1].name, "radius");
}

TEST_F(PipelineTest, EveryTemplateBuildsAndRuns) {
    constexpr int W = 48, H = 32;
    const std::vector<uint8_t> picture = syntheticPicture(W, H);
    pipeline.uploadImage(picture.data(), W, H);
    // Nothing below means anything without the effect stage, so the test ends here if it did not
    // come up.
    ASSERT_TRUE(pipeline.postFxReady);
    for (const ShaderTemplate& t : shaderTemplates()) {
        const ShaderEffect e = fromTemplate(t);
        EXPECT_EQ(pipeline.postFx.shaderErrors(e), "") << t.name;
        // A fresh state for each template keeps it the sole effect in the chain, so a failure
        // belongs to the template named in the message.
        GradeState g;
        g.effects.shaders.push_back(e);
        pipeline.timeSeconds = 1.5;
        const std::vector<uint8_t> a = renderGrade(g, W, H, 10);
        // The pixels of this second render are not compared. It runs so that the error check below
        // covers a repeated frame too.
        const std::vector<uint8_t> b = renderGrade(g, W, H, 11);
        EXPECT_EQ(a.size(), picture.size()) << t.name;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << t.name;
        (void)b;
    }
    // The pass-through template at its defaults (tint white) gives the picture back.
    GradeState same;
    // Template 0 starts with amount 1 and tint red 1, as the table above expects.
    same.effects.shaders.push_back(fromTemplate(shaderTemplates()[0]));
    EXPECT_TRUE(test_support::imagesMatch(renderGrade(same, W, H), picture, W, H, 4, 1));
    // Duotone at full amount: every pixel lies between its two colours.
    GradeState duo;
    duo.effects.shaders.push_back(fromTemplate(shaderTemplates()[7]));
    const std::vector<uint8_t> d = renderGrade(duo, W, H);
    // Four bytes per pixel, red at i and blue at i + 2. The shadow colour's red of 0.08 is 0.08 *
    // 255 = 20.4 in bytes, so 20, less one step for rounding.
    for (size_t i = 0; i < d.size(); i += 4) {
        EXPECT_GE(d[i], 20 - 1);  // red from 0.08 to 1
        // 0.35 * 255 = 89.25, so the limit of 91 leaves a small margin above the blue of the two
        // colours.
        EXPECT_LE(d[i + 2], 90 + 1); // blue from 0.35 down to 0.35
    }
}
