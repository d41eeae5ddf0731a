// The interface of clip editing in the lanes: the mouse record of the
// frame, the press on the lanes button, the running drag and the preview of
// a reorder (a ghost of the clip, the insertion line and its tooltip).
#include <algorithm>

#include <imgui.h>

#include "timeline/keys/timecode.h"
#include "video_ui/video_mode.h"

namespace {

// Scales each colour channel by 1.3 with a ceiling of 255 (100 becomes 130, 200 becomes 255). The
// packed alpha is ignored: the ghost gets 150, so the lanes show through.
ImU32 brightened(uint32_t packed) {
    const auto channel = [&](int shift) {
        return std::min(255, static_cast<int>(static_cast<float>((packed >> shift) & 0xFF) * 1.3f));
    };
    return IM_COL32(channel(0), channel(8), channel(16), 150);
}

}  // namespace

LaneInput VideoMode::laneInput() const {
    const ImGuiIO& io = ImGui::GetIO();
    LaneInput in;
    in.x = io.MousePos.x;
    in.y = io.MousePos.y;
    in.pressed = ImGui::IsMouseClicked(ImGuiMouseButton_Left);
    in.down = ImGui::IsMouseDown(ImGuiMouseButton_Left);
    in.doubleClick = ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
    in.ctrl = io.KeyCtrl;
    in.shift = io.KeyShift;
    in.travelSq = io.MouseDragMaxDistanceSqr[ImGuiMouseButton_Left];
    return in;
}

// The hover test applies to the press alone. runClipDrag has none, so a drag goes on when the
// mouse leaves the lanes, and its release is still seen.
void VideoMode::runLanePress(const TrackGeometry& g) {
    if (!timelineWindow.lanesHovered) return;
    const LaneInput in = laneInput();
    if (in.pressed) lanePress(g, in);
}

// The drag is advanced first, so the preview drawn is this frame's; the clip is looked up
// afterwards because the update may have changed the timeline.
void VideoMode::runClipDrag(const TrackGeometry& g) {
    updateClipDrag(g, laneInput());
    if (!timelineWindow.reorderPreview.shown) return;
    const Clip* clip = timeline.findClip(timelineWindow.dragClip);
    if (!clip || timelineWindow.reorderPreview.target < 0 ||
        timelineWindow.reorderPreview.target >= static_cast<int>(timeline.tracks.size()))
        return;
    const Track& target = timeline.tracks[static_cast<size_t>(timelineWindow.reorderPreview.target)];
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    // The foreground list covers the whole screen, so drawing is confined to the lanes here. The
    // early returns all come before this push, which keeps it paired with the pop.
    dl->PushClipRect(ImVec2(g.headerRight, g.top), ImVec2(g.lanesRight, g.bottom), true);
    const float ry = g.rowTop(timelineWindow.reorderPreview.target);
    const float ix = g.x(timelineWindow.reorderPreview.frame);
    const float mouseX = ImGui::GetIO().MousePos.x;
    // The ghost follows the mouse unsnapped, while the line marks the actual insertion frame.
    // Grabbed 30 frames in at 2 pixels per frame, it starts 60 pixels left of the mouse.
    const float gx0 = mouseX - static_cast<float>(timelineWindow.dragGrab) * g.zoom;
    const float gx1 = gx0 + static_cast<float>(clip->length) * g.zoom;
    dl->AddRectFilled(ImVec2(gx0, ry + 3), ImVec2(gx1, ry + g.rowH - 4), brightened(clip->color), 3.0f);
    dl->AddRect(ImVec2(gx0, ry + 3), ImVec2(gx1, ry + g.rowH - 4), 0xC8FFFFFF, 3.0f, 0, 1.0f);
    const ImU32 line = 0xFFFFDC50;
    dl->AddLine(ImVec2(ix, ry - 2), ImVec2(ix, ry + g.rowH + 1), line, 3.0f);
    dl->AddTriangleFilled(ImVec2(ix - 6, ry - 3), ImVec2(ix + 6, ry - 3), ImVec2(ix, ry + 5), line);
    dl->AddTriangleFilled(ImVec2(ix - 6, ry + g.rowH + 2), ImVec2(ix + 6, ry + g.rowH + 2),
                          ImVec2(ix, ry + g.rowH - 6), line);
    dl->PopClipRect();
    ImGui::SetTooltip("Insert %s at %s on %s\n(clips after it move along)", clip->name.c_str(),
                      formatTimecode(timelineWindow.reorderPreview.frame, timeline.fps()).c_str(), target.name.c_str());
}
