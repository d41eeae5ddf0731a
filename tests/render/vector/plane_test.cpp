/*
 * The tests check the coverage plane and the operations that change it in place: dirty tracking,
 * box blur, and growing or shrinking by a distance. The plane's rule is that values outside the
 * dirty rectangle are zero, so an operation that spreads coverage must widen the rectangle too.
 * Blur is held to hand-worked box sizes and to conserved mass, and growth to a brute-force
 * distance search. Blur and expand return a success flag, which is asserted before the values are
 * read.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "exact_area.h"
#include "render/vector/raster.h"

using namespace vector_test;

namespace {

AlphaPlane planeWith(int w, int h, const std::vector<std::pair<int, int>>& full) {
    AlphaPlane p;
    p.resize(w, h);
    for (auto [x, y] : full) {
        p.at(x, y) = 1.0f;
        // Each pixel adds its own one-pixel rectangle, so the plane ends with the bounding box of
        // all of them.
        p.addDirty(x, y, x + 1, y + 1);
    }
    return p;
}

}  // namespace

TEST(AlphaPlane, DirtyRectangleGrowsClampsAndClears) {
    AlphaPlane p;
    ASSERT_TRUE(p.resize(10, 8));
    EXPECT_TRUE(p.dirtyEmpty());
    // An empty rectangle is stored inside out, with the start at the plane's size and the end at
    // 0. Growing by minimum and maximum then works from the first addition without a special case.
    EXPECT_EQ(p.x0, 10);
    EXPECT_EQ(p.y0, 8);
    p.addDirty(3, 3, 3, 6);  // empty after clamping: nothing changes
    EXPECT_TRUE(p.dirtyEmpty());
    p.addDirty(2, 1, 4, 3);
    // This reaches past the left and bottom edges and is cut to (0, 2)-(3, 8); joined with the
    // rectangle before it, the result is (0, 1)-(4, 8).
    p.addDirty(-5, 2, 3, 20);
    EXPECT_EQ(p.x0, 0);
    EXPECT_EQ(p.y0, 1);
    EXPECT_EQ(p.x1, 4);
    EXPECT_EQ(p.y1, 8);
    // Clearing zeroes only the rectangle: a value outside it (a broken
    // invariant planted here) shows that nothing else is touched.
    for (float& v : p.values) v = 0.5f;
    p.clear();
    EXPECT_EQ(p.at(3, 5), 0.0f);
    EXPECT_EQ(p.at(0, 1), 0.0f);
    // Column 4 is the exclusive right bound and row 0 lies above the top, so both keep the planted
    // value.
    EXPECT_EQ(p.at(4, 5), 0.5f);
    EXPECT_EQ(p.at(2, 0), 0.5f);
    EXPECT_TRUE(p.dirtyEmpty());
    EXPECT_EQ(p.x0, 10);
    EXPECT_EQ(p.y1, 0);
}

TEST(BoxBlur, BoxSizesApproximateTheGaussian) {
    struct Case {
        float sigma;
        int sizes[3];
    };
    // Worked by hand from the three-box construction.
    const Case cases[] = {
        {0.5f, {1, 1, 1}}, {1.0f, {1, 1, 3}}, {2.0f, {3, 3, 5}},
        {3.0f, {5, 5, 7}}, {10.0f, {19, 19, 21}},
    };
    for (const Case& c : cases) {
        int sizes[3];
        boxBlurSizes(c.sigma, sizes);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(sizes[k], c.sizes[k]) << "sigma " << c.sigma << " box " << k;
    }
    // The variances of successive boxes add up, each being (s x s - 1) / 12. For sigma 10, the
    // sizes 19, 19, 21 give 30 + 30 + 36.7, whose root is about 9.83. Sigma 1 is left out because
    // its single box of 3 yields only 0.82, outside the 12 percent allowed.
    for (float sigma : {1.5f, 4.0f, 10.0f, 37.0f, 100.0f}) {
        int sizes[3];
        boxBlurSizes(sigma, sizes);
        double variance = 0;
        for (int s : sizes) variance += (s * s - 1) / 12.0;
        EXPECT_NEAR(std::sqrt(variance), sigma, 0.12 * sigma) << sigma;
    }
}

TEST(BoxBlur, BelowThresholdNothingAndOnePassAtSigmaOne) {
    AlphaPlane p = planeWith(12, 12, {{5, 6}});
    // Below the threshold the call succeeds without doing anything, and the dirty rectangle must
    // not grow either.
    ASSERT_TRUE(boxBlurPlane(p, 0.29f));
    EXPECT_EQ(p.at(5, 6), 1.0f);
    EXPECT_EQ(planeSum(p), 1.0);
    EXPECT_EQ(p.x0, 5);
    EXPECT_EQ(p.x1, 6);

    ASSERT_TRUE(boxBlurPlane(p, 1.0f));
    EXPECT_EQ(p.x0, 2);  // grown by ceil(3 sigma)
    EXPECT_EQ(p.x1, 9);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
            // The boxes for sigma 1 are 1, 1 and 3, and a box of 1 changes nothing. What remains
            // is one 3 x 3 average of 1/9 per pixel, although the rectangle grows by 3.
            bool near = std::abs(x - 5) <= 1 && std::abs(y - 6) <= 1;
            ASSERT_NEAR(p.at(x, y), near ? 1.0f / 9.0f : 0.0f, 1e-6) << x << "," << y;
        }
    }
}

TEST(BoxBlur, LargeSigmaKeepsMassWithinItsReach) {
    for (float sigma : {3.0f, 10.0f}) {
        int e = static_cast<int>(std::ceil(3 * sigma));
        // The pixel at e + 10 has room for the full reach of e plus 10 pixels on every side. No
        // mass is cut off at an edge, so the sum must stay 1.
        int size = 2 * e + 21;
        AlphaPlane p = planeWith(size, size, {{e + 10, e + 10}});
        ASSERT_TRUE(boxBlurPlane(p, sigma));
        EXPECT_NEAR(planeSum(p), 1.0, 1e-4) << sigma;
        // Symmetric, peaked at the centre, nothing beyond the grown rectangle.
        EXPECT_NEAR(p.at(e + 10 - 4, e + 10), p.at(e + 10 + 4, e + 10), 1e-7);
        EXPECT_GT(p.at(e + 10, e + 10), p.at(e + 10 + 3, e + 10));
        EXPECT_EQ(p.x0, 10);
        EXPECT_EQ(p.x1, 2 * e + 11);
    }
}

// Growth against the exact distance from each pixel centre to the nearest
// covered pixel centre: 1 up to the distance, fading to 0 one pixel beyond.
TEST(AlphaPlane, ExpandMatchesExactDistance) {
    std::vector<std::pair<int, int>> covered;
    for (int y = 12; y < 18; ++y) {
        for (int x = 10; x < 24; ++x) covered.push_back({x, y});
    }
    covered.push_back({30, 6});  // a lone pixel
    for (float amount : {2.0f, 3.5f, 5.25f}) {
        AlphaPlane p = planeWith(40, 32, covered);
        ASSERT_TRUE(p.expand(amount));
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 40; ++x) {
                double best = 1e9;
                for (auto [cx, cy] : covered) best = std::min(best, std::hypot(double(x - cx), double(y - cy)));
                // For amount 3.5, a pixel at distance 4 gets 3.5 + 1 - 4 = 0.5. The lone pixel
                // makes the nearest source differ across the plane, which tests the search between
                // separate shapes.
                double expected = std::clamp(amount + 1.0 - best, 0.0, 1.0);
                ASSERT_NEAR(p.at(x, y), expected, 1e-5) << amount << " at " << x << "," << y;
            }
        }
    }
    AlphaPlane lone = planeWith(12, 12, {{5, 5}});
    ASSERT_TRUE(lone.expand(2.0f));
    EXPECT_EQ(lone.at(7, 5), 1.0f);
    EXPECT_EQ(lone.at(8, 5), 0.0f);
    EXPECT_NEAR(lone.at(7, 6), 3.0f - std::sqrt(5.0f), 1e-6);
}

TEST(AlphaPlane, ShrinkMatchesExactDistanceAndSmallAmountsDoNothing) {
    std::vector<std::pair<int, int>> square;
    for (int y = 3; y < 13; ++y) {
        for (int x = 3; x < 13; ++x) square.push_back({x, y});
    }
    AlphaPlane p = planeWith(16, 16, square);
    ASSERT_TRUE(p.expand(-2.0f));
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // Shrinking grows the uncovered part instead. Columns 3 and 4 are 1 and 2 pixels from
            // column 2, so they vanish, while column 5 at distance 3 keeps full coverage.
            bool inner = x >= 5 && x <= 10 && y >= 5 && y <= 10;
            ASSERT_NEAR(p.at(x, y), inner ? 1.0f : 0.0f, 1e-6) << x << "," << y;
        }
    }
    AlphaPlane q = planeWith(16, 16, square);
    ASSERT_TRUE(q.expand(-2.5f));
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            double best = 1e9;
            for (int v = 0; v < 16; ++v) {
                for (int u = 0; u < 16; ++u) {
                    bool in = u >= 3 && u < 13 && v >= 3 && v < 13;
                    if (!in) best = std::min(best, std::hypot(double(x - u), double(y - v)));
                }
            }
            // With 2.5, the pixels at distance 3 from the outside keep 1 - (3.5 - 3) = 0.5.
            ASSERT_NEAR(q.at(x, y), 1.0 - std::clamp(3.5 - best, 0.0, 1.0), 1e-5) << x << "," << y;
        }
    }
    AlphaPlane r = planeWith(16, 16, square);
    ASSERT_TRUE(r.expand(0.04f));
    ASSERT_TRUE(r.expand(-0.04f));
    // Amounts this small are ignored in both directions, so the 10 x 10 square keeps its exact
    // sum.
    EXPECT_EQ(planeSum(r), 100.0);
    EXPECT_EQ(r.x0, 3);
}

TEST(AlphaPlane, PartialCoverageCountsAsLyingOutside) {
    AlphaPlane p;
    p.resize(12, 4);
    p.at(2, 1) = 0.75f;  // lies 0.25 pixels off the shape, across the line
    p.addDirty(2, 1, 3, 2);
    ASSERT_TRUE(p.expand(3.0f));
    EXPECT_NEAR(p.at(2, 1), 1.0f, 1e-6);
    // The offset adds in quadrature: 3 + 1 - sqrt(3^2 + 0.25^2).
    EXPECT_NEAR(p.at(5, 1), 4.0f - std::sqrt(9.0625f), 1e-6);
    EXPECT_NEAR(p.at(2, 3), 1.0f, 1e-6);
    EXPECT_NEAR(p.at(6, 1), 0.0f, 1e-6);
}
