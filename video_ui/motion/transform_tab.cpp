// The Transform tab of the Motion graphics window: the layer transform of a
// text, shape or null layer with its linked scale, the two placement
// commands, the transform wiggle, motion blur and the layer styles.
#include "gfx_ui/editing/layer_commands.h"
#include "imgui.h"
#include "video_ui/video_mode.h"
#include "video_ui/control_kit.h"
#include "video_ui/number_fields.h"

// Hands pushUndoBeforeKeyWrite the address of the clip's present graphics as a list of one.
// Callers must run this before they write, so that the undo step holds the old state. They also
// keep references into that object across the call, so it must still be the clip's graphics
// afterwards.
void VideoMode::pushUndoKeepingGraphics(const Clip& clip) {
    const void* graphics[1] = {&*clip.gfx};
    pushUndoBeforeKeyWrite(clip, graphics, 1);
}

bool VideoMode::graphicsCheckbox(Clip& clip, const char* label, bool& value) {
    // The widget edits a copy: ImGui flips the value inside the call, and the undo step has to be
    // taken while the real one is still unflipped.
    bool shown = value;
    if (!ImGui::Checkbox(label, &shown)) return false;
    pushUndoKeepingGraphics(clip);
    value = shown;
    playback.previewDirty = true;
    return true;
}

// The tracks hold factors and the field shows percent, so a stored 1.5 reads as 150 and is divided
// by 100 again on the way back.
void VideoMode::linkedScaleRow(Clip& clip, GfxTransform& xf) {
    const int64_t f = clipFrameAtPlayhead(clip);
    ImGui::PushID("scale");
    KeyTrack* tracks[2] = {&xf.scaleX, &xf.scaleY};
    keyButton(clip, tracks, 2, nullptr);
    ImGui::SameLine(0, 4);
    const float old[2] = {xf.scaleX.valueAt(f) * 100.0f, xf.scaleY.valueAt(f) * 100.0f};
    float shown[2] = {old[0], old[1]};
    controlWidth();
    // Equal bounds of 0 tell ImGui not to clamp the drag, so values above 100 and below 0 both get
    // through.
    bool edited = ImGui::DragFloat2("Scale", shown, 0.5f, 0.0f, 0.0f, "%.1f %%");
    // Must stay between the widget and the activation test: on the second press of a double click
    // it cancels the activation, which would otherwise push a second undo step. Both numbers of
    // the pair are restored together.
    edited |= typeNumberOnDoubleClick(shown, old);
    if (ImGui::IsItemActivated()) pushUndoKeepingGraphics(clip);
    if (edited) {
        linkScale(old[0], old[1], shown[0], shown[1], motionWindow.scaleLinked);
        // Both axes are written even if one number was touched, since the link can move the other.
        xf.scaleX.setValueAt(f, shown[0] / 100.0f);
        xf.scaleY.setValueAt(f, shown[1] / 100.0f);
        playback.previewDirty = true;
    }
    ImGui::SameLine();
    // The link is a setting of the window, not of the clip, so it takes no undo step and no
    // redraw.
    ImGui::Checkbox("Link", &motionWindow.scaleLinked);
    ImGui::PopID();
}

void VideoMode::gfxTransformTab(Clip& clip) {
    // Taken once for the whole tab; xf and fx point into this object, and every control below
    // edits it through them.
    Graphics& g = clip.gfx.write();
    GfxTransform& xf = g.xf;
    GfxEffects& fx = g.fx;
    const int64_t f = clipFrameAtPlayhead(clip);
    const double fps = timeline.fps();

    ImGui::SeparatorText("Transform");
    keyedPair(clip, xf.anchorX, xf.anchorY, "Anchor point", 1, "%.1f px", 1);
    keyedPair(clip, xf.posX, xf.posY, "Position", 1, "%.1f px", 1);
    linkedScaleRow(clip, xf);
    keyedSlider(clip, xf.rotation, "Rotation", 0, 0, "%.1f deg", 1, 0.5f);
    keyedSlider(clip, xf.skew, "Skew", -80, 80, "%.1f deg", 1, 0.2f);
    keyedSlider(clip, xf.skewAxis, "Skew axis", -180, 180, "%.1f deg", 1, 0.5f);
    keyedSlider(clip, xf.opacity, "Opacity", 0, 100, "%.0f %%", 100, 0);
    if (ImGui::Button("Centre in the picture")) {
        // The command changes the graphics in place, so the undo step comes first.
        pushUndoKeepingGraphics(clip);
        centreInPicture(g, f, fps, timeline.width, timeline.height);
    }
    ImGui::SameLine();
    if (ImGui::Button("Anchor to the centre of the content")) {
        pushUndoKeepingGraphics(clip);
        anchorToContent(g, f, fps);
    }
    itemTooltip("Rotation and scale then work around the middle of the text / shapes");

    ImGui::SeparatorText("Wiggle (like the wiggle expression)");
    graphicsCheckbox(clip, "Wiggle the transform", fx.wiggle);
    // Switching the wiggle off only hides these rows; the amounts stay stored and return with it.
    if (fx.wiggle) {
        keyedSlider(clip, fx.wigFreq, "Wiggles / second", 0, 30, "%.2f", 1, 0.02f);
        keyedSlider(clip, fx.wigPos, "Position amount", 0, 1000, "%.1f px", 1, 0.2f);
        keyedSlider(clip, fx.wigRot, "Rotation amount", 0, 180, "%.1f deg", 1, 0.1f);
        keyedSlider(clip, fx.wigScale, "Scale amount", 0, 100, "%.1f %%", 1, 0.1f);
        ImGui::SetNextItemWidth(120);
        if (ImGui::InputInt("Seed##xw", &fx.wigSeed, 1, 100)) playback.previewDirty = true;
    }

    ImGui::SeparatorText("Motion blur");
    graphicsCheckbox(clip, "Motion blur", fx.motionBlur);
    itemTooltip("Moving parts are smeared over the shutter time (renders several times: slower)");
    if (fx.motionBlur) {
        // Pressing a slider already moves its value in the same call. Working on copies leaves fx
        // untouched until the undo steps below are taken.
        float angle = fx.shutterAngle, phase = fx.shutterPhase;
        int samples = fx.samples;
        const float angleBefore = angle, phaseBefore = phase;
        const int samplesBefore = samples;
        bool a = ImGui::SliderFloat("Shutter angle", &angle, 0, 720, "%.0f deg");
        // With an angle of 180, a first press that lands on 300 stores 300; the second press of a
        // double click gives back 180 and returns true, so the test below writes 180 again.
        a |= typeNumberOnDoubleClick(angle, angleBefore);
        if (ImGui::IsItemActivated()) pushUndoKeepingGraphics(clip);
        bool p = ImGui::SliderFloat("Shutter phase", &phase, -360, 360, "%.0f deg");
        p |= typeNumberOnDoubleClick(phase, phaseBefore);
        if (ImGui::IsItemActivated()) pushUndoKeepingGraphics(clip);
        bool s = ImGui::SliderInt("Samples", &samples, 2, 32, "%d");
        s |= typeNumberOnDoubleClick(samples, samplesBefore);
        if (ImGui::IsItemActivated()) pushUndoKeepingGraphics(clip);
        // The three are stored together; those not edited just get their own value back.
        if (a || p || s) {
            fx.shutterAngle = angle;
            fx.shutterPhase = phase;
            fx.samples = samples;
            playback.previewDirty = true;
        }
    }

    ImGui::SeparatorText("Layer styles");
    graphicsCheckbox(clip, "Drop shadow", fx.shadow);
    if (fx.shadow) {
        keyedColor(clip, fx.shadowColor, "Shadow colour", false);
        keyedSlider(clip, fx.shadowOpacity, "Shadow opacity", 0, 100, "%.0f %%", 100, 0);
        keyedSlider(clip, fx.shadowAngle, "Direction", 0, 360, "%.0f deg", 1, 0);
        keyedSlider(clip, fx.shadowDistance, "Distance", 0, 500, "%.1f px", 1, 0.2f);
        keyedSlider(clip, fx.shadowSoftness, "Softness", 0, 300, "%.1f px", 1, 0.2f);
    }
    // The switch writes fx.glow before the test below reads it, so the rows appear in the same
    // frame. Shadow and glow are independent and can both be on.
    graphicsCheckbox(clip, "Outer glow", fx.glow);
    if (fx.glow) {
        keyedColor(clip, fx.glowColor, "Glow colour", true);
        keyedSlider(clip, fx.glowRadius, "Glow radius", 0, 400, "%.1f px", 1, 0.2f);
        keyedSlider(clip, fx.glowIntensity, "Glow intensity", 0, 5, "%.2f", 1, 0.01f);
    }

    ImGui::SeparatorText("Compositing");
    ImGui::TextDisabled("Blend mode, fades and the clip grade: Clip and Effects tabs of the timeline inspector.");
}
