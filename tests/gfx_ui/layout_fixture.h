// Small canvases for the layout tests: a 1920 x 1080 timeline with one video
// track, and media, shape, text and null layers placed on it by size and
// position.
#pragma once

#include <string>

#include "gfx_ui/layout/canvas_rect.h"
#include "graphics/graphics_records.h"
#include "tests/render/text_layer/text_layer_fixtures.h"
#include "timeline/timeline.h"

namespace layout_test {

inline Clip mediaLayer(int32_t w, int32_t h, const std::string& name = "media", int64_t length = 100) {
    Clip c;
    c.path = name + ".mp4";
    c.name = name;
    c.length = length;
    c.srcDuration = 1000;
    c.srcW = w;
    c.srcH = h;
    return c;
}

// A shape layer whose rectangle item covers (x0, y0) to (x1, y1) on the canvas.
inline Clip boxLayer(float x0, float y0, float x1, float y1, const std::string& name = "box") {
    Clip c;
    c.name = name;
    c.length = 100;
    Graphics& g = c.gfx.write();
    g.kind = kGraphicsShape;
    g.xf.posX.v = (x0 + x1) / 2;
    g.xf.posY.v = (y0 + y1) / 2;
    GfxShape s;
    s.type = kShapeRectangle;
    s.width.v = x1 - x0;
    s.height.v = y1 - y0;
    g.shapes.push_back(s);
    return c;
}

// A text layer in DejaVu Sans with its anchor at (x, y).
inline Clip textLayerAt(const std::string& text, int32_t boxMode, float x, float y, float size = 30) {
    Clip c;
    c.name = "text";
    c.length = 100;
    c.gfx.write() = text_layer_test::textLayer(text, boxMode, size);
    c.gfx.write().xf.posX.v = x;
    c.gfx.write().xf.posY.v = y;
    return c;
}

inline Clip nullLayer(float x, float y) {
    Clip c;
    c.name = "null";
    c.length = 100;
    Graphics& g = c.gfx.write();
    g.kind = kGraphicsNull;
    g.xf.posX.v = x;
    g.xf.posY.v = y;
    return c;
}

inline Timeline canvas(int32_t w = 1920, int32_t h = 1080) {
    Timeline tl;
    tl.width = w;
    tl.height = h;
    tl.addTrack("V1", kTrackVideo);
    return tl;
}

}  // namespace layout_test

#define EXPECT_RECT_NEAR(r, ex0, ey0, ex1, ey1, tol, what) \
    do {                                                    \
        const CanvasRect rect_ = (r);                       \
        EXPECT_NEAR(rect_.x0, ex0, tol) << what;            \
        EXPECT_NEAR(rect_.y0, ey0, tol) << what;            \
        EXPECT_NEAR(rect_.x1, ex1, tol) << what;            \
        EXPECT_NEAR(rect_.y1, ey1, tol) << what;            \
    } while (0)
