// The Motion graphics window and the walk under its Easing tab:
// - EaseAllKeys100k: easeAllKeys on a text layer holding 100,000 keys over
//   100 tracks, against forEachClipKeyTrack with a visitor that sums every
//   key's value (the same tracks and keys), in the same run: counters
//   ease_ms, walk_ms and ratio (target at most 2), each with its processor
//   time (ease_cpu_ms, walk_cpu_ms).
// - GfxEditorFrame: one interface frame of the real App with the window on a
//   text layer of 10 fully keyed animators (its Text tab, whose body comes
//   with the text tabs, and its Easing tab) against the window's empty state,
//   in the same run: per frame the App's wall-clock time (*_ms) and the
//   process's processor time (*_cpu_ms; the software rasteriser's threads
//   count) and the main thread's processor time (*_main_ms).
// - GfxKeyNavigation100k: the same frame on a clip holding 100,000 keys
//   against a clip without keys; nav_main_ms - bare_main_ms is the header's
//   key navigation, `share` its part of the whole frame's processor time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <functional>

#include <glad/gl.h>

#include "bench/cpu_clocks.h"
#include "tests/ui/ui_driver.h"
#include "timeline/clip_key_tracks.h"
#include "video_ui/video_mode.h"

namespace {

// A text layer with `animators` animators, every one of their tracks and the
// clip's other tracks keyed `perTrack` times, until `totalKeys` keys (0: no
// limit).
Clip keyedTextLayer(int animators, int perTrack, int64_t totalKeys) {
    Clip c;
    c.length = 1 << 20;
    Graphics& g = c.gfx.write();
    g.kind = kGraphicsText;
    g.text.text = "Keyed text";
    g.text.animators.resize(static_cast<size_t>(animators));
    for (TextAnimator& a : g.text.animators) a.selectors.resize(1);
    int64_t placed = 0;
    forEachClipKeyTrack(c, [&](const std::string&, KeyTrack& t) {
        for (int k = 0; k < perTrack && (totalKeys == 0 || placed < totalKeys); ++k, ++placed)
            t.keys.push_back(Keyframe{k * 3, static_cast<float>(k % 7), kEaseLinear, kDefaultBezier});
    });
    return c;
}

}  // namespace

static void EaseAllKeys100k(benchmark::State& state) {
    Clip clip = keyedTextLayer(2, 1000, 100000);
    const float bezier[4] = {0.2f, 0.9f, 0.1f, 1.0f};
    double ease = 0, walk = 0, easeCpu = 0, walkCpu = 0;
    int64_t n = 0, keys = 0;
    double sum = 0;
    for (auto _ : state) {
        double w0 = wallSeconds(), c0 = threadCpuSeconds();
        keys = easeAllKeys(clip, (n & 1) ? kEaseInOut : kEaseCustom, bezier);
        ease += wallSeconds() - w0;
        easeCpu += threadCpuSeconds() - c0;
        w0 = wallSeconds();
        c0 = threadCpuSeconds();
        forEachClipKeyTrack(clip, [&](const std::string&, KeyTrack& t) {
            for (const Keyframe& k : t.keys) sum += k.value;
        });
        walk += wallSeconds() - w0;
        walkCpu += threadCpuSeconds() - c0;
        benchmark::DoNotOptimize(sum);
        ++n;
        state.SetIterationTime(ease / static_cast<double>(n));
    }
    const double per = 1e3 / static_cast<double>(n);
    state.counters["keys"] = static_cast<double>(keys);
    state.counters["ease_ms"] = ease * per;
    state.counters["walk_ms"] = walk * per;
    state.counters["ratio"] = ease / std::max(walk, 1e-12);
    state.counters["ease_cpu_ms"] = easeCpu * per;
    state.counters["walk_cpu_ms"] = walkCpu * per;
}
BENCHMARK(EaseAllKeys100k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

namespace {

// The real App in the video mode, its timeline window drawing the Motion
// graphics window.
struct EditorBench {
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
        c.length = std::min<int64_t>(c.length, 1000);
        return vm.timeline.addClip(vm.timeline.addTrack("", kTrackVideo), std::move(c), 0);
    }
    struct Mean {
        double wall = 0, cpu = 0, main = 0;
    };
    // Mean of n frames after two that settle a change.
    Mean frames(int n) {
        ui.step(2);
        Mean m;
        for (int i = 0; i < n; ++i) {
            const double w0 = wallSeconds(), c0 = processCpuSeconds(), t0 = threadCpuSeconds();
            ui.step();
            glFinish();
            m.wall += wallSeconds() - w0;
            m.cpu += processCpuSeconds() - c0;
            m.main += threadCpuSeconds() - t0;
        }
        m.wall *= 1e3 / n;
        m.cpu *= 1e3 / n;
        m.main *= 1e3 / n;
        return m;
    }
};

void report(benchmark::State& state, const char* name, const EditorBench::Mean& m) {
    state.counters[std::string(name) + "_ms"] = m.wall;
    state.counters[std::string(name) + "_cpu_ms"] = m.cpu;
    state.counters[std::string(name) + "_main_ms"] = m.main;
}

}  // namespace

static void GfxEditorFrame(benchmark::State& state) {
    EditorBench b;
    if (!b.start()) {
        state.SkipWithError("start-up failed");
        return;
    }
    const int text = b.add(keyedTextLayer(10, 2, 0));
    EditorBench::Mean empty, textTab, easingTab;
    for (auto _ : state) {
        b.vm.selection.clear();
        empty = b.frames(20);
        b.vm.selection = {text};
        b.vm.motionWindow.gfxTabRequest = 0;
        textTab = b.frames(20);
        b.vm.motionWindow.gfxTabRequest = 8;
        easingTab = b.frames(20);
        state.SetIterationTime(textTab.wall / 1e3);
    }
    report(state, "empty", empty);
    report(state, "text", textTab);
    report(state, "easing", easingTab);
    state.counters["ratio"] = textTab.wall / std::max(empty.wall, 1e-9);
    state.counters["cpu_ratio"] = textTab.cpu / std::max(empty.cpu, 1e-9);
    b.app.shutdown();
}
BENCHMARK(GfxEditorFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

static void GfxKeyNavigation100k(benchmark::State& state) {
    EditorBench b;
    if (!b.start()) {
        state.SkipWithError("start-up failed");
        return;
    }
    const int keyed = b.add(keyedTextLayer(2, 1000, 100000));
    const int bare = b.add(keyedTextLayer(2, 0, 0));
    b.vm.motionWindow.gfxTabRequest = 7;
    EditorBench::Mean nav, plain;
    for (auto _ : state) {
        b.vm.selection = {keyed};
        nav = b.frames(20);
        b.vm.selection = {bare};
        plain = b.frames(20);
        state.SetIterationTime(nav.wall / 1e3);
    }
    report(state, "nav", nav);
    report(state, "bare", plain);
    state.counters["share"] = (nav.main - plain.main) / std::max(nav.cpu, 1e-9);
    b.app.shutdown();
}
BENCHMARK(GfxKeyNavigation100k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
