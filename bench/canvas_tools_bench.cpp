// The on-picture tools on the real App with the 2400 x 1600 picture of the
// slider benchmarks (run them together: --benchmark_filter='SliderDragToScreen|
// HeldSliderFrame|BrushStroke|HandlePass'):
// - BrushStrokeFrame: a fast stroke at the largest brush size over the
//   2048 x 1365 bitmap; each iteration is one painted frame (the dabs), then
//   the frame that uploads the bitmap and renders the grade, ended with glFinish;
// - HandlePassFrame: the handle pass with 20 masks of 5 parts, timed alone
//   inside a frame.
#include <benchmark/benchmark.h>

#include <chrono>

#include <glad/gl.h>

#include "app/app.h"
#include "bench/gradient_picture.h"
#include "photo_ui/preview/canvas_gizmos.h"
#include "photo_ui/preview/canvas_tool_state.h"
#include "tests/ui/ui_driver.h"

namespace {

constexpr int kW = 2400, kH = 1600;

// Draws the handles over the preview's picture rectangle from the frame's own
// interface, as the single view does once the masks panel raises its flag.
void installHandlePass(App& app, bool& changed, double* seconds) {
    app.extraInterface = [&app, &changed, seconds] {
        const PreviewState& v = app.previewState;
        ImGui::SetNextWindowPos(ImVec2(v.picX, v.picY));
        ImGui::SetNextWindowSize(ImVec2(v.picW, v.picH));
        ImGui::Begin("##benchcanvas", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground);
        canvasToolState().masksPanelOpen = true;
        bool consumed = false;
        const auto t0 = std::chrono::steady_clock::now();
        changed = drawCanvasGizmosInView(app.grade, ImGui::GetWindowDrawList(), ImVec2(v.picX, v.picY),
                                         ImVec2(v.picW, v.picH), 0, 0, 1, 1, kW, kH, consumed);
        if (seconds) *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (changed) app.needsRedraw = true;
        ImGui::End();
    };
}

}  // namespace

static void BrushStrokeFrame(benchmark::State& state) {
    ui_test::AppSession session;
    if (!session.started) {
        state.SkipWithError("start-up failed");
        return;
    }
    App& app = session.app;
    ui_test::UiDriver ui(app);
    const std::vector<uint8_t> px = gradientPicture(kW, kH);
    app.pipeline.uploadImage(px.data(), kW, kH);
    Mask mask;
    mask.comps.push_back(makeMaskPart(kMaskBrush, kMaskAdd));
    mask.adj.exposure = 1.0f;
    app.grade.effects.local.masks = {mask};
    app.grade.effects.local.selectedMask = 0;
    CanvasToolState& tools = canvasToolState();
    tools.brushSize = 600;  // the largest brush
    bool changed = false;
    installHandlePass(app, changed, nullptr);
    app.needsRedraw = true;
    ui.step(5);
    const PreviewState& v = app.previewState;
    float x = v.picX + v.picW * 0.1f;
    const float y = v.picY + v.picH * 0.5f;
    ui.moveTo(ImVec2(x, y));
    ui.mouseDown();
    float dx = v.picW * 0.05f;  // a fast stroke: 5 % of the picture per frame
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (x + dx > v.picX + v.picW * 0.9f || x + dx < v.picX + v.picW * 0.1f) dx = -dx;
        x += dx;
        ui.moveTo(ImVec2(x, y));  // the dabs
        ui.step();                // the bitmap upload and the render
        glFinish();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    ui.mouseUp();
    app.extraInterface = nullptr;
    app.shutdown();
}
BENCHMARK(BrushStrokeFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

static void HandlePassFrame(benchmark::State& state) {
    ui_test::AppSession session;
    if (!session.started) {
        state.SkipWithError("start-up failed");
        return;
    }
    App& app = session.app;
    ui_test::UiDriver ui(app);
    std::vector<uint8_t> px(static_cast<size_t>(kW) * kH * 4, 128);
    app.pipeline.uploadImage(px.data(), kW, kH);
    for (int k = 0; k < 20; ++k) {
        Mask mask;
        for (int j = 0; j < 5; ++j) {
            MaskPart part = makeMaskPart(j % 2 ? kMaskLinear : kMaskRadial, kMaskAdd);
            part.cx = 0.05f + 0.045f * k;
            part.x1 = part.x2 = part.cx;
            mask.comps.push_back(part);
        }
        app.grade.effects.local.masks.push_back(mask);
    }
    app.grade.effects.local.selectedMask = 3;
    bool changed = false;
    double seconds = 0;
    installHandlePass(app, changed, &seconds);
    app.needsRedraw = true;
    ui.step(5);
    ui.moveTo(ImVec2(app.previewState.picX + 40, app.previewState.picY + 40));
    for (auto _ : state) {
        ui.step();
        state.SetIterationTime(seconds);
    }
    app.extraInterface = nullptr;
    app.shutdown();
}
BENCHMARK(HandlePassFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(60);
