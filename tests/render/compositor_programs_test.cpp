// Each compositor program drawn alone over small targets on a real GL 3.3 core
// context, against the CPU version of its per-pixel formulas (within 2/255).
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <glad/gl.h>
#include <gtest/gtest.h>

#include "render/video_compositor.h"
#include "tests/render/compositor_reference.h"
#include "tests/support/gl_context.h"

using namespace compositor_ref;

namespace {

constexpr int kW = 32, kH = 24;  // target size of every case
// Shader and CPU round differently in float and when storing 8 bits, so neighbouring values are
// accepted; a difference of 3 fails.
constexpr int kTolerance = 2;    // in 1/255

// The seed fixes the content, so a failing case shows the same pixels on the next run. Without
// premultiplied, alpha is 255 everywhere and withTransparent has no effect.
Texture randomTexture(int w, int h, unsigned seed, bool premultiplied, bool withTransparent) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    Texture t{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4)};
    for (size_t i = 0; i < t.rgba.size(); i += 4) {
        int a = 255;
        if (premultiplied) {
            const int pick = byte(rng) % 4;
            // The four picks are equally likely: a quarter of the pixels are fully transparent, a
            // quarter opaque and half have a random alpha. With withTransparent false, the first
            // quarter gets a random alpha too, which can still be 0.
            a = pick == 0 && withTransparent ? 0 : pick == 1 ? 255 : byte(rng);
        }
        // Scaling by alpha keeps each colour at or below it, as premultiplied pixels require: 200
        // at alpha 128 becomes 200 * 128 / 255 = 100.
        for (int c = 0; c < 3; ++c) t.rgba[i + c] = static_cast<uint8_t>(premultiplied ? byte(rng) * a / 255 : byte(rng));
        t.rgba[i + 3] = static_cast<uint8_t>(a);
    }
    return t;
}

// The bytes are stored as given, with no scaling by alpha, so a caller who wants a premultiplied
// colour passes one.
Texture solidTexture(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    Texture t{w, h, {}};
    for (int i = 0; i < w * h; ++i) t.rgba.insert(t.rgba.end(), {r, g, b, a});
    return t;
}

// A picture for the keyer: a green screen with a subject of mixed colours and
// a soft band between them, so every key has keyed, kept and partial pixels.
Texture greenScreen(int w, int h, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> noise(-12, 12), byte(0, 255);
    Texture t{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &t.rgba[(static_cast<size_t>(y) * w + x) * 4];
            // The share of the subject grows from left to right. At width 16 the ramp starts at
            // 5.6 and is 4.8 wide: columns 0 to 5 are pure screen, column 8 is (8 - 5.6) / 4.8 =
            // 0.5, and columns 11 to 15 are pure subject.
            const float subject = std::clamp((x - w * 0.35f) / (w * 0.3f), 0.0f, 1.0f);
            // Values in braces are evaluated from left to right, so the random numbers are drawn
            // in a fixed order and the seed gives the same picture each time.
            const int screen[3] = {30 + noise(rng), 200 + noise(rng), 40 + noise(rng)};
            const int other[3] = {byte(rng), byte(rng), byte(rng)};
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<uint8_t>(std::clamp(static_cast<int>(screen[c] * (1 - subject) + other[c] * subject), 0, 255));
            p[3] = 255;
        }
    return t;
}

// Owns the compositor whose programs are under test and the uploaded textures. A test uploads its
// inputs, calls draw with one program, and hands the pixels to matches together with the CPU
// formula for the same inputs.
class CompositorPrograms : public test_support::GlTest {
protected:
    void SetUp() override {
        test_support::GlTest::SetUp();
        // A skip inside the base SetUp only returns from that function, so this one has to stop by
        // itself before it makes GL calls.
        if (IsSkipped()) return;
        ASSERT_TRUE(compositor.ensurePrograms());
    }
    void TearDown() override {
        // Textures are deleted here and not in the tests, so a test that stops early on a failed
        // assertion does not leak them.
        for (unsigned t : textures) glDeleteTextures(1, &t);
        compositor.release();
    }

    unsigned upload(const Texture& t) {
        const unsigned name = test_support::makeTextureRGBA8(t.width, t.height, t.rgba, false);
        textures.push_back(name);
        return name;
    }

    // Draws `program` over a kW x kH target that starts as `prefill`; rows bottom first.
    std::vector<uint8_t> draw(unsigned program, const std::vector<std::pair<const char*, unsigned>>& units,
                              const std::function<void(unsigned)>& setUniforms, const Texture* prefill = nullptr) {
        // Each call draws into a target of its own, so no case sees the pixels of the one before.
        test_support::Target target = test_support::makeTarget(kW, kH);
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        glViewport(0, 0, kW, kH);
        if (prefill) {
            glBindTexture(GL_TEXTURE_2D, target.texture);
            // Row 0 of the prefill lands in GL's bottom row, the same order in which the pixels
            // are read back. The texture must be exactly kW x kH, because GL reads 32 * 24 * 4 =
            // 3,072 bytes from it.
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, prefill->rgba.data());
        } else {
            glClearColor(0, 0, 0, 0);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        // With blending off the program's output replaces the target's pixel, so the read-back is
        // what the shader computed and not a mix with the prefill.
        glDisable(GL_BLEND);
        // glUniform calls act on the program in use, so this has to come before the sampler
        // settings and before setUniforms.
        glUseProgram(program);
        // The position in the list is the texture unit: the first sampler reads unit 0, the second
        // unit 1 and so on.
        for (size_t i = 0; i < units.size(); ++i) {
            glActiveTexture(GL_TEXTURE0 + static_cast<unsigned>(i));
            glBindTexture(GL_TEXTURE_2D, units[i].second);
            glUniform1i(glGetUniformLocation(program, units[i].first), static_cast<int>(i));
        }
        setUniforms(program);
        // A core context refuses to draw without a vertex array bound. The four strip vertices
        // make the two triangles of a quad.
        glBindVertexArray(compositor.vao);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glBindVertexArray(0);
        // Later uploads and target set-up bind to the active unit, so it goes back to 0.
        glActiveTexture(GL_TEXTURE0);
        std::vector<uint8_t> pixels = test_support::readFramebufferRGBA8(target.framebuffer, kW, kH);
        test_support::deleteTarget(target);
        return pixels;
    }

    // Compares with the CPU version pixel by pixel; pixels on a discontinuity
    // are skipped, and they must stay a small share.
    static ::testing::AssertionResult matches(const std::vector<uint8_t>& actual,
                                              const std::function<Pixel(V2)>& reference,
                                              const Texture* prefill = nullptr) {
        int skipped = 0, worst = 0, worstX = 0, worstY = 0;
        uint8_t got[4] = {};
        int wanted = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                // The formula is evaluated at the pixel's centre, where the rasteriser samples: x
                // = 0 gives 0.5 / 32 = 0.015625. y counts from the bottom, like the rows in
                // actual.
                const Pixel p = reference({(x + 0.5f) / kW, (y + 0.5f) / kH});
                if (p.ambiguous) {
                    ++skipped;
                    continue;
                }
                const size_t i = (static_cast<size_t>(y) * kW + x) * 4;
                const float v[4] = {p.colour.x, p.colour.y, p.colour.z, p.colour.w};
                for (int c = 0; c < 4; ++c) {
                    // A pixel marked keep is expected to hold the prefill unchanged, so prefill
                    // must not be null for a reference that can return keep. Other values are
                    // clamped and rounded as an 8-bit target stores them: 0.5 becomes 127.5 and
                    // then 128.
                    const int expected = p.keep ? prefill->rgba[i + c]
                                                : static_cast<int>(std::lround(std::clamp(v[c], 0.0f, 1.0f) * 255));
                    const int diff = std::abs(actual[i + c] - expected);
                    // Strictly greater, so the first pixel with the largest difference is the one
                    // reported.
                    if (diff > worst) {
                        worst = diff, worstX = x, worstY = y;
                        for (int k = 0; k < 4; ++k) got[k] = actual[i + k];
                        wanted = expected;
                    }
                }
            }
        // Up to 32 * 24 / 4 = 192 skipped pixels are accepted. Without this bound a case could
        // pass with hardly any pixel compared.
        if (skipped > kW * kH / 4)
            return ::testing::AssertionFailure() << skipped << " pixels sit on discontinuities; pick another case";
        if (worst > kTolerance)
            return ::testing::AssertionFailure()
                   << "largest difference " << worst << " at (" << worstX << ", " << worstY << ") bottom-up: got "
                   << int(got[0]) << "," << int(got[1]) << "," << int(got[2]) << "," << int(got[3]) << ", expected "
                   << wanted << " in the channel that differs";
        return ::testing::AssertionSuccess();
    }

    VideoCompositor compositor;
    std::vector<unsigned> textures;
};

// ---- blend ----

TEST_F(CompositorPrograms, BlendEveryModeWithOpacityOverOpaqueAndTransparentCanvases) {
    const Texture layer = randomTexture(kW, kH, 1, true, true);
    const Texture canvases[] = {randomTexture(kW, kH, 2, true, true), solidTexture(kW, kH, 255, 255, 255, 255),
                                solidTexture(kW, kH, 0, 0, 0, 0)};
    const char* canvasNames[] = {"mixed coverage", "opaque white", "transparent"};
    const unsigned lay = upload(layer);
    for (int c = 0; c < 3; ++c) {
        const unsigned acc = upload(canvases[c]);
        // Mode 12 lies outside the run 0 to 7, so the shader and blendPixel must also agree on a
        // number with no neighbour. With three canvases, three opacities and both keep values this
        // makes 162 draws.
        for (int mode : {0, 1, 2, 3, 4, 5, 6, 7, 12})
            for (float opacity : {1.0f, 0.55f, 0.0f})
                for (int keep : {0, 1}) {
                    SCOPED_TRACE(std::string(canvasNames[c]) + " mode " + std::to_string(mode) + " opacity " +
                                 std::to_string(opacity) + " keepAlpha " + std::to_string(keep));
                    const auto out = draw(compositor.blendProgram, {{"uAcc", acc}, {"uLay", lay}}, [&](unsigned p) {
                        glUniform1i(glGetUniformLocation(p, "uMode"), mode);
                        glUniform1f(glGetUniformLocation(p, "uOpacity"), opacity);
                        glUniform1i(glGetUniformLocation(p, "uKeepAlpha"), keep);
                    });
                    EXPECT_TRUE(matches(out, [&](V2 uv) {
                        return blendPixel(mode, opacity, keep, canvases[c], layer, uv);
                    }));
                }
    }
}

TEST_F(CompositorPrograms, BlendEdgesAddStaysWhiteTransparentCanvasGivesLayerKeepAlphaKeepsCoverage) {
    const Texture white = solidTexture(kW, kH, 255, 255, 255, 255);
    const Texture clear = solidTexture(kW, kH, 0, 0, 0, 0);
    const Texture half = solidTexture(kW, kH, 40, 80, 120, 160);  // premultiplied, alpha 160
    const Texture layer = solidTexture(kW, kH, 100, 50, 25, 200);
    // Colour without coverage: if the shader used the colour and ignored alpha 0, the 90 would
    // show up in the canvas.
    const Texture none = solidTexture(kW, kH, 90, 90, 90, 0);
    const unsigned w = upload(white), c = upload(clear), h = upload(half), l = upload(layer), n = upload(none);
    auto blend = [&](unsigned acc, unsigned lay, int mode, int keep) {
        return draw(compositor.blendProgram, {{"uAcc", acc}, {"uLay", lay}}, [&](unsigned p) {
            glUniform1i(glGetUniformLocation(p, "uMode"), mode);
            glUniform1f(glGetUniformLocation(p, "uOpacity"), 1.0f);
            glUniform1i(glGetUniformLocation(p, "uKeepAlpha"), keep);
        });
    };
    // A plain "over" would leave 100 + 255 * (1 - 200 / 255) = 155 in red, so 255 shows that mode
    // 1 adds and stops at white.
    auto out = blend(w, l, 1, 0);
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[1], 255);
    EXPECT_EQ(out[3], 255);
    for (int mode = 0; mode < 8; ++mode) {
        out = blend(c, l, mode, 0);  // the layer itself at its coverage
        EXPECT_NEAR(out[0], 100, 1) << mode;
        EXPECT_NEAR(out[3], 200, 1) << mode;
        out = blend(h, n, mode, 0);  // alpha 0 leaves the canvas exactly
        // Compares the first pixel byte for byte, without the tolerance used elsewhere; a solid
        // canvas makes one pixel enough.
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 4), std::vector<uint8_t>({40, 80, 120, 160}));
        out = blend(h, l, mode, 1);
        // Ordinary coverage would grow to 200 + 160 * 55 / 255, about 235; with keep set the
        // canvas's own 160 has to stay.
        EXPECT_EQ(out[3], 160) << mode;
    }
}

// ---- transition ----

TEST_F(CompositorPrograms, TransitionEveryKindAtSeveralProgressValues) {
    const Texture a = randomTexture(kW, kH, 3, true, true), b = randomTexture(kW, kH, 4, true, false);
    const unsigned ta = upload(a), tb = upload(b);
    for (int type : {0, 1, 2, 3, 4, 5, 6, 7, 40})
        for (int rev : {0, 1})
            for (float progress : {-0.2f, 0.0f, 0.3f, 0.5f, 0.8f, 1.0f})
                for (float angle : {0.0f, 35.0f, 90.0f}) {
                    // One struct feeds both the shader's uniforms and transitionPixel, so the two
                    // sides cannot be given different settings.
                    TransitionUniforms u;
                    u.type = type, u.rev = rev, u.p = progress, u.angle = angle, u.soft = 0.15f;
                    u.colour = {0.9f, 0.3f, 0.1f}, u.centre = {0.4f, 0.6f};
                    SCOPED_TRACE("kind " + std::to_string(type) + " reverse " + std::to_string(rev) + " progress " +
                                 std::to_string(progress) + " angle " + std::to_string(angle));
                    const auto out = draw(compositor.transitionProgram, {{"uA", ta}, {"uB", tb}}, [&](unsigned p) {
                        glUniform1i(glGetUniformLocation(p, "uType"), u.type);
                        glUniform1i(glGetUniformLocation(p, "uRev"), u.rev);
                        glUniform1f(glGetUniformLocation(p, "uP"), u.p);
                        glUniform1f(glGetUniformLocation(p, "uAngle"), u.angle);
                        glUniform1f(glGetUniformLocation(p, "uSoft"), u.soft);
                        glUniform3f(glGetUniformLocation(p, "uColor"), u.colour.x, u.colour.y, u.colour.z);
                        glUniform2f(glGetUniformLocation(p, "uCenter"), u.centre.x, u.centre.y);
                        glUniform2f(glGetUniformLocation(p, "uCanvas"), float(kW), float(kH));
                    });
                    EXPECT_TRUE(matches(out, [&](V2 uv) { return transitionPixel(u, a, b, uv); }));
                }
}

// ---- matte ----

TEST_F(CompositorPrograms, MatteEveryModeAndAWhiteMatteClearsTheInvertedLuma) {
    const Texture layer = randomTexture(kW, kH, 5, true, true), matte = randomTexture(kW, kH, 6, true, true);
    const Texture white = solidTexture(kW, kH, 255, 255, 255, 255);
    const unsigned l = upload(layer), m = upload(matte), w = upload(white);
    for (int mode : {1, 2, 3, 4}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        const auto out = draw(compositor.matteProgram, {{"uLay", l}, {"uMatte", m}},
                              [&](unsigned p) { glUniform1i(glGetUniformLocation(p, "uMode"), mode); });
        EXPECT_TRUE(matches(out, [&](V2 uv) { return mattePixel(mode, layer, matte, uv); }));
    }
    // White has luma 1, so the inverted luma is 0 and every channel of the layer is multiplied
    // away. The result is compared with exact zeros, alpha included.
    const auto cleared = draw(compositor.matteProgram, {{"uLay", l}, {"uMatte", w}},
                              [&](unsigned p) { glUniform1i(glGetUniformLocation(p, "uMode"), 4); });
    EXPECT_EQ(cleared, std::vector<uint8_t>(cleared.size(), 0));
}

// ---- caption ----

TEST_F(CompositorPrograms, CaptionDrawsInsideItsRectangleAndLeavesEveryOtherPixel) {
    const Texture bitmap = randomTexture(10, 6, 7, true, true);
    const Texture background = randomTexture(kW, kH, 8, true, false);
    const unsigned t = upload(bitmap);
    // The first rectangle has whole-pixel edges inside the canvas, the second begins left of it
    // and runs past its 24 rows, and the third has edges at fractions of a pixel.
    for (V4 rect : {V4{5, 4, 20, 12}, V4{-6, 10, 20, 30}, V4{3.25f, 2.5f, 9.5f, 7.75f}}) {
        const auto out = draw(
            compositor.captionProgram, {{"uTex", t}},
            [&](unsigned p) {
                glUniform4f(glGetUniformLocation(p, "uRect"), rect.x, rect.y, rect.z, rect.w);
                glUniform2f(glGetUniformLocation(p, "uCanvas"), float(kW), float(kH));
                glUniform1f(glGetUniformLocation(p, "uAlpha"), 0.7f);
            },
            &background);
        // The same background goes to draw and to matches, because pixels outside the rectangle
        // are compared with it and not with a computed colour.
        EXPECT_TRUE(matches(out, [&](V2 uv) { return captionPixel(rect, {float(kW), float(kH)}, 0.7f, bitmap, uv); },
                            &background));
    }
}

// ---- layer ----

struct LayerCase {
    const char* name;
    // Changes only the fields its case is about; the others keep the defaults of LayerUniforms.
    std::function<void(LayerUniforms&)> set;
};

// The program must be in use already, which draw sees to before it calls setUniforms. GL ignores a
// uniform at location -1, so a name the program lacks is dropped without an error.
void setLayerUniforms(unsigned p, const LayerUniforms& u) {
    auto loc = [p](const char* name) { return glGetUniformLocation(p, name); };
    glUniform1i(loc("uFlip"), u.flip);
    glUniform2f(loc("uCanvas"), u.canvas.x, u.canvas.y);
    glUniform2f(loc("uSize"), u.size.x, u.size.y);
    glUniform2f(loc("uPos"), u.pos.x, u.pos.y);
    glUniform1f(loc("uScale"), u.scale);
    glUniform1f(loc("uRot"), u.rot);
    glUniform1f(loc("uAlpha"), u.alpha);
    glUniform1i(loc("uUseInv"), u.useInv);
    // GL_TRUE has GL transpose the matrix: m is stored row by row, with m[2] and m[5] as the
    // offsets, while GL keeps columns.
    glUniformMatrix3fv(loc("uInv"), 1, GL_TRUE, u.inv.m);
    glUniform1i(loc("uMaskShape"), u.maskShape);
    glUniform1i(loc("uMaskMode"), u.maskMode);
    glUniform1i(loc("uMaskInv"), u.maskInv);
    glUniform4f(loc("uMask"), u.mask.x, u.mask.y, u.mask.z, u.mask.w);
    glUniform3f(loc("uMaskP"), u.maskP.x, u.maskP.y, u.maskP.z);
    glUniform1i(loc("uUseMaskTex"), u.useMaskTex);
    glUniform1i(loc("uPremul"), u.premul);
    glUniform1i(loc("uCropOn"), u.cropOn);
    glUniform4f(loc("uCrop"), u.crop.x, u.crop.y, u.crop.z, u.crop.w);
    glUniform1i(loc("uPin"), u.pin);
    glUniformMatrix3fv(loc("uPinInv"), 1, GL_TRUE, u.pinInv.m);
    glUniform1i(loc("uKeyOn"), u.keyOn);
    glUniform1i(loc("uKeyType"), u.keyType);
    glUniform1i(loc("uKeyMode"), u.keyMode);
    glUniform1i(loc("uKeyInv"), u.keyInv);
    glUniform3f(loc("uKeyCol"), u.keyCol.x, u.keyCol.y, u.keyCol.z);
    glUniform3f(loc("uKeyH"), u.keyH.x, u.keyH.y, u.keyH.z);
    glUniform3f(loc("uKeyS"), u.keyS.x, u.keyS.y, u.keyS.z);
    glUniform3f(loc("uKeyQ"), u.keyQ.x, u.keyQ.y, u.keyQ.z);
    glUniform4f(loc("uKeyA"), u.keyA.x, u.keyA.y, u.keyA.z, u.keyA.w);
    glUniform4f(loc("uKeyL"), u.keyL.x, u.keyL.y, u.keyL.z, u.keyL.w);
    glUniform2f(loc("uKeyPx"), u.keyPx.x, u.keyPx.y);
}

TEST_F(CompositorPrograms, LayerPlacementCropPinMasksPremultipliedAndKeyer) {
    const Texture picture = greenScreen(16, 12, 9);  // the clip picture, also the keyer's source
    // Differs from the picture so that a shader reading the wrong one of the two samplers gives
    // visibly wrong pixels.
    const Texture raw = randomTexture(16, 12, 10, true, true);
    const Texture mask = randomTexture(16, 12, 11, false, false);
    const unsigned tp = upload(picture), tr = upload(raw), tm = upload(mask);

    std::vector<LayerCase> cases = {
        {"placed", [](LayerUniforms& u) { u.pos = {0.1f, -0.05f}, u.scale = 0.8f, u.rot = 0.3f, u.alpha = 0.8f; }},
        {"bottom-up picture", [](LayerUniforms& u) { u.flip = 1, u.rot = -0.5f, u.scale = 1.3f; }},
        {"tiny scale is bounded", [](LayerUniforms& u) { u.scale = 0.0f; }},
        {"parent inverse",
         [](LayerUniforms& u) { u.useInv = 1, u.inv.m[0] = 0.03f, u.inv.m[1] = 0.01f, u.inv.m[2] = -0.1f,
                                u.inv.m[3] = -0.008f, u.inv.m[4] = 0.04f, u.inv.m[5] = 0.05f; }},
        {"crop", [](LayerUniforms& u) { u.cropOn = 1, u.crop = {0.13f, 0.21f, 0.52f, 0.47f}, u.rot = 0.2f; }},
        {"corner pin",
         [](LayerUniforms& u) { u.pin = 1, u.pinInv.m[0] = 1.1f, u.pinInv.m[1] = 0.1f, u.pinInv.m[2] = -2,
                                u.pinInv.m[4] = 0.9f, u.pinInv.m[6] = 0.004f, u.pinInv.m[7] = 0.002f; }},
        {"corner pin behind the eye", [](LayerUniforms& u) { u.pin = 1, u.pinInv.m[6] = -0.06f; }},
        {"mask raster cuts", [](LayerUniforms& u) { u.useMaskTex = 1, u.rot = 0.1f; }},
        {"mask raster limits the grade", [](LayerUniforms& u) { u.useMaskTex = 2, u.rot = 0.1f; }},
        {"premultiplied layer", [](LayerUniforms& u) { u.premul = 1, u.scale = 1.2f, u.alpha = 0.6f; }},
    };
    // Four shapes, each plain and inverted and in both mask modes, add 16 cases to the 10 above.
    for (int shape : {1, 2, 3, 5})
        for (int inv : {0, 1})
            for (int mode : {0, 1})
                cases.push_back({"quick mask", [=](LayerUniforms& u) {
                                     // The captures are by value because set runs later, when
                                     // these loop variables no longer exist.
                                     u.maskShape = shape, u.maskInv = inv, u.maskMode = mode;
                                     u.mask = {0.45f, 0.55f, 0.5f, 0.4f}, u.maskP = {0.4f, 0.25f, 0.8f};
                                     u.scale = 1.4f;
                                 }});
    // Three types, three modes and three variants add 27 cases; variant 0 runs with the shared
    // settings alone.
    for (int type : {0, 1, 2})
        for (int mode : {0, 1, 2})
            for (int variant : {0, 1, 2})
                cases.push_back({"keyer", [=](LayerUniforms& u) {
                                     u.scale = 1.5f, u.keyOn = 1, u.keyType = type, u.keyMode = mode;
                                     // In bytes this is about 31, 199, 41, next to the 30, 200, 40
                                     // around which greenScreen scatters its screen, so the key
                                     // really hits the left side of the picture.
                                     u.keyCol = {0.12f, 0.78f, 0.16f};
                                     u.keyA = {0.08f, 0.12f, 0, 0};
                                     u.keyL = {0.3f, 0.7f, 0.1f, 0};
                                     u.keyH = {120, 50, 15}, u.keyS = {0.3f, 1, 0.1f}, u.keyQ = {0.1f, 0.9f, 0.1f};
                                     // The commas join the assignments into one statement, so the
                                     // if covers all three of them. The same holds for the two in
                                     // the next variant.
                                     if (variant == 1) u.keyA.w = 2.0f, u.keyA.z = 0.3f, u.keyInv = 1;
                                     if (variant == 2) u.keyA.z = -0.4f, u.keyL.w = 0.7f;
                                 }});
    // One colour is mostly blue and one mostly red, while the keyer cases above use a mostly green
    // one.
    for (V3 keyColour : {V3{0.1f, 0.2f, 0.9f}, V3{0.9f, 0.2f, 0.1f}})
        cases.push_back({"despill of another key colour", [=](LayerUniforms& u) {
                             u.scale = 1.5f, u.keyOn = 1, u.keyCol = keyColour, u.keyA = {0.3f, 0.2f, 0, 0};
                             u.keyL.w = 1.0f;
                         }});

    for (size_t i = 0; i < cases.size(); ++i) {
        // Fresh defaults for each case, so nothing set by one case carries over to the next.
        LayerUniforms u;
        cases[i].set(u);
        // The index is needed because all quick mask cases share a name, and so do all keyer
        // cases.
        SCOPED_TRACE(std::string(cases[i].name) + " (case " + std::to_string(i) + ")");
        const auto out = draw(compositor.layerProgram,
                              {{"uTex", tp}, {"uRaw", u.premul || u.maskMode || u.useMaskTex == 2 ? tr : tp},
                               {"uMaskTex", tm}, {"uKeyTex", tp}},
                              [&](unsigned p) { setLayerUniforms(p, u); });
        // The condition must be the same as the one that picks uRaw above, or the shader and the
        // CPU formula would read different pictures. The struct holds pointers to the local
        // textures, which live until the test ends.
        const LayerInputs in{&picture, u.premul || u.maskMode || u.useMaskTex == 2 ? &raw : &picture, &mask, &picture};
        EXPECT_TRUE(matches(out, [&](V2 uv) { return layerPixel(u, in, uv); }));
    }
}

}  // namespace
