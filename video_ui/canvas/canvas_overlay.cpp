// The canvas over the video preview: the guides, the gizmo of the one
// selected layer (move, text box width and height, rotate, scale) and the
// frame of a picture or video clip that can be dragged, with the drag rules
// every handle shares (one undo step once the pointer has moved more than
// one pixel, values written at the playhead frame).
#include <algorithm>
#include <cmath>

#include "render/text_layer/text_layer.h"
#include "render/vector/graphics_renderer.h"
#include "timeline/clip_transform.h"
#include "video_ui/canvas/canvas_frame.h"

namespace {

const ImU32 kBlue = IM_COL32(80, 170, 255, 230);
const ImU32 kBlueDim = IM_COL32(80, 170, 255, 110);
const ImU32 kMediaFrame = IM_COL32(80, 170, 255, 160);
constexpr float kPi = 3.1415927f;

float distance(ImVec2 a, ImVec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

ImVec2 middle(ImVec2 a, ImVec2 b) { return ImVec2((a.x + b.x) / 2, (a.y + b.y) / 2); }

// The one clip the gizmo acts on: the single selected clip, neither audio nor
// a caption, with the playhead inside it.
Clip* overlayClip(VideoMode& vm) {
    if (vm.selection.size() != 1) return nullptr;
    Clip* clip = vm.timeline.findClip(vm.selection[0]);
    if (!clip || clip->audio || clip->caption) return nullptr;
    // The end is exclusive, so on a clip's last cut the gizmo belongs to the clip that follows.
    if (vm.playhead < clip->start || vm.playhead >= clip->start + clip->length) return nullptr;
    return clip;
}

// The two drags that go through the magnet; only they keep snap lines and count as dragging for
// the distance overlay.
bool isMoveDrag(int32_t drag) { return drag == kDragMoveLayer || drag == kDragMoveMedia; }

// The move of a layer or media frame: the delta since the press through the
// magnet, then into the parent's space.
void applyMove(VideoMode& vm, Clip& clip, const CanvasFrame& frame) {
    // Measured from the press, not from the previous frame, so rounding never adds up and a
    // released snap returns exactly to the pointer.
    float dx = frame.mc.x - vm.canvasEdit.dragStartValues[2], dy = frame.mc.y - vm.canvasEdit.dragStartValues[3];
    snapMove(vm.canvasEdit.dragBounds, dx, dy, vm.canvasEdit.snapCandidates, vm.canvasEdit.canvasSnapReach, vm.guides,
             frame.shift, frame.ctrl, vm.canvasEdit.snapHitX, vm.canvasEdit.snapHitY);
    const Mat2D up = clipParentMatrix(vm.timeline, clip, static_cast<double>(vm.playhead)).inverse();
    // Only the linear part of the inverse is used, since a distance must not pick up the parent's
    // translation. Under a parent scaled by 2, a move of 100 canvas pixels becomes 50.
    const float ex = up.a * dx + up.c * dy, ey = up.b * dx + up.d * dy;
    if (vm.canvasEdit.canvasDrag == kDragMoveMedia) {
        // Media positions are fractions of the timeline's size: 96 pixels on a 1920 wide timeline
        // add 0.05. Graphics layers, further down, take the distance as it is.
        clip.params[kParamPosX].setValueAt(
            frame.f, vm.canvasEdit.dragStartValues[0] + ex / std::max<float>(vm.timeline.width, 1));
        clip.params[kParamPosY].setValueAt(
            frame.f, vm.canvasEdit.dragStartValues[1] + ey / std::max<float>(vm.timeline.height, 1));
        return;
    }
    GfxTransform& xf = clip.gfx.write().xf;
    xf.posX.setValueAt(frame.f, vm.canvasEdit.dragStartValues[0] + ex);
    xf.posY.setValueAt(frame.f, vm.canvasEdit.dragStartValues[1] + ey);
}

// Each case derives its result from the values stored at the press, so it can run every frame
// without the changes piling up. frame.M must already hold the layer's current matrix, because the
// anchor is placed with it.
void applyGizmoDrag(VideoMode& vm, Clip& clip, const CanvasFrame& frame) {
    const std::array<float, 8>& start = vm.canvasEdit.dragStartValues;
    const Graphics& g = *clip.gfx;
    const ImVec2 anchor = frame.screenOf(frame.M, g.xf.anchorX.valueAt(frame.f), g.xf.anchorY.valueAt(frame.f));
    switch (vm.canvasEdit.canvasDrag) {
        case kDragRotate: {
            // The angle the pointer has swept around the anchor since the press, taken on the
            // screen, in radians.
            const float turn =
                std::atan2(frame.mouse.y - anchor.y, frame.mouse.x - anchor.x) -
                std::atan2(vm.canvasEdit.dragStartMouse.y - anchor.y, vm.canvasEdit.dragStartMouse.x - anchor.x);
            float rotation = start[6] + turn * 180 / kPi;
            // Rounds the final rotation, not the sweep: a start of 10 degrees turned by 30 gives
            // 40 and lands on 45.
            if (frame.shift) rotation = std::round(rotation / 15) * 15;
            clip.gfx.write().xf.rotation.setValueAt(frame.f, rotation);
            break;
        }
        case kDragScale: {
            // Compares distances from the anchor: a press 50 pixels away and a pointer now at 100
            // double both scales. The floor of one pixel prevents a division by zero for a press
            // on the anchor.
            const float r =
                distance(frame.mouse, anchor) / std::max(distance(vm.canvasEdit.dragStartMouse, anchor), 1.0f);
            GfxTransform& xf = clip.gfx.write().xf;
            xf.scaleX.setValueAt(frame.f, r * start[7]);
            // Slot 5 holds the vertical scale for this drag only; for every other gizmo drag it
            // holds the box height.
            xf.scaleY.setValueAt(frame.f, r * start[5]);
            break;
        }
        case kDragBoxWidth:
        case kDragBoxHeight:
        case kDragBoxCorner: {
            const float dx = frame.mc.x - start[2], dy = frame.mc.y - start[3];
            // The matrix from the press is used because this drag moves the layer as it resizes
            // the box. As with a move, only the linear part applies to the distance.
            const Mat2D& inv = vm.canvasEdit.dragInverse;
            float lx = inv.a * dx + inv.c * dy, ly = inv.b * dx + inv.d * dy;
            if (vm.canvasEdit.canvasDrag == kDragBoxHeight) lx = 0;
            if (vm.canvasEdit.canvasDrag == kDragBoxWidth) ly = 0;
            // Neither side can be dragged below 16, so the box cannot collapse or turn inside out.
            const float w = std::max(start[4] + lx, 16.0f), h = std::max(start[5] + ly, 16.0f);
            // The anchor's place in the box moves with its size, so the left and
            // top edges stay where they were.
            const int k = std::clamp(g.text.boxAnchor, 0, 8);
            const Mat2D G = graphicsTransformAt(g, static_cast<double>(frame.f), vm.timeline.fps());
            // Widening from 200 to 300 shifts the position by 0 for a left anchor, 50 for a
            // centred one and 100 for a right one.
            const float ox = (w - start[4]) * static_cast<float>(k % 3) * 0.5f;
            const float oy = (h - start[5]) * static_cast<float>(k / 3) * 0.5f;
            // Everything needed from g has been read by now; write() may give the clip a separate
            // copy, and g would then still refer to the old graphics.
            Graphics& out = clip.gfx.write();
            out.text.boxW.setValueAt(frame.f, w);
            // A pure width drag sets no value for the height, so the height's own animation is
            // left alone.
            if (vm.canvasEdit.canvasDrag != kDragBoxWidth) out.text.boxH.setValueAt(frame.f, h);
            // The shift was measured along the box's own axes, so the layer's rotation and scale
            // are applied before it is added to the position.
            out.xf.posX.setValueAt(frame.f, start[0] + G.a * ox + G.c * oy);
            out.xf.posY.setValueAt(frame.f, start[1] + G.b * ox + G.d * oy);
            break;
        }
        default:
            break;
    }
}

// The box, anchor and handles of a text, shape or null layer; only the box
// and anchor, dimmed, while a mask or path of it is edited.
void drawGraphicsGizmo(VideoMode& vm, Clip& clip, CanvasFrame& frame, bool hasTarget) {
    const Graphics& g = *clip.gfx;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // A layer without bounds has nothing to take hold of, so not even the anchor is drawn.
    if (!graphicsBounds(g, static_cast<double>(frame.f), x0, y0, x1, y1, textLayerHooks())) return;
    // Clockwise from the top left in layer space. The handles below depend on this order: c[1] to
    // c[2] is the right edge, c[2] to c[3] the bottom one.
    const ImVec2 c[4] = {frame.screenOf(frame.M, x0, y0), frame.screenOf(frame.M, x1, y0),
                         frame.screenOf(frame.M, x1, y1), frame.screenOf(frame.M, x0, y1)};
    for (int i = 0; i < 4; ++i) frame.dl->AddLine(c[i], c[(i + 1) % 4], hasTarget ? kBlueDim : kBlue, 1.5f);
    const ImVec2 a = frame.screenOf(frame.M, g.xf.anchorX.valueAt(frame.f), g.xf.anchorY.valueAt(frame.f));
    frame.dl->AddCircle(a, 5, kBlue, 0, 1.5f);
    frame.dl->AddLine(ImVec2(a.x - 9, a.y), ImVec2(a.x + 9, a.y), kBlue, 1);
    frame.dl->AddLine(ImVec2(a.x, a.y - 9), ImVec2(a.x, a.y + 9), kBlue, 1);
    // Stopping here also keeps the gizmo from starting a drag while a mask or path has the mouse.
    if (hasTarget) return;

    const ImVec2 top = middle(c[0], c[1]), bottom = middle(c[2], c[3]);
    const float length = std::max(distance(top, bottom), 0.001f);
    // Placed 26 screen pixels beyond the top edge, in the direction from bottom to top, so it
    // follows the layer's rotation and keeps its distance at any zoom.
    const ImVec2 rotateAt(top.x + 26 * (top.x - bottom.x) / length, top.y + 26 * (top.y - bottom.y) / length);
    frame.dl->AddLine(top, rotateAt, kBlue, 1);
    const bool rotateHover = frame.drawHandle(rotateAt, true);
    const bool boxed = g.kind == kGraphicsText && g.text.boxMode != kBoxPoint;
    const bool fixedBox = boxed && (g.text.boxMode == kBoxFixed || g.text.boxMode == kBoxFit);
    // Each test comes before drawHandle, so a handle that doesn't apply is neither drawn nor hit.
    // The corner c[2] resizes the box in the fixed and fit modes and scales when the layer is not
    // boxed; the two never share it.
    const bool widthHover = boxed && frame.drawHandle(middle(c[1], c[2]), false);
    const bool heightHover = fixedBox && frame.drawHandle(middle(c[2], c[3]), false);
    const bool cornerHover = fixedBox && frame.drawHandle(c[2], false);
    const bool scaleHover = !boxed && frame.drawHandle(c[2], false);
    const bool inside = frame.hovered && pointInQuad(c, frame.mouse);
    frame.used |= inside;

    if (frame.clicked && vm.canvasEdit.canvasDrag == kDragNone) {
        int32_t drag = kDragNone;
        // Handles take precedence over the body, and the corner over the edges, since on a small
        // layer they overlap and the whole area counts as inside.
        if (rotateHover)
            drag = kDragRotate;
        else if (cornerHover)
            drag = kDragBoxCorner;
        else if (widthHover)
            drag = kDragBoxWidth;
        else if (heightHover)
            drag = kDragBoxHeight;
        else if (scaleHover)
            drag = kDragScale;
        else if (inside)
            drag = kDragMoveLayer;
        if (drag != kDragNone) {
            beginCanvasDrag(vm, frame, drag);
            // The slots applyMove and applyGizmoDrag read: position in 0 and 1, the pointer in
            // canvas pixels in 2 and 3, box width in 4, box height or vertical scale in 5,
            // rotation in 6 and horizontal scale in 7.
            vm.canvasEdit.dragStartValues = {
                g.xf.posX.valueAt(frame.f),
                g.xf.posY.valueAt(frame.f),
                frame.mc.x,
                frame.mc.y,
                g.text.boxW.valueAt(frame.f),
                drag == kDragScale ? g.xf.scaleY.valueAt(frame.f) : g.text.boxH.valueAt(frame.f),
                g.xf.rotation.valueAt(frame.f),
                g.xf.scaleX.valueAt(frame.f)};
            vm.canvasEdit.dragInverse = frame.M.inverse();
            // Only a move snaps, so the bounds and snap targets are worked out for it alone, once
            // at the press.
            if (drag == kDragMoveLayer) {
                vm.canvasEdit.dragBounds = vm.layerBounds(clip);
                vm.computeSnapCandidates(clip);
            }
            frame.used = true;
        }
    }
    if (rotateHover || vm.canvasEdit.canvasDrag == kDragRotate)
        ImGui::SetTooltip("Rotate (Shift: 15 degree steps)");
    else if (inside && vm.canvasEdit.canvasDrag == kDragNone && !widthHover && !heightHover && !cornerHover &&
             !scaleHover)
        ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeAll);
}

// The frame of a picture, video or composition clip; a press inside moves it.
void drawMediaFrame(VideoMode& vm, Clip& clip, CanvasFrame& frame) {
    // A clip without a recorded source size is framed as large as the timeline.
    const float w = static_cast<float>(clip.srcW >= 1 ? clip.srcW : vm.timeline.width);
    const float h = static_cast<float>(clip.srcH >= 1 ? clip.srcH : vm.timeline.height);
    const ImVec2 c[4] = {frame.screenOf(frame.M, 0, 0), frame.screenOf(frame.M, w, 0), frame.screenOf(frame.M, w, h),
                         frame.screenOf(frame.M, 0, h)};
    for (int i = 0; i < 4; ++i) frame.dl->AddLine(c[i], c[(i + 1) % 4], kMediaFrame, 1);
    const bool inside = frame.hovered && pointInQuad(c, frame.mouse);
    if (!inside) return;
    frame.used = true;
    if (vm.canvasEdit.canvasDrag == kDragNone) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeAll);
    // A drag begun elsewhere, such as on this same clip in an earlier frame, must not be
    // restarted.
    if (!frame.clicked || vm.canvasEdit.canvasDrag != kDragNone) return;
    beginCanvasDrag(vm, frame, kDragMoveMedia);
    // Same order as for a layer move, but the position is in fractions of the timeline; a media
    // move reads only the first four slots.
    vm.canvasEdit.dragStartValues = {clip.params[kParamPosX].valueAt(frame.f),
                                     clip.params[kParamPosY].valueAt(frame.f),
                                     frame.mc.x,
                                     frame.mc.y,
                                     0,
                                     0,
                                     0,
                                     0};
    vm.canvasEdit.dragBounds = vm.layerBounds(clip);
    vm.computeSnapCandidates(clip);
}

}  // namespace

// Counts how many edges a ray going right from p crosses; an odd count means inside, whichever way
// the corners run. In a square from 0 to 10, the point (5, 5) crosses the edge at x = 10 but not
// the one at x = 0, so it is inside.
bool pointInQuad(const ImVec2 q[4], ImVec2 p) {
    bool inside = false;
    for (int i = 0, j = 3; i < 4; j = i++) {
        // An edge wholly above or below the ray is skipped, and so is a horizontal one. Because
        // the comparison is strict on one side only, a corner at the ray's height isn't counted
        // twice.
        if ((q[i].y > p.y) == (q[j].y > p.y)) continue;
        const double x = static_cast<double>(q[j].x - q[i].x) * (p.y - q[i].y) / (q[j].y - q[i].y + 1e-9) + q[i].x;
        if (p.x < x) inside = !inside;
    }
    return inside;
}

// The reach is in screen pixels and the same circle for both forms, so handles are equally easy to
// hit at any zoom. The drawn size grows slightly under the mouse.
bool CanvasFrame::drawHandle(ImVec2 p, bool round) {
    const bool hover = distance(mouse, p) < 7;
    const ImU32 white = IM_COL32(255, 255, 255, 255), edge = IM_COL32(0, 0, 0, 200);
    if (round) {
        const float r = hover ? 6.0f : 4.5f;
        dl->AddCircleFilled(p, r, white);
        dl->AddCircle(p, r, edge, 0, 1);
    } else {
        const float s = hover ? 5.0f : 4.0f;
        dl->AddRectFilled(ImVec2(p.x - s, p.y - s), ImVec2(p.x + s, p.y + s), white);
        dl->AddRect(ImVec2(p.x - s, p.y - s), ImVec2(p.x + s, p.y + s), edge, 0, 0, 1);
    }
    // Adds to the flag and never clears it, so a later handle that isn't hit keeps an earlier hit.
    used |= hover;
    return hover;
}

// Sets only what all drags share. Start values, vertex index, bounds and snap targets remain from
// the last drag until the caller fills in those its drag reads, so that has to follow this call.
void beginCanvasDrag(VideoMode& vm, const CanvasFrame& frame, int32_t drag) {
    vm.canvasEdit.canvasDrag = drag;
    vm.canvasEdit.dragStartMouse = frame.mouse;
    vm.canvasEdit.dragUndoPushed = false;
    vm.canvasEdit.snapHitX = SnapHit();
    vm.canvasEdit.snapHitY = SnapHit();
}

void VideoMode::canvasGuides(ImDrawList* dl, ImVec2 pos, ImVec2 size, ImVec2 uv0, ImVec2 uv1) {
    if (!active || exportRun.exporting) return;
    const float W = static_cast<float>(timeline.width), H = static_cast<float>(timeline.height);
    const float du = std::max(uv1.x - uv0.x, 1e-6f), dv = std::max(uv1.y - uv0.y, 1e-6f);
    const CanvasToScreen toScreen = [=](float x, float y) {
        // From canvas pixels to the screen through the visible range uv0 to uv1. With a 1920 wide
        // canvas, a range from 0.25 to 0.75 and a view 800 wide, x = 960 lands 400 pixels from the
        // left edge.
        return ImVec2((x / W - uv0.x) / du * size.x + pos.x, (y / H - uv0.y) / dv * size.y + pos.y);
    };
    dl->PushClipRect(pos, ImVec2(pos.x + size.x, pos.y + size.y), true);
    drawGuideOverlay(dl, toScreen);
    dl->PopClipRect();
}

// One pass per frame: collect the input, advance the running drag, choose the edit target, write
// the drag's values, then recompute the matrix, draw, and let a click start the next drag. The
// result tells the caller whether the canvas used the mouse.
bool VideoMode::canvasOverlay(ImDrawList* dl, ImVec2 pos, ImVec2 size, ImVec2 uv0, ImVec2 uv1) {
    if (!active || exportRun.exporting) {
        canvasEdit.canvasDrag = kDragNone;
        return false;
    }
    canvasGuides(dl, pos, size, uv0, uv1);
    const float W = static_cast<float>(timeline.width), H = static_cast<float>(timeline.height);
    const float du = std::max(uv1.x - uv0.x, 1e-6f), dv = std::max(uv1.y - uv0.y, 1e-6f);
    // Converts the snap distance from screen to canvas pixels, so the magnet feels the same at any
    // zoom: 8 pixels become 16 when a 1920 wide canvas is shown whole across 960.
    canvasEdit.canvasSnapReach = W * guides.snapPx * du / std::max(size.x, 1.0f);

    Clip* clip = overlayClip(*this);
    if (!clip) {
        // With no clip to act on, a drag cannot go on; this also ends one when the playhead leaves
        // the clip.
        canvasEdit.canvasDrag = kDragNone;
        return false;
    }
    // The stored start values belong to the clip the drag began on; applied to another clip they
    // would throw it out of place.
    if (clip->id != canvasEdit.dragClipId) {
        canvasEdit.canvasDrag = kDragNone;
        canvasEdit.dragClipId = clip->id;
    }
    // The clip may have fewer masks than when the mask was chosen. Resetting the choice here is
    // what makes the mask lookups below valid.
    if (canvasEdit.selectedMask >= static_cast<int32_t>(clip->masks.size())) canvasEdit.selectedMask = -1;

    const ImGuiIO& io = ImGui::GetIO();
    CanvasFrame frame;
    frame.dl = dl;
    frame.toScreen = [=](float x, float y) {
        return ImVec2((x / W - uv0.x) / du * size.x + pos.x, (y / H - uv0.y) / dv * size.y + pos.y);
    };
    frame.f = clipFrameAtPlayhead(*clip);
    frame.mouse = io.MousePos;
    frame.hovered = frame.mouse.x >= pos.x && frame.mouse.x <= pos.x + size.x && frame.mouse.y >= pos.y &&
                    frame.mouse.y <= pos.y + size.y &&
                    ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
    frame.clicked = frame.hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left);
    frame.rightClicked = frame.hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Right);
    // The inverse of toScreen, with the view size kept at one pixel or more for the division.
    frame.mc = ImVec2(((frame.mouse.x - pos.x) / std::max(size.x, 1.0f) * du + uv0.x) * W,
                      ((frame.mouse.y - pos.y) / std::max(size.y, 1.0f) * dv + uv0.y) * H);
    frame.shift = io.KeyShift;
    frame.ctrl = io.KeyCtrl;
    frame.alt = io.KeyAlt;
    // A running drag owns the mouse even when the pointer leaves the view, and also on the frame
    // where the button is released.
    frame.used = canvasEdit.canvasDrag != kDragNone;

    // The running drag: it ends when the button is up; it changes nothing
    // until the pointer has moved more than one pixel, which pushes its one
    // undo step.
    if (canvasEdit.canvasDrag != kDragNone) {
        if (!ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
            canvasEdit.canvasDrag = kDragNone;
        } else if (canvasEdit.dragUndoPushed || distance(frame.mouse, canvasEdit.dragStartMouse) > 1) {
            if (!canvasEdit.dragUndoPushed) {
                // Pushed before any value is written this frame, so the undo step holds the state
                // from before the drag.
                history.push(timeline);
                canvasEdit.dragUndoPushed = true;
            }
            frame.apply = true;
        }
    }

    // When the track overlay takes the frame, nothing below runs: no drag values are written and
    // no gizmo is drawn.
    if (trackOverlay(dl, *clip, clipCanvasTransform(*clip, static_cast<double>(frame.f)), frame.toScreen, frame.mc.x, frame.mc.y, frame.hovered, frame.clicked)) return true;
    // The edit target: the mask chosen for the viewer, else the chosen item
    // of a shape layer when it is a path.
    const ClipMask* mask =
        canvasEdit.selectedMask >= 0 ? &clip->masks[static_cast<size_t>(canvasEdit.selectedMask)] : nullptr;
    PathTarget path;
    bool hasPath = false;
    // The same value as kMaskPenPath in canvas_edit_targets.cpp. Masks of other types go to
    // editMaskHandles.
    if (mask && mask->type == 4) {
        path = PathTarget{true, canvasEdit.selectedMask, Mat2D()};
        hasPath = true;
    } else if (!mask && clip->gfx->kind == kGraphicsShape && !clip->gfx->shapes.empty()) {
        const int32_t last = static_cast<int32_t>(clip->gfx->shapes.size()) - 1;
        // The chosen item may lie past the end for this clip, so it is clamped; the list is known
        // not to be empty here.
        const int32_t item = std::clamp(canvasEdit.selectedShape, 0, last);
        if (clip->gfx->shapes[static_cast<size_t>(item)].type == kShapePath) {
            path = PathTarget{false, item, Mat2D()};
            hasPath = true;
        }
    }
    const bool hasTarget = mask || hasPath;

    if (frame.apply && isMoveDrag(canvasEdit.canvasDrag)) applyMove(*this, *clip, frame);
    if (frame.apply && canvasEdit.canvasDrag >= kDragBoxWidth && canvasEdit.canvasDrag <= kDragScale) {
        // applyGizmoDrag places the anchor with this matrix, so it is set before the call.
        // applyMove works without it.
        frame.M = clipCanvasTransform(*clip, static_cast<double>(frame.f));
        applyGizmoDrag(*this, *clip, frame);
    }
    if (frame.apply) playback.previewDirty = true;
    // Computed again because the drag may just have moved the layer; otherwise the handles would
    // trail the pointer by one frame.
    frame.M = clipCanvasTransform(*clip, static_cast<double>(frame.f));

    dl->PushClipRect(pos, ImVec2(pos.x + size.x, pos.y + size.y), true);
    if (hasPath) {
        // A mask's path lies directly in layer space, while a shape item's path first passes
        // through the item's own transform.
        path.P = path.mask ? frame.M
                           : frame.M * clip->gfx->shapes[static_cast<size_t>(path.index)].xf.matrixAt(
                                           static_cast<double>(frame.f));
        editPath(*this, *clip, path, frame);
    } else if (mask) {
        editMaskHandles(*this, clip->masks[static_cast<size_t>(canvasEdit.selectedMask)], frame);
    }
    // The gizmo comes after the edit target, so a drag the target has just begun is already set. A
    // media clip gets its frame only when no mask is being edited, and an adjustment clip gets
    // none.
    if (clip->gfx->kind != kGraphicsNone)
        drawGraphicsGizmo(*this, *clip, frame, hasTarget);
    else if (!hasTarget && !clip->adjustment)
        drawMediaFrame(*this, *clip, frame);

    // Outside a move the last hits would leave stale snap lines in the distance overlay drawn
    // next.
    if (!isMoveDrag(canvasEdit.canvasDrag)) {
        canvasEdit.snapHitX = SnapHit();
        canvasEdit.snapHitY = SnapHit();
    }
    // A press alone doesn't count as dragging; the distances appear once the pointer has passed
    // its first pixel.
    drawDistanceOverlay(dl, frame.toScreen, clip, isMoveDrag(canvasEdit.canvasDrag) && canvasEdit.dragUndoPushed);
    dl->PopClipRect();
    return frame.used;
}
