// The plain value controls of the text layer tabs. Each edits a copy and
// writes it back, so the undo snapshot taken first holds the value before
// the change: sliders and colour editors take it when activated (one drag,
// one step), check boxes, combos and buttons right before they apply their
// change. Every change marks the preview.
#pragma once

#include <algorithm>
#include <cstdint>

#include "imgui.h"
#include "photo_ui/panels/panel_widgets.h"
#include "render/style/text_style.h"
#include "video_ui/video_mode.h"
#include "video_ui/control_kit.h"
#include "video_ui/number_fields.h"

namespace gfx_edit {

struct GfxEdits {
    VideoMode& mode;
    Clip& clip;

    void before() { mode.pushUndoKeepingGraphics(clip); }
    void changed() { mode.previewDirty = true; }

    bool slider(const char* label, float& v, float min, float max, const char* format, const char* tooltip = nullptr) {
        float value = v;
        controlWidth();
        const bool c = ImGui::SliderFloat(label, &value, min, max, format);
        typeNumberOnDoubleClick();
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
    // A combo over 0..count-1.
    bool indexCombo(const char* label, int32_t& v, const char* const* names, int count, const char* tooltip = nullptr) {
        int32_t values[8] = {0, 1, 2, 3, 4, 5, 6, 7};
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

}  // namespace gfx_edit
