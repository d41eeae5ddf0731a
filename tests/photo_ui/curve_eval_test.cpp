/*
 * Checks the curve lookup on small point lists: the points are hit, output never falls between
 * them, the ends extend in a straight line, and too few points return the input.
 */
#include "photo_ui/panels/curve_eval.h"

#include <gtest/gtest.h>

TEST(EvalCurve, DefaultCurveIsTheIdentity) {
    const Curve c = defaultCurve();
    for (float x : {0.0f, 17.0f, 128.0f, 200.5f, 255.0f}) EXPECT_NEAR(evalCurve(c, x), x, 1e-3) << x;
}

TEST(EvalCurve, FewerThanTwoPointsGiveX) {
    EXPECT_FLOAT_EQ(evalCurve({}, 42), 42);
    EXPECT_FLOAT_EQ(evalCurve({{10, 200}}, 42), 42);
}

TEST(EvalCurve, PassesThroughItsPointsAndStaysMonotone) {
    const Curve c = {{0, 0}, {64, 100}, {128, 140}, {255, 255}};
    EXPECT_NEAR(evalCurve(c, 64), 100, 1e-3);
    EXPECT_NEAR(evalCurve(c, 128), 140, 1e-3);
    float last = -1;
    for (int x = 0; x <= 255; ++x) {
        const float y = evalCurve(c, static_cast<float>(x));
        EXPECT_GE(y, last - 1e-4) << x;
        last = y;
    }
}

TEST(EvalCurve, OutsideTheEndPointsExtendsAlongTheTangentsThenClamps) {
    // Slope 2 everywhere: left of 50 the line continues down to 0, right of 100 up to 255.
    const Curve c = {{50, 100}, {100, 200}};
    // With slope 2 this is 100 + 2 * (40 - 50) = 80; at 255 the line would reach 510 before the
    // clamp.
    EXPECT_NEAR(evalCurve(c, 40), 80, 1e-3);
    EXPECT_NEAR(evalCurve(c, 110), 220, 1e-3);
    EXPECT_FLOAT_EQ(evalCurve(c, 0), 0);
    EXPECT_FLOAT_EQ(evalCurve(c, 255), 255);
}

TEST(EvalCurve, TwoPointsAtTheSameXDoNotDivideByZero) {
    const Curve c = {{0, 0}, {100, 50}, {100, 150}, {255, 255}};
    for (int x = 0; x <= 255; x += 5) {
        const float y = evalCurve(c, static_cast<float>(x));
        // A NaN fails both comparisons, and the step of 5 lands exactly on the doubled x of 100.
        EXPECT_TRUE(y >= 0 && y <= 255) << x;
    }
}

TEST(EvalCurve, FlatSegmentStaysFlat) {
    // The curve rises on both sides of the plateau, so tangents other than zero at 100 or 180
    // would bend it away from 120.
    const Curve c = {{0, 0}, {100, 120}, {180, 120}, {255, 255}};
    for (float x : {110.0f, 140.0f, 170.0f}) EXPECT_NEAR(evalCurve(c, x), 120, 1e-3) << x;
}
