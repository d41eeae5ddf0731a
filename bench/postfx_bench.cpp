// The post-effect chain: a grade with four masks, a light leak, a lens flare
// and one custom effect, at 1600 x 900 and at 24 MP, against the main pass
// alone in the same run (counter "ratio" = chain / main pass); and the
// processor raster of a four-part mask at 2048 x 1365.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include <SDL.h>
#include <glad/gl.h>

#include "pipeline/mask_raster.h"
#include "pipeline/pipeline.h"
#include "pipeline/post_fx.h"
#include "pipeline/shader_param_parser.h"
#include "pipeline/shader_templates.h"

namespace {

// Holds the hidden window and GL 3.3 core context for these benchmarks. The constructor stops at
// the first step that fails and leaves `ok` false; `haveContext` keeps the single instance in a
// static, so a failed start is remembered rather than repeated.
struct PostFxBenchContext {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool ok = false;
    PostFxBenchContext() {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        window = SDL_CreateWindow("postfx bench", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window) return;
        context = SDL_GL_CreateContext(window);
        // Function loading needs a current context, which `SDL_GL_CreateContext` has just
        // provided; a null context skips it.
        ok = context && gladLoadGL(reinterpret_cast<GLADloadfunc>(SDL_GL_GetProcAddress));
    }
    ~PostFxBenchContext() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
    }
};

// The run's GL context, made on first use; false (the benchmark skipped) without one.
bool haveContext(benchmark::State& state) {
    static PostFxBenchContext ctx;
    // `SkipWithError` only marks the run, it doesn't leave the benchmark function, so callers must
    // return at once when this gives false.
    if (!ctx.ok) state.SkipWithError("no GL context");
    return ctx.ok;
}

// Wraps one part in a mask of its own with three non-zero adjustments, so the masks differ in
// shape but ask for the same change to the picture.
Mask benchMask(MaskPart part) {
    Mask m;
    m.comps.push_back(part);
    m.adj.exposure = 0.3f;
    m.adj.saturation = 20;
    m.adj.clarity = 15;
    return m;
}

GradeState effectsGrade(int w, int h) {
    GradeState g;
    // Left at the default type, which is the radial one; the other three parts set theirs.
    MaskPart radial;
    MaskPart linear;
    linear.type = kMaskLinear;
    MaskPart lum;
    lum.type = kMaskLuminance;
    MaskPart brush;
    brush.type = kMaskBrush;
    brush.brush = makeBrushData();
    // The brush raster is capped, so a 1600 x 900 picture gets one of its own size while a 6000 x
    // 4000 picture gets 2048 x 1365, smaller than the picture.
    brush.brush->w = std::min(w, 2048);
    brush.brush->h = std::min(h, 1365);
    // The pixel count must equal w * h, so the size is set first. A flat 180 of 255 is about 71 %
    // everywhere.
    brush.brush->pixels.assign(size_t(brush.brush->w) * brush.brush->h, 180);
    // Makes four masks of one part each, not one mask of four parts.
    for (const MaskPart& p : {radial, linear, lum, brush}) g.effects.local.masks.push_back(benchMask(p));
    g.effects.leak.on = true;
    g.effects.flare.on = true;
    ShaderEffect glow;
    glow.code = shaderTemplates()[1].code;
    // Has to follow the assignment of `code`, as the parameters are derived from the effect's
    // source.
    syncShaderParams(glow);
    g.effects.shaders.push_back(glow);
    // The main-only grades in the benchmarks switch the film on too, so it cancels out and the
    // difference left is the effects.
    g.film.enabled = true;
    return g;
}

// Builds a repeatable picture: red rises from left to right, green with the row number, and blue
// runs in diagonal bands that wrap after 255. At width 1600, x = 800 gives red 127. Alpha is
// opaque throughout.
std::vector<uint8_t> benchPicture(int w, int h) {
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(size_t(y) * w + x) * 4];
            p[0] = uint8_t(x * 255 / w);
            p[1] = uint8_t(y * 255 / h);
            p[2] = uint8_t((x + y) & 255);
            p[3] = 255;
        }
    return px;
}

// A started pipeline with the bench picture uploaded, drawing into an 8-bit
// w x h target that its destructor frees.
struct PipelineOnTarget {
    Pipeline pipeline;
    GLuint texture = 0, framebuffer = 0;
    bool ok = false;
    // On success the target framebuffer is left bound, which `secondsPerRender` relies on because
    // it binds nothing itself. On failure the handles stay 0 and `ok` stays false; the destructor
    // still runs, hence its checks for 0.
    PipelineOnTarget(int w, int h) {
        if (!pipeline.init() || !pipeline.postFxReady) return;
        const std::vector<uint8_t> px = benchPicture(w, h);
        pipeline.uploadImage(px.data(), w, h);
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        ok = true;
    }
    ~PipelineOnTarget() {
        // Unbinds the target before deleting it, so GL isn't left drawing into an object on its
        // way out.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
        if (texture) glDeleteTextures(1, &texture);
        pipeline.destroy();
    }
};

// Returns the mean seconds of one render into whatever framebuffer is bound. The first render is
// untimed and drained by `glFinish`, so set-up work stays out of the figure; a single `glFinish`
// after all the runs then spreads its cost over them. `runs` must be above 0.
double secondsPerRender(Pipeline& pipeline, const GradeState& g, int w, int h, int runs) {
    pipeline.render(g, w, h, 0); // warm caches and programs
    glFinish();
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i) pipeline.render(g, w, h, float(i));
    glFinish();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / runs;
}

void BM_PostChain(benchmark::State& state) {
    if (!haveContext(state)) return;
    const int w = int(state.range(0)), h = int(state.range(1));
    PipelineOnTarget run(w, h);
    if (!run.ok) {
        state.SkipWithError("pipeline start failed");
        return;
    }
    Pipeline& pipeline = run.pipeline;

    GradeState mainOnly;
    mainOnly.film.enabled = true;
    const GradeState effects = effectsGrade(w, h);
    // 1600 x 900 is 1.44 million pixels and gets 4 renders per measurement; 6000 x 4000 is 24
    // million and gets 1, to keep the run short.
    const int runs = w * h > 4000000 ? 1 : 4;
    const double mainSeconds = secondsPerRender(pipeline, mainOnly, w, h, runs);
    for (auto _ : state) {
        const double s = secondsPerRender(pipeline, effects, w, h, runs);
        state.SetIterationTime(s);
    }
    // The counters come from this extra measurement, not from the mean of the loop, so `chain_ms`
    // can differ slightly from the time the library reports.
    const double chainSeconds = secondsPerRender(pipeline, effects, w, h, runs);
    state.counters["main_ms"] = mainSeconds * 1000;
    state.counters["chain_ms"] = chainSeconds * 1000;
    state.counters["ratio"] = chainSeconds / mainSeconds;
}
BENCHMARK(BM_PostChain)->Args({1600, 900})->Args({6000, 4000})->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

// Each pass of the chain alone: a grade whose chain holds that one pass, the
// main pass of the same grade without it, and a plain copy pass, all in the
// same run. "pass_ms" is the chain's time over the main pass; "copy_passes" is
// that over the copy pass.
const char* const kPassNames[] = {"radial mask", "linear mask", "luminance mask", "brush mask",
                                  "colour mask", "light leak", "lens flare", "flare from image", "glow effect",
                                  "pass-through effect"};

// Builds the grade for one entry of `kPassNames`, whose order these cases must follow. Kinds 0 to
// 4 only shape `part` and leave the switch to be pushed as a mask at the end; kinds 5 and up
// return early, since otherwise a mask would be added to the pass being measured.
GradeState onePassGrade(int kind, int w, int h) {
    GradeState g;
    g.film.enabled = true;
    MaskPart part;
    switch (kind) {
    // The default `MaskPart` is already the radial one.
    case 0: break;
    case 1: part.type = kMaskLinear; break;
    case 2: part.type = kMaskLuminance; break;
    case 3:
        part.type = kMaskBrush;
        part.brush = makeBrushData();
        part.brush->w = std::min(w, 2048);
        part.brush->h = std::min(h, 1365);
        part.brush->pixels.assign(size_t(part.brush->w) * part.brush->h, 180);
        break;
    case 4: part.type = kMaskColour; break;
    case 5: g.effects.leak.on = true; return g;
    case 6: g.effects.flare.on = true; return g;
    case 7:
        g.effects.flare.on = true;
        // Turns the default source off so that only the flare taken from the image is left; kind 6
        // measures the flare with its defaults.
        g.effects.flare.source = false;
        g.effects.flare.fromImage = true;
        return g;
    default: {
        ShaderEffect glow;
        // Kind 8 takes template 1, the glow also used in `effectsGrade`; kind 9 takes template 0,
        // the pass-through effect.
        glow.code = shaderTemplates()[kind == 8 ? 1 : 0].code;
        syncShaderParams(glow);
        g.effects.shaders.push_back(glow);
        return g;
    }
    }
    g.effects.local.masks.push_back(benchMask(part));
    return g;
}

// The input must be called `vUV` to link with the vertex shader from `postVertexSource`. `uTex`
// keeps its initial value 0, the texture unit bound in `copySeconds`.
const char* kCopyFragment = "#version 330 core\nin vec2 vUV; out vec4 o; uniform sampler2D uTex;\n"
                            "void main(){ o = texture(uTex, vUV); }\n";

void BM_PostPassAgainstCopy(benchmark::State& state) {
    if (!haveContext(state)) return;
    const int w = int(state.range(0)), h = int(state.range(1)), kind = int(state.range(2));
    state.SetLabel(kPassNames[kind]);
    PipelineOnTarget run(w, h);
    if (!run.ok) {
        state.SkipWithError("pipeline start failed");
        return;
    }
    Pipeline& pipeline = run.pipeline;
    const GLuint fb = run.framebuffer;
    const unsigned copy = linkPostProgram(postVertexSource(), kCopyFragment, nullptr);

    GradeState mainOnly;
    mainOnly.film.enabled = true;
    const GradeState withPass = onePassGrade(kind, w, h);
    // Sets the GL state once and makes one untimed draw, then times nothing but repeated draws, so
    // the baseline holds as little state-change cost as possible.
    const auto copySeconds = [&](int runs) {
        glBindFramebuffer(GL_FRAMEBUFFER, fb);
        glViewport(0, 0, w, h);
        glUseProgram(copy);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, pipeline.sourceTexture);
        glBindVertexArray(pipeline.postFx.vao);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glFinish();
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < runs; ++i) glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glFinish();
        glBindVertexArray(0);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / runs;
    };
    const int runs = 4;
    double mainTotal = 0, chainTotal = 0, copyTotal = 0;
    int n = 0;
    for (auto _ : state) {
        // Bound again before each measurement, because `secondsPerRender` draws into the current
        // binding and earlier work may have changed it.
        glBindFramebuffer(GL_FRAMEBUFFER, fb);
        const double chain = secondsPerRender(pipeline, withPass, w, h, runs);
        glBindFramebuffer(GL_FRAMEBUFFER, fb);
        mainTotal += secondsPerRender(pipeline, mainOnly, w, h, runs);
        copyTotal += copySeconds(runs);
        chainTotal += chain;
        ++n;
        state.SetIterationTime(chain);
    }
    // The pass cost is a difference of two timings, and for a cheap pass noise can make it
    // negative, so it is held at 0. With totals of 18 ms for the chain, 12 ms for the main pass
    // and 1.5 ms for the copy, the pass is 6 ms: 0.5 of the main pass and 4 copy passes.
    const double pass = std::max(chainTotal - mainTotal, 0.0);
    state.counters["chain_ms"] = 1000 * chainTotal / n;
    state.counters["main_ms"] = 1000 * mainTotal / n;
    state.counters["copy_ms"] = 1000 * copyTotal / n;
    state.counters["pass_ms"] = 1000 * pass / n;
    state.counters["pass_over_main"] = pass / mainTotal;
    state.counters["copy_passes"] = pass / copyTotal;
    glDeleteProgram(copy);
}
BENCHMARK(BM_PostPassAgainstCopy)
    ->ArgsProduct({{1600}, {900}, benchmark::CreateDenseRange(0, 9, 1)})
    ->ArgsProduct({{3200}, {1800}, benchmark::CreateDenseRange(0, 9, 1)})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// What every pass of the chain pays besides its own work, against a copy pass
// reading an 8-bit picture in the same run (counter "copy_passes"): 0 a copy
// from a half-float target without mipmaps, 1 from one with its mipmap chain
// and trilinear filtering (the chain's targets), 2 a copy into a half-float
// target, 3 building the mipmap chain of one half-float target.
const char* const kTargetCostNames[] = {"read half float", "read half float, mipmapped", "write half float",
                                        "build mipmaps"};

void BM_PostTargetCost(benchmark::State& state) {
    if (!haveContext(state)) return;
    const int w = int(state.range(0)), h = int(state.range(1)), kind = int(state.range(2));
    state.SetLabel(kTargetCostNames[kind]);
    // Uses the post programs on their own, without a `Pipeline`, so no grade work enters these
    // timings.
    PostFx postFx;
    if (!postFx.init()) {
        state.SkipWithError("post programs failed");
        return;
    }
    const std::vector<uint8_t> px = benchPicture(w, h);
    GLuint picture = 0;
    glGenTextures(1, &picture);
    glBindTexture(GL_TEXTURE_2D, picture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // GL's default minifying filter expects mipmaps. This texture has only level 0 and would be
    // incomplete, so sampling it wouldn't return the picture.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    PostTarget eight, half;
    eight.create(w, h);
    glBindTexture(GL_TEXTURE_2D, eight.texture);
    // Redefines level 0 of the texture that `create` made as 8-bit. The framebuffer refers to the
    // texture by name, so it becomes an 8-bit target without being attached again.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    half.create(w, h);
    glBindTexture(GL_TEXTURE_2D, half.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, kind == 0 ? GL_LINEAR : GL_LINEAR_MIPMAP_LINEAR);
    // Times either copies from `from` into `into` or, with `mipmaps` set, mipmap builds of `from`.
    // The first draw is made in both cases and stays outside the clock. `from` must not be the
    // texture behind `into`, since reading a texture while drawing into it is undefined in GL.
    const auto draws = [&](unsigned from, unsigned into, int runs, bool mipmaps) {
        glBindFramebuffer(GL_FRAMEBUFFER, into);
        glViewport(0, 0, w, h);
        glUseProgram(postFx.copyProgram);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, from);
        // `glUniform1i` acts on the program in use, so it comes after `glUseProgram`.
        glUniform1i(glGetUniformLocation(postFx.copyProgram, "uIn"), 0);
        glBindVertexArray(postFx.vao);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glFinish();
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < runs; ++i) {
            if (mipmaps) postFx.buildMipmaps(from, w, h);
            else glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        glFinish();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / runs;
    };
    const int runs = 8;
    double measured = 0, copy = 0;
    int n = 0;
    for (auto _ : state) {
        // Kind 2 changes only the target of the baseline copy, and kinds 0 and 1 only its source,
        // so each result differs from the baseline on one side. Kind 3 passes the half-float
        // texture as `from` to have its mipmaps built.
        const double s = kind == 2 ? draws(picture, half.framebuffer, runs, false)
                                   : draws(half.texture, eight.framebuffer, runs, kind == 3);
        measured += s;
        copy += draws(picture, eight.framebuffer, runs, false);
        ++n;
        state.SetIterationTime(s);
    }
    state.counters["ms"] = 1000 * measured / n;
    state.counters["copy_ms"] = 1000 * copy / n;
    // Both sums cover the same iterations, so no division by n is needed: 0.9 ms against 0.6 ms
    // gives 1.5 copy passes.
    state.counters["copy_passes"] = measured / copy;
    glBindVertexArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteTextures(1, &picture);
    eight.release();
    half.release();
    postFx.destroy();
}
BENCHMARK(BM_PostTargetCost)
    ->ArgsProduct({{1600}, {900}, {0, 1, 2, 3}})
    ->ArgsProduct({{3200}, {1800}, {0, 1, 2, 3}})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// Runs on the processor alone, so it needs no GL context and works where the other benchmarks are
// skipped.
void BM_MaskRaster(benchmark::State& state) {
    const int w = 2048, h = 1365;
    const std::vector<uint8_t> px = benchPicture(w, h);
    Mask m;
    MaskPart radial, linear, lum, colour;
    linear.type = kMaskLinear;
    linear.op = kMaskSubtract;
    lum.type = kMaskLuminance;
    lum.op = kMaskIntersect;
    colour.type = kMaskColour;
    // The list order matters, as subtract and intersect act on what the earlier parts have built
    // up. The radial and colour parts keep the default operation.
    m.comps = {radial, linear, lum, colour};
    std::vector<uint8_t> out;
    for (auto _ : state) {
        rasterizeMask(m, px, w, h, float(w) / h, out, nullptr);
        // Makes the result count as used, so the compiler can't discard the raster work.
        benchmark::DoNotOptimize(out.data());
    }
    // A rate counter is divided by the measured time. One raster is 2,795,520 pixels, so at 10 ms
    // each it reads about 280.
    state.counters["Mpx_per_s"] = benchmark::Counter(double(w) * h * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MaskRaster)->Unit(benchmark::kMillisecond);

} // namespace
