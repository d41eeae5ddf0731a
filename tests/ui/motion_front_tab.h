// The tab in front in the Motion graphics window (0 Text ... 8 Easing), -1
// when the window is not drawn: the window honours a tab request in the
// frame it is made, so tests that make one read the tab instead.
#pragma once

#include "imgui.h"
#include "imgui_internal.h"

inline int frontMotionTab() {
    static constexpr const char* kNames[9] = {"Text",      "Text box", "Animate", "Highlights", "Shapes",
                                              "Transform", "Masks",    "Presets", "Easing"};
    const ImGuiID bar = ImHashStr("##gfxtabs", 0, ImHashStr("Motion graphics###gfxed"));
    ImGuiTabBar* tabs = GImGui->TabBars.GetByKey(bar);
    if (!tabs) return -1;
    for (int i = 0; i < 9; ++i)
        if (tabs->VisibleTabId == ImHashStr(kNames[i], 0, bar)) return i;
    return -1;
}
