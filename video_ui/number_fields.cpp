#include "video_ui/number_fields.h"

#include <cstring>

#include "imgui.h"
#include "imgui_internal.h"

namespace {

// The number field being edited, or the slider last pressed: the value it
// held before the edit began. One item has the pointer at a time.
struct NumberEdit {
    ImGuiID id = 0;
    unsigned char before[32] = {};
    bool typing = false;  // its number field is open
};

NumberEdit& numberEdit() {
    static NumberEdit edit;
    return edit;
}

}  // namespace

NumberEditHooks& numberEditHooks() {
    static NumberEditHooks hooks;
    return hooks;
}

bool typeNumberOnDoubleClick(void* value, const void* before, size_t size) {
    ImGuiContext& g = *GImGui;
    const ImGuiID id = g.LastItemData.ID;
    NumberEdit& edit = numberEdit();
    if (id == 0 || size > sizeof edit.before) return false;
    bool restored = false;
    const auto giveBack = [&] {
        if (std::memcmp(value, edit.before, size) == 0) return;
        std::memcpy(value, edit.before, size);
        restored = true;
    };
    if (ImGui::IsItemActivated()) {
        if (edit.id == id && !edit.typing && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
            // The second press of a double click goes on with the edit the
            // first one began: the value from before it, and no new
            // activation for the caller's undo step. A drag field opens its
            // number field by itself; a slider's is asked for, for the next
            // frame, the way the library's keyboard activation does.
            giveBack();
            g.ActiveIdPreviousFrame = id;
            if (!ImGui::TempInputIsActive(id)) {
                g.NavNextActivateId = id;
                g.NavNextActivateFlags = ImGuiActivateFlags_PreferInput;
            }
        } else {
            edit.id = id;
            edit.typing = false;
            std::memcpy(edit.before, before, size);
            if (numberEditHooks().editBegins) numberEditHooks().editBegins();
        }
    }
    if (edit.id != id) return restored;
    if (ImGui::TempInputIsActive(id)) {
        edit.typing = true;
    } else if (edit.typing) {
        // The field closed: Escape leaves the value from before the edit,
        // exactly, not its text rounded to the field's format, and no undo
        // step of its own.
        if (ImGui::IsKeyPressed(ImGuiKey_Escape, false)) {
            giveBack();
            if (numberEditHooks().entryGivenUp) numberEditHooks().entryGivenUp();
        }
        edit.typing = false;
        edit.id = 0;
    }
    return restored;
}
