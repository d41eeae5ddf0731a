/*
 * Checks the vector graphics renderer by drawing small layers and comparing them with pictures or
 * numbers worked out independently of the layer code. Most picture tests build paint groups by
 * hand from exact rectangles, draw them with composeGroups, turn the float plane into bytes with
 * toBytes and compare through expectSamePicture. Other tests call the group builder, the paint
 * resolver, the bounds query or the single-sample renderer directly, so that a wrong intermediate
 * value shows before it is hidden in pixels. Text has no engine here: hooks or hand-filled samples
 * stand in for its groups.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "exact_area.h"
#include "render/vector/graphics_renderer.h"

using namespace vector_test;

namespace {

// toBytes and expectSamePicture are tied to this canvas size, so a render of another size needs
// its own comparison.
constexpr int kW = 64, kH = 48;

// The position is the centre, not a corner: centre 24.3 with width 20 covers x from 14.3 to 34.3.
// Expected outlines given to rectangle() use edges and must be converted by hand.
GfxShape rectShape(float cx, float cy, float w, float h, Rgba colour) {
    GfxShape s;
    s.type = kShapeRectangle;
    s.posX = KeyTrack(cx);
    s.posY = KeyTrack(cy);
    s.width = KeyTrack(w);
    s.height = KeyTrack(h);
    s.fill.c0 = RgbaTracks(colour.r, colour.g, colour.b, colour.a);
    return s;
}

Graphics shapeLayer(std::vector<GfxShape> shapes) {
    Graphics g;
    g.kind = kGraphicsShape;
    g.shapes = std::move(shapes);
    return g;
}

// The outline is taken as final region or canvas coordinates; no layer or item matrix is applied
// to it afterwards.
PaintGroup solidGroup(const Polyline& outline, Rgba colour, float opacity = 1.0f) {
    PaintGroup p;
    p.polylines = {outline};
    p.colour0 = colour;
    p.opacity = opacity;
    return p;
}

// Groups are drawn in vector order, so the last one ends on top. An item list, whose first entry
// ends on top, therefore has to be given here reversed.
RgbaPlane composeGroups(const std::vector<PaintGroup>& groups, const RasterRegion& region) {
    RgbaPlane plane;
    plane.resize(region.width, region.height);
    CoverageRaster raster;
    raster.resize(region.width, region.height);
    AlphaPlane alpha;
    alpha.resize(region.width, region.height);
    drawPaintGroup(groups, region, plane, raster, alpha);
    return plane;
}

// The canvas part of a region plane as 8-bit premultiplied RGBA.
std::vector<uint8_t> toBytes(const RgbaPlane& plane, const RasterRegion& region) {
    // Starting from zero makes canvas pixels that the region does not cover count as expected
    // transparent.
    std::vector<uint8_t> bytes(size_t(kW) * kH * 4, 0);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            // x0 and y0 are the canvas position of the plane's first pixel, so with x0 = -4 canvas
            // column 0 is plane column 4.
            int px = x - region.x0, py = y - region.y0;
            if (px < 0 || py < 0 || px >= plane.width || py >= plane.height) continue;
            for (int c = 0; c < 4; ++c) {
                // Clamping comes before the cast because a value outside 0 to 255 would wrap in a
                // byte. lround takes halves away from zero, so 0.5 gives 127.5 and then 128.
                bytes[(size_t(y) * kW + x) * 4 + c] =
                    static_cast<uint8_t>(std::lround(std::clamp(plane.at(px, py)[c], 0.0f, 1.0f) * 255.0f));
            }
        }
    }
    return bytes;
}

// The tolerance is in 8-bit levels for a single channel, not an average over the picture. Only the
// worst difference is reported; its byte index is decoded into position and channel, for example
// 6266 is pixel 30,24 channel 2. The size assertions must come first, since the loop indexes both
// buffers by the expected size; a failed one leaves this helper but not the calling test.
void expectSamePicture(const RgbaImage& got, const std::vector<uint8_t>& expected, int tolerance, const char* what) {
    ASSERT_EQ(got.width, kW);
    ASSERT_EQ(got.height, kH);
    ASSERT_EQ(got.pixels.size(), expected.size());
    int worst = 0;
    size_t where = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        int d = std::abs(int(got.pixels[i]) - int(expected[i]));
        if (d > worst) {
            worst = d;
            where = i;
        }
    }
    EXPECT_LE(worst, tolerance) << what << ": pixel " << where / 4 % kW << "," << where / 4 / kW << " channel "
                                << where % 4 << " got " << int(got.pixels[where]) << " expected "
                                << int(expected[where]);
}

bool allZero(const RgbaImage& image) {
    for (uint8_t b : image.pixels) {
        if (b) return false;
    }
    return true;
}

// No bounds check is made, and the pointer is good only until the image's pixels are reallocated,
// so read it before rendering into the same image again.
const uint8_t* pixel(const RgbaImage& image, int x, int y) { return &image.pixels[(size_t(y) * image.width + x) * 4]; }

const Rgba kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1}, kGreen{0, 1, 0, 1};

}  // namespace

TEST(RenderGraphics, NothingToDrawIsTransparentOfTheCanvasSize) {
    struct Case {
        const char* name;
        Graphics g;
        int w, h;
    };
    // The null and empty kinds still carry a visible red shape, so a blank result can only come
    // from the kind and not from an empty list.
    Graphics null = shapeLayer({rectShape(20, 20, 10, 10, kRed)});
    null.kind = kGraphicsNull;
    Graphics none = shapeLayer({rectShape(20, 20, 10, 10, kRed)});
    none.kind = kGraphicsNone;
    GfxShape hidden = rectShape(20, 20, 10, 10, kRed);
    hidden.visible = false;
    GfxShape faded = rectShape(20, 20, 10, 10, kRed);
    faded.fill.opacity = KeyTrack(0.0005f);
    GfxShape noCopies = rectShape(20, 20, 10, 10, kRed);
    noCopies.repeat = true;
    noCopies.copies = KeyTrack(0);
    Graphics text;
    text.kind = kGraphicsText;
    // A width of 1 is enough to count as too small even though the height is 40, and the output
    // must still take the requested size.
    const Case cases[] = {
        {"null layer", null, kW, kH},
        {"no content", none, kW, kH},
        {"no shapes", shapeLayer({}), kW, kH},
        {"hidden item", shapeLayer({hidden}), kW, kH},
        {"faded below 0.001", shapeLayer({faded}), kW, kH},
        {"repeater with no copies", shapeLayer({noCopies}), kW, kH},
        {"text without the typesetting engine", text, kW, kH},
        {"canvas below 2 x 2", shapeLayer({rectShape(0, 0, 10, 10, kRed)}), 1, 40},
    };
    for (const Case& c : cases) {
        RgbaImage out;
        out.pixels.assign(7, 9);  // stale content must go
        renderGraphics(c.g, {}, 0, 30, c.w, c.h, 1.0f, out);
        EXPECT_EQ(out.width, c.w) << c.name;
        EXPECT_EQ(out.height, c.h) << c.name;
        EXPECT_EQ(out.pixels.size(), size_t(c.w) * c.h * 4) << c.name;
        EXPECT_TRUE(allZero(out)) << c.name;
    }
}

TEST(RenderGraphics, ShapeItemsInListOrderAgainstComposedGroups) {
    // The first item of the list ends on top.
    Graphics g = shapeLayer({rectShape(24.3f, 20.6f, 20, 16, kRed), rectShape(34.7f, 26.2f, 22, 14, Rgba{0, 0, 1, 0.6f})});
    RgbaImage out;
    renderGraphics(g, {}, 0, 30, kW, kH, 1.0f, out);
    RasterRegion canvas{0, 0, kW, kH};
    // Same two rectangles as the layer, by edges and in reverse order: 34.7 ± 11 gives 23.7 to
    // 45.7, and 26.2 ± 7 gives 19.2 to 33.2.
    std::vector<PaintGroup> groups = {solidGroup(rectangle(23.7f, 19.2f, 45.7f, 33.2f), Rgba{0, 0, 1, 0.6f}),
                                      solidGroup(rectangle(14.3f, 12.6f, 34.3f, 28.6f), kRed)};
    expectSamePicture(out, toBytes(composeGroups(groups, canvas), canvas), 1, "two items");
    EXPECT_EQ(pixel(out, 30, 24)[0], 255);  // the overlap shows the first item
    EXPECT_EQ(pixel(out, 30, 24)[2], 0);
    // The layer scale and the layer transform move everything.
    g.xf.posX = KeyTrack(3);
    renderGraphics(g, {}, 0, 30, kW, kH, 0.5f, out);
    // The two factors do not commute: the offset of 3 becomes 1.5 pixels in one order and stays 3
    // in the other. The product must follow the renderer, where the canvas scale applies to the
    // layer's own position as well.
    Mat2D m = Mat2D::scale(0.5f, 0.5f) * Mat2D::translation(3, 0);
    auto mapped = [&](Polyline p) {
        // The braced value is complete before it is assigned, so mapY still sees the old x.
        // Assigning x and y one after the other would map y from an already moved point.
        for (Vec2& v : p.points) v = {m.mapX(v.x, v.y), m.mapY(v.x, v.y)};
        return p;
    };
    groups[0].polylines = {mapped(groups[0].polylines[0])};
    groups[1].polylines = {mapped(groups[1].polylines[0])};
    expectSamePicture(out, toBytes(composeGroups(groups, canvas), canvas), 1, "scaled layer");
}

TEST(BuildShapeGroups, RepeatersFractionalCopiesAndStackingOrders) {
    GfxShape s = rectShape(10, 10, 8, 8, kRed);
    s.repeat = true;
    // Two and a half copies make three groups, the last weighted by the fraction. The fade runs
    // over the last index, 2: copy 1 gets 0.75, and copy 2 gets 0.5 from the fade times 0.5 for
    // being half a copy, so 0.25.
    s.copies = KeyTrack(2.5f);
    s.repPosX = KeyTrack(6);
    s.repStartOp = KeyTrack(1);
    s.repEndOp = KeyTrack(0.5f);
    struct Case {
        bool above;
        std::vector<float> firstX, opacity;  // per built group, in drawing order
    };
    // Copy j sits at x = 6 j; fade 1 -> 0.5 over j / 2; the last copy at half its opacity.
    const Case cases[] = {
        {true, {6, 12, 18}, {1.0f, 0.75f, 0.25f}},
        {false, {18, 12, 6}, {0.25f, 0.75f, 1.0f}},
    };
    for (const Case& c : cases) {
        s.repAbove = c.above;
        GraphicsSample sample;
        buildShapeGroups(shapeLayer({s}), 0, 30, Mat2D{}, sample);
        ASSERT_EQ(sample.under.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(sample.under[i].polylines[0].points[0].x, c.firstX[i], 1e-4) << c.above << " group " << i;
            EXPECT_NEAR(sample.under[i].opacity, c.opacity[i], 1e-5) << c.above << " group " << i;
        }
        // Bounds take in every copy: the rectangle spans 6 to 14 and copy 2 is shifted by 12, so
        // the points run from 6 to 26 and the widened box from 4 to 28.
        EXPECT_NEAR(sample.minX, 4.0f, 1e-4);  // points widened by 2 pixels
        EXPECT_NEAR(sample.maxX, 28.0f, 1e-4);
    }
    // Offset, rotation and scale per copy: copy 1 of offset 1 is copy 2 of offset 0.
    s.repAbove = true;
    s.copies = KeyTrack(2);
    // Copy j is placed at p = j + offset. Position and rotation are multiplied by p, but scale is
    // raised to that power: at p = 2 a scale of 0.5 gives 0.25, whereas multiplying would give 1.
    s.repOffset = KeyTrack(1);
    s.repRot = KeyTrack(90);
    s.repScale = KeyTrack(0.5f);
    GraphicsSample turned;
    buildShapeGroups(shapeLayer({s}), 0, 30, Mat2D{}, turned);
    ASSERT_EQ(turned.under.size(), 2u);
    // Copy 1 at p = 2: translate (12, 0), rotate 180, scale 0.25: (6, 6) -> (12 - 1.5, -1.5).
    EXPECT_NEAR(turned.under[1].polylines[0].points[0].x, 10.5f, 1e-4);
    EXPECT_NEAR(turned.under[1].polylines[0].points[0].y, -1.5f, 1e-4);
    // With repAbove off copy 0 is drawn last and lies on top.
    GfxShape wide = rectShape(20, 20, 16, 16, kRed);
    wide.repeat = true;
    wide.copies = KeyTrack(2);
    wide.repPosX = KeyTrack(8);
    wide.repAbove = false;
    wide.fill.c1 = RgbaTracks(0, 0, 1, 1);
    RgbaImage out;
    renderGraphics(shapeLayer({wide}), {}, 0, 30, kW, kH, 1.0f, out);
    EXPECT_EQ(pixel(out, 24, 20)[0], 255);
}

TEST(BuildShapeGroups, FillsUnderTheirOwnStrokes) {
    GfxShape s = rectShape(20, 20, 10, 10, kRed);
    s.stroke.on = true;
    s.stroke.width = KeyTrack(2);
    s.stroke.paint.on = false;  // the stroke's own switch decides, not its paint's
    s.stroke.paint.c0 = RgbaTracks(0, 0, 1, 1);
    s.repeat = true;
    s.copies = KeyTrack(2);
    s.repPosX = KeyTrack(5);
    GraphicsSample sample;
    buildShapeGroups(shapeLayer({s}), 0, 30, Mat2D{}, sample);
    // Each copy is finished, fill then stroke, before the next begins. Copy 1 covers x from 20 to
    // 30, so its fill lies over the right-hand stroke of copy 0 at x = 25; drawing the fills first
    // and the strokes after would change that.
    ASSERT_EQ(sample.under.size(), 4u);
    // Copy 0 fill, copy 0 stroke, copy 1 fill, copy 1 stroke.
    EXPECT_EQ(sample.under[0].colour0.r, 1.0f);
    EXPECT_EQ(sample.under[1].colour0.b, 1.0f);
    // A stroke is made of several pieces that can overlap at joins. Under the even-odd rule the
    // overlaps would cancel into holes, so strokes need the non-zero rule whatever the fill uses.
    EXPECT_FALSE(sample.under[1].evenOdd);
    EXPECT_EQ(sample.under[2].colour0.r, 1.0f);
    EXPECT_EQ(sample.under[3].colour0.b, 1.0f);
    EXPECT_GT(sample.under[1].polylines.size(), 4u);  // stroke pieces
    // A stroke of width 0 or less makes no group; a fill switched off neither.
    s.stroke.width = KeyTrack(-1);
    s.fill.on = false;
    GraphicsSample none;
    buildShapeGroups(shapeLayer({s}), 0, 30, Mat2D{}, none);
    EXPECT_TRUE(none.under.empty());
    // With no points added the bounds stay inverted, minimum above maximum, which is how an empty
    // sample can be told from one of zero size.
    EXPECT_GT(none.minX, none.maxX);
    // Dashes scale with the copy's matrix: a dash of 5 at layer scale 2 is 10 pixels.
    GfxShape line = rectShape(0, 0, 0, 0, kRed);
    line.type = kShapePath;
    line.path.value = BezierPath{{{0, 0}, {30, 0}}, false};
    line.fill.on = false;
    line.stroke.on = true;
    line.stroke.cap = 0;
    line.stroke.width = KeyTrack(1);
    line.stroke.dashed = true;
    // At scale 2 the path is 60 pixels long and a dash with its gap takes 20, so there are three
    // dashes. Lengths left unscaled would repeat every 10 pixels and give six.
    line.stroke.dash = KeyTrack(5);
    line.stroke.gap = KeyTrack(5);
    GraphicsSample dashed;
    buildShapeGroups(shapeLayer({line}), 0, 30, Mat2D::scale(2, 2), dashed);
    ASSERT_EQ(dashed.under.size(), 1u);
    EXPECT_EQ(dashed.under[0].polylines.size(), 3u);  // [0,10], [20,40], [50,60]: one quad each
}

TEST(ResolvePaint, GradientsMoveWithItemsAndCopies) {
    GfxShape s = rectShape(0, 0, 20, 20, kRed);
    s.fill.type = 1;
    s.fill.gx0 = KeyTrack(-10);
    // Gradient ends are in the item's own space and go through the item, copy and layer matrices
    // with the outline. Here -10 to 10 moves by 30 to 20 and 40, then doubles to 40 and 80; copy 1
    // lies 10 units lower, so its y is 60 instead of 40.
    s.fill.gx1 = KeyTrack(10);
    s.fill.midpoint = KeyTrack(0.3f);
    s.fill.opacity = KeyTrack(1.5f);  // held to 1
    s.xf.posX = KeyTrack(30);
    s.xf.posY = KeyTrack(20);
    s.repeat = true;
    s.copies = KeyTrack(2);
    s.repPosX = KeyTrack(0);
    s.repPosY = KeyTrack(10);
    GraphicsSample sample;
    buildShapeGroups(shapeLayer({s}), 0, 30, Mat2D::scale(2, 2), sample);
    ASSERT_EQ(sample.under.size(), 2u);
    for (size_t j = 0; j < 2; ++j) {
        const PaintGroup& g = sample.under[j];
        EXPECT_EQ(g.kind, 1);
        EXPECT_FLOAT_EQ(g.midpoint, 0.3f);
        EXPECT_FLOAT_EQ(g.opacity, 1.0f);
        EXPECT_NEAR(g.start.x, 2 * (30 - 10), 1e-4);
        EXPECT_NEAR(g.end.x, 2 * (30 + 10), 1e-4);
        EXPECT_NEAR(g.start.y, 2 * (20 + 10 * float(j)), 1e-4) << j;
    }
    PaintGroup radial;
    GfxPaint paint;
    paint.type = 2;
    paint.c0 = RgbaTracks(2, -1, 0.5f, 1);  // colours are not clamped
    resolvePaint(radial, paint, 0, Mat2D{}, 0.5f);
    EXPECT_EQ(radial.kind, 2);
    EXPECT_EQ(radial.colour0.r, 2.0f);
    EXPECT_EQ(radial.colour0.g, -1.0f);
    EXPECT_EQ(radial.opacity, 0.5f);
    // An unknown type falls back to a solid fill. The group is reused on purpose: its kind is
    // still 2 from the radial paint, so it has to be written again and not merely left alone.
    paint.type = 7;
    resolvePaint(radial, paint, 0, Mat2D{}, 1.0f);
    EXPECT_EQ(radial.kind, 0);
    // The picture: a gradient across the item, painted where the item is.
    GfxShape one = rectShape(32, 24, 40, 20, kRed);
    one.fill.type = 1;
    one.fill.c0 = RgbaTracks(1, 0, 0, 1);
    one.fill.c1 = RgbaTracks(0, 0, 1, 1);
    // The ends are given as 12 and 52 because the rectangle's own centre does not move the
    // gradient; only the item transform does, and this item has none. They match the edges 32 ±
    // 20.
    one.fill.gx0 = KeyTrack(12);
    one.fill.gx1 = KeyTrack(52);
    RgbaImage out;
    renderGraphics(shapeLayer({one}), {}, 0, 30, kW, kH, 1.0f, out);
    PaintGroup expected = solidGroup(rectangle(12, 14, 52, 34), Rgba{1, 0, 0, 1});
    expected.kind = 1;
    expected.colour1 = Rgba{0, 0, 1, 1};
    expected.start = {12, 0};
    expected.end = {52, 0};
    RasterRegion canvas{0, 0, kW, kH};
    expectSamePicture(out, toBytes(composeGroups({expected}, canvas), canvas), 0, "gradient item");
}

namespace {

// The effects of a layer, composed in the test from the same groups: glow
// behind, then a shadow of everything (glow included), both through blurs.
RgbaPlane withEffects(RgbaPlane content, float glowSigma, Rgba glow, int dx, int dy, float shadowSigma,
                      Rgba shadow, float shadowOpacity) {
    // Takes the alpha of a plane moved by (sx, sy), reading backwards: target pixel 14 with a
    // shift of 4 reads source pixel 10. Pixels whose source falls outside the plane get 0.
    auto coverageOf = [](const RgbaPlane& p, int sx, int sy) {
        AlphaPlane a;
        a.resize(p.width, p.height);
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                int ux = x - sx, uy = y - sy;
                a.at(x, y) = ux >= 0 && uy >= 0 && ux < p.width && uy < p.height ? p.at(ux, uy)[3] : 0.0f;
            }
        }
        // The values were set one by one through at, so the whole plane is declared dirty for the
        // blur and fill that follow.
        a.markAllDirty();
        return a;
    };
    if (glowSigma > 0) {
        AlphaPlane a = coverageOf(content, 0, 0);
        boxBlurPlane(a, glowSigma);
        for (float& v : a.values) v = std::min(1.0f, v);
        RgbaPlane g;
        g.resize(content.width, content.height);
        fillSolid(g, a, glow, 1.0f);
        // This changes content itself, so the shadow below reads alpha that already includes the
        // glow. Swapping the two blocks would give a shadow of the bare shape.
        compositeUnder(content, g);
    }
    // A sigma of 0 leaves the effect out, which lets a caller ask for the glow alone.
    if (shadowSigma > 0) {
        AlphaPlane a = coverageOf(content, dx, dy);
        boxBlurPlane(a, shadowSigma);
        RgbaPlane s;
        s.resize(content.width, content.height);
        fillSolid(s, a, shadow, shadowOpacity);
        compositeUnder(content, s);
    }
    return content;
}

}  // namespace

TEST(RenderGraphics, GlowAndDropShadowAgainstComposedEffects) {
    Graphics g = shapeLayer({rectShape(26, 20, 16, 12, kRed)});
    g.fx.glow = true;
    g.fx.glowRadius = KeyTrack(4);
    g.fx.glowColor = RgbaTracks(0, 1, 0, 1);
    g.fx.shadow = true;
    g.fx.shadowDistance = KeyTrack(5);
    // The blur widths are not the layer values themselves: a glow radius of 4 and a softness of 5
    // both correspond to the sigma of 2 used for the expected picture.
    g.fx.shadowSoftness = KeyTrack(5);
    g.fx.shadowOpacity = KeyTrack(0.6f);
    RgbaImage out;
    renderGraphics(g, {}, 0, 30, kW, kH, 1.0f, out);
    RasterRegion canvas{0, 0, kW, kH};
    RgbaPlane content = composeGroups({solidGroup(rectangle(18, 14, 34, 26), kRed)}, canvas);
    // 135 degrees at distance 5: lround(3.54) = 4 pixels right and down.
    RgbaPlane expected = withEffects(content, 2.0f, kGreen, 4, 4, 2.0f, Rgba{0, 0, 0, 1}, 0.6f);
    expectSamePicture(out, toBytes(expected, canvas), 1, "glow and shadow");
    // The shadow includes the glow: beyond the shape's own shadow on the
    // lower right there is still shadow cast by the glow.
    Graphics shadowOnly = g;
    shadowOnly.fx.glow = false;
    RgbaImage plain;
    renderGraphics(shadowOnly, {}, 0, 30, kW, kH, 1.0f, plain);
    // Before blurring, the shape's own shadow ends at x = 38 and y = 30, so row 34 is out of its
    // reach. The glow enlarges what casts the shadow, and only then does this pixel get any.
    EXPECT_EQ(pixel(plain, 36, 34)[3], 0);
    EXPECT_GT(pixel(out, 36, 34)[3], 0);
}

// The renderer keeps its working buffers between renders on a thread. Layers
// of other sizes, effects, motion blur and one larger than a 1080p frame
// (whose buffers are given back) drawn one after another give the same bytes
// as each drawn first on a thread of its own.
TEST(RenderGraphics, BuffersKeptBetweenRendersChangeNothing) {
    Graphics glowing = shapeLayer({rectShape(26, 20, 16, 12, kRed)});
    glowing.fx.glow = true;
    glowing.fx.glowRadius = KeyTrack(4);
    glowing.fx.glowColor = RgbaTracks(0, 1, 0, 1);
    Graphics shadowed = shapeLayer({rectShape(12, 30, 20, 8, kGreen), rectShape(40, 12, 10, 10, kRed)});
    shadowed.fx.shadow = true;
    shadowed.fx.shadowDistance = KeyTrack(3);
    shadowed.fx.shadowSoftness = KeyTrack(2);
    shadowed.fx.shadowOpacity = KeyTrack(0.8f);
    Graphics blurred = shapeLayer({rectShape(30, 30, 30, 6, kRed)});
    // Key times are in frames: at frame 10 the centre is at 30 and moves 2 pixels per frame, so
    // the blur samples really differ.
    blurred.shapes[0].posX.setKey(0, 10.0f, kEaseLinear);
    blurred.shapes[0].posX.setKey(20, 50.0f, kEaseLinear);
    blurred.fx.motionBlur = true;
    blurred.fx.samples = 6;
    const Graphics huge = shapeLayer({rectShape(1250, 800, 2400, 1500, kGreen)});
    struct Render {
        const Graphics* layer;
        int width, height;
    };
    // The order matters. The shadowed layer follows the huge one, whose buffers were given back,
    // and later follows a half-size render, so a buffer that kept old pixels or an old size would
    // show up in the bytes.
    const Render renders[] = {{&glowing, kW, kH}, {&huge, 2500, 1600}, {&shadowed, kW, kH}, {&blurred, kW, kH},
                              {&glowing, kW / 2, kH / 2}, {&shadowed, kW, kH}};
    for (const Render& r : renders) {
        RgbaImage inSequence, alone;
        renderGraphics(*r.layer, {}, 10, 30, r.width, r.height, 1.0f, inSequence);
        // A new thread has no buffers from earlier renders. It is joined at once, so the picture
        // is complete, and the captured references still alive, before the comparison.
        std::thread([&] { renderGraphics(*r.layer, {}, 10, 30, r.width, r.height, 1.0f, alone); }).join();
        ASSERT_EQ(inSequence.pixels.size(), alone.pixels.size());
        EXPECT_TRUE(inSequence.pixels == alone.pixels) << r.width << " x " << r.height;
        // Two blank pictures would also be equal, so this makes sure something was drawn.
        EXPECT_GT(*std::max_element(alone.pixels.begin(), alone.pixels.end()), 0);
    }
}

TEST(RenderGraphics, MasksApplyBeforeGlowAndShadow) {
    Graphics g = shapeLayer({rectShape(32, 24, 20, 12, kRed)});
    g.fx.glow = true;
    g.fx.glowRadius = KeyTrack(6);
    ClipMask keepLeft;
    keepLeft.type = 0;
    // The mask is centred at 16 with width 32, so it keeps x from 0 to 32, and its height of 100
    // reaches past the canvas at both ends. The shape from 22 to 42 is cut to 22 to 32.
    keepLeft.posX = KeyTrack(16);
    keepLeft.posY = KeyTrack(24);
    keepLeft.width = KeyTrack(32);
    keepLeft.height = KeyTrack(100);
    RgbaImage out;
    renderGraphics(g, {keepLeft}, 0, 30, kW, kH, 1.0f, out);
    RasterRegion canvas{0, 0, kW, kH};
    RgbaPlane content = composeGroups({solidGroup(rectangle(22, 18, 32, 30), kRed)}, canvas);
    // The glow colour here is the layer's default, as the test sets only the radius; radius 6
    // corresponds to sigma 3. The zero shadow sigma leaves the shadow out.
    expectSamePicture(out, toBytes(withEffects(content, 3.0f, Rgba{1, 0.9f, 0.4f, 1}, 0, 0, 0, {}, 0), canvas), 1,
                      "masked glow");
    // Column 44 is only 2 pixels past the uncut edge at 42 but 12 past the cut edge at 32, so a
    // glow made before masking would reach it.
    EXPECT_EQ(pixel(out, 44, 24)[3], 0);  // no glow beside the hidden half
    EXPECT_GT(pixel(out, 20, 24)[3], 0);  // glow beside the kept half
    // Masks that are all disabled or None leave the picture unmasked.
    keepLeft.enabled = false;
    // The copy is taken after the mask was switched off, so it is enabled again to leave its mode
    // as the only reason it has no effect.
    ClipMask none = keepLeft;
    none.enabled = true;
    none.mode = 6;
    RgbaImage unmasked;
    renderGraphics(g, {keepLeft, none}, 0, 30, kW, kH, 1.0f, unmasked);
    RgbaImage bare;
    renderGraphics(g, {}, 0, 30, kW, kH, 1.0f, bare);
    EXPECT_EQ(unmasked.pixels, bare.pixels);
}

TEST(RenderGraphics, LayerOpacityNearOne) {
    struct Case {
        float opacity;
        int alpha;
    };
    // Values outside 0 to 1 are held to that range. In between the byte is rounded: 0.99 gives
    // 252.45 and so 252, and 0.5 gives 127.5 and so 128.
    const Case cases[] = {{1.0f, 255}, {0.9995f, 255}, {0.99f, 252}, {0.5f, 128}, {1.5f, 255}, {-1.0f, 0}};
    for (const Case& c : cases) {
        Graphics g = shapeLayer({rectShape(32, 24, 20, 20, kRed)});
        g.xf.opacity = KeyTrack(c.opacity);
        RgbaImage out;
        renderGraphics(g, {}, 0, 30, kW, kH, 1.0f, out);
        EXPECT_EQ(pixel(out, 32, 24)[3], c.alpha) << c.opacity;
        // The output is premultiplied, so full red at any opacity has the same byte as alpha.
        EXPECT_EQ(pixel(out, 32, 24)[0], c.alpha) << c.opacity;
    }
}

TEST(RenderGraphics, MotionBlurSampleCountsAndTimes) {
    struct Case {
        bool on;
        int samples;
        float angle, phase;
        size_t count;
        double first, step;
    };
    // The shutter opens at phase / 360 frames from the current time and stays open for angle /
    // 360; each sample sits in the middle of its equal share. For 8 samples at 180 and -90 that is
    // -0.25 + 0.5 / 16 = -0.21875, then steps of 0.0625. The count is held between 2 and 64, so 1
    // becomes 2 and 100 becomes 64; with blur off there is one sample at the exact time.
    const Case cases[] = {
        {false, 8, 180, -90, 1, 10.0, 0},
        {true, 8, 180, -90, 8, 10.0 - 0.21875, 0.0625},
        {true, 1, 180, -90, 2, 10.0 - 0.125, 0.25},
        {true, 100, 180, -90, 64, 10.0 - 0.25 + 0.5 / 128, 0.5 / 64},
        {true, 4, 360, 0, 4, 10.0 + 0.125, 0.25},
    };
    for (const Case& c : cases) {
        Graphics g = shapeLayer({rectShape(32, 24, 20, 20, kRed)});
        g.fx.motionBlur = c.on;
        g.fx.samples = c.samples;
        g.fx.shutterAngle = c.angle;
        g.fx.shutterPhase = c.phase;
        std::vector<double> times;
        RgbaImage out;
        // The parent matrix is asked for once per sample with that sample's time, so recording the
        // calls reveals both the count and the times.
        renderGraphics(g, {}, 10.0, 30, kW, kH, 1.0f, out, [&](double t) {
            times.push_back(t);
            return Mat2D{};
        });
        ASSERT_EQ(times.size(), c.count) << c.samples;
        for (size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], c.first + c.step * i, 1e-9) << c.samples << " " << i;
    }
    // A layer moving 16 pixels per frame, 8 samples: the average of the samples.
    Graphics g = shapeLayer({rectShape(0, 0, 8, 8, kRed)});
    g.xf.posX.setKey(0, 0, kEaseLinear);
    g.xf.posX.setKey(4, 64, kEaseLinear);
    g.xf.posY = KeyTrack(24);
    g.fx.motionBlur = true;
    RgbaImage out;
    renderGraphics(g, {}, 2.0, 30, kW, kH, 1.0f, out);
    RgbaPlane sum;
    sum.resize(kW, kH);
    RasterRegion canvas{0, 0, kW, kH};
    for (int i = 0; i < 8; ++i) {
        // These are the times for the default shutter, which the layer leaves untouched. The
        // centre runs from 16 * 1.78125 = 28.5 to 35.5 in steps of one pixel.
        float x = 16.0f * float(2.0 - 0.21875 + 0.0625 * i);
        RgbaPlane one = composeGroups({solidGroup(rectangle(x - 4, 20, x + 4, 28), kRed)}, canvas);
        // Samples are averaged as premultiplied floats and rounded once at the end; rounding each
        // to bytes first would add up to eight separate errors.
        for (size_t k = 0; k < sum.pixels.size(); ++k) sum.pixels[k] += one.pixels[k] / 8.0f;
    }
    expectSamePicture(out, toBytes(sum, canvas), 1, "motion blur average");
    // Column 26 is covered fully by the first two samples, whose left edges are at 24.5 and 25.5,
    // and half by the third at 26.5: 2.5 / 8 = 0.3125, about 80 of 255.
    EXPECT_GT(pixel(out, 26, 24)[3], 0);
    EXPECT_LT(pixel(out, 26, 24)[3], 255);
}

TEST(RenderGraphics, ParentMatrixAndGroupsPastTheCanvas) {
    // A shape reaching past every edge: only the canvas is written.
    Graphics g = shapeLayer({rectShape(32, 24, 200, 200, kBlue)});
    RgbaImage out;
    // The shape spans -68 to 132 in x before the parent and -168 to 32 after it, so columns 0 to
    // 31 are filled and the rest stay empty.
    renderGraphics(g, {}, 0, 30, kW, kH, 1.0f, out, [](double) { return Mat2D::translation(-100, 0); });
    EXPECT_EQ(pixel(out, 0, 0)[2], 255);
    EXPECT_EQ(pixel(out, 31, 47)[2], 255);
    EXPECT_EQ(pixel(out, 33, 0)[3], 0);  // the parent moved the right edge to x = 32
}

TEST(GraphicsBounds, NullsShapesAndText) {
    Graphics null;
    null.kind = kGraphicsNull;
    null.xf.anchorX = KeyTrack(10);
    null.xf.anchorY = KeyTrack(-4);
    float x0, y0, x1, y1;
    // A null has no content, so it gets a box of 100 by 100 centred on its anchor: 10 ± 50 and -4
    // ± 50.
    ASSERT_TRUE(graphicsBounds(null, 0, x0, y0, x1, y1));
    EXPECT_EQ(x0, -40);
    EXPECT_EQ(y0, -54);
    EXPECT_EQ(x1, 60);
    EXPECT_EQ(y1, 46);
    GfxShape a = rectShape(10, 10, 20, 10, kRed);
    GfxShape b = rectShape(0, 0, 4, 4, kRed);
    b.visible = false;  // hidden items count too
    b.xf.posX = KeyTrack(50);
    // Item transforms count in the bounds, and scale is a factor, not a percentage: the height
    // from -2 to 2 becomes -20 to 20, while the position moves x to 48 to 52. Together with the
    // first item, 0 to 20, that gives 0 to 52.
    b.xf.scaleY = KeyTrack(10);
    ASSERT_TRUE(graphicsBounds(shapeLayer({a, b}), 0, x0, y0, x1, y1));
    EXPECT_FLOAT_EQ(x0, 0);
    EXPECT_FLOAT_EQ(y0, -20);
    EXPECT_FLOAT_EQ(x1, 52);
    EXPECT_FLOAT_EQ(y1, 20);
    EXPECT_FALSE(graphicsBounds(shapeLayer({}), 0, x0, y0, x1, y1));
    // Text boxes come from the typesetting engine through the hook.
    Graphics text;
    text.kind = kGraphicsText;
    EXPECT_FALSE(graphicsBounds(text, 0, x0, y0, x1, y1));
    GraphicsTextHooks hooks;
    hooks.textBounds = [](const Graphics&, double, float& l, float& t, float& r, float& bottom) {
        l = -5;
        t = -6;
        r = 7;
        bottom = 8;
        return true;
    };
    ASSERT_TRUE(graphicsBounds(text, 0, x0, y0, x1, y1, hooks));
    EXPECT_EQ(x0, -5);
    EXPECT_EQ(y1, 8);
}

TEST(RenderGraphics, TextGroupsThroughTheHook) {
    Graphics text;
    text.kind = kGraphicsText;
    GraphicsTextHooks hooks;
    hooks.buildTextGroups = [](const Graphics&, double, double, const Mat2D& m, GraphicsSample& s) {
        // The hook receives the layer matrix and has to place its groups with it, as the groups
        // are taken in final pixels.
        PaintGroup fill = solidGroup(rectangle(m.tx + 10, 10, m.tx + 20, 20), kRed);
        s.textFills.push_back(fill);
        // The hook must report bounds as well as groups, here the outline widened by 2 pixels on
        // each side, the same margin buildShapeGroups uses.
        s.minX = m.tx + 8;
        s.minY = 8;
        s.maxX = m.tx + 22;
        s.maxY = 22;
    };
    RgbaImage out;
    renderGraphics(text, {}, 0, 30, kW, kH, 1.0f, out, {}, hooks);
    EXPECT_EQ(pixel(out, 15, 15)[0], 255);
    EXPECT_EQ(pixel(out, 25, 15)[3], 0);
}

TEST(RenderGraphics, ExtremeValuesFromAFileStayDefined) {
    struct Case {
        const char* name;
        // A plain function pointer accepts only lambdas without captures, so each edit works
        // solely on the layer and mask passed in.
        void (*edit)(Graphics&, ClipMask&);
        bool drawn;
    };
    // 1e30 is a finite float but far beyond int, so turning it into a kernel size or offset
    // without a limit is undefined. NaN makes every ordered comparison false and so slips past
    // simple range checks. The seed is the largest int, where any addition in int overflows.
    const Case cases[] = {
        {"huge shadow softness", [](Graphics& g, ClipMask&) { g.fx.shadow = true; g.fx.shadowSoftness = KeyTrack(1e30f); }, false},
        {"huge glow radius", [](Graphics& g, ClipMask&) { g.fx.glow = true; g.fx.glowRadius = KeyTrack(1e30f); }, false},
        {"huge mask feather", [](Graphics&, ClipMask& m) { m.feather = KeyTrack(1e30f); }, false},
        {"huge mask expansion", [](Graphics&, ClipMask& m) { m.expansion = KeyTrack(1e9f); }, true},
        {"NaN size", [](Graphics& g, ClipMask&) { g.shapes[0].width = KeyTrack(std::nanf("")); }, false},
        {"largest wiggle seed", [](Graphics& g, ClipMask&) { g.shapes[0].wiggle = true; g.shapes[0].wigSeed = 2147483647; }, true},
        {"NaN shadow distance", [](Graphics& g, ClipMask&) { g.fx.shadow = true; g.fx.shadowDistance = KeyTrack(std::nanf("")); }, false},
    };
    for (const Case& c : cases) {
        Graphics g = shapeLayer({rectShape(32, 24, 20, 20, kRed)});
        ClipMask m;
        m.type = 0;
        m.mode = 0;
        m.posX = KeyTrack(32);
        m.posY = KeyTrack(24);
        m.width = KeyTrack(40);
        m.height = KeyTrack(40);
        c.edit(g, m);
        RgbaImage out;
        renderGraphics(g, {m}, 0, 30, kW, kH, 1.0f, out);
        ASSERT_EQ(out.pixels.size(), size_t(kW) * kH * 4) << c.name;
        // A false flag does not demand a blank picture; for those cases the test asks only that
        // the render finishes with an output of the right size.
        if (c.drawn) {
            EXPECT_FALSE(allZero(out)) << c.name;
        }
    }
}

// The text steps of a sample, with groups made here in place of the
// typesetting engine's: stroke and fill order, text shadow, text-box clip.
TEST(RenderGraphicsSample, TextOrderShadowAndBoxClip) {
    // The region starts outside the canvas so that mixing canvas and plane coordinates shows up.
    // It ends at canvas row 25, which makes the shadow probe at (26, 25) plane column 30 in the
    // last row, 29.
    RasterRegion region{-4, -4, 40, 30};
    GraphicsSample sample;
    sample.textFills = {solidGroup(rectangle(10, 10, 20, 20), kRed)};
    sample.textStrokes = {solidGroup(rectangle(14, 14, 24, 24), kBlue)};
    Graphics g;
    g.kind = kGraphicsText;
    RgbaPlane out;
    // Captures the output by reference, so it reads whichever render came last; the same plane is
    // reused and each render must replace its content.
    auto at = [&](int canvasX, int canvasY) { return out.at(canvasX - region.x0, canvasY - region.y0); };
    ASSERT_TRUE(renderGraphicsSample(sample, g, {}, 0, Mat2D{}, region, out));
    EXPECT_EQ(at(16, 16)[0], 1.0f);  // fills cover the strokes by default
    sample.strokeOverFill = true;
    ASSERT_TRUE(renderGraphicsSample(sample, g, {}, 0, Mat2D{}, region, out));
    EXPECT_EQ(at(16, 16)[2], 1.0f);
    // A hard shadow 3 right and 2 down, in the shadow colour, under the text.
    sample.textShadow = true;
    sample.shadowColour = Rgba{0, 1, 0, 0.5f};
    sample.shadowOffsetX = 2.6f;  // rounds to 3
    // The strokes, 14 to 24, cast a shadow from 17 to 27 in x and 16 to 26 in y. Pixel (26, 25) is
    // its last corner and (27, 25) is just outside; cutting 2.6 down to 2 would leave the first
    // one empty.
    sample.shadowOffsetY = 2.0f;
    ASSERT_TRUE(renderGraphicsSample(sample, g, {}, 0, Mat2D{}, region, out));
    EXPECT_NEAR(at(26, 25)[1], 0.5f, 1e-6);
    EXPECT_NEAR(at(26, 25)[3], 0.5f, 1e-6);
    EXPECT_EQ(at(27, 25)[3], 0.0f);
    EXPECT_EQ(at(16, 16)[2], 1.0f);  // the text itself lies over its shadow
    // Clipped to a box: nothing outside it, and outlines of fewer than 3 points are ignored.
    sample.clipToBox = true;
    // The box keeps x below 18. The second outline has two points and passes through (20, 20),
    // which must stay empty.
    sample.clipOutline = {rectangle(0, 0, 18, 40), Polyline{{{0, 0}, {30, 30}}, false}};
    ASSERT_TRUE(renderGraphicsSample(sample, g, {}, 0, Mat2D{}, region, out));
    EXPECT_EQ(at(12, 12)[0], 1.0f);
    EXPECT_EQ(at(20, 20)[3], 0.0f);
    // This pixel held shadow before clipping, so the box cuts the shadow along with the text.
    EXPECT_EQ(at(26, 25)[3], 0.0f);
}
