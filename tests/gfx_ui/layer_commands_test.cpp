// The editor's plain commands: the linked scale, centring a layer and moving
// its anchor, where a new mask goes, and the conversion of shape items into
// editable paths with the stepping rule over their outlines.
#include <cmath>

#include <gtest/gtest.h>

#include "gfx_ui/editing/layer_commands.h"
#include "gfx_ui/editing/path_conversion.h"
#include "graphics/factories.h"
#include "render/vector/graphics_renderer.h"

namespace {

// Runs the editor's commands on layers, clips and shape items built in memory and compares the
// numbers they leave behind. The layer commands change position or anchor in place, so the tests
// map content points through graphicsTransformAt to see where they land in the picture. A new
// mask's place depends on the clip's kind and on whether it has content to measure. The path
// conversion is tested in two steps: first pathFromOutline on made-up points, then
// convertToEditablePath, whose results for curved and rounded shapes are compared with
// pathFromOutline's.
TEST(LinkScale, FollowsTheEditedNumberAndLeavesANearZeroOldValue) {
    struct Case {
        const char* what;
        float oldX, oldY, x, y;
        bool link;
        float wantX, wantY;
    };
    // The edited number's ratio is applied to the other: 100 to 200 is a factor of 2, so 50
    // becomes 100. An old value at or near 0 gives no usable ratio, and the other number stays.
    const Case cases[] = {
        {"first doubled", 100, 50, 200, 50, true, 200, 100},
        {"second halved", 100, 50, 100, 25, true, 50, 25},
        {"first from 0", 0, 50, 30, 50, true, 30, 50},
        {"second from near 0", 80, 0.00005f, 80, 10, true, 80, 10},
        {"unlinked", 100, 50, 200, 50, false, 200, 50},
        {"nothing changed", 100, 50, 100, 50, true, 100, 50},
    };
    for (const Case& c : cases) {
        // Copies, because linkScale changes x and y in place.
        float x = c.x, y = c.y;
        linkScale(c.oldX, c.oldY, x, y, c.link);
        EXPECT_FLOAT_EQ(x, c.wantX) << c.what;
        EXPECT_FLOAT_EQ(y, c.wantY) << c.what;
    }
}

Graphics nullLayer() {
    Graphics g;
    g.kind = kGraphicsNull;
    return g;
}

TEST(CentreInPicture, MovesContentToTheMiddleOrPutsANullThere) {
    // A null's box lies around its anchor, so the position lands in the
    // middle; a shape layer without items has no box and is put there too.
    Graphics null = nullLayer();
    null.xf.posX.v = 12;
    Graphics empty;
    empty.kind = kGraphicsShape;
    empty.xf.posY.v = -300;
    float x0, y0, x1, y1;
    // Makes sure this layer really takes the path without a box; otherwise the loop would test the
    // ordinary centring twice.
    ASSERT_FALSE(graphicsBounds(empty, 10, x0, y0, x1, y1));
    for (Graphics* layer : {&null, &empty}) {
        centreInPicture(*layer, 10, 25, 1920, 1080);
        EXPECT_FLOAT_EQ(layer->xf.posX.v, 960);
        EXPECT_FLOAT_EQ(layer->xf.posY.v, 540);
    }

    // A rectangle off to one side, scaled and rotated: its middle ends at the
    // picture's middle.
    Graphics g = makeShapeGraphics(1920, 1080, kShapeRectangle);
    // Moves the item away from the layer's anchor. With the two in one place, putting the anchor
    // in the middle would pass as well.
    g.shapes[0].posX.v = 300;
    g.xf.rotation.v = 30;
    g.xf.scaleX.v = 2;
    centreInPicture(g, 0, 25, 1920, 1080);
    ASSERT_TRUE(graphicsBounds(g, 0, x0, y0, x1, y1));
    // The box is in the layer's own coordinates, so its middle has to go through the layer's
    // transform before it can be compared with the picture's middle.
    const Mat2D m = graphicsTransformAt(g, 0, 25);
    EXPECT_NEAR(m.mapX((x0 + x1) / 2, (y0 + y1) / 2), 960, 1e-2);
    EXPECT_NEAR(m.mapY((x0 + x1) / 2, (y0 + y1) / 2), 540, 1e-2);
    // A position without keys must stay without keys; the new value goes into v.
    EXPECT_TRUE(g.xf.posX.keys.empty());

    // On a keyed position it writes a key at the frame.
    Graphics keyed = makeShapeGraphics(1920, 1080, kShapeEllipse);
    // The content sits 100 to the right of the anchor, so the layer has to stand at 960 - 100 =
    // 860 for the ellipse to be centred.
    keyed.shapes[0].posX.v = 100;
    keyed.xf.posX.toggleKey(0);
    keyed.xf.posY.toggleKey(0);
    centreInPicture(keyed, 20, 25, 1920, 1080);
    EXPECT_TRUE(keyed.xf.posX.hasKeyAt(20));
    EXPECT_NEAR(keyed.xf.posX.valueAt(20), 860, 1e-2);
    EXPECT_NEAR(keyed.xf.posX.valueAt(0), 960, 1e-2) << "the earlier key stays";
}

TEST(AnchorToContent, KeepsARotatedLayerInPlace) {
    Graphics g = makeShapeGraphics(1920, 1080, kShapeRectangle);
    g.shapes[0].posX.v = 200;
    g.shapes[0].posY.v = -80;
    g.xf.rotation.v = 40;
    g.xf.scaleY.v = 1.5f;
    // Taken before the call, which changes the anchor and with it the matrix.
    const Mat2D before = graphicsTransformAt(g, 0, 25);
    ASSERT_TRUE(anchorToContent(g, 0, 25));
    EXPECT_FLOAT_EQ(g.xf.anchorX.v, 200);
    EXPECT_FLOAT_EQ(g.xf.anchorY.v, -80);
    const Mat2D after = graphicsTransformAt(g, 0, 25);
    // The same content points must land on the same picture points. Moving the anchor to (200,
    // -80) without correcting the position would shift the whole layer by that offset, scaled and
    // rotated.
    for (const auto& p : {std::pair<float, float>{-40, -140}, {440, -20}, {200, -80}}) {
        EXPECT_NEAR(after.mapX(p.first, p.second), before.mapX(p.first, p.second), 1e-2);
        EXPECT_NEAR(after.mapY(p.first, p.second), before.mapY(p.first, p.second), 1e-2);
    }
    Graphics empty;
    empty.kind = kGraphicsShape;
    const Graphics untouched = empty;
    // Without content there is no middle to move to: the call reports false and the anchor keeps
    // its value.
    EXPECT_FALSE(anchorToContent(empty, 0, 25));
    EXPECT_EQ(empty.xf.anchorX.v, untouched.xf.anchorX.v);
}

// The mask is centred and, for a picture, half its size: 1920 x 1080 gives 960 x 540 around (960,
// 540). A clip without a source size uses the 1280 x 720 passed in.
TEST(NewMaskPlacement, FollowsTheClipKind) {
    Clip video;
    video.srcW = 1920;
    video.srcH = 1080;
    Clip unsized;
    Clip adjustment;
    adjustment.adjustment = true;
    // A source width of 640 would put the centre at 320 if it counted; the expected 640 comes from
    // the canvas width of 1280.
    adjustment.srcW = 640;
    Clip shape;
    shape.gfx.write() = makeShapeGraphics(1920, 1080, kShapeRectangle);
    Clip empty;
    empty.gfx.write().kind = kGraphicsShape;
    struct Case {
        const char* what;
        const Clip* clip;
        MaskPlacement want;
    };
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Confirms that the shape layer has a box, which the 80 percent rule needs: 480 x 280 gives
    // 384 x 224, centred at 0, 0 in the layer's coordinates.
    ASSERT_TRUE(graphicsBounds(*shape.gfx, 0, x0, y0, x1, y1));
    const Case cases[] = {
        {"video", &video, {960, 540, 960, 540}},
        {"no source size", &unsized, {640, 360, 640, 360}},
        {"adjustment", &adjustment, {640, 360, 640, 360}},
        {"shape layer", &shape, {0, 0, 480 * 0.8f, 280 * 0.8f}},
    };
    for (const Case& c : cases) {
        const MaskPlacement p = newMaskPlacement(*c.clip, 0, 1280, 720);
        EXPECT_NEAR(p.cx, c.want.cx, 1e-3) << c.what;
        EXPECT_NEAR(p.cy, c.want.cy, 1e-3) << c.what;
        EXPECT_NEAR(p.w, c.want.w, 1e-3) << c.what;
        EXPECT_NEAR(p.h, c.want.h, 1e-3) << c.what;
    }
    // A shape layer without items has no box to take 80 percent of, so it gets a fixed 400 x 300
    // around its origin.
    const MaskPlacement p = newMaskPlacement(empty, 0, 1280, 720);
    EXPECT_EQ(p.cx, 0);
    EXPECT_EQ(p.cy, 0);
    EXPECT_EQ(p.w, 400);
    EXPECT_EQ(p.h, 300);
}

OutlinePoints outlineOf(size_t n) {
    OutlinePoints out(n);
    // Point i is (i, 2i), so a vertex's x tells which outline point it was taken from.
    for (size_t i = 0; i < n; ++i) out[i] = Vec2{static_cast<float>(i), static_cast<float>(2 * i)};
    return out;
}

TEST(PathFromOutline, TakesEveryStepthPointAndStopsBeforeTheEnd) {
    struct Case {
        size_t n;
        size_t step, last, count;  // the last point of a closed outline repeats its first
    };
    // The numbers fit a step of n / 48, at least 1, taken while the index is below n - 1. For 200
    // points the step is 4 and the last index 196, which makes 50 vertices; for 96 it is 2 and 94,
    // which makes 48.
    const Case cases[] = {
        {0, 0, 0, 0}, {1, 0, 0, 0}, {2, 1, 0, 1}, {5, 1, 3, 4}, {47, 1, 45, 46},
        {96, 2, 94, 48}, {200, 4, 196, 50}, {10000, 208, 9984, 49},
    };
    for (const Case& c : cases) {
        const BezierPath p = pathFromOutline(outlineOf(c.n));
        EXPECT_TRUE(p.closed);
        ASSERT_EQ(p.v.size(), c.count) << c.n;
        for (size_t i = 0; i < p.v.size(); ++i) {
            EXPECT_EQ(p.v[i].x, static_cast<float>(i * c.step)) << c.n << " vertex " << i;
            EXPECT_EQ(p.v[i].y, static_cast<float>(2 * i * c.step)) << c.n;
            // No handles: the vertices are joined by straight lines.
            EXPECT_TRUE(p.v[i].inX == 0 && p.v[i].inY == 0 && p.v[i].outX == 0 && p.v[i].outY == 0);
        }
        // back() on an empty vector is undefined, and outlines of 0 or 1 points give no vertices.
        if (c.count > 0) {
            EXPECT_EQ(p.v.back().x, static_cast<float>(c.last)) << c.n;
        }
    }
}

TEST(ConvertToEditablePath, RectangleCornersAndSampledOutlinesWithoutTheOwnTransform) {
    GfxShape rect = makeShapeGraphics(1920, 1080, kShapeRectangle).shapes[0];
    rect.posX.v = 10;
    rect.width.toggleKey(0);
    rect.width.setValueAt(20, 900);  // a keyed width: the static value counts
    rect.xf.posX.v = 40;
    rect.xf.rotation.v = 15;
    rect.stroke.on = true;
    rect.trim = true;
    // Gives the path a key of its own, which the conversion has to drop along with the old path.
    rect.path.toggleKey(3);
    // Copied before the call, since the conversion rewrites the item in place.
    const GfxShape before = rect;
    convertToEditablePath(rect, 20);
    EXPECT_EQ(rect.type, kShapePath);
    EXPECT_TRUE(rect.path.keys.empty());
    const BezierPath corners = makeRectPath(10, 0, before.width.v, 280);
    // Stops here on a wrong count, as the loop reads four vertices.
    ASSERT_EQ(rect.path.value.v.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(rect.path.value.v[i].x, corners.v[i].x);
        EXPECT_EQ(rect.path.value.v[i].y, corners.v[i].y);
    }
    EXPECT_EQ(rect.path.value.closed, corners.closed);
    // The item keeps its own transform, so the corners must not contain it, or the shift of 40 and
    // the turn of 15 would act twice.
    EXPECT_EQ(rect.xf.posX.v, 40);
    EXPECT_EQ(rect.xf.rotation.v, 15);
    EXPECT_TRUE(rect.stroke.on && rect.trim);

    for (int type : {kShapeEllipse, kShapeRectangle, kShapeStar}) {
        GfxShape s = makeShapeGraphics(1920, 1080, type).shapes[0];
        // With rounded corners the rectangle can't be told by four vertices and goes through the
        // sampled outline like the ellipse and the star.
        if (type == kShapeRectangle) s.roundness.v = 30;
        s.xf.posX.v = 77;
        s.xf.scaleX.v = 3;
        GfxShape plain = s;
        // The expected outline is taken with a default transform. Vertices that already included
        // the shift of 77 or the scale of 3 would not match it.
        plain.xf = GfxTransform{};
        std::vector<OutlinePoints> outlines;
        shapeOutlines(plain, 5, outlines);
        ASSERT_FALSE(outlines.empty());
        const BezierPath want = pathFromOutline(outlines[0]);
        convertToEditablePath(s, 5);
        ASSERT_EQ(s.path.value.v.size(), want.v.size()) << type;
        for (size_t i = 0; i < want.v.size(); ++i) {
            EXPECT_EQ(s.path.value.v[i].x, want.v[i].x) << type;
            EXPECT_EQ(s.path.value.v[i].y, want.v[i].y) << type;
        }
        EXPECT_EQ(s.type, kShapePath);
        EXPECT_EQ(s.xf.posX.v, 77);
        EXPECT_EQ(s.xf.scaleX.v, 3);
    }
}

}  // namespace
