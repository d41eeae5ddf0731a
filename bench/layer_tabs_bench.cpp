// The Shapes and Masks tabs and the conversion to a path:
// - ShapesTab200: one interface frame of the real App with the Shapes tab on a
//   layer of 200 items against a layer of one, in the same run (target: at
//   most 1.5 times in processor time; the list shows at most six rows):
//   counters *_ms (wall, with the idle loop's wait between quiet frames),
//   *_cpu_ms (process) and *_main_ms (main thread),
//   cpu_ratio and main_ratio. The limit beside it: items200_bodiless_* and
//   items1_bodiless_* are the same frames with the Shapes tab chosen but its
//   body left out (its child window skips its items, so the tab's code does
//   not run); limit_cpu_ratio is items200_bodiless over items1, the ratio a
//   tab of no cost would reach, and tab200_*, tab1_* (cpu_ms, main_ms) the
//   tab's own share of each frame. Two parts of the frame outside the tab
//   that grow with the items, timed alone on the main thread:
//   walk200_ms, walk1_ms the walk over every key of the layer that the
//   window's header makes for its keyframe navigation, and bounds200_ms,
//   bounds1_ms the layer bounds the canvas overlay draws.
// - ConvertToPath10k: "Convert to editable path" on a shape whose outline has
//   about 10,000 points against shapeOutlines of it alone (target: at most 1.5
//   times): convert_ms, outline_ms, ratio, points.
// - MasksTab100: the Masks tab with 100 masks, every header open against all
//   closed: open_*, closed_* and ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include <glad/gl.h>

#include "bench/cpu_clocks.h"
#include "gfx_ui/editing/path_conversion.h"
#include "graphics/clip_masks.h"
#include "graphics/factories.h"
#include "render/vector/graphics_renderer.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "tests/ui/ui_driver.h"
#include "video_ui/video_mode.h"

namespace {

struct TabBench {
    ui_test::AppSession session;
    App& app = session.app;
    VideoMode& vm = session.app.videoMode;
    ui_test::UiDriver ui{session.app};

    bool start() {
        if (!session.started) return false;
        ui.step(3);
        ui.chooseMenuEntry("Video", "New video timeline");
        if (!vm.active) return false;
        vm.showGfxEditor = true;
        ui.step(3);
        return true;
    }
    int add(Clip c) {
        c.length = 100;
        c.still = true;
        return vm.timeline.addClip(vm.timeline.addTrack("", kTrackVideo), std::move(c), 0);
    }
    struct Cost {
        double wall = 0, cpu = 0, main = 0;
    };
    // Medians over n frames of each clock, in milliseconds: a rare frame
    // that presents a changed picture (the whole window drawn again) does
    // not weigh. With bodiless set, the tab body whose child window is named
    // so is left out of every frame, the settling ones included.
    Cost frames(int n, const char* bodiless = nullptr) {
        for (int i = 0; i < 3; ++i) {
            if (bodiless) skipBody(bodiless);
            ui.step();
        }
        std::vector<double> wall, cpu, main;
        for (int i = 0; i < n; ++i) {
            if (bodiless) skipBody(bodiless);
            const double w0 = wallSeconds(), c0 = processCpuSeconds(), t0 = threadCpuSeconds();
            ui.step();
            glFinish();
            wall.push_back(wallSeconds() - w0);
            cpu.push_back(processCpuSeconds() - c0);
            main.push_back(threadCpuSeconds() - t0);
        }
        return Cost{median(wall) * 1e3, median(cpu) * 1e3, median(main) * 1e3};
    }
    static double median(std::vector<double>& v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2];
    }
    // The child window hides for the coming frame, so Begin returns false and
    // its items are skipped (the count drops by one as the frame begins it).
    static void skipBody(const char* child) {
        for (ImGuiWindow* w : GImGui->Windows)
            if (std::strstr(w->Name, child)) w->HiddenFramesCanSkipItems = 2;
    }
    // Whether the last frame drew the body of that child window.
    static bool bodyDrawn(const char* child) {
        for (ImGuiWindow* w : GImGui->Windows)
            if (std::strstr(w->Name, child) && w->Active && !w->SkipItems) return true;
        return false;
    }
};

void report(benchmark::State& state, const char* name, const TabBench::Cost& m) {
    state.counters[std::string(name) + "_ms"] = m.wall;
    state.counters[std::string(name) + "_cpu_ms"] = m.cpu;
    state.counters[std::string(name) + "_main_ms"] = m.main;
}

Clip shapeLayer(size_t items) {
    Clip c;
    c.gfx.write() = makeShapeGraphics(1920, 1080, kShapeRectangle);
    Graphics& g = c.gfx.write();
    while (g.shapes.size() < items) g.shapes.push_back(g.shapes.front());
    return c;
}

}  // namespace

static void ShapesTab200(benchmark::State& state) {
    TabBench b;
    if (!b.start()) {
        state.SkipWithError("start-up failed");
        return;
    }
    const int many = b.add(shapeLayer(200));
    const int one = b.add(shapeLayer(1));
    b.vm.motionWindow.gfxTabRequest = 4;
    TabBench::Cost big, small, bigBare, smallBare;
    for (auto _ : state) {
        b.vm.selection = {many};
        b.vm.motionWindow.gfxTabRequest = 4;
        big = b.frames(40);
        bigBare = b.frames(40, "###gfxed/##t4_");
        if (TabBench::bodyDrawn("###gfxed/##t4_")) {
            state.SkipWithError("the Shapes tab's body was not left out");
            break;
        }
        b.vm.selection = {one};
        b.vm.motionWindow.gfxTabRequest = 4;
        small = b.frames(40);
        smallBare = b.frames(40, "###gfxed/##t4_");
        state.SetIterationTime(big.wall / 1e3);
    }
    for (const auto& [name, id] : {std::pair{"200", many}, std::pair{"1", one}}) {
        const Clip& c = *b.vm.timeline.findClip(id);
        std::vector<int64_t> keys;
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        double t0 = threadCpuSeconds();
        for (int i = 0; i < 100; ++i) {
            keys.clear();
            c.keyFrames(keys);
        }
        state.counters[std::string("walk") + name + "_ms"] = (threadCpuSeconds() - t0) * 10;
        t0 = threadCpuSeconds();
        for (int i = 0; i < 100; ++i) benchmark::DoNotOptimize(graphicsBounds(*c.gfx, 0.0, x0, y0, x1, y1));
        state.counters[std::string("bounds") + name + "_ms"] = (threadCpuSeconds() - t0) * 10;
    }
    report(state, "items200", big);
    report(state, "items1", small);
    report(state, "items200_bodiless", bigBare);
    report(state, "items1_bodiless", smallBare);
    state.counters["cpu_ratio"] = big.cpu / std::max(small.cpu, 1e-9);
    state.counters["main_ratio"] = big.main / std::max(small.main, 1e-9);
    state.counters["limit_cpu_ratio"] = bigBare.cpu / std::max(small.cpu, 1e-9);
    state.counters["limit_main_ratio"] = bigBare.main / std::max(small.main, 1e-9);
    state.counters["tab200_cpu_ms"] = big.cpu - bigBare.cpu;
    state.counters["tab1_cpu_ms"] = small.cpu - smallBare.cpu;
    state.counters["tab200_main_ms"] = big.main - bigBare.main;
    state.counters["tab1_main_ms"] = small.main - smallBare.main;
    b.app.shutdown();
}
BENCHMARK(ShapesTab200)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

static void ConvertToPath10k(benchmark::State& state) {
    // A path item of 10,000 straight vertices on a circle, rounded so that the
    // conversion samples its outline.
    GfxShape shape = makeShapeGraphics(1920, 1080, kShapeEllipse).shapes.front();
    std::vector<OutlinePoints> outlines;
    shapeOutlines(shape, 0, outlines);
    double convert = 0, outline = 0;
    int64_t n = 0;
    size_t points = 0;
    GfxShape big = shape;
    big.type = kShapePath;
    big.path.value.v.resize(10000);
    for (size_t i = 0; i < big.path.value.v.size(); ++i) {
        const float a = static_cast<float>(i) * 6.2831853f / 10000.0f;
        big.path.value.v[i].x = 300.0f * std::cos(a);
        big.path.value.v[i].y = 300.0f * std::sin(a);
    }
    for (auto _ : state) {
        GfxShape s = big;
        double w0 = wallSeconds();
        outlines.clear();
        shapeOutlines(s, 0, outlines);
        outline += wallSeconds() - w0;
        points = outlines.empty() ? 0 : outlines[0].size();
        w0 = wallSeconds();
        convertToEditablePath(s, 0);
        convert += wallSeconds() - w0;
        benchmark::DoNotOptimize(s.path.value.v.data());
        ++n;
        state.SetIterationTime(convert / static_cast<double>(n));
    }
    state.counters["convert_ms"] = convert * 1e3 / static_cast<double>(n);
    state.counters["outline_ms"] = outline * 1e3 / static_cast<double>(n);
    state.counters["ratio"] = convert / std::max(outline, 1e-12);
    state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(ConvertToPath10k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

static void MasksTab100(benchmark::State& state) {
    TabBench b;
    if (!b.start()) {
        state.SkipWithError("start-up failed");
        return;
    }
    Clip c;
    c.srcW = 1920;
    c.srcH = 1080;
    for (int i = 0; i < 100; ++i) c.masks.push_back(makeClipMask(i % 7, 960, 540, 400, 300));
    const int id = b.add(c);
    b.vm.selection = {id};
    b.vm.motionWindow.gfxTabRequest = 6;
    b.ui.step(3);
    // Every header's open state, by the tab's id stack: "##t6" child, mask i, "###mask".
    auto setOpen = [&](bool open) {
        for (ImGuiWindow* w : GImGui->Windows) {
            if (std::string(w->Name).find("/##t6") == std::string::npos) continue;
            for (int i = 0; i < 100; ++i) {
                const ImGuiID scope = ImHashData(&i, sizeof(int), w->ID);
                w->StateStorage.SetInt(ImHashStr("###mask", 0, scope), open ? 1 : 0);
            }
        }
    };
    TabBench::Cost opened, closed;
    for (auto _ : state) {
        setOpen(true);
        opened = b.frames(10);
        setOpen(false);
        closed = b.frames(10);
        state.SetIterationTime(opened.wall / 1e3);
    }
    report(state, "open", opened);
    report(state, "closed", closed);
    state.counters["ratio"] = opened.cpu / std::max(closed.cpu, 1e-9);
    b.app.shutdown();
}
BENCHMARK(MasksTab100)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
