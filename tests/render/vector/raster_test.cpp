/*
 * Checks the coverage rasteriser pixel by pixel against polygon areas computed independently by
 * pixelArea. Polygons go into a CoverageRaster, which accumulates signed coverage in its cells;
 * resolve then turns the cells into alpha under a fill rule, merges the result into an AlphaPlane
 * and leaves the cells zeroed for the next shape. Some tests drive the raster directly to inspect
 * that leftover state, while others use the rasterise helper and look at the finished plane. Fill
 * rules, clipping, degenerate edges and reuse are each covered separately.
 */
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "exact_area.h"
#include "render/vector/raster.h"

using namespace vector_test;

namespace {

// The comparison is exact on purpose: a tiny residue would leak into the next shape drawn with the
// same raster. A NaN cell fails too, because it compares unequal to zero.
bool allCellsZero(const CoverageRaster& raster) {
    for (float c : raster.cells) {
        if (c != 0.0f) return false;
    }
    return true;
}

struct AreaCase {
    std::string name;
    Polyline polygon;
};

}  // namespace

// Every pixel against the exact area of the polygon inside it.
TEST(CoverageRaster, AreaPerPixelIsExact) {
    std::vector<Vec2> tri = {{3.25f, 1.5f}, {17.75f, 6.125f}, {6.5f, 14.875f}};
    // The same triangle with opposite winding must give the same positive coverage.
    std::vector<Vec2> triReversed(tri.rbegin(), tri.rend());
    // With the quarter offsets, pixel (1, 3) is covered 0.75 wide and 0.25 high, so 0.1875. The
    // shapes all fit inside the 20 x 18 raster; clipping has its own test.
    std::vector<AreaCase> cases = {
        {"whole-pixel square", rectangle(2, 2, 8, 8)},
        {"half-pixel square", rectangle(2.5f, 2, 8.5f, 8)},
        {"quarter offsets", rectangle(1.25f, 3.75f, 9.5f, 6.25f)},
        {"counter-clockwise square", rectangle(2.3f, 1.7f, 12.1f, 9.9f, false)},
        {"thin sliver inside one column", rectangle(4.2f, 1.0f, 4.7f, 15.0f)},
        {"slanted triangle", Polyline{tri, true}},
        {"slanted triangle reversed", Polyline{triReversed, true}},
        {"steep triangle", Polyline{{{5.1f, 0.2f}, {5.9f, 17.8f}, {4.3f, 9.0f}}, true}},
        {"shallow triangle", Polyline{{{0.4f, 5.1f}, {19.6f, 6.3f}, {10.0f, 5.2f}}, true}},
        {"circle at sub-pixel offset", regularPolygon(9.37f, 8.81f, 6.2f, 256)},
        {"small circle", regularPolygon(4.5f, 4.5f, 1.3f, 128)},
        {"open flag is still closed", Polyline{tri, false}},
    };
    for (const AreaCase& c : cases) {
        CoverageRaster raster;
        raster.resize(20, 18);
        AlphaPlane plane;
        plane.resize(20, 18);
        raster.addPolygon(c.polygon);
        raster.resolve(plane, false);
        for (int y = 0; y < 18; ++y) {
            for (int x = 0; x < 20; ++x) {
                // ASSERT leaves the whole test at the first wrong pixel, so later cases do not run
                // after a failure.
                ASSERT_NEAR(plane.at(x, y), pixelArea(c.polygon.points, x, y), 1e-5)
                    << c.name << " at " << x << "," << y;
            }
        }
        // resolve has to zero the cells it consumed, which is what lets a raster be reused without
        // clearing.
        EXPECT_TRUE(allCellsZero(raster)) << c.name;
    }
}

TEST(CoverageRaster, SquareEdgesAsDescribed) {
    AlphaPlane whole = rasterise({rectangle(2, 2, 8, 8)}, 12, 12);
    AlphaPlane half = rasterise({rectangle(2.5f, 2, 8.5f, 8)}, 12, 12);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
            // The right and bottom edges at 8 are exclusive, so the last covered column and row
            // are 7.
            bool in = x >= 2 && x <= 7 && y >= 2 && y <= 7;
            EXPECT_FLOAT_EQ(whole.at(x, y), in ? 1.0f : 0.0f) << x << "," << y;
            bool rows = y >= 2 && y <= 7;
            // Shifting by half a pixel leaves columns 2 (2.5 to 3) and 8 (8 to 8.5) half covered,
            // with 3 to 7 full.
            float expected = !rows ? 0.0f : (x == 2 || x == 8) ? 0.5f : (x > 2 && x < 8) ? 1.0f : 0.0f;
            EXPECT_NEAR(half.at(x, y), expected, 1e-6) << x << "," << y;
        }
    }
}

// Overlapping squares of windings 1 to 3 under both rules.
TEST(CoverageRaster, FillRulesByWinding) {
    struct Case {
        int copies;
        bool sameOrientation;
        float nonZero, evenOdd;
    };
    // Two copies with equal winding sum to 2, which non-zero clamps to 1 and even-odd folds to 0;
    // a sum of 3 folds back to 1.
    const Case cases[] = {
        {1, true, 1.0f, 1.0f},  {2, true, 1.0f, 0.0f},  {3, true, 1.0f, 1.0f},
        {2, false, 0.0f, 0.0f},  // opposite windings cancel
    };
    for (const Case& c : cases) {
        std::vector<Polyline> lines;
        for (int i = 0; i < c.copies; ++i) {
            // With mixed orientation every second copy is reversed, so two copies sum to 0 where
            // they overlap.
            bool cw = c.sameOrientation || i % 2 == 0;
            lines.push_back(rectangle(2.0f + i, 2, 10.0f + i, 10, cw));
        }
        for (bool evenOdd : {false, true}) {
            AlphaPlane plane = rasterise(lines, 16, 12, evenOdd);
            // Column 5 lies inside every copy; column 2 only in the first.
            EXPECT_NEAR(plane.at(5, 5), evenOdd ? c.evenOdd : c.nonZero, 1e-6)
                << c.copies << " copies, even-odd " << evenOdd;
            EXPECT_NEAR(plane.at(2, 5), 1.0f, 1e-6);
        }
    }
    // A half-covered pixel of a doubled square: non-zero 1 x 0.5 clipped, even-odd folds.
    AlphaPlane doubled = rasterise({rectangle(2.5f, 2, 8, 8), rectangle(2.5f, 2, 8, 8)}, 12, 12, true);
    EXPECT_NEAR(doubled.at(2, 4), 1.0f, 1e-6);  // |sum| = 1 at the half pixel
    // A fully covered pixel sums to 2 here and folds to 0, unlike the half-covered column, whose
    // sum of 1 stays filled.
    EXPECT_NEAR(doubled.at(4, 4), 0.0f, 1e-6);
}

TEST(CoverageRaster, ClipsAtEveryEdge) {
    const int w = 10, h = 8;
    struct Case {
        const char* name;
        Polyline polygon;
    };
    const Case cases[] = {
        {"past the left", rectangle(-5.0f, 2, 3.5f, 6)},
        {"past the right", rectangle(6.25f, 2, 14, 6)},
        {"past the top", rectangle(2, -4.5f, 6, 3.25f)},
        {"past the bottom", rectangle(2, 5.5f, 6, 20)},
        {"past every edge", rectangle(-3, -3, 13, 11)},
        {"slanted across the left", Polyline{{{-6, 1}, {4.5f, 3}, {-2, 7.5f}}, true}},
        {"slanted across the right", Polyline{{{12, 0.5f}, {5.5f, 4}, {14, 7.5f}}, true}},
    };
    for (const Case& c : cases) {
        AlphaPlane plane = rasterise({c.polygon}, w, h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // The expected area comes from the unclipped polygon, so clipping must not change
                // coverage inside the raster. For the shape past the left edge, columns 0 to 2
                // stay full and column 3 is half covered.
                ASSERT_NEAR(plane.at(x, y), pixelArea(c.polygon.points, x, y), 1e-5) << c.name << " " << x << "," << y;
            }
        }
    }
    AlphaPlane beyondRight = rasterise({rectangle(11, 1, 15, 5)}, w, h);
    EXPECT_EQ(planeSum(beyondRight), 0.0);
    // Entirely left of the raster: counts as covering the whole row to its right edge.
    AlphaPlane beyondLeft = rasterise({rectangle(-8, 1, -2, 3)}, w, h);
    EXPECT_EQ(planeSum(beyondLeft), 0.0);
    // The left edge lies outside, yet its winding must still fill columns 0 to 3.
    AlphaPlane leftToInside = rasterise({rectangle(-8, 1, 4, 3)}, w, h);
    EXPECT_NEAR(leftToInside.at(0, 1), 1.0f, 1e-6);
    EXPECT_NEAR(leftToInside.at(3, 2), 1.0f, 1e-6);
    EXPECT_NEAR(leftToInside.at(4, 2), 0.0f, 1e-6);
}

TEST(CoverageRaster, DegenerateEdgesChangeNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        float x0, y0, x1, y1;
    };
    const Case cases[] = {
        {"horizontal", 1, 3, 7, 3}, {"zero length", 4, 4, 4, 4}, {"NaN start", nan, 1, 5, 6},
        {"NaN end", 2, 1, 5, nan},  {"infinite", 2, 1, inf, 6},
    };
    for (const Case& c : cases) {
        CoverageRaster raster;
        raster.resize(10, 10);
        raster.addLine(c.x0, c.y0, c.x1, c.y1);
        // A rejected edge must leave the raster marked as holding nothing, as well as leaving the
        // cells untouched.
        EXPECT_FALSE(raster.valid) << c.name;
        EXPECT_TRUE(allCellsZero(raster)) << c.name;
    }
    // A polygon with a NaN vertex keeps the square's other edges out of balance
    // only where the NaN edges were; a whole square plus a NaN spike stays finite.
    Polyline spike = rectangle(2, 2, 6, 6);
    // Inserting at index 2 replaces the edge between the second and third corners with two edges
    // that touch NaN.
    spike.points.insert(spike.points.begin() + 2, Vec2{nan, nan});
    AlphaPlane plane = rasterise({spike}, 10, 10);
    // Losing an edge makes the exact coverage meaningless, so only finiteness and the 0 to 1 range
    // are checked.
    for (float v : plane.values) EXPECT_TRUE(std::isfinite(v) && v >= 0.0f && v <= 1.0f);
    EXPECT_EQ(planeSum(rasterise({Polyline{{{3, 3}}, true}}, 10, 10)), 0.0);
}

TEST(CoverageRaster, ReuseWithoutClearingGivesTheSameCoverage) {
    CoverageRaster raster;
    ASSERT_TRUE(raster.resize(16, 16));
    AlphaPlane plane;
    plane.resize(16, 16);
    Polyline circle = regularPolygon(7.3f, 8.1f, 5.4f, 90);
    raster.addPolygon(regularPolygon(3, 3, 2.5f, 40));
    raster.resolve(plane, false);
    EXPECT_TRUE(allCellsZero(raster));
    // The plane must be emptied by hand because resolve merges into it; otherwise the first circle
    // would remain.
    plane.clear();
    ASSERT_TRUE(raster.resize(16, 16));  // same size: no re-zeroing needed
    raster.addPolygon(circle);
    raster.resolve(plane, true);
    EXPECT_TRUE(allCellsZero(raster));
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) ASSERT_NEAR(plane.at(x, y), pixelArea(circle.points, x, y), 1e-5);
    }
    // The resolve unites with what the plane already holds.
    raster.addPolygon(rectangle(0, 0, 16, 16));
    raster.resolve(plane, false);
    // Pixels already covered by the circle stay at 1 rather than adding up, so the sum is exactly
    // 16 x 16.
    EXPECT_EQ(planeSum(plane), 256.0);
    EXPECT_EQ(plane.x0, 0);
    // x1 is one past the last covered column, here 15.
    EXPECT_EQ(plane.x1, 16);
}
