// The anchor of the interface frame benchmarks: the real App with a 2400 x
// 1600 grey picture and the idle sleep off, one timed frame, the frame with
// the black-point slider held still, and scrolling the Controls column to an
// item by its label.
#pragma once

#include <glad/gl.h>

#include <chrono>
#include <vector>

#include "imgui_internal.h"
#include "tests/ui/ui_driver.h"

namespace bench_support {

// Frames are measured for their work: the idle sleep of a settled window stays out.
inline void showGreyPicture(App& app, ui_test::UiDriver& ui) {
    app.idleWait = [](int) {};
    const int w = 2400, h = 1600;
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4, 128);
    app.pipeline.uploadImage(px.data(), w, h);
    app.needsRedraw = true;
    ui.step(5);
}

// Milliseconds of one frame, finished on the GPU.
inline double timedFrame(ui_test::UiDriver& ui) {
    const auto t0 = std::chrono::steady_clock::now();
    ui.step();
    glFinish();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The mean of 30 frames with the black-point slider held still; -1 without the slider.
inline double heldSliderMs(ui_test::UiDriver& ui) {
    if (!ui.hover("Controls", "##blk")) return -1;
    ui.mouseDown();
    double held = 0;
    for (int i = 0; i < 30; ++i) held += timedFrame(ui);
    ui.mouseUp();
    ui.step(2);
    return held / 30;
}

// The Controls item with this label (by its id), scrolled into the column.
inline const ui_log::Item* revealControlsItem(App& app, ui_test::UiDriver& ui, const char* label) {
    const ImGuiID id = ImHashStr(label, 0, ImHashStr("Controls"));
    const auto byId = [&]() -> const ui_log::Item* {
        for (const auto& it : ui_log::lastFrameItems())
            if (it.id == id) return &it;
        return nullptr;
    };
    for (int i = 0; i < 80; ++i) {
        const ui_log::Item* it = byId();
        if (!it) return nullptr;
        if (it->y0 >= app.workTop + 10 && it->y1 <= app.workTop + app.workHeight - 4) return it;
        ui.moveTo(ImVec2(150, 400));
        ui.wheel(it->y0 < app.workTop + 10 ? 1.0f : -1.0f);
        ui.step();
    }
    return byId();
}

}  // namespace bench_support
