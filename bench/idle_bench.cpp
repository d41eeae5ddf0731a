// An idle window, on the photo side and with the video editor open: loop
// iterations, frames drawn and processor time used in 5 seconds once the main
// loop has settled into its longest wait.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

#include <SDL.h>

#include "app/app.h"
#include "media/component_check.h"
#include "tests/support/temp_folder.h"

namespace {

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

void idleFiveSeconds(benchmark::State& state, bool videoEditor) {
    // Settings the program reads or writes stay in a folder of this run.
    test_support::ScopedDataHome home;
    writeAskedMarker();  // the components window never opens over the measurement
    App app;
    if (!app.init()) {
        state.SkipWithError("start-up failed");
        return;
    }
    if (videoEditor) {
        // As Video > New video timeline does: the default tracks, shown.
        app.videoMode.newDefaultTimeline();
        app.videoMode.setActive(true);
        app.needsRedraw = true;
    }
    int lastWait = 0;
    app.idleWait = [&](int ms) {
        lastWait = ms;
        SDL_WaitEventTimeout(nullptr, ms);
    };
    // Settle: the loop has gone quiet once it chooses the long wait.
    const auto settleLimit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (lastWait != 250 && std::chrono::steady_clock::now() < settleLimit) app.runIteration();
    if (lastWait != 250) {
        state.SkipWithError("the loop never settled into its longest wait");
        app.shutdown();
        return;
    }

    for (auto _ : state) {
        const double cpu0 = processCpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        long iterations = 0;
        const int64_t presented0 = app.presentedFrames;
        while (std::chrono::steady_clock::now() - t0 < std::chrono::seconds(5)) {
            app.runIteration();
            ++iterations;
        }
        const double frames = static_cast<double>(app.presentedFrames - presented0);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const double cpu = processCpuSeconds() - cpu0;
        state.SetIterationTime(seconds);
        state.counters["iterations"] = static_cast<double>(iterations);
        state.counters["frames"] = frames;
        state.counters["frames_per_second"] = frames / seconds;
        state.counters["cpu_percent_of_one_core"] = 100.0 * cpu / seconds;
    }
    app.shutdown();
}

}  // namespace

static void IdleFiveSeconds(benchmark::State& state) { idleFiveSeconds(state, false); }
static void IdleFiveSecondsVideoEditor(benchmark::State& state) { idleFiveSeconds(state, true); }
BENCHMARK(IdleFiveSecondsVideoEditor)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(IdleFiveSeconds)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
