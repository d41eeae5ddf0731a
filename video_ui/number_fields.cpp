#include "video_ui/number_fields.h"

#include "imgui.h"
#include "imgui_internal.h"

void typeNumberOnDoubleClick() {
    ImGuiContext& g = *GImGui;
    const ImGuiID id = g.LastItemData.ID;
    if (id == 0 || ImGui::TempInputIsActive(id)) return;
    // The second press of the double click activated the slider again; the
    // library asks for typed input the way its keyboard activation does.
    if (ImGui::IsItemActivated() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
        g.NavNextActivateId = id;
        g.NavNextActivateFlags = ImGuiActivateFlags_PreferInput;
    }
}
