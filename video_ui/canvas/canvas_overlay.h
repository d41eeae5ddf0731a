// The canvas over the video preview: what a drag on it edits, and the quad
// test of its gizmo.
#pragma once

#include <cstdint>

#include "imgui.h"

// The value of CanvasEdit::canvasDrag.
enum CanvasDrag : int32_t {
    kDragNone = 0,
    kDragMoveLayer = 1,  // position of a text, shape or null layer
    kDragBoxWidth = 2,
    kDragBoxHeight = 3,
    kDragBoxCorner = 4,
    kDragRotate = 5,
    kDragScale = 6,
    kDragMaskCentre = 10,
    kDragMaskSize = 11,  // width and height of a rectangle or ellipse mask
    kDragGradientStart = 12,
    kDragGradientEnd = 13,
    kDragMaskRadius = 14,  // outer radius of a polygon or star mask
    kDragPathPoint = 20,
    kDragPathInHandle = 21,
    kDragPathOutHandle = 22,
    kDragPathBothHandles = 23,  // the out-handle, with the in-handle mirrored
    kDragMoveMedia = 30,        // position of a picture, video or composition layer
};

// Even-odd crossing test over the quad's four edges.
bool pointInQuad(const ImVec2 quad[4], ImVec2 p);
