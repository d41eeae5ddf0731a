// The video side's pace as a user meets it, through the real App in its main
// loop (a 10 s 1920 x 1080 25 fps H.264 clip with AAC sound, opened as a user
// opens it), each figure beside its anchor measured in the same run:
// - `AppExport1080p10s`: the export with the default settings (libx264
//   medium, CRF 18, AAC 320k): open the clip, set the path, begin the export,
//   run App iterations until it is done. Against plain ffmpeg encoding the
//   clip with the export's own output arguments (`ffmpeg_s`), and against the
//   floor of the design: ffmpeg decoding the clip to RGBA into a pipe that a
//   second ffmpeg encodes with the export's arguments (`floor_s`). Processor
//   time (`_cpu_s`, the whole process tree) and the tree's summed peak
//   resident memory (`_MiB`) beside each; `slices` and `presents` of the App.
// - `AppPlayback960x540For10s`: the clip played for its 10 s in the preview
//   at 960 x 540: pictures shown and dropped, presents, processor time in
//   cores, against the frame decoder alone decoding the same frames at the
//   same size unpaced (`decoder_s`, `decoder_cores`); `drawn_share`: the
//   share of the window's pixels the presents drew again.
// - `AppFrameSteps960x540`: 100 forward frame steps, each waited for until its
//   picture is shown, unpaced: steps a second and presents a step, against the
//   same decoder's unpaced frames a second.
// - `AppFirstPictureOfNewClip`: a freshly started App (its own idle wait, a
//   tool search as at a new start) opens the clip in the video editor; from
//   `App::openFile` to the first present that shows the clip's picture
//   (`first_picture_s`), against ffmpeg delivering the first frame of the clip
//   into a pipe with the frame decoder's own command (`ffmpeg_first_frame_s`).
//   The App's milestones beside it: `open_call_s` (openFile itself: the tool
//   check), `clip_placed_s` (the probe answered, the clip is on the timeline),
//   `picture_drawn_s`. The clip is opened at once after start-up
//   (`after_idle_second:0`, a file handed over at start) or after a second of
//   the idle window (`:1`). Timed alone in the same run, the calls the App
//   makes on the way: the tool search for ffmpeg and ffprobe, the probe, a
//   frame decoder's start to its first frame.
// - `AppCompositeExport1080p250Frames`: the composite of two copies of the
//   clip overlapping by 25 frames with a cross dissolve (frames 0-149 and
//   125-249 on two tracks), the second graded (gamma, temperature, black), a
//   still text layer of the default "Your text" over frames 50-174 (added and
//   selected as a user adds it, so marked graded with nothing active),
//   exported with the default settings, against melt rendering the same
//   composite with the same codec settings, its encoder on every core, tried
//   with several filter sets for the grade (each one's time and the mean
//   difference of its pictures from ours printed), the fastest of those that
//   give our picture as well as the closest compared (`melt_s`, `melt_cpu_s`;
//   targets `vs_melt` at most 1.2 and `cpu_vs_melt` at most 2; skipped when
//   melt is not installed), beside the design's
//   limits measured in the same run: the plain clip exported by the App
//   (`plain_s`, `plain_cpu_s`) and the two-pipe floor (`floor_s`,
//   `floor_cpu_s`), and the composite with its second copy read from a file
//   of its own (`separate_files_s`, `separate_files_cpu_s`: the two clips
//   then do not share one export decoder; `vs_separate_files`), each export's
//   ffmpeg restarts at a seek (`*_restarts`) and its most export decoders at
//   once with what their caches may hold. Processor time by thread
//   (`_rasteriser_s`, `_app_threads_s`, `_ffmpeg_s`) and the export compositor's counters per
//   run: `grades`, `neutral_grades`, `direct_draws`, `texel_copies`,
//   `base_draws`, `layer_passes`, `bounded_passes`, `layer_megapixels`.
// - `AppCompositePlayback960x540For10s`: the same composite played at 960 x
//   540 for its 10 s: `shown`, `dropped`, `cores_tree` (target at most 2.5,
//   every picture shown at load below 8), split as above, the preview
//   decoders' restarts, and the preview compositor's counters per shown
//   picture; then in the same minute the two-file composite
//   (`separate_files_shown`, `separate_files_dropped`, ...).
// - `AppPreviewPicture960x540/0` (neutral grade) and `/1` (a grade with an
//   effect): one settled frame's preview picture drawn again and again (the
//   compositor, the grade or its copy, the views, the scopes' read-back
//   collected), waited for each time: wall and processor milliseconds a
//   picture, the rasteriser's threads apart, without the interface.
#include <benchmark/benchmark.h>
#include <glad/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/app.h"
#include "bench/child_run.h"
#include "bench/cpu_clocks.h"
#include "media/component_check.h"
#include "media/export_command.h"
#include "media/frame_decoder.h"
#include "media/media_probe.h"
#include "media/process.h"
#include "media/media_path.h"
#include "media/tool_discovery.h"
#include "tests/ui/ui_driver.h"
#include "video_ui/preview/decode_size.h"
#include "video_ui/video_mode.h"

namespace {

constexpr int kFrames = 250;

// 10 s of 1080p25 H.264 with AAC sound, made once per run.
const std::string& paceClip() {
    static const std::string path = [] {
        const std::string clip = tempFilePath("bench_pace_source.mp4");
        std::string out, err;
        if (runCapture({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=25", "-f", "lavfi",
                        "-i", "sine=frequency=440:sample_rate=48000", "-frames:v", std::to_string(kFrames), "-t", "10",
                        "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a",
                        "192k", clip},
                       out, &err) != 0) {
            std::fprintf(stderr, "[bench] could not make the clip: %s\n", err.c_str());
            return std::string();
        }
        return clip;
    }();
    return path;
}

long residentKiB(const std::string& statusPath) {
    std::ifstream in(statusPath);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// Calls visit(pid, fields) for every running child of this process, with the
// fields of its /proc stat line after the name (from the state on).
template <typename Visit>
void forEachRunningChild(Visit visit) {
    const long self = static_cast<long>(getpid());
    DIR* proc = opendir("/proc");
    if (!proc) return;
    while (dirent* entry = readdir(proc)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string text;
        std::getline(stat, text);
        const size_t close = text.rfind(')');
        if (close == std::string::npos) continue;
        long ppid = 0;
        if (std::sscanf(text.c_str() + close + 1, " %*c %ld", &ppid) != 1 || ppid != self) continue;
        visit(std::string(entry->d_name), text.c_str() + close + 1);
    }
    closedir(proc);
}

// This process and its children (the ffmpeg processes), resident now, in MiB.
double treeResidentMiB() {
    long kib = residentKiB("/proc/self/status");
    forEachRunningChild([&](const std::string& pid, const char*) { kib += residentKiB("/proc/" + pid + "/status"); });
    return static_cast<double>(kib) / 1024.0;
}

// Processor time of this process's threads, split into the rasteriser's
// ("llvmpipe-N") and all others (the main thread, decoder and audio threads).
struct ThreadCpu {
    double rasteriser = 0, others = 0;
};

ThreadCpu threadCpuSeconds() {
    ThreadCpu cpu;
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(tasks)) {
            if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
            std::ifstream stat(std::string("/proc/self/task/") + entry->d_name + "/stat");
            std::string text;
            std::getline(stat, text);
            const size_t open = text.find('('), close = text.rfind(')');
            if (open == std::string::npos || close == std::string::npos) continue;
            const std::string name = text.substr(open + 1, close - open - 1);
            unsigned long utime = 0, stime = 0;
            // Fields after the name: state ppid pgrp session tty tpgid flags minflt cminflt majflt cmajflt utime stime.
            if (std::sscanf(text.c_str() + close + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime,
                            &stime) != 2)
                continue;
            const double seconds = static_cast<double>(utime + stime) / tick;
            (name.rfind("llvmpipe", 0) == 0 ? cpu.rasteriser : cpu.others) += seconds;
        }
        closedir(tasks);
    }
    return cpu;
}

double childrenCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// Processor time of the children still running (utime + stime from /proc).
double runningChildrenCpuSeconds() {
    double seconds = 0;
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    forEachRunningChild([&](const std::string&, const char* fields) {
        unsigned long utime = 0, stime = 0;
        if (std::sscanf(fields, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) == 2)
            seconds += static_cast<double>(utime + stime) / tick;
    });
    return seconds;
}

// This process, its reaped children and the ones still running.
double treeCpuSeconds() { return processCpuSeconds() + childrenCpuSeconds() + runningChildrenCpuSeconds(); }

// Children started here, timed together: wall time, processor time and the
// sum of their peak resident memories.
struct Pipeline2 {
    double seconds = 0, cpu = 0, peakMiB = 0;
    bool ok = true;
};

pid_t spawn(const std::vector<std::string>& args, int in, int out) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    if (in >= 0) dup2(in, 0);
    const int null = open("/dev/null", O_WRONLY);
    dup2(out >= 0 ? out : null, 1);
    dup2(null, 2);
    for (int fd = 3; fd < 256; ++fd) close(fd);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

// One program, or two joined by a pipe (the first's output into the second's input).
Pipeline2 runChildren(const std::vector<std::string>& first, const std::vector<std::string>& second) {
    Pipeline2 run;
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<pid_t> pids;
    if (second.empty()) {
        pids.push_back(spawn(first, -1, -1));
    } else {
        int fds[2];
        if (pipe(fds) != 0) return {0, 0, 0, false};
        fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
        pids.push_back(spawn(first, -1, fds[1]));
        pids.push_back(spawn(second, fds[0], -1));
        close(fds[0]);
        close(fds[1]);
    }
    for (pid_t pid : pids) {
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        run.ok = run.ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        run.cpu += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
        run.peakMiB += static_cast<double>(usage.ru_maxrss) / 1024.0;
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return run;
}

// The App with the clip opened as a user opens it, its frame shown.
struct PaceApp {
    ui_test::AppSession session;
    App& app = session.app;
    VideoMode& vm = session.app.videoMode;
    bool ok = false;

    PaceApp() {
        if (!session.started || paceClip().empty()) return;
        app.idleWait = [](int) {};
        for (int i = 0; i < 3; ++i) app.runIteration();
        app.openFile(paceClip());
        if (!vm.active) return;
        ok = stepUntil([&] {
            bool queued = false;
            for (const Track& track : vm.timeline.tracks)
                for (const Clip& clip : track.clips) queued = queued || !clip.path.empty();
            return queued && !vm.playback.awaitingFrames && !vm.playback.previewMissing && !vm.previewBehindPlayhead();
        });
    }
    template <class Done> bool stepUntil(Done done, double limitSeconds = 120) {
        const double end = wallSeconds() + limitSeconds;
        while (!done() && wallSeconds() < end) app.runIteration();
        return done();
    }
};

void AppExport1080p10s(benchmark::State& state) {
    PaceApp pace;
    if (!pace.ok) return state.SkipWithError("no App session or the clip did not open");
    VideoMode& vm = pace.vm;
    for (auto _ : state) {
        vm.exportDialog.exportPath = tempFilePath("bench_pace_export.mp4");
        const int64_t presents0 = pace.app.presentedFrames;
        double peak = treeResidentMiB(), lastSample = wallSeconds();
        int64_t slices = 0;
        const double cpu0 = treeCpuSeconds(), children0 = childrenCpuSeconds();
        const ThreadCpu threads0 = threadCpuSeconds();
        const double t0 = wallSeconds();
        vm.beginExport();
        if (!vm.exportRun.exporting) return state.SkipWithError(vm.exportRun.exportResult.c_str());
        while (vm.exportRun.exporting) {
            pace.app.runIteration();
            ++slices;
            if (wallSeconds() - lastSample > 0.05) {
                peak = std::max(peak, treeResidentMiB());
                lastSample = wallSeconds();
            }
        }
        const double exportSeconds = wallSeconds() - t0;
        const double exportCpu = treeCpuSeconds() - cpu0;
        const ThreadCpu threads = threadCpuSeconds();
        state.counters["export_cpu_ffmpeg_s"] = childrenCpuSeconds() - children0;
        state.counters["export_cpu_rasteriser_s"] = threads.rasteriser - threads0.rasteriser;
        state.counters["export_cpu_app_threads_s"] = threads.others - threads0.others;
        if (vm.exportRun.exportFailed) return state.SkipWithError(vm.exportRun.exportResult.c_str());

        // The export's own arguments; its raw-picture input replaced by the clip.
        std::vector<std::string> args;
        ExportSettings settings = vm.exportDialog.exportSettings;
        settings.path = tempFilePath("bench_pace_ffmpeg.mp4");
        buildFfmpegArgs(args, vm.timeline, settings, "ffmpeg");
        const auto pipeInput = std::find(args.begin(), args.end(), "pipe:0");
        if (pipeInput == args.end()) return state.SkipWithError("no picture pipe in the export command");
        // The raw input ("-f rawvideo -pix_fmt rgba -s WxH -framerate R -i pipe:0") goes, the
        // clip comes in; the filter graph (with its row flip) and the outputs stay.
        const size_t at = static_cast<size_t>(pipeInput - args.begin());
        if (at < 9 || args[at - 9] != "-f") return state.SkipWithError("unexpected picture input");
        const size_t from = at - 9;
        std::vector<std::string> plain(args.begin(), args.begin() + static_cast<long>(from));
        plain.insert(plain.end(), {"-i", paceClip()});
        plain.insert(plain.end(), args.begin() + static_cast<long>(at) + 1, args.end());
        const Pipeline2 ffmpeg = runChildren(plain, {});

        // The floor: decode to RGBA (bottom row first, as the export sends it) into the export's command.
        settings.path = tempFilePath("bench_pace_floor.mp4");
        buildFfmpegArgs(args, vm.timeline, settings, "ffmpeg");
        const Pipeline2 floor = runChildren({"ffmpeg", "-v", "error", "-i", paceClip(), "-an", "-vf", "vflip",
                                             "-pix_fmt", "rgba", "-f", "rawvideo", "pipe:1"},
                                            args);
        if (!ffmpeg.ok || !floor.ok) return state.SkipWithError("an anchor ffmpeg failed");

        state.counters["export_s"] = exportSeconds;
        state.counters["export_cpu_s"] = exportCpu;
        state.counters["export_MiB"] = peak;
        state.counters["ffmpeg_s"] = ffmpeg.seconds;
        state.counters["ffmpeg_cpu_s"] = ffmpeg.cpu;
        state.counters["ffmpeg_MiB"] = ffmpeg.peakMiB;
        state.counters["floor_s"] = floor.seconds;
        state.counters["floor_cpu_s"] = floor.cpu;
        state.counters["floor_MiB"] = floor.peakMiB;
        state.counters["vs_ffmpeg"] = exportSeconds / ffmpeg.seconds;
        state.counters["vs_floor"] = exportSeconds / floor.seconds;
        state.counters["slices"] = static_cast<double>(slices);
        state.counters["presents"] = static_cast<double>(pace.app.presentedFrames - presents0);
        state.counters["frames"] = static_cast<double>(vm.exportRun.exportFramesWritten);
        std::remove(vm.exportDialog.exportSettings.path.c_str());
        std::remove(settings.path.c_str());
    }
}
BENCHMARK(AppExport1080p10s)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The frame decoder alone over the clip's frames at the preview's size, unpaced.
void decoderAlone(benchmark::State& state, VideoMode& vm) {
    const double cpu0 = treeCpuSeconds();
    double seconds = 0;
    {
        FrameDecoder decoder(*vm.probeNow(paceClip()), vm.previewWidth(), vm.previewHeight(), 192ull << 20, true);
        decoder.setPlayback(true, 1);
        const double t0 = wallSeconds();
        for (int i = 0; i < kFrames; ++i) decoder.getFrame(i, 20000);
        seconds = wallSeconds() - t0;
    }
    // The decoder's ffmpeg is counted once it has been reaped, as the decoder goes.
    state.counters["decoder_s"] = seconds;
    state.counters["decoder_fps"] = kFrames / seconds;
    state.counters["decoder_cores"] = (treeCpuSeconds() - cpu0) / seconds;
}

// The decoder cache of one purpose ('P' or 'E') as it stands: its decoders,
// the bytes their caches may hold, and their ffmpeg restarts at a seek so far.
struct CacheFigures {
    int decoders = 0;
    double cacheMiB = 0;
    uint64_t restarts = 0;
};
CacheFigures cacheFigures(VideoMode& vm, char purpose) {
    CacheFigures figures;
    for (auto& [key, entry] : vm.decoders) {
        if (key.back() != purpose) continue;
        FrameDecoder& decoder = *entry.decoder;
        ++figures.decoders;
        figures.cacheMiB +=
            static_cast<double>(decoder.capacity) * decoder.outWidth * decoder.outHeight * 4 / 1048576.0;
        std::lock_guard<std::mutex> lock(decoder.mutex);
        figures.restarts += decoder.seekRestarts;
    }
    return figures;
}

// Plays the timeline from the start until it stops (a minute at most) and
// puts what the playback showed, dropped and cost into the counters, their
// names after `prefix`, with the preview decoders' restarts at a seek and
// the most their caches held at once.
void playThrough(benchmark::State& state, PaceApp& pace, VideoMode& vm, const std::string& prefix = "") {
    const uint64_t restarts0 = cacheFigures(vm, 'P').restarts;
    CacheFigures most;
    int64_t shown = 0, dropped = 0, last = vm.playback.lastSettledPlayhead;
    const double cpu0 = treeCpuSeconds();
    const ThreadCpu threads0 = threadCpuSeconds();
    const double t0 = wallSeconds();
    vm.setPlaySpeed(1);
    while (vm.playback.playing && wallSeconds() - t0 < 60) {
        pace.app.runIteration();
        if (vm.playback.lastSettledPlayhead != last) {
            dropped += std::max<int64_t>(0, vm.playback.lastSettledPlayhead - last - 1);
            last = vm.playback.lastSettledPlayhead;
            ++shown;
        }
        const CacheFigures now = cacheFigures(vm, 'P');
        most.decoders = std::max(most.decoders, now.decoders);
        most.cacheMiB = std::max(most.cacheMiB, now.cacheMiB);
    }
    const double wall = wallSeconds() - t0;
    // With the preview decoders' ffmpeg processes, running or reaped.
    const double cpu = treeCpuSeconds() - cpu0;
    const ThreadCpu threads = threadCpuSeconds();
    state.counters[prefix + "wall_s"] = wall;
    state.counters[prefix + "shown"] = static_cast<double>(shown);
    state.counters[prefix + "dropped"] = static_cast<double>(dropped);
    state.counters[prefix + "cores_tree"] = cpu / wall;
    state.counters[prefix + "cores_rasteriser"] = (threads.rasteriser - threads0.rasteriser) / wall;
    state.counters[prefix + "cores_app_threads"] = (threads.others - threads0.others) / wall;
    state.counters[prefix + "restarts"] = static_cast<double>(cacheFigures(vm, 'P').restarts - restarts0);
    state.counters[prefix + "decoders"] = most.decoders;
    state.counters[prefix + "cache_MiB"] = most.cacheMiB;
}

void AppPlayback960x540For10s(benchmark::State& state) {
    PaceApp pace;
    if (!pace.ok) return state.SkipWithError("no App session or the clip did not open");
    VideoMode& vm = pace.vm;
    vm.playback.previewDiv = 2;
    for (auto _ : state) {
        vm.seek(0, false);
        pace.stepUntil([&] { return !vm.previewBehindPlayhead() && !vm.playback.awaitingFrames; });
        const int64_t presents0 = pace.app.presentedFrames;
        const int64_t drawn0 = pace.app.interfaceCanvas.drawnPixelsTotal;
        const int64_t window0 = pace.app.interfaceCanvas.windowPixelsTotal;
        playThrough(state, pace, vm);
        state.counters["presents"] = static_cast<double>(pace.app.presentedFrames - presents0);
        // The share of the window's pixels the presents drew again.
        const InterfaceCanvas& canvas = pace.app.interfaceCanvas;
        state.counters["drawn_share"] =
            static_cast<double>(canvas.drawnPixelsTotal - drawn0) /
            static_cast<double>(std::max<int64_t>(1, canvas.windowPixelsTotal - window0));
        decoderAlone(state, vm);
    }
}
BENCHMARK(AppPlayback960x540For10s)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void AppFrameSteps960x540(benchmark::State& state) {
    PaceApp pace;
    if (!pace.ok) return state.SkipWithError("no App session or the clip did not open");
    VideoMode& vm = pace.vm;
    vm.playback.previewDiv = 2;
    constexpr int kSteps = 100;
    for (auto _ : state) {
        vm.seek(0, false);
        pace.stepUntil([&] { return !vm.previewBehindPlayhead() && !vm.playback.awaitingFrames; });
        const int64_t presents0 = pace.app.presentedFrames;
        const double t0 = wallSeconds();
        for (int i = 0; i < kSteps; ++i) {
            vm.seek(vm.playhead + 1, false);
            pace.stepUntil([&] { return !vm.previewBehindPlayhead() && !vm.playback.awaitingFrames; }, 20);
        }
        const double seconds = wallSeconds() - t0;
        state.counters["steps_per_s"] = kSteps / seconds;
        state.counters["presents_per_step"] =
            static_cast<double>(pace.app.presentedFrames - presents0) / static_cast<double>(kSteps);
        decoderAlone(state, vm);
    }
}
BENCHMARK(AppFrameSteps960x540)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// A fresh empty folder set as the FFmpeg folder: every tool's cache key is new,
// so the next search of each tool runs as at a new start of the program.
void freshToolSearch() {
    static int runs = 0;
    const std::string folder = tempFilePath("bench_tools_" + std::to_string(++runs));
    mkdir(folder.c_str(), 0700);
    setFfmpegDir(folder);
}

template <class Call> double timed(Call call) {
    const double t0 = wallSeconds();
    call();
    return wallSeconds() - t0;
}

bool timelineHasClip(const VideoMode& vm) {
    for (const Track& track : vm.timeline.tracks)
        for (const Clip& clip : track.clips)
            if (!clip.path.empty()) return true;
    return false;
}

void AppFirstPictureOfNewClip(benchmark::State& state) {
    if (paceClip().empty()) return state.SkipWithError("the clip could not be made");
    for (auto _ : state) {
        freshToolSearch();
        double openCall = 0, placed = 0, drawn = 0, presented = 0;
        int width = 0;
        {
            // The App as the program starts it: no wait for anything it began at start-up.
            test_support::ScopedDataHome home;
            writeAskedMarker();
            App app;
            if (!app.init()) return state.SkipWithError("no App window");
            struct ShutDown {
                App& app;
                ~ShutDown() { app.shutdown(); }
            } shutDown{app};
            VideoMode& vm = app.videoMode;
            // At once (a file handed over at start) or after a second of the idle window.
            const double started = wallSeconds();
            for (int i = 0; i < 3 || (state.range(0) == 1 && wallSeconds() - started < 1); ++i) app.runIteration();
            const double t0 = wallSeconds();
            app.openFile(paceClip());
            openCall = wallSeconds() - t0;
            if (!vm.active) return state.SkipWithError("the video editor did not open the clip");
            while (presented == 0 && wallSeconds() - t0 < 60) {
                const int64_t presents = app.presentedFrames, pictures = vm.playback.previewPictures;
                app.runIteration();
                const double now = wallSeconds() - t0;
                if (placed == 0 && timelineHasClip(vm)) placed = now;
                if (drawn == 0 && placed > 0 && vm.playback.previewPictures > pictures && !vm.playback.previewMissing)
                    drawn = now;
                if (drawn > 0 && app.presentedFrames > presents) presented = now;
            }
            if (presented == 0) return state.SkipWithError("no picture of the clip within 60 s");
            width = vm.previewWidth();
        }

        // The calls the App makes on the way, each alone with a fresh search.
        freshToolSearch();
        const double ffmpegSearch = timed([] { findTool("ffmpeg"); });
        const double ffprobeSearch = timed([] { findTool("ffprobe"); });
        MediaInfo info;
        const double probe = timed([&] { info = probeMedia(paceClip()); });
        if (!info.ok) return state.SkipWithError(info.error.c_str());
        const double scale = static_cast<double>(width) / std::max(1, info.width);
        const int w = decodeDimension(info.width, scale), h = decodeDimension(info.height, scale);
        double decoderStart = 0;
        {
            const double t1 = wallSeconds();
            FrameDecoder decoder(info, w, h, 192ull << 20, true);
            decoder.getFrame(0, 20000);
            decoderStart = wallSeconds() - t1;  // its ending is no part of it
        }

        // The anchor: the decoder's own command, its first frame read from the pipe.
        std::string mediaPath, error;
        checkMediaPath(info.path, mediaPath, error);
        const auto args = frameDecoderArguments(findTool("ffmpeg"), mediaPath, info, w, h, true, false, 0);
        std::vector<uint8_t> bytes(static_cast<size_t>(w) * static_cast<size_t>(h) * 4u);
        Process ffmpeg;
        const double t1 = wallSeconds();
        if (!ffmpeg.start(args, false, true, "", error)) return state.SkipWithError(error.c_str());
        const size_t got = ffmpeg.read(bytes.data(), bytes.size());
        const double anchor = wallSeconds() - t1;
        ffmpeg.kill();
        if (got != bytes.size()) return state.SkipWithError("ffmpeg gave no first frame");
        setFfmpegDir("");

        state.counters["first_picture_s"] = presented;
        state.counters["ffmpeg_first_frame_s"] = anchor;
        state.counters["vs_ffmpeg"] = presented / anchor;
        state.counters["open_call_s"] = openCall;
        state.counters["clip_placed_s"] = placed;
        state.counters["picture_drawn_s"] = drawn;
        state.counters["search_ffmpeg_s"] = ffmpegSearch;
        state.counters["search_ffprobe_s"] = ffprobeSearch;
        state.counters["probe_s"] = probe;
        state.counters["decoder_first_frame_s"] = decoderStart;
    }
}
BENCHMARK(AppFirstPictureOfNewClip)->ArgName("after_idle_second")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void AppPreviewPicture960x540(benchmark::State& state) {
    PaceApp pace;
    if (!pace.ok) return state.SkipWithError("no App session or the clip did not open");
    VideoMode& vm = pace.vm;
    vm.playback.previewDiv = 2;
    pace.app.grade.black = state.range(0) ? 40.0f : 0.0f;
    constexpr int kPictures = 100;
    for (auto _ : state) {
        vm.seek(12, false);
        pace.stepUntil([&] { return !vm.previewBehindPlayhead() && !vm.playback.awaitingFrames; });
        std::vector<uint8_t> pixels;
        int w = 0, h = 0;
        pace.app.pipeline.finishReadback(pixels, w, h, true);
        glFinish();
        const ThreadCpu threads0 = threadCpuSeconds();
        const double t0 = wallSeconds();
        int drawn = 0;
        for (int i = 0; i < kPictures; ++i) {
            drawn += vm.renderPreview(pace.app.pipeline, true) ? 1 : 0;
            pace.app.pipeline.finishReadback(pixels, w, h, true);
            glFinish();
        }
        const double wall = wallSeconds() - t0;
        const ThreadCpu threads = threadCpuSeconds();
        if (drawn != kPictures) return state.SkipWithError("a picture was not drawn");
        state.counters["ms_per_picture"] = 1000.0 * wall / kPictures;
        state.counters["rasteriser_cpu_ms_per_picture"] = 1000.0 * (threads.rasteriser - threads0.rasteriser) / kPictures;
        state.counters["other_cpu_ms_per_picture"] = 1000.0 * (threads.others - threads0.others) / kPictures;
    }
}
BENCHMARK(AppPreviewPicture960x540)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The composite's graded copy read from a copy of the clip's file, so the two
// clips share no decoder; returns the copy's path.
std::string readGradedCopyFromAFileOfItsOwn(VideoMode& vm, const char* name) {
    const std::string copy = tempFilePath(name);
    {
        std::ifstream from(paceClip(), std::ios::binary);
        std::ofstream to(copy, std::ios::binary);
        to << from.rdbuf();
    }
    for (Track& track : vm.timeline.tracks)
        for (Clip& clip : track.clips)
            if (clip.graded && !clip.path.empty()) clip.path = copy;
    return copy;
}

void readEveryCopyFromTheClip(VideoMode& vm, const std::string& copy) {
    for (Track& track : vm.timeline.tracks)
        for (Clip& clip : track.clips)
            if (clip.path == copy) clip.path = paceClip();
}

// The composite's graded copy: its gamma, white balance temperature and black level.
constexpr float kCopyGamma = 1.3f, kCopyTemp = 25.0f, kCopyBlack = 12.0f;

// The composite on the opened clip: the clip cut to frames 0-149, a second
// copy of it on a track above at 125-249, graded, a cross dissolve over the
// 25 frames they share, and the default text layer added at frame 50 (its
// default 5 s: frames 50-174) and left selected.
bool buildComposite(PaceApp& pace) {
    VideoMode& vm = pace.vm;
    Timeline& t = vm.timeline;
    int trackA = -1;
    Clip* a = nullptr;
    for (size_t i = 0; i < t.tracks.size() && !a; ++i)
        for (Clip& clip : t.tracks[i].clips)
            if (!clip.path.empty() && t.tracks[i].kind == kTrackVideo) {
                a = &clip;
                trackA = static_cast<int>(i);
                break;
            }
    if (!a) return false;
    a->length = 150;
    Clip b = *a;
    b.length = 125;
    b.graded = true;
    GradeState& grade = b.grade.write();
    grade.gamma = kCopyGamma;
    grade.temp = kCopyTemp;
    grade.black = kCopyBlack;
    const int aId = a->id;
    int trackB = -1;
    for (size_t i = static_cast<size_t>(trackA) + 1; i < t.tracks.size() && trackB < 0; ++i)
        if (t.tracks[i].kind == kTrackVideo && t.tracks[i].clips.empty()) trackB = static_cast<int>(i);
    if (trackB < 0) trackB = t.addTrack("V2", kTrackVideo);
    const int bId = t.addClip(trackB, b, 125);
    if (bId <= 0 || t.addTransition(aId, bId, 0, 25) <= 0) return false;
    vm.seek(50, false);
    vm.addGraphicsLayer(0);
    vm.seek(0, false);
    vm.playback.previewDirty = true;
    return vm.selection.size() == 1 && t.duration() == 250 && pace.stepUntil([&] {
        return !vm.previewBehindPlayhead() && !vm.playback.awaitingFrames && !vm.playback.previewMissing;
    });
}

// The value after flag in an argument list, empty when there is none.
std::string argumentAfter(const std::vector<std::string>& args, const char* flag) {
    const auto at = std::find(args.begin(), args.end(), flag);
    return at == args.end() || at + 1 == args.end() ? std::string() : *(at + 1);
}

// The composite as melt's XML, on the same file, the graded copy carrying
// `copyFilters` (melt <filter> elements).
std::string writeMeltComposite(const std::string& copyFilters) {
    const std::string path = tempFilePath("bench_composite.mlt");
    std::ofstream out(path);
    out << R"(<?xml version="1.0" encoding="utf-8"?>
<mlt LC_NUMERIC="C">
  <profile width="1920" height="1080" frame_rate_num="25" frame_rate_den="1" progressive="1" sample_aspect_num="1" sample_aspect_den="1" display_aspect_num="16" display_aspect_den="9" colorspace="709"/>
  <producer id="a"><property name="resource">)" << paceClip() << R"(</property></producer>
  <producer id="b"><property name="resource">)" << paceClip() << R"(</property>
)" << copyFilters << R"(  </producer>
  <playlist id="pa"><entry producer="a" in="0" out="149"/></playlist>
  <playlist id="pb"><blank length="125"/><entry producer="b" in="0" out="124"/></playlist>
  <tractor id="main" in="0" out="249">
    <multitrack><track producer="pa"/><track producer="pb"/></multitrack>
    <transition in="125" out="149"><property name="mlt_service">luma</property><property name="a_track">0</property><property name="b_track">1</property></transition>
    <filter in="50" out="174"><property name="mlt_service">dynamictext</property><property name="argument">Your text</property><property name="geometry">0 0 1920 1080</property><property name="halign">center</property><property name="valign">middle</property><property name="size">96</property><property name="fgcolour">#ffffffff</property></filter>
  </tractor>
</mlt>
)";
    return path;
}

// One melt <filter> element.
std::string meltFilter(const std::string& service, const std::vector<std::pair<std::string, std::string>>& properties) {
    std::string text = "    <filter><property name=\"mlt_service\">" + service + "</property>";
    for (const auto& [name, value] : properties) text += "<property name=\"" + name + "\">" + value + "</property>";
    return text + "</filter>\n";
}

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

// The graded copy's grade on one display-encoded channel value (0..1), as
// the grade pass makes it: the white balance's gain (a gain of g^2.2 in
// linear light is g on the display value), the black level on the 0..255
// scale, then the gamma.
double copyGradeOf(double value, double gain) {
    const double levelled = std::clamp((value * gain * 255.0 - kCopyBlack) / (255.0 - kCopyBlack), 0.0, 1.0);
    return std::pow(levelled, 1.0 / kCopyGamma);
}

// A way of giving melt the graded copy's grade: a name and its filters.
struct MeltFilterSet {
    std::string name;
    std::string filters;
};

// The filter sets melt is tried with; the benchmark keeps the cheapest that
// gives our picture as well as the best of them.
std::vector<MeltFilterSet> meltFilterSets() {
    const double red = 1.0 + kCopyTemp / 100.0, blue = 1.0 - kCopyTemp / 100.0;
    // avfilter.eq on limited-range luma (16..235 as 0..255): contrast and
    // brightness that stretch the luma as the black level stretches each channel.
    const double contrast = 255.0 / (255.0 - kCopyBlack), shift = kCopyBlack / (255.0 - kCopyBlack);
    const double brightness = (16.0 - 16.0 * contrast - 219.0 * shift) / 255.0 + contrast / 2.0 - 0.5;
    const std::string eq = meltFilter("avfilter.eq", {{"av.gamma", number(kCopyGamma)},
                                                      {"av.contrast", number(contrast)},
                                                      {"av.brightness", number(brightness)}});
    const std::string colourTemperature = meltFilter("avfilter.colortemperature", {{"av.temperature", "5000"}});
    // One expression a channel for lutrgb and one table a channel for melt's own rgblut.
    const auto expression = [&](double gain) {
        return "255*pow(clip((" + number(gain) + "*val-" + number(kCopyBlack) + ")/" + number(255.0 - kCopyBlack) +
               ",0,1)," + number(1.0 / kCopyGamma) + ")";
    };
    const auto table = [&](double gain) {
        std::string text;
        for (int i = 0; i < 256; ++i)
            text += (i ? ";" : "") + std::to_string(static_cast<int>(std::lround(255.0 * copyGradeOf(i / 255.0, gain))));
        return text;
    };
    return {
        {"three_filters",
         meltFilter("gamma", {{"gamma", number(kCopyGamma)}}) + colourTemperature +
             meltFilter("avfilter.colorlevels", {{"av.rimin", "0.05"}, {"av.gimin", "0.05"}, {"av.bimin", "0.05"}})},
        {"eq_colortemperature", colourTemperature + eq},
        {"eq_channelmixer", meltFilter("avfilter.colorchannelmixer", {{"av.rr", number(red)}, {"av.bb", number(blue)}}) + eq},
        {"lutrgb", meltFilter("avfilter.lutrgb", {{"av.r", expression(red)}, {"av.g", expression(1.0)}, {"av.b", expression(blue)}})},
        {"rgblut", meltFilter("rgblut", {{"R_table", table(red)}, {"G_table", table(1.0)}, {"B_table", table(blue)}})},
    };
}

// The mean absolute difference of two 1920 x 1080 videos' pictures as 8-bit
// RGB (0..255, every channel of every pixel), over all their frames and over
// frames [from, to) alone; -1 where no frame was compared. Both files are
// BT.709 limited range and are read the same way.
struct PictureDifference {
    double all = -1, span = -1;
};

PictureDifference meanDifference(const std::string& a, const std::string& b, int from, int to) {
    const auto reader = [](const std::string& path) {
        return std::vector<std::string>{"ffmpeg", "-v", "error", "-i", path, "-an", "-vf",
                                        "scale=in_color_matrix=bt709:in_range=tv,format=rgb24", "-f", "rawvideo", "pipe:1"};
    };
    Process first, second;
    std::string error;
    PictureDifference difference;
    if (!first.start(reader(a), false, true, "", error) || !second.start(reader(b), false, true, "", error)) return difference;
    const size_t size = 1920u * 1080u * 3u;
    std::vector<uint8_t> x(size), y(size);
    double all = 0, span = 0;
    int64_t frames = 0, spanFrames = 0;
    while (first.read(x.data(), size) == size && second.read(y.data(), size) == size) {
        uint64_t sum = 0;
        for (size_t i = 0; i < size; ++i) sum += static_cast<uint64_t>(std::abs(int(x[i]) - int(y[i])));
        const double mean = static_cast<double>(sum) / static_cast<double>(size);
        all += mean;
        if (frames >= from && frames < to) {
            span += mean;
            ++spanFrames;
        }
        ++frames;
    }
    first.kill();
    second.kill();
    if (frames > 0) difference.all = all / static_cast<double>(frames);
    if (spanFrames > 0) difference.span = span / static_cast<double>(spanFrames);
    return difference;
}

struct AppExportRun {
    std::string path;  // the file written, when it was kept
    double seconds = 0, cpu = 0, rasteriser = 0, appThreads = 0, ffmpeg = 0;
    uint64_t restarts = 0;  // ffmpeg restarts at a seek in the run's decoders
    CacheFigures most;      // the most export decoders at once and what their caches may hold
    bool ok = false;
};

AppExportRun exportThroughApp(PaceApp& pace, const std::string& path, bool keepFile = false) {
    VideoMode& vm = pace.vm;
    AppExportRun run;
    vm.exportDialog.exportPath = path;
    const double cpu0 = treeCpuSeconds(), children0 = childrenCpuSeconds();
    const ThreadCpu threads0 = threadCpuSeconds();
    const double t0 = wallSeconds();
    vm.beginExport();
    if (!vm.exportRun.exporting) return run;
    while (vm.exportRun.exporting) {
        const CacheFigures now = cacheFigures(vm, 'E');
        run.most.decoders = std::max(run.most.decoders, now.decoders);
        run.most.cacheMiB = std::max(run.most.cacheMiB, now.cacheMiB);
        pace.app.runIteration();
    }
    run.seconds = wallSeconds() - t0;
    run.restarts = vm.exportRun.decoderRestarts;
    run.cpu = treeCpuSeconds() - cpu0;
    const ThreadCpu threads = threadCpuSeconds();
    run.ffmpeg = childrenCpuSeconds() - children0;
    run.rasteriser = threads.rasteriser - threads0.rasteriser;
    run.appThreads = threads.others - threads0.others;
    run.ok = !vm.exportRun.exportFailed;
    if (keepFile && run.ok)
        run.path = vm.exportDialog.exportSettings.path;
    else
        std::remove(vm.exportDialog.exportSettings.path.c_str());
    return run;
}

void compositorCounters(benchmark::State& state, const CompositorCounters& now, const CompositorCounters& before,
                        double per, const char* suffix) {
    const auto put = [&](const char* name, int64_t value) {
        state.counters[std::string(name) + suffix] = static_cast<double>(value) / per;
    };
    put("grades", now.grades - before.grades);
    put("neutral_grades", now.neutralGrades - before.neutralGrades);
    put("direct_draws", now.directDraws - before.directDraws);
    put("texel_copies", now.texelCopies - before.texelCopies);
    put("base_draws", now.baseDraws - before.baseDraws);
    put("layer_passes", now.layerPasses - before.layerPasses);
    put("bounded_passes", now.boundedPasses - before.boundedPasses);
    state.counters[std::string("layer_megapixels") + suffix] =
        static_cast<double>(now.layerPixels - before.layerPixels) / 1e6 / per;
}

void AppCompositeExport1080p250Frames(benchmark::State& state) {
    if (!onPath("melt")) return state.SkipWithError("melt is not installed (apt-get install melt on the benchmark machine)");
    PaceApp pace;
    if (!pace.ok) return state.SkipWithError("no App session or the clip did not open");
    VideoMode& vm = pace.vm;
    for (auto _ : state) {
        double load[3] = {0, 0, 0};
        if (getloadavg(load, 3) > 0) state.counters["load_1min_at_start"] = load[0];
        // The design's limit: the plain clip, exported the same way.
        const AppExportRun plain = exportThroughApp(pace, tempFilePath("bench_composite_plain.mp4"));
        if (!plain.ok) return state.SkipWithError("the plain export failed");
        if (!buildComposite(pace)) return state.SkipWithError("the composite could not be built");
        const CompositorCounters before = vm.exportCompositor.counters;
        const AppExportRun composite = exportThroughApp(pace, tempFilePath("bench_composite_export.mp4"), true);
        if (!composite.ok) return state.SkipWithError(vm.exportRun.exportResult.c_str());
        compositorCounters(state, vm.exportCompositor.counters, before, 1.0, "");

        // Beside it: the second copy read from a file of its own, so the
        // two clips do not share one export decoder through the dissolve.
        const std::string copy = readGradedCopyFromAFileOfItsOwn(vm, "bench_composite_copy.mp4");
        const AppExportRun separate = exportThroughApp(pace, tempFilePath("bench_composite_separate.mp4"));
        readEveryCopyFromTheClip(vm, copy);
        std::remove(copy.c_str());
        if (separate.ok) {
            state.counters["separate_files_s"] = separate.seconds;
            state.counters["separate_files_cpu_s"] = separate.cpu;
            state.counters["separate_files_ffmpeg_s"] = separate.ffmpeg;
            state.counters["separate_files_rasteriser_s"] = separate.rasteriser;
            state.counters["separate_files_restarts"] = static_cast<double>(separate.restarts);
            state.counters["separate_files_decoders"] = separate.most.decoders;
            state.counters["separate_files_cache_MiB"] = separate.most.cacheMiB;
            state.counters["vs_separate_files"] = composite.seconds / separate.seconds;
            state.counters["cpu_vs_separate_files"] = composite.cpu / separate.cpu;
        }

        // melt with the export's codec settings, its encoder on every core as
        // ours is, once with each filter set: the cheapest of those whose
        // picture of the graded copy alone (frames 175-249) is within half a
        // level of the closest to ours is the one compared.
        std::vector<std::string> args;
        ExportSettings settings = vm.exportDialog.exportSettings;
        settings.path = tempFilePath("bench_composite_melt.mp4");
        buildFfmpegArgs(args, vm.timeline, settings, "ffmpeg");
        std::vector<std::string> codec = {"real_time=-1", "threads=0", "vcodec=libx264"};
        for (const auto& [flag, property] : {std::pair{"-preset", "preset"}, {"-crf", "crf"}, {"-pix_fmt", "pix_fmt"},
                                             {"-c:a", "acodec"}, {"-b:a", "ab"}, {"-ar", "ar"}, {"-movflags", "movflags"}}) {
            const std::string value = argumentAfter(args, flag);
            if (!value.empty()) codec.push_back(std::string(property) + "=" + value);
        }
        struct MeltTry {
            Pipeline2 run;
            PictureDifference difference;
        };
        const std::vector<MeltFilterSet> sets = meltFilterSets();
        std::vector<MeltTry> tries;
        double closest = 1e9;
        for (const MeltFilterSet& set : sets) {
            std::vector<std::string> melt = {"melt", "-quiet", writeMeltComposite(set.filters), "-consumer",
                                             "avformat:" + settings.path};
            melt.insert(melt.end(), codec.begin(), codec.end());
            MeltTry attempt{runChildren(melt, {}), {}};
            if (attempt.run.ok) attempt.difference = meanDifference(composite.path, settings.path, 175, 250);
            std::remove(settings.path.c_str());
            if (attempt.run.ok && attempt.difference.span >= 0) {
                closest = std::min(closest, attempt.difference.span);
                state.counters["melt_" + set.name + "_s"] = attempt.run.seconds;
                state.counters["melt_" + set.name + "_cpu_s"] = attempt.run.cpu;
                state.counters["melt_" + set.name + "_diff"] = attempt.difference.all;
                state.counters["melt_" + set.name + "_graded_diff"] = attempt.difference.span;
            }
            tries.push_back(attempt);
        }
        std::remove(composite.path.c_str());
        constexpr double kSamePicture = 0.5;  // of 255: less than the encoder's own rounding moves a picture
        size_t chosen = sets.size();
        for (size_t i = 0; i < sets.size(); ++i)
            if (tries[i].run.ok && tries[i].difference.span >= 0 && tries[i].difference.span <= closest + kSamePicture &&
                (chosen == sets.size() || tries[i].run.seconds < tries[chosen].run.seconds))
                chosen = i;
        if (chosen == sets.size()) return state.SkipWithError("melt failed with every filter set");
        const Pipeline2& meltRun = tries[chosen].run;
        state.SetLabel("melt with " + sets[chosen].name);
        state.counters["melt_filter_set"] = static_cast<double>(chosen);
        state.counters["melt_graded_diff"] = tries[chosen].difference.span;

        // The floor: the clip decoded to RGBA into a pipe that the export's command encodes.
        settings.path = tempFilePath("bench_composite_floor.mp4");
        buildFfmpegArgs(args, vm.timeline, settings, "ffmpeg");
        const Pipeline2 floor = runChildren({"ffmpeg", "-v", "error", "-i", paceClip(), "-an", "-vf", "vflip",
                                             "-pix_fmt", "rgba", "-f", "rawvideo", "pipe:1"},
                                            args);

        state.counters["export_s"] = composite.seconds;
        state.counters["export_cpu_s"] = composite.cpu;
        state.counters["export_rasteriser_s"] = composite.rasteriser;
        state.counters["export_app_threads_s"] = composite.appThreads;
        state.counters["export_ffmpeg_s"] = composite.ffmpeg;
        state.counters["export_restarts"] = static_cast<double>(composite.restarts);
        state.counters["export_decoders"] = composite.most.decoders;
        state.counters["export_cache_MiB"] = composite.most.cacheMiB;
        state.counters["plain_restarts"] = static_cast<double>(plain.restarts);
        state.counters["melt_s"] = meltRun.seconds;
        state.counters["melt_cpu_s"] = meltRun.cpu;
        state.counters["vs_melt"] = composite.seconds / meltRun.seconds;
        state.counters["cpu_vs_melt"] = composite.cpu / meltRun.cpu;
        state.counters["plain_s"] = plain.seconds;
        state.counters["plain_cpu_s"] = plain.cpu;
        state.counters["plain_rasteriser_s"] = plain.rasteriser;
        state.counters["plain_app_threads_s"] = plain.appThreads;
        state.counters["plain_ffmpeg_s"] = plain.ffmpeg;
        state.counters["floor_s"] = floor.ok ? floor.seconds : 0;
        state.counters["floor_cpu_s"] = floor.ok ? floor.cpu : 0;
        state.counters["frames"] = static_cast<double>(vm.exportRun.exportFramesWritten);
        if (getloadavg(load, 3) > 0) state.counters["load_1min"] = load[0];
        std::remove(settings.path.c_str());
    }
}
BENCHMARK(AppCompositeExport1080p250Frames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void AppCompositePlayback960x540For10s(benchmark::State& state) {
    PaceApp pace;
    if (!pace.ok) return state.SkipWithError("no App session or the clip did not open");
    VideoMode& vm = pace.vm;
    vm.playback.previewDiv = 2;
    if (!buildComposite(pace)) return state.SkipWithError("the composite could not be built");
    for (auto _ : state) {
        vm.seek(0, false);
        pace.stepUntil([&] { return !vm.previewBehindPlayhead() && !vm.playback.awaitingFrames; });
        const CompositorCounters before = vm.previewCompositor.counters;
        playThrough(state, pace, vm);
        compositorCounters(state, vm.previewCompositor.counters, before,
                           std::max(1.0, static_cast<double>(state.counters["shown"])), "_per_picture");
        double load[3] = {0, 0, 0};
        if (getloadavg(load, 3) > 0) state.counters["load_1min"] = load[0];
        decoderAlone(state, vm);

        // In the same minute, the composite with its second copy read from a
        // file of its own: the pictures the one file should show and drop.
        const std::string copy = readGradedCopyFromAFileOfItsOwn(vm, "bench_composite_play_copy.mp4");
        vm.decoders.clear();  // each run starts from the decoders its own settling made
        vm.seek(0, false);
        vm.playback.previewDirty = true;
        pace.stepUntil(
            [&] { return !vm.previewBehindPlayhead() && !vm.playback.awaitingFrames && !vm.playback.previewMissing; });
        playThrough(state, pace, vm, "separate_files_");
        readEveryCopyFromTheClip(vm, copy);
        vm.stopPlayback();
        vm.decoders.clear();  // no decoder keeps the copy open
        std::remove(copy.c_str());
    }
}
BENCHMARK(AppCompositePlayback960x540For10s)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
