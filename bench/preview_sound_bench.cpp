// The preview sound and the Speech to text window.
// `PreviewSoundUpdate` beside its anchor `PreviewSoundSetScheduleOnly`: one
// VideoMode::updatePreviewSound over 200 audible clips (100 on the timeline,
// 100 inside three levels of nested compositions) with every source loaded,
// against AudioEngine::setSchedule of a prebuilt list of the same entries;
// counters `update_us`, `update_cpu_us`, `mutex_us` (the engine's lock held by
// setSchedule per update). The device is SDL's "disk" driver writing to
// /dev/null.
// `SpeechWindowFrame`: one App iteration with the Speech to text window open
// between tool refreshes against the same iteration without it, wall and
// processor time (the machine is shared; processor time is the steadier).
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <time.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <glad/gl.h>

#include "bench/cpu_clocks.h"
#include "app/app.h"
#include "bench/child_run.h"
#include "media/tool_discovery.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/ui_driver.h"
#include "video_ui/video_mode.h"

namespace {

double wallNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Ten tones shared by the 200 clips (20 frames each, one every 20 frames on
// each of four layers), every source decoded before timing.
struct SoundTimeline {
    test_support::TempFolder folder;
    VideoMode vm;
    std::vector<std::string> files;

    bool build() {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
        for (int i = 0; i < 10; ++i) {
            const std::string f = folder.file("tone" + std::to_string(i) + ".wav").string();
            if (runQuietly({findTool("ffmpeg"), "-v", "error", "-y", "-f", "lavfi", "-i",
                            "sine=frequency=" + std::to_string(300 + 50 * i) + ":sample_rate=48000:duration=30", f}) != 0)
                return false;
            files.push_back(f);
        }
        vm.setActive(true);
        vm.timeline = Timeline();
        // Compositions 1 <- 2 <- 3, each with 33 or 34 sound clips, composition 1 on the timeline.
        for (int level = 3; level >= 1; --level) {
            Timeline comp;
            comp.compId = level;
            for (int l = 0; l < 4; ++l) comp.addTrack("A", kTrackAudio);
            comp.addTrack("V", kTrackVideo);
            const int count = level == 1 ? 34 : 33;
            for (int i = 0; i < count; ++i) comp.addClip(i % 4, soundClip(i), (i / 4) * 20);
            if (level < 3) {
                Clip inner;
                inner.comp = level + 1;
                inner.length = 25 * 25;
                comp.addClip(comp.trackOfKind(kTrackVideo), inner, 0);
            }
            vm.compositions[level] = comp;
        }
        for (int l = 0; l < 4; ++l) vm.timeline.addTrack("A", kTrackAudio);
        vm.timeline.addTrack("V", kTrackVideo);
        for (int i = 0; i < 100; ++i) vm.timeline.addClip(i % 4, soundClip(i), (i / 4) * 20);
        Clip holder;
        holder.comp = 1;
        holder.length = 25 * 25;
        vm.timeline.addClip(vm.timeline.trackOfKind(kTrackVideo), holder, 0);
        for (const std::string& f : files) {
            vm.mediaInfo[f].duration = 30;
            auto source = vm.audio.loadSource(f, 30);
            for (int i = 0; i < 2000 && !source->ready; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (!source->ready || !source->inMemory) return false;
        }
        vm.playback.playing = true;
        vm.playhead = 0;  // every clip within the 20 s ahead
        return true;
    }
    Clip soundClip(int i) const {
        Clip clip;
        clip.path = files[size_t(i % 10)];
        clip.name = "clip";
        clip.audio = true;
        clip.hasAudio = true;
        clip.srcDuration = 30;
        clip.length = 20;
        return clip;
    }
};

void PreviewSoundUpdate(benchmark::State& state) {
    SoundTimeline t;
    if (!t.build()) {
        state.SkipWithError("sources did not load");
        return;
    }
    t.vm.updatePreviewSound();
    if (!t.vm.audio.playing) {
        state.SkipWithError(t.vm.audio.error.c_str());
        return;
    }
    size_t entries = 0;
    {
        std::lock_guard<std::mutex> lock(t.vm.audio.mutex);
        entries = t.vm.audio.schedule.size();
    }
    double wall = 0, cpu = 0;
    int64_t n = 0;
    for (auto _ : state) {
        const double w0 = wallNow(), c0 = processCpuSeconds();
        t.vm.updatePreviewSound();
        wall += wallNow() - w0;
        cpu += processCpuSeconds() - c0;
        ++n;
    }
    // The engine's lock per update: setSchedule holds it while it takes the list.
    std::vector<AudioScheduleEntry> prebuilt;
    {
        std::lock_guard<std::mutex> lock(t.vm.audio.mutex);
        prebuilt = t.vm.audio.schedule;
    }
    double hold = 0;
    const int holds = 2000;
    for (int i = 0; i < holds; ++i) {
        auto copy = prebuilt;
        const double w0 = wallNow();
        t.vm.audio.setSchedule(std::move(copy));
        hold += wallNow() - w0;
    }
    state.counters["entries"] = double(entries);
    state.counters["update_us"] = wall / double(n) * 1e6;
    state.counters["update_cpu_us"] = cpu / double(n) * 1e6;
    state.counters["mutex_us"] = hold / holds * 1e6;
    t.vm.audio.close();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void PreviewSoundSetScheduleOnly(benchmark::State& state) {
    SoundTimeline t;
    if (!t.build()) {
        state.SkipWithError("sources did not load");
        return;
    }
    t.vm.updatePreviewSound();
    std::vector<AudioScheduleEntry> prebuilt;
    {
        std::lock_guard<std::mutex> lock(t.vm.audio.mutex);
        prebuilt = t.vm.audio.schedule;
    }
    double wall = 0, cpu = 0;
    int64_t n = 0;
    for (auto _ : state) {
        auto copy = prebuilt;  // the list is handed over by value, as the update hands its own
        const double w0 = wallNow(), c0 = processCpuSeconds();
        t.vm.audio.setSchedule(std::move(copy));
        wall += wallNow() - w0;
        cpu += processCpuSeconds() - c0;
        ++n;
    }
    state.counters["entries"] = double(prebuilt.size());
    state.counters["set_us"] = wall / double(n) * 1e6;
    state.counters["set_cpu_us"] = cpu / double(n) * 1e6;
    t.vm.audio.close();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SpeechWindowFrame(benchmark::State& state) {
    ui_test::AppSession session;
    if (!session.started) {
        state.SkipWithError("start-up failed");
        return;
    }
    App& app = session.app;
    VideoMode& vm = app.videoMode;
    ui_test::UiDriver ui{app};
    app.idleWait = [](int) {};
    ui.step(3);
    vm.newDefaultTimeline();
    vm.setActive(true);
    ui.step(5);
    auto frames = [&](bool open, int n, double& wall, double& cpu) {
        vm.showTranscribe = open;
        ui.step(3);
        wall = cpu = 0;
        for (int i = 0; i < n; ++i) {
            // Between refreshes: the cache was just filled.
            vm.speech.speechToolsStale = false;
            vm.speech.speechToolsRefreshedAt = 1e300;
            const double w0 = wallNow(), c0 = processCpuSeconds();
            ui.step();
            glFinish();
            wall += wallNow() - w0;
            cpu += processCpuSeconds() - c0;
        }
        wall = wall / n * 1e3;
        cpu = cpu / n * 1e3;
    };
    double openWall = 0, openCpu = 0, closedWall = 0, closedCpu = 0;
    int rounds = 0;
    for (auto _ : state) {
        double w, c;
        frames(true, 30, w, c);
        openWall += w;
        openCpu += c;
        frames(false, 30, w, c);
        closedWall += w;
        closedCpu += c;
        ++rounds;
    }
    state.counters["open_ms"] = openWall / rounds;
    state.counters["closed_ms"] = closedWall / rounds;
    state.counters["open_cpu_ms"] = openCpu / rounds;
    state.counters["closed_cpu_ms"] = closedCpu / rounds;
    state.counters["cpu_ratio"] = openCpu / closedCpu;
    state.counters["wall_ratio"] = openWall / closedWall;
}

}  // namespace

BENCHMARK(PreviewSoundUpdate)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(3000);
BENCHMARK(PreviewSoundSetScheduleOnly)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(3000);
BENCHMARK(SpeechWindowFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
