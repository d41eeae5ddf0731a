// The compositor's programs and whole frames through renderFrame at 1920 x
// 1080 against a plain copy pass of the same size in the same run (counter
// "copyPasses" = time / copy), VideoMode::update of an editor with 50 and
// 500 clips against an empty one, and the seam search on long timelines.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <functional>
#include <random>
#include <vector>

#include <glad/gl.h>

#include "pipeline/pipeline.h"
#include "render/video_compositor.h"
#include "tests/support/gl_context.h"
#include "video_ui/video_mode.h"

namespace {

// The draw target, the source textures and the rendered frames share this size, so dividing a time
// by copySeconds compares work over the same 2073600 pixels.
constexpr int kW = 1920, kH = 1080;

// One texture fetch per pixel and nothing else, which makes its draw time the unit for the
// copyPasses counters.
const char* kCopySource = R"(#version 330 core
in vec2 vUV;
out vec4 fragColor;
uniform sampler2D uTex;
void main() { fragColor = texture(uTex, vUV); }
)";

// Members are built in declaration order and destroyed in reverse, so gl has to stay first: the
// context then exists before the compositor and outlives it.
struct CompositorBench {
    test_support::GlContext gl;
    VideoCompositor compositor;
    unsigned copyProgram = 0;
    unsigned textures[4] = {};
    test_support::Target target;
    // Mean seconds of one copy draw. It stays 0 when setup stops early, so code that divides by it
    // has to test ok first.
    double copySeconds = 0;
    bool ok = false;

    CompositorBench() {
        // The short circuit keeps ensurePrograms from running without a context. Returning here
        // leaves ok false and the program and textures at 0.
        if (!gl.ok() || !compositor.ensurePrograms()) return;
        copyProgram = VideoCompositor::linkProgram(kCopySource, "copy");
        // The fixed seed gives the same noise on each run, so timings from separate runs read the
        // same pixels.
        std::mt19937 rng(3);
        for (unsigned& t : textures) {
            std::vector<uint8_t> px(static_cast<size_t>(kW) * kH * 4);
            for (size_t i = 0; i < px.size(); i += 4) {
                const uint8_t a = static_cast<uint8_t>(rng() % 256);
                // Colour is scaled by alpha, which makes the texels premultiplied: a random 200
                // with alpha 128 is stored as 200 * 128 / 255 = 100. No colour byte can exceed its
                // alpha.
                for (int c = 0; c < 3; ++c) px[i + c] = static_cast<uint8_t>((rng() % 256) * a / 255);
                px[i + 3] = a;
            }
            t = test_support::makeTextureRGBA8(kW, kH, px);
        }
        target = test_support::makeTarget(kW, kH);
        ok = copyProgram != 0;
        // This has to come after the textures and the target exist, because draw() binds both.
        copySeconds = timeDraws(copyProgram, [](unsigned) {}, 20);
    }

    // One full-target draw with the first textures bound to units 0..3.
    void draw(unsigned program, const std::function<void(unsigned)>& uniforms) {
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        glViewport(0, 0, kW, kH);
        // With blending off, a draw overwrites the target, so its result and cost don't depend on
        // what the previous draw left there.
        glDisable(GL_BLEND);
        glUseProgram(program);
        for (int i = 0; i < 4; ++i) {
            glActiveTexture(GL_TEXTURE0 + i);
            glBindTexture(GL_TEXTURE_2D, textures[i]);
        }
        // Every program's samplers are units 0..3 in declaration order.
        const char* samplers[] = {"uTex", "uRaw", "uMaskTex", "uKeyTex", "uAcc", "uLay", "uA", "uB", "uMatte"};
        // Entries pair with samplers by index, and the loop bound of 9 has to match both arrays.
        // Names that share a unit, such as uTex, uAcc and uA on unit 0, read the same texture.
        const int units[] = {0, 1, 2, 3, 0, 1, 0, 1, 1};
        // A name the program lacks gives location -1, which glUniform1i ignores, so one table
        // serves programs with different samplers.
        for (int i = 0; i < 9; ++i) glUniform1i(glGetUniformLocation(program, samplers[i]), units[i]);
        // The callback has to run after glUseProgram, since glUniform calls write to the program
        // in use. Coming after the sampler loop, it could also override a unit.
        uniforms(program);
        glBindVertexArray(compositor.vao);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        // Waits until the GPU has finished, so a clock read after draw() covers the rendering and
        // not just the submission of commands.
        glFinish();
    }

    // Returns the mean seconds per draw, with state setup and uniform lookups included, as they
    // are in runProgram. count has to be above 0 because it is the divisor.
    double timeDraws(unsigned program, const std::function<void(unsigned)>& uniforms, int count) {
        draw(program, uniforms);  // warm-up: the first draw compiles the variant
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < count; ++i) draw(program, uniforms);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / count;
    }
};

// The local static is built on the first call, so the context is created when a benchmark first
// needs it and then shared by the later ones.
CompositorBench& bench() {
    static CompositorBench b;
    return b;
}

void runProgram(benchmark::State& state, unsigned program, const std::function<void(unsigned)>& uniforms) {
    CompositorBench& b = bench();
    // Callers have already evaluated bench() to pass a program, so setup has been tried by now.
    // After a failure the program may be 0 and copySeconds 0, hence the return before any draw or
    // division.
    if (!b.ok) {
        state.SkipWithError("no GL 3.3 context");
        return;
    }
    // An untimed draw with the same uniforms keeps first-use work out of the measured iterations.
    b.draw(program, uniforms);
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        b.draw(program, uniforms);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        total += seconds;
        // The library uses this value only for benchmarks registered with UseManualTime, so a new
        // caller of runProgram needs that option too.
        state.SetIterationTime(seconds);
    }
    // Mean draw time over copy time: a mean of 1.5 ms against a copy of 0.5 ms gives 3.
    state.counters["copyPasses"] = total / static_cast<double>(state.iterations()) / b.copySeconds;
}

// Both setters write to the program in use, so p has to be that program. A name it doesn't have is
// silently ignored.
void setInt(unsigned p, const char* name, int v) { glUniform1i(glGetUniformLocation(p, name), v); }
void setFloat(unsigned p, const char* name, float v) { glUniform1f(glGetUniformLocation(p, name), v); }

// Times the unit against itself, so copyPasses should come out near 1; a value far from that means
// the run was too noisy to trust the other ratios.
void CompositorCopyPass(benchmark::State& state) { runProgram(state, bench().copyProgram, [](unsigned) {}); }
BENCHMARK(CompositorCopyPass)->UseManualTime()->Unit(benchmark::kMillisecond);

void CompositorBlend(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    runProgram(state, bench().compositor.blendProgram, [mode](unsigned p) {
        setInt(p, "uMode", mode);
        setFloat(p, "uOpacity", 0.8f);
        setInt(p, "uKeepAlpha", 0);
    });
}
// DenseRange includes both ends, so this registers eight runs, modes 0 to 7.
BENCHMARK(CompositorBlend)->DenseRange(0, 7)->UseManualTime()->Unit(benchmark::kMillisecond);

void CompositorMatte(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    runProgram(state, bench().compositor.matteProgram, [mode](unsigned p) { setInt(p, "uMode", mode); });
}
BENCHMARK(CompositorMatte)->DenseRange(1, 4)->UseManualTime()->Unit(benchmark::kMillisecond);

void CompositorTransition(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    // Progress, angle, softness and centre are the same for each kind, so the runs differ only in
    // uType.
    runProgram(state, bench().compositor.transitionProgram, [kind](unsigned p) {
        setInt(p, "uType", kind);
        setFloat(p, "uP", 0.4f);
        setFloat(p, "uAngle", 30);
        setFloat(p, "uSoft", 0.1f);
        glUniform2f(glGetUniformLocation(p, "uCenter"), 0.5f, 0.5f);
        glUniform2f(glGetUniformLocation(p, "uCanvas"), float(kW), float(kH));
    });
}
BENCHMARK(CompositorTransition)->DenseRange(0, 6)->UseManualTime()->Unit(benchmark::kMillisecond);

// range(0): 0 keyer off, 1 colour key, 2 colour key with the 9-tap blur, 3 HSL qualifier.
void CompositorLayer(benchmark::State& state) {
    const int keyer = static_cast<int>(state.range(0));
    runProgram(state, bench().compositor.layerProgram, [keyer](unsigned p) {
        glUniform2f(glGetUniformLocation(p, "uCanvas"), float(kW), float(kH));
        glUniform2f(glGetUniformLocation(p, "uSize"), float(kW), float(kH));
        glUniform2f(glGetUniformLocation(p, "uPos"), 0.02f, 0.0f);
        setFloat(p, "uScale", 0.95f);
        setFloat(p, "uRot", 0.05f);
        setFloat(p, "uAlpha", 1.0f);
        setInt(p, "uKeyOn", keyer > 0);
        // Cases 1 and 2 both send type 0 and differ only in the last component of uKeyA below;
        // case 3 sends type 2. Case 0 also sends type 0, but with uKeyOn at 0.
        setInt(p, "uKeyType", keyer == 3 ? 2 : 0);
        glUniform3f(glGetUniformLocation(p, "uKeyCol"), 0.1f, 0.8f, 0.2f);
        glUniform3f(glGetUniformLocation(p, "uKeyH"), 120, 60, 20);
        glUniform3f(glGetUniformLocation(p, "uKeyS"), 0.2f, 1, 0.1f);
        glUniform3f(glGetUniformLocation(p, "uKeyQ"), 0, 1, 0.1f);
        glUniform4f(glGetUniformLocation(p, "uKeyA"), 0.1f, 0.1f, 0, keyer == 2 ? 2.0f : 0.0f);
        glUniform4f(glGetUniformLocation(p, "uKeyL"), 0, 1, 0.1f, 0.5f);
        // The size of one texel in texture coordinates, 1/1920 by 1/1080.
        glUniform2f(glGetUniformLocation(p, "uKeyPx"), 1.0f / kW, 1.0f / kH);
    });
}
BENCHMARK(CompositorLayer)->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMillisecond);

void CompositorCaption(benchmark::State& state) {
    runProgram(state, bench().compositor.captionProgram, [](unsigned p) {
        glUniform4f(glGetUniformLocation(p, "uRect"), 360, 900, 1200, 120);
        glUniform2f(glGetUniformLocation(p, "uCanvas"), float(kW), float(kH));
        setFloat(p, "uAlpha", 1.0f);
    });
}
BENCHMARK(CompositorCaption)->UseManualTime()->Unit(benchmark::kMillisecond);

// One update of an active, playing editor whose clips are all marked graded,
// so the sweep on every 90th update walks them all.
void VideoModeUpdate(benchmark::State& state) {
    const int clips = static_cast<int>(state.range(0));
    VideoMode vm;
    vm.setActive(true);
    for (int i = 0; i < clips; ++i) {
        Clip c;
        c.id = 1000 + i;
        c.start = i * 10;
        c.length = 10;
        c.graded = true;
        c.grade.write().gamma = 1.4f;  // keeps the graded mark through the sweep
        // Clips alternate between tracks 1 and 2 and follow each other in time: clip 0 at 0 on
        // track 1, clip 1 at 10 on track 2. The timeline VideoMode starts with therefore needs at
        // least three tracks. push_back copies c, so its fields have to be set before this.
        vm.timeline.tracks[1 + i % 2].clips.push_back(c);
    }
    // 1073741824, far past the last clip's end at 5000 in the 500-clip run, which leaves the
    // playing editor ample room before the timeline's end.
    vm.timeline.length = 1 << 30;
    vm.playback.playing = true;
    for (auto _ : state) vm.update();
    state.counters["clips"] = clips;
}
BENCHMARK(VideoModeUpdate)->Arg(0)->Arg(50)->Arg(500);

// ---- whole frames ----

struct FrameBench {
    Pipeline pipeline;
    bool ok = false;
    FramePtr still;
    FrameBench() {
        // Calling bench() first makes sure a context exists before pipeline.init(). It also means
        // the bench() static finishes construction earlier, so at exit it is destroyed after this
        // one and the context outlives the pipeline.
        if (!bench().ok || !pipeline.init()) return;
        auto f = std::make_shared<DecodedFrame>();
        f->width = kW;
        f->height = kH;
        // Sets all 8294400 bytes to 120, alpha included.
        f->pixels.assign(static_cast<size_t>(kW) * kH * 4, 120);
        still = f;
        ok = true;
    }
};

FrameBench& frameBench() {
    static FrameBench b;
    return b;
}

Clip stillClip(int id) {
    Clip c;
    c.id = id;
    c.still = true;
    c.length = 1000;
    c.srcW = kW;
    c.srcH = kH;
    c.params[kParamOpacity] = KeyTrack(0.9f);  // every layer shows through to the next
    return c;
}

Timeline layersTimeline(int layers, bool graded) {
    Timeline t;
    t.width = kW;
    t.height = kH;
    // Each layer gets its own track holding one clip with the same timing, so the clips overlap
    // and the compositor has to stack them. Track ids count from 10000 and clip ids from 1, which
    // keeps them distinct within the timeline.
    for (int i = 0; i < layers; ++i) {
        Track track;
        track.id = 10000 + i;
        Clip c = stillClip(i + 1);
        c.graded = graded;
        track.clips.push_back(c);
        t.tracks.push_back(track);
    }
    return t;
}

// renderFrame of a timeline with every clip showing the same still, timed to
// the finished frame (glFinish); counters: copy passes per frame and per layer.
void runFrames(benchmark::State& state, VideoCompositor& compositor, const Timeline& timeline, int layers,
               const FrameProvider& provider) {
    FrameBench& b = frameBench();
    if (!b.ok) {
        state.SkipWithError("no GL 3.3 context");
        return;
    }
    // The first frame goes untimed through the same compositor, so its one-off setup stays out of
    // the total.
    compositor.renderFrame(timeline, 0, kW, kH, provider, b.pipeline, {}, nullptr);
    glFinish();
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        compositor.renderFrame(timeline, 0, kW, kH, provider, b.pipeline, {}, nullptr);
        glFinish();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        total += seconds;
        state.SetIterationTime(seconds);
    }
    const double passes = total / static_cast<double>(state.iterations()) / bench().copySeconds;
    state.counters["copyPasses"] = passes;
    // The max guards against dividing by zero layers. With 12 passes and 4 layers this gives 3.
    state.counters["perLayer"] = passes / std::max(1, layers);
}

FrameProvider stillProvider() {
    // Hands out the same shared frame for any clip and time, so the picture never changes between
    // renders. frameBench() is looked up at call time, after runFrames has checked that it is ok.
    return [](const Clip&, int64_t, bool& exact) {
        exact = true;
        return frameBench().still;
    };
}

void RenderFrameStillLayers(benchmark::State& state) {
    const int layers = static_cast<int>(state.range(0));
    // A new compositor for each run, so nothing held by an earlier run's compositor carries over.
    VideoCompositor compositor;
    runFrames(state, compositor, layersTimeline(layers, state.range(1) != 0), layers, stillProvider());
}
BENCHMARK(RenderFrameStillLayers)
    ->ArgsProduct({{1, 4, 16}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The main grade pass alone on a 1080p picture, the reference for graded layers.
void MainGradePass(benchmark::State& state) {
    FrameBench& b = frameBench();
    if (!b.ok) {
        state.SkipWithError("no GL 3.3 context");
        return;
    }
    // The picture and the curves are uploaded once before the loop, which leaves just the bind,
    // the render and the finish inside the timed part.
    b.pipeline.uploadImage(b.still->pixels.data(), kW, kH);
    test_support::Target target = test_support::makeTarget(kW, kH);
    GradeState grade;
    b.pipeline.uploadCurves(grade);
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // render() is given no target, so the framebuffer is bound before each call.
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        b.pipeline.render(grade, kW, kH, 0);
        glFinish();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        total += seconds;
        state.SetIterationTime(seconds);
    }
    test_support::deleteTarget(target);
    state.counters["copyPasses"] = total / static_cast<double>(state.iterations()) / bench().copySeconds;
}
BENCHMARK(MainGradePass)->UseManualTime()->Unit(benchmark::kMillisecond);

// One still under one unlinked, graded adjustment layer.
void RenderFrameAdjustmentLayer(benchmark::State& state) {
    Timeline t = layersTimeline(1, false);
    Track track;
    track.id = 20000;
    Clip adjustment = stillClip(99);
    adjustment.adjustment = true;
    adjustment.graded = true;
    track.clips.push_back(adjustment);
    t.tracks.push_back(track);
    VideoCompositor compositor;
    // The still and the adjustment count as two layers in perLayer.
    runFrames(state, compositor, t, 2, stillProvider());
}
BENCHMARK(RenderFrameAdjustmentLayer)->UseManualTime()->Unit(benchmark::kMillisecond);

// Three levels of nested compositions, the deepest showing one still.
void RenderFrameNestedThreeLevels(benchmark::State& state) {
    // Four entries let a composition's id serve as its index; entry 0 stays empty. The vector
    // never grows afterwards, so the pointers handed out below remain valid.
    std::vector<Timeline> comps(4);
    for (int id = 1; id <= 3; ++id) {
        Timeline& c = comps[static_cast<size_t>(id)];
        c = layersTimeline(1, false);
        c.compId = id;
        c.tracks[0].clips[0].id = 100 + id;
        if (id < 3) {
            // Chains the levels: composition 1 shows 2 and 2 shows 3, while 3 keeps its still.
            c.tracks[0].clips[0].comp = id + 1;
            c.tracks[0].clips[0].still = false;
        }
    }
    Timeline main = layersTimeline(1, false);
    main.tracks[0].clips[0].comp = 1;
    VideoCompositor compositor;
    // The lambda holds comps by reference. comps is declared before the compositor and so outlives
    // it. Ids outside 1 to 3 give a null pointer.
    compositor.compositionSource = [&comps](int id, int64_t) -> const Timeline* {
        return id >= 1 && id <= 3 ? &comps[static_cast<size_t>(id)] : nullptr;
    };
    // Four layers: the main timeline's clip and one clip in each of the three compositions.
    runFrames(state, compositor, main, 4, stillProvider());
}
BENCHMARK(RenderFrameNestedThreeLevels)->UseManualTime()->Unit(benchmark::kMillisecond);

// A new 1080p DecodedFrame per clip every frame (argument 1), against a bare
// glTexSubImage2D of the same bytes (argument 0); counter ms per upload.
void ReuploadNewFrame(benchmark::State& state) {
    FrameBench& b = frameBench();
    if (!b.ok) {
        state.SkipWithError("no GL 3.3 context");
        return;
    }
    const bool throughCompositor = state.range(0) != 0;
    std::vector<FramePtr> frames;
    // Two separate frame objects, filled with 60 and 120, are enough to make each iteration's
    // frame differ from the one before.
    for (int i = 0; i < 2; ++i) {
        auto f = std::make_shared<DecodedFrame>();
        f->width = kW;
        f->height = kH;
        f->pixels.assign(static_cast<size_t>(kW) * kH * 4, static_cast<uint8_t>(60 + i * 60));
        frames.push_back(f);
    }
    size_t next = 0;
    VideoCompositor compositor;
    Timeline t = layersTimeline(1, false);
    // Replaces the 0.9 opacity from stillClip with full opacity.
    t.tracks[0].clips[0].params[kParamOpacity] = KeyTrack(1.0f);
    // Captures next by reference, so each render sees the index flipped just before it.
    FrameProvider provider = [&](const Clip&, int64_t, bool& exact) {
        exact = true;
        return frames[next];
    };
    unsigned texture = test_support::makeTextureRGBA8(kW, kH, frames[0]->pixels);
    double total = 0;
    for (auto _ : state) {
        // Alternates 1, 0, 1 and so on. The flip comes before the clock starts and isn't timed.
        next ^= 1;
        const auto start = std::chrono::steady_clock::now();
        if (throughCompositor) {
            compositor.renderFrame(t, 0, kW, kH, provider, b.pipeline, {}, nullptr);
        } else {
            glBindTexture(GL_TEXTURE_2D, texture);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, frames[next]->pixels.data());
        }
        glFinish();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        total += seconds;
        state.SetIterationTime(seconds);
    }
    glDeleteTextures(1, &texture);
    // The compositor's running total, not divided by iterations. With argument 0 this compositor
    // renders nothing.
    state.counters["uploads"] = static_cast<double>(compositor.counters.uploads);
    state.counters["copyPasses"] = total / static_cast<double>(state.iterations()) / bench().copySeconds;
}
BENCHMARK(ReuploadNewFrame)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The seam search near the middle of a timeline of n clips on two tracks,
// cuts on one and overlaps across.
void FindSeam(benchmark::State& state) {
    const int clips = static_cast<int>(state.range(0));
    VideoMode vm;
    // Starts from a bare timeline so that the two tracks added next are the ones addClip reaches
    // as 0 and 1.
    vm.timeline = Timeline{};
    vm.timeline.addTrack("V1", kTrackVideo);
    vm.timeline.addTrack("V2", kTrackVideo);
    for (int i = 0; i < clips; ++i) {
        Clip c;
        c.length = 100;
        c.srcDuration = 1e6;
        // Even clips go to track 0 at 0, 100, 200 and odd ones to track 1 at 50, 150, 250. Clips
        // on one track meet end to end, and each overlaps its neighbours on the other track by 50.
        vm.timeline.addClip(i % 2, c, (i / 2) * 100 + (i % 2) * 50);
    }
    // Lands 10 past a cut on track 0, near the middle: with 50 clips, 12 * 100 + 10 = 1210 on a
    // track that ends at 2500. The time also lies inside the track 1 clip from 1150 to 1250.
    const int64_t middle = (clips / 4) * 100 + 10;
    int a = 0, b = 0;
    int64_t from = 0, to = 0;
    // DoNotOptimize keeps the result in use, so the compiler can't drop the search as dead code.
    for (auto _ : state) benchmark::DoNotOptimize(vm.findSeam(0, middle, a, b, from, to));
    state.counters["clips"] = clips;
}
BENCHMARK(FindSeam)->Arg(50)->Arg(500)->Arg(5000);

}  // namespace
