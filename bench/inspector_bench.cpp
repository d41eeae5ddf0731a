// The inspector in the timeline window of the real App at 1600 x 900, on a
// timeline of 5,000 clips. Each case gives the wall time of one App iteration
// (which the virtual display paces at about 17 ms) and the main thread's
// processor time of that iteration; then, in the same run and state, the
// inspector's own processor time, drawn once more in a window of its own for
// as many frames:
// - InspectorClipTabFrame: a clip selected with the Clip tab in front, against
//   the same frame with nothing selected (`ratio`, target at most 1.2), and
//   against the frame with the clip selected and a tab without a body in
//   front (what the selection costs elsewhere in the App);
// - InspectorInfoTabFrame: the Info tab's frames after the first, against the
//   Clip tab's (`ratio`, target at most 1.2; `probes_after_first` counts the
//   ffprobe runs after the first frame and must stay 0);
// - InspectorRampGraphFrame: the ramp graph with 100 points against the Speed
//   tab of a clip at constant speed (reported), with the model's media span of
//   that ramp alone beside it (`source_span_ms`), which the tab asks for once
//   a frame.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include <glad/gl.h>

#include "bench/cpu_clocks.h"
#include "app/app.h"
#include "imgui.h"
#include "media/media_probe.h"
#include "media/process.h"
#include "media/tool_discovery.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/ui_driver.h"

namespace {

struct FrameCost {
    double wallMs = 0;       // one App iteration
    double cpuMs = 0;        // the main thread's processor time of that iteration
    double inspectorMs = 0;  // the inspector's own processor time inside it
};

struct InspectorBench {
    ui_test::AppSession session;
    App& app = session.app;
    VideoMode& vm = session.app.videoMode;
    ui_test::UiDriver ui{session.app};
    double inspectorCpu = 0;
    int mediaClip = 0;
    bool timeOwn = false;  // draw the inspector once more in a window of its own, timed
    int shownTab = -1;     // the tab the last show() asked for, asked for again there

    bool start(const std::string& mediaPath = {}) {
        if (!session.started) return false;
        app.idleWait = [](int) {};
        ui.step(3);
        vm.newDefaultTimeline();
        vm.setActive(true);
        // 5,000 clips without media on the first video layer, two seconds each.
        const int video = vm.timeline.trackOfKind(kTrackVideo);
        for (int i = 0; i < 5000; ++i) {
            Clip clip;
            clip.name = "clip " + std::to_string(i);
            clip.length = 50;
            clip.srcDuration = 10;
            vm.timeline.addClip(video, std::move(clip), int64_t(i) * 50);
        }
        if (!mediaPath.empty()) {
            Clip clip;
            clip.path = mediaPath;
            clip.name = "media";
            clip.length = 25;
            mediaClip = vm.timeline.addClip(video, std::move(clip), 5000 * 50);
        }
        app.extraInterface = [this] {
            if (!timeOwn) return;
            ImGui::SetNextWindowPos(ImVec2(1230, 30));
            ImGui::SetNextWindowSize(ImVec2(360, 850));
            ImGui::Begin("Inspector bench", nullptr, ImGuiWindowFlags_NoMove);
            // The window's own tab bar is brought to the same tab; the request
            // is honoured there and cleared, so the timeline window never sees it.
            vm.inspectorState.inspectorTabRequest = shownTab;
            const double t0 = (threadCpuSeconds() * 1e3);
            vm.drawInspector();
            inspectorCpu += (threadCpuSeconds() * 1e3) - t0;
            ImGui::End();
        };
        ui.step(5);
        return true;
    }
    void show(const std::vector<int>& selection, int tab) {
        vm.selection = selection;
        vm.inspectorState.inspectorTabRequest = tab;
        shownTab = tab;
        ui.step(4);
    }
    FrameCost frames(int n) {
        FrameCost cost;
        for (int i = 0; i < n; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            const double c0 = (threadCpuSeconds() * 1e3);
            ui.step();
            glFinish();
            cost.cpuMs += (threadCpuSeconds() * 1e3) - c0;
            cost.wallMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        }
        cost.wallMs /= n;
        cost.cpuMs /= n;
        // The inspector's own share, with nothing else changed.
        inspectorCpu = 0;
        timeOwn = true;
        ui.step(n);
        timeOwn = false;
        cost.inspectorMs = inspectorCpu / n;
        return cost;
    }
};

void report(benchmark::State& state, const char* name, const FrameCost& c) {
    state.counters[std::string(name) + "_wall_ms"] = c.wallMs;
    state.counters[std::string(name) + "_cpu_ms"] = c.cpuMs;
    state.counters[std::string(name) + "_inspector_ms"] = c.inspectorMs;
}

void ratios(benchmark::State& state, const FrameCost& a, const FrameCost& b) {
    state.counters["ratio"] = b.wallMs > 0 ? a.wallMs / b.wallMs : 0;
    state.counters["cpu_ratio"] = b.cpuMs > 0 ? a.cpuMs / b.cpuMs : 0;
}

int middleClip(const VideoMode& vm) {
    return vm.timeline.tracks[static_cast<size_t>(vm.timeline.trackOfKind(kTrackVideo))].clips[2500].id;
}

void InspectorClipTabFrame(benchmark::State& state) {
    InspectorBench b;
    if (!b.start()) {
        state.SkipWithError("start-up failed");
        return;
    }
    FrameCost clipTab, nothing, selectedBare;
    for (auto _ : state) {
        b.show({middleClip(b.vm)}, 1);
        clipTab = b.frames(60);
        b.show({}, -1);
        nothing = b.frames(60);
        // The design's limit: a selected clip costs the rest of the App too
        // (the sidebar grades it, the track area marks it, the canvas draws
        // its frame), so the same selection with the Transitions tab in
        // front, whose body is empty, stands beside the figures.
        b.show({middleClip(b.vm)}, 4);
        selectedBare = b.frames(60);
        state.SetIterationTime((clipTab.wallMs + nothing.wallMs) / 1000.0);
    }
    report(state, "clip_tab", clipTab);
    report(state, "nothing", nothing);
    report(state, "selected_empty_tab", selectedBare);
    ratios(state, clipTab, nothing);
    state.counters["cpu_ratio_to_selected_empty_tab"] =
        selectedBare.cpuMs > 0 ? clipTab.cpuMs / selectedBare.cpuMs : 0;
    b.app.shutdown();
}
BENCHMARK(InspectorClipTabFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void InspectorInfoTabFrame(benchmark::State& state) {
    test_support::TempFolder files;
    const std::string media = files.file("clip.mp4").string();
    const std::string counter = files.file("probes.txt").string();
    {
        // Half a second of picture with sound, made by the real ffmpeg.
        std::string out;
        if (runCapture({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=25:duration=0.5",
                        "-f", "lavfi", "-i", "sine=duration=0.5", "-shortest", media},
                       out) != 0) {
            state.SkipWithError("ffmpeg could not make the media");
            return;
        }
    }
    // An ffprobe that counts its runs.
    const std::filesystem::path tools = files.file("tools");
    std::filesystem::create_directories(tools);
    {
        std::ofstream script(tools / "ffprobe");
        script << "#!/bin/sh\necho run >> '" << counter << "'\nexec /usr/bin/ffprobe \"$@\"\n";
    }
    std::filesystem::permissions(tools / "ffprobe", std::filesystem::perms::owner_all);
    std::filesystem::create_symlink("/usr/bin/ffmpeg", tools / "ffmpeg");
    setFfmpegDir(tools.string());
    auto probes = [&counter] {
        std::ifstream in(counter);
        int n = 0;
        for (std::string line; std::getline(in, line);) ++n;
        return n;
    };

    InspectorBench b;
    if (!b.start(media)) {
        state.SkipWithError("start-up failed");
        setFfmpegDir("");
        return;
    }
    b.vm.mediaInfo.clear();
    FrameCost info, clipTab;
    int firstProbes = 0, later = 0;
    for (auto _ : state) {
        b.show({b.mediaClip}, 6);  // the first showing probes
        firstProbes = probes();
        info = b.frames(60);
        later = probes() - firstProbes;
        b.show({b.mediaClip}, 1);
        clipTab = b.frames(60);
        state.SetIterationTime((info.wallMs + clipTab.wallMs) / 1000.0);
    }
    report(state, "info_tab", info);
    report(state, "clip_tab", clipTab);
    ratios(state, info, clipTab);
    state.counters["probes_at_first"] = firstProbes;
    state.counters["probes_after_first"] = later;
    b.app.shutdown();
    setFfmpegDir("");
}
BENCHMARK(InspectorInfoTabFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void InspectorRampGraphFrame(benchmark::State& state) {
    InspectorBench b;
    if (!b.start()) {
        state.SkipWithError("start-up failed");
        return;
    }
    const int id = middleClip(b.vm);
    FrameCost ramp, constant;
    for (auto _ : state) {
        Clip* clip = b.vm.timeline.findClip(id);
        clip->ramp = false;
        clip->rampPts.clear();
        b.show({id}, 2);
        constant = b.frames(60);
        clip = b.vm.timeline.findClip(id);
        clip->ramp = true;
        for (int i = 0; i < 100; ++i)
            clip->rampPts.push_back({i * 2.0 / 99.0, 0.5f + static_cast<float>(i % 7) * 0.5f, kEaseInOut});
        b.show({id}, 2);
        ramp = b.frames(60);
        state.SetIterationTime((ramp.wallMs + constant.wallMs) / 1000.0);
    }
    // The media-use line asks the model for the media span every frame: its
    // cost alone, for the same clip.
    const Clip* clip = b.vm.timeline.findClip(id);
    const double s0 = (threadCpuSeconds() * 1e3);
    double span = 0;
    for (int i = 0; i < 60; ++i) span += clip->sourceSpan(b.vm.timeline.fps());
    state.counters["source_span_ms"] = ((threadCpuSeconds() * 1e3) - s0) / 60;
    benchmark::DoNotOptimize(span);
    report(state, "ramp_100", ramp);
    report(state, "constant", constant);
    ratios(state, ramp, constant);
    b.app.shutdown();
}
BENCHMARK(InspectorRampGraphFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
