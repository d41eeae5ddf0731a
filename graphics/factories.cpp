/*
 * Creates text and shape layers, and the rectangle outline used for path shapes and clip masks, by
 * overwriting selected members of default records. Members not set here keep the defaults of the
 * record types. Layer position comes from both canvas sides, while font sizes and shape dimensions
 * follow the height alone, so a wider canvas of equal height gives the same shape.
 */
#include "graphics/factories.h"

namespace {

const char* shapeName(int32_t type) {
    switch (type) {
    case kShapeRectangle: return "Rectangle";
    case kShapeEllipse: return "Ellipse";
    case kShapePolygon: return "Polygon";
    case kShapeStar: return "Star";
    case kShapePath: return "Path";
    default: return "Shape";
    }
}

void setColour(RgbaTracks& c, float r, float g, float b, float a) {
    c.r.v = r;
    c.g.v = g;
    c.b.v = b;
    c.a.v = a;
}

}  // namespace

Graphics makeTextGraphics(int32_t canvasW, int32_t canvasH, const std::string& text, bool paragraph) {
    const float W = static_cast<float>(canvasW), H = static_cast<float>(canvasH);
    Graphics g;
    g.kind = kGraphicsText;
    g.xf.posX.v = 0.5f * W;
    g.xf.posY.v = 0.5f * H;
    g.text.text = text;
    TextStyle& style = g.text.style;
    // A canvas 2160 high gives size 192, one 540 high gives 48.
    style.size = 96.0f * H / 1080.0f;
    style.color = Rgba{1.0f, 1.0f, 1.0f, 1.0f};
    style.weight = 600;
    style.alignment = 1;
    style.lineSpacing = 1.15f;
    setColour(g.text.fill, 1.0f, 1.0f, 1.0f, 1.0f);
    // Must follow the general setup, since it replaces the size and alignment chosen there.
    if (paragraph) {
        g.text.boxMode = kBoxParagraph;
        g.text.boxW.v = 0.6f * W;
        g.text.boxH.v = 0.4f * H;
        style.size = 54.0f * H / 1080.0f;
        style.alignment = 0;
    }
    return g;
}

Graphics makeShapeGraphics(int32_t canvasW, int32_t canvasH, int32_t shapeType) {
    const float W = static_cast<float>(canvasW), H = static_cast<float>(canvasH);
    // On a canvas 720 high k is 2/3, so the default width of 480 becomes 320.
    const float k = H / 1080.0f;
    Graphics g;
    g.kind = kGraphicsShape;
    g.xf.posX.v = 0.5f * W;
    g.xf.posY.v = 0.5f * H;

    GfxShape s;
    s.type = shapeType;
    s.name = shapeName(shapeType);
    s.width.v = 480.0f * k;
    s.height.v = 280.0f * k;
    s.outerRadius.v = 180.0f * k;
    s.innerRadius.v = 80.0f * k;
    if (shapeType == kShapePolygon) s.points.v = 6.0f;
    setColour(s.fill.c0, 0.06f, 0.38f, 1.0f, 1.0f);
    // The gradient ends lie at half the default width on either side of the shape's origin, so
    // they have to change along with the 480 above.
    s.fill.gx0.v = -240.0f * k;
    s.fill.gx1.v = 240.0f * k;
    setColour(s.stroke.paint.c0, 1.0f, 1.0f, 1.0f, 1.0f);
    s.stroke.width.v = 6.0f * k;
    if (shapeType == kShapePath) {
        s.path.value = makeRectPath(0.0f, 0.0f, 400.0f * k, 240.0f * k);
        // Vertex 1 is the top right corner in makeRectPath's order. At k = 1 it moves from x = 200
        // to 280, which slants the right side.
        s.path.value.v[1].x += 80.0f * k;
        s.fill.on = false;
        s.stroke.on = true;
    }
    g.shapes.push_back(std::move(s));
    return g;
}

BezierPath makeRectPath(float cx, float cy, float w, float h) {
    BezierPath p;
    p.closed = true;
    const float x0 = cx - w / 2, x1 = cx + w / 2, y0 = cy - h / 2, y1 = cy + h / 2;
    // Callers rely on this order, top left, top right, bottom right, bottom left, when they
    // address a corner by index.
    p.v = {PathVertex{x0, y0}, PathVertex{x1, y0}, PathVertex{x1, y1}, PathVertex{x0, y1}};
    return p;
}
