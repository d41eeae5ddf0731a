/*
 * Lets the user draw, move and delete upright guides on the corrected picture and solves the lens
 * correction from them. Guides are stored in normalised source coordinates, while the mouse works
 * in normalised output coordinates, so LensModel translates between the two in both directions.
 * drawLensGuides draws the guides and then runs either the editing or the drawing mode, chosen by
 * lens.drawingGuides. A press, its drag and its release fall in different frames, so their state
 * lives in one static GuideEdit. The correction is solved again after a delete, a finished drag or
 * a new guide, not during the movement.
 */
#include "photo_ui/preview/lens_guides.h"

#include <algorithm>
#include <cmath>

#include "lens/auto_upright.h"
#include "lens/line_segments.h"

namespace {

// The three distances are in screen pixels, so grabbing feels the same at each zoom.
constexpr float kEndHitPixels = 10;
constexpr float kLineHitPixels = 6;
constexpr float kShortestGuidePixels = 12;

// What the guide editing keeps from one frame to the next (main thread only).
struct GuideEdit {
    // Indices are -1 when nothing is dragged.
    int endDrag = -1;   // guide whose end point is dragged
    int endIndex = 0;   // 0 first end, 1 second
    int wholeDrag = -1; // guide dragged as a whole
    // Mouse position at the press, in normalised output coordinates.
    float dragMouseU = 0, dragMouseV = 0;
    double dragEnds[4] = {0, 0, 0, 0};  // both ends in normalised output coordinates
    bool drawing = false;
    float drawStartU = 0, drawStartV = 0;
};

GuideEdit& guideEdit() {
    static GuideEdit edit;
    return edit;
}

// The window is the visible part of the picture: with u0 = 0.25, u1 = 0.75 and a rect from 100,
// 800 wide, u = 0.5 lands at 100 + 0.5 * 800 = 500.
ImVec2 toScreen(const FitRect& rect, const TexWindow& w, double u, double v) {
    return ImVec2(rect.x + static_cast<float>((u - w.u0) / (w.u1 - w.u0)) * rect.w,
                  rect.y + static_cast<float>((v - w.v0) / (w.v1 - w.v0)) * rect.h);
}

// The mouse in normalised output coordinates, clamped to the picture.
void mouseToPicture(const FitRect& rect, const TexWindow& w, float& u, float& v) {
    const ImVec2 m = ImGui::GetIO().MousePos;
    // The inverse of toScreen; the clamp holds a drag at the picture edge when the mouse leaves
    // it.
    u = std::clamp(w.u0 + (m.x - rect.x) / rect.w * (w.u1 - w.u0), 0.0f, 1.0f);
    v = std::clamp(w.v0 + (m.y - rect.y) / rect.h * (w.v1 - w.v0), 0.0f, 1.0f);
}

float distanceToSegment(ImVec2 p, ImVec2 a, ImVec2 b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length2 = dx * dx + dy * dy;
    // Position of the nearest point along the line, limited to its two ends below. A segment of
    // zero length takes t = 0, which gives the distance to a and avoids a division by zero.
    float t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
    t = std::clamp(t, 0.0f, 1.0f);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// False when the model has no source point for the position; su and sv are then left unwritten, so
// callers have to test the result. A point beyond the source edge is pulled onto it.
bool backToSource(const LensModel& model, double u, double v, float& su, float& sv) {
    double x = 0, y = 0;
    if (!model.outputToSource(u, v, 1, x, y)) return false;
    su = static_cast<float>(std::clamp(x, 0.0, 1.0));
    sv = static_cast<float>(std::clamp(y, 0.0, 1.0));
    return true;
}

// Closes the gap by shifting later guides down one place, so indices above the deleted one change.
void deleteGuide(LensCorrection& lens, int index) {
    for (int i = index; i + 1 < lens.guideCount; ++i)
        lens.guides[static_cast<size_t>(i)] = lens.guides[static_cast<size_t>(i + 1)];
    lens.guideCount = std::max(0, lens.guideCount - 1);
}

// IsWindowHovered excludes a mouse that is over another window lying on top of the picture.
bool mouseOverPicture(const FitRect& rect) {
    const ImVec2 m = ImGui::GetIO().MousePos;
    return ImGui::IsWindowHovered() && m.x >= rect.x && m.x < rect.x + rect.w && m.y >= rect.y &&
           m.y < rect.y + rect.h;
}

}  // namespace

// Removes the lens distortion from both ends, joins them by a straight line there and sends 25
// points of it through the perspective correction. An empty result means that an end could not be
// undistorted; a point the homography rejects is skipped, so there may also be fewer than 25.
std::vector<ImVec2> guidePolyline(const LensModel& model, const UprightGuide& guide, const FitRect& rect,
                                  const TexWindow& window) {
    std::vector<ImVec2> points;
    // The model works from the picture centre in units of the half diagonal; the last step of the
    // loop reverses this scaling.
    const double scaleX = model.width / model.halfDiagonal, scaleY = model.height / model.halfDiagonal;
    double ax, ay, bx, by;
    if (!model.undistortPoint((guide.x1 - 0.5) * scaleX, (guide.y1 - 0.5) * scaleY, ax, ay)) return points;
    if (!model.undistortPoint((guide.x2 - 0.5) * scaleX, (guide.y2 - 0.5) * scaleY, bx, by)) return points;
    for (int i = 0; i <= 24; ++i) {
        const double t = i / 24.0;
        double ox, oy;
        if (!model.applyHomography(ax + (bx - ax) * t, ay + (by - ay) * t, ox, oy)) continue;
        points.push_back(toScreen(rect, window, ox / scaleX + 0.5, oy / scaleY + 0.5));
    }
    return points;
}

void solveGuidedUpright(LensCorrection& lens, int imageWidth, int imageHeight) {
    // In other upright modes, or without guides, the correction values stay as they are; deleting
    // the last guide therefore keeps the last result.
    if (lens.upright != kUprightGuided || lens.guideCount < 1) return;
    std::vector<LineSegment> segments;
    for (int i = 0; i < lens.guideCount && i < kMaxUprightGuides; ++i) {
        const UprightGuide& g = lens.guides[static_cast<size_t>(i)];
        segments.push_back({g.x1, g.y1, g.x2, g.y2, 1.0, g.horizontal ? 2 : 1});
    }
    // Solved into locals so that a failing autoUpright leaves the current correction in place.
    float vertical = 0, horizontal = 0, rotate = 0;
    if (autoUpright(lens, std::max(1, imageWidth), std::max(1, imageHeight), segments, kUprightGuided, vertical,
                    horizontal, rotate, nullptr)) {
        lens.vertical = vertical;
        lens.horizontal = horizontal;
        lens.rotate = rotate;
    }
}

bool drawLensGuides(PreviewState& view, LensCorrection& lens, ImDrawList* dl, const FitRect& rect,
                    const TexWindow& window, int imageWidth, int imageHeight, bool& wantCrosshair) {
    GuideEdit& edit = guideEdit();
    // Built once per frame, so a correction solved further down shows in the next frame.
    const LensModel model = buildLensModel(lens, std::max(1, imageWidth), std::max(1, imageHeight));
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    const bool over = mouseOverPicture(rect);
    bool changed = false;
    // The count indexes the guides array from here on, so it is brought into range first.
    lens.guideCount = std::clamp(lens.guideCount, 0, kMaxUprightGuides);

    dl->PushClipRect(ImVec2(rect.x, rect.y), ImVec2(rect.x + rect.w, rect.y + rect.h), true);
    std::vector<std::vector<ImVec2>> lines;
    for (int i = 0; i < lens.guideCount; ++i) {
        const UprightGuide& g = lens.guides[static_cast<size_t>(i)];
        // Stored even when too short to draw, which keeps the index in lines equal to the guide's
        // index.
        lines.push_back(guidePolyline(model, g, rect, window));
        const std::vector<ImVec2>& pts = lines.back();
        if (pts.size() < 2) continue;
        const ImU32 colour = g.horizontal ? IM_COL32(80, 200, 80, 220) : IM_COL32(80, 140, 255, 220);
        dl->AddPolyline(pts.data(), static_cast<int>(pts.size()), colour, 0, 2.0f);
        // The dots sit on the first and last points, the same ones the end-point test uses.
        dl->AddCircleFilled(pts.front(), 5, colour);
        dl->AddCircleFilled(pts.back(), 5, colour);
    }

    view.guideHovered = false;
    if (!lens.drawingGuides) {
        edit.drawing = false;
        // Hit test: end points first (a later guide and a second end win), then lines.
        int hitEnd = -1, hitEndIndex = 0, hitLine = -1;
        for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
            const std::vector<ImVec2>& pts = lines[static_cast<size_t>(i)];
            if (pts.size() < 2) continue;
            for (int e = 0; e < 2; ++e) {
                const ImVec2 p = e == 0 ? pts.front() : pts.back();
                // The loop does not stop at a hit, which is how later ends replace earlier ones.
                if (std::hypot(p.x - mouse.x, p.y - mouse.y) <= kEndHitPixels) {
                    hitEnd = i;
                    hitEndIndex = e;
                }
            }
        }
        if (hitEnd < 0) {
            // Here the first guide within reach wins, unlike with the end points.
            for (int i = 0; i < static_cast<int>(lines.size()) && hitLine < 0; ++i) {
                const std::vector<ImVec2>& pts = lines[static_cast<size_t>(i)];
                for (size_t k = 0; k + 1 < pts.size(); ++k) {
                    if (distanceToSegment(mouse, pts[k], pts[k + 1]) <= kLineHitPixels) {
                        hitLine = i;
                        break;
                    }
                }
            }
        }
        // Read before a click can start a drag, so hovering and clicking below apply only while
        // none is running.
        const bool dragging = edit.endDrag >= 0 || edit.wholeDrag >= 0;
        // Stays set during a drag even when the mouse leaves the picture.
        view.guideHovered = ((hitEnd >= 0 || hitLine >= 0) && over) || dragging;

        if (over && !dragging && (hitEnd >= 0 || hitLine >= 0)) {
            if (hitEnd >= 0) {
                ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeAll);
                ImGui::SetTooltip("Drag to move the end point, right-click to delete the guide");
            } else {
                ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
                ImGui::SetTooltip("Drag to move the guide, right-click to delete it");
            }
            if (ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
                if (hitEnd >= 0) {
                    edit.endDrag = hitEnd;
                    edit.endIndex = hitEndIndex;
                } else {
                    const UprightGuide& g = lens.guides[static_cast<size_t>(hitLine)];
                    double* e = edit.dragEnds;
                    // Both ends need an output position, otherwise the drag does not start.
                    if (model.sourceToOutput(g.x1, g.y1, e[0], e[1]) && model.sourceToOutput(g.x2, g.y2, e[2], e[3])) {
                        edit.wholeDrag = hitLine;
                        mouseToPicture(rect, window, edit.dragMouseU, edit.dragMouseV);
                    }
                }
            } else if (ImGui::IsMouseClicked(ImGuiMouseButton_Right)) {
                // No drag is running at this point, so the shifted indices cannot leave one
                // pointing at the wrong guide.
                deleteGuide(lens, hitEnd >= 0 ? hitEnd : hitLine);
                solveGuidedUpright(lens, imageWidth, imageHeight);
                changed = true;
            }
        }

        if (edit.endDrag >= 0 || edit.wholeDrag >= 0) {
            if (ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
                float u = 0, v = 0;
                mouseToPicture(rect, window, u, v);
                // Checked against the count again because the drag index was stored in an earlier
                // frame and guides may have gone since.
                if (edit.endDrag >= 0 && edit.endDrag < lens.guideCount) {
                    UprightGuide& g = lens.guides[static_cast<size_t>(edit.endDrag)];
                    float su, sv;
                    // The end goes to the mouse position itself. Where the model finds no source
                    // point, it stays at its last place.
                    if (backToSource(model, u, v, su, sv)) {
                        (edit.endIndex == 0 ? g.x1 : g.x2) = su;
                        (edit.endIndex == 0 ? g.y1 : g.y2) = sv;
                        changed = true;
                    }
                } else if (edit.wholeDrag >= 0 && edit.wholeDrag < lens.guideCount) {
                    UprightGuide& g = lens.guides[static_cast<size_t>(edit.wholeDrag)];
                    // Movement since the press is added to the ends as they were then, so rounding
                    // does not build up: a press at u = 0.40 and a mouse now at 0.45 take an end
                    // from 0.30 to 0.35.
                    const double du = u - edit.dragMouseU, dv = v - edit.dragMouseV;
                    const double* e = edit.dragEnds;
                    float s1u, s1v, s2u, s2v;
                    // Both ends are converted before either is written, so a failure cannot move
                    // just one of them.
                    if (backToSource(model, e[0] + du, e[1] + dv, s1u, s1v) &&
                        backToSource(model, e[2] + du, e[3] + dv, s2u, s2v)) {
                        g.x1 = s1u, g.y1 = s1v, g.x2 = s2u, g.y2 = s2v;
                        changed = true;
                    }
                }
            } else {
                // The release solves the correction and reports a change even when the mouse has
                // not moved.
                edit.endDrag = edit.wholeDrag = -1;
                solveGuidedUpright(lens, imageWidth, imageHeight);
                changed = true;
            }
        }
    } else {
        // Entering the drawing mode drops a drag that was still running.
        edit.endDrag = edit.wholeDrag = -1;
        // With the array full the mode switches itself off, which also keeps the append below
        // within bounds.
        if (lens.guideCount > kMaxUprightGuides - 1) {
            lens.drawingGuides = false;
            edit.drawing = false;
        } else {
            // Outside the drawing mode wantCrosshair is not written and keeps the caller's value.
            if (over || edit.drawing) wantCrosshair = true;
            if (!edit.drawing && over && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
                edit.drawing = true;
                // The start is kept in picture coordinates, so it stays on its spot if the view
                // changes while drawing.
                mouseToPicture(rect, window, edit.drawStartU, edit.drawStartV);
            }
            if (edit.drawing) {
                float u = 0, v = 0;
                mouseToPicture(rect, window, u, v);
                const ImVec2 a = toScreen(rect, window, edit.drawStartU, edit.drawStartV);
                const ImVec2 b = toScreen(rect, window, u, v);
                dl->AddLine(a, b, IM_COL32(255, 200, 50, 200), 2.0f);
                if (!ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
                    edit.drawing = false;
                    float s1u, s1v, s2u, s2v;
                    // Measured on screen; a plain click or a tiny stroke adds no guide.
                    if (std::hypot(b.x - a.x, b.y - a.y) > kShortestGuidePixels &&
                        backToSource(model, edit.drawStartU, edit.drawStartV, s1u, s1v) &&
                        backToSource(model, u, v, s2u, s2v)) {
                        UprightGuide& g = lens.guides[static_cast<size_t>(lens.guideCount++)];
                        // The direction on screen decides the kind: 200 pixels across and 40 down
                        // is a horizontal guide, and a tie counts as vertical.
                        g = {s1u, s1v, s2u, s2v, std::abs(b.x - a.x) > std::abs(b.y - a.y), true};
                        // Only the off state switches to guided; in another upright mode the guide
                        // is stored and the solve below returns without effect.
                        if (lens.upright == kUprightOff) lens.upright = kUprightGuided;
                        solveGuidedUpright(lens, imageWidth, imageHeight);
                        changed = true;
                    }
                    // Holding Shift at the release keeps the mode on for another guide. Otherwise
                    // it ends, even if the stroke was too short.
                    if (!ImGui::GetIO().KeyShift) {
                        lens.drawingGuides = false;
                        wantCrosshair = false;
                    }
                }
            } else if (ImGui::IsMouseClicked(ImGuiMouseButton_Right)) {
                // A right-click leaves the mode while no line is being drawn.
                lens.drawingGuides = false;
                wantCrosshair = false;
            }
        }
    }
    // Matches the push near the top; an early return in between would leave the clip rectangle on
    // the list.
    dl->PopClipRect();
    return changed;
}
