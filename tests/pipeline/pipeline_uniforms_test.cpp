// The uniform table after setUniforms, read back from the program, for a table
// of grades; start-up resources and 3D table uploads.
#include <string>

#include "tests/pipeline/pipeline_fixture.h"

namespace {

// Reads uniforms back by name from the program it is given, whether or not that program is in use.
// A name with no active location gives -1; the query then writes nothing and the zeroed buffer
// comes back, so an expectation of 0 also holds for a misspelt name.
struct Readback {
    unsigned program;
    // glGetUniformfv writes as many components as the uniform's type has, whatever the caller
    // wants, so the buffer has room for a 4x4 matrix.
    float f(const std::string& name) const {
        float v[16] = {0};
        glGetUniformfv(program, glGetUniformLocation(program, name.c_str()), v);
        return v[0];
    }
    // Returns the first n components. The read goes into 16 floats before the cut to n, so asking
    // for fewer than the uniform holds cannot overrun the buffer.
    std::vector<float> fv(const std::string& name, int n) const {
        std::vector<float> v(16, 0.0f);
        glGetUniformfv(program, glGetUniformLocation(program, name.c_str()), v.data());
        v.resize(n);
        return v;
    }
    int i(const std::string& name) const {
        int v[4] = {0};
        glGetUniformiv(program, glGetUniformLocation(program, name.c_str()), v);
        return v[0];
    }
};

using V = std::vector<float>;

} // namespace

// The linker drops a uniform the shader does not use and reports location -1 for it, so a table
// entry has to be used by the shader as well as declared there.
TEST_F(PipelineTest, EveryUniformOfTheTableIsActive) {
    for (int id = 0; id < kUniformCount; ++id)
        EXPECT_GE(pipeline.location(static_cast<UniformId>(id)), 0) << kUniformNames[id];
}

// State straight after init, before a picture is uploaded: the source is the pipeline's own single
// opaque black texel, and the width stays 0 to mark that there is no picture.
TEST_F(PipelineTest, StartUpResources) {
    EXPECT_EQ(pipeline.sourceTexture, pipeline.ownSourceTexture);
    EXPECT_EQ(pipeline.sourceWidth, 0);
    EXPECT_EQ(test_support::readTextureRGBA8(pipeline.ownSourceTexture, 1, 1), (std::vector<uint8_t>{0, 0, 0, 255}));
    std::vector<uint8_t> table(256 * 4);
    // The curves start as the identity: texel i holds level i.
    for (unsigned t : pipeline.curveTextures) {
        std::vector<uint8_t> red(256);
        glBindTexture(GL_TEXTURE_2D, t);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, red.data());
        for (int i = 0; i < 256; ++i) ASSERT_EQ(red[i], i);
    }
    // A 2 x 2 x 2 table of RGB floats, 24 in all. Red varies fastest, then green, then blue, and
    // each corner stores its own coordinates, so the table leaves colours unchanged.
    float lut[24];
    glBindTexture(GL_TEXTURE_3D, pipeline.userLutTexture);
    glGetTexImage(GL_TEXTURE_3D, 0, GL_RGB, GL_FLOAT, lut);
    const float expected[24] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 0, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1};
    for (int i = 0; i < 24; ++i) EXPECT_EQ(lut[i], expected[i]);
    EXPECT_TRUE(pipeline.postFxReady); // all four post programs built
}

// Each case edits a default grade, sends it through setUniforms and checks what arrived in the
// program. Edit and check are plain function pointers, so their lambdas cannot capture; values
// shared by both have to be written out twice.
TEST_F(PipelineTest, UniformsFollowTheGrade) {
    struct Case {
        const char* name;
        void (*edit)(GradeState&);
        void (*check)(const Readback&);
    };
    const Case cases[] = {
        {"neutral", [](GradeState&) {},
         [](const Readback& r) {
             EXPECT_EQ(r.f("uBlack"), 0.0f);
             EXPECT_EQ(r.f("uWhite"), 255.0f);
             EXPECT_EQ(r.fv("uLevR", 2), (V{0, 255}));
             EXPECT_EQ(r.fv("uCropR", 4), (V{0, 0, 1, 1}));
             EXPECT_EQ(r.fv("uShadowTone", 3), (V{0, 0, 0.5f}));
             EXPECT_EQ(r.fv("uHighTone", 3), (V{0, 0, 0.5f}));
             EXPECT_EQ(r.i("uVigN"), 0);
             EXPECT_EQ(r.i("uMatchOn"), 0);
             EXPECT_EQ(r.i("uFilmLutOn"), 0);
             EXPECT_EQ(r.f("uFilmLutN"), 2.0f);
             EXPECT_EQ(r.i("uLensOn"), 0);
             // No picture has been uploaded when this case runs, so the texel size is sent as 0
             // instead of a division by a zero width.
             EXPECT_EQ(r.fv("uTexelSize", 2), (V{0, 0}));
             // The time argument that the loop below passes to setUniforms.
             EXPECT_EQ(r.f("uGrainFrame"), 7.0f);
         }},
        {"levels and balance",
         [](GradeState& g) {
             g.black = 12;
             g.white = 240;
             g.gamma = 1.4f;
             g.temp = 30;
             g.tint = -20;
             g.levG = {5, 250};
             g.gammaB = 0.8f;
             g.shadThresh = 60;
             g.highThresh = 200;
             g.feather = 8;
             g.highClip = true;
         },
         [](const Readback& r) {
             EXPECT_EQ(r.f("uBlack"), 12.0f);
             EXPECT_EQ(r.f("uWhite"), 240.0f);
             EXPECT_FLOAT_EQ(r.f("uGamma"), 1.4f);
             EXPECT_EQ(r.f("uTemp"), 30.0f);
             EXPECT_EQ(r.f("uTint"), -20.0f);
             EXPECT_EQ(r.fv("uLevG", 2), (V{5, 250}));
             EXPECT_FLOAT_EQ(r.f("uGammaB"), 0.8f);
             EXPECT_EQ(r.f("uShThresh"), 60.0f);
             EXPECT_EQ(r.f("uHiThresh"), 200.0f);
             EXPECT_EQ(r.f("uFeather"), 8.0f);
             EXPECT_EQ(r.f("uHighClip"), 1.0f);
             EXPECT_EQ(r.f("uShadClip"), 0.0f);
         }},
        {"zones combine with their main wheel",
         [](GradeState& g) {
             g.zones[4] = {10, 0.7f, 1.5f};
             g.pzones[1] = {20, 0.6f, 2.0f};
             g.zones[8] = {0, 0.2f, 1.0f};
             g.hsl[2] = {15, -0.5f, 0.25f};
         },
         [](const Readback& r) {
             // Zone 4 and main wheel 1 combine by component: 10 + 20 = 30, 0.7 + 0.6 = 1.3 held to
             // 1, and 1.5 x 2 = 3.
             EXPECT_EQ(r.fv("uZ[4]", 3), (V{30, 1, 3}));
             // Main wheel 1 also reaches zone 3, which the edit left at its defaults, so the
             // wheel's own values come through. Zone 8 below is untouched by it.
             EXPECT_EQ(r.fv("uZ[3]", 3), (V{20, 0.6f, 2}));
             EXPECT_EQ(r.fv("uZ[8]", 3), (V{0, 0.2f, 1}));
             EXPECT_EQ(r.fv("uHSL[2]", 3), (V{15, -0.5f, 0.25f}));
         }},
        {"split toning, crop, lut, mask",
         [](GradeState& g) {
             g.splitTone = {200, 50, 40, 25, 60};
             g.crop.active = true;
             g.crop.x = 0.1f;
             g.crop.y = 0.2f;
             g.crop.w = 0.0f;
             g.crop.h = 0.5f;
             g.lut.active = true;
             g.lut.strength = 0.3f;
             g.globalMask.active = true;
             g.globalMask.invert = true;
             g.globalMask.opacity = 0.4f;
         },
         [](const Readback& r) {
             const V shadow = r.fv("uShadowTone", 3), high = r.fv("uHighTone", 3);
             EXPECT_EQ(shadow[0], 200.0f);
             EXPECT_FLOAT_EQ(shadow[1], 0.5f);
             // The balance of 60 becomes (60 + 100) / 200 = 0.8 for the highlights, and the
             // shadows get the rest, 0.2. The neutral balance of 0 gives both 0.5.
             EXPECT_FLOAT_EQ(shadow[2], 0.2f);
             EXPECT_EQ(high[0], 40.0f);
             EXPECT_FLOAT_EQ(high[1], 0.25f);
             EXPECT_FLOAT_EQ(high[2], 0.8f);
             // A crop width of 0 is raised to 0.01, so the crop rectangle keeps some extent.
             EXPECT_EQ(r.fv("uCropR", 4), (V{0.1f, 0.2f, 0.01f, 0.5f}));
             EXPECT_EQ(r.i("uLUTActive"), 1);
             EXPECT_FLOAT_EQ(r.f("uLUTStrength"), 0.3f);
             EXPECT_EQ(r.i("uMaskActive"), 1);
             EXPECT_EQ(r.i("uMaskInvert"), 1);
             EXPECT_FLOAT_EQ(r.f("uMaskOpacity"), 0.4f);
         }},
        {"vignettes: negligible ones skipped, at most eight",
         [](GradeState& g) {
             g.vignette.strength = 0.0005f; // not collected
             for (int i = 0; i < 9; ++i) {
                 // Nine vignettes from -0.1 to -0.9 compete for eight slots. Slot 0 holding -0.1
                 // shows that the negligible main vignette took no slot, and slot 7 holding -0.8
                 // shows that the ninth was dropped. The angle is sent in radians, 90 degrees as
                 // pi / 2.
                 Vignette v;
                 v.strength = -0.1f * (i + 1);
                 v.angle = 90;
                 v.ratioX = 1.0f + i;
                 g.vignettes.push_back(v);
             }
         },
         [](const Readback& r) {
             EXPECT_EQ(r.i("uVigN"), 8);
             EXPECT_FLOAT_EQ(r.fv("uVigA[0]", 4)[0], -0.1f);
             EXPECT_FLOAT_EQ(r.fv("uVigA[7]", 4)[0], -0.8f);
             EXPECT_FLOAT_EQ(r.fv("uVigB[0]", 4)[3], 3.14159265f / 2);
             EXPECT_EQ(r.fv("uVigC[7]", 2), (V{8, 1}));
         }},
        {"finishing groups",
         [](GradeState& g) {
             g.match.amount = 1.7f;
             g.grain = {0.5f, 12, 2, 0.3f, 0.1f, 1.5f, 2.5f};
             g.nr = {0.2f, 0.4f};
             g.sharpen = {80, 1.5f, 4};
             g.filters.halation = 0.6f; // switched off: sent as 0
             g.filters.halThresh = 0.8f;
             g.filters.chrAberOn = true;
             g.filters.chrAber = 0.3f;
             g.filters.lsAmount = 0.5f;
         },
         [](const Readback& r) {
             // The match amount of 1.7 is limited to 1.
             EXPECT_EQ(r.f("uMatchStr"), 1.0f);
             EXPECT_FLOAT_EQ(r.f("uGrainAmount"), 0.5f);
             EXPECT_EQ(r.f("uGrainSizeUM"), 12.0f);
             EXPECT_EQ(r.f("uGrainScale"), 2.0f);
             EXPECT_FLOAT_EQ(r.f("uGrainRough"), 0.3f);
             EXPECT_FLOAT_EQ(r.f("uScanlines"), 0.1f);
             EXPECT_FLOAT_EQ(r.f("uGrainShadow"), 1.5f);
             EXPECT_FLOAT_EQ(r.f("uGrainHigh"), 2.5f);
             EXPECT_FLOAT_EQ(r.f("uNRChroma"), 0.4f);
             EXPECT_EQ(r.f("uSharpenAmt"), 80.0f);
             EXPECT_EQ(r.f("uSharpenThreshold"), 4.0f);
             EXPECT_EQ(r.f("uHalation"), 0.0f);
             // The threshold is sent even while halation is off; the switch only zeroes the
             // amount.
             EXPECT_FLOAT_EQ(r.f("uHalThresh"), 0.8f);
             EXPECT_FLOAT_EQ(r.f("uChrAber"), 0.3f);
             // Set to 0.5 in the edit without turning its switch on, so it arrives as 0, like
             // halation.
             EXPECT_EQ(r.f("uLSAmount"), 0.0f);
         }},
        {"film: spectral without a baked look",
         [](GradeState& g) {
             g.film.enabled = true;
             g.film.spectral.enabled = true;
             g.film.print.enabled = false;
             g.film.matrix.values = {1, 2, 3, 4, 5, 6, 7, 8, 9};
             g.film.halation.radius = 8;
         },
         [](const Readback& r) {
             EXPECT_EQ(r.i("uFilmEnabled"), 1);
             EXPECT_EQ(r.i("uFilmToneOn"), 1);
             EXPECT_EQ(r.i("uFilmPrintOn"), 0);
             EXPECT_EQ(r.i("uFilmLutOn"), 2);
             // Column-major storage of the row-by-row values.
             EXPECT_EQ(r.fv("uColorMatrix", 9), (V{1, 4, 7, 2, 5, 8, 3, 6, 9}));
             // The radius of 8 is sent as a fraction of the 40-pixel picture width.
             EXPECT_FLOAT_EQ(r.f("uFilmHalRadius"), 8.0f / 40.0f);
             EXPECT_EQ(r.fv("uTexelSize", 2), (V{1.0f / 40, 1.0f / 20}));
             EXPECT_EQ(r.fv("uImgPx", 2), (V{40, 20}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GradeState g;
        c.edit(g);
        // Cases whose name begins with "film" get a 40 x 20 picture. The pipeline is shared by all
        // cases and keeps that picture, so these must come after the neutral case, which expects a
        // texel size of 0.
        if (std::string(c.name).rfind("film", 0) == 0) {
            std::vector<uint8_t> px(40 * 20 * 4, 128);
            pipeline.uploadImage(px.data(), 40, 20);
        }
        // glUniform calls write to the program in use, so it is bound before the values are sent.
        glUseProgram(pipeline.program);
        pipeline.setUniforms(g, 7.0f);
        c.check(Readback{pipeline.program});
        if (std::string(c.name).rfind("film", 0) == 0) {
            // With no look baked, texture unit 4 must hold the user table. The binding query
            // answers for the active unit, hence the switch to unit 4 and back to 0.
            GLint unit4 = 0;
            glActiveTexture(GL_TEXTURE4);
            glGetIntegerv(GL_TEXTURE_BINDING_3D, &unit4);
            glActiveTexture(GL_TEXTURE0);
            EXPECT_EQ(static_cast<unsigned>(unit4), pipeline.userLutTexture);
        }
        glUseProgram(0);
    }
}

// A table of edge n needs exactly 3 n^3 floats: 107811 for 33. One float fewer gives 0 instead of
// a texture, and so does edge 1 even with its matching 3 floats.
TEST_F(PipelineTest, CreateLutTextureChecksTheTableSize) {
    std::vector<float> table(3 * 33 * 33 * 33, 0.5f);
    const unsigned t = createLutTexture(table, 33);
    EXPECT_NE(t, 0u);
    glDeleteTextures(1, &t);
    table.pop_back();
    EXPECT_EQ(createLutTexture(table, 33), 0u);
    EXPECT_EQ(createLutTexture(std::vector<float>(3, 0.0f), 1), 0u);
}
