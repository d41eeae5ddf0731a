// The export dialogs on the real App in the video mode, wall and processor
// time side by side (the virtual display presents frames at about 17 ms, and
// the machine may be shared):
// - `ExportDialogCommandFrame`: one interface frame with "Export video" open
//   and "FFmpeg command" expanded on a 500-clip timeline, against the command
//   built alone plus the frame with the section closed (counters `open_ms`,
//   `closed_ms`, `build_ms`, the same with `_cpu`, and `ratio` = open over
//   closed plus build, wall and processor).
// - `FfmpegNeededFrames`: 100 frames of "FFmpeg needed" after the frame that
//   made the check, with an unchanged folder, against 100 frames without it
//   (`dialog_ms`, `plain_ms`, `_cpu`, `ratio`), and `processes`: the ffmpeg
//   starts counted by a logging stand-in over the whole run (the check's one).
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include <glad/gl.h>

#include "bench/cpu_clocks.h"
#include "app/app.h"
#include "imgui_internal.h"
#include "media/export_command.h"
#include "media/tool_discovery.h"
#include "media/process.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/ui_driver.h"
#include "tests/video_ui/numbered_clip.h"
#include "video_ui/export/export_rules.h"

namespace {

namespace fs = std::filesystem;

void writeScript(const fs::path& path, const std::string& body) {
    std::ofstream(path) << body;
    fs::permissions(path, fs::perms::owner_all);
}

double wallMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Timing {
    double wall = 0, cpu = 0;
};

struct DialogBench {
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
        ui.step(3);
        return true;
    }
    // Mean of one App iteration over n frames.
    Timing frames(int n) {
        const double w0 = wallMs(), c0 = (processCpuSeconds() * 1e3);
        for (int i = 0; i < n; ++i) {
            ui.step();
            glFinish();
        }
        return {(wallMs() - w0) / n, ((processCpuSeconds() * 1e3) - c0) / n};
    }
};

ImGuiWindow* settingsRegion() {
    for (const ui_log::Item& it : ui_log::lastFrameItems())
        if (it.window.rfind("Export video/", 0) == 0) return ImGui::FindWindowByName(it.window.c_str());
    return nullptr;
}

void ExportDialogCommandFrame(benchmark::State& state) {
    test_support::TempFolder media;
    const std::string file = (media.path() / "clip.mp4").string();
    std::string out;
    if (runCapture({findTool("ffmpeg"), "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=25:duration=1",
                    "-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-c:v", "mpeg4", "-c:a", "aac", "-shortest",
                    file},
                   out) != 0) {
        state.SkipWithError("no ffmpeg");
        return;
    }
    DialogBench b;
    if (!b.start()) {
        state.SkipWithError("start-up failed");
        return;
    }
    const int track = video_test::trackNamed(b.vm.timeline, "V1");
    for (int i = 0; i < 500; ++i) {
        Clip clip = video_test::numberedClip(file, 20);
        clip.srcDuration = 1;
        b.vm.timeline.addClip(track, clip, i * 20);
    }
    b.vm.exportDialog.exportPath = (media.path() / "out file.mp4").string();
    b.vm.showExportDialog = true;
    b.ui.step(4);
    ImGuiWindow* region = settingsRegion();
    if (!region) {
        state.SkipWithError("no settings region");
        return;
    }
    const ImGuiID header = ImHashStr("FFmpeg command", 0, region->ID);
    Timing open, closed, build;
    int rounds = 0;
    for (auto _ : state) {
        region->StateStorage.SetInt(header, 1);
        b.ui.step(2);
        const Timing o = b.frames(10);
        region->StateStorage.SetInt(header, 0);
        b.ui.step(2);
        const Timing c = b.frames(10);
        const double w0 = wallMs(), c0 = (processCpuSeconds() * 1e3);
        size_t length = 0;
        for (int i = 0; i < 10; ++i) {
            ExportSettings copy = b.vm.exportDialog.exportSettings;
            copy.path = b.vm.exportDialog.exportPath;
            copy.rangeStart = 0;
            copy.rangeEnd = b.vm.timeline.duration();
            copy.width = 1920;
            copy.height = 1080;
            copy.chaptersPath = copy.chapters ? "chapters.txt" : "";
            std::vector<std::string> args;
            buildFfmpegArgs(args, b.vm.timeline, copy, "ffmpeg", {});
            length += args.size();
        }
        benchmark::DoNotOptimize(length);
        open.wall += o.wall;
        open.cpu += o.cpu;
        closed.wall += c.wall;
        closed.cpu += c.cpu;
        build.wall += (wallMs() - w0) / 10;
        build.cpu += ((processCpuSeconds() * 1e3) - c0) / 10;
        ++rounds;
    }
    if (rounds == 0) return;
    state.counters["open_ms"] = open.wall / rounds;
    state.counters["closed_ms"] = closed.wall / rounds;
    state.counters["build_ms"] = build.wall / rounds;
    state.counters["open_cpu_ms"] = open.cpu / rounds;
    state.counters["closed_cpu_ms"] = closed.cpu / rounds;
    state.counters["build_cpu_ms"] = build.cpu / rounds;
    state.counters["ratio"] = open.wall / (closed.wall + build.wall);
    state.counters["ratio_cpu"] = open.cpu / (closed.cpu + build.cpu);
}
BENCHMARK(ExportDialogCommandFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

void FfmpegNeededFrames(benchmark::State& state) {
    // A stand-in that notes every start and hands over to the real ffmpeg.
    const std::string real = findTool("ffmpeg");
    const std::string probe = findTool("ffprobe");
    if (real.empty() || probe.empty()) {
        state.SkipWithError("no ffmpeg");
        return;
    }
    test_support::TempFolder tools;
    const fs::path log = tools.file("starts.log");
    writeScript(tools.file("ffmpeg"), "#!/bin/sh\necho x >> '" + log.string() + "'\nexec " + real +
                                                       " \"$@\"\n");
    writeScript(tools.file("ffprobe"), "#!/bin/sh\nexec " + probe + " \"$@\"\n");
    auto starts = [&log] {
        std::ifstream in(log);
        int n = 0;
        std::string line;
        while (std::getline(in, line)) ++n;
        return n;
    };
    DialogBench b;
    if (!b.start()) {
        state.SkipWithError("start-up failed");
        return;
    }
    std::snprintf(b.vm.exportDialog.ffmpegDirText, sizeof b.vm.exportDialog.ffmpegDirText, "%s", tools.path().c_str());
    Timing dialog, plain;
    int rounds = 0;
    for (auto _ : state) {
        b.vm.exportDialog.showFfmpegDialog = true;
        b.ui.step(2);  // the frame that makes the check
        const Timing d = b.frames(100);
        ImGui::ClosePopupToLevel(0, false);
        b.ui.step(2);
        const Timing p = b.frames(100);
        dialog.wall += d.wall;
        dialog.cpu += d.cpu;
        plain.wall += p.wall;
        plain.cpu += p.cpu;
        ++rounds;
    }
    if (rounds == 0) return;
    state.counters["dialog_ms"] = dialog.wall / rounds;
    state.counters["plain_ms"] = plain.wall / rounds;
    state.counters["dialog_cpu_ms"] = dialog.cpu / rounds;
    state.counters["plain_cpu_ms"] = plain.cpu / rounds;
    state.counters["ratio"] = dialog.wall / plain.wall;
    state.counters["ratio_cpu"] = dialog.cpu / plain.cpu;
    state.counters["processes"] = starts();
    setFfmpegDir("");
}
BENCHMARK(FfmpegNeededFrames)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
