// The Transition tab: the selected transition's kind, duration, easing and
// the parameters of its kind, a preview from just before it, and its delete.
// Every control edits a copy; a press that starts a drag takes the undo step
// first, so the step holds the value from before the press.
#include <algorithm>
#include <climits>
#include <cstdint>

#include <imgui.h>

#include "timeline/keys/easing.h"
#include "video_ui/video_mode.h"
#include "video_ui/control_kit.h"
#include "video_ui/number_fields.h"

namespace {

constexpr ImVec4 kGrey{0.6f, 0.6f, 0.6f, 1.0f};
constexpr int kTransitionEasings = 4;  // Linear, Ease in, Ease out, Ease in-out

bool usesDirection(int32_t type) {
    return type == kTransitionWipe || type == kTransitionPush || type == kTransitionSlide;
}

}  // namespace

// Draws the tab in one pass and writes into t as soon as a control reports a change. Edits to the
// transition's values set previewDirty to ask for a new picture. A clip that can't be found shows
// as "?" and the tab still draws.
void VideoMode::inspectorTransition(Transition& t) {
    int32_t trackA = -1, trackB = -1;
    const Clip* a = timeline.findClip(t.a, &trackA);
    const Clip* b = timeline.findClip(t.b, &trackB);
    ImGui::TextColored(kGrey, "%s  ->  %s", a ? a->name.c_str() : "?", b ? b->name.c_str() : "?");
    // With clip a at 0 and 100 long, b at 100 gives false and b at 90 gives true. True locks the
    // Duration drag below.
    const bool overlap = a && b && a->start + a->length != b->start;
    if (a && b && trackA != trackB)
        ImGui::TextColored(kGrey, "between layers %s and %s", timeline.tracks[static_cast<size_t>(trackA)].name.c_str(),
                           timeline.tracks[static_cast<size_t>(trackB)].name.c_str());
    // What the controls need from the clips is copied here, so a and b are not used again once an
    // undo step or an edit has happened. Without both clips the limit is 2, the lowest duration
    // the drag gives.
    const int64_t shorter = a && b ? std::min(a->length, b->length) : 2;
    const int64_t bStart = b ? b->start : 0;
    const bool hasB = b != nullptr;
    // The duration is divided by this rate further down, so a rate of zero or less is replaced by
    // 25.
    const double fps = timeline.fps() > 0 ? timeline.fps() : 25.0;

    paneWidth(40);
    if (ImGui::BeginCombo("Type", transitionTypeName(t.type))) {
        for (int kind = 0; kind < kTransitionKindCount; ++kind)
            if (ImGui::Selectable(transitionTypeName(kind), t.type == kind)) {
                pushUndo();
                t.type = kind;
                playback.previewDirty = true;
            }
        ImGui::EndCombo();
    }

    // The floor of 2 also covers a one-frame clip. It keeps top from falling below the lower
    // bound, which std::clamp(duration, 2, top) relies on.
    const int top = static_cast<int>(std::clamp<int64_t>(shorter, 2, INT_MAX));
    int duration = static_cast<int>(std::clamp<int64_t>(t.duration, 0, INT_MAX));
    ImGui::BeginDisabled(overlap);
    paneWidth(40);
    const int durationBefore = duration;
    bool durationChanged = ImGui::DragInt("Duration", &duration, 0.5f, 2, top, "%d frames");
    durationChanged |= typeNumberOnDoubleClick(duration, durationBefore);
    if (ImGui::IsItemActivated()) pushUndo();
    if (durationChanged) {
        // ImGui does not hold a number typed into a drag box to its range, so the limits are
        // applied again: with top at 40, a typed 90 is stored as 40 and a typed 0 as 2.
        t.duration = std::clamp(duration, 2, top);
        playback.previewDirty = true;
    }
    ImGui::EndDisabled();
    ImGui::SameLine();
    // Read from t after the write above, so the seconds follow the drag in the same draw. 50
    // frames at 25 fps show as 2.00s.
    ImGui::TextColored(kGrey, "%.2fs", static_cast<double>(t.duration) / fps);
    if (overlap) ImGui::TextColored(kGrey, "Runs while the two clips overlap: move or trim them to change it");

    paneWidth(40);
    if (ImGui::BeginCombo("Easing", easeKindName(t.ease))) {
        for (int e = 0; e < kTransitionEasings; ++e)
            if (ImGui::Selectable(easeKindName(static_cast<EaseKind>(e)), t.ease == e)) {
                pushUndo();
                t.ease = static_cast<EaseKind>(e);
                playback.previewDirty = true;
            }
        ImGui::EndCombo();
    }

    if (t.type == kTransitionDip) {
        float colour[3] = {t.color[0], t.color[1], t.color[2]};
        paneWidth(40);
        const bool changed = ImGui::ColorEdit3("Colour", colour);
        if (ImGui::IsItemActivated()) pushUndo();
        if (changed) {
            t.color = {colour[0], colour[1], colour[2]};
            playback.previewDirty = true;
        }
    }
    if (usesDirection(t.type)) {
        float angle = t.angle;
        paneWidth(40);
        const float before = angle;
        bool changed = ImGui::SliderFloat("Direction", &angle, -180.0f, 180.0f, "%.0f deg");
        changed |= typeNumberOnDoubleClick(angle, before);
        // A slider can jump to the mouse in the frame of the press itself. The widget changed the
        // copy, so t.angle still has its old value when the step is taken here; the write has to
        // stay below.
        if (ImGui::IsItemActivated()) pushUndo();
        if (changed) {
            t.angle = angle;
            playback.previewDirty = true;
        }
        // Degrees on the slider's own scale. Down is +90 and Up is -90, so positive angles turn
        // clockwise on the screen.
        const struct {
            const char* label;
            float angle;
        } directions[] = {{"Left", 180.0f}, {"Right", 0.0f}, {"Up", -90.0f}, {"Down", 90.0f}};
        for (size_t i = 0; i < 4; ++i) {
            if (i > 0) ImGui::SameLine();
            if (ImGui::SmallButton(directions[i].label)) {
                t.angle = directions[i].angle;
                playback.previewDirty = true;
            }
        }
    }
    if (t.type == kTransitionWipe || t.type == kTransitionIris) {
        float softness = t.softness;
        paneWidth(40);
        const float before = softness;
        bool changed = ImGui::SliderFloat("Softness", &softness, 0.0f, 0.5f, "%.2f");
        changed |= typeNumberOnDoubleClick(softness, before);
        if (ImGui::IsItemActivated()) pushUndo();
        if (changed) {
            t.softness = softness;
            playback.previewDirty = true;
        }
    }
    if (t.type == kTransitionIris || t.type == kTransitionZoom) {
        // SliderFloat2 needs two floats side by side, so cx and cy pass through an array and are
        // written back together.
        float centre[2] = {t.cx, t.cy};
        paneWidth(40);
        const float before[2] = {centre[0], centre[1]};
        bool changed = ImGui::SliderFloat2("Centre", centre, 0.0f, 1.0f, "%.2f");
        changed |= typeNumberOnDoubleClick(centre, before);
        if (ImGui::IsItemActivated()) pushUndo();
        if (changed) {
            t.cx = centre[0];
            t.cy = centre[1];
            playback.previewDirty = true;
        }
        if (t.type == kTransitionIris && ImGui::Checkbox("Closing iris", &t.reverse)) playback.previewDirty = true;
    }

    ImGui::Spacing();
    if (ImGui::Button("Preview transition", ImVec2(-1, 0)) && hasB) {
        int64_t from = bStart, to = bStart;
        timeline.transitionSpan(t, from, to);
        // Starts ten frames before the span, but not before frame 0: a span from 100 plays from
        // 90, one from 4 plays from 0.
        playhead = std::max<int64_t>(0, from - 10);
        playback.playInOut = false;
        setPlaySpeed(1);
    }
    if (ImGui::Button("Delete transition", ImVec2(-1, 0))) {
        pushUndo();
        // Nothing reads t after this call, since it may refer to the entry being removed. The
        // selection is reset so that it doesn't keep the deleted id.
        timeline.removeTransition(t.id);
        selectedTransition = 0;
    }
}
