/*
 * Checks the 3x3 matrices that warp a picture: product order, point mapping with its divide by the
 * weight, inversion, and the matrix built from vertical, horizontal and rotate angles plus a focal
 * length. The perspective tests rest on apply and multiply, so a fault there shows up in them too.
 * Points are relative to the picture centre with y pointing down, and the tests take the edges at
 * -0.5 and 0.5.
 */
#include "lens/homography.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace {

// Elements run row by row, so m[6] to m[8] give the weight. A tolerance of 0 demands exact
// equality.
void expectMatrixNear(const Homography& h, const double (&expected)[9], double tolerance) {
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(h.m[i], expected[i], tolerance) << "element " << i;
}

}  // namespace

TEST(Homography, ProductAppliesTheRightFactorFirst) {
    const Homography shift{{1, 0, 2, 0, 1, 0, 0, 0, 1}};
    const Homography twice{{2, 0, 0, 0, 2, 0, 0, 0, 1}};
    double x, y;
    ASSERT_TRUE(Homography::apply(Homography::multiply(shift, twice), 1, 1, x, y));
    EXPECT_DOUBLE_EQ(x, 4);  // doubled first, then shifted
    EXPECT_DOUBLE_EQ(y, 2);
    // Shifting first takes (1, 1) to (3, 1), and doubling then gives x = 6.
    ASSERT_TRUE(Homography::apply(Homography::multiply(twice, shift), 1, 1, x, y));
    EXPECT_DOUBLE_EQ(x, 6);
}

TEST(Homography, PointsOnOrBehindTheCameraPlaneFail) {
    // w = x + 1e-9 - ...: at x = 0 the weight is exactly 1e-9.
    const Homography h{{1, 0, 0, 0, 1, 0, 1, 0, 1e-9}};
    // Starting at 7 shows that a failed apply overwrites both outputs with 0.
    double x = 7, y = 7;
    EXPECT_FALSE(Homography::apply(h, 0, 3, x, y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_FALSE(Homography::apply(h, -1, 3, x, y));
    EXPECT_TRUE(Homography::apply(h, 1, 3, x, y));
    // A NaN weight compares false with everything, so a plain "too small" test would let it
    // through.
    const double nanMatrix = std::nan("");
    EXPECT_FALSE(Homography::apply(Homography{{1, 0, 0, 0, 1, 0, 0, 0, nanMatrix}}, 1, 1, x, y));
}

TEST(Homography, InverseUndoesAndSingularGivesIdentity) {
    const Homography h = perspectiveHomography(12, -7, 5, 1.3);
    const Homography inv = Homography::inverse(h);
    const Homography id = Homography::multiply(inv, h);
    // The common factor is taken out first, so a wrong shape and a wrong overall scale fail
    // separately.
    const double scale = id.m[8];
    expectMatrixNear(id, {scale, 0, 0, 0, scale, 0, 0, 0, scale}, 1e-12);
    EXPECT_NEAR(scale, 1, 1e-12);

    // Determinant 1e-16: the identity, not a huge matrix.
    const Homography tiny{{1e-8, 0, 0, 0, 1e-8, 0, 0, 0, 1}};
    expectMatrixNear(Homography::inverse(tiny), {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0);
    // The second row is twice the first, so the determinant is exactly 0.
    const Homography flat{{1, 2, 3, 2, 4, 6, 0, 0, 1}};
    expectMatrixNear(Homography::inverse(flat), {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0);
}

TEST(Perspective, NoAnglesGiveTheIdentityForAnyFocalLength) {
    for (double f : {-3.0, 0.0, 0.001, 1.0, 40.0})
        expectMatrixNear(perspectiveHomography(0, 0, 0, f), {1, 0, 0, 0, 1, 0, 0, 0, 1}, 1e-12);
}

TEST(Perspective, VerticalTiltKeepsTheCentreAndWidensTheTop) {
    const Homography h = perspectiveHomography(10, 0, 0, 1.2);
    const double s = std::sin(10 * std::numbers::pi / 180), c = std::cos(10 * std::numbers::pi / 180);
    EXPECT_NEAR(h.m[6], 0, 1e-12);
    // The weight is about 0.9125 at y = -0.5 and 1.0572 at y = 0.5. Dividing m[0] = 0.9773 by
    // these gives widths of about 1.071 at the top and 0.924 at the bottom.
    EXPECT_NEAR(h.m[7], s / 1.2, 1e-4);
    EXPECT_NEAR(h.m[8], c, 1e-4);
    // These two values hold the area at the centre: 0.9773 x 0.9924 / 0.9848^2 is about 1.
    EXPECT_NEAR(h.m[0], 0.9773, 1e-4);
    EXPECT_NEAR(h.m[4], 0.9924, 1e-4);
    double x, y;
    ASSERT_TRUE(Homography::apply(h, 0, 0, x, y));
    EXPECT_NEAR(x, 0, 1e-12);
    EXPECT_NEAR(y, 0, 1e-12);
    // The top edge (y < 0) comes out wider than the bottom edge.
    double tl, tr, bl, br, dummy;
    Homography::apply(h, -0.5, -0.5, tl, dummy);
    Homography::apply(h, 0.5, -0.5, tr, dummy);
    Homography::apply(h, -0.5, 0.5, bl, dummy);
    Homography::apply(h, 0.5, 0.5, br, dummy);
    EXPECT_GT(tr - tl, br - bl);
}

TEST(Perspective, SignsOfHorizontalAndRotation) {
    double x1, y1, x2, y2;
    // Positive horizontal enlarges the right side.
    const Homography h = perspectiveHomography(0, 10, 0, 1.2);
    Homography::apply(h, 0.5, -0.5, x1, y1);
    Homography::apply(h, 0.5, 0.5, x2, y2);
    double l1, m1, l2, m2;
    Homography::apply(h, -0.5, -0.5, l1, m1);
    Homography::apply(h, -0.5, 0.5, l2, m2);
    EXPECT_GT(y2 - y1, m2 - m1);
    // Positive rotate turns clockwise on screen (y down): the right point moves down.
    Homography::apply(perspectiveHomography(0, 0, 10, 1.2), 0.5, 0, x1, y1);
    EXPECT_GT(y1, 0);
}

TEST(Perspective, ZeroFocalLengthBehavesAsTheSmallestAndStaysFinite) {
    // The angles must not be 0 here: without a tilt the matrix is the identity whatever the focal
    // length, and the lower limit would go untested.
    const Homography a = perspectiveHomography(10, 5, 0, 0);
    const Homography b = perspectiveHomography(10, 5, 0, 0.001);
    const Homography c = perspectiveHomography(10, 5, 0, -2);
    for (int i = 0; i < 9; ++i) {
        EXPECT_TRUE(std::isfinite(a.m[i]));
        EXPECT_DOUBLE_EQ(a.m[i], b.m[i]);
        EXPECT_DOUBLE_EQ(c.m[i], b.m[i]);
    }
}

TEST(Perspective, AnglesComposeInTheOrderRotateHorizontalVertical) {
    const Homography h = perspectiveHomography(10, 15, 20, 1);
    // Built by hand from the other order, Rx Ry Rz: the result differs.
    const double d = std::numbers::pi / 180;
    const double cv = std::cos(10 * d), sv = std::sin(10 * d), ch = std::cos(15 * d), sh = std::sin(15 * d),
                 cr = std::cos(20 * d), sr = std::sin(20 * d);
    const Homography rz{{cr, -sr, 0, sr, cr, 0, 0, 0, 1}}, ry{{ch, 0, sh, 0, 1, 0, -sh, 0, ch}},
        rx{{1, 0, 0, 0, cv, -sv, 0, sv, cv}};
    // The rightmost factor acts first, so a point is tilted vertically, then horizontally, then
    // rotated.
    const Homography expected = Homography::multiply(rz, Homography::multiply(ry, rx));
    const Homography other = Homography::multiply(rx, Homography::multiply(ry, rz));
    // The centring and area factor leave the third row alone: with f = 1 it is R's.
    for (int i = 6; i < 9; ++i) EXPECT_NEAR(h.m[i], expected.m[i], 1e-12) << i;
    // The third row of Rz Ry Rx starts with -sh = -0.259 and ch sv = 0.168, free of the rotate
    // angle. Rx Ry Rz gives about -0.180 and 0.250, a summed difference near 0.16.
    EXPECT_GT(std::fabs(h.m[6] - other.m[6]) + std::fabs(h.m[7] - other.m[7]), 0.01);
}
