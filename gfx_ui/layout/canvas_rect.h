// A rectangle on the video canvas, in canvas pixels of the current timeline
// (0, 0 at the frame's top-left corner, y down).
#pragma once

struct CanvasRect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // left, top, right, bottom

    // Every consumer skips empty rectangles.
    bool empty() const { return !(x1 > x0 && y1 > y0); }
};
