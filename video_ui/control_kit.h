// The small pieces the editor's windows build their value controls from: the
// control widths and the undo-aware value controls.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>

#include "imgui.h"
#include "photo_ui/panels/panel_widgets.h"
#include "render/style/text_style.h"
#include "video_ui/number_fields.h"

// The width of the next value control whose label sits on its right: the
// room left less 150 pixels for the label, never under 60.
inline void controlWidth() { ImGui::SetNextItemWidth(std::max(60.0f, ImGui::GetContentRegionAvail().x - 150.0f)); }
// The width of the next value control in an inspector pane: the room left
// less 90 pixels for its label, never under `floor`.
inline void paneWidth(float floor) {
    ImGui::SetNextItemWidth(std::max(floor, ImGui::GetContentRegionAvail().x - 90.0f));
}

// Value controls that follow one edit protocol. Each edits a copy and writes
// it back after `before` ran, so the undo snapshot holds the value before the
// change: sliders and colour editors take it when activated (one drag, one
// step), check boxes, combos and buttons right before they apply their change.
// Every change runs `changed`. The window hands in both hooks.
struct UndoEdits {
    std::function<void()> before;   // takes the undo snapshot
    std::function<void()> changed;  // marks what the change redraws
    ImGuiSliderFlags sliderFlags = 0;

    // For a control drawn by the caller: the snapshot when it was activated,
    // `changed` when its value changed.
    bool dragged(bool valueChanged) {
        if (ImGui::IsItemActivated()) before();
        if (valueChanged) changed();
        return valueChanged;
    }
    // For a change the caller applies right after: snapshot and `changed`.
    bool chosen(bool valueChanged) {
        if (valueChanged) {
            before();
            changed();
        }
        return valueChanged;
    }

    bool slider(const char* label, float& v, float min, float max, const char* format, const char* tooltip = nullptr) {
        float value = v;
        controlWidth();
        bool c = ImGui::SliderFloat(label, &value, min, max, format, sliderFlags);
        c |= typeNumberOnDoubleClick(value, v);
        itemTooltip(tooltip);
        if (ImGui::IsItemActivated()) before();
        if (c) {
            v = value;
            changed();
        }
        return c;
    }
    bool colour(const char* label, Rgba& v) {
        float value[4] = {v.r, v.g, v.b, v.a};
        controlWidth();
        const bool c = ImGui::ColorEdit4(label, value, ImGuiColorEditFlags_AlphaBar);
        if (ImGui::IsItemActivated()) before();
        if (c) {
            v = Rgba{value[0], value[1], value[2], value[3]};
            changed();
        }
        return c;
    }
    bool check(const char* label, bool& v, const char* tooltip = nullptr) {
        bool value = v;
        const bool c = ImGui::Checkbox(label, &value);
        itemTooltip(tooltip);
        if (c) {
            before();
            v = value;
            changed();
        }
        return c;
    }
    // values[i] shown as names[i]; a stored value outside the list shows as
    // the first entry. Choosing the current entry changes nothing.
    bool combo(const char* label, int32_t& v, const int32_t* values, const char* const* names, int count,
               const char* tooltip = nullptr) {
        int current = 0;
        for (int i = 0; i < count; ++i)
            if (values[i] == v) current = i;
        controlWidth();
        bool c = false;
        if (ImGui::BeginCombo(label, names[current])) {
            for (int i = 0; i < count; ++i)
                if (ImGui::Selectable(names[i], values[i] == v) && values[i] != v) {
                    before();
                    v = values[i];
                    changed();
                    c = true;
                }
            ImGui::EndCombo();
        }
        itemTooltip(tooltip);
        return c;
    }
    // A combo over 0..count-1 (at most 8 entries).
    bool indexCombo(const char* label, int32_t& v, const char* const* names, int count, const char* tooltip = nullptr) {
        const int32_t values[8] = {0, 1, 2, 3, 4, 5, 6, 7};
        return combo(label, v, values, names, std::min(count, 8), tooltip);
    }
    // A button drawn in the highlight colour when `current`; true when clicked
    // (the snapshot is taken, the caller applies the change).
    bool choiceButton(const char* label, bool current, float width, float height = 0) {
        if (current) ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive));
        const bool c = ImGui::Button(label, ImVec2(width, height));
        if (current) ImGui::PopStyleColor();
        if (c) {
            before();
            changed();
        }
        return c;
    }
};
