// Editing the selected layer's mask and paths on the canvas: mask centres,
// sizes, radii and gradient end points, and the vertices and bezier handles
// of pen paths, with the pen adding vertices and a right click deleting them.
#include <algorithm>
#include <cmath>
#include <vector>

#include "render/vector/outlines.h"
#include "video_ui/canvas/canvas_frame.h"

namespace {

// The values compared with ClipMask::type. canvasOverlay tests for the pen path with the plain
// number 4, so that value must change in both places.
enum MaskType : int32_t {
    kMaskRectangle = 0,
    kMaskEllipse = 1,
    kMaskPolygon = 2,
    kMaskStar = 3,
    kMaskPenPath = 4,
    kMaskLinearGradient = 5,
    kMaskRadialGradient = 6,
};

const ImU32 kHandleLine = IM_COL32(255, 210, 60, 150);

// Takes points in layer space and maps them through frame.M, which must be current. The polyline
// is left open, so an outline closes only if its points return to the start.
void drawOutlines(const CanvasFrame& frame, const std::vector<OutlinePoints>& outlines) {
    std::vector<ImVec2> points;
    for (const OutlinePoints& outline : outlines) {
        points.clear();
        for (const Vec2& p : outline) points.push_back(frame.screenOf(frame.M, p.x, p.y));
        if (points.size() >= 2)
            frame.dl->AddPolyline(points.data(), static_cast<int>(points.size()), kCanvasOutline, 0, 1.5f);
    }
}

// Reads without calling write(), so merely drawing a path never splits graphics shared with an
// undo snapshot. The target's index must be valid; canvasOverlay checks it before it builds the
// target.
const PathTrack& readPath(const Clip& clip, const PathTarget& t) {
    return t.mask ? clip.masks[static_cast<size_t>(t.index)].path : clip.gfx->shapes[static_cast<size_t>(t.index)].path;
}

// For a shape item this may give the clip its own copy of the graphics, so references taken
// earlier through readPath should not be used after it.
PathTrack& writablePath(Clip& clip, const PathTarget& t) {
    return t.mask ? clip.masks[static_cast<size_t>(t.index)].path
                  : clip.gfx.write().shapes[static_cast<size_t>(t.index)].path;
}

ImVec2 inverseMap(const Mat2D& inverse, ImVec2 p) { return ImVec2(inverse.mapX(p.x, p.y), inverse.mapY(p.x, p.y)); }

// A drag on a path vertex or one of its handles.
void applyPathDrag(VideoMode& vm, Clip& clip, const PathTarget& target, const CanvasFrame& frame) {
    // A path is stored as one whole value per key, so the drag changes a copy of the full path and
    // writes it back at this frame.
    BezierPath path = readPath(clip, target).valueAt(static_cast<double>(frame.f));
    // The index was stored at the press, and the path may have fewer vertices by now.
    if (vm.canvasEdit.dragIndex < 0 || vm.canvasEdit.dragIndex >= static_cast<int32_t>(path.v.size())) return;
    PathVertex& v = path.v[static_cast<size_t>(vm.canvasEdit.dragIndex)];
    const ImVec2 q = inverseMap(target.P.inverse(), frame.mc);
    switch (vm.canvasEdit.canvasDrag) {
        case kDragPathPoint:
            // The handles are offsets from the vertex, so they travel with it unchanged.
            v.x = q.x;
            v.y = q.y;
            break;
        case kDragPathInHandle:
            v.inX = q.x - v.x;
            v.inY = q.y - v.y;
            // Without Alt the opposite handle mirrors this one and the curve stays smooth. For a
            // vertex at (100, 50) and the mouse at (130, 50), the in handle becomes (30, 0) and
            // the out handle (-30, 0). Alt leaves the other handle alone.
            if (!frame.alt) v.outX = -v.inX, v.outY = -v.inY;
            break;
        case kDragPathOutHandle:
            v.outX = q.x - v.x;
            v.outY = q.y - v.y;
            if (!frame.alt) v.inX = -v.outX, v.inY = -v.outY;
            break;
        case kDragPathBothHandles:
            v.outX = q.x - v.x;
            v.outY = q.y - v.y;
            v.inX = -v.outX;
            v.inY = -v.outY;
            break;
        default:
            return;
    }
    writablePath(clip, target).setValueAt(frame.f, path);
}

}  // namespace

// Runs in a fixed order: apply the running drag, draw the path as it now is while noting what the
// mouse is over, then act on a click. Drawing before applying would show the path one frame behind
// the pointer.
void editPath(VideoMode& vm, Clip& clip, const PathTarget& target, CanvasFrame& frame) {
    // The range test relies on the path drags being numbered consecutively from kDragPathPoint to
    // kDragPathBothHandles.
    const bool pathDrag =
        vm.canvasEdit.canvasDrag >= kDragPathPoint && vm.canvasEdit.canvasDrag <= kDragPathBothHandles;
    if (frame.apply && pathDrag) applyPathDrag(vm, clip, target, frame);

    std::vector<OutlinePoints> outlines;
    if (target.mask)
        maskEditOutlines(clip.masks[static_cast<size_t>(target.index)], static_cast<double>(frame.f), outlines);
    else
        shapeOutlines(clip.gfx->shapes[static_cast<size_t>(target.index)], static_cast<double>(frame.f), outlines);
    drawOutlines(frame, outlines);

    // Read again after the drag was applied, and held as a copy, so the writes further down cannot
    // change it while its indices are in use.
    const BezierPath path = readPath(clip, target).valueAt(static_cast<double>(frame.f));
    int32_t handleVertex = -1, hoveredVertex = -1;
    bool handleIsOut = false;
    for (size_t i = 0; i < path.v.size(); ++i) {
        const PathVertex& v = path.v[i];
        const ImVec2 at = frame.screenOf(target.P, v.x, v.y);
        // A vertex whose handles are practically zero gets none drawn; they would sit on the
        // vertex and catch clicks meant for it.
        if (std::fabs(v.inX) + std::fabs(v.inY) + std::fabs(v.outX) + std::fabs(v.outY) > 0.001f) {
            const ImVec2 in = frame.screenOf(target.P, v.x + v.inX, v.y + v.inY);
            const ImVec2 out = frame.screenOf(target.P, v.x + v.outX, v.y + v.outY);
            frame.dl->AddLine(in, at, kHandleLine, 1);
            frame.dl->AddLine(at, out, kHandleLine, 1);
            const bool inHover = frame.drawHandle(in, true);
            const bool outHover = frame.drawHandle(out, true);
            // Where handles lie on top of each other, the vertex drawn last wins, and within one
            // vertex the out handle wins over the in handle.
            if (outHover || inHover) {
                handleVertex = static_cast<int32_t>(i);
                handleIsOut = outHover;
            }
        }
        if (frame.drawHandle(at, false)) hoveredVertex = static_cast<int32_t>(i);
        // A larger square marks the first vertex, so the start of the path can be told apart.
        if (i == 0) frame.dl->AddRect(ImVec2(at.x - 7, at.y - 7), ImVec2(at.x + 7, at.y + 7), kCanvasOutline, 0, 0, 1);
    }

    // Handles come before vertices, and vertices before the pen, so a pen click on an existing
    // point grabs it and adds nothing.
    if (frame.clicked && vm.canvasEdit.canvasDrag == kDragNone) {
        if (handleVertex >= 0) {
            beginCanvasDrag(vm, frame, handleIsOut ? kDragPathOutHandle : kDragPathInHandle);
            vm.canvasEdit.dragIndex = handleVertex;
        } else if (hoveredVertex >= 0) {
            beginCanvasDrag(vm, frame, frame.alt ? kDragPathBothHandles : kDragPathPoint);
            vm.canvasEdit.dragIndex = hoveredVertex;
        } else if (vm.canvasEdit.penMode) {
            // The new vertex takes its undo step at once, so the drag that
            // pulls out its handles takes none.
            vm.history.push(vm.timeline);
            BezierPath added = path;
            const ImVec2 q = inverseMap(target.P.inverse(), frame.mc);
            // The vertex starts as a corner with zero handles; keeping the button down and pulling
            // then grows both handles in mirror image.
            added.v.push_back(PathVertex{q.x, q.y, 0, 0, 0, 0});
            writablePath(clip, target).setValueAt(frame.f, added);
            beginCanvasDrag(vm, frame, kDragPathBothHandles);
            // Must follow beginCanvasDrag, which clears this flag. Set earlier it would be lost,
            // and the pull would push a second undo step.
            vm.canvasEdit.dragUndoPushed = true;
            vm.canvasEdit.dragIndex = static_cast<int32_t>(added.v.size()) - 1;
            // canvasOverlay marks the preview dirty only while a drag is being applied, which has
            // not happened yet on the frame of the click.
            vm.playback.previewDirty = true;
        }
        if (vm.canvasEdit.canvasDrag != kDragNone) frame.used = true;
    }
    // At least two vertices always remain, so the path never shrinks to a single point here.
    if (frame.rightClicked && hoveredVertex >= 0 && path.v.size() > 2) {
        vm.history.push(vm.timeline);
        BezierPath fewer = path;
        fewer.v.erase(fewer.v.begin() + hoveredVertex);
        writablePath(clip, target).setValueAt(frame.f, fewer);
        vm.playback.previewDirty = true;
        frame.used = true;
    }
    // In pen mode the whole canvas belongs to the pen, so the mouse counts as used even with no
    // handle below it.
    if (vm.canvasEdit.penMode && frame.hovered) {
        frame.used = true;
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    }
}

// Like editPath, applies the running drag first and then draws from the new values. All mask
// values are in layer space, which is why the mouse is brought there through the inverse of
// frame.M.
void editMaskHandles(VideoMode& vm, ClipMask& mask, CanvasFrame& frame) {
    const int64_t f = frame.f;
    const ImVec2 q = inverseMap(frame.M.inverse(), frame.mc);
    const std::array<float, 8>& start = vm.canvasEdit.dragStartValues;
    if (frame.apply) {
        switch (vm.canvasEdit.canvasDrag) {
            case kDragGradientStart:
                mask.gx0.setValueAt(f, q.x);
                mask.gy0.setValueAt(f, q.y);
                break;
            case kDragGradientEnd:
                mask.gx1.setValueAt(f, q.x);
                mask.gy1.setValueAt(f, q.y);
                break;
            case kDragMaskCentre:
                // Keeps the offset between pointer and centre from the press, so the mask doesn't
                // jump to the mouse. With the centre at 200, a press at 203 and the mouse now at
                // 253, the centre goes to 250.
                mask.posX.setValueAt(f, start[0] + q.x - start[2]);
                mask.posY.setValueAt(f, start[1] + q.y - start[3]);
                break;
            case kDragMaskSize: {
                // Brings the mouse into the mask's own axes, centred and unrotated, so a turned
                // mask still resizes along its sides.
                const Mat2D R = Mat2D::translation(mask.posX.valueAt(f), mask.posY.valueAt(f)) *
                                Mat2D::rotation(mask.rotation.valueAt(f));
                const ImVec2 l = inverseMap(R.inverse(), q);
                // The mask grows evenly about its centre, so each size is twice the pointer's
                // distance: a point at (40, -25) gives 80 by 50, and 80 by 80 with Shift. Neither
                // side drops below 1 without Shift.
                float w = std::max(2 * std::fabs(l.x), 1.0f), h = std::max(2 * std::fabs(l.y), 1.0f);
                if (frame.shift) w = h = 2 * std::max(std::fabs(l.x), std::fabs(l.y));
                mask.width.setValueAt(f, w);
                mask.height.setValueAt(f, h);
                break;
            }
            case kDragMaskRadius: {
                // Both radii are read before the outer one is overwritten, because the star's
                // ratio needs the old pair.
                const float outer = mask.outerRadius.valueAt(f), inner = mask.innerRadius.valueAt(f);
                const float r = std::hypot(q.x - mask.posX.valueAt(f), q.y - mask.posY.valueAt(f));
                mask.outerRadius.setValueAt(f, r);
                // Keeps the star's proportions: radii of 100 and 40 dragged out to 150 give an
                // inner radius of 60. An outer radius near zero has no usable ratio, so half is
                // taken.
                if (mask.type == kMaskStar) mask.innerRadius.setValueAt(f, r * (outer > 0.001f ? inner / outer : 0.5f));
                break;
            }
            default:
                break;
        }
    }

    std::vector<OutlinePoints> outlines;
    maskEditOutlines(mask, static_cast<double>(f), outlines);
    drawOutlines(frame, outlines);
    const bool canStart = frame.clicked && vm.canvasEdit.canvasDrag == kDragNone;
    if (mask.type == kMaskLinearGradient || mask.type == kMaskRadialGradient) {
        const ImVec2 a = frame.screenOf(frame.M, mask.gx0.valueAt(f), mask.gy0.valueAt(f));
        const ImVec2 b = frame.screenOf(frame.M, mask.gx1.valueAt(f), mask.gy1.valueAt(f));
        const bool onStart = frame.drawHandle(a, true);
        const bool onEnd = frame.drawHandle(b, true);
        frame.dl->AddText(ImVec2(a.x + 8, a.y - 6), kCanvasOutline, "start");
        frame.dl->AddText(ImVec2(b.x + 8, b.y - 6), kCanvasOutline, "end");
        // When the two ends coincide, the start is the one grabbed.
        if (canStart && (onStart || onEnd)) beginCanvasDrag(vm, frame, onStart ? kDragGradientStart : kDragGradientEnd);
        // A gradient is defined by its two end points alone, so the centre and size handles below
        // are not offered.
        return;
    }
    const float cx = mask.posX.valueAt(f), cy = mask.posY.valueAt(f);
    const ImVec2 centre = frame.screenOf(frame.M, cx, cy);
    const bool onCentre = frame.drawHandle(centre, true);
    bool onSize = false;
    int32_t sizeDrag = kDragNone;
    const Mat2D R = Mat2D::translation(cx, cy) * Mat2D::rotation(mask.rotation.valueAt(f));
    if (mask.type == kMaskRectangle || mask.type == kMaskEllipse) {
        onSize = frame.drawHandle(frame.screenOf(frame.M * R, mask.width.valueAt(f) / 2, mask.height.valueAt(f) / 2),
                                  false);
        sizeDrag = kDragMaskSize;
    } else if (mask.type == kMaskPolygon || mask.type == kMaskStar) {
        // The radius handle sits straight above the centre in the mask's own axes and so turns
        // with the mask.
        onSize = frame.drawHandle(frame.screenOf(frame.M * R, 0, -mask.outerRadius.valueAt(f)), false);
        sizeDrag = kDragMaskRadius;
    }
    if (!canStart) return;
    // Size is tested before the centre, so a mask so small that the two handles overlap can still
    // be enlarged.
    if (onSize) {
        beginCanvasDrag(vm, frame, sizeDrag);
    } else if (onCentre) {
        beginCanvasDrag(vm, frame, kDragMaskCentre);
        // Stored in layer space, as the centre drag above expects: the centre first, then the
        // pointer. The size and gradient drags need no start values, since they follow the pointer
        // directly.
        vm.canvasEdit.dragStartValues = {cx, cy, q.x, q.y, 0, 0, 0, 0};
    }
}
