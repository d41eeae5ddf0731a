#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "exact_area.h"
#include "render/vector/stroke.h"

using namespace vector_test;

namespace {

Polyline line(std::vector<Vec2> points, bool closed = false) { return Polyline{std::move(points), closed}; }

std::vector<Polyline> stroke(const Polyline& input, float width, int cap, int join, float limit = 4.0f) {
    std::vector<Polyline> out;
    strokePath({input}, width, cap, join, limit, out);
    return out;
}

double signedArea(const Polyline& p) {
    double s = 0;
    for (size_t i = 0; i < p.points.size(); ++i) {
        const Vec2& a = p.points[i];
        const Vec2& b = p.points[(i + 1) % p.points.size()];
        s += double(a.x) * b.y - double(b.x) * a.y;
    }
    return s * 0.5;
}

// Coverage of the stroke against the exact area of the expected outline,
// given as outer minus inner rectangles or a polygon.
void expectCoverage(const std::vector<Polyline>& pieces, const std::vector<Vec2>& outer,
                    const std::vector<Vec2>& inner, const char* what) {
    AlphaPlane plane = rasterise(pieces, 40, 40);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            double expected = pixelArea(outer, x, y) - (inner.empty() ? 0.0 : pixelArea(inner, x, y));
            ASSERT_NEAR(plane.at(x, y), expected, 1e-5) << what << " at " << x << "," << y;
        }
    }
}

std::vector<Vec2> box(float x0, float y0, float x1, float y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

}  // namespace

TEST(StrokePath, CapsOnAnOpenLine) {
    // Pieces overlap only on whole pixels here: where overlapping pieces share
    // a partly covered pixel their coverage adds before the rule clamps it.
    Polyline horizontal = line({{10, 10}, {30, 10}});
    expectCoverage(stroke(horizontal, 4, kCapButt, kJoinMiter), box(10, 8, 30, 12), {}, "butt");
    expectCoverage(stroke(horizontal, 4, kCapProjecting, kJoinMiter), box(8, 8, 32, 12), {}, "projecting");
    Polyline slanted = line({{10.3f, 10.6f}, {30.3f, 10.6f}});
    expectCoverage(stroke(slanted, 3, kCapButt, kJoinMiter), box(10.3f, 9.1f, 30.3f, 12.1f), {}, "butt off the grid");
    // Round caps are octagons of radius 2 here (ceil(2 x 2 pi / 2.5) = 6, held to 8):
    // the body plus one whole octagon, 80 + 2 sqrt(2) x 4.
    AlphaPlane round = rasterise(stroke(horizontal, 4, kCapRound, kJoinMiter), 40, 40);
    EXPECT_NEAR(planeSum(round), 80.0 + 8.0 * std::sqrt(2.0), 1e-3);
    // A two-point closed polyline is stroked as open, with its caps.
    AlphaPlane twoPoint = rasterise(stroke(line(horizontal.points, true), 4, kCapRound, kJoinMiter), 40, 40);
    EXPECT_NEAR(planeSum(twoPoint), planeSum(round), 1e-4);
    // Repeated points are dropped before anything is built.
    Polyline repeated = line({{10, 10}, {10.0005f, 10}, {30, 10}, {30, 10}});
    EXPECT_EQ(stroke(repeated, 4, kCapButt, kJoinMiter).size(), 1u);
}

TEST(StrokePath, SinglePointsAndThinStrokes) {
    struct Case {
        float width;
        int cap;
        size_t pieces, points;
    };
    const Case cases[] = {
        {2, kCapRound, 1, 8},    {20, kCapRound, 1, 26}, {100, kCapRound, 1, 72},
        {6, kCapProjecting, 1, 4}, {6, kCapButt, 0, 0},   {0.02f, kCapRound, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<Polyline> out = stroke(line({{5, 5}}), c.width, c.cap, kJoinRound);
        ASSERT_EQ(out.size(), c.pieces) << c.width << " cap " << c.cap;
        if (c.pieces) {
            EXPECT_EQ(out[0].points.size(), c.points) << c.width;
        }
    }
    std::vector<Polyline> square = stroke(line({{5, 5}}), 6, kCapProjecting, kJoinRound);
    EXPECT_NEAR(std::fabs(signedArea(square[0])), 36.0, 1e-4);
    EXPECT_TRUE(stroke(line({{0, 0}, {10, 0}}), -3, kCapRound, kJoinRound).empty());
}

TEST(StrokePath, JoinsOfAClosedSquare) {
    Polyline square = line({{10, 10}, {30, 10}, {30, 30}, {10, 30}}, true);
    std::vector<Vec2> outer = box(8, 8, 32, 32), inner = box(12, 12, 28, 28);
    expectCoverage(stroke(square, 4, kCapButt, kJoinMiter), outer, inner, "miter: square outer corners");
    // Bevel: each outer corner loses the triangle of legs 2.
    std::vector<Vec2> bevelled = {{10, 8}, {30, 8}, {32, 10}, {32, 30}, {30, 32}, {10, 32}, {8, 30}, {8, 10}};
    expectCoverage(stroke(square, 4, kCapButt, kJoinBevel), bevelled, inner, "bevel");
    expectCoverage(stroke(square, 4, kCapButt, kJoinMiter, 1.2f), bevelled, inner, "miter past its limit");
    AlphaPlane round = rasterise(stroke(square, 4, kCapButt, kJoinRound), 40, 40);
    double bevelArea = 576.0 - 256.0 - 8.0;
    EXPECT_GT(planeSum(round), bevelArea);
    EXPECT_LT(planeSum(round), 576.0 - 256.0);
    // Every piece shares one orientation, so none cancels another.
    for (int join : {kJoinMiter, kJoinRound, kJoinBevel}) {
        for (const Polyline& piece : stroke(square, 4, kCapRound, join)) {
            EXPECT_TRUE(piece.closed);
            EXPECT_GT(signedArea(piece), 0.0);
        }
    }
}

TEST(StrokePath, MiterLimitOnASharpCorner) {
    // A corner of 10 degrees: ratio 1 / sin(5 degrees) = 11.5, past the limit 4.
    float a = 10.0f * 3.14159265f / 180.0f;
    Polyline sharp = line({{0, 0}, {20, 0}, {20 - 20 * std::cos(a), 20 * std::sin(a)}});
    auto joinPieces = [](const std::vector<Polyline>& pieces) {
        // Two segment quadrilaterals come first; the join follows.
        return pieces.size() == 3 ? pieces[2].points.size() : size_t(0);
    };
    EXPECT_EQ(joinPieces(stroke(sharp, 2, kCapButt, kJoinMiter, 4.0f)), 3u);
    EXPECT_EQ(joinPieces(stroke(sharp, 2, kCapButt, kJoinMiter, 12.0f)), 4u);
    // A right angle (ratio sqrt 2) keeps its miter under the default limit,
    // and the miter tip lies h x sqrt 2 from the corner.
    std::vector<Polyline> right = stroke(line({{0, 0}, {10, 0}, {10, 10}}), 2, kCapButt, kJoinMiter);
    ASSERT_EQ(right.size(), 3u);
    ASSERT_EQ(right[2].points.size(), 4u);
    float far = 0;
    for (const Vec2& p : right[2].points) far = std::max(far, std::hypot(p.x - 10, p.y - 0));
    EXPECT_NEAR(far, std::sqrt(2.0f), 1e-5);
    // A straight continuation adds no join at all.
    EXPECT_EQ(stroke(line({{0, 0}, {10, 0}, {20, 0.001f}}), 2, kCapButt, kJoinRound).size(), 2u);
}

namespace {

std::vector<std::pair<float, float>> dashSpans(const std::vector<Polyline>& dashes) {
    std::vector<std::pair<float, float>> spans;
    for (const Polyline& d : dashes) spans.push_back({d.points.front().x, d.points.back().x});
    return spans;
}

}  // namespace

TEST(DashPolylines, DashGapAndOffset) {
    using Spans = std::vector<std::pair<float, float>>;
    struct Case {
        float dash, gap, offset;
        Spans expected;
    };
    const Case cases[] = {
        {20, 10, 25, {{5, 25}, {35, 55}, {65, 85}, {95, 100}}},
        {20, 10, -5, {{5, 25}, {35, 55}, {65, 85}, {95, 100}}},  // -5 is 25 into the period
        {20, 10, 0, {{0, 20}, {30, 50}, {60, 80}, {90, 100}}},
        {20, 10, 55, {{5, 25}, {35, 55}, {65, 85}, {95, 100}}},
        {20, 10, 10, {{0, 10}, {20, 40}, {50, 70}, {80, 100}}},
        {30, 20, -10, {{10, 40}, {60, 90}}},  // starts inside a gap
    };
    for (const Case& c : cases) {
        std::vector<Polyline> out;
        dashPolylines({line({{0, 0}, {100, 0}})}, c.dash, c.gap, c.offset, out);
        Spans got = dashSpans(out);
        ASSERT_EQ(got.size(), c.expected.size()) << c.dash << "/" << c.gap << "/" << c.offset;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].first, c.expected[i].first, 1e-4) << c.offset << " dash " << i;
            EXPECT_NEAR(got[i].second, c.expected[i].second, 1e-4) << c.offset << " dash " << i;
            EXPECT_FALSE(out[i].closed);
        }
    }
}

TEST(DashPolylines, TooSmallPatternsAndClosedOutlines) {
    Polyline l = line({{0, 0}, {100, 0}});
    for (auto [dash, gap] : {std::pair{0.04f, 10.0f}, std::pair{10.0f, 0.005f}, std::pair{0.06f, 0.03f}}) {
        std::vector<Polyline> out;
        dashPolylines({l}, dash, gap, 0, out);
        ASSERT_EQ(out.size(), 1u) << dash << "/" << gap;
        EXPECT_EQ(out[0].points.size(), 2u);
    }
    // A closed square of perimeter 80: the first dash turns the corner and
    // keeps the corner point; the pattern restarts on the second outline.
    Polyline square = line({{0, 0}, {20, 0}, {20, 20}, {0, 20}}, true);
    std::vector<Polyline> out;
    dashPolylines({square, line({{0, 50}, {100, 50}})}, 30, 10, 0, out);
    ASSERT_EQ(out.size(), 2u + 3u);
    ASSERT_EQ(out[0].points.size(), 3u);
    EXPECT_NEAR(out[0].points[1].x, 20, 1e-5);
    EXPECT_NEAR(out[0].points[2].y, 10, 1e-5);
    EXPECT_NEAR(out[1].points.front().y, 20, 1e-5);  // from (20, 20) along the bottom edge
    EXPECT_NEAR(out[1].points.front().x, 20, 1e-5);
    EXPECT_NEAR(out[2].points.front().x, 0, 1e-5);  // the second outline starts on a dash
    EXPECT_NEAR(out[2].points.back().x, 30, 1e-5);
    // Fewer than 2 points: nothing.
    out.clear();
    dashPolylines({line({{3, 3}})}, 5, 5, 0, out);
    EXPECT_TRUE(out.empty());
}

TEST(FlattenPath, StraightAndCurvedSegments) {
    BezierPath square{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true};
    std::vector<Polyline> out;
    flattenPath(square, Mat2D::translation(1, 2), 0.3f, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(out[0].closed);
    ASSERT_EQ(out[0].points.size(), 4u);  // the closing point equal to the first is dropped
    EXPECT_FLOAT_EQ(out[0].points[2].x, 11);
    EXPECT_FLOAT_EQ(out[0].points[2].y, 12);
    // A quarter circle of radius 100 at tolerance 0.3 and 0.5, and a huge one held to 96 steps.
    struct Case {
        float radius, tolerance;
        size_t steps;
    };
    const Case cases[] = {{100, 0.3f, 20}, {100, 0.5f, 15}, {1e6f, 0.3f, 96}, {0.01f, 0.3f, 2}};
    for (const Case& c : cases) {
        float k = 0.5523f * c.radius;
        BezierPath arc{{{0, 0, 0, 0, k, 0}, {c.radius, c.radius, 0, -k, 0, 0}}, false};
        std::vector<Polyline> lines;
        flattenPath(arc, Mat2D{}, c.tolerance, lines);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].points.size(), c.steps + 1) << c.radius << " " << c.tolerance;
        EXPECT_FLOAT_EQ(lines[0].points.back().x, c.radius);
    }
    std::vector<Polyline> none;
    flattenPath(BezierPath{}, Mat2D{}, 0.3f, none);
    EXPECT_TRUE(none.empty());
}
