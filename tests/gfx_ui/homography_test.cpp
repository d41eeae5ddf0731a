// The motion of a track: the perspective of four known points, its fallback to
// the similarity of A and B, the similarity and translation rules, the local
// scale and angle, and composition.
#include <cmath>

#include <gtest/gtest.h>

#include "gfx_ui/tracking/homography.h"
#include "tests/gfx_ui/tracking_pictures.h"

using namespace tracking;

namespace {

// Builds the point sets from which the tests derive a motion, each coordinate a fraction of the
// frame's width or height. trackTransform takes a reference sample, a current one and the frame
// size, and returns a matrix working in pixels, which is why the tests multiply by W and H before
// calling apply. Mode 0 follows point A, mode 1 uses A and B, and mode 2 uses all four points,
// falling back to A and B when they give no perspective.
TrackSample sampleOf(std::array<float, 4> x, std::array<float, 4> y) {
    TrackSample s;
    s.x = x;
    s.y = y;
    return s;
}

TEST(TrackTransform, FourCornersMapOntoTheirTrackedPlaces) {
    const float W = 1000, H = 500;
    const TrackSample ref = sampleOf({0.2f, 0.8f, 0.8f, 0.2f}, {0.2f, 0.2f, 0.8f, 0.8f});
    const TrackSample cur = sampleOf({0.25f, 0.7f, 0.9f, 0.1f}, {0.1f, 0.3f, 0.85f, 0.7f});
    const Homography h = trackTransform(2, ref, cur, W, H);
    for (size_t k = 0; k < 4; ++k) {
        const auto [x, y] = h.apply(W * ref.x[k], H * ref.y[k]);
        EXPECT_NEAR(x, W * cur.x[k], 1e-3) << k;
        EXPECT_NEAR(y, H * cur.y[k], 1e-3) << k;
    }
    // A similarity has 0 here, so this shows that the perspective was solved and the fallback not
    // taken.
    EXPECT_NE(h.m[6], 0.0);
}

TEST(TrackTransform, SimilarityOfAAndBForTwoPointsAndForDegenerateCorners) {
    const float W = 800, H = 600;
    // B turned by 90 degrees about A and twice as far: scale 2, angle 90.
    const TrackSample ref = sampleOf({0.5f, 0.6f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f});
    // In pixels A goes from (400, 300) to (320, 180) and B from (480, 300) to (320, 340): the
    // distance grows from 80 to 160 and its direction turns from +x to +y. C and D lie on A in the
    // reference, which leaves mode 2 without a solution.
    const TrackSample cur = sampleOf({0.4f, 0.4f, 0.5f, 0.5f}, {0.3f, 0.3f + 160.0f / 600, 0.5f, 0.5f});
    for (int mode : {1, 2}) {  // four identical corners cannot be solved
        const Homography h = trackTransform(mode, ref, cur, W, H);
        for (size_t k = 0; k < 2; ++k) {
            const auto [x, y] = h.apply(W * ref.x[k], H * ref.y[k]);
            EXPECT_NEAR(x, W * cur.x[k], 1e-3) << mode;
            EXPECT_NEAR(y, H * cur.y[k], 1e-3) << mode;
        }
        // A similarity scales and turns alike everywhere, so the place asked about is arbitrary.
        const auto [scale, angle] = h.localScaleAngle(100, 200);
        EXPECT_NEAR(scale, 2.0f, 1e-4);
        EXPECT_NEAR(angle, 90.0f, 1e-3);
    }
}

TEST(TrackTransform, OnePointIsATranslationOfA) {
    const TrackSample ref = sampleOf({0.5f, 0.1f, 0.9f, 0.3f}, {0.5f, 0.2f, 0.9f, 0.4f});
    // B, C and D move in unrelated ways, and none of that may show in the result.
    const TrackSample cur = sampleOf({0.51f, 0.9f, 0.1f, 0.3f}, {0.45f, 0.2f, 0.3f, 0.8f});
    const Homography h = trackTransform(0, ref, cur, 1200, 800);
    // Row by row, with the shift in the third column: A moves by 12 and -40 pixels.
    const double want[9] = {1, 0, 0.01 * 1200, 0, 1, -0.05 * 800, 0, 0, 1};
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(h.m[i], want[i], 1e-3) << i;
    const auto [scale, angle] = h.localScaleAngle(3, 4);
    EXPECT_FLOAT_EQ(scale, 1.0f);
    EXPECT_FLOAT_EQ(angle, 0.0f);
}

TEST(Homography, ProductAppliesTheRightFactorFirstAndInfinityMapsToTheOrigin) {
    const Homography a = tracking_test::translation(5, -2);
    const Homography b = tracking_test::similarityAbout(0, 0, 3, 3.14159265358979 / 2);
    const auto [x, y] = a.multiply(b).apply(1, 0);  // b: (0, 3), then a: (5, 1)
    EXPECT_NEAR(x, 5, 1e-9);
    EXPECT_NEAR(y, 1, 1e-9);
    Homography p;
    // The divisor at (2, 7) becomes 1 * 2 + 0 * 7 - 2 = 0, and apply must return the origin
    // instead of dividing by it.
    p.m[6] = 1;
    p.m[8] = -2;
    const auto [ix, iy] = p.apply(2, 7);
    EXPECT_EQ(ix, 0.0);
    EXPECT_EQ(iy, 0.0);
}

}  // namespace
