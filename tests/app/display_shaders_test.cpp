// The multi-exposure display programs on a real GL context, checked against
// the same arithmetic done on the processor.
#include "app/display_shaders.h"

#include <glad/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

#include "tests/support/gl_context.h"

using namespace test_support;

namespace {

constexpr int kW = 8, kH = 8;

// A fixed seed gives the same bytes on every run, so a failure can be repeated. Alpha is random
// too, which makes the comparisons cover all four channels.
std::vector<uint8_t> noisePicture(unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> px(kW * kH * 4);
    for (auto& v : px) v = static_cast<uint8_t>(rng() & 0xff);
    return px;
}

class DisplayShaders : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        // A skip inside the base SetUp returns only from that function, so it has to be tested
        // here before any GL call is made.
        if (IsSkipped()) return;
        createDisplayQuad(vao, vbo);
        target = makeTarget(kW, kH);
    }
    void TearDown() override {
        // GoogleTest runs TearDown after a skipped SetUp as well; without a context there is
        // nothing to delete.
        if (!gl.ok()) return;
        deleteTarget(target);
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(1, &vbo);
    }
    // Draws the quad over the whole target and reads it back. The caller must have set the
    // uniforms and bound the textures first; uniform values stay with the program, so binding it
    // again here keeps them.
    std::vector<uint8_t> draw(unsigned program) {
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        glViewport(0, 0, kW, kH);
        glUseProgram(program);
        glBindVertexArray(vao);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glBindVertexArray(0);
        glUseProgram(0);
        return readFramebufferRGBA8(target.framebuffer, kW, kH);
    }
    unsigned vao = 0, vbo = 0;
    Target target;
};

}  // namespace

TEST_F(DisplayShaders, BlendModesMatchTheProcessor) {
    const auto a = noisePicture(1), n = noisePicture(2);
    const unsigned accumTex = makeTextureRGBA8(kW, kH, a), newTex = makeTextureRGBA8(kW, kH, n);
    const unsigned program = buildDisplayProgram(stackBlendFragmentSource());
    glUseProgram(program);
    // Samplers take texture unit numbers, not texture names: the accumulated picture is on unit 0
    // and the new one on unit 1.
    glUniform1i(glGetUniformLocation(program, "uAccum"), 0);
    glUniform1i(glGetUniformLocation(program, "uNew"), 1);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, accumTex);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, newTex);
    glActiveTexture(GL_TEXTURE0);

    struct Mode {
        int mode;
        float alpha;
        const char* name;
    };
    // Only mode 0 uses alpha in the expected values. Mode 7 takes the same default branch as mode
    // 3.
    for (const Mode m : {Mode{0, 0.3f, "mix"}, Mode{1, 1, "add"}, Mode{2, 1, "lighten"}, Mode{3, 1, "darken"},
                         Mode{7, 1, "unknown modes darken"}}) {
        glUseProgram(program);
        glUniform1i(glGetUniformLocation(program, "uMode"), m.mode);
        glUniform1f(glGetUniformLocation(program, "uAlpha"), m.alpha);
        std::vector<uint8_t> expected(a.size());
        for (size_t i = 0; i < a.size(); ++i) {
            // With bytes 200 and 100, mixing at 0.3 gives 170, adding stops at 255, lightening
            // gives 200 and darkening 100.
            const float x = a[i] / 255.0f, y = n[i] / 255.0f;
            float v = 0;
            switch (m.mode) {
            case 0: v = x + (y - x) * m.alpha; break;
            case 1: v = std::min(1.0f, x + y); break;
            case 2: v = std::max(x, y); break;
            default: v = std::min(x, y); break;
            }
            expected[i] = static_cast<uint8_t>(std::lround(v * 255.0f));
        }
        EXPECT_TRUE(imagesMatch(draw(program), expected, kW, kH, 4, 1)) << m.name;
    }
    glDeleteProgram(program);
    glDeleteTextures(1, &accumTex);
    glDeleteTextures(1, &newTex);
}

TEST_F(DisplayShaders, TransformPlacesMirrorsAndBlacksOutTheOutside) {
    const auto src = noisePicture(3);
    const unsigned tex = makeTextureRGBA8(kW, kH, src);
    const unsigned program = buildDisplayProgram(stackTransformFragmentSource());

    struct Placement {
        std::array<float, 4> invRS;  // row by row
        float shiftX, shiftY, flipX, flipY;
        const char* name;
    };
    // The shifts are fractions of the picture: on 8 pixels, 0.25 is two whole pixels and 0.5 is
    // four, so no samples fall between source pixels.
    const Placement cases[] = {
        {{1, 0, 0, 1}, 0, 0, 1, 1, "identity"},
        {{1, 0, 0, 1}, 0.25f, 0, 1, 1, "shifted right by a quarter"},
        {{1, 0, 0, 1}, 0, 0, -1, 1, "mirrored horizontally"},
        {{1, 0, 0, 1}, 0, -0.5f, 1, -1, "mirrored vertically and shifted down by half"},
        {{0, 1, -1, 0}, 0, 0, 1, 1, "quarter turn"},
        {{1.5f, 0, 0, 1.5f}, 0, 0, 1, 1, "shown at two thirds of its size"},
    };
    for (const auto& c : cases) {
        glUseProgram(program);
        glUniform1i(glGetUniformLocation(program, "uXfTex"), 0);
        // GL takes matrices column by column.
        const float columns[4] = {c.invRS[0], c.invRS[2], c.invRS[1], c.invRS[3]};
        // GL_FALSE means GL does not transpose, so the array must already be in column order: the
        // quarter turn's rows 0, 1, -1, 0 are sent as 0, -1, 1, 0.
        glUniformMatrix2fv(glGetUniformLocation(program, "uXfInvRS"), 1, GL_FALSE, columns);
        glUniform2f(glGetUniformLocation(program, "uXfShift"), c.shiftX, c.shiftY);
        glUniform2f(glGetUniformLocation(program, "uXfFlip"), c.flipX, c.flipY);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, tex);

        std::vector<uint8_t> expected(src.size());
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                // Samples are taken at pixel centres, so column 0 of 8 has u = 0.0625. The mirror
                // comes before the shift; swapping them would reverse the direction of the shift.
                float u = (x + 0.5f) / kW, v = (y + 0.5f) / kH;
                if (c.flipX < 0) u = 1 - u;
                if (c.flipY < 0) v = 1 - v;
                const float du = u - 0.5f - c.shiftX, dv = v - 0.5f - c.shiftY;
                // The mapping runs from the output pixel back to the source, so the matrix is the
                // inverse one and a factor of 1.5 shrinks the picture. For the shift of 0.25,
                // column 0 gives cu = -0.1875 and turns black, while column 2 gives 0.0625 and
                // reads source column 0.
                const float cu = c.invRS[0] * du + c.invRS[1] * dv + 0.5f;
                const float cv = c.invRS[2] * du + c.invRS[3] * dv + 0.5f;
                uint8_t* out = &expected[(y * kW + x) * 4];
                if (cu < 0 || cu > 1 || cv < 0 || cv > 1) {
                    out[0] = out[1] = out[2] = 0;
                    out[3] = 255;
                    continue;
                }
                // A coordinate of exactly 1 passes the range test but would give index 8, so it is
                // held at the last pixel, 7.
                const int sx = std::min(kW - 1, static_cast<int>(cu * kW));
                const int sy = std::min(kH - 1, static_cast<int>(cv * kH));
                std::copy_n(&src[(sy * kW + sx) * 4], 4, out);
            }
        }
        EXPECT_TRUE(imagesMatch(draw(program), expected, kW, kH, 4, 0)) << c.name;
    }
    glDeleteProgram(program);
    glDeleteTextures(1, &tex);
}
