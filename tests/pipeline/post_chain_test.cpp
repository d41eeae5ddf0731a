// The post-effect chain on a real GL context: pass order, a chain without
// active effects reproducing the main pass, GPU masks against the processor
// rasters, local adjustments against the main pass's maths, leaks and flares,
// custom shaders with their buffers and history, and the caches' ageing.
#include <cmath>

#include "pipeline/mask_raster.h"
#include "pipeline/shader_param_parser.h"
#include "tests/pipeline/pipeline_fixture.h"

namespace {

constexpr int W = 64, H = 40;

using Bytes = std::vector<uint8_t>;

Mask maskWith(MaskPart part, float exposure = 0.5f) {
    Mask m;
    m.comps.push_back(part);
    m.adj.exposure = exposure;
    return m;
}

MaskPart partOf(int type, int op = kMaskAdd) {
    MaskPart p;
    p.type = type;
    p.op = op;
    return p;
}

ShaderEffect effect(const std::string& code, std::vector<std::string> buffers = {}) {
    ShaderEffect s;
    s.code = code;
    s.buffers = std::move(buffers);
    s.uid = 4242;
    return s;
}

const char* const kPassThrough =
    "void mainImage(out vec4 c, in vec2 p) { c = texture(iChannel0, p / iResolution.xy); }";
const char* const kBroken = "void mainImage(out vec4 c, in vec2 p) { c = undefinedThing; }";

// Coverage from a white-on-black overlay: one channel of the output picture.
Bytes redChannel(const Bytes& rgba) {
    Bytes out(rgba.size() / 4);
    for (size_t i = 0; i < out.size(); ++i) out[i] = rgba[i * 4];
    return out;
}

// Deletes a cache's programs built for one set of switches and leaves their
// entries at 0, as a failed build does, so the general program serves them.
template <class Programs> void setAsideBuilds(Programs& programs) {
    for (auto& [key, program] : programs) {
        if (program) glDeleteProgram(program);
        program = 0;
    }
}

std::vector<PostPass> passes(std::initializer_list<std::pair<int, int>> list) {
    std::vector<PostPass> v;
    for (auto [k, i] : list) v.push_back({k, i});
    return v;
}

} // namespace

class PostChainTest : public PipelineTest {
protected:
    void SetUp() override {
        PipelineTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(pipeline.postFxReady);
        picture = syntheticPicture(W, H);
        pipeline.uploadImage(picture.data(), W, H);
    }
    Bytes picture;
};

TEST_F(PostChainTest, PassListsFollowTheChainOrder) {
    PostFx& fx = pipeline.postFx;
    GradeState g;
    for (int i = 0; i < 3; ++i) g.effects.local.masks.push_back(maskWith(partOf(kMaskWhole)));
    PostChainContext c;
    c.soloMask = 1;
    EXPECT_EQ(buildPostPassList(fx, g, c), passes({{kPassLocal, 0}, {kPassLocal, 1}}));

    c.soloMask = -1;
    g.effects.local.masks[1].on = false;
    g.effects.leak.on = true;
    g.effects.leak.beforeFilm = true;
    g.effects.flare.on = true;
    g.effects.flare.beforeFilm = false;
    g.effects.shaders = {effect(kPassThrough), effect(kBroken), effect(kPassThrough)};
    g.effects.shaders[2].mix = 0.0f;
    c.filmStep = [](unsigned) {};
    EXPECT_EQ(buildPostPassList(fx, g, c), passes({{kPassLocal, 0}, {kPassLocal, 2}, {kPassLeak, 0}, {kPassFilm, 0},
                                                   {kPassFlare, 0}, {kPassShader, 0}}));
    c.filmStep = nullptr;
    g.effects.local.masks.clear();
    EXPECT_EQ(buildPostPassList(fx, g, c), passes({{kPassLeak, 0}, {kPassFlare, 0}, {kPassShader, 0}}));
    g.effects.leak.amount = 0.0f;
    g.effects.flare.source = false;
    EXPECT_EQ(buildPostPassList(fx, g, c), passes({{kPassShader, 0}}));
}

TEST_F(PostChainTest, ChainWithoutActiveEffectReproducesTheMainPass) {
    GradeState plain;
    plain.gamma = 1.3f;
    plain.film.enabled = true;
    const Bytes reference = renderGrade(plain, W, H);

    GradeState broken = plain; // an enabled effect that does not build: the copy pass runs
    broken.effects.shaders.push_back(effect(kBroken));
    ASSERT_TRUE(needsPostFx(broken, -1));
    EXPECT_TRUE(test_support::imagesMatch(renderGrade(broken, W, H), reference, W, H, 4, 1));

    GradeState through = plain;
    through.effects.shaders.push_back(effect(kPassThrough));
    EXPECT_TRUE(test_support::imagesMatch(renderGrade(through, W, H), reference, W, H, 4, 1));

    // A mask covering nothing defers the film step into the chain; the picture is the same.
    GradeState deferred = plain;
    MaskPart far = partOf(kMaskRadial);
    far.cx = 5.0f;
    far.feather = 0.0f;
    deferred.effects.local.masks.push_back(maskWith(far));
    ASSERT_TRUE(needsDeferredFilm(deferred, -1));
    EXPECT_TRUE(test_support::imagesMatch(renderGrade(deferred, W, H), reference, W, H, 4, 2));
}

// The solo mask in "White on black" shows the coverage itself, which must match
// the processor raster of the same mask. Tolerance 3 levels: the GPU computes in
// single precision and stores through a half-float target.
TEST_F(PostChainTest, GpuMasksAgreeWithProcessorRasters) {
    MaskPart linear = partOf(kMaskLinear);
    linear.x1 = 0.1f; linear.y1 = 0.2f; linear.x2 = 0.8f; linear.y2 = 0.9f;
    MaskPart radial = partOf(kMaskRadial);
    radial.cx = 0.4f; radial.cy = 0.55f; radial.rx = 0.3f; radial.ry = 0.2f; radial.angle = 30; radial.feather = 0.6f;
    MaskPart outside = radial;
    outside.inside = false;
    MaskPart lum = partOf(kMaskLuminance);
    lum.lumLo = 0.4f; lum.lumSoftLo = 0.2f; lum.lumHi = 0.8f; lum.lumSoftHi = 0.15f;
    MaskPart colour = partOf(kMaskColour);
    colour.hue = 200; colour.hueWidth = 60; colour.hueSoft = 40; colour.satLo = 0.1f;
    MaskPart brush = partOf(kMaskBrush);
    brush.brush = makeBrushData();
    brush.brush->w = W;
    brush.brush->h = H;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) brush.brush->pixels.push_back(static_cast<uint8_t>((x * 4 + y * 2) % 256));
    MaskPart sky = brush;
    sky.type = kMaskSky;
    MaskPart whole = partOf(kMaskWhole);
    whole.amount = 0.7f;

    std::vector<std::pair<const char*, Mask>> cases = {
        {"linear", maskWith(linear)},   {"radial", maskWith(radial)}, {"outside", maskWith(outside)},
        {"luminance", maskWith(lum)},   {"colour", maskWith(colour)}, {"brush", maskWith(brush)},
        {"sky", maskWith(sky)},         {"whole", maskWith(whole)},
    };
    Mask combined = maskWith(radial);
    MaskPart sub = linear;
    sub.op = kMaskSubtract;
    MaskPart inter = whole;
    inter.op = kMaskIntersect;
    MaskPart inverted = lum;
    inverted.invert = true;
    inverted.amount = 0.8f;
    combined.comps = {radial, sub, inter, inverted};
    cases.push_back({"combined", combined});
    combined.invert = true;
    cases.push_back({"combined inverted", combined});
    Mask firstSubtracts = maskWith(sub);
    cases.push_back({"first subtracts", firstSubtracts});

    pipeline.overlayMode = 4;
    for (const auto& [name, mask] : cases) {
        GradeState g;
        g.effects.local.masks.push_back(mask);
        pipeline.soloMask = 0;
        const Bytes gpu = redChannel(renderGrade(g, W, H));
        pipeline.soloMask = -1;
        Bytes cpu;
        rasterizeMask(mask, picture, W, H, float(W) / H, cpu, nullptr);
        EXPECT_TRUE(test_support::imagesMatch(gpu, cpu, W, H, 1, 3)) << name;
    }
}

TEST_F(PostChainTest, LocalAdjustmentsUseTheMainPassMaths) {
    // Exposure scaled by the mask's amount: +2 EV at amount 0.5 doubles linear light.
    GradeState local;
    Mask m = maskWith(partOf(kMaskWhole), 2.0f);
    m.amount = 0.5f;
    local.effects.local.masks.push_back(m);
    Bytes expected = picture;
    for (size_t i = 0; i < expected.size(); ++i) {
        if (i % 4 == 3) continue;
        const double lin = std::pow(picture[i] / 255.0, 2.2) * 2.0;
        expected[i] = static_cast<uint8_t>(std::lround(std::min(1.0, std::pow(lin, 1 / 2.2)) * 255));
    }
    EXPECT_TRUE(test_support::imagesMatch(renderGrade(local, W, H), expected, W, H, 4, 2));

    // Temperature and tint go through the main pass's white balance (the local values are hundredths).
    GradeState warm;
    warm.temp = 30.0f;
    warm.tint = -20.0f;
    GradeState localWarm;
    Mask w = maskWith(partOf(kMaskWhole), 0.0f);
    w.adj.temp = 30.0f;
    w.adj.tint = -20.0f;
    localWarm.effects.local.masks.push_back(w);
    EXPECT_TRUE(test_support::imagesMatch(renderGrade(localWarm, W, H), renderGrade(warm, W, H), W, H, 4, 2));

    // Half coverage blends half way; saturation -100 leaves greys of the same lightness.
    GradeState grey;
    Mask g = maskWith(partOf(kMaskWhole), 0.0f);
    g.adj.saturation = -100.0f;
    grey.effects.local.masks.push_back(g);
    const Bytes out = renderGrade(grey, W, H);
    for (size_t i = 0; i < out.size(); i += 4) {
        EXPECT_NEAR(out[i], out[i + 1], 2);
        EXPECT_NEAR(out[i], out[i + 2], 2);
    }
}

TEST_F(PostChainTest, LeaksAndFlaresAddLight) {
    const Bytes plain = renderGrade(GradeState{}, W, H);
    auto sum = [](const Bytes& px, int x0, int x1) {
        double s = 0;
        for (int y = 0; y < H; ++y)
            for (int x = x0; x < x1; ++x)
                for (int k = 0; k < 3; ++k) s += px[(size_t(y) * W + x) * 4 + k];
        return s;
    };
    GradeState leak;
    leak.effects.leak.on = true; // generator 0 glows in from the left edge
    const Bytes leaked = renderGrade(leak, W, H);
    for (size_t i = 0; i < plain.size(); ++i) {
        if (i % 4 == 3) continue;
        EXPECT_GE(leaked[i] + 1, plain[i]) << "screen never darkens";
    }
    EXPECT_GT(sum(leaked, 0, W / 4) - sum(plain, 0, W / 4), 4 * (sum(leaked, 3 * W / 4, W) - sum(plain, 3 * W / 4, W)));
    for (int blend = 1; blend <= 4; ++blend) {
        leak.effects.leak.blend = blend;
        EXPECT_NE(renderGrade(leak, W, H), plain) << "blend " << blend;
    }

    GradeState flare;
    flare.effects.flare.on = true;
    flare.effects.flare.x = 0.85f;
    flare.effects.flare.y = 0.5f;
    const Bytes flared = renderGrade(flare, W, H);
    EXPECT_GT(sum(flared, 3 * W / 4, W) - sum(plain, 3 * W / 4, W), sum(flared, 0, W / 4) - sum(plain, 0, W / 4));
    flare.effects.flare.source = false;
    flare.effects.flare.fromImage = true;
    EXPECT_NE(renderGrade(flare, W, H), plain);
}

// The leak programs built with only the generators that are on draw what the
// general program (the one a failed build falls back to) draws, for every shape.
TEST_F(PostChainTest, CompiledLeakGeneratorsDrawLikeTheGeneralProgram) {
    GradeState leak;
    leak.effects.leak.on = true;
    leak.effects.leak.beforeFilm = false;
    const int sets[][4] = {{1, 0, 0, 0}, {0, 1, 1, 0}, {1, 1, 1, 1}, {0, 0, 0, 1}};
    for (const auto& on : sets) {
        SCOPED_TRACE(on[0] + 2 * on[1] + 4 * on[2] + 8 * on[3]);
        for (int k = 0; k < kLeakGenerators; ++k) leak.effects.leak.gen[k].on = on[k] != 0;
        const Bytes compiled = renderGrade(leak, W, H);
        setAsideBuilds(pipeline.postFx.leakPrograms);
        EXPECT_TRUE(test_support::imagesMatch(renderGrade(leak, W, H), compiled, W, H, 4, 1));
        pipeline.postFx.leakPrograms.clear();
    }
}

// The flare programs built with only the parts a flare uses draw what the
// general program draws: placed lights, the picture's flare with and without
// its starburst, and both together.
TEST_F(PostChainTest, CompiledFlarePartsDrawLikeTheGeneralProgram) {
    struct Case {
        bool lights, fromImage;
        float starburst;
    };
    for (const Case& c : {Case{true, false, 0}, Case{false, true, 0}, Case{false, true, 0.6f}, Case{true, true, 0.6f}}) {
        SCOPED_TRACE(testing::Message() << c.lights << c.fromImage << c.starburst);
        GradeState g;
        g.effects.flare.on = true;
        g.effects.flare.x = 0.7f, g.effects.flare.y = 0.4f;
        g.effects.flare.source = c.lights, g.effects.flare.fromImage = c.fromImage;
        g.effects.flare.imgThreshold = 0.3f, g.effects.flare.imgStarburst = c.starburst;
        const Bytes compiled = renderGrade(g, W, H);
        ASSERT_EQ(pipeline.postFx.flarePrograms.size(), 1u);
        setAsideBuilds(pipeline.postFx.flarePrograms);
        EXPECT_TRUE(test_support::imagesMatch(renderGrade(g, W, H), compiled, W, H, 4, 1));
        pipeline.postFx.flarePrograms.clear();
    }
}

// The local programs built for a mask's part kinds draw what the general
// program (the one a failed build falls back to) draws.
TEST_F(PostChainTest, CompiledMaskKindsDrawLikeTheGeneralProgram) {
    Mask mask = maskWith(partOf(kMaskRadial));
    mask.comps.push_back(partOf(kMaskLinear, kMaskSubtract));
    mask.comps.push_back(partOf(kMaskLuminance, kMaskIntersect));
    mask.comps.push_back(partOf(kMaskColour));
    mask.adj.saturation = 30;
    for (size_t parts = 1; parts <= mask.comps.size(); ++parts) {
        SCOPED_TRACE(parts);
        GradeState g;
        g.effects.local.masks.push_back(mask);
        g.effects.local.masks[0].comps.resize(parts);
        const Bytes compiled = renderGrade(g, W, H);
        setAsideBuilds(pipeline.postFx.localPrograms);
        EXPECT_TRUE(test_support::imagesMatch(renderGrade(g, W, H), compiled, W, H, 4, 1));
        pipeline.postFx.localPrograms.clear();
    }
}

// The chain's own mipmap builder gives every level what the driver's gives,
// on even and odd sizes, within a step of the 8-bit output.
TEST_F(PostChainTest, MipmapLevelsMatchTheDriversBuilder) {
    for (auto [w, h] : {std::pair{64, 40}, std::pair{75, 41}}) {
        SCOPED_TRACE(w);
        std::vector<float> values(size_t(w) * h * 4);
        for (size_t i = 0; i < values.size(); ++i) values[i] = float(uint32_t(i * 2654435761u) >> 24) / 255.0f;
        PostTarget ours, drivers;
        for (PostTarget* t : {&ours, &drivers}) {
            t->create(w, h);
            glBindTexture(GL_TEXTURE_2D, t->texture);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_FLOAT, values.data());
        }
        pipeline.postFx.buildMipmaps(ours.texture, w, h);
        glBindTexture(GL_TEXTURE_2D, drivers.texture);
        glGenerateMipmap(GL_TEXTURE_2D);
        for (int level = 1, lw = w / 2, lh = h / 2; lw >= 1 && lh >= 1; ++level, lw /= 2, lh /= 2) {
            SCOPED_TRACE(level);
            std::vector<float> a(size_t(lw) * lh * 4), b(a.size());
            glBindTexture(GL_TEXTURE_2D, ours.texture);
            glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_FLOAT, a.data());
            glBindTexture(GL_TEXTURE_2D, drivers.texture);
            glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_FLOAT, b.data());
            float worst = 0;
            for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::fabs(a[i] - b[i]));
            EXPECT_LE(worst, 1.0f / 255);
        }
        ours.release();
        drivers.release();
    }
}

TEST_F(PostChainTest, LeakFlickerAndFlareLightsAsSent) {
    LightLeak l;
    for (double t : {0.0, 0.3, 7.1}) EXPECT_EQ(leakFlicker(l, t), 1.0f);
    l.flicker = 1.0f;
    l.flickerSpeed = 0.0f;
    EXPECT_EQ(leakFlicker(l, 0.0), leakFlicker(l, 5.0));
    l.flickerSpeed = 6.0f;
    EXPECT_GE(leakFlicker(l, 0.37), 0.0f);

    LensFlare f;
    f.lights.resize(12);
    f.lights[0].x = 0.9f;
    FlareLightUniforms u;
    EXPECT_EQ(collectFlareLights(f, u), 8);
    EXPECT_EQ(u.pos[0][0], f.x);
    EXPECT_EQ(u.pos[1][0], 0.9f);
    f.lights[0].on = false;
    collectFlareLights(f, u);
    EXPECT_NE(u.pos[1][0], 0.9f);
    f.source = false;
    EXPECT_EQ(collectFlareLights(f, u), 0);
}

TEST_F(PostChainTest, CustomShaderInputs) {
    // iMouse with the button up: the last two components negative.
    GradeState g;
    ShaderEffect mouse = effect("void mainImage(out vec4 c, in vec2 p) {"
                                " c = vec4(iMouse.xy / iResolution.xy, -iMouse.z / iResolution.x, 1.0); }");
    mouse.mouse = {0.5f, 0.25f, 0.75f, 1.0f};
    g.effects.shaders.push_back(mouse);
    Bytes out = renderGrade(g, W, H);
    EXPECT_NEAR(out[0], 128, 1);
    EXPECT_NEAR(out[1], 64, 1);
    EXPECT_NEAR(out[2], 191, 1);

    // iChannel1 is the ungraded picture, the same way up as iChannel0.
    GradeState bright;
    bright.gamma = 0.6f;
    bright.effects.shaders.push_back(effect("void mainImage(out vec4 c, in vec2 p) { c = texture(iChannel1, p / iResolution.xy); }"));
    EXPECT_TRUE(test_support::imagesMatch(renderGrade(bright, W, H), picture, W, H, 4, 2));

    // mix 0.5 lands half way between the input and the effect; mix 1.5 acts as 1.
    GradeState white;
    white.effects.shaders.push_back(effect("void mainImage(out vec4 c, in vec2 p) { c = vec4(1.0); }"));
    white.effects.shaders[0].mix = 1.5f;
    out = renderGrade(white, W, H);
    EXPECT_EQ(out[0], 255);
    white.effects.shaders[0].mix = 0.5f;
    out = renderGrade(white, W, H);
    const Bytes plain = renderGrade(GradeState{}, W, H);
    EXPECT_NEAR(out[0], (plain[0] + 255) / 2.0, 1.5);

    // Parameters from the stored values.
    GradeState param;
    ShaderEffect p = effect("uniform float gain; // @param default=0.25\n"
                            "uniform vec3 tint; // @color default=1,0.5,0\n"
                            "void mainImage(out vec4 c, in vec2 p) { c = vec4(tint * gain * 4.0, 1.0); }");
    syncShaderParams(p);
    param.effects.shaders.push_back(p);
    out = renderGrade(param, W, H);
    EXPECT_NEAR(out[0], 255, 1);
    EXPECT_NEAR(out[1], 128, 1);
    EXPECT_NEAR(out[2], 0, 1);
}

TEST_F(PostChainTest, BufferHistoryFollowsTheFrameIndex) {
    GradeState g;
    g.effects.shaders.push_back(effect(
        "void mainImage(out vec4 c, in vec2 p) { c = texture(iBufferA, p / iResolution.xy); }",
        {"void mainImage(out vec4 c, in vec2 p) { c = texture(iBufferA, p / iResolution.xy) + vec4(0.1); }"}));
    auto level = [&](float frame) { return renderGrade(g, W, H, frame)[0]; };
    EXPECT_NEAR(level(10), 26, 1);
    EXPECT_NEAR(level(10), 26, 1) << "the same frame again reproduces it";
    EXPECT_NEAR(level(11), 51, 1);
    EXPECT_NEAR(level(13), 77, 1) << "a step of two keeps the history";
    EXPECT_NEAR(level(17), 26, 1) << "a jump of four clears it";
    EXPECT_NEAR(level(16), 26, 1) << "going back clears it";

    pipeline.postFx.releaseEffectBuffers(4242);
    EXPECT_TRUE(pipeline.postFx.effectBuffers.empty());

    // Buffer B reads Buffer A of this frame; six buffer sources run only A to D.
    GradeState chain;
    const std::string a = "void mainImage(out vec4 c, in vec2 p) { c = vec4(0.2); }";
    const std::string b = "void mainImage(out vec4 c, in vec2 p) { c = texture(iBufferA, p / iResolution.xy) * 2.0; }";
    chain.effects.shaders.push_back(effect(
        "void mainImage(out vec4 c, in vec2 p) { c = texture(iChannel3, p / iResolution.xy); }", {a, b, a, a, a, a}));
    EXPECT_NEAR(renderGrade(chain, W, H, 0)[0], 102, 1);
}

TEST_F(PostChainTest, BuildErrorsAreKeptAsText) {
    PostFx& fx = pipeline.postFx;
    ShaderEffect s = effect(kPassThrough, {kPassThrough, kBroken});
    const std::string errors = fx.shaderErrors(s);
    EXPECT_EQ(errors.rfind("Buffer B: ", 0), 0u) << errors;
    EXPECT_NE(errors.find("undefinedThing"), std::string::npos);
    std::string error;
    EXPECT_TRUE(fx.tryCompile(kPassThrough, error, -1));
    EXPECT_TRUE(error.empty());
    EXPECT_FALSE(fx.tryCompile(kBroken, error, 2));
    EXPECT_FALSE(error.empty());
    // The same source as image pass and as Buffer A: two entries.
    const size_t before = fx.programCache.size();
    customShaderProgram(fx, "void mainImage(out vec4 c, in vec2 p) { c = vec4(0.3); }", -1);
    customShaderProgram(fx, "void mainImage(out vec4 c, in vec2 p) { c = vec4(0.3); }", 0);
    EXPECT_EQ(fx.programCache.size(), before + 2);
    // User code counts lines from its own first line.
    EXPECT_FALSE(fx.tryCompile("void mainImage(out vec4 c, in vec2 p) {\n  c = nope;\n}", error, -1));
    EXPECT_NE(error.find("2"), std::string::npos) << error;
}

TEST_F(PostChainTest, CachesAgeOut) {
    PostFx& fx = pipeline.postFx;
    fx.fboSet(192, 108);
    for (int i = 0; i < 600; ++i) fx.fboSet(64, 36);
    EXPECT_EQ(fx.fboSets.count({192, 108}), 1u);
    fx.fboSet(64, 36);
    EXPECT_EQ(fx.fboSets.count({192, 108}), 0u);
    EXPECT_EQ(fx.fboSets.count({64, 36}), 1u);

    // Programs are swept only above 64 entries, then those idle for more than 2000 ticks.
    GradeState g;
    g.effects.shaders.push_back(effect(kPassThrough));
    renderGrade(g, W, H);
    fx.frameCounter += 5000;
    for (uint64_t k = 1; fx.programCache.size() < 64; ++k) fx.programCache[k] = ProgramCacheEntry{0, "old", 0};
    renderGrade(g, W, H);
    EXPECT_EQ(fx.programCache.size(), 64u);
    fx.programCache[999] = ProgramCacheEntry{0, "old", 0};
    renderGrade(g, W, H);
    EXPECT_EQ(fx.programCache.size(), 1u) << "only the program in use stays";
}

TEST_F(PostChainTest, BrushLayersFollowTheBitmapsIdentity) {
    PostFx& fx = pipeline.postFx;
    Mask m;
    MaskPart a = partOf(kMaskBrush), b = partOf(kMaskSky);
    a.brush = makeBrushData();
    a.brush->w = 100; a.brush->h = 50; a.brush->pixels.assign(100 * 50, 10);
    b.brush = makeBrushData();
    b.brush->w = 200; b.brush->h = 80; b.brush->pixels.assign(200 * 80, 20);
    MaskPart off = a;
    off.on = false;
    m.comps = {off, a, b};
    int layer[8];
    const unsigned tex = fx.brushLayers(0, m, layer);
    EXPECT_EQ(layer[1], 0);
    EXPECT_EQ(layer[2], 1);
    const BrushLayers& e = fx.brushLayerCache.at(0);
    EXPECT_EQ(e.width, 200);
    EXPECT_EQ(e.height, 80);
    EXPECT_EQ(e.layers, 2);
    const auto sources = e.sources;
    EXPECT_EQ(fx.brushLayers(0, m, layer), tex);
    EXPECT_EQ(fx.brushLayerCache.at(0).sources, sources) << "nothing painted: reused";

    m.comps[1].brush->serial += 1; // a stroke
    fx.brushLayers(0, m, layer);
    EXPECT_NE(fx.brushLayerCache.at(0).sources, sources);

    // A new bitmap with the same size and change counter is still a new bitmap.
    const auto painted = fx.brushLayerCache.at(0).sources;
    BrushDataPtr replacement = cloneBrushData(*m.comps[1].brush);
    replacement->pixels.assign(100 * 50, 200);
    m.comps[1].brush = replacement;
    fx.brushLayers(0, m, layer);
    EXPECT_NE(fx.brushLayerCache.at(0).sources, painted);

    Mask none;
    none.comps = {partOf(kMaskRadial)};
    EXPECT_EQ(fx.brushLayers(1, none, layer), fx.emptyLayerTexture);
}

// What the local and flare passes send, read back from their programs.
class PassUniformsTest : public PostChainTest {
protected:
    float uniformF(unsigned program, const char* name) {
        float v[4] = {};
        glGetUniformfv(program, glGetUniformLocation(program, name), v);
        return v[0];
    }
    std::vector<float> uniformV(unsigned program, const char* name, int n) {
        std::vector<float> v(16, 0.0f);
        glGetUniformfv(program, glGetUniformLocation(program, name), v.data());
        v.resize(n);
        return v;
    }
    int uniformI(unsigned program, const char* name) {
        int v = 0;
        glGetUniformiv(program, glGetUniformLocation(program, name), &v);
        return v;
    }
    // Drawn by the general local program (a mask's own build is set aside, as
    // when it fails), whose uniforms hold every value the pass sends.
    void drawLocal(const Mask& m) {
        test_support::Target in = test_support::makeTarget(W, H), t = test_support::makeTarget(W, H);
        glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
        pipeline.postFx.drawLocal(m, 0, m.adj, in.texture, W, H, PostChainContext{}, false);
        setAsideBuilds(pipeline.postFx.localPrograms);
        pipeline.postFx.drawLocal(m, 0, m.adj, in.texture, W, H, PostChainContext{}, false);
        test_support::deleteTarget(t);
        test_support::deleteTarget(in);
    }
};

TEST_F(PassUniformsTest, LocalValuesAreTransformedAndClamped) {
    const unsigned prog = pipeline.postFx.localProgram;
    Mask m = maskWith(partOf(kMaskWhole), 0.0f);
    m.adj.dehaze = 300;
    m.adj.sharpness = 300;
    m.adj.noise = -50;
    m.adj.contrast = 40;
    m.amount = 1.0f;
    drawLocal(m);
    EXPECT_FLOAT_EQ(uniformF(prog, "uDeh"), 1.0f);
    EXPECT_FLOAT_EQ(uniformF(prog, "uShp"), 2.0f);
    EXPECT_FLOAT_EQ(uniformF(prog, "uNoi"), 0.0f);
    EXPECT_FLOAT_EQ(uniformF(prog, "uCon"), 0.4f);

    struct Wash { float hue; float rgb[3]; };
    for (const Wash& w : {Wash{0, {1, 0, 0}}, Wash{120, {0, 1, 0}}, Wash{240, {0, 0, 1}}, Wash{360, {1, 0, 0}}}) {
        m.adj.colorHue = w.hue;
        drawLocal(m);
        const auto v = uniformV(prog, "uWash", 3);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(v[k], w.rgb[k], 1e-5) << "hue " << w.hue;
    }

    // Ten enabled parts: eight slots. A part switched off takes none; an empty brush
    // is left out when it adds and packed when it subtracts.
    Mask parts;
    MaskPart radial = partOf(kMaskRadial);
    radial.rx = 0.0f;
    MaskPart off = partOf(kMaskWhole);
    off.on = false;
    parts.comps = {off, radial, partOf(kMaskBrush), partOf(kMaskBrush, kMaskSubtract)};
    drawLocal(parts);
    EXPECT_EQ(uniformI(prog, "uN"), 2);
    EXPECT_FLOAT_EQ(uniformV(prog, "uA", 4)[2], 1e-4f);
    int ops[8];
    glGetUniformiv(prog, glGetUniformLocation(prog, "uOp[1]"), ops);
    EXPECT_EQ(ops[0], kMaskSubtract);
    parts.comps.assign(10, partOf(kMaskWhole));
    drawLocal(parts);
    EXPECT_EQ(uniformI(prog, "uN"), 8);
}

TEST_F(PassUniformsTest, FlareCountsAreClamped) {
    const unsigned prog = pipeline.postFx.flareProgram;
    for (int key = 0; key < 8; ++key) pipeline.postFx.flarePrograms[key] = 0; // the general program draws
    LensFlare f;
    f.blades = 2;
    f.ghostCount = 20;
    f.source = false;
    f.lights.resize(3);
    test_support::Target in = test_support::makeTarget(W, H), t = test_support::makeTarget(W, H);
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    pipeline.postFx.drawFlare(f, in.texture, W, H, PostChainContext{});
    test_support::deleteTarget(in);
    EXPECT_EQ(uniformI(prog, "uBlades"), 3);
    EXPECT_EQ(uniformI(prog, "uGhostN"), 12);
    EXPECT_EQ(uniformI(prog, "uLN"), 0);
    test_support::deleteTarget(t);
}
