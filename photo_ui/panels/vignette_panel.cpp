/*
 * Draws an immediate-mode panel that edits the vignettes of a GradeState in place. Row 0 stands
 * for grade.vignette and row r for grade.vignettes[r - 1]; grade.vignetteSel uses the same
 * numbering, from 0 to the number added. A frame runs the list, add and duplicate, delete, then
 * the sliders, so the selection is valid again before the sliders read it. The returned bool
 * collects the edits for the caller; picking another row alone leaves it false.
 */
#include "photo_ui/panels/vignette_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "imgui.h"
#include "photo_ui/panels/panel_widgets.h"
#include "photo_ui/preview/canvas_tool_state.h"

namespace {

void down(float pixels) { ImGui::Dummy(ImVec2(0, pixels)); }

const char* effectWord(const Vignette& v) {
    // Strengths within 0.001 of zero count as none, so -0.0005 reads "no effect" and 0.5 reads
    // "darkens".
    if (std::fabs(v.strength) <= 0.001f) return "no effect";
    return v.strength > 0 ? "darkens" : "lightens";
}

}  // namespace

Vignette addedVignette(int addedBefore) {
    Vignette v;
    v.strength = 0.5f;
    v.midpoint = 0.35f;
    v.feather = 0.5f;
    v.roundness = 1.0f;
    v.highlights = 0.0f;
    // Gives 0.3, 0.4, 0.5, 0.6 and 0.7 for 0 to 4 already added, then 0.3 again for 5.
    v.cx = 0.3f + 0.1f * static_cast<float>(addedBefore % 5);
    v.cy = 0.6f;
    v.ratioX = v.ratioY = 0.8f;
    v.angle = 0.0f;
    v.on = true;
    return v;
}

void deleteAddedVignette(GradeState& grade, int index) {
    if (index < 0 || index >= static_cast<int>(grade.vignettes.size())) return;
    grade.vignettes.erase(grade.vignettes.begin() + index);
    // The largest valid selection equals the list size, as 0 is the main vignette. With three
    // added and number 3 selected, deleting index 0 leaves two and the selection drops to 2.
    grade.vignetteSel = std::min(grade.vignetteSel, static_cast<int>(grade.vignettes.size()));
}

bool drawVignettePanel(GradePanelState&, GradeState& grade) {
    if (!panelHeader("VIGNETTE", false)) return false;
    startPanelBody();
    canvasToolState().vignettePanelOpen = true;
    const float margin = panelMargin();
    const float v = ImGui::GetWindowWidth() - 2 * margin;
    const int added = static_cast<int>(grade.vignettes.size());
    if (grade.vignetteSel < 0 || grade.vignetteSel > added) grade.vignetteSel = 0;
    bool changed = false;

    // The delete waits until the rows are drawn: erasing inside the loop would shift entries that
    // it still indexes with the old count.
    int pendingDelete = -1;
    for (int row = 0; row <= added; ++row) {
        Vignette& vig = row == 0 ? grade.vignette : grade.vignettes[static_cast<size_t>(row - 1)];
        // The rows share the labels "##von" and "x", so each needs its own id scope.
        ImGui::PushID(7000 + row);
        ImGui::SetCursorPosX(margin);
        changed |= ImGui::Checkbox("##von", &vig.on);
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("On / off");
        ImGui::SameLine();
        char text[64];
        std::snprintf(text, sizeof text, "Vignette %d  (%s)", row + 1, effectWord(vig));
        if (ImGui::Selectable(text, row == grade.vignetteSel, 0, ImVec2(v - 60, 0))) grade.vignetteSel = row;
        if (row > 0) {
            ImGui::SameLine(v - 18);
            ImGui::PushStyleColor(ImGuiCol_Button, grey(38));
            if (capsButton("x", ImVec2(22, 0))) pendingDelete = row - 1;
            ImGui::PopStyleColor();
            if (ImGui::IsItemHovered()) ImGui::SetTooltip("Delete this vignette");
        }
        ImGui::PopID();
    }

    ImGui::SetCursorPosX(margin);
    ImGui::BeginDisabled(added >= kMaxExtraVignettes);
    ImGui::PushStyleColor(ImGuiCol_Button, grey(38));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4, 4));
    const ImVec2 half(v / 2 - 2, 24);
    if (capsButton("+ ADD VIGNETTE", half)) {
        grade.vignettes.push_back(addedVignette(added));
        grade.vignetteSel = static_cast<int>(grade.vignettes.size());
        changed = true;
    }
    // The flag keeps the tooltip available when the limit has greyed the button out.
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
        ImGui::SetTooltip("Another vignette: put it anywhere, any size and angle (e.g. light one side, darken a corner)");
    ImGui::SameLine();
    if (capsButton("DUPLICATE", half)) {
        // A copy by value, so shifting its centre leaves the source where it is.
        Vignette copy = grade.vignetteSel == 0 ? grade.vignette
                                               : grade.vignettes[static_cast<size_t>(grade.vignetteSel - 1)];
        copy.cx = std::min(copy.cx + 0.05f, 1.0f);
        grade.vignettes.push_back(copy);
        grade.vignetteSel = static_cast<int>(grade.vignettes.size());
        changed = true;
    }
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();
    ImGui::EndDisabled();

    if (pendingDelete >= 0) {
        deleteAddedVignette(grade, pendingDelete);
        changed = true;
    }

    down(6);
    ImGui::SetCursorPosX(margin);
    ImGui::PushTextWrapPos(ImGui::GetWindowWidth() - margin);
    ImGui::TextColored(grey(100), "Viewer: drag the centre, the side dots for the size and the knob to rotate.  "
                                  "Positive strength darkens, negative lightens.");
    ImGui::PopTextWrapPos();

    // Taken after the add and delete steps because they can move the vector's storage; an earlier
    // reference could dangle.
    Vignette& sel = grade.vignetteSel == 0 ? grade.vignette : grade.vignettes[static_cast<size_t>(grade.vignetteSel - 1)];
    // The rows use |= and not ||, which would stop drawing the remaining sliders once one had
    // changed.
    changed |= sliderRow("STRENGTH", "##vigS", formatFixed2(sel.strength), &sel.strength, -1, 1);
    changed |= sliderRow("MIDPOINT", "##vigM", formatFixed2(sel.midpoint), &sel.midpoint, 0, 1);
    changed |= sliderRow("FEATHER", "##vigF", formatFixed2(sel.feather), &sel.feather, 0, 1);
    changed |= sliderRow("ROUNDNESS", "##vigR", formatFixed2(sel.roundness), &sel.roundness, 0, 1);
    changed |= sliderRow("HIGHLIGHTS", "##vigH", formatFixed2(sel.highlights), &sel.highlights, 0, 1);
    changed |= sliderRow("CENTER X", "##vigCx", formatFixed2(sel.cx), &sel.cx, -0.5f, 1.5f);
    changed |= sliderRow("CENTER Y", "##vigCy", formatFixed2(sel.cy), &sel.cy, -0.5f, 1.5f);
    changed |= sliderRow("RATIO X", "##vigRX", formatFixed2(sel.ratioX), &sel.ratioX, 0.05f, 3);
    changed |= sliderRow("RATIO Y", "##vigRY", formatFixed2(sel.ratioY), &sel.ratioY, 0.05f, 3);
    changed |= sliderRow("ANGLE", "##vigAn", formatFixed1(sel.angle), &sel.angle, -180, 180);
    down(6);
    if (wideButton("RESET##vig")) {
        // The switch survives a reset; the other fields return to the defaults of Vignette.
        const bool on = sel.on;
        sel = Vignette();
        sel.on = on;
        changed = true;
    }
    if (!grade.vignettes.empty()) {
        down(2);
        if (wideButton("REMOVE ALL ADDED##vig")) {
            grade.vignettes.clear();
            grade.vignetteSel = 0;
            changed = true;
        }
    }
    panelSeparator();
    return changed;
}
