/*
 * Each widget here restores the ImGui style and wrap state it pushes, so it can be called between
 * other rows without affecting them.
 */
#include "photo_ui/panels/look_widgets.h"

#include "photo_ui/panels/panel_widgets.h"

void panelNote(const std::string& text) {
    ImGui::SetCursorPosX(panelMargin());
    ImGui::PushTextWrapPos(ImGui::GetWindowWidth() - panelMargin());
    // Passed through "%s" so that a percent sign in the note is printed, not read as a format.
    ImGui::TextColored(grey(100), "%s", text.c_str());
    ImGui::PopTextWrapPos();
}

bool flatButton(const char* label, ImVec2 size, bool square) {
    ImGui::PushStyleColor(ImGuiCol_Button, grey(38));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, grey(57));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, grey(57));
    ImGui::PushStyleColor(ImGuiCol_Text, grey(198));
    if (square) ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 0);
    const bool pressed = capsButton(label, size);
    if (square) ImGui::PopStyleVar();
    // Must equal the number of colours pushed above.
    ImGui::PopStyleColor(4);
    return pressed;
}

int presetsCombo(const char* id, float width, const char* const* names, int count) {
    int chosen = -1;
    ImGui::SetNextItemWidth(width);
    // EndCombo may only be called when BeginCombo returned true, hence the early return.
    if (!ImGui::BeginCombo(id, "Presets...")) return -1;
    for (int i = 0; i < count; ++i)
        if (ImGui::Selectable(names[i], false)) chosen = i;
    ImGui::EndCombo();
    return chosen;
}
