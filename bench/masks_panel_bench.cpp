// A frame of the real App with the MASKS & LOCAL ADJUSTMENTS panel open, 20
// masks of 5 parts and one selected (every thumbnail evaluated each frame),
// against frames with the black-point slider held (the HeldSliderFrame set-up)
// measured first in the same run; then the same masks with Luminance and
// Colour parts, which evaluate against the picture sample. The idle sleep is
// off throughout. Counters: held_slider_ms, masks_ms, ratio (masks against the
// held slider), range_masks_ms and range_ratio (range parts against masks_ms).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/held_slider_anchor.h"
#include "photo_ui/preview/canvas_tool_state.h"

namespace {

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
    bench_support::showGreyPicture(app, ui);
    const auto frame = [&] { return bench_support::timedFrame(ui); };
    const double held = bench_support::heldSliderMs(ui);
    if (held < 0) return state.SkipWithError("black-point slider not found");

    const ui_log::Item* it = bench_support::revealControlsItem(app, ui, "MASKS & LOCAL ADJUSTMENTS");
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
