// The Mask tab: the way to the full mask editor, and the clip's quick shape
// mask (rectangle, ellipse or linear gradient) that cuts the clip out or
// limits its grade, with its keyframed placement.
#include <algorithm>

#include <imgui.h>

#include "video_ui/video_mode.h"
#include "video_ui/control_kit.h"

namespace {

constexpr ImVec4 kGrey{0.6f, 0.6f, 0.6f, 1.0f};
constexpr int kMasksTab = 6;  // of the Motion graphics window
constexpr int kLinearGradient = 3;

}  // namespace

void VideoMode::inspectorMask(Clip& clip) {
    const bool hasMasks = !clip.masks.empty();
    if (ImGui::Button(hasMasks ? "Edit masks..." : "Masks, gradient masks, track matte...", ImVec2(-1, 0))) {
        showGfxEditor = true;
        motionWindow.gfxTabRequest = kMasksTab;
    }
    if (hasMasks) ImGui::TextColored(kGrey, "%d mask(s) on this clip", static_cast<int>(clip.masks.size()));

    ImGui::SeparatorText("Quick shape mask");
    paneWidth(40);
    if (ImGui::BeginCombo("Shape", maskShapeName(clip.maskShape))) {
        for (int shape = 0; shape < 4; ++shape)
            if (ImGui::Selectable(maskShapeName(shape), clip.maskShape == shape)) {
                pushUndo();
                clip.maskShape = shape;
                playback.previewDirty = true;
            }
        ImGui::EndCombo();
    }
    if (clip.maskShape == 0) {
        ImGui::TextColored(kGrey, "Pick a shape to mask this clip.\nCut out: show the clip only inside the mask\n(layers "
                                  "below show through).\nLimit grade: apply the clip grade only inside it.");
        return;
    }

    if (ImGui::RadioButton("Cut out", clip.maskMode == 0)) {
        pushUndo();
        clip.maskMode = 0;
        playback.previewDirty = true;
    }
    itemTooltip("Clip is visible only inside the mask; tracks below show through elsewhere");
    ImGui::SameLine();
    if (ImGui::RadioButton("Limit grade", clip.maskMode == 1)) {
        pushUndo();
        clip.maskMode = 1;
        playback.previewDirty = true;
        if (!clip.graded) statusText = "Grade the clip (Clip tab) to see the effect";
    }
    itemTooltip("The clip's own grade applies only inside the mask");
    ImGui::SameLine();
    bool invert = clip.maskInvert;
    if (ImGui::Checkbox("Invert", &invert)) {
        pushUndo();
        clip.maskInvert = !clip.maskInvert;
        playback.previewDirty = true;
    }

    clipParamSlider(clip, kParamMaskX, "Centre X", 0, 100, "%.1f %%", 100);
    clipParamSlider(clip, kParamMaskY, "Centre Y", 0, 100, "%.1f %%", 100);
    // A gradient has no size; the keys of width and height stay for a later shape.
    if (clip.maskShape != kLinearGradient) {
        clipParamSlider(clip, kParamMaskW, "Width", 1, 200, "%.0f %%", 100);
        clipParamSlider(clip, kParamMaskH, "Height", 1, 200, "%.0f %%", 100);
    }
    clipParamSlider(clip, kParamMaskRotation, "Rotation", -180, 180, "%.0f deg", 1);
    clipParamSlider(clip, kParamMaskFeather, "Feather", 0, 100, "%.0f %%", 100);
    clipParamSlider(clip, kParamMaskStrength, "Strength", 0, 100, "%.0f %%", 100);
    ImGui::TextColored(kGrey, "Tip: keyframe the centre to track a moving subject.");
}
