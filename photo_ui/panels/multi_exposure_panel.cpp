/*
 * Lays out the stack's widgets anew each frame from the fields of the stack and writes clicks
 * straight back into them, while adding and removing layers goes through the caller's two
 * callbacks. The order within a frame matters: the layer list runs over a count taken at the
 * start, a removal waits until the list is finished, and the size is read again before the
 * selected layer's placement sliders appear. Edits gather in one flag that becomes the return
 * value.
 */
#include "photo_ui/panels/multi_exposure_panel.h"

#include <cstdio>

#include "imgui.h"
#include "photo_ui/panels/panel_widgets.h"

namespace {

void down(float pixels) { ImGui::Dummy(ImVec2(0, pixels)); }

// Leaves four colours on ImGui's style stack, so each call must be matched by PopStyleColor(4)
// after the button. The pressed state shares the hovered colour.
void pushButton(ImVec4 button, ImVec4 hovered, ImVec4 text) {
    ImGui::PushStyleColor(ImGuiCol_Button, button);
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, hovered);
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, hovered);
    ImGui::PushStyleColor(ImGuiCol_Text, text);
}

// The chosen entry of a row of choices is light on grey 57, the others dim.
bool highlightedButton(const char* label, ImVec2 size, bool current) {
    pushButton(current ? grey(57) : grey(22), grey(57), current ? grey(244) : grey(141));
    const bool pressed = capsButton(label, size);
    ImGui::PopStyleColor(4);
    return pressed;
}

std::string format(const char* fmt, float v) {
    char text[32];
    std::snprintf(text, sizeof text, fmt, static_cast<double>(v));
    return text;
}

// Edits the layer in place and returns whether a control did so. The |= on each slider row does
// not short-circuit, so the later rows are still drawn after an earlier one has changed.
bool drawTransform(StackImage& layer, float margin, float b) {
    bool changed = false;
    down(6);
    ImGui::SetCursorPosX(margin);
    ImGui::TextColored(grey(141), "TRANSFORM");
    down(2);
    changed |= sliderRow("MOVE X", "##xtx", format("%.2f", layer.moveX), &layer.moveX, -1, 1);
    changed |= sliderRow("MOVE Y", "##xty", format("%.2f", layer.moveY), &layer.moveY, -1, 1);
    changed |= sliderRow("SCALE", "##xsc", format("%.2f", layer.scale), &layer.scale, 0.1f, 4);
    changed |= sliderRow("ROTATE", "##xro", format("%.1f", layer.rotate), &layer.rotate, -180, 180);
    down(2);
    // Two halves and the 4 pixel gap fill the width: b = 268 gives 132 + 4 + 132.
    const float half = (b - 4) / 2;
    ImGui::SetCursorPosX(margin);
    if (highlightedButton("FLIP H##fh", ImVec2(half, 22), layer.flipH)) {
        layer.flipH = !layer.flipH;
        changed = true;
    }
    ImGui::SameLine(0, 4);
    if (highlightedButton("FLIP V##fv", ImVec2(half, 22), layer.flipV)) {
        layer.flipV = !layer.flipV;
        changed = true;
    }
    down(4);
    ImGui::SetCursorPosX(margin);
    if (highlightedButton("RESET TRANSFORM##xrst", ImVec2(b, 22), false)) {
        layer.moveX = layer.moveY = layer.rotate = 0;
        // Scale is a factor, so its neutral value is 1, not 0 like the shifts and the angle.
        layer.scale = 1;
        layer.flipH = layer.flipV = false;
        changed = true;
    }
    return changed;
}

}  // namespace

bool drawMultiExposurePanel(GradePanelState&, MultiExposure& stack,
                            const std::function<void(const std::vector<std::string>&)>& addImages,
                            const std::function<void(int)>& removeLayer) {
    if (!panelHeader("MULTI-EXPOSURE", false)) return false;
    startPanelBody();
    panelMargin() = 16.0f;  // drawn before the grading column sets it
    const float margin = panelMargin();
    const float b = ImGui::GetWindowWidth() - 2 * margin;
    const int count = static_cast<int>(stack.images.size());
    // A selection outside the list, -1 or a stale index, counts as the master here. The banner and
    // the MASTER button use this value from the start of the frame; the layer rows compare with
    // the live selection.
    const bool layerSelected = stack.selected >= 0 && stack.selected < count;
    bool changed = false;

    ImGui::SetCursorPosX(margin);
    pushButton(stack.enabled ? rgb8(38, 158, 70) : grey(38), rgb8(70, 180, 90), grey(198));
    // The part after ### alone forms the ImGui ID, so the button stays the same widget when its
    // text switches.
    if (capsButton(stack.enabled ? "ENABLED###meon" : "DISABLED###meon", ImVec2(b, 26))) {
        stack.enabled = !stack.enabled;
        changed = true;
    }
    ImGui::PopStyleColor(4);

    if (stack.enabled && count > 0) {
        down(3);
        ImGui::SetCursorPosX(margin);
        const bool master = !layerSelected;
        ImGui::PushStyleColor(ImGuiCol_ChildBg, master ? rgb8(40, 35, 20) : rgb8(30, 50, 80));
        if (ImGui::BeginChild("##mebanner", ImVec2(b, 22), false, ImGuiWindowFlags_NoScrollbar)) {
            ImGui::SetCursorPos(ImVec2(6, 3));
            if (master)
                ImGui::TextColored(rgb8(220, 180, 60), "Editing MASTER  (applied to composite)");
            else
                ImGui::TextColored(rgb8(100, 160, 255), "Editing Layer %d: %s", stack.selected + 1,
                                   stack.images[static_cast<size_t>(stack.selected)].name.c_str());
        }
        // EndChild is due even when BeginChild returns false, so it stands outside the if.
        ImGui::EndChild();
        ImGui::PopStyleColor();
    }

    down(4);
    ImGui::SetCursorPosX(margin);
    ImGui::TextColored(grey(141), "BLEND MODE");
    down(2);
    static const char* const modes[4] = {"AVERAGE", "ADDITIVE", "BRIGHT", "DARK"};
    // Four buttons and three gaps of 2 fill the width: b = 286 gives g = 70, with offsets 0, 72,
    // 144 and 216.
    const float g = (b - 6) / 4;
    for (int k = 0; k < 4; ++k) {
        if (k > 0) ImGui::SameLine();
        ImGui::SetCursorPosX(margin + k * (g + 2));
        char label[32];
        std::snprintf(label, sizeof label, "%s##bm%d", modes[k], k);
        if (highlightedButton(label, ImVec2(g, 22), stack.blendMode == k)) {
            stack.blendMode = k;
            changed = true;
        }
    }

    down(6);
    ImGui::SetCursorPosX(margin);
    ImGui::TextColored(grey(141), "LAYERS  (click to grade individually)");
    down(2);
    ImGui::SetCursorPosX(margin);
    if (highlightedButton("MASTER (composite grade)##mast", ImVec2(b, 22), !layerSelected)) {
        stack.selected = -1;
        changed = true;
    }

    down(2);
    // Holds the clicked row until the loop ends, because removing at once would change the vector
    // while the count and the layer reference are in use.
    int marked = -1;
    // Narrows the vertical gap between rows to 1 pixel and keeps the horizontal one.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 1));
    for (int i = 0; i < count; ++i) {
        StackImage& layer = stack.images[static_cast<size_t>(i)];
        char label[300];
        ImGui::SetCursorPosX(margin);
        pushButton(layer.visible ? rgb8(38, 158, 70) : grey(38), grey(57), grey(198));
        // The row index after ## keeps the IDs of equal labels apart, also for two layers with the
        // same name.
        std::snprintf(label, sizeof label, "V##v%d", i);
        if (capsButton(label, ImVec2(20, 22))) {
            layer.visible = !layer.visible;
            changed = true;
        }
        ImGui::PopStyleColor(4);
        ImGui::SameLine(0, 2);
        std::snprintf(label, sizeof label, "%s##lb%d", layer.name.c_str(), i);
        if (highlightedButton(label, ImVec2(b - 48, 22), i == stack.selected)) {
            stack.selected = i;
            changed = true;
        }
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", layer.path.c_str());
        ImGui::SameLine(0, 2);
        pushButton(grey(22), rgb8(80, 20, 20), grey(141));
        std::snprintf(label, sizeof label, "X##x%d", i);
        if (capsButton(label, ImVec2(20, 22))) marked = i;
        ImGui::PopStyleColor(4);
    }
    ImGui::PopStyleVar();
    if (marked >= 0) {
        removeLayer(marked);
        changed = true;
    }

    down(4);
    ImGui::SetCursorPosX(margin);
    pushButton(grey(22), grey(57), grey(141));
    // The request alone does not set the changed flag.
    if (capsButton("+ ADD IMAGES...##meadd", ImVec2(b, 26))) addImages({});
    ImGui::PopStyleColor(4);

    // Read again because a removal above may have shortened the list; a row clicked in this frame
    // already shows its own placement here.
    const int after = static_cast<int>(stack.images.size());
    if (stack.selected >= 0 && stack.selected < after)
        changed |= drawTransform(stack.images[static_cast<size_t>(stack.selected)], margin, b);

    down(6);
    panelSeparator();
    return changed;
}
