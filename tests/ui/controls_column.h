// The Controls column in interface tests: its items by label, scrolled into
// sight, and its sliders dragged, on either side of the program.
#pragma once

#include "app/app.h"
#include "imgui_internal.h"
#include "tests/ui/ui_driver.h"

namespace ui_test {

// An item of the Controls window by label, or by the id the label gives for
// items that report no label (combo boxes).
inline const ui_log::Item* controlsItem(const UiDriver& ui, const char* label) {
    if (const ui_log::Item* found = ui.find("Controls", label)) return found;
    ImGuiWindow* window = ImGui::FindWindowByName("Controls");
    if (!window) return nullptr;
    const ImGuiID id = ImHashStr(label, 0, window->ID);
    for (const ui_log::Item& logged : ui_log::lastFrameItems())
        if (logged.id == id && logged.window == "Controls") return &logged;
    return nullptr;
}

// Scrolls the Controls window until the item is fully inside it.
inline const ui_log::Item* revealControl(UiDriver& ui, const App& app, const char* label) {
    for (int i = 0; i < 40; ++i) {
        const ui_log::Item* item = controlsItem(ui, label);
        const float bottom = app.workTop + app.workHeight;
        if (item && item->y0 >= app.workTop + 10 && item->y1 <= bottom - 4) return item;
        ui.moveTo(ImVec2(150, 400));
        ui.wheel(item && item->y0 < app.workTop + 10 ? 1.0f : -1.0f);
        ui.step();
    }
    return controlsItem(ui, label);
}

// Drags a bare slider of the Controls window from its centre by dx pixels,
// opening its panel first.
inline bool dragControl(UiDriver& ui, const App& app, const char* panel, const char* label, float dx) {
    if (!revealControl(ui, app, panel) || !ui.click("Controls", panel)) return false;
    ui.step(2);
    if (!revealControl(ui, app, label)) return false;
    return ui.drag("Controls", label, ImVec2(dx, 0), 6);
}

}  // namespace ui_test
