// What the canvas over the preview holds between frames: the drag in progress
// (what it edits, on which clip, where it began and the values it started
// from), the snap lines of the moved layer, and the mask, shape and pen mode
// that the viewer's handles edit.
#pragma once

#include <array>
#include <cstdint>

#include "gfx_ui/layout/snapping.h"
#include "graphics/mat2d.h"
#include "imgui.h"
#include "video_ui/canvas/canvas_overlay.h"

struct CanvasEdit {
    int32_t canvasDrag = kDragNone;
    int32_t dragIndex = -1;       // path vertex being dragged
    int32_t dragClipId = 0;       // clip the drag state belongs to
    ImVec2 dragStartMouse{0, 0};  // screen
    std::array<float, 8> dragStartValues{};
    bool dragUndoPushed = false;
    Mat2D dragInverse;      // inverse of the layer matrix when the drag began
    CanvasRect dragBounds;  // the moved layer's canvas box when the drag began
    SnapCandidates snapCandidates;
    SnapHit snapHitX, snapHitY;
    float canvasSnapReach = 0;  // canvas pixels, from guides.snapPx every frame
    int32_t selectedMask = -1;  // mask edited in the viewer, -1 none
    int32_t selectedShape = 0;  // shape item of the Shapes tab
    bool penMode = false;       // clicks on the canvas add path points
};
