/*
 * Compares the single-precision easing functions with independent double-precision references.
 * easeRef covers the numbered kinds and uses bounceRef for the three bounce kinds, while bezierRef
 * solves a cubic curve by bisection. The tests sweep each kind and a set of curves against these
 * references, then pin single values worked out by hand. Behaviour outside the normal range is
 * covered too: clamped time, unknown kinds and curves whose x numbers leave [0, 1].
 */
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "timeline/keys/easing.h"

namespace {

// The easing formulas written out again in double precision, straight from
// their textbook form, to compare the single-precision curves against.
double bounceRef(double x) {
    // Four parabolas of equal steepness, each shifted to its own low or high point. For x = 0.5
    // the second applies: 7.5625 * (0.5 - 0.54545)^2 + 0.75 = 0.765625. The first ends at exactly
    // 1, since 2.75 * 2.75 = 7.5625.
    const double n = 7.5625, d = 2.75;
    if (x < 1 / d) return n * x * x;
    if (x < 2 / d) return n * (x - 1.5 / d) * (x - 1.5 / d) + 0.75;
    if (x < 2.5 / d) return n * (x - 2.25 / d) * (x - 2.25 / d) + 0.9375;
    return n * (x - 2.625 / d) * (x - 2.625 / d) + 0.984375;
}

double easeRef(int kind, double t) {
    // c3 is c1 + 1 so that the cubic of case 24 ends at c3 - c1 = 1.
    const double pi = M_PI, c1 = 1.70158, c2 = c1 * 1.525, c3 = c1 + 1, c4 = 2 * pi / 3, c5 = 2 * pi / 4.5;
    switch (kind) {
    case 0: return t;
    case 1: return t * t;
    case 2: return 1 - (1 - t) * (1 - t);
    case 3: return t * t * (3 - 2 * t);
    case 4: return 0;
    // Kind 5 is the custom curve; without curve numbers to work from it is plain linear.
    case 5: return t;
    case 6: return 1 - std::cos(t * pi / 2);
    case 7: return std::sin(t * pi / 2);
    case 8: return -(std::cos(pi * t) - 1) / 2;
    case 9: return t * t * t;
    case 10: return 1 - std::pow(1 - t, 3);
    case 11: return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2;
    case 12: return std::pow(t, 4);
    case 13: return 1 - std::pow(1 - t, 4);
    case 14: return t < 0.5 ? 8 * std::pow(t, 4) : 1 - std::pow(-2 * t + 2, 4) / 2;
    case 15: return std::pow(t, 5);
    case 16: return 1 - std::pow(1 - t, 5);
    case 17: return t < 0.5 ? 16 * std::pow(t, 5) : 1 - std::pow(-2 * t + 2, 5) / 2;
    // The power gives 2^-10 at t = 0, not 0, so the end point needs its own case; the other
    // exponential and elastic kinds treat their ends likewise.
    case 18: return t == 0 ? 0 : std::pow(2, 10 * t - 10);
    case 19: return t == 1 ? 1 : 1 - std::pow(2, -10 * t);
    case 20:
        if (t == 0 || t == 1) return t;
        return t < 0.5 ? std::pow(2, 20 * t - 10) / 2 : (2 - std::pow(2, -20 * t + 10)) / 2;
    case 21: return 1 - std::sqrt(1 - t * t);
    case 22: return std::sqrt(1 - (t - 1) * (t - 1));
    case 23:
        return t < 0.5 ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - std::pow(-2 * t + 2, 2)) + 1) / 2;
    case 24: return c3 * t * t * t - c1 * t * t;
    case 25: return 1 + c3 * std::pow(t - 1, 3) + c1 * std::pow(t - 1, 2);
    case 26:
        return t < 0.5 ? (std::pow(2 * t, 2) * ((c2 + 1) * 2 * t - c2)) / 2
                       : (std::pow(2 * t - 2, 2) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
    case 27:
        if (t == 0 || t == 1) return t;
        return -std::pow(2, 10 * t - 10) * std::sin((t * 10 - 10.75) * c4);
    case 28:
        if (t == 0 || t == 1) return t;
        return std::pow(2, -10 * t) * std::sin((t * 10 - 0.75) * c4) + 1;
    case 29:
        if (t == 0 || t == 1) return t;
        return t < 0.5 ? -(std::pow(2, 20 * t - 10) * std::sin((20 * t - 11.125) * c5)) / 2
                       : (std::pow(2, -20 * t + 10) * std::sin((20 * t - 11.125) * c5)) / 2 + 1;
    // The ease-in is the ease-out turned about the centre, and case 32 joins a half-size copy of
    // each at t = 0.5.
    case 30: return 1 - bounceRef(1 - t);
    case 31: return bounceRef(t);
    case 32: return t < 0.5 ? (1 - bounceRef(1 - 2 * t)) / 2 : (1 + bounceRef(2 * t - 1)) / 2;
    default: return t;
    }
}

// A curve parameter solve in double by bisection, to check bezierEase against.
double bezierRef(double x1, double y1, double x2, double y2, double t) {
    // The end points are fixed at (0, 0) and (1, 1), so the term of the first vanishes and that of
    // the last is u cubed.
    auto bx = [&](double u) { return 3 * (1 - u) * (1 - u) * u * x1 + 3 * (1 - u) * u * u * x2 + u * u * u; };
    auto by = [&](double u) { return 3 * (1 - u) * (1 - u) * u * y1 + 3 * (1 - u) * u * u * y2 + u * u * u; };
    double lo = 0, hi = 1;
    // Bisection needs x to rise with u, which holds while x1 and x2 lie in [0, 1]. A hundred
    // halvings go beyond what a double can resolve, so the remaining error is rounding alone.
    for (int i = 0; i < 100; ++i) {
        double mid = (lo + hi) / 2;
        (bx(mid) < t ? lo : hi) = mid;
    }
    return by((lo + hi) / 2);
}

}  // namespace

TEST(Easing, EveryKindMatchesItsFormulaAcrossTheUnitInterval) {
    // Points lie close to where formulas change over: 0.36 is just below the first bounce at 1 /
    // 2.75, and 0.49 and 0.51 enclose the middle.
    const float points[] = {0.0f, 0.05f, 0.1f, 0.2f, 0.25f, 0.3f, 0.36f, 0.45f, 0.49f, 0.5f,
                            0.51f, 0.6f, 0.7f, 0.75f, 0.8f, 0.9f, 0.95f, 0.99f, 1.0f};
    for (int kind = 0; kind < kEaseKindCount; ++kind)
        for (float t : points)
            EXPECT_NEAR(ease(kind, t), easeRef(kind, t), 2e-5) << easeKindName(kind) << " at t = " << t;
}

TEST(Easing, KnownValuesIncludingOvershootAndBounce) {
    // 0.25^2 * (3 - 0.5) = 0.0625 * 2.5 = 0.15625.
    EXPECT_FLOAT_EQ(ease(3, 0.25f), 0.15625f);
    EXPECT_NEAR(ease(24, 0.5f), -0.0876975f, 1e-6);
    // 2^-5 times a sine of 0.5, plus 1: the elastic curve is slightly above its target here.
    EXPECT_NEAR(ease(28, 0.5f), 1.015625f, 1e-6);
    EXPECT_FLOAT_EQ(ease(31, 0.5f), 0.765625f);
    EXPECT_LT(ease(26, 0.2f), 0.0f);  // Back in-out dips below 0 ...
    EXPECT_GT(ease(26, 0.8f), 1.0f);  // ... and overshoots 1
    // Hold stays at 0 even for t = 1; in a track the next value appears because the next key takes
    // over.
    for (float t : {0.0f, 0.3f, 0.999f, 1.0f}) EXPECT_EQ(ease(4, t), 0.0f);
    // Kinds outside the table fall back to linear.
    EXPECT_FLOAT_EQ(ease(40, 0.3f), 0.3f);
    EXPECT_FLOAT_EQ(ease(-1, 0.3f), 0.3f);
    EXPECT_FLOAT_EQ(ease(5, 0.3f), 0.3f);
}

TEST(Easing, InputOutsideTheUnitIntervalIsClamped) {
    for (int kind = 0; kind < kEaseKindCount; ++kind) {
        EXPECT_EQ(ease(kind, -2.0f), ease(kind, 0.0f)) << kind;
        EXPECT_EQ(ease(kind, 7.0f), ease(kind, 1.0f)) << kind;
    }
}

TEST(Easing, BezierMatchesANumericSolve) {
    const Bezier curves[] = {kDefaultBezier,
                             {0.25f, 0.1f, 0.25f, 1.0f},
                             {0.42f, 0.0f, 0.58f, 1.0f},
                             {0.34f, 1.56f, 0.64f, 1.0f},
                             {0.68f, -0.55f, 0.27f, 1.55f},
                             {0.0f, 0.0f, 1.0f, 1.0f},
                             {0.9f, 0.1f, 1.0f, 0.0f}};  // steep end, Newton steps leave [0, 1]
    // Adding 0.05f repeatedly can drift past 1, hence the loose loop bound. The reference does not
    // clamp, so its t is capped, while bezierEase receives the raw value.
    for (const Bezier& b : curves)
        for (float t = 0.0f; t <= 1.0001f; t += 0.05f)
            EXPECT_NEAR(bezierEase(b, t), bezierRef(b[0], b[1], b[2], b[3], std::min(t, 1.0f)), 2e-3)
                << b[0] << "," << b[1] << "," << b[2] << "," << b[3] << " at " << t;
}

TEST(Easing, BezierWithAFlatMiddleStillSolves) {
    // x has zero slope at the middle, so Newton steps stop and the bisection
    // finds the parameter; the curve stays monotone around the flat part.
    const Bezier flat{1.0f, 0.0f, 0.0f, 1.0f};
    // Around the flat part a tiny error in x is a large one in the parameter, so the tolerance is
    // wider than elsewhere.
    EXPECT_NEAR(bezierEase(flat, 0.5f), 0.5f, 1e-2);
    float last = -1.0f;
    for (float t = 0.0f; t <= 1.0f; t += 0.01f) {
        float y = bezierEase(flat, t);
        // The small slack allows for rounding between neighbouring samples.
        EXPECT_GE(y, last - 1e-6f) << t;
        last = y;
    }
}

TEST(Easing, BezierKnownValuesAndClamping) {
    EXPECT_NEAR(bezierEase(kDefaultBezier, 0.5f), 0.5f, 1e-4);
    EXPECT_NEAR(bezierEase(kDefaultBezier, 0.25f), 0.1564f, 1e-3);
    EXPECT_NEAR(bezierEase({0.25f, 0.1f, 0.25f, 1.0f}, 0.5f), 0.8024f, 1e-3);
    EXPECT_NEAR(bezierEase({0.34f, 1.56f, 0.64f, 1.0f}, 0.5f), 1.0874f, 1e-3);
    // x outside [0, 1] behaves as clamped; y is not clamped.
    EXPECT_FLOAT_EQ(bezierEase({-0.5f, 0.2f, 1.7f, 0.8f}, 0.3f), bezierEase({0.0f, 0.2f, 1.0f, 0.8f}, 0.3f));
    // Were y clamped, 2.0 would act as 1.0 and both curves would agree.
    EXPECT_NE(bezierEase({0.3f, 2.0f, 0.7f, 1.0f}, 0.3f), bezierEase({0.3f, 1.0f, 0.7f, 1.0f}, 0.3f));
    EXPECT_FLOAT_EQ(applyEase(5, {0.25f, 0.1f, 0.25f, 1.0f}, 0.5f), bezierEase({0.25f, 0.1f, 0.25f, 1.0f}, 0.5f));
    // The curve is ignored for kinds other than 5: kind 1 gives 0.5^2 = 0.25.
    EXPECT_FLOAT_EQ(applyEase(1, {0.25f, 0.1f, 0.25f, 1.0f}, 0.5f), 0.25f);
}

TEST(Easing, KindNames) {
    EXPECT_STREQ(easeKindName(0), "Linear");
    EXPECT_STREQ(easeKindName(5), "Custom curve");
    EXPECT_STREQ(easeKindName(32), "Bounce in-out");
    EXPECT_STREQ(easeKindName(33), "?");
    EXPECT_STREQ(easeKindName(-1), "?");
}
