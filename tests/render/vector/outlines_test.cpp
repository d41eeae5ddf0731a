/*
 * These tests pin the outline geometry to numbers worked out by hand, in the order in which an
 * outline takes shape. Builders and corner rounding yield Bezier vertices, then the measuring,
 * trimming, wiggle and zigzag functions work on flattened polylines, and the last test checks the
 * point lists drawn for editing. Coordinates are in pixels with y pointing down, so a positive
 * rotation looks clockwise. Each test builds its own input and shares nothing with the others but
 * two small helpers and a constant.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "render/vector/outline_modifiers.h"
#include "render/vector/outlines.h"

namespace {

constexpr float kPi = 3.14159265f;

// Handles are compared as offsets from their vertex, not as absolute positions, so a sharp corner
// has four zeros. The checks do not stop the test, so one wrong vertex reports all its bad
// components. Indexing happens in the caller, which is why the vertex count is usually asserted
// first.
void expectVertex(const PathVertex& v, float x, float y, float inX, float inY, float outX, float outY,
                  const char* what, float tol = 1e-4f) {
    EXPECT_NEAR(v.x, x, tol) << what;
    EXPECT_NEAR(v.y, y, tol) << what;
    EXPECT_NEAR(v.inX, inX, tol) << what;
    EXPECT_NEAR(v.inY, inY, tol) << what;
    EXPECT_NEAR(v.outX, outX, tol) << what;
    EXPECT_NEAR(v.outY, outY, tol) << what;
}

// The fourth side exists only through the closed flag; the first point is not repeated. Travel
// starts along +x from the origin, and the distances expected in the tests below count from there.
Polyline squareLine(float side) { return Polyline{{{0, 0}, {side, 0}, {side, side}, {0, side}}, true}; }

}  // namespace

TEST(PathBuilders, RoundedRectangleRadiusClampsAndHandles) {
    struct Case {
        float radius, expected;
    };
    // On a 100 x 50 rectangle the radius is held to half the shorter side, so 40 becomes 25. A
    // tiny radius such as 0.005 and a negative one both give the plain four-vertex rectangle,
    // which expected 0 selects below.
    const Case cases[] = {{40, 25}, {25, 25}, {10, 10}, {0.005f, 0}, {-5, 0}};
    for (const Case& c : cases) {
        BezierPath p = makeRoundedRectPath(0, 0, 100, 50, c.radius);
        EXPECT_TRUE(p.closed);
        if (c.expected == 0) {
            ASSERT_EQ(p.v.size(), 4u) << c.radius;
            expectVertex(p.v[2], 100, 50, 0, 0, 0, 0, "sharp corner");
            continue;
        }
        ASSERT_EQ(p.v.size(), 8u) << c.radius;
        // 0.5523 times the radius is the usual cubic handle length for a quarter circle: radius 10
        // gives 5.523. At radius 25 the two vertices on each short side fall on the same point,
        // yet eight are still expected.
        float r = c.expected, h = 0.5523f * r;
        expectVertex(p.v[0], r, 0, -h, 0, 0, 0, "top left end");
        expectVertex(p.v[1], 100 - r, 0, 0, 0, h, 0, "top right start");
        expectVertex(p.v[2], 100, r, 0, -h, 0, 0, "right top");
        expectVertex(p.v[3], 100, 50 - r, 0, 0, 0, h, "right bottom");
        expectVertex(p.v[4], 100 - r, 50, h, 0, 0, 0, "bottom right");
        expectVertex(p.v[5], r, 50, 0, 0, -h, 0, "bottom left");
        expectVertex(p.v[6], 0, 50 - r, 0, h, 0, 0, "left bottom");
        expectVertex(p.v[7], 0, r, 0, 0, 0, -h, "left top");
    }
    // The last two arguments are radii, not full sizes: centre 10 with 30 reaches from -20 to 40
    // in x.
    BezierPath e = makeEllipsePath(10, 20, 30, 40);
    ASSERT_EQ(e.v.size(), 4u);
    float hx = 0.5523f * 30, hy = 0.5523f * 40;
    expectVertex(e.v[0], 10, -20, -hx, 0, hx, 0, "top");
    expectVertex(e.v[1], 40, 20, 0, -hy, 0, hy, "right");
    expectVertex(e.v[2], 10, 60, hx, 0, -hx, 0, "bottom");
    expectVertex(e.v[3], -20, 20, 0, hy, 0, -hy, "left");
}

TEST(PathBuilders, PolygonsAndStars) {
    struct Case {
        int points;
        bool star;
        size_t vertices;
    };
    // The point count is held to 3..100, and a star has two vertices per point. So 2 gives a
    // triangle or a six-vertex star, and 500 gives 100 or 200 vertices.
    const Case cases[] = {{5, true, 10}, {5, false, 5}, {2, false, 3}, {2, true, 6}, {500, false, 100}, {500, true, 200}};
    for (const Case& c : cases) {
        BezierPath p = makePolyStarPath(50, 60, c.points, 40, 20, 0, 0, 0, c.star);
        ASSERT_EQ(p.v.size(), c.vertices) << c.points << (c.star ? " star" : " polygon");
        // The outer radius is 40 around (50, 60), so the first vertex sits straight above the
        // centre at y = 60 - 40 = 20.
        expectVertex(p.v[0], 50, 20, 0, 0, 0, 0, "first vertex up");
        if (c.star) {
            EXPECT_NEAR(std::hypot(p.v[1].x - 50, p.v[1].y - 60), 20, 1e-4);
        }
    }
    // A rotation of 90 turns the first vertex to the right (clockwise on screen).
    BezierPath turned = makePolyStarPath(0, 0, 4, 10, 5, 90, 0, 0, false);
    expectVertex(turned.v[0], 10, 0, 0, 0, 0, 0, "turned");
    // Roundness: handles along the direction of travel, L = pi / V x q x r x 1.3.
    BezierPath round = makePolyStarPath(0, 0, 4, 10, 5, 0, 50, -100, true);
    // A four-pointed star has V = 8 vertices. Outer roundness 50 gives pi / 8 x 0.5 x 10 x 1.3,
    // about 2.55. Inner roundness -100 on radius 5 gives the same length with a minus sign, which
    // makes the inner handles point against the travel.
    float v = 8, outerL = kPi / v * 0.5f * 10 * 1.3f, innerL = kPi / v * -1.0f * 5 * 1.3f;
    // Vertex 0 at the top travels to the right (+x).
    expectVertex(round.v[0], 0, -10, -outerL, 0, outerL, 0, "outer rounded");
    // The angle starts at -90 degrees, which is up, and one step of 45 puts this vertex at -45
    // degrees. The direction of travel there is (-sin t, cos t), so the out handle is that vector
    // times the negative length.
    float t = -kPi / 2 + 2 * kPi / 8;  // vertex 1, inner, with the handles turned around
    expectVertex(round.v[1], 5 * std::cos(t), 5 * std::sin(t), innerL * std::sin(t), -innerL * std::cos(t),
                 -innerL * std::sin(t), innerL * std::cos(t), "inner reversed");
}

TEST(RoundPathCorners, SharpSmoothAndShortCorners) {
    BezierPath square{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true};
    // Radius 20 is cut to 5 on a side of 10, so the arc of one corner ends where the next begins.
    // Vertices 1 and 2 therefore share (5, 0), one holding the incoming handle and the other the
    // outgoing one.
    BezierPath r = roundPathCorners(square, 20);  // held to half the side: corners meet
    ASSERT_EQ(r.v.size(), 8u);
    float k = 5 * 0.5523f;
    expectVertex(r.v[0], 0, 5, 0, 0, 0, -k, "handle towards the corner");
    expectVertex(r.v[1], 5, 0, -k, 0, 0, 0, "towards the next corner");
    expectVertex(r.v[2], 5, 0, 0, 0, k, 0, "meets the next arc");
    EXPECT_TRUE(r.closed);
    // Smooth vertices, the ends of an open path, 2-vertex paths and tiny radii stay.
    BezierPath ellipse = makeEllipsePath(0, 0, 10, 10);
    // The ellipse's vertices carry handles, which marks them as smooth, so no vertex is split.
    EXPECT_EQ(roundPathCorners(ellipse, 5).v.size(), 4u);
    BezierPath open{{{0, 0}, {10, 0}, {10, 10}}, false};
    BezierPath ro = roundPathCorners(open, 2);
    // Only the middle vertex has a corner to round: two kept ends plus two vertices for the arc
    // make 4.
    ASSERT_EQ(ro.v.size(), 4u);
    expectVertex(ro.v[0], 0, 0, 0, 0, 0, 0, "open start kept");
    expectVertex(ro.v[3], 10, 10, 0, 0, 0, 0, "open end kept");
    expectVertex(ro.v[1], 8, 0, 0, 0, 2 * 0.5523f, 0, "rounded by 2");
    EXPECT_EQ(roundPathCorners(BezierPath{{{0, 0}, {5, 5}}, true}, 3).v.size(), 2u);
    EXPECT_EQ(roundPathCorners(square, 0.01f).v.size(), 4u);
    // A neighbour closer than 0.001 leaves the corner alone.
    BezierPath tight{{{0, 0}, {10, 0}, {10.0005f, 0}, {10, 10}}, true};
    BezierPath rt = roundPathCorners(tight, 2);
    // Vertices 1 and 2 lie 0.0005 apart, so each has a neighbour that is too close. The count is 2
    // + 1 + 1 + 2 = 6.
    EXPECT_EQ(rt.v.size(), 6u);  // corners 0 and 3 rounded, the close pair kept
}

TEST(ShapeAndMaskPaths, EveryTypeWithRotation) {
    GfxShape shape;
    shape.posX = KeyTrack(100);
    shape.posY = KeyTrack(50);
    shape.width = KeyTrack(-40);  // negative sizes count as 0
    shape.height = KeyTrack(20);
    shape.type = kShapeRectangle;
    BezierPath rect = shapePathAt(shape, 0);
    ASSERT_EQ(rect.v.size(), 4u);
    // With the width taken as 0, both left and right edges fall on x = 100, while the top is still
    // 50 - 20 / 2 = 40.
    expectVertex(rect.v[0], 100, 40, 0, 0, 0, 0, "zero-width rectangle");
    shape.width = KeyTrack(40);
    shape.type = kShapeEllipse;
    // Here width and height are full sizes, so the radii are 20 and 10, unlike the arguments of
    // makeEllipsePath.
    expectVertex(shapePathAt(shape, 0).v[1], 120, 50, 0, -0.5523f * 10, 0, 0.5523f * 10, "ellipse right");
    shape.type = kShapeStar;
    shape.points = KeyTrack(4.6f);  // rounded to 5
    shape.starRotation = KeyTrack(0);
    EXPECT_EQ(shapePathAt(shape, 0).v.size(), 10u);
    shape.type = kShapePolygon;
    EXPECT_EQ(shapePathAt(shape, 0).v.size(), 5u);
    shape.type = kShapePath;
    shape.path.value = BezierPath{{{1, 2}, {3, 4}}, false};
    EXPECT_EQ(shapePathAt(shape, 0).v.size(), 2u);
    shape.xf.rotation = KeyTrack(45);  // the item's transform turns it, not the path
    shape.type = kShapeRectangle;
    // The corner is still (100 - 20, 50 - 10) although the item is rotated by 45. Applying the
    // rotation in the path as well would turn the shape twice wherever the item's transform is
    // used.
    expectVertex(shapePathAt(shape, 0).v[0], 80, 40, 0, 0, 0, 0, "unrotated");

    ClipMask mask;
    mask.posX = KeyTrack(100);
    mask.posY = KeyTrack(50);
    mask.width = KeyTrack(40);
    mask.height = KeyTrack(20);
    // A mask's own rotation, unlike a shape item's, is worked into the path that maskPathAt
    // returns.
    mask.rotation = KeyTrack(90);
    mask.type = 0;
    BezierPath m = maskPathAt(mask, 0);
    // The top-left corner (80, 40) turns clockwise to the top right, (110, 30).
    expectVertex(m.v[0], 110, 30, 0, 0, 0, 0, "rotated rectangle");
    // The top right corner is (20, -10) from the centre. A quarter turn maps (x, y) to (-y, x),
    // giving (10, 20) and so the point (110, 70).
    expectVertex(m.v[1], 110, 70, 0, 0, 0, 0, "rotated rectangle");
    mask.type = 1;
    BezierPath me = maskPathAt(mask, 0);
    float hx = 0.5523f * 20;
    // The top vertex (100, 40) with handles (+-hx, 0) moves to (110, 50), handles (0, +-hx).
    expectVertex(me.v[0], 110, 50, 0, -hx, 0, hx, "rotated ellipse");
    mask.type = 3;
    mask.roundness = KeyTrack(50);
    mask.rotation = KeyTrack(0);
    BezierPath ms = maskPathAt(mask, 0);
    // The mask's point count is never set here, so the 10 vertices of the star and the 5 of the
    // polygon rest on a default of five points.
    ASSERT_EQ(ms.v.size(), 10u);
    EXPECT_GT(std::fabs(ms.v[1].outX) + std::fabs(ms.v[1].outY), 0.1f);  // inner rounded too
    mask.type = 2;
    EXPECT_EQ(maskPathAt(mask, 0).v.size(), 5u);
    mask.type = 4;
    mask.rotation = KeyTrack(90);
    mask.path.value = BezierPath{{{1, 2}, {3, 4}, {5, 0}}, true};
    expectVertex(maskPathAt(mask, 0).v[0], 1, 2, 0, 0, 0, 0, "pen path ignores rotation");
    // These types yield no path. The result must be empty yet still closed; EditorOutlines below
    // shows that 5 and 6 have outlines of their own for editing.
    for (int type : {5, 6, 9}) {
        mask.type = type;
        BezierPath empty = maskPathAt(mask, 0);
        EXPECT_TRUE(empty.v.empty());
        EXPECT_TRUE(empty.closed);
    }
}

TEST(OutlineMeasures, LengthResampleAndSubPolyline) {
    // The closing side counts only when the flag is set: 40 against 30 for the same four points.
    EXPECT_FLOAT_EQ(polylineLength(squareLine(10)), 40);
    Polyline open = squareLine(10);
    open.closed = false;
    EXPECT_FLOAT_EQ(polylineLength(open), 30);
    Polyline r = resamplePolyline(squareLine(10), 4);
    // A perimeter of 40 at spacing 4 gives 10 points, with the start not repeated. Point 3 lies 12
    // along the outline, which is 2 down the second side.
    EXPECT_EQ(r.points.size(), 10u);
    EXPECT_TRUE(r.closed);
    EXPECT_FLOAT_EQ(r.points[3].x, 10);
    EXPECT_FLOAT_EQ(r.points[3].y, 2);
    Polyline ro = resamplePolyline(Polyline{{{0, 0}, {10, 0}}, false}, 3);
    ASSERT_EQ(ro.points.size(), 5u);  // 0, 3, 6, 9 and the end
    EXPECT_FLOAT_EQ(ro.points.back().x, 10);
    // One point has no length to divide, so it comes back alone even when marked closed.
    EXPECT_EQ(resamplePolyline(Polyline{{{1, 1}}, true}, 2).points.size(), 1u);
    std::vector<Vec2> pts = {{0, 0}, {10, 0}, {10, 10}};
    // Entry i is the length travelled from the start to point i, so the two lists must stay the
    // same size. Lengths outside 0..20 are held to the ends, as -1 and 25 show.
    std::vector<float> c = {0, 10, 20};
    EXPECT_FLOAT_EQ(pointAtLength(pts, c, -1).x, 0);
    EXPECT_FLOAT_EQ(pointAtLength(pts, c, 15).y, 5);
    EXPECT_FLOAT_EQ(pointAtLength(pts, c, 25).y, 10);
    std::vector<Vec2> piece;
    subPolyline(pts, c, 5, 15, piece);
    // The cut from 5 to 15 must keep the corner at 10 between its two new ends, or the piece would
    // run diagonally.
    ASSERT_EQ(piece.size(), 3u);
    EXPECT_FLOAT_EQ(piece[0].x, 5);
    EXPECT_FLOAT_EQ(piece[1].x, 10);
    EXPECT_FLOAT_EQ(piece[2].y, 5);
}

TEST(TrimPolylines, OpenAndClosedAcrossTheStart) {
    Polyline square = squareLine(100);
    Polyline line{{{0, 0}, {100, 0}}, false};
    struct Case {
        const char* name;
        Polyline input;
        float start, end, offset;
        std::vector<Vec2> expected;  // empty: nothing comes out
    };
    const Case cases[] = {
        {"closed, across the start", square, 0.8f, 1.0f, 0.1f, {{0, 40}, {0, 0}, {40, 0}}},
        {"closed, inside", square, 0.1f, 0.3f, 0, {{40, 0}, {100, 0}, {100, 20}}},
        {"closed, offset wraps past 1", square, 0.1f, 0.2f, 1.0f, {{40, 0}, {80, 0}}},
        {"closed, negative offset", square, 0.0f, 0.1f, -0.05f, {{0, 20}, {0, 0}, {20, 0}}},
        {"open, offset does not wrap", line, 0.2f, 0.6f, 0.6f, {{80, 0}, {100, 0}}},
        {"open, reversed ends", line, 0.7f, 0.3f, 0, {{30, 0}, {70, 0}}},
        {"open, pushed past the end", line, 0.2f, 0.4f, 0.9f, {}},
        {"equal ends", square, 0.5f, 0.5f, 0, {}},
    };
    for (const Case& c : cases) {
        std::vector<Polyline> out;
        trimPolylines({c.input}, c.start, c.end, c.offset, out);
        if (c.expected.empty()) {
            EXPECT_TRUE(out.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(out.size(), 1u) << c.name;
        // A piece cut from a closed outline is open; left closed, it would gain a side joining its
        // ends.
        EXPECT_FALSE(out[0].closed) << c.name;
        ASSERT_EQ(out[0].points.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_NEAR(out[0].points[i].x, c.expected[i].x, 1e-3) << c.name << " point " << i;
            EXPECT_NEAR(out[0].points[i].y, c.expected[i].y, 1e-3) << c.name << " point " << i;
        }
    }
    // The full range bypasses the cutting, whatever the offset. Otherwise 0.37 would push part of
    // the open line past its end, and the square would come back opened.
    for (float offset : {0.0f, 0.37f, -2.5f}) {
        std::vector<Polyline> out;
        trimPolylines({square, line}, 0, 1, offset, out);
        ASSERT_EQ(out.size(), 2u);
        EXPECT_TRUE(out[0].closed);  // unchanged copies
        EXPECT_EQ(out[0].points.size(), 4u);
    }
}

TEST(ValueNoise, TwoDimensionalEqualsLayerWiggleNoiseOnItsAxis) {
    for (int32_t seed : {0, 1, 7, 131, -5, 2147483647}) {
        for (float x : {-1000.25f, -3.5f, -0.001f, 0.0f, 0.3f, 1.0f, 2.75f, 123.456f, 99999.5f}) {
            // The comparison is exact, so both functions must do the same arithmetic on this axis;
            // reordering the operations in one may be enough to break it. Seed -5 goes through the
            // unsigned cast as 4294967291. Negative and tiny x values check the cells on both
            // sides of zero.
            EXPECT_EQ(valueNoise2D(seed, x, 0.0f), valueNoise1D(static_cast<uint32_t>(seed), x)) << seed << " " << x;
        }
    }
    // The limits start inverted so that the first sample replaces both. Beyond staying in -1..1,
    // the noise must pass 0.5 either way, which catches a result that is too flat.
    float lo = 1, hi = -1;
    for (int i = 0; i < 2000; ++i) {
        float v = valueNoise2D(3, i * 0.137f, i * 0.071f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_GE(lo, -1.0f);
    EXPECT_LE(hi, 1.0f);
    EXPECT_LT(lo, -0.5f);
    EXPECT_GT(hi, 0.5f);
    // Smooth along the second axis, and lattice values at integer points.
    EXPECT_NEAR(valueNoise2D(3, 2.5f, 4.0f), valueNoise2D(3, 2.5f, 4.001f), 1e-3);
    EXPECT_EQ(valueNoise2D(3, 2.0f, 4.0f), valueNoise2D(3, 2.0f, 4.0f));
    EXPECT_NE(valueNoise2D(3, 2.5f, 4.5f), valueNoise2D(4, 2.5f, 4.5f));
}

TEST(WigglePolylines, ResamplingCountsAndDeterminism) {
    struct Case {
        Polyline input;
        float detail;
        size_t points;
    };
    // Detail is points per 100 pixels: 6.25 means a spacing of 16, and 400 / 16 = 25. At detail 1
    // the 120-pixel line would get hardly any points, so 12 steps of 10 are used. At 1000 the
    // spacing of 0.1 is raised to 1.5, and 2000 / 1.5 is about 1333 steps. The longest line would
    // need over 66,000 steps even so, and is cut to 4000.
    const Case cases[] = {
        {squareLine(100), 6.25f, 25},                            // 25 points: spacing 16
        {Polyline{{{0, 0}, {120, 0}}, false}, 1, 13},            // held to 12, plus the end
        {Polyline{{{0, 0}, {2000, 0}}, false}, 1000, 1335},      // spacing held to 1.5
        {Polyline{{{0, 0}, {100000, 0}}, false}, 5000, 4001},    // held to 4000
    };
    for (const Case& c : cases) {
        std::vector<Polyline> lines = {c.input};
        // An amount of 0 leaves the sampling alone to be judged, and the tolerance of one point
        // below absorbs rounding in the step count.
        wigglePolylines(lines, 0, c.detail, 0, 1);
        EXPECT_NEAR(double(lines[0].points.size()), double(c.points), 1.0) << c.detail;
    }
    std::vector<Polyline> a = {squareLine(100), squareLine(50)}, b = a, other = a;
    wigglePolylines(a, 5, 6, 0.7f, 42);
    // The same seed on equal input must repeat bit for bit, or a frame would change from one
    // render to the next. Seed 43 has to move at least one point by more than 0.1 in x.
    wigglePolylines(b, 5, 6, 0.7f, 42);
    wigglePolylines(other, 5, 6, 0.7f, 43);
    ASSERT_EQ(a[0].points.size(), b[0].points.size());
    float moved = 0;
    for (size_t i = 0; i < a[0].points.size(); ++i) {
        EXPECT_EQ(a[0].points[i].x, b[0].points[i].x);
        EXPECT_EQ(a[0].points[i].y, b[0].points[i].y);
        moved = std::max(moved, std::fabs(a[0].points[i].x - other[0].points[i].x));
    }
    EXPECT_GT(moved, 0.1f);
    // Short outlines stay as they are.
    std::vector<Polyline> tiny = {Polyline{{{0, 0}, {0.5f, 0}}, false}};
    wigglePolylines(tiny, 5, 6, 0, 1);
    // Half a pixel is too short to resample: even with amount 5, both points stay where they were.
    EXPECT_EQ(tiny[0].points.size(), 2u);
    EXPECT_EQ(tiny[0].points[1].x, 0.5f);
}

TEST(ZigzagPolylines, RidgesAlongTheOutline) {
    // The perimeter is 2 x (160 + 96) = 512, so 64 points stand 8 apart. The circle has 40 input
    // points and also ends with 64, so the ridge count does not follow the number of vertices.
    std::vector<Polyline> rect = {Polyline{{{0, 0}, {160, 0}, {160, 96}, {0, 96}}, true}};
    std::vector<Polyline> circle = {Polyline{}};
    circle[0].closed = true;
    for (int i = 0; i < 40; ++i) {
        circle[0].points.push_back({100 * std::cos(i * 2 * kPi / 40), 100 * std::sin(i * 2 * kPi / 40)});
    }
    float circleLength = polylineLength(circle[0]);
    zigzagPolylines(rect, 0, 8, false);
    zigzagPolylines(circle, 0, 8, false);
    EXPECT_NEAR(double(rect[0].points.size()), 64.0, 1.0);  // a 64th of the perimeter
    EXPECT_NEAR(double(circle[0].points.size()), 64.0, 1.0);
    // Both points lie on the first side of the 40-sided circle, about 15.7 long, so their straight
    // distance equals the spacing of about 9.8.
    EXPECT_NEAR(std::hypot(circle[0].points[1].x - circle[0].points[0].x, circle[0].points[1].y - circle[0].points[0].y),
                circleLength / 64, 0.2);
    // Odd points go out along the left normal of travel, even ones the other way.
    std::vector<Polyline> line = {Polyline{{{0, 0}, {100, 0}}, false}};
    zigzagPolylines(line, 3, 2, false);  // 2 sides... an open line of 2 points: 8 spacings
    ASSERT_GE(line[0].points.size(), 5u);
    EXPECT_NEAR(line[0].points[1].y, 3, 1e-4);
    EXPECT_NEAR(line[0].points[2].y, -3, 1e-4);
    // Eight spacings over 100 are 12.5 each, which puts point 3 at 37.5.
    EXPECT_NEAR(line[0].points[3].x, 37.5f, 1e-3);
    std::vector<Polyline> smooth = {Polyline{{{0, 0}, {100, 0}}, false}};
    zigzagPolylines(smooth, 3, 2, true);
    // Smoothing pulls the peaks in, so point 2 no longer reaches the full 3 pixels.
    EXPECT_LT(std::fabs(smooth[0].points[2].y), 3.0f);
    EXPECT_FALSE(smooth[0].closed);
    std::vector<Polyline> tiny = {Polyline{{{0, 0}, {0.9f, 0}}, false}};
    zigzagPolylines(tiny, 3, 2, false);
    EXPECT_EQ(tiny[0].points.size(), 2u);
}

TEST(EditorOutlines, ShapesAndMasks) {
    GfxShape shape;
    shape.type = kShapeRectangle;
    shape.width = KeyTrack(20);
    shape.height = KeyTrack(10);
    shape.visible = false;  // hidden items are outlined too
    shape.xf.posX = KeyTrack(100);
    std::vector<OutlinePoints> out;
    shapeOutlines(shape, 0, out);
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(out[0].size(), 5u);  // closed: the first point again at the end
    // The item's transform is applied here, unlike in shapePathAt: the left edge at -10 moves by
    // 100 to 90.
    EXPECT_FLOAT_EQ(out[0][0].x, 90);
    EXPECT_FLOAT_EQ(out[0][4].x, 90);
    shape.roundCorners = true;
    shape.cornerRadius = KeyTrack(3);
    out.clear();
    shapeOutlines(shape, 0, out);
    // Eight rounded vertices plus the repeated start would make 9. More than that shows that the
    // arcs were flattened into several points.
    EXPECT_GT(out[0].size(), 9u);

    ClipMask mask;
    mask.gx0 = KeyTrack(10);
    mask.gy0 = KeyTrack(20);
    mask.gx1 = KeyTrack(40);
    mask.gy1 = KeyTrack(60);
    mask.type = 5;
    out.clear();
    maskEditOutlines(mask, 0, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].size(), 2u);
    mask.type = 6;
    out.clear();
    maskEditOutlines(mask, 0, out);
    ASSERT_EQ(out.size(), 2u);
    // The end point (40, 60) is (30, 40) from the start, hence radius 50. The circle has 48 steps
    // and repeats its first point, so index 12 is a quarter turn, at the bottom: y = 20 + 50.
    ASSERT_EQ(out[0].size(), 49u);
    EXPECT_NEAR(out[0][0].x, 60, 1e-4);  // radius 50 around (10, 20)
    EXPECT_NEAR(out[0][12].y, 70, 1e-4);
    // This is an exact comparison: the last point must equal the first, not merely land near it
    // after a full turn.
    EXPECT_EQ(out[0][48].x, out[0][0].x);
    EXPECT_EQ(out[1].size(), 2u);
    mask.type = 0;
    out.clear();
    maskEditOutlines(mask, 0, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].size(), 5u);
}
