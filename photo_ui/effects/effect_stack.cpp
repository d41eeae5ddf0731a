/*
 * Draws a table with a row for each group that is active in the grade or parked in the stash, then
 * the buttons that work on all groups at once. The mask of active groups is taken before the rows
 * are drawn, so a change made in a row reaches the mask in the next frame. Rows and buttons edit
 * the grade and the stash in place and report it through the returned bool; copying alone does not
 * count as a change.
 */
#include <imgui.h>

#include "photo_ui/effects/effect_clipboard.h"
#include "photo_ui/effects/effect_groups.h"

namespace {

// The stash entry has to go as well: a parked entry by itself keeps the group's row in the list.
void clearGroup(GradeState& grade, FxStash& stash, int group) {
    resetEffectGroup(grade, group);
    stash.erase(group);
}

// One row of the list; true when it changed the grade or the stash.
bool drawEffectRow(GradeState& grade, FxStash& stash, int group, bool parked, const char* source) {
    const EffectGroup& row = effectGroups()[group];
    bool changed = false;
    // Every row uses the same widget labels, so the group index keeps their ImGui IDs apart.
    ImGui::PushID(group);
    ImGui::TableNextRow();

    ImGui::TableSetColumnIndex(0);
    bool on = !parked;
    if (ImGui::Checkbox("##on", &on)) {
        setEffectEnabled(grade, stash, group, on);
        changed = true;
    }
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Switch this effect on / off (settings are kept)");

    ImGui::TableSetColumnIndex(1);
    if (parked)
        ImGui::TextDisabled("%s", row.label);
    else
        ImGui::TextUnformatted(row.label);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Edit it in the sidebar: %s", row.section);

    ImGui::TableSetColumnIndex(2);
    if (ImGui::SmallButton("Copy")) copyEffectsToClipboard(grade, 1u << group, source);
    ImGui::SameLine(0.0f, 2.0f);
    if (ImGui::SmallButton("Cut")) {
        // Copy before clearing, because the clipboard takes the grade as it stands at this call.
        copyEffectsToClipboard(grade, 1u << group, source);
        clearGroup(grade, stash, group);
        changed = true;
    }

    ImGui::TableSetColumnIndex(3);
    if (ImGui::SmallButton("x")) {
        clearGroup(grade, stash, group);
        changed = true;
    }
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Remove this effect");

    ImGui::PopID();
    return changed;
}

}  // namespace

bool drawEffectStack(GradeState& grade, FxStash& stash, const char* source) {
    static constexpr const char* emptyText =
        "No effects yet. Use the sidebar on the left to\nadd colour, curves, film, LUT, grain...";
    bool changed = false;
    const uint32_t active = activeEffectGroups(grade);

    if (ImGui::BeginTable("##fx", 4, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) {
        ImGui::TableSetupColumn("on");
        ImGui::TableSetupColumn("name", ImGuiTableColumnFlags_WidthStretch);
        ImGui::TableSetupColumn("copy");
        ImGui::TableSetupColumn("x");
        int shown = 0;
        for (int i = 0; i < effectGroupCount; ++i) {
            // A group edited while switched off is both active and parked. It is drawn as off, and
            // ticking it keeps the edits and drops the parked entry.
            const bool parked = stash.count(i) != 0;
            if (!(active & (1u << i)) && !parked) continue;
            changed |= drawEffectRow(grade, stash, i, parked, source);
            ++shown;
        }
        ImGui::EndTable();
        if (shown == 0) ImGui::TextDisabled("%s", emptyText);
    } else {
        ImGui::TextDisabled("%s", emptyText);
    }

    ImGui::Spacing();
    if (ImGui::Button("Copy all") && active != 0) copyEffectsToClipboard(grade, active, source);
    ImGui::SameLine();
    if (ImGui::Button("Cut all") && active != 0) {
        copyEffectsToClipboard(grade, active, source);
        for (int i = 0; i < effectGroupCount; ++i)
            if (active & (1u << i)) resetEffectGroup(grade, i);
        stash.clear();
        changed = true;
    }
    ImGui::SameLine();
    // Held by reference, so a copy made earlier in this frame already enables Paste below.
    const EffectClipboard& clip = effectClipboard();
    ImGui::BeginDisabled(!clip.hasContent);
    if (ImGui::Button("Paste") && pasteEffects(grade) > 0) changed = true;
    ImGui::EndDisabled();
    if (clip.hasContent) ImGui::TextDisabled("Clipboard: %s", clip.description.c_str());
    return changed;
}
