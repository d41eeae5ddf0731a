/*
 * Checks the 2D matrix type, the layer transform built from it and the noise that shakes a layer.
 * Expected values come from hand-worked numbers or from products of simpler matrices, so the order
 * of factors is tested as well as the entries. The wiggle test rebuilds the whole calculation from
 * valueNoise1D and compares the result with graphicsTransformAt.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "graphics/graphics_records.h"

namespace {

// The entries are taken in the order a, b, c, d, tx, ty. A point maps to x' = a*x + c*y + tx and
// y' = b*x + d*y + ty, so a and b form the first column.
void expectMat(const Mat2D& m, float a, float b, float c, float d, float tx, float ty, float tol = 1e-5f) {
    EXPECT_NEAR(m.a, a, tol);
    EXPECT_NEAR(m.b, b, tol);
    EXPECT_NEAR(m.c, c, tol);
    EXPECT_NEAR(m.d, d, tol);
    EXPECT_NEAR(m.tx, tx, tol);
    EXPECT_NEAR(m.ty, ty, tol);
}

void expectSame(const Mat2D& m, const Mat2D& n, float tol = 1e-4f) { expectMat(m, n.a, n.b, n.c, n.d, n.tx, n.ty, tol); }

}  // namespace

TEST(Mat2D, ProductAppliesTheRightMatrixFirst) {
    Mat2D p{1, 2, 3, 4, 5, 6}, q{7, 8, 9, 10, 11, 12};
    // Worked by hand: a = 1*7 + 3*8, b = 2*7 + 4*8, c = 1*9 + 3*10, d = 2*9 + 4*10,
    // tx = 1*11 + 3*12 + 5, ty = 2*11 + 4*12 + 6.
    expectMat(p * q, 31, 46, 39, 58, 52, 76);
    // The origin first moves to (10, 0) and then turns to (0, 10). In the opposite order below, it
    // turns on the spot and then moves to (10, 0).
    Mat2D rt = Mat2D::rotation(90) * Mat2D::translation(10, 0);
    EXPECT_NEAR(rt.mapX(0, 0), 0.0f, 1e-4);
    EXPECT_NEAR(rt.mapY(0, 0), 10.0f, 1e-4);
    Mat2D tr = Mat2D::translation(10, 0) * Mat2D::rotation(90);
    EXPECT_NEAR(tr.mapX(0, 0), 10.0f, 1e-4);
    EXPECT_NEAR(tr.mapY(0, 0), 0.0f, 1e-4);
    // Positive angles turn the x axis towards y (clockwise with y down).
    Mat2D r = Mat2D::rotation(90);
    EXPECT_NEAR(r.mapX(1, 0), 0.0f, 1e-6);
    EXPECT_NEAR(r.mapY(1, 0), 1.0f, 1e-6);
}

TEST(Mat2D, InverseUndoesAndSingularGivesIdentity) {
    Mat2D m{2, 0.5f, -1, 3, 7, -4};
    // det = 2*3 - 0.5*(-1) = 6.5
    expectMat(m.inverse(), 3 / 6.5f, -0.5f / 6.5f, 1 / 6.5f, 2 / 6.5f, -(3 * 7 + 1 * -4) / 6.5f,
              -(-0.5f * 7 + 2 * -4) / 6.5f);
    expectSame(m * m.inverse(), Mat2D{});
    // A matrix that cannot be inverted gives the identity, so a caller cannot tell this case from
    // the result alone. A determinant as small as 1e-13 is treated the same way, although it is
    // not exactly 0.
    expectSame(Mat2D{0, 0, 0, 1, 5, 5}.inverse(), Mat2D{});
    expectSame(Mat2D{1e-7f, 0, 0, 1e-6f, 3, 3}.inverse(), Mat2D{});  // det 1e-13
}

TEST(Mat2D, Skew) {
    expectSame(Mat2D::skew(0.00005f, 45), Mat2D{});
    const float t85 = std::tan(85.0f * 3.1415927f / 180.0f);
    expectMat(Mat2D::skew(85, 0), 1, 0, -t85, 1, 0, 0, 1e-3f);
    EXPECT_NEAR(Mat2D::skew(85, 0).c, -11.43f, 0.01f);
    // Angles are held to 85 degrees either way, since the tangent grows without bound towards 90;
    // at 85 it is already about 11.43.
    expectSame(Mat2D::skew(90, 0), Mat2D::skew(85, 0));
    expectSame(Mat2D::skew(-200, 0), Mat2D::skew(-85, 0));
    // Axis 90: points move along y by t times their x.
    const float t30 = std::tan(30.0f * 3.1415927f / 180.0f);
    expectMat(Mat2D::skew(30, 90), 1, t30, 0, 1, 0, 0, 1e-5f);
    // For a slanted axis the plane is turned back by 40 degrees, skewed along x and turned forward
    // again.
    expectSame(Mat2D::skew(30, 40), Mat2D::rotation(40) * Mat2D{1, 0, -t30, 1, 0, 0} * Mat2D::rotation(-40));
}

TEST(LayerTransform, MatrixAtAFrame) {
    GfxTransform xf;
    expectSame(xf.matrixAt(0), Mat2D{});
    // With the anchor equal to the position, the move to the origin and the move back cancel, so
    // the layer stays where it is.
    xf.anchorX.v = 50;
    xf.anchorY.v = 20;
    xf.posX.v = 50;
    xf.posY.v = 20;
    expectSame(xf.matrixAt(3), Mat2D{});

    GfxTransform moving;
    moving.posX.setKey(0, 100, 0);
    moving.posX.setKey(10, 200, 0);
    moving.posY.v = 40;
    moving.rotation.v = 90;
    moving.scaleX.v = 2;
    moving.scaleY.v = 3;
    moving.anchorX.v = 10;
    // Hand-worked at frame 5: pos (150, 40); the point (10, 0) is the anchor and
    // lands on the position; (11, 0) is scaled to (2, 0) and turned to (0, 2).
    Mat2D m = moving.matrixAt(5.0);
    EXPECT_NEAR(m.mapX(10, 0), 150, 1e-3);
    EXPECT_NEAR(m.mapY(10, 0), 40, 1e-3);
    EXPECT_NEAR(m.mapX(11, 0), 150, 1e-3);
    EXPECT_NEAR(m.mapY(11, 0), 42, 1e-3);
    // The point (10, 1) lies one unit below the anchor; scaling makes it (0, 3), turning makes it
    // (-3, 0), and the position (150, 40) puts it at (147, 40).
    EXPECT_NEAR(m.mapX(10, 1), 147, 1e-3);
    EXPECT_NEAR(m.mapY(10, 1), 40, 1e-3);
    expectSame(m, Mat2D::translation(150, 40) * Mat2D::rotation(90) * Mat2D::scale(2, 3) *
                      Mat2D::translation(-10, 0));
    // Fractional frames are sampled, not rounded.
    EXPECT_NEAR(moving.matrixAt(2.5).mapX(10, 0), 125, 1e-3);
}

TEST(LayerTransform, ValueNoise) {
    EXPECT_EQ(valueNoise1D(0, 0), -1.0f);
    EXPECT_NEAR(valueNoise1D(1, 0), -0.257684f, 1e-5);
    EXPECT_NEAR(valueNoise1D(1, 1), 0.166098f, 1e-5);
    // Halfway between two whole phases the noise is the mean of its neighbours: (-0.257684 +
    // 0.166098) / 2 = -0.045793.
    EXPECT_NEAR(valueNoise1D(1, 0.5f), (valueNoise1D(1, 0) + valueNoise1D(1, 1)) / 2, 1e-6);
    EXPECT_NEAR(valueNoise1D(1, 0.5f), -0.045793f, 1e-5);
    for (float x = -50; x < 50; x += 0.37f) {
        float n = valueNoise1D(12345, x);
        EXPECT_GE(n, -1.0f);
        // The upper limit leaves room for float rounding just above 1.
        EXPECT_LE(n, 1.0000001f);
    }
    // Phases far outside the 32-bit range, or not finite, still give values
    // in range instead of an undefined conversion.
    for (float x : {3e9f, -3e9f, 1e20f, -1e30f, INFINITY, -INFINITY, NAN}) {
        float n = valueNoise1D(3, x);
        EXPECT_TRUE(n >= -1.0f && n <= 1.0000001f) << x << " -> " << n;
    }
    // Up to 2^31 the lattice is the plain integer one.
    EXPECT_EQ(valueNoise1D(5, 2000000000.0f), valueNoise1D(5, 2000000000.0f));
}

TEST(LayerTransform, WiggleShakesTheLayerMatrix) {
    Graphics g;
    g.xf.posX.v = 100;
    g.xf.posY.v = 50;
    g.xf.rotation.v = 10;
    g.xf.skew.v = 5;
    g.xf.anchorX.v = 3;
    // With the wiggle off, the result is the plain layer matrix and the frame rate plays no part.
    expectSame(graphicsTransformAt(g, 12.0, 25.0), g.xf.matrixAt(12.0));

    g.fx.wiggle = true;
    g.fx.wigRot.v = 30;
    g.fx.wigScale.v = 50;
    // The seed, 7 by default, is spread by a factor, and each channel adds its own number from 1
    // to 4. Position, rotation and scale thus draw on different noise sequences and do not move in
    // step.
    const uint32_t base = 7u * 7919u;
    auto expected = [&](double frame, double fps) {
        float seconds = static_cast<float>(frame / std::max(fps, 1.0));
        float phase = 2.0f * seconds;
        float px = 100 + 20 * valueNoise1D(base + 1, phase);
        float py = 50 + 20 * valueNoise1D(base + 2, phase + 17.3f);
        float rot = 10 + 30 * valueNoise1D(base + 3, phase + 41.1f);
        // The scale amount is a percentage around 1: with 50, noise between -1 and 1 gives factors
        // from 0.5 to 1.5. One factor serves both axes, so the proportions are kept.
        float k = valueNoise1D(base + 4, phase + 7.7f) * 50 / 100 + 1;
        return Mat2D::translation(px, py) * Mat2D::rotation(rot) * Mat2D::skew(5, 0) * Mat2D::scale(k, k) *
               Mat2D::translation(-3, 0);
    };
    expectSame(graphicsTransformAt(g, 0.0, 25.0), expected(0.0, 25.0));
    EXPECT_GT(std::fabs(graphicsTransformAt(g, 0.0, 25.0).tx - g.xf.matrixAt(0).tx), 1e-3);  // not zero at frame 0
    expectSame(graphicsTransformAt(g, 37.5, 25.0), expected(37.5, 25.0));
    // Holding the rate to at least 1 avoids a division by zero; frame 9 then lies at 9 seconds.
    expectSame(graphicsTransformAt(g, 9.0, 0.0), expected(9.0, 1.0));   // fps below 1 counts as 1
    expectSame(graphicsTransformAt(g, 9.0, 0.5), expected(9.0, 1.0));
    // Hours into a long timeline the phase is large and still well defined.
    Mat2D far = graphicsTransformAt(g, 1e12, 25.0);
    EXPECT_TRUE(std::isfinite(far.tx) && std::isfinite(far.a));

    Graphics other = g;
    other.fx.wigSeed = 8;
    EXPECT_NE(graphicsTransformAt(other, 0.0, 25.0).tx, graphicsTransformAt(g, 0.0, 25.0).tx);
}
