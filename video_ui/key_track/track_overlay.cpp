// Over the viewer while the Key & Track tab shows: the corner-pin frame and
// its handles, the tracker boxes with their search areas and tracked paths,
// their drags, and the key colour pick.
#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "gfx_ui/tracking/key_pick.h"
#include "render/vector/graphics_renderer.h"
#include "render/video_compositor.h"
#include "timeline/clip_transform.h"
#include "video_ui/video_mode.h"

namespace {

// Draws the viewer controls of one clip and applies mouse input to them in the same pass. The
// corner pin comes first; after it, either the tracker boxes or the colour pick runs, since a
// pending pick replaces the boxes. A drag lives in trackerUi between calls: the press stores a
// handle number and a grab offset, later calls move the value, and release sets the number back to
// 0. Pins and trackers share that one number, so two handles can't be held at once. The result
// tells the caller whether the overlay used the mouse.
const ImU32 kPointColours[4] = {IM_COL32(255, 80, 200, 255), IM_COL32(80, 220, 255, 255),
                                IM_COL32(120, 255, 120, 255), IM_COL32(255, 220, 80, 255)};
const char* const kPointLabels[4] = {"A", "B", "C", "D"};

// Clears the old alpha bits before the new ones are put in, so the two don't mix. alpha must be 0
// to 255, as higher bits are shifted out: 256 would come out as 0, fully transparent.
ImU32 withAlpha(ImU32 colour, int alpha) {
    return (colour & ~IM_COL32_A_MASK) | (static_cast<ImU32>(alpha) << IM_COL32_A_SHIFT);
}

}  // namespace

bool VideoMode::trackOverlay(ImDrawList* dl, Clip& clip, const Mat2D& pictureToCanvas,
                             const CanvasToScreen& canvasToScreen, float mouseX, float mouseY, bool hovered,
                             bool clicked) {
    if (!inspectorState.keyTrackTabShown || clip.adjustment) {
        // Leaving the tab drops a pending pick, so that a viewer click made after coming back
        // doesn't key a colour unexpectedly.
        trackerUi.pickingKeyColour = false;
        return false;
    }
    const int64_t f = clipFrameAtPlayhead(clip);
    bool used = false;
    // Pin handles are hit-tested in screen pixels, which keeps their reach the same at any zoom,
    // while the drag itself is worked out in canvas units.
    const ImVec2 mouseScreen = canvasToScreen(mouseX, mouseY);
    const bool leftDown = ImGui::IsMouseDown(ImGuiMouseButton_Left);

    if (clip.pinOn) {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        cornerPinBox(timeline, clip, f, x0, y0, x1, y1);
        const Mat2D M = clipWorldMatrix(timeline, clip, static_cast<double>(clip.start + f));
        // The corners run round the box, so the closed outline doesn't cross itself. Corner j
        // keeps its x offset in pin[j * 2] and its y offset in pin[j * 2 + 1]: corner 2, at (x1,
        // y1), uses 4 and 5.
        const float rx[4] = {x0, x1, x1, x0}, ry[4] = {y0, y0, y1, y1};
        ImVec2 base[4], screen[4];
        for (int j = 0; j < 4; ++j) {
            // base is where the corner lies without the pin. The pin offset is added after the
            // world matrix, in canvas units, so the clip's own rotation and scale don't act on it.
            base[j] = ImVec2(M.mapX(rx[j], ry[j]), M.mapY(rx[j], ry[j]));
            const float cx = base[j].x + clip.pin[static_cast<size_t>(j * 2)].valueAt(f);
            const float cy = base[j].y + clip.pin[static_cast<size_t>(j * 2 + 1)].valueAt(f);
            screen[j] = canvasToScreen(cx, cy);
        }
        const ImU32 pinColour = IM_COL32(255, 200, 60, 255);
        dl->AddPolyline(screen, 4, withAlpha(pinColour, 220), ImDrawFlags_Closed, 1.5f);
        for (int j = 0; j < 4; ++j) {
            const float d = std::hypot(mouseScreen.x - screen[j].x, mouseScreen.y - screen[j].y);
            const bool near = d < 8;
            dl->AddRectFilled(ImVec2(screen[j].x - 5, screen[j].y - 5), ImVec2(screen[j].x + 5, screen[j].y + 5),
                              near || trackerUi.trackHandleDrag == 10 + j ? pinColour : IM_COL32(255, 255, 255, 255));
            // When two corners overlap, the lower one takes the click: it sets the drag number,
            // and the later corners then fail this test.
            if (near && hovered && trackerUi.trackHandleDrag == 0) {
                ImGui::SetTooltip("Corner pin: drag the corner");
                used = true;
                if (clicked) {
                    trackerUi.trackHandleDrag = 10 + j;
                    const float cx = base[j].x + clip.pin[static_cast<size_t>(j * 2)].valueAt(f);
                    const float cy = base[j].y + clip.pin[static_cast<size_t>(j * 2 + 1)].valueAt(f);
                    // Keeps the distance from mouse to corner so that the corner doesn't jump to
                    // the pointer. Pressing at x 103 on a corner at 100 stores -3, and moving to
                    // 110 then puts the corner at 107.
                    trackerUi.trackGrab = {cx - mouseX, cy - mouseY};
                    // Taken once at the press, before the first write below, so the whole drag is
                    // undone in one step.
                    pushUndo();
                }
            }
        }
        if (trackerUi.trackHandleDrag >= 10) {
            if (!leftDown) {
                trackerUi.trackHandleDrag = 0;
            } else {
                const int j = std::clamp(trackerUi.trackHandleDrag - 10, 0, 3);
                // The wanted corner is mouse plus grab; taking base away turns it back into the
                // offset that the pin stores for frame f.
                clip.pin[static_cast<size_t>(j * 2)].setValueAt(f, mouseX + trackerUi.trackGrab[0] - base[j].x);
                clip.pin[static_cast<size_t>(j * 2 + 1)].setValueAt(f, mouseY + trackerUi.trackGrab[1] - base[j].y);
                playback.previewDirty = true;
            }
            // Ends the pass for the release frame too, so the mouse isn't also offered to a
            // tracker box or the colour pick under the corner.
            return true;
        }
    }
    // Graphics and comp clips get the corner pin but no tracker or colour pick. startTracking
    // refuses the same kinds.
    if (clip.gfx->kind != kGraphicsNone || clip.comp != 0) return used;

    // At least 1, because both are divisors below and a clip's source size may be 0.
    const float W = static_cast<float>(std::max(1, clip.srcW)), H = static_cast<float>(std::max(1, clip.srcH));
    const Mat2D inverse = pictureToCanvas.inverse();
    // The mouse as a fraction of the picture: 0 to 1 inside it, 0.5 and 0.5 at the centre. Track
    // points, box sizes and the colour pick use the same units, whatever the clip's transform.
    const float mu = inverse.mapX(mouseX, mouseY) / W, mv = inverse.mapY(mouseX, mouseY) / H;
    auto toScreen = [&](float u, float v) {
        return canvasToScreen(pictureToCanvas.mapX(u * W, v * H), pictureToCanvas.mapY(u * W, v * H));
    };

    if (!trackerUi.pickingKeyColour) {
        ClipTracker& t = clip.tracker;
        TrackSample* atFrame = nullptr;
        for (TrackSample& s : t.pts)
            if (s.frame == f) atFrame = &s;
        // The boxes show the tracked place when frame f has a sample, and the tracker's own px and
        // py otherwise. The drag below writes to whichever of the two was shown.
        std::array<float, 4> px = atFrame ? atFrame->x : t.px, py = atFrame ? atFrame->y : t.py;
        // size is a fraction of the picture height, so the width is scaled by H / W to keep the
        // box square in source pixels. At 1920 x 1080 a size of 0.1 gives by 0.05 and bx 0.028125,
        // both 54 pixels.
        const float by = t.size * 0.5f, bx = by * H / W;
        // search is a margin added outside each edge of the box, not a size of its own.
        const float sy = by + t.search, sx = sy * H / W;
        const int count = tracking::trackerPointCount(t.mode);
        if (t.pts.size() > 1)
            for (int i = 0; i < count; ++i) {
                std::vector<ImVec2> path;
                for (const TrackSample& s : t.pts)
                    path.push_back(toScreen(s.x[static_cast<size_t>(i)], s.y[static_cast<size_t>(i)]));
                dl->AddPolyline(path.data(), static_cast<int>(path.size()), withAlpha(kPointColours[i], 160), 0, 1.5f);
            }
        if (t.mode == 2) {
            ImVec2 quad[4];
            for (int i = 0; i < 4; ++i) quad[i] = toScreen(px[static_cast<size_t>(i)], py[static_cast<size_t>(i)]);
            dl->AddConvexPolyFilled(quad, 4, IM_COL32(120, 255, 120, 30));
            dl->AddPolyline(quad, 4, IM_COL32(120, 255, 120, 200), ImDrawFlags_Closed, 1.5f);
        }
        // One box: its edges, search area, centre cross and label, and the start of its drag.
        auto drawTrackerBox = [&](float x, float y, ImU32 colour, int id, const char* label) {
            // Each corner is mapped by itself, so the box turns and skews with the picture.
            const ImVec2 box[4] = {toScreen(x - bx, y - by), toScreen(x + bx, y - by), toScreen(x + bx, y + by),
                                   toScreen(x - bx, y + by)};
            const ImVec2 search[4] = {toScreen(x - sx, y - sy), toScreen(x + sx, y - sy), toScreen(x + sx, y + sy),
                                      toScreen(x - sx, y + sy)};
            // A wider dark line underneath keeps the coloured edge visible on a bright picture.
            for (int e = 0; e < 4; ++e) dl->AddLine(box[e], box[(e + 1) % 4], IM_COL32(0, 0, 0, 160), 3.0f);
            for (int e = 0; e < 4; ++e) dl->AddLine(box[e], box[(e + 1) % 4], colour, 1.5f);
            for (int e = 0; e < 4; ++e) dl->AddLine(search[e], search[(e + 1) % 4], withAlpha(colour, 112), 1.0f);
            const ImVec2 c = toScreen(x, y);
            dl->AddLine(ImVec2(c.x - 5, c.y), ImVec2(c.x + 5, c.y), colour, 1.0f);
            dl->AddLine(ImVec2(c.x, c.y - 5), ImVec2(c.x, c.y + 5), colour, 1.0f);
            dl->AddText(ImVec2(box[0].x, box[0].y - 15), colour, label);
            // Tested in picture fractions, where the box is upright even if it is drawn rotated.
            // The search area doesn't count as a hit.
            const bool inside = std::fabs(mu - x) <= bx && std::fabs(mv - y) <= by;
            if (hovered && inside && trackerUi.trackHandleDrag == 0) {
                ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeAll);
                used = true;
                // A running track can't be grabbed, since trackStep is storing samples meanwhile;
                // the cursor and the used flag still respond.
                if (clicked && !trackerUi.tracker.running) {
                    trackerUi.trackHandleDrag = id;
                    // Held in picture fractions here, unlike the canvas units of a corner's grab.
                    trackerUi.trackGrab = {x - mu, y - mv};
                    pushUndo();
                }
            }
        };
        for (int i = 0; i < count; ++i)
            drawTrackerBox(px[static_cast<size_t>(i)], py[static_cast<size_t>(i)], kPointColours[i], i + 1, kPointLabels[i]);
        if (trackerUi.trackHandleDrag >= 1 && trackerUi.trackHandleDrag <= 4) {
            used = true;
            if (!leftDown) {
                trackerUi.trackHandleDrag = 0;
            } else {
                const size_t i = static_cast<size_t>(trackerUi.trackHandleDrag - 1);
                // The drag may have pushed an undo step: find the sample again.
                TrackSample* sample = nullptr;
                for (TrackSample& s : clip.tracker.pts)
                    if (s.frame == f) sample = &s;
                // With a sample at this frame the drag corrects that sample alone; without one it
                // moves the starting position for a new track.
                float& x = sample ? sample->x[i] : clip.tracker.px[i];
                float& y = sample ? sample->y[i] : clip.tracker.py[i];
                x = mu + trackerUi.trackGrab[0];
                y = mv + trackerUi.trackGrab[1];
                playback.previewDirty = true;
            }
        }
        return used;
    }

    if (hovered) {
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        ImGui::SetTooltip("Click the colour to key  (right-click: cancel)");
    }
    // Cancelling doesn't depend on the mouse being over the viewer.
    if (ImGui::IsMouseClicked(ImGuiMouseButton_Right)) {
        trackerUi.pickingKeyColour = false;
        return used;
    }
    // A click beside the picture is ignored and leaves the pick pending.
    if (clicked && mu >= 0 && mu <= 1 && mv >= 0 && mv <= 1) {
        std::vector<uint8_t> pixels;
        int w = 0, h = 0;
        float rgb[3];
        // The average is taken only once the pixels have been read. If either step fails, the key
        // stays as it was and no undo step is made.
        if (previewCompositor.readClipPixels(clip.id, pixels, w, h, 2048) &&
            tracking::averagePickedColour(pixels, w, h, mu, mv, rgb)) {
            pushUndo();
            tracking::applyPickedKeyColour(clip.key, rgb);
            playback.previewDirty = true;
        }
        // A click inside the picture ends the pick even when no colour could be read.
        trackerUi.pickingKeyColour = false;
        used = true;
    }
    return used;
}
