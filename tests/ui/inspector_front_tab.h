// The tab in front in the timeline window's inspector, for tests that check
// a request reached it (the inspector honours a request in the frame it is
// made, so the request itself is gone by the time a test looks).
#pragma once

#include <string>
#include <string_view>

#include "imgui.h"
#include "imgui_internal.h"

inline std::string frontInspectorTab() {
    for (ImGuiWindow* w : GImGui->Windows) {
        if (std::string_view(w->Name).rfind("##timeline/##inspector", 0) != 0) continue;
        ImGuiTabBar* bar = GImGui->TabBars.GetByKey(w->GetID("##insp"));
        ImGuiTabItem* tab = bar ? ImGui::TabBarFindTabByID(bar, bar->SelectedTabId) : nullptr;
        return tab ? ImGui::TabBarGetTabName(bar, tab) : std::string();
    }
    return {};
}
