// The canvas over the video preview:
// - ComputeSnapCandidates/<layers> and SnapRectOneFrame/<layers>: the magnet's candidate
//   list built once per drag and one snapRect of a frame, with 10, 100 and
//   1,000 layers showing at the playhead (the pair search of the spacing pass
//   is quadratic in layers); counter layers_per_s shows the growth.
// - CanvasOverlayFrame: one interface frame of the real App in the video
//   editor with 20 shape layers, a layer selected under the pointer with the
//   magnet, safe areas and distances on, against the same frame with nothing
//   selected, measured in the same run (counters selected_ms, none_ms and
//   ratio of wall-clock time, which the swap interval can hold equal, and
//   selected_cpu_ms, none_cpu_ms and cpu_ratio of processor time; target at
//   most 1.2).
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

#include <glad/gl.h>

#include "gfx_ui/layout/snapping.h"
#include "tests/ui/ui_driver.h"
#include "video_ui/video_mode.h"

namespace {

// Layers in a grid of boxes, each on a track of its own, all at frame 0.
Timeline layerGrid(int layers) {
    Timeline tl;
    tl.width = 1920;
    tl.height = 1080;
    for (int i = 0; i < layers; ++i) {
        tl.addTrack("V" + std::to_string(i + 1), kTrackVideo);
        Clip c;
        c.name = "layer " + std::to_string(i);
        c.path = "layer.png";
        c.length = 100;
        c.srcW = 60 + i % 7;
        c.srcH = 40 + i % 5;
        c.fit = kFitOriginal;
        c.params[kParamPosX].v = static_cast<float>(i % 30) / 30.0f - 0.5f;
        c.params[kParamPosY].v = static_cast<float>(i / 30 % 30) / 30.0f - 0.5f;
        tl.addClip(i, c, 0);
    }
    return tl;
}

}  // namespace

static void ComputeSnapCandidates(benchmark::State& state) {
    const int layers = static_cast<int>(state.range(0));
    const Timeline tl = layerGrid(layers + 1);
    const Clip& moving = tl.tracks[0].clips[0];
    const GuideSettings guides;
    SnapCandidates out;
    for (auto _ : state) {
        computeSnapCandidates(tl, guides, 0, moving, out);
        benchmark::DoNotOptimize(out.lines.data());
    }
    state.counters["lines"] = static_cast<double>(out.lines.size());
    state.counters["layers_per_s"] =
        benchmark::Counter(static_cast<double>(layers), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(ComputeSnapCandidates)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

static void SnapRectOneFrame(benchmark::State& state) {
    const int layers = static_cast<int>(state.range(0));
    const Timeline tl = layerGrid(layers + 1);
    const Clip& moving = tl.tracks[0].clips[0];
    const GuideSettings guides;
    SnapCandidates candidates;
    computeSnapCandidates(tl, guides, 0, moving, candidates);
    const CanvasRect box{500, 300, 560, 340};
    float step = 0;
    for (auto _ : state) {
        float dx = 13.3f + step, dy = -7.1f;
        SnapHit hx, hy;
        snapRect(box, dx, dy, candidates, 8, true, hx, hy);
        benchmark::DoNotOptimize(dx);
        benchmark::DoNotOptimize(dy);
        step = step > 40 ? 0 : step + 0.7f;
    }
    state.counters["layers_per_s"] =
        benchmark::Counter(static_cast<double>(layers), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(SnapRectOneFrame)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

static void CanvasOverlayFrame(benchmark::State& state) {
    ui_test::AppSession session;
    if (!session.started) {
        state.SkipWithError("start-up failed");
        return;
    }
    App& app = session.app;
    ui_test::UiDriver ui(app);
    ui.step(3);
    ui.chooseMenuEntry("Video", "New video timeline");
    VideoMode& vm = app.videoMode;
    vm.timeline.width = 1280;
    vm.timeline.height = 720;
    vm.guides.showSafe = true;
    vm.guides.distShow = 2;
    int selected = 0;
    for (int i = 0; i < 20; ++i) {
        const int track = vm.timeline.addTrack("G" + std::to_string(i), kTrackVideo);
        (void)track;
        Clip c;
        c.name = "Shape " + std::to_string(i);
        c.length = 100;
        Graphics& g = c.gfx.write();
        g.kind = kGraphicsShape;
        g.xf.posX.v = 100.0f + 55.0f * static_cast<float>(i);
        g.xf.posY.v = 200.0f + 17.0f * static_cast<float>(i % 6);
        GfxShape s;
        s.width.v = 50;
        s.height.v = 40;
        g.shapes.push_back(s);
        const int id = vm.timeline.addClip(static_cast<int>(vm.timeline.tracks.size()) - 1, c, 0);
        if (i == 10) selected = id;
    }
    vm.playback.previewDirty = true;
    ui.step(6);
    const PreviewState& v = app.previewState;
    const float k = v.picW / 1280.0f;
    ui.moveTo(ImVec2(v.picX + (100 + 550) * k, v.picY + (200 + 68) * k));
    ui.step(2);
    double cpu = 0;
    const auto frame = [&] {
        const auto t0 = std::chrono::steady_clock::now();
        const std::clock_t c0 = std::clock();
        ui.step();
        glFinish();
        cpu = static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    double withLayer = 0, without = 0, withLayerCpu = 0, withoutCpu = 0;
    int64_t n = 0;
    for (auto _ : state) {
        vm.selection = {selected};
        frame();  // the change of selection settles
        withLayer += frame();
        withLayerCpu += cpu;
        vm.selection.clear();
        frame();
        without += frame();
        withoutCpu += cpu;
        ++n;
        state.SetIterationTime(withLayer / static_cast<double>(n));
    }
    state.counters["selected_ms"] = withLayer / static_cast<double>(n) * 1e3;
    state.counters["none_ms"] = without / static_cast<double>(n) * 1e3;
    state.counters["ratio"] = withLayer / std::max(without, 1e-9);
    state.counters["selected_cpu_ms"] = withLayerCpu / static_cast<double>(n) * 1e3;
    state.counters["none_cpu_ms"] = withoutCpu / static_cast<double>(n) * 1e3;
    state.counters["cpu_ratio"] = withLayerCpu / std::max(withoutCpu, 1e-9);
}
BENCHMARK(CanvasOverlayFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);
