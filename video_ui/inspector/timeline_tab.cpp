// The Timeline tab: the name, picture size and frame rate of the timeline
// being edited, the track area's magnet settings, its markers, and the button
// that closes the video timeline.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include <imgui.h>

#include "platform/text_trim.h"
#include "timeline/keys/timecode.h"
#include "video_ui/inspector/timeline_settings.h"
#include "video_ui/video_mode.h"
#include "video_ui/control_kit.h"
#include "video_ui/number_fields.h"

namespace {

constexpr ImVec4 kGrey{0.6f, 0.6f, 0.6f, 1.0f};
// Names are edited in fields of this many bytes; a longer name is cut at a
// character boundary, so a name never holds half a character.
constexpr size_t kNameBytes = 127;

// A name field over a copy of at most kNameBytes bytes of the text; an edit
// writes the field back. True when it did.
bool nameField(const char* label, std::string& name) {
    char buffer[kNameBytes + 1];
    const std::string shown = utf8Prefix(name, kNameBytes);
    std::memcpy(buffer, shown.data(), shown.size());
    buffer[shown.size()] = '\0';
    if (!ImGui::InputText(label, buffer, sizeof buffer)) return false;
    name = utf8Prefix(buffer, kNameBytes);
    return true;
}

std::function<void()> closeTimelineTask(VideoMode& vm) {
    return [&vm] { vm.closeTimeline(); };
}

}  // namespace

void VideoMode::inspectorTimeline() {
    paneWidth(40);
    nameField("Name", timeline.name);

    char closed[64];
    std::snprintf(closed, sizeof closed, "%d x %d", timeline.width, timeline.height);
    paneWidth(40);
    if (ImGui::BeginCombo("Resolution", closed)) {
        for (const ResolutionPreset& preset : resolutionPresets())
            if (ImGui::Selectable(preset.label, preset.width == timeline.width && preset.height == timeline.height)) {
                pushUndo();
                timeline.width = preset.width;
                timeline.height = preset.height;
            }
        ImGui::EndCombo();
    }

    // The pair follows the timeline while nothing is being edited and keeps
    // what is typed while a field is; leaving it applies the numbers.
    if (!ImGui::IsAnyItemActive() || inspectorState.customSize[0] == 0) {
        inspectorState.customSize[0] = timeline.width;
        inspectorState.customSize[1] = timeline.height;
    }
    paneWidth(40);
    ImGui::InputInt2("Custom", inspectorState.customSize);
    if (ImGui::IsItemDeactivatedAfterEdit()) {
        pushUndo();
        timeline.width = customSizeSide(inspectorState.customSize[0]);
        timeline.height = customSizeSide(inspectorState.customSize[1]);
    }

    const FrameRate rate = timeline.frameRate;
    std::snprintf(closed, sizeof closed, "%.3f", frameRateValue(rate.num, rate.den));
    paneWidth(40);
    if (ImGui::BeginCombo("Frame rate", closed)) {
        for (const FrameRatePreset& preset : frameRatePresets())
            if (ImGui::Selectable(preset.label, preset.num == rate.num && preset.den == rate.den)) {
                pushUndo();
                rescaleFps(preset.num, preset.den);
            }
        ImGui::EndCombo();
    }
    itemTooltip("Changing the frame rate keeps clip durations in seconds");

    ImGui::SeparatorText("Snapping (magnet)");
    ImGui::Checkbox("Magnet on", &timelineWindow.magnet);
    paneWidth(40);
    const float snapBefore = timelineWindow.snapReachPx;
    ImGui::SliderFloat("Snap distance", &timelineWindow.snapReachPx, 2, 30, "%.0f px");
    typeNumberOnDoubleClick(timelineWindow.snapReachPx, snapBefore);
    paneWidth(40);
    ImGui::InputInt("Grid (frames)", &timelineWindow.gridFrames, 1, 100);
    itemTooltip("0 = off. Otherwise moves / trims snap to multiples of this many frames when no edge is near");
    timelineWindow.gridFrames = clampGridFrames(timelineWindow.gridFrames);

    ImGui::SeparatorText("Markers");
    const double fps = timeline.fps();
    for (size_t i = 0; i < timeline.markers.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        Marker& marker = timeline.markers[i];
        if (ImGui::SmallButton(formatTimecode(marker.f, fps).c_str())) {
            stopPlayback();
            seek(marker.f, false);
        }
        ImGui::SameLine();
        ImGui::SetNextItemWidth(std::max(40.0f, ImGui::GetContentRegionAvail().x - 30.0f));
        nameField("##mn", marker.name);
        ImGui::SameLine();
        const bool remove = ImGui::SmallButton("x");
        ImGui::PopID();
        if (remove) {
            timeline.markers.erase(timeline.markers.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    if (timeline.markers.empty()) ImGui::TextColored(kGrey, "Press M to add a marker at the playhead");

    ImGui::SeparatorText("Timeline");
    if (ImGui::Button("Close timeline (back to stills)", ImVec2(-1, 0))) {
        if (closeTimelineGuard) closeTimelineGuard(closeTimelineTask(*this));
        else if (dialogRunner) dialogRunner(closeTimelineTask(*this));
        else closeTimeline();
    }
}
