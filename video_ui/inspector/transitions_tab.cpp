// The Transitions tab: the transition kinds as drag sources for the seams of
// the track area, the start / end buttons for the one selected clip, the
// length given to new transitions, and the transitions of the timeline.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include <imgui.h>

#include "video_ui/inspector/inspector_tabs.h"
#include "video_ui/video_mode.h"
#include "video_ui/control_kit.h"

namespace {

constexpr ImVec4 kGrey{0.6f, 0.6f, 0.6f, 1.0f};

// The pointer belongs to the clip's own string, so use it at once and don't keep it over a change
// to the clips. An id that finds no clip gives "?".
const char* clipName(const Timeline& timeline, int32_t id) {
    const Clip* clip = timeline.findClip(id);
    return clip ? clip->name.c_str() : "?";
}

}  // namespace

void VideoMode::transitionLibrary() {
    ImGui::TextWrapped("Drag a transition onto a seam, or select a clip and use the buttons. A seam is a cut between "
                       "two touching clips on one layer, or two clips on different layers that touch or overlap in "
                       "time.");

    // A setting below 1 means one second of frames, so 29.97 fps shows 30. The setting itself is
    // not written until the drag changes.
    const int64_t shownLength = defaultTransitionFrames >= 1 ? defaultTransitionFrames : std::llround(timeline.fps());
    int length = static_cast<int>(std::clamp<int64_t>(shownLength, 0, INT_MAX));
    paneWidth(40);
    if (ImGui::DragInt("Length", &length, 0.5f, 2, 600, "%d frames")) defaultTransitionFrames = length;

    // The buttons add at an edge of a picture clip that can take a transition.
    const Clip* target = nullptr;
    // The target needs exactly one selected clip that is not an adjustment, audio or caption clip.
    // Otherwise the rows have no buttons and the hint below them appears.
    if (selection.size() == 1) {
        const Clip* clip = timeline.findClip(selection[0]);
        if (clip && !clip->adjustment && !clip->audio && !clip->caption) target = clip;
    }
    // The buttons in the loop can change the timeline, so the id and name are copied first. From
    // here on target is tested for null but not followed.
    const int targetId = target ? target->id : 0;
    const std::string targetName = target ? target->name : std::string();

    for (int kind = 0; kind < kTransitionKindCount; ++kind) {
        // Every row has buttons labelled "start" and "end"; the pushed id keeps ImGui from taking
        // them for the same button.
        ImGui::PushID(kind);
        const char* name = transitionTypeName(kind);
        // 92 pixels are left for the two buttons. In a narrow pane the rest could reach zero,
        // which Selectable reads as "use the full width", hence the minimum of 1 below.
        const float width = ImGui::GetContentRegionAvail().x - (target ? 92.0f : 0.0f);
        ImGui::Selectable(name, false, 0, ImVec2(std::max(1.0f, width), 0));
        if (ImGui::BeginDragDropSource(ImGuiDragDropFlags_SourceAllowNullID)) {
            const int32_t payload = kind;
            // ImGui copies the payload, so a local is enough. A drop target has to ask for the
            // same type name and read an int32_t.
            ImGui::SetDragDropPayload("OX_TRANS", &payload, sizeof payload);
            ImGui::TextUnformatted(name);
            ImGui::TextColored(kGrey, "drop on a cut or an overlap");
            ImGui::EndDragDropSource();
        } else if (ImGui::IsItemHovered()) {
            ImGui::SetTooltip("%s\nDrag onto a cut in the timeline", name);
        }
        if (target) {
            ImGui::SameLine();
            if (ImGui::SmallButton("start")) addTransitionAtClipEdge(targetId, true, kind);
            if (ImGui::IsItemHovered()) ImGui::SetTooltip("Add at the start of %s", targetName.c_str());
            ImGui::SameLine();
            if (ImGui::SmallButton("end")) addTransitionAtClipEdge(targetId, false, kind);
            if (ImGui::IsItemHovered()) ImGui::SetTooltip("Add at the end of %s", targetName.c_str());
        }
        ImGui::PopID();
    }
    if (!target) ImGui::TextColored(kGrey, "Select a clip for start / end buttons.");

    ImGui::SeparatorText("In this timeline");
    if (timeline.transitions.empty()) {
        ImGui::TextColored(kGrey, "No transitions yet");
        return;
    }
    // The list is read by index: a click changes the selection only.
    for (size_t i = 0; i < timeline.transitions.size(); ++i) {
        const Transition& t = timeline.transitions[i];
        char label[512];
        // ImGui hides the text after ## but uses it for the id, so two transitions of one kind
        // between clips of the same names stay separate rows.
        std::snprintf(label, sizeof label, "%s: %s > %s##tr%d", transitionTypeName(t.type),
                      clipName(timeline, t.a), clipName(timeline, t.b), t.id);
        if (ImGui::Selectable(label, selectedTransition == t.id)) {
            selectedTransition = t.id;
            // The clip selection is emptied so the transition alone is selected, then its tab is
            // requested. If its second clip can't be found, the playhead stays where it is.
            selection.clear();
            inspectorState.inspectorTabRequest = kTabTransition;
            if (const Clip* b = timeline.findClip(t.b)) seek(b->start, false);
        }
    }
}
