/*
 * Converts between screen pixels and normalised picture coordinates one axis at a time, keeping no
 * state. Callers pass drawn sizes and zooms above zero, since both are divided by.
 */
#include "photo_ui/preview/view_math.h"

#include <algorithm>

TexWindow visibleWindow(TexWindow base, float zoom, float panX, float panY, float dw, float dh) {
    const float bw = base.u1 - base.u0, bh = base.v1 - base.v0;
    // A pan to the right moves the window left: zoom 2, width 800 and pan 160 shift it by 160 /
    // 1600 = 0.1 of the base.
    const float cx = (base.u0 + base.u1) / 2 - panX / (zoom * dw) * bw;
    const float cy = (base.v0 + base.v1) / 2 - panY / (zoom * dh) * bh;
    const float w = bw / zoom, h = bh / zoom;
    return {cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2};
}

float panLimit(float zoom, float drawnSize) {
    // At zoom 1 a quarter of the drawn size remains.
    return std::max(0.0f, (zoom - 1) * drawnSize * 0.5f + drawnSize * 0.25f);
}

float wheelZoom(float zoom, float wheel) { return std::clamp(zoom * (1 + 0.12f * wheel), 0.1f, 30.0f); }

float panAfterZoom(float pan, float d, float oldZoom, float newZoom, float drawnSize) {
    const float limit = panLimit(newZoom, drawnSize);
    return std::clamp(d - (d - pan) * newZoom / oldZoom, -limit, limit);
}

FitRect fitPicture(float ax, float ay, float aw, float ah, float aspect) {
    aw = std::max(aw, 1.0f), ah = std::max(ah, 1.0f);
    float w = aw, h = aw / aspect;
    if (h > ah) h = ah, w = ah * aspect;
    w = std::max(w, 1.0f), h = std::max(h, 1.0f);
    return {ax + (aw - w) / 2, ay + (ah - h) / 2, w, h};
}
