// The composition commands and the Scripts window, each against its anchor
// in the same run:
// - `PrecomposeClips/N`: precomposing N selected picture clips (on four
//   layers, a dissolve between every second pair), against one copy of the
//   same timeline; counters per clip show how the cost grows with N.
// - `OpenAndReturn5000`: opening a composition and returning to the main
//   timeline of 5,000 clips, against one copy of that timeline (target: at
//   most 0.2 of it; the switch moves timelines, it never copies them).
// - `ScriptsWindowLongScript`: frames of the real App with the Scripts window
//   showing a 100,000-character script, its editor idle and then focused,
//   against the window with an empty script (target: at most 1.5 times).
//   Wall time includes the wait for the presented frame (about 17 ms on the
//   virtual display), so the main thread's processor time stands beside it.
//   Beside them, the limit: the interface library's multi-line editor alone
//   in a bare window, focused, with the same text and with none.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <glad/gl.h>

#include "bench/cpu_clocks.h"
#include "app/app.h"
#include "imgui_internal.h"
#include "tests/ui/ui_driver.h"
#include "video_ui/video_mode.h"
#include "video_ui/compositions/scripts_tab.h"

namespace {

constexpr int kLayers = 4;
constexpr int64_t kClipFrames = 20;

// n picture clips over four layers, clips of a layer end to end, with a
// dissolve between every second neighbouring pair.
Timeline clipsTimeline(int n) {
    Timeline t;
    t.width = 1920;
    t.height = 1080;
    for (int i = 0; i < kLayers; ++i) t.addTrack("V" + std::to_string(i + 1), kTrackVideo);
    const int perLayer = (n + kLayers - 1) / kLayers;
    int made = 0;
    for (int layer = 0; layer < kLayers && made < n; ++layer) {
        int32_t previous = 0;
        for (int k = 0; k < perLayer && made < n; ++k, ++made) {
            Clip c;
            c.name = "Clip " + std::to_string(made);
            c.length = kClipFrames;
            c.params[kParamOpacity].keys = {{2, 0.0f}, {12, 1.0f}};
            const int32_t id = t.addClip(layer, c, k * kClipFrames);
            if (previous != 0 && k % 2 == 1 && t.canTransition(previous, id)) t.addTransition(previous, id, 0, 6);
            previous = id;
        }
    }
    return t;
}

std::vector<int> allClipIds(const Timeline& t) {
    std::vector<int> ids;
    for (const Track& track : t.tracks)
        for (const Clip& c : track.clips) ids.push_back(c.id);
    return ids;
}

double secondsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Mean seconds of one copy of the timeline, over enough copies to be stable.
double copySeconds(const Timeline& t) {
    int copies = 0;
    double total = 0;
    while (total < 0.2 || copies < 5) {
        const auto t0 = std::chrono::steady_clock::now();
        Timeline copy = t;
        benchmark::DoNotOptimize(copy.tracks.data());
        total += secondsSince(t0);
        ++copies;
    }
    return total / copies;
}

void PrecomposeClips(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Timeline base = clipsTimeline(n);
    const std::vector<int> ids = allClipIds(base);
    VideoMode vm;
    double total = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        vm.timeline = base;
        vm.selection = ids;
        vm.compositions.clear();
        vm.history = TimelineHistory();
        vm.nextCompId = 1;
        const auto t0 = std::chrono::steady_clock::now();
        vm.precompose();
        const double seconds = secondsSince(t0);
        state.SetIterationTime(seconds);
        total += seconds;
        ++runs;
    }
    if (vm.compositions.size() != 1 || allClipIds(vm.compositions.begin()->second).size() != ids.size()) {
        state.SkipWithError("the clips did not move into the new composition");
        return;
    }
    const double mean = total / static_cast<double>(runs);
    const double copy = copySeconds(base);
    state.counters["clips"] = n;
    state.counters["transitions"] = static_cast<double>(base.transitions.size());
    state.counters["precompose_us"] = mean * 1e6;
    state.counters["copy_us"] = copy * 1e6;
    state.counters["ratio_to_copy"] = mean / copy;
    state.counters["us_per_clip"] = mean * 1e6 / n;
}
BENCHMARK(PrecomposeClips)->Arg(10)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

void OpenAndReturn5000(benchmark::State& state) {
    VideoMode vm;
    vm.timeline = clipsTimeline(5000);
    const int id = vm.newComposition("Inner", 1920, 1080, 25, 1, 250);
    Clip inner;
    inner.length = 50;
    vm.compositions[id].addClip(0, inner, 0);
    const double copy = copySeconds(vm.timeline);
    double total = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        vm.openComposition(id);
        vm.openComposition(0);
        const double seconds = secondsSince(t0);
        state.SetIterationTime(seconds);
        total += seconds;
        ++runs;
    }
    if (vm.currentComp != 0 || allClipIds(vm.timeline).size() != 5000) {
        state.SkipWithError("the main timeline did not come back whole");
        return;
    }
    const double mean = total / static_cast<double>(runs);
    state.counters["open_and_return_us"] = mean * 1e6;
    state.counters["copy_us"] = copy * 1e6;
    state.counters["ratio_to_copy"] = mean / copy;
    state.counters["target_ratio"] = 0.2;
}
BENCHMARK(OpenAndReturn5000)->UseManualTime()->Unit(benchmark::kMicrosecond);

struct FrameCost {
    double wallMs = 0, cpuMs = 0;
};

struct ScriptsBench {
    ui_test::AppSession session;
    App& app = session.app;
    VideoMode& vm = session.app.videoMode;
    ui_test::UiDriver ui{session.app};

    bool start() {
        if (!session.started) return false;
        app.idleWait = [](int) {};
        ui.step(3);
        vm.newDefaultTimeline();
        vm.setActive(true);
        vm.showScripts = true;
        ui.step(5);
        return ImGui::FindWindowByName("###scripts") != nullptr;
    }
    // Shows the text in the CSS tab with the editor idle, or focused with the
    // cursor at its end.
    bool show(const std::string& css, bool focused) {
        vm.timeline.css = css;
        vm.playback.previewDirty = true;
        ImGui::ClearActiveID();
        ui.moveTo(ImVec2(2, 2));
        ui.step(10);
        if (focused) {
            const ui_log::Item* code = nullptr;
            for (const ui_log::Item& it : ui_log::lastFrameItems())
                if (it.label == "##code" && it.window.find("###scripts") != std::string::npos) code = &it;
            if (!code) return false;
            ui.moveTo(ImVec2((code->x0 + code->x1) * 0.5f, (code->y0 + code->y1) * 0.5f));
            ui.mouseDown();
            ui.mouseUp();
            ui.pressKey(ImGuiKey_End, ImGuiMod_Ctrl);
            ui.moveTo(ImVec2(2, 2));
            ui.step(10);
        }
        return true;
    }
    // Medians per clock, so that a rare slow frame on a loaded machine does
    // not weigh.
    FrameCost frames(int n) {
        std::vector<double> wall, cpu;
        for (int i = 0; i < n; ++i) {
            const double c0 = threadCpuSeconds() * 1e3;
            const double w0 = wallSeconds() * 1e3;
            ui.step();
            glFinish();
            wall.push_back(wallSeconds() * 1e3 - w0);
            cpu.push_back(threadCpuSeconds() * 1e3 - c0);
        }
        const auto median = [](std::vector<double>& v) {
            std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
            return v[v.size() / 2];
        };
        return {median(wall), median(cpu)};
    }
    // The limit: the interface library's multi-line editor alone, focused, in
    // a bare window with the Scripts window closed, holding the text.
    bool showBare(const std::string& text) {
        vm.showScripts = false;
        bare = text;
        bare.reserve(1024);
        app.extraInterface = [this] {
            ImGui::SetNextWindowPos(ImVec2(60, 60));
            ImGui::SetNextWindowSize(ImVec2(640, 640));
            ImGui::Begin("Bare editor");
            ImGui::InputTextMultiline("##bare", bare.data(), bare.capacity() + 1, ImVec2(-1, 400),
                                      ImGuiInputTextFlags_AllowTabInput | ImGuiInputTextFlags_CallbackResize,
                                      scriptTextResize, &bare);
            ImGui::End();
        };
        ImGui::ClearActiveID();
        ui.moveTo(ImVec2(2, 2));
        ui.step(10);
        const ui_log::Item* editor = nullptr;
        for (const ui_log::Item& it : ui_log::lastFrameItems())
            if (it.label == "##bare") editor = &it;
        if (!editor) return false;
        ui.moveTo(ImVec2((editor->x0 + editor->x1) * 0.5f, (editor->y0 + editor->y1) * 0.5f));
        ui.mouseDown();
        ui.mouseUp();
        ui.pressKey(ImGuiKey_End, ImGuiMod_Ctrl);
        ui.moveTo(ImVec2(2, 2));
        ui.step(10);
        return true;
    }
    std::string bare;
};

void ScriptsWindowLongScript(benchmark::State& state) {
    ScriptsBench b;
    if (!b.start()) {
        state.SkipWithError("start-up or the Scripts window failed");
        return;
    }
    std::string script;
    while (script.size() < 100000) script += "/* a long comment, line " + std::to_string(script.size()) + " */\n";
    script.resize(100000);
    FrameCost empty, idle, emptyFocused, focused, bareEmpty, bareLong;
    bool shown = true;
    constexpr int kFrames = 120;
    for (auto _ : state) {
        shown = b.show("", false) && shown;
        empty = b.frames(kFrames);
        shown = b.show(script, false) && shown;
        idle = b.frames(kFrames);
        shown = b.show("", true) && shown;
        emptyFocused = b.frames(kFrames);
        shown = b.show(script, true) && shown;
        focused = b.frames(kFrames);
        shown = shown && b.vm.timeline.css.size() == script.size();
        shown = b.showBare("") && shown;
        bareEmpty = b.frames(kFrames);
        shown = b.showBare(script) && shown;
        bareLong = b.frames(kFrames);
        shown = shown && b.bare.size() == script.size();
        b.app.extraInterface = nullptr;
        state.SetIterationTime((empty.wallMs + idle.wallMs + emptyFocused.wallMs + focused.wallMs + bareEmpty.wallMs +
                                bareLong.wallMs) *
                               kFrames / 1000.0);
    }
    if (!shown) {
        state.SkipWithError("the script was not shown whole");
        return;
    }
    state.counters["bare_empty_cpu_ms"] = bareEmpty.cpuMs;
    state.counters["bare_long_cpu_ms"] = bareLong.cpuMs;
    state.counters["bare_cpu_ratio"] = bareEmpty.cpuMs > 0 ? bareLong.cpuMs / bareEmpty.cpuMs : 0;
    // What the long text adds to a frame: in the window, and in the library's
    // editor alone.
    state.counters["added_focused_cpu_ms"] = focused.cpuMs - emptyFocused.cpuMs;
    state.counters["bare_added_cpu_ms"] = bareLong.cpuMs - bareEmpty.cpuMs;
    state.counters["empty_ms"] = empty.wallMs;
    state.counters["empty_cpu_ms"] = empty.cpuMs;
    state.counters["long_ms"] = idle.wallMs;
    state.counters["long_cpu_ms"] = idle.cpuMs;
    state.counters["cpu_ratio_idle"] = empty.cpuMs > 0 ? idle.cpuMs / empty.cpuMs : 0;
    state.counters["empty_focused_cpu_ms"] = emptyFocused.cpuMs;
    state.counters["long_focused_ms"] = focused.wallMs;
    state.counters["long_focused_cpu_ms"] = focused.cpuMs;
    state.counters["cpu_ratio_focused"] = emptyFocused.cpuMs > 0 ? focused.cpuMs / emptyFocused.cpuMs : 0;
    state.counters["target_ratio"] = 1.5;
}
BENCHMARK(ScriptsWindowLongScript)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
