// Moving about the track area: the edge auto-scroll while something is
// dragged, the playhead follow when stopped and while playing, the hover tooltip and resize cursor of clips,
// the wheel (zoom about the mouse, Shift scrolls, over the headers or with
// Alt the rows scroll) and the two scroll bars. Only view fields change here.
#include <algorithm>

#include <imgui.h>

#include "timeline/keys/timecode.h"
#include "video_ui/video_mode.h"

namespace {

// The geometry with the view as it stands now, after earlier steps of the
// frame moved it.
TrackGeometry current(const TrackGeometry& g, float scroll, float scrollY, float zoom) {
    TrackGeometry now = g;
    now.scroll = scroll;
    now.scrollY = scrollY;
    now.zoom = zoom;
    return now;
}

// The left and top edges count as inside, the right and bottom edges do not, so areas that share a
// border cannot both claim the mouse.
bool inside(ImVec2 p, float x0, float y0, float x1, float y1) { return p.x >= x0 && p.x < x1 && p.y >= y0 && p.y < y1; }

}  // namespace

// Scrolls for a running drag first, then follows a stopped playhead. lastPlayhead tells a moved
// playhead from a resting one; without that test the view would be pulled back whenever the user
// scrolled away from the playhead.
void VideoMode::edgeScrollAndFollow(const TrackGeometry& g) {
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    if (timelineWindow.dragMode != 0 || timelineWindow.linkDragTrack != 0 || ImGui::GetDragDropPayload() != nullptr) {
        timelineWindow.scroll =
            edgeScrollX(current(g, timelineWindow.scroll, timelineWindow.scrollY, timelineWindow.zoomPxPerFrame),
                        mouse.x, timelineWindow.linkDragTrack != 0);
        // The geometry is built again for this call, so it already holds the horizontal scroll
        // written just above.
        if (g.vScroll && (timelineWindow.dragMode == 2 || timelineWindow.dragMode == 7 ||
                          timelineWindow.linkDragTrack != 0 || timelineWindow.trackDrag != 0))
            timelineWindow.scrollY = edgeScrollY(
                current(g, timelineWindow.scroll, timelineWindow.scrollY, timelineWindow.zoomPxPerFrame), mouse.y);
    }
    if (playhead != timelineWindow.lastPlayhead && timelineWindow.dragMode == 0 && !playback.playing)
        timelineWindow.scroll = followStopped(
            current(g, timelineWindow.scroll, timelineWindow.scrollY, timelineWindow.zoomPxPerFrame), playhead);
    // Stored even when the follow was skipped. A playhead that went from 100 to 180 during a drag
    // counts as seen, so releasing the mouse causes no late jump.
    timelineWindow.lastPlayhead = playhead;
}

void VideoMode::clipHover(const TrackGeometry& g) {
    if (timelineWindow.lanesHovered && timelineWindow.tool == 0 && timelineWindow.dragMode == 0 &&
        timelineWindow.linkDragTrack == 0 && timelineWindow.trackDrag == 0) {
        const TrackGeometry now =
            current(g, timelineWindow.scroll, timelineWindow.scrollY, timelineWindow.zoomPxPerFrame);
        const ImGuiIO& io = ImGui::GetIO();
        const ImVec2 mouse = io.MousePos;
        if (const Clip* clip = clipAt(timeline, now.trackAt(mouse.y), now.frameAt(mouse.x))) {
            const float xs = now.x(clip->start), xe = now.x(clip->start + clip->length);
            // Within 7 pixels of an end the resize cursor shows, further in the tooltip: for a
            // clip drawn from x 100 to 200, 107 to 193 gives the tooltip and 104 the cursor. Clips
            // up to 16 pixels wide have too little room for these zones and get the tooltip, as
            // does any clip while Ctrl is held.
            if ((mouse.x - xs >= 7 && xe - mouse.x >= 7) || xe - xs <= 16 || io.KeyCtrl) {
                const double fps = timeline.fps();
                const std::string in = formatTimecode(clip->start, fps);
                const std::string length = formatTimecode(clip->length, fps);
                if (clip->caption)
                    ImGui::SetTooltip("%s\nin %s  length %s", clip->text.c_str(), in.c_str(), length.c_str());
                else
                    ImGui::SetTooltip("%s\nin %s  length %s%s", clip->name.c_str(), in.c_str(), length.c_str(),
                                      io.KeyCtrl ? "\nCtrl+drag: reorder (insert between clips, also on another layer)"
                                                 : "");
            } else {
                ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
            }
        }
    }
    // The hover test above requires dragMode 0, so during these two drags the cursor has to be
    // requested here. ImGui forgets the request every frame.
    if (timelineWindow.dragMode == 3 || timelineWindow.dragMode == 4) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
}

void VideoMode::applyWheel(const TrackGeometry& g) {
    const ImGuiIO& io = ImGui::GetIO();
    const float wheel = io.MouseWheel;
    if (wheel == 0) return;
    const ImVec2 mouse = io.MousePos;
    // Without this flag the window would not count as hovered while a held item is active, and the
    // wheel would do nothing over the headers and the ruler.
    const bool windowHovered = ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
    const bool overHeaders = windowHovered && inside(mouse, g.x0, g.top, g.headerRight, g.bottom);
    const bool overRuler = windowHovered && inside(mouse, g.headerRight, g.y0, g.lanesRight, g.top);
    // Tested first, so Alt wins over Shift. With vScroll off, Alt over the lanes falls through to
    // the zoom or Shift scroll below.
    if (g.vScroll && (overHeaders || (timelineWindow.lanesHovered && io.KeyAlt))) {
        timelineWindow.scrollY -= wheel * g.rowH;
    } else if (timelineWindow.lanesHovered || overRuler) {
        if (io.KeyShift) {
            timelineWindow.scroll -= wheel * 80;
        } else {
            const ZoomScroll z =
                wheelZoom(timelineWindow.zoomPxPerFrame, timelineWindow.scroll, mouse.x, g.headerRight, wheel);
            timelineWindow.zoomPxPerFrame = z.zoom;
            timelineWindow.scroll = z.scroll;
        }
    }
}

void VideoMode::drawScrollBars(const TrackGeometry& g) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImGuiIO& io = ImGui::GetIO();
    // At least 1, since the width is a divisor below and ImGui asserts on an InvisibleButton of
    // zero size.
    const float laneW = std::max(g.laneW, 1.0f);

    const float cw = contentWidth(timeline.frameRate, timelineLength(timeline), timelineWindow.zoomPxPerFrame, g.laneW);
    const float barTop = g.y0 + g.h - kHScrollBarHeight;
    dl->AddRectFilled(ImVec2(g.headerRight, barTop), ImVec2(g.lanesRight, g.y0 + g.h), 0xFF1E1E1E);
    const Thumb hThumb = scrollThumb(g.headerRight, g.laneW, cw, timelineWindow.scroll, 30);
    ImGui::SetCursorScreenPos(ImVec2(g.headerRight, barTop));
    ImGui::InvisibleButton("##hsb", ImVec2(laneW, kHScrollBarHeight));
    const bool hHeld = ImGui::IsItemActive();
    // The button covers the whole bar, so a drag may start beside the thumb; it moves the view by
    // the mouse's movement, without a jump. With 5000 pixels of content in lanes of 1000, 10 mouse
    // pixels scroll 50.
    if (hHeld) timelineWindow.scroll += cw * io.MouseDelta.x / laneW;
    dl->AddRectFilled(ImVec2(hThumb.pos, barTop + 2), ImVec2(hThumb.pos + hThumb.size, barTop + 10),
                      hHeld ? 0xFF969696 : 0xFF5A5A5A, 4.0f);
    // The inner max keeps the upper bound at 0 when the content is narrower than the lanes;
    // std::clamp must not get an upper bound below the lower one.
    timelineWindow.scroll = std::clamp(timelineWindow.scroll, 0.0f, std::max(cw - g.laneW, 0.0f));

    if (g.vScroll) {
        dl->AddRectFilled(ImVec2(g.lanesRight, g.top), ImVec2(g.lanesRight + kVScrollBarWidth, g.top + g.avail),
                          0xFF1E1E1E);
        const Thumb vThumb = scrollThumb(g.top, g.avail, g.totalH, timelineWindow.scrollY, 24);
        ImGui::SetCursorScreenPos(ImVec2(g.lanesRight, g.top));
        ImGui::InvisibleButton("##vsb", ImVec2(kVScrollBarWidth, std::max(g.avail, 1.0f)));
        const bool vHeld = ImGui::IsItemActive();
        if (vHeld) timelineWindow.scrollY += g.totalH * io.MouseDelta.y / g.avail;
        dl->AddRectFilled(ImVec2(g.lanesRight + 2, vThumb.pos), ImVec2(g.lanesRight + 8, vThumb.pos + vThumb.size),
                          vHeld ? 0xFF969696 : 0xFF5A5A5A, 4.0f);
        // Counts on totalH being at least avail whenever vScroll is set, because std::clamp needs
        // its bounds in order.
        timelineWindow.scrollY = std::clamp(timelineWindow.scrollY, 0.0f, g.totalH - g.avail);
    }

    // Comes after the clamp and starts from the scroll a bar drag left in this frame. The result
    // is not limited again until the next call.
    if (playback.playing)
        timelineWindow.scroll = followPlaying(
            current(g, timelineWindow.scroll, timelineWindow.scrollY, timelineWindow.zoomPxPerFrame), playhead);
}
