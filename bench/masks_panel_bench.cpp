// A frame of the real App with the MASKS & LOCAL ADJUSTMENTS panel open, 20
// masks of 5 parts and one selected (every thumbnail evaluated each frame),
// against frames with the black-point slider held (the HeldSliderFrame set-up)
// measured first in the same run; then the same masks with Luminance and
// Colour parts, which evaluate against the picture sample. The idle sleep is
// off throughout. Counters: held_slider_ms, masks_ms, ratio (masks against the
// held slider), range_masks_ms and range_ratio (range parts against masks_ms).
#include <benchmark/benchmark.h>

#include <glad/gl.h>

#include <chrono>
#include <vector>

#include "imgui_internal.h"
#include "photo_ui/preview/canvas_tool_state.h"
#include "tests/ui/ui_driver.h"

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

std::vector<Mask> twentyMasks(bool rangeParts) {
    const int kinds[5] = {kMaskRadial, kMaskLinear, rangeParts ? kMaskLuminance : kMaskWhole,
                          rangeParts ? kMaskColour : kMaskBrush, kMaskRadial};
    std::vector<Mask> masks(20);
    for (int i = 0; i < 20; ++i) {
        masks[i].name = "Mask " + std::to_string(i + 1);
        masks[i].adj.exposure = 0.3f;
        for (int k = 0; k < 5; ++k) {
            MaskPart p;
            p.type = kinds[k];
            p.op = k == 0 ? kMaskAdd : k % 3;
            p.cx = 0.1f + 0.04f * i;
            masks[i].comps.push_back(p);
        }
    }
    return masks;
}

}  // namespace

static void MasksPanelFrame(benchmark::State& state) {
    ui_test::AppSession session;
    if (!session.started) return state.SkipWithError("start-up failed");
    App& app = session.app;
    ui_test::UiDriver ui(app);
    app.idleWait = [](int) {};
    const int w = 2400, h = 1600;
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4, 128);
    app.pipeline.uploadImage(px.data(), w, h);
    app.needsRedraw = true;
    ui.step(5);
    const auto frame = [&] {
        const auto t0 = Clock::now();
        ui.step();
        glFinish();
        return millisecondsSince(t0);
    };
    // The anchor: the black-point slider held still.
    if (!ui.hover("Controls", "##blk")) return state.SkipWithError("black-point slider not found");
    ui.mouseDown();
    double held = 0;
    for (int i = 0; i < 30; ++i) held += frame();
    held /= 30;
    ui.mouseUp();
    ui.step(2);

    const ImGuiID controls = ImHashStr("Controls");
    const char* header = "MASKS & LOCAL ADJUSTMENTS";
    const auto headerItem = [&]() -> const ui_log::Item* {
        const ImGuiID id = ImHashStr(header, 0, controls);
        for (const auto& it : ui_log::lastFrameItems())
            if (it.id == id) return &it;
        return nullptr;
    };
    for (int i = 0; i < 80; ++i) {
        const ui_log::Item* it = headerItem();
        if (!it) return state.SkipWithError("masks panel not found");
        if (it->y0 >= app.workTop + 10 && it->y1 <= app.workTop + app.workHeight - 4) break;
        ui.moveTo(ImVec2(150, 400));
        ui.wheel(it->y0 < app.workTop + 10 ? 1.0f : -1.0f);
        ui.step();
    }
    const ui_log::Item* it = headerItem();
    if (!it) return state.SkipWithError("masks panel not found");
    ui.moveTo(ImVec2((it->x0 + it->x1) / 2, (it->y0 + it->y1) / 2));
    ui.mouseDown();
    ui.mouseUp();
    ui.moveTo(ImVec2(700, 880));  // off the column and the picture
    LocalAdjustments& local = app.grade.effects.local;
    local.masks = twentyMasks(false);
    local.selectedMask = 3;
    local.selectedPart = 1;
    app.needsRedraw = true;
    ui.step(5);
    if (!canvasToolState().masksPanelOpen) return state.SkipWithError("masks panel did not open");

    double masks = 0;
    for (auto _ : state) {
        const double ms = frame();
        masks += ms;
        state.SetIterationTime(ms / 1000);
    }
    masks /= static_cast<double>(state.iterations());

    local.masks = twentyMasks(true);
    app.needsRedraw = true;
    ui.step(5);
    double range = 0;
    for (int i = 0; i < 30; ++i) range += frame();
    range /= 30;

    state.counters["held_slider_ms"] = held;
    state.counters["masks_ms"] = masks;
    state.counters["ratio"] = masks / held;
    state.counters["range_masks_ms"] = range;
    state.counters["range_ratio"] = range / masks;
    app.shutdown();
}
BENCHMARK(MasksPanelFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
