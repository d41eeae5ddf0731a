#include "photo_ui/panels/open_popups.h"

#include "imgui.h"
#include "imgui_internal.h"

namespace {

// A modal popup is open, or a popup opened in this frame has not been drawn
// yet (what it is shows only when it is drawn; it is taken as a question).
bool questionOpen() {
    for (const ImGuiPopupData& popup : GImGui->OpenPopupStack)
        if (!popup.Window || (popup.Window->Flags & ImGuiWindowFlags_Modal)) return true;
    return false;
}

}  // namespace

bool keysHeldByOpenWindow() {
    return ImGui::GetIO().WantTextInput ||
           ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
}

bool openRequestedQuestion(bool& requested, const char* name) {
    if (!requested) return false;
    if (!ImGui::IsPopupOpen(name, ImGuiPopupFlags_AnyPopupLevel) && questionOpen()) return false;
    ImGui::OpenPopup(name);
    requested = false;
    return true;
}
