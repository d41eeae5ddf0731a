/*
 * Pins the starting values of new text and shape layers and of the rectangle path. The layer
 * factories take the frame's width and height and put the layer at its centre, while a shape's own
 * coordinates are relative to that point. Most numbers are exact, so changing a default in the
 * factories means changing it here as well.
 */
#include <gtest/gtest.h>

#include "graphics/factories.h"

TEST(GraphicsFactories, TextLayers) {
    Graphics t = makeTextGraphics(1920, 1080, "Hello", false);
    EXPECT_EQ(t.kind, kGraphicsText);
    EXPECT_EQ(t.xf.posX.v, 960.0f);
    EXPECT_EQ(t.xf.posY.v, 540.0f);
    EXPECT_EQ(t.xf.anchorX.v, 0.0f);
    EXPECT_EQ(t.text.text, "Hello");
    EXPECT_EQ(t.text.style.size, 96.0f);
    EXPECT_EQ(t.text.style.weight, 600);
    EXPECT_EQ(t.text.style.alignment, 1);
    EXPECT_FLOAT_EQ(t.text.style.lineSpacing, 1.15f);
    EXPECT_EQ(t.text.style.color, (Rgba{1, 1, 1, 1}));
    EXPECT_EQ(t.text.boxMode, kBoxPoint);
    EXPECT_EQ(t.text.boxW.v, 900.0f);
    EXPECT_EQ(t.text.fill.r.v, 1.0f);
    EXPECT_TRUE(t.text.fill.r.keys.empty());

    // A paragraph box takes its size from the frame: 0.6 of the width (1080 gives 648) and 0.4 of
    // the height (1920 gives 768). Turning the frame on its side leaves the text size at 96.
    Graphics p = makeTextGraphics(1080, 1920, "Para", true);
    EXPECT_EQ(p.xf.posX.v, 540.0f);
    EXPECT_EQ(p.xf.posY.v, 960.0f);
    EXPECT_EQ(p.text.boxMode, kBoxParagraph);
    EXPECT_FLOAT_EQ(p.text.boxW.v, 648.0f);
    EXPECT_FLOAT_EQ(p.text.boxH.v, 768.0f);
    EXPECT_FLOAT_EQ(p.text.style.size, 96.0f);
    EXPECT_EQ(p.text.style.alignment, 0);
}

TEST(GraphicsFactories, ShapeLayers) {
    Graphics r = makeShapeGraphics(1920, 1080, kShapeRectangle);
    EXPECT_EQ(r.kind, kGraphicsShape);
    EXPECT_EQ(r.xf.posX.v, 960.0f);
    EXPECT_EQ(r.xf.posY.v, 540.0f);
    ASSERT_EQ(r.shapes.size(), 1u);
    const GfxShape& s = r.shapes[0];
    EXPECT_EQ(s.name, "Rectangle");
    EXPECT_EQ(s.width.v, 480.0f);
    EXPECT_EQ(s.height.v, 280.0f);
    EXPECT_EQ(s.posX.v, 0.0f);
    EXPECT_EQ(s.fill.c0.b.v, 1.0f);
    EXPECT_FLOAT_EQ(s.fill.c0.g.v, 0.38f);
    EXPECT_EQ(s.fill.type, 0);
    // The gradient's ends are set to half the width either side, 480 / 2 = 240, although fill.type
    // is 0.
    EXPECT_EQ(s.fill.gx0.v, -240.0f);
    EXPECT_EQ(s.fill.gx1.v, 240.0f);
    EXPECT_FALSE(s.stroke.on);
    EXPECT_EQ(s.stroke.width.v, 6.0f);
    EXPECT_EQ(s.points.v, 5.0f);

    // Twice the height of 1080 doubles the sizes, so the stroke of 6 becomes 12. The number of
    // points is a count and does not scale; a polygon has 6 where the rectangle carries 5.
    Graphics poly = makeShapeGraphics(3840, 2160, kShapePolygon);
    EXPECT_EQ(poly.shapes[0].name, "Polygon");
    EXPECT_EQ(poly.shapes[0].points.v, 6.0f);
    EXPECT_EQ(poly.shapes[0].outerRadius.v, 360.0f);
    EXPECT_EQ(poly.shapes[0].innerRadius.v, 160.0f);
    EXPECT_EQ(poly.shapes[0].stroke.width.v, 12.0f);

    // Only the height scales sizes; the width only places the layer.
    Graphics wide = makeShapeGraphics(5000, 1080, kShapeStar);
    EXPECT_EQ(wide.shapes[0].name, "Star");
    EXPECT_EQ(wide.shapes[0].width.v, 480.0f);
    EXPECT_EQ(wide.xf.posX.v, 2500.0f);

    Graphics path = makeShapeGraphics(1920, 1080, kShapePath);
    const GfxShape& ps = path.shapes[0];
    EXPECT_EQ(ps.name, "Path");
    // A path starts as an outline: stroke on and fill off, the reverse of the rectangle's stroke
    // setting.
    EXPECT_FALSE(ps.fill.on);
    EXPECT_TRUE(ps.stroke.on);
    ASSERT_EQ(ps.path.value.v.size(), 4u);
    // Not a rectangle: the second corner reaches out to 280, while the third is at 200.
    const float want[4][2] = {{-200, -120}, {280, -120}, {200, 120}, {-200, 120}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ps.path.value.v[i].x, want[i][0]) << i;
        EXPECT_EQ(ps.path.value.v[i].y, want[i][1]) << i;
    }
    EXPECT_TRUE(ps.path.value.closed);
    EXPECT_EQ(makeShapeGraphics(1920, 1080, kShapeEllipse).shapes[0].name, "Ellipse");
}

TEST(GraphicsFactories, RectPath) {
    // The first two numbers are the centre, so x runs from 10 - 50 = -40 to 60 and y from 20 - 20
    // = 0 to 40.
    BezierPath p = makeRectPath(10, 20, 100, 40);
    ASSERT_EQ(p.v.size(), 4u);
    EXPECT_TRUE(p.closed);
    EXPECT_EQ(p.v[0].x, -40.0f);
    EXPECT_EQ(p.v[0].y, 0.0f);
    EXPECT_EQ(p.v[1].x, 60.0f);
    EXPECT_EQ(p.v[2].y, 40.0f);
    EXPECT_EQ(p.v[3].x, -40.0f);
    for (const PathVertex& v : p.v) EXPECT_EQ(v.inX + v.inY + v.outX + v.outY, 0.0f);
    // A size of zero still gives four vertices, not an empty path. Squares cannot cancel out, so a
    // sum of 0 puts each vertex at the origin.
    BezierPath zero = makeRectPath(0, 0, 0, 0);
    ASSERT_EQ(zero.v.size(), 4u);
    for (const PathVertex& v : zero.v) EXPECT_EQ(v.x * v.x + v.y * v.y, 0.0f);
}
