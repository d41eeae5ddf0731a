// The arithmetic of the crop editor on the picture: the working ratio, the
// resize of the frame from one of its handles, the wheel zoom and RESET.
// Positions are in picture pixels; the crop itself is in fractions.
#pragma once

#include "grade/records/grade_state.h"

enum CropHandle : int {
    CropNone = 0,
    CropMove = 1,
    CropTopLeft = 2,
    CropTopRight = 3,
    CropBottomRight = 4,
    CropBottomLeft = 5,
    CropTop = 6,
    CropRight = 7,
    CropBottom = 8,
    CropLeft = 9,
};

// Width / height in picture pixels; 0 for a free crop. With keepShape a free
// crop takes its current shape.
float cropWorkingRatio(const CropSettings& crop, int imageW, int imageH, bool keepShape);
// The crop after dragging a resize handle by (dx, dy) picture pixels from start.
CropSettings cropResized(const CropSettings& start, int handle, float dx, float dy, float ratio, bool centred,
                         int imageW, int imageH);
// The crop after moving the picture under the frame by (dx, dy) picture pixels.
CropSettings cropMoved(const CropSettings& start, float dx, float dy, int imageW, int imageH);
// One wheel step up (positive) makes the frame 0.92 times smaller around its centre.
void cropWheelZoom(CropSettings& crop, float wheel, int imageW, int imageH);
// The whole picture, or with a ratio the largest centred frame of that ratio.
void cropResetFrame(CropSettings& crop, float ratio, int imageW, int imageH);
// The handle under (mx, my) for a frame at (fx, fy) of size (fw, fh) on screen,
// in the order corners, edges, inside.
int cropHitTest(float fx, float fy, float fw, float fh, float mx, float my);
