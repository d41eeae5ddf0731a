// The look panels on the real App with a 6000 x 4000 picture: DETECT LIGHTS
// and the colour-match measurement, each with its grab render, against
// `App::renderGradeToPixels` of the same grade at the same size alone (in the
// same run, counter `ratio`, target at most 2); and a frame with the shader
// editor open on an unchanged text against the same frame with it closed
// (counter `ratio`, target at most 1.2, the compile check being a cache hit;
// `check_ms` is that check alone). The colour match also reports its render
// and its statistics apart (`probe_render`, `probe_gather`).
// --benchmark_filter=LookPanels
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

#include <glad/gl.h>

#include "app/app.h"
#include "bench/gradient_picture.h"
#include "photo_ui/panels/custom_shaders_panel.h"
#include "photo_ui/panels/lens_flare_panel.h"
#include "photo_ui/preview/canvas_tool_state.h"
#include "pipeline/shader_templates.h"
#include "pipeline/colour_stats.h"
#include "tests/ui/ui_driver.h"

namespace {

struct LookBench {
    ui_test::AppSession session;
    App& app = session.app;
    ui_test::UiDriver ui{session.app};
    static constexpr int kW = 6000, kH = 4000;

    bool start() {
        if (!session.started) return false;
        app.idleWait = [](int) {};
        const std::vector<uint8_t> px = gradientPicture(kW, kH);
        app.pipeline.uploadImage(px.data(), kW, kH);
        app.needsRedraw = true;
        ui.step(5);
        return true;
    }
};

double millisecondsOf(const std::function<void()>& work) {
    const auto t0 = std::chrono::steady_clock::now();
    work();
    glFinish();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Times `work` and `anchor` alternately, reporting both means and their ratio.
void measurePair(benchmark::State& state, const std::function<void()>& work, const std::function<void()>& anchor,
                 const char* workName, const char* anchorName) {
    double workTotal = 0, anchorTotal = 0;
    int rounds = 0;
    for (auto _ : state) {
        const double a = millisecondsOf(work), b = millisecondsOf(anchor);
        workTotal += a, anchorTotal += b, ++rounds;
        state.SetIterationTime(a / 1000);
    }
    if (rounds == 0) return;
    state.counters[workName] = workTotal / rounds;
    state.counters[anchorName] = anchorTotal / rounds;
    state.counters["ratio"] = anchorTotal > 0 ? workTotal / anchorTotal : 0;
}

}  // namespace

static void LookPanelsDetectLights24MP(benchmark::State& state) {
    LookBench b;
    if (!b.start() || !canvasToolState().grabPicture) {
        state.SkipWithError("start-up failed");
        return;
    }
    const int h = static_cast<int>(std::lround(LookBench::kH * 320.0 / LookBench::kW));
    std::vector<uint8_t> out;
    measurePair(
        state,
        [&] {
            LensFlare flare;
            detectLights(flare, LookBench::kW, LookBench::kH, b.app.grade.crop);
        },
        [&] { b.app.renderGradeToPixels(b.app.grade, out, 320, h); }, "detect_ms", "render_ms");
    b.app.shutdown();
}
BENCHMARK(LookPanelsDetectLights24MP)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

static void LookPanelsColourMatchMeasure24MP(benchmark::State& state) {
    LookBench b;
    if (!b.start() || !b.app.gradePanels.renderPicture) {
        state.SkipWithError("start-up failed");
        return;
    }
    const int h = static_cast<int>(std::lround(LookBench::kH * 400.0 / LookBench::kW));
    std::vector<uint8_t> out;
    measurePair(
        state,
        [&] {
            ToneProfile tones;
            b.app.gradePanels.measureTones(tones, LookBench::kW, LookBench::kH, true);
        },
        [&] { b.app.renderGradeToPixels(b.app.grade, out, 400, h); }, "measure_ms", "render_ms");
    {
        std::vector<uint8_t> px;
        const double r = millisecondsOf([&] { b.app.renderMatchPicture(px, 400, h, true); });
        ToneProfile t;
        const double g = millisecondsOf([&] { gatherColourStats(px.data(), 400, h, t); });
        state.counters["probe_render"] = r;
        state.counters["probe_gather"] = g;
    }
    b.app.shutdown();
}
BENCHMARK(LookPanelsColourMatchMeasure24MP)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

static void LookPanelsShaderEditorFrame(benchmark::State& state) {
    LookBench b;
    if (!b.start()) {
        state.SkipWithError("start-up failed");
        return;
    }
    b.app.grade.effects.shaders.push_back(newShaderEffect("Glow", shaderTemplates()[1].code, {}));
    GradePanelState& panels = b.app.gradePanels;
    panels.editorShader = 0;
    panels.editorText = b.app.grade.effects.shaders[0].code;
    b.ui.step(3);
    // Each state in a run of frames of its own: a window that appears and
    // goes every other frame would measure its appearing instead.
    const auto frames = [&](bool open, int count) {
        panels.editorOpen = open;
        b.ui.step(3);
        double total = 0;
        for (int i = 0; i < count; ++i) total += millisecondsOf([&] { b.ui.step(); });
        return total / count;
    };
    const double closed = frames(false, 40);
    double openTotal = 0;
    int rounds = 0;
    panels.editorOpen = true;
    b.ui.step(3);
    for (auto _ : state) {
        const double ms = millisecondsOf([&] { b.ui.step(); });
        openTotal += ms, ++rounds;
        state.SetIterationTime(ms / 1000);
    }
    const double open = rounds ? openTotal / rounds : 0;
    const double closedAfter = frames(false, 40);
    state.counters["editor_open_ms"] = open;
    state.counters["editor_closed_ms"] = (closed + closedAfter) / 2;
    state.counters["ratio"] = open / ((closed + closedAfter) / 2);
    std::string error;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 100; ++i) b.app.pipeline.postFx.tryCompile(panels.editorText, error, -1);
    state.counters["check_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / 100;
    b.app.shutdown();
}
BENCHMARK(LookPanelsShaderEditorFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);
