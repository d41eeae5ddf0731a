// The Speed tab: a constant speed (which re-times the clip's length) with its
// quick buttons, reverse and the turn into a ramp; or the speed-ramp graph,
// whose points are clicked in, dragged and deleted, with its presets and the
// media the ramp uses.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include <imgui.h>

#include "video_ui/inspector/speed_ramp.h"
#include "video_ui/video_mode.h"
#include "video_ui/control_kit.h"
#include "video_ui/number_fields.h"

namespace {

// Draws the speed controls of one clip and takes one of two paths, chosen by clip.ramp. The
// constant-speed path re-times the clip through the timeline; the ramp path edits clip.rampPts in
// place through the speed_ramp functions. What must last longer than a frame, the slider's value
// and the index of the dragged point, lives in inspectorState. Edits push their undo step before
// they change the clip, then mark the preview dirty.
constexpr ImVec4 kGrey{0.6f, 0.6f, 0.6f, 1.0f};
constexpr float kGraphHeight = 150.0f;

}  // namespace

void VideoMode::inspectorSpeed(Clip& clip) {
    if (clip.still) {
        ImGui::TextColored(kGrey, "Still images have no speed.");
        return;
    }
    const double fps = timeline.frameRate.den == 0 ? 25.0 : timeline.fps();
    // 50 frames at 25 fps give 2 seconds. The lower limit keeps a clip of length 0 from causing a
    // division by zero in the graph.
    const double span = std::max(static_cast<double>(clip.length) / fps, 0.000001);
    const int id = clip.id;

    if (!clip.ramp) {
        // The slider holds its own value while it is edited; the clip is
        // re-timed once, when the edit ends.
        if (inspectorState.speedEditClip != id) inspectorState.speedEditValue = clip.speed;
        ImGui::SetNextItemWidth(std::max(40.0f, ImGui::GetContentRegionAvail().x - 60.0f));
        // Read before the slider runs, because a press on the slider can change the value within
        // this same frame.
        const float speedBefore = inspectorState.speedEditValue;
        ImGui::SliderFloat("Speed", &inspectorState.speedEditValue, 0.05f, 16.0f, "%.3gx",
                           ImGuiSliderFlags_Logarithmic);
        if (typeNumberOnDoubleClick(inspectorState.speedEditValue, speedBefore)) {
            // The double click's first press re-timed the clip when it let
            // go; that step is taken back, and the field opens on the speed
            // from before it.
            history.undo(timeline);
            playback.previewDirty = true;
            return;
        }
        const bool editing = ImGui::IsItemActive();
        const bool applied = ImGui::IsItemDeactivatedAfterEdit();
        itemTooltip("Changes the clip length (the same media plays faster / slower)");
        // An id of 0 ends the hold, so the next frame loads the slider from clip.speed again.
        inspectorState.speedEditClip = editing ? id : 0;
        if (applied) {
            pushUndo();
            if (!timeline.setClipSpeed(id, inspectorState.speedEditValue))
                statusText = "Clip shortened to fit before the next clip";
            playback.previewDirty = true;
            return;  // the clip may have moved in memory: nothing more of it this frame
        }
        for (const float preset : {0.25f, 0.5f, 1.0f, 2.0f, 4.0f}) {
            char label[16];
            std::snprintf(label, sizeof label, "%gx", static_cast<double>(preset));
            if (preset != 0.25f) ImGui::SameLine();
            if (ImGui::Button(label)) {
                pushUndo();
                // This can move the clip just as the slider's edit can, so the function returns
                // without touching it again.
                timeline.setClipSpeed(id, preset);
                playback.previewDirty = true;
                return;
            }
        }
        // Sound clips get neither reverse nor a ramp here.
        if (clip.audio) return;
        // The checkbox works on a copy, so the undo step still records the old state.
        bool reverse = clip.reverse;
        if (ImGui::Checkbox("Reverse", &reverse)) {
            pushUndo();
            clip.reverse = !clip.reverse;
            playback.previewDirty = true;
        }
        itemTooltip("Plays the clip backwards (playback is slower: frames are decoded in chunks)");
        if (ImGui::Button("Turn into speed ramp", ImVec2(-1, 0))) {
            pushUndo();
            clip.reverse = false;
            clip.ramp = true;
            clip.rampOffset = 0;
            // Two points at the present speed make a flat ramp to start from: a 10 second clip at
            // 2x gets (0, 2) and (10, 2).
            clip.rampPts = {{0.0, clip.speed, kEaseInOut}, {span, clip.speed, kEaseInOut}};
            playback.previewDirty = true;
        }
        itemTooltip("Time remapping: speed changes over the clip (keeps the clip length)");
        return;
    }

    ImGui::TextColored(kGrey, "Speed over the clip. Drag points; click to add,\nright-click a point to delete it.");
    // Taken before the invisible button, which moves the layout cursor on.
    const ImVec2 corner = ImGui::GetCursorScreenPos();
    RampGraph g;
    g.width = std::max(1.0f, ImGui::GetContentRegionAvail().x);
    g.left = corner.x;
    g.bottom = corner.y + kGraphHeight;
    g.height = kGraphHeight;
    g.span = span;
    g.offset = clip.rampOffset;
    g.topSpeed = rampGraphTop(clip.rampPts);
    // Reserves the graph's space and receives both mouse buttons. The drawing below goes to the
    // draw list and takes up no layout space.
    ImGui::InvisibleButton("##ramp", ImVec2(g.width, kGraphHeight),
                           ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
    const bool hovered = ImGui::IsItemHovered();
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(corner, ImVec2(g.left + g.width, g.bottom), 0xFF121212);
    for (const float s : {0.0f, 1.0f, 2.0f, 4.0f, 8.0f, 16.0f}) {
        if (s > g.topSpeed) continue;
        const float y = g.y(s);
        dl->AddLine(ImVec2(g.left, y), ImVec2(g.left + g.width, y), s == 1.0f ? 0xFF505050 : 0xFF282828);
        char label[16];
        std::snprintf(label, sizeof label, "%gx", static_cast<double>(s));
        dl->AddText(ImVec2(g.left + 2, y - 14), 0xFF646464, label);
    }
    const double local = static_cast<double>(playhead - clip.start) / fps;
    if (local >= 0 && local <= span) {
        const float x = g.x(local + clip.rampOffset);
        dl->AddLine(ImVec2(x, corner.y), ImVec2(x, g.bottom), 0xA03C3CFF);
    }
    // 120 equal steps need 121 samples to include both ends. speedAt takes the time from the
    // clip's start, while the graph's x takes ramp time, hence the added offset.
    ImVec2 curve[121];
    for (int i = 0; i <= 120; ++i) {
        const double c = i * span / 120.0;
        curve[i] = ImVec2(g.x(c + clip.rampOffset), g.y(clip.speedAt(c)));
    }
    dl->AddPolyline(curve, 121, 0xFFFFC85A, ImDrawFlags_None, 2.0f);
    const int hover = hovered ? hoveredRampPoint(g, clip.rampPts, mouse.x, mouse.y) : -1;
    for (size_t i = 0; i < clip.rampPts.size(); ++i) {
        const bool big = static_cast<int>(i) == hover || static_cast<int>(i) == inspectorState.rampDragIndex;
        dl->AddCircleFilled(ImVec2(g.x(clip.rampPts[i].t), g.y(clip.rampPts[i].speed)), big ? 6.0f : 4.5f,
                            0xFFFFFFFF);
    }

    if (hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
        // The undo step is pushed once, at the press. The frames of the drag that follows push
        // none, so a single undo takes back the whole drag, including a point this click inserted.
        pushUndo();
        if (hover < 0) {
            const RampPoint point{g.rampTimeAt(mouse.x), std::max(0.0f, g.speedAt(mouse.y)), kEaseInOut};
            inspectorState.rampDragIndex = insertRampPoint(clip.rampPts, point);
            playback.previewDirty = true;
        } else {
            inspectorState.rampDragIndex = hover;
        }
    }
    if (hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Right) && hover >= 0 && canRemoveRampPoint(clip.rampPts)) {
        pushUndo();
        clip.rampPts.erase(clip.rampPts.begin() + hover);
        // Erasing shifts the later indices, so a kept drag index could mean another point.
        inspectorState.rampDragIndex = -1;
        playback.previewDirty = true;
    }
    // The index outlives the frame, while the list may have become shorter since, so its range is
    // checked again before use.
    if (inspectorState.rampDragIndex >= 0 && inspectorState.rampDragIndex < static_cast<int>(clip.rampPts.size())) {
        // Tests the button rather than the hover, so a drag goes on when the pointer leaves the
        // graph and ends on release anywhere.
        if (!ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
            inspectorState.rampDragIndex = -1;
        } else {
            dragRampPoint(clip.rampPts, inspectorState.rampDragIndex, g.rampTimeAt(mouse.x), g.speedAt(mouse.y));
            playback.previewDirty = true;
            const RampPoint& p = clip.rampPts[static_cast<size_t>(inspectorState.rampDragIndex)];
            // Shows the time from the clip's start: ramp time 6 with offset 2 reads 4.00 s.
            ImGui::SetTooltip("%.2f s : %.2fx", p.t - clip.rampOffset, static_cast<double>(p.speed));
        }
    } else {
        inspectorState.rampDragIndex = -1;
    }

    bool first = true;
    for (const NamedRampPreset& preset : rampPresets()) {
        if (!first) ImGui::SameLine();
        first = false;
        if (ImGui::SmallButton(preset.label)) applyRampPreset(*this, clip, span, preset.points);
    }
    const double used = clip.sourceSpan(fps);
    const double available = clip.srcDuration - clip.srcIn;
    ImGui::Text("Uses %.2f s of media (%.2f s available)", used, available);
    // The margin keeps tiny rounding differences from raising the warning: 5.0005 s used of 5 s
    // available shows none.
    if (used > available + 0.001)
        ImGui::TextColored(ImVec4(1, 0.6f, 0.3f, 1), "Runs past the end of the media: last frame is held");
    if (ImGui::Button("Back to constant speed", ImVec2(-1, 0))) {
        pushUndo();
        // The ramp edits here leave clip.speed alone, so the clip returns to the constant speed
        // stored there.
        clip.ramp = false;
        clip.rampPts.clear();
        clip.rampOffset = 0;
        inspectorState.rampDragIndex = -1;
        playback.previewDirty = true;
    }
}
