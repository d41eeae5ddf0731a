// The Masks tab of the Motion graphics window: the mask list of any picture
// clip (combined top to bottom), the rows of each mask by its type, the
// choice of the mask the viewer edits, and the clip's track matte.
#include <string>
#include <utility>

#include "gfx_ui/editing/layer_commands.h"
#include "graphics/clip_masks.h"
#include "imgui.h"
#include "photo_ui/panels/panel_widgets.h"
#include "video_ui/video_mode.h"

namespace {

constexpr const char* kMaskTypeButtons[7] = {"Rectangle", "Ellipse",         "Polygon",        "Star",
                                             "Pen path",  "Linear gradient", "Radial gradient"};
constexpr const char* kMaskModeNames[7] = {"Add", "Subtract", "Intersect", "Lighten", "Darken", "Difference", "None"};
constexpr const char* kMatteNames[5] = {"No track matte", "Alpha matte (layer above)", "Alpha inverted matte",
                                        "Luma matte (layer above)", "Luma inverted matte"};

// A value outside the table, such as -1 or 7, gives "?" instead of reading past its end.
const char* modeName(int32_t mode) { return mode >= 0 && mode < 7 ? kMaskModeNames[mode] : "?"; }

}  // namespace

// The type numbers follow the order of kMaskTypeButtons, whose index gfxMasksTab passes on when it
// makes a mask. Types 0 to 4 have an outline and get feather and expansion at the end; 5 and 6 are
// gradients and fall to the default case.
void VideoMode::maskRows(Clip& clip, ClipMask& mask) {
    const int64_t f = clipFrameAtPlayhead(clip);
    switch (mask.type) {
        case 0:
        case 1:
            keyedPair(clip, mask.posX, mask.posY, "Centre", 1, "%.0f px", 1);
            keyedPair(clip, mask.width, mask.height, "Size", 1, "%.0f px", 1);
            if (mask.type == 0) keyedSlider(clip, mask.roundness, "Roundness", 0, 5000, "%.0f px", 1, 0.5f);
            // Limits of 0 and 0 leave the angle unlimited, so it can be keyed over several turns:
            // 720 is two.
            keyedSlider(clip, mask.rotation, "Rotation", 0, 0, "%.1f deg", 1, 0.5f);
            break;
        case 2:
        case 3:
            keyedPair(clip, mask.posX, mask.posY, "Centre", 1, "%.0f px", 1);
            // At a speed of 0.05 it takes 20 pixels of mouse travel to add one point.
            keyedSlider(clip, mask.points, "Points", 3, 60, "%.0f", 1, 0.05f);
            keyedSlider(clip, mask.outerRadius, "Outer radius", 0, 10000, "%.0f px", 1, 0.5f);
            if (mask.type == 3) keyedSlider(clip, mask.innerRadius, "Inner radius", 0, 10000, "%.0f px", 1, 0.5f);
            // Here the stored number is itself the percentage, because the scale is 1: 50 % is
            // held as 50. The opacities use a scale of 100 and hold 0.5 for the same reading.
            keyedSlider(clip, mask.roundness, "Roundness", -100, 200, "%.0f %%", 1, 0);
            keyedSlider(clip, mask.rotation, "Rotation", 0, 0, "%.1f deg", 1, 0.5f);
            break;
        case 4: {
            // A path has no number tracks, so the button gets none and works on the path's keys
            // alone.
            keyButton(clip, nullptr, 0, &mask.path);
            ImGui::SameLine(0, 4);
            ImGui::Text("Mask path: %d points", static_cast<int>(mask.path.valueAt(static_cast<double>(f)).v.size()));
            bool closed = mask.path.value.closed;
            // The flag is shown from the constant value and written to it and to every key alike,
            // so the outline does not switch between open and closed along the animation. A plain
            // pushUndo is enough, since masks are copied with the clip.
            if (ImGui::Checkbox("Closed##mp", &closed)) {
                pushUndo();
                mask.path.value.closed = closed;
                for (PathKey& key : mask.path.keys) key.path.closed = closed;
            }
            ImGui::SameLine();
            ImGui::Checkbox("Pen: click in the viewer adds points", &canvasEdit.penMode);
            ImGui::TextDisabled("Keyframe the path to animate it (rotoscoping).");
            break;
        }
        default: {
            // Both gradients use the same two points and opacities; only the labels change. For
            // the radial one the first point is the centre and the second lies on the edge.
            const bool radial = mask.type == 6;
            keyedPair(clip, mask.gx0, mask.gy0, radial ? "Centre" : "Start point", 1, "%.0f px", 1);
            keyedPair(clip, mask.gx1, mask.gy1, radial ? "Edge point" : "End point", 1, "%.0f px", 1);
            keyedSlider(clip, mask.startOpacity, radial ? "Centre opacity" : "Start opacity", 0, 100, "%.0f %%", 100, 0);
            keyedSlider(clip, mask.endOpacity, radial ? "Edge opacity" : "End opacity", 0, 100, "%.0f %%", 100, 0);
            keyedSlider(clip, mask.midpoint, "Midpoint", 0.02f, 0.98f, "%.2f", 1, 0);
            break;
        }
    }
    if (mask.type <= 4) {
        keyedSlider(clip, mask.feather, "Feather", 0, 2000, "%.1f px", 1, 0.3f);
        keyedSlider(clip, mask.expansion, "Expansion", -2000, 2000, "%.1f px", 1, 0.3f);
    }
    keyedSlider(clip, mask.opacity, "Mask opacity", 0, 100, "%.0f %%", 100, 0);
}

void VideoMode::gfxMasksTab(Clip& clip) {
    const bool graphicsLayer = clip.gfx->kind != kGraphicsNone;
    const char* help = graphicsLayer      ? "Masks are drawn in the layer's own space and move with it."
                       : clip.adjustment ? "Masks limit where the adjustment layer applies (picture pixels)."
                                         : "Masks are drawn in the clip's own pixels and follow its position, scale "
                                           "and rotation.";
    ImGui::TextWrapped("%s", help);

    ImGui::TextDisabled("Add:");
    for (int type = 0; type < 7; ++type) {
        // Type 5 starts a second row, so the two gradients stand below the five outline shapes.
        if (type != 5) ImGui::SameLine(0, 3);
        if (!ImGui::Button(kMaskTypeButtons[type])) continue;
        pushUndo();
        // The placement is worked out for the playhead's frame and the timeline's size, then
        // handed on as the new mask's centre and size.
        const MaskPlacement at = newMaskPlacement(clip, clipFrameAtPlayhead(clip), timeline.width, timeline.height);
        clip.masks.push_back(makeClipMask(type, at.cx, at.cy, at.w, at.h));
        // The new mask goes to the end of the list and becomes the one edited in the viewer: the
        // first mask ever added gets index 0.
        canvasEdit.selectedMask = static_cast<int32_t>(clip.masks.size()) - 1;
        if (type == 4) canvasEdit.penMode = false;
    }

    if (!graphicsLayer && !clip.adjustment) {
        // The control edits a copy, so pushUndo still records the old value before the new one is
        // assigned. The matte, the mode and the two mask checkboxes below work the same way.
        bool limit = clip.masksLimitGrade;
        if (ImGui::Checkbox("Masks limit the clip grade (instead of cutting out)", &limit)) {
            pushUndo();
            clip.masksLimitGrade = limit;
        }
    }
    if (!clip.adjustment) {
        int matte = clip.matte;
        if (ImGui::Combo("Track matte", &matte, kMatteNames, 5)) {
            pushUndo();
            clip.matte = matte;
        }
        itemTooltip(
            "The clip on the video layer directly above becomes the matte:\nthis clip shows only where that one is "
            "opaque (alpha) or bright (luma).\nThe matte clip itself is hidden.");
    }

    if (clip.masks.empty()) {
        ImGui::TextDisabled("No masks yet.");
        return;
    }
    ImGui::SeparatorText("Masks (top to bottom, combined in order)");
    for (size_t i = 0; i < clip.masks.size(); ++i) {
        ClipMask& mask = clip.masks[i];
        const int index = static_cast<int>(i);
        // The ID is the position in the list, so an open header belongs to the position: after a
        // move, the mask that arrives there takes over its open state.
        ImGui::PushID(index);
        // An example is "Sky  [Subtract, inverted] (off)". The ID comes from "###mask" alone, so
        // changes to the shown text do not close the header.
        const std::string header = mask.name + "  [" + modeName(mask.mode) + (mask.inverted ? ", inverted" : "") + "]" +
                                   (mask.enabled ? "" : " (off)") + "###mask";
        // Fixed before the click test below can change the selection, so the style colour is
        // popped exactly when it was pushed.
        const bool chosen = index == canvasEdit.selectedMask;
        if (chosen) ImGui::PushStyleColor(ImGuiCol_Header, ImGui::GetStyleColorVec4(ImGuiCol_HeaderActive));
        const bool open = ImGui::CollapsingHeader(header.c_str());
        if (chosen) ImGui::PopStyleColor();
        // Tests the header just drawn. A click that opens or closes it also selects the mask for
        // the viewer.
        if (ImGui::IsItemClicked()) canvasEdit.selectedMask = index;
        if (!open) {
            ImGui::PopID();
            continue;
        }
        ImGui::Indent(8);
        // The name grows with the text, so a long name from a project is never cut.
        ImGui::SetNextItemWidth(170);
        ImGui::InputText("##mn", mask.name.data(), mask.name.capacity() + 1, ImGuiInputTextFlags_CallbackResize,
                         stringResizeCallback, &mask.name);
        ImGui::SameLine();
        bool on = mask.enabled, inverted = mask.inverted;
        if (ImGui::Checkbox("On", &on)) {
            pushUndo();
            mask.enabled = on;
        }
        ImGui::SameLine();
        if (ImGui::Checkbox("Inverted", &inverted)) {
            pushUndo();
            mask.inverted = inverted;
        }
        ImGui::SameLine();
        if (ImGui::SmallButton(chosen ? "Editing in viewer" : "Edit in viewer")) canvasEdit.selectedMask = index;
        int mode = mask.mode;
        if (ImGui::Combo("Mode", &mode, kMaskModeNames, 7)) {
            pushUndo();
            mask.mode = mode;
        }
        maskRows(clip, mask);

        // Once one of the buttons has changed the list, mask may refer to another entry or to
        // freed storage. The flag keeps the later buttons from acting in the same frame and ends
        // the loop below.
        bool listChanged = false;
        // The first mask has no Up button, which also keeps i - 1 from wrapping round below zero.
        if (i > 0) {
            if (ImGui::SmallButton("Up")) {
                pushUndo();
                std::swap(clip.masks[i], clip.masks[i - 1]);
                // The selection follows the moved mask: moving index 2 up selects index 1, even if
                // another mask was selected before.
                canvasEdit.selectedMask = index - 1;
                listChanged = true;
            }
            ImGui::SameLine();
        }
        // Written as i + 1 < size so that the last mask has no Down button and the swap stays
        // inside the list.
        if (!listChanged && i + 1 < clip.masks.size()) {
            if (ImGui::SmallButton("Down")) {
                pushUndo();
                std::swap(clip.masks[i], clip.masks[i + 1]);
                canvasEdit.selectedMask = index + 1;
                listChanged = true;
            }
            ImGui::SameLine();
        }
        if (!listChanged && ImGui::SmallButton("Duplicate")) {
            pushUndo();
            // A separate copy is made first, since the insert shifts the entries and may move the
            // whole list. It lands directly below the original.
            ClipMask copy = clip.masks[i];
            copy.name += " copy";
            clip.masks.insert(clip.masks.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(copy));
            listChanged = true;
        }
        if (!listChanged) ImGui::SameLine();
        if (!listChanged && ImGui::SmallButton("Delete")) {
            pushUndo();
            clip.masks.erase(clip.masks.begin() + static_cast<std::ptrdiff_t>(i));
            // -1 matches no index, so no header is marked as chosen after a delete.
            canvasEdit.selectedMask = -1;
            listChanged = true;
        }
        ImGui::Unindent(8);
        ImGui::PopID();
        // Leaves only after the indent and the ID are undone, so both exits stay balanced. The
        // remaining masks are drawn again in the next frame.
        if (listChanged) break;
    }
}
