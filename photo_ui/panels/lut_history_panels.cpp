/*
 * Draws the LUT and history panels straight onto the live GradeState. The LUT panel edits the
 * strength in place and, on removal, resets both the settings in the grade and the Pipeline. The
 * history panel never edits a grade itself: UNDO, REDO and the list rows all go through one jump
 * that moves the index and copies the kept state over the grade. No state is dropped by a jump, so
 * REDO still finds the later ones.
 */
#include "photo_ui/panels/lut_history_panels.h"

#include <algorithm>
#include <cstdio>

#include "imgui.h"
#include "photo_ui/panels/panel_widgets.h"
#include "pipeline/pipeline.h"

namespace {

void down(float pixels) { ImGui::Dummy(ImVec2(0, pixels)); }

// Pushes four colours, so each call needs a matching PopStyleColor(4). Hovered and pressed share
// one grey.
void pushButtonGreys(int button, int hovered, int text) {
    ImGui::PushStyleColor(ImGuiCol_Button, grey(button));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, grey(hovered));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, grey(hovered));
    ImGui::PushStyleColor(ImGuiCol_Text, grey(text));
}

}  // namespace

bool drawLutPanel(GradePanelState&, GradeState& grade, Pipeline& pipeline) {
    if (!panelHeader("LUT (.CUBE)", false)) return false;
    startPanelBody();
    const float margin = panelMargin();
    const float width = ImGui::GetWindowWidth();
    if (!grade.lut.active) {
        ImGui::SetCursorPosX(margin);
        ImGui::TextColored(grey(82), "No LUT loaded");
        ImGui::SetCursorPosX(margin);
        ImGui::TextColored(grey(82), "Use Import LUT button above");
        panelSeparator();
        return false;
    }
    bool changed = false;
    ImGui::SetCursorPosX(margin);
    ImGui::TextColored(grey(198), "%s", grade.lut.name.c_str());
    // The percent text is built before the slider runs, so during a drag it shows the value from
    // before this frame's change.
    changed |= sliderRow("STRENGTH", "##lutStr", formatPercent(grade.lut.strength), &grade.lut.strength, 0, 1);
    ImGui::SetCursorPosX(margin);
    pushButtonGreys(38, 57, 198);
    if (capsButton("REMOVE LUT", ImVec2(width - 2 * margin, 28))) {
        // The settings and the pipeline's table are separate copies of the LUT state, so both are
        // reset together.
        grade.lut = LutSettings{};
        pipeline.resetLut();
        changed = true;
    }
    ImGui::PopStyleColor(4);
    panelSeparator();
    return changed;
}

// Three states give 3 * 28 + 4 = 88 pixels; seven reach exactly 200, and from there the height
// stays fixed.
float historyListHeight(int states) { return std::min(200.0f, 28.0f * static_cast<float>(states) + 4.0f); }

void drawHistoryPanel(GradePanelState& state, GradeState& grade, std::deque<GradeState>& history, int& index) {
    if (!panelHeader("HISTORY", false)) return;
    startPanelBody();
    const float margin = panelMargin();
    const float width = ImGui::GetWindowWidth();
    const int count = static_cast<int>(history.size());
    const auto jump = [&](int to) {
        index = to;
        grade = history[static_cast<size_t>(to)];
    };

    ImGui::SetCursorPosX(margin);
    pushButtonGreys(38, 57, 198);
    const float half = (width - 2 * margin - 4) / 2;
    const bool locked = state.historyLocked;
    // At index 0 an undo would read history[-1]. With an empty history REDO is disabled too, since
    // 0 >= -1.
    ImGui::BeginDisabled(locked || index <= 0);
    if (capsButton("UNDO", ImVec2(half, 26))) jump(index - 1);
    ImGui::EndDisabled();
    ImGui::SameLine(0, 4);
    ImGui::BeginDisabled(locked || index >= count - 1);
    if (capsButton("REDO", ImVec2(half, 26))) jump(index + 1);
    ImGui::EndDisabled();
    ImGui::PopStyleColor(4);

    down(6);
    ImGui::SetCursorPosX(margin);
    ImGui::TextColored(grey(82), "%d / %d", index + 1, count);

    down(4);
    ImGui::SetCursorPosX(margin);
    ImGui::PushStyleColor(ImGuiCol_ChildBg, grey(22));
    const float listWidth = width - 2 * margin;
    if (ImGui::BeginChild("##histlist", ImVec2(listWidth, historyListHeight(count)), false,
                          ImGuiWindowFlags_NoScrollbar)) {
        ImGui::BeginDisabled(locked);
        // Newest state first; i stays the real index into the history.
        for (int i = count - 1; i >= 0; --i) {
            const bool current = i == index;
            pushButtonGreys(current ? 57 : 28, 57, current ? 244 : 141);
            char label[48];
            std::snprintf(label, sizeof label, "State %d%s##st%d", i + 1, current ? " (current)" : "", i);
            if (capsButton(label, ImVec2(listWidth, 24))) jump(i);
            ImGui::PopStyleColor(4);
        }
        ImGui::EndDisabled();
    }
    // ImGui wants EndChild even when BeginChild returned false, so it stands outside the if.
    ImGui::EndChild();
    ImGui::PopStyleColor();
    panelSeparator();
}
