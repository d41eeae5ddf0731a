// Time from constructing the App to its first presented frame: window, GL
// context, interface, fonts, shaders and one full main-loop iteration.
#include <benchmark/benchmark.h>

#include <chrono>

#include <glad/gl.h>

#include "app/app.h"
#include "media/component_check.h"
#include "tests/support/temp_folder.h"

static void StartToFirstFrame(benchmark::State& state) {
    // Settings the program reads or writes stay in a folder of this run.
    test_support::ScopedDataHome home;
    writeAskedMarker();  // the components window never opens over the measurement
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto* app = new App;
        if (!app->init()) {
            state.SkipWithError("start-up failed");
            delete app;
            break;
        }
        app->runIteration();
        glFinish();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        app->shutdown();
        delete app;
    }
}
BENCHMARK(StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
