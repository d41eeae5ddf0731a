// The arithmetic of the preview's view: visible texture window, pan limits,
// wheel zoom about the mouse, picture fitting. Pure functions.
#pragma once

struct TexWindow {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;  // normalised picture coordinates, y down
};

// The part of the picture shown for a base window, zoom and pan (screen
// pixels) in a drawn rectangle of dw x dh.
TexWindow visibleWindow(TexWindow base, float zoom, float panX, float panY, float dw, float dh);
// Largest pan each way for one axis of a drawn size.
float panLimit(float zoom, float drawnSize);
// New zoom after a wheel step, clamped to 0.1..30.
float wheelZoom(float zoom, float wheel);
// Pan after a zoom change that keeps the point under the mouse fixed;
// d = mouse - picture centre along the axis. Clamped to the new limit.
float panAfterZoom(float pan, float d, float oldZoom, float newZoom, float drawnSize);

struct FitRect {
    float x = 0, y = 0, w = 1, h = 1;
};
// A picture of that aspect fitted and centred inside the area (at least 1 x 1).
FitRect fitPicture(float areaX, float areaY, float areaW, float areaH, float aspect);
