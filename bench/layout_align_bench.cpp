// Align and distribute of the selected layers at the playhead, with 10, 100
// and 1,000 selected shape layers each on a track of its own:
// - AlignLayers/<layers>: the whole align command (the walk, the "Selection"
//   reference, the boxes measured before each move, the moves), alternating
//   left and right so every layer moves each time.
// - DistributeLayers/<layers>: "Space H", alternating two gaps.
// - AlignBaseline/<layers>: what the commands cannot do without: the walk,
//   layerBounds of the same layers twice (the reference and each box) and
//   the undo snapshot of the timeline. Counter ratio_to_baseline on the
//   commands is filled by comparing the two in the same run (target: at most
//   1.5, linear in layers: see layers_per_s).
// - AlignLimit/<layers>: the baseline plus what a move cannot avoid after the
//   snapshot: each layer's graphics record, which the snapshot shares, copied
//   once by its copy-on-write holder before the position is written. Counters
//   ratio_to_baseline (the least any command can reach) and, on the
//   commands, ratio_to_limit (what the commands add beyond it).
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>

#include "gfx_ui/layout/align.h"
#include "gfx_ui/layout/clip_placement.h"
#include "timeline/timeline_history.h"

namespace {

struct Scene {
    Timeline tl;
    std::vector<int> selection;
};

Scene shapeGrid(int layers) {
    Scene s;
    s.tl.width = 1920;
    s.tl.height = 1080;
    for (int i = 0; i < layers; ++i) {
        s.tl.addTrack("V" + std::to_string(i + 1), kTrackVideo);
        Clip c;
        c.name = "layer " + std::to_string(i);
        c.length = 100;
        Graphics& g = c.gfx.write();
        g.kind = kGraphicsShape;
        g.xf.posX.v = static_cast<float>(i % 30) * 60;
        g.xf.posY.v = static_cast<float>(i / 30 % 30) * 35;
        GfxShape shape;
        shape.type = kShapeRectangle;
        shape.width.v = 40 + static_cast<float>(i % 7);
        shape.height.v = 20 + static_cast<float>(i % 5);
        g.shapes.push_back(shape);
        s.selection.push_back(s.tl.addClip(i, c, 0));
    }
    return s;
}

std::map<int64_t, double> baselineNs;  // per layer count, from AlignBaseline

void perLayer(benchmark::State& state, int layers) {
    state.counters["layers_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * layers, benchmark::Counter::kIsRate);
}

}  // namespace

static void AlignBaseline(benchmark::State& state) {
    const int layers = static_cast<int>(state.range(0));
    Scene s = shapeGrid(layers);
    const GuideSettings guides;
    TimelineHistory history;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::vector<Clip*> L = layersAtPlayhead(s.tl, 0, s.selection, true);
        for (int pass = 0; pass < 2; ++pass)
            for (const Clip* c : L) benchmark::DoNotOptimize(layerBounds(s.tl, *c, 0, guides));
        history.push(s.tl);
        if (history.undoStates.size() > 50) history.undoStates.clear();
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    baselineNs[layers] = ns / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    perLayer(state, layers);
}

std::map<int64_t, double> limitNs;  // per layer count, from AlignLimit

static void AlignLimit(benchmark::State& state) {
    const int layers = static_cast<int>(state.range(0));
    Scene s = shapeGrid(layers);
    const GuideSettings guides;
    TimelineHistory history;
    int64_t i = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::vector<Clip*> L = layersAtPlayhead(s.tl, 0, s.selection, true);
        for (int pass = 0; pass < 2; ++pass)
            for (const Clip* c : L) benchmark::DoNotOptimize(layerBounds(s.tl, *c, 0, guides));
        history.push(s.tl);
        if (history.undoStates.size() > 50) history.undoStates.clear();
        const float x = (i++ % 2) ? 10.0f : 20.0f;
        for (Clip* c : L) c->gfx.write().xf.posX.v = x;  // the copy, and a still value written
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() /
                      static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    limitNs[layers] = ns;
    if (baselineNs.count(layers)) state.counters["ratio_to_baseline"] = ns / baselineNs[layers];
    perLayer(state, layers);
}

static void command(benchmark::State& state, bool align) {
    const int layers = static_cast<int>(state.range(0));
    Scene s = shapeGrid(layers);
    const GuideSettings guides;
    TimelineHistory history;
    int64_t i = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::vector<Clip*> L = layersAtPlayhead(s.tl, 0, s.selection, true);
        history.push(s.tl);
        if (history.undoStates.size() > 50) history.undoStates.clear();
        if (align) {
            const CanvasRect R = alignReference(s.tl, guides, 0, L, kAlignSelection, "");
            alignLayersTo(s.tl, guides, 0, L, R, (i % 2) * 2, false);
        } else {
            for (const LayerMove& m : distributeMoves(s.tl, guides, 0, L, 4, i % 2 ? 10.0f : 20.0f))
                moveLayerBy(s.tl, *m.clip, 0, m.dx, m.dy);
        }
        ++i;
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() /
                      static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    if (baselineNs.count(layers)) state.counters["ratio_to_baseline"] = ns / baselineNs[layers];
    if (limitNs.count(layers)) state.counters["ratio_to_limit"] = ns / limitNs[layers];
    perLayer(state, layers);
}

static void AlignLayers(benchmark::State& state) { command(state, true); }
static void DistributeLayers(benchmark::State& state) { command(state, false); }

BENCHMARK(AlignBaseline)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(AlignLimit)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(AlignLayers)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(DistributeLayers)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// - LayoutTabFrame: one interface frame of the real App with the inspector's
//   Layout tab in front and 1,000 vertical guide lines, with the section
//   "Margins & guide lines" open against the same frame with it closed, in
//   the same run (counters open_ms, closed_ms and ratio of wall-clock time,
//   which the display's swap interval can hold equal, and open_cpu_ms,
//   closed_cpu_ms and cpu_ratio of processor time).
#include <ctime>

#include <glad/gl.h>

#include "tests/ui/ui_driver.h"
#include "video_ui/video_mode.h"

static void LayoutTabFrame(benchmark::State& state) {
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
    for (int i = 0; i < 1000; ++i) vm.guides.guideX.push_back(static_cast<float>(i));
    vm.inspectorState.inspectorTabRequest = 12;
    ui.step(4);
    if (!ui.find("", "Margins & guide lines")) {
        state.SkipWithError("the Layout tab is not shown");
        return;
    }
    ui.click("", "Safe areas & frame guides");  // closed, so the guide lines come into view
    ui.step(3);
    double cpu = 0;
    const auto frame = [&] {
        const auto t0 = std::chrono::steady_clock::now();
        const std::clock_t c0 = std::clock();
        ui.step();
        glFinish();
        cpu = static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    double open = 0, closed = 0, openCpu = 0, closedCpu = 0;
    int64_t n = 0;
    bool isOpen = false;
    for (auto _ : state) {
        for (int side = 0; side < 2; ++side) {
            ui.click("", "Margins & guide lines");  // toggles the section
            isOpen = !isOpen;
            frame();
            const double t = frame();
            (isOpen ? open : closed) += t;
            (isOpen ? openCpu : closedCpu) += cpu;
            if (isOpen != (ui.find("", "Show margins") != nullptr)) {
                state.SkipWithError("the section did not toggle");
                return;
            }
        }
        ++n;
        state.SetIterationTime(open / static_cast<double>(n));
    }
    const double k = 1e3 / static_cast<double>(std::max<int64_t>(n, 1));
    state.counters["open_ms"] = open * k;
    state.counters["closed_ms"] = closed * k;
    state.counters["ratio"] = open / std::max(closed, 1e-9);
    state.counters["open_cpu_ms"] = openCpu * k;
    state.counters["closed_cpu_ms"] = closedCpu * k;
    state.counters["cpu_ratio"] = openCpu / std::max(closedCpu, 1e-9);
    state.counters["guide_fields_drawn"] = static_cast<double>(vm.guides.guideX.size());
}
BENCHMARK(LayoutTabFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
