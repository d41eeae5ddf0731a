// The timeline window: the video editor's main surface, filling the rectangle
// the App's layout gives it, with the tool bar on top and the track area and
// the inspector side by side below; the editor's floating windows follow it.
#include <algorithm>

#include <imgui.h>

#include "video_ui/video_mode.h"

void VideoMode::drawTimelineWindow(ImVec2 pos, ImVec2 size) {
    ImGui::SetNextWindowPos(pos);
    ImGui::SetNextWindowSize(size);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(6, 4));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(5, 4));
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(6, 3));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, 0xFF141414);
    ImGui::PushStyleColor(ImGuiCol_FrameBg, 0xFF282828);
    ImGui::PushStyleColor(ImGuiCol_Button, 0xFF303030);
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, 0xFF464646);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoScrollbar |
                                   ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoSavedSettings |
                                   ImGuiWindowFlags_NoBringToFrontOnFocus;
    if (ImGui::Begin("##timeline", nullptr, flags)) {
        // Still hovered while one of its items is held (a clip or link
        // drag), so that the undo keys then step the timeline.
        timelineWindow.timelineHovered =
            ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows | ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
        // A clip or transition selection replaces a layer selection.
        if (!selection.empty() || selectedTransition != 0) selectedTrackId = 0;

        drawCompositionBar();
        drawTransport();

        const float inspectorWidth = std::min(size.x * 0.32f, 360.0f);
        const ImVec2 avail = ImGui::GetContentRegionAvail();
        if (ImGui::BeginChild("##tracks", ImVec2(avail.x - inspectorWidth - 6, avail.y), false,
                              ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse))
            drawTracks(ImGui::GetCursorScreenPos(), ImGui::GetContentRegionAvail());
        ImGui::EndChild();
        ImGui::SameLine();
        if (ImGui::BeginChild("##inspector", ImVec2(inspectorWidth, avail.y), true)) drawInspector();
        ImGui::EndChild();
        timelineShortcuts();  // inside the window, after the inspector
    } else {
        timelineWindow.timelineHovered = false;
    }
    ImGui::End();
    ImGui::PopStyleColor(4);
    ImGui::PopStyleVar(3);

    // The editor's floating windows, outside the timeline window; the speech,
    // motion-graphics and composition windows follow the caption style.
    drawCaptionStyleWindow();
    drawTranscribe();
    drawGfxEditor();
    drawCompositionWindows();
}
