// Media import and project loading of the video editor: 30 generated clips
// imported through the three probe workers against ffprobe run on the same
// files one after another, and the video part of a 5,000-clip project read
// back against timelineFromJson of the same text alone. Each pair is measured
// in the same run; the counters give both and their ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <nlohmann/json.hpp>

#include "media/media_probe.h"
#include "media/process.h"
#include "timeline/timeline_json.h"
#include "video_ui/video_mode.h"

namespace {

// The editor reads its settings on entering the mode: from a private folder,
// never the user's.
void usePrivatePreferenceFolder() {
    static const bool done = [] {
        const std::string folder = tempFilePath("import_bench_home");
        std::filesystem::create_directories(folder);
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
        return true;
    }();
    (void)done;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::vector<std::string> makeClips(int count) {
    std::vector<std::string> files;
    for (int i = 0; i < count; ++i) {
        const std::string path = tempFilePath("import_bench_" + std::to_string(i) + ".mp4");
        std::string out, err;
        if (runCapture({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=2",
                        "-f", "lavfi", "-i", "sine=duration=2", "-c:v", "mpeg4", "-c:a", "aac", "-shortest", path},
                       out, &err) != 0) {
            std::fprintf(stderr, "[bench] could not make the clips: %s\n", err.c_str());
            return {};
        }
        files.push_back(path);
    }
    return files;
}

void BM_ImportThirtyClipsAgainstSequentialProbes(benchmark::State& state) {
    usePrivatePreferenceFolder();
    static const std::vector<std::string> files = makeClips(30);
    if (files.empty()) {
        state.SkipWithError("no clips");
        return;
    }
    double importSeconds = 0, sequentialSeconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        {
            VideoMode vm;
            vm.setActive(true);
            vm.importFiles(files, -1, -1);
            for (;;) {
                vm.consumeImports();
                std::lock_guard<std::mutex> lock(vm.importQueue.importMutex);
                if (vm.importQueue.importJobs.empty()) break;
            }
            benchmark::DoNotOptimize(vm.timeline);
        }
        importSeconds += secondsSince(start);

        start = std::chrono::steady_clock::now();
        for (const std::string& f : files) benchmark::DoNotOptimize(probeMedia(f));
        sequentialSeconds += secondsSince(start);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["import_ms"] = importSeconds / n * 1000;
    state.counters["sequential_ms"] = sequentialSeconds / n * 1000;
    state.counters["ratio"] = importSeconds / sequentialSeconds;
}
BENCHMARK(BM_ImportThirtyClipsAgainstSequentialProbes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A project of 5,000 clips whose media the editor already knows, so loading
// queues no probe.
void BM_LoadProject5000AgainstTimelineRead(benchmark::State& state) {
    usePrivatePreferenceFolder();
    Timeline t;
    t.addTrack("V1", kTrackVideo);
    for (int i = 0; i < 5000; ++i) {
        Clip c;
        c.path = "/media/shot_" + std::to_string(i) + ".mov";
        c.name = "Shot " + std::to_string(i);
        c.length = 50;
        c.params[kParamOpacity].setKey(0, 0, 3);
        c.params[kParamOpacity].setKey(12, 1, 3);
        t.addClip(0, std::move(c), static_cast<int64_t>(i) * 50);
    }
    VideoMode source;
    source.timeline = t;
    source.playhead = 40;
    const std::string text = source.projectJson();

    VideoMode vm;
    for (const Track& track : t.tracks)
        for (const Clip& c : track.clips) vm.mediaInfo[c.path].ok = true;
    double loadSeconds = 0, readSeconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        std::string error;
        if (!vm.loadProject(text, error)) state.SkipWithError(error.c_str());
        loadSeconds += secondsSince(start);

        start = std::chrono::steady_clock::now();
        Timeline alone;
        timelineFromJson(nlohmann::json::parse(text), alone);
        benchmark::DoNotOptimize(alone);
        readSeconds += secondsSince(start);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["load_ms"] = loadSeconds / n * 1000;
    state.counters["read_ms"] = readSeconds / n * 1000;
    state.counters["ratio"] = loadSeconds / readSeconds;
}
BENCHMARK(BM_LoadProject5000AgainstTimelineRead)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
