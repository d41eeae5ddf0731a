// The Clip tab (labelled "Layer" for an adjustment clip): the clip's timing,
// then its sound; or the sidebar target, transform, compositing, fades and
// sound of a picture clip; or the strength of an adjustment layer.
#include <algorithm>
#include <climits>
#include <cmath>

#include <imgui.h>

#include "timeline/keys/timecode.h"
#include "video_ui/video_mode.h"
#include "video_ui/control_kit.h"
#include "video_ui/number_fields.h"

namespace {

// Builds the panel from a few local helpers for fades, muting, choices and keyframed sliders,
// which hold the undo and redraw handling in one place. After the shared timing lines, control
// branches by kind of clip: sound, adjustment layer, plain picture, and finally graphics, with the
// first three returning early. The order matters, since an audio clip must leave before the
// sidebar and picture controls are drawn.
constexpr ImVec4 kGrey{0.6f, 0.6f, 0.6f, 1.0f};
constexpr ImVec4 kNameColour{0.4f, 0.8f, 1.0f, 1.0f};
constexpr int kTransformTab = 5;  // of the Motion graphics window

// Turns a rational rate into frames per second, for example 30000/1001 into about 29.97, and falls
// back to 25 when the denominator is zero.
double rateOf(const FrameRate& rate) { return rate.den == 0 ? 25.0 : static_cast<double>(rate.num) / rate.den; }

}  // namespace

void VideoMode::inspectorClip(Clip& clip) {
    const double fps = rateOf(timeline.frameRate);
    const double sfps = rateOf(clip.srcFps);

    // One snapshot before a change: a click, a choice or the start of a drag.
    auto fade = [&](const char* label, int64_t Clip::*field) {
        // The member pointer lets one helper serve both fadeIn and fadeOut. The 64-bit count is
        // narrowed to int for the widget, with negative values shown as 0.
        int value = static_cast<int>(std::clamp<int64_t>(clip.*field, 0, INT_MAX));
        const int top = static_cast<int>(std::clamp<int64_t>(clip.length, 0, INT_MAX));
        paneWidth(40);
        const int before = value;
        bool changed = ImGui::DragInt(label, &value, 0.5f, 0, top, "%d frames", ImGuiSliderFlags_AlwaysClamp);
        changed |= typeNumberOnDoubleClick(value, before);
        // The drag has altered just the local copy at this point, so the snapshot keeps the old
        // fade.
        if (ImGui::IsItemActivated()) pushUndo();
        if (changed) {
            // Holds the stored fade between 0 and the clip's length, whichever way the number was
            // entered.
            clip.*field = std::clamp<int64_t>(value, 0, clip.length);
            playback.previewDirty = true;
        }
    };
    auto mute = [&](const char* label) {
        // The checkbox works on a copy, so clip.muted is still the old value when the undo
        // snapshot is taken.
        bool muted = clip.muted;
        if (ImGui::Checkbox(label, &muted)) {
            pushUndo();
            clip.muted = !clip.muted;
        }
    };
    auto choice = [&](const char* label, int32_t& field, const char* (*name)(int32_t), int count) {
        paneWidth(40);
        if (!ImGui::BeginCombo(label, name(field))) return;
        // The index is both the stored value and the argument to name, so count must not exceed
        // the values that name can label.
        for (int i = 0; i < count; ++i)
            if (ImGui::Selectable(name(i), field == i)) {
                pushUndo();
                field = i;
                playback.previewDirty = true;
            }
        ImGui::EndCombo();
    };
    auto opacity = [&] { clipParamSlider(clip, kParamOpacity, "Opacity", 0, 100, "%.0f %%", 100); };
    auto volume = [&] { clipParamSlider(clip, kParamVolume, "Volume", 0, 200, "%.0f %%", 100); };

    ImGui::TextWrapped("%s", clip.name.c_str());
    ImGui::TextColored(kGrey, "start %s   length %s", formatTimecode(clip.start, fps).c_str(),
                       formatTimecode(clip.length, fps).c_str());
    // srcIn is in seconds and is turned into frames at the source's own rate, not the timeline's:
    // 2.5 s at 24 fps is frame 60.
    ImGui::TextColored(kGrey, "media in %s", formatTimecode(std::llround(sfps * clip.srcIn), sfps).c_str());
    ImGui::Spacing();

    if (clip.audio) {
        ImGui::SeparatorText("Audio");
        mute("Mute this clip");
        volume();
        fade("Fade in", &Clip::fadeIn);
        fade("Fade out", &Clip::fadeOut);
        // The tolerance keeps rounding in the float speed from showing the note at normal speed.
        if (std::fabs(clip.speed - 1.0f) > 0.001f)
            ImGui::TextColored(kGrey, "Playback at %.2gx changes the pitch in the preview;\nthe export keeps the pitch.",
                               static_cast<double>(clip.speed));
        return;
    }

    if (gradeClipId == clip.id) {
        ImGui::TextColored(kNameColour, "The sidebar is editing this %s", clip.adjustment ? "adjustment layer" : "clip");
    } else if (ImGui::Button("Edit this clip in the sidebar", ImVec2(-1, 0))) {
        gradeMaster = false;
    }

    if (clip.adjustment) {
        ImGui::TextWrapped(
            "Adjustment layer: its grade (sidebar) applies to every track below it during its time span, or only to "
            "the tracks linked to it with the link node in the track header.");
        int32_t trackIndex = -1;
        timeline.findClip(clip.id, &trackIndex);
        // Tracks link to the id of the holding track, not to the clip. An id of 0 stands for no
        // track found.
        const int holder = trackIndex >= 0 ? timeline.tracks[static_cast<size_t>(trackIndex)].id : 0;
        int linked = 0;
        // Counts the tracks whose parent is the holder: if the layer sits on track 7 and two
        // tracks name 7 as parent, the result is 2. The test against 0 stops tracks with parent 0
        // from counting when no holder was found.
        for (const Track& track : timeline.tracks) linked += holder != 0 && track.parent == holder ? 1 : 0;
        if (linked > 0) ImGui::TextColored(kGrey, "Linked layers: %d (only those are affected)", linked);
        else ImGui::TextColored(kGrey, "No linked layers: affects everything below");
        ImGui::TextColored(kGrey, "Opacity, fades and the Mask tab limit where it applies");
        ImGui::TextColored(kGrey, "(when it affects everything below).");
        ImGui::SeparatorText("Strength");
        opacity();
        fade("Fade in", &Clip::fadeIn);
        fade("Fade out", &Clip::fadeOut);
        return;
    }

    // Clips without a graphic get their transform here; graphics are sent to the motion window
    // further down.
    if (clip.gfx->kind == kGraphicsNone) {
        ImGui::SeparatorText("Transform");
        choice("Fit", clip.fit, fitModeName, 4);
        clipParamSlider(clip, kParamPosX, "Position X", -100, 100, "%.1f %%", 100);
        clipParamSlider(clip, kParamPosY, "Position Y", -100, 100, "%.1f %%", 100);
        // The range corresponds to stored factors from 0.01 to 4, so the slider itself doesn't
        // reach a scale of zero.
        clipParamSlider(clip, kParamScale, "Scale", 1, 400, "%.0f %%", 100);
        // Scale 1 here because rotation is stored in degrees, unlike the percentages around it.
        clipParamSlider(clip, kParamRotation, "Rotation", -180, 180, "%.1f deg", 1);
        ImGui::SeparatorText("Compositing");
        opacity();
        choice("Blend", clip.blend, blendModeName, 8);
        fade("Fade in", &Clip::fadeIn);
        fade("Fade out", &Clip::fadeOut);
        ImGui::SeparatorText("Audio");
        // A clip with a nonzero comp gets the sound controls even when hasAudio is false.
        if (!clip.hasAudio && clip.comp == 0) {
            ImGui::TextColored(kGrey, "This media has no audio");
        } else {
            mute("Mute clip audio");
            volume();
            if (clip.ramp || clip.reverse)
                ImGui::TextColored(ImVec4(1, 0.7f, 0.3f, 1), "Audio is muted for ramped / reversed clips");
            ImGui::TextColored(kGrey, "Right-click the clip > Detach audio to edit it on an audio layer");
        }
        return;
    }

    // Reached by graphic clips alone, as the other kinds have returned by now.
    ImGui::SeparatorText("Compositing");
    opacity();
    choice("Blend", clip.blend, blendModeName, 8);
    fade("Fade in", &Clip::fadeIn);
    fade("Fade out", &Clip::fadeOut);
    if (ImGui::Button("Transform, animation... (G)", ImVec2(-1, 0))) {
        showGfxEditor = true;
        // Opening the editor and requesting its tab go together, so the button leads to the
        // transform controls.
        motionWindow.gfxTabRequest = kTransformTab;
    }
}
