// From a slider drag event to the updated preview on screen: the real App at
// 1600 x 900 with a 2400 x 1600 picture, the EXPOSURE panel's black-point
// slider held and moved by a few pixels per iteration. Each iteration is the
// frame that takes the event and edits the grade, then the frame that renders
// the grade and shows it, ended with glFinish. The counter cpu_ms is the
// processor time of the whole process (llvmpipe's threads included) per
// iteration: on a machine shared with other work it moves far less than the
// wall-clock figure.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

#include <glad/gl.h>

#include "app/app.h"
#include "bench/gradient_picture.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/ui_driver.h"

namespace {

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

}  // namespace

static void SliderDragToScreen(benchmark::State& state) {
    ui_test::AppSession session;
    if (!session.started) {
        state.SkipWithError("start-up failed");
        return;
    }
    App& app = session.app;
    ui_test::UiDriver ui(app);
    const int w = 2400, h = 1600;
    const std::vector<uint8_t> px = gradientPicture(w, h);
    app.pipeline.uploadImage(px.data(), w, h);
    app.needsRedraw = true;
    ui.step(5);
    if (!ui.hover("Controls", "##blk")) {
        state.SkipWithError("black-point slider not found");
        return;
    }
    ui.mouseDown();
    float dx = 3;
    const double cpu0 = processCpuSeconds();
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        ui.moveTo(ImVec2(ui.mouse.x + dx, ui.mouse.y));  // the event, the grade edit
        ui.step();                                        // the render, the frame on screen
        glFinish();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        dx = -dx;
    }
    state.counters["cpu_ms"] = 1000 * (processCpuSeconds() - cpu0) / static_cast<double>(state.iterations());
    ui.mouseUp();
    app.shutdown();
}
BENCHMARK(SliderDragToScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

// The same App and picture, the slider held but not moved: what one frame
// costs without a new render, for comparison.
static void HeldSliderFrame(benchmark::State& state) {
    ui_test::AppSession session;
    if (!session.started) {
        state.SkipWithError("start-up failed");
        return;
    }
    App& app = session.app;
    ui_test::UiDriver ui(app);
    const int w = 2400, h = 1600;
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4, 128);
    app.pipeline.uploadImage(px.data(), w, h);
    app.needsRedraw = true;
    ui.step(5);
    if (!ui.hover("Controls", "##blk")) {
        state.SkipWithError("black-point slider not found");
        return;
    }
    ui.mouseDown();
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        ui.step();
        glFinish();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    ui.mouseUp();
    app.shutdown();
}
BENCHMARK(HeldSliderFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
