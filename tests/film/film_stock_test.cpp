// Curve lookups of a film stock: at and between samples, beyond both ends,
// on rising and falling curves, and the inverse curve.
#include <cmath>

#include <gtest/gtest.h>

#include "film/film_stock.h"

namespace {

// Fills only layer 0's curve, so lookups on these stocks ask for layer 0. The two lists pair up by
// index, so they need equal lengths.
FilmStock curveStock(std::vector<float> logE, std::vector<float> density, FilmStockType type = FilmStockType::Negative) {
    FilmStock s;
    s.type = type;
    s.logE = std::move(logE);
    s.density[0] = std::move(density);
    return s;
}

}  // namespace

TEST(FilmStock, DefaultsAreThoseOfAnUnreadProfile) {
    const FilmStock s;
    EXPECT_EQ(s.referenceIlluminant, "D55");
    EXPECT_EQ(s.layers, 3);
    EXPECT_FLOAT_EQ(s.interlayer, 0.25f);
    EXPECT_EQ(s.type, FilmStockType::Negative);
    EXPECT_EQ(s.lutSize, 0);
    EXPECT_FALSE(s.hasDyes || s.hasDmin || s.hasMidgray || s.synthetic);
}

TEST(FilmStock, DensityAtInterpolatesAndHoldsBothEnds) {
    const FilmStock s = curveStock({-2, -1, 0, 1}, {0.2f, 0.5f, 1.1f, 1.3f});
    // The in-between cases are straight-line values: logE -1.5 is half way from 0.2 to 0.5, giving
    // 0.35. The cases at -5 and 9 lie outside the curve and take the nearest end's density.
    const struct { float x, d; } cases[] = {
        {-5, 0.2f}, {-2, 0.2f}, {-1.5f, 0.35f}, {-1, 0.5f}, {-0.5f, 0.8f}, {0.5f, 1.2f}, {1, 1.3f}, {9, 1.3f},
    };
    for (const auto& c : cases) EXPECT_NEAR(s.densityAt(0, c.x), c.d, 1e-6) << "logE " << c.x;
}

TEST(FilmStock, EmptyAndShortCurvesAnswerZero) {
    const FilmStock empty;
    EXPECT_EQ(empty.densityAt(0, 0.3f), 0.0f);
    EXPECT_EQ(empty.densityAt(2, -4.0f), 0.0f);
    const FilmStock one = curveStock({0}, {1.0f});
    EXPECT_EQ(one.logEAt(0, 1.0f), 0.0f);
    EXPECT_EQ(empty.curveDmin(1), 0.0f);
}

TEST(FilmStock, RepeatedExposuresNeverDivideByZero) {
    // A hand-edited profile with a repeated logE value: no NaN, no infinity.
    const FilmStock s = curveStock({-1, 0, 0, 1}, {0.2f, 0.6f, 0.9f, 1.4f});
    for (float x = -1.5f; x <= 1.5f; x += 0.05f) EXPECT_TRUE(std::isfinite(s.densityAt(0, x))) << x;
    // Here logE runs backwards between the first two samples. Only a finite answer is asked for,
    // not a particular density.
    const FilmStock unsorted = curveStock({0, -1, 1}, {0.5f, 0.2f, 1.0f});
    for (float x = -1.5f; x <= 1.5f; x += 0.05f) EXPECT_TRUE(std::isfinite(unsorted.densityAt(0, x))) << x;
}

TEST(FilmStock, LogEAtInvertsRisingAndFallingCurves) {
    const FilmStock rising = curveStock({-2, -1, 0, 1}, {0.2f, 0.5f, 1.1f, 1.3f});
    // 0.8 is half way from 0.5 to 1.1, so the answer is half way from -1 to 0.
    EXPECT_NEAR(rising.logEAt(0, 0.8f), -0.5f, 1e-6);
    EXPECT_EQ(rising.logEAt(0, 0.2f), -2.0f);  // the first density gives the first logE
    EXPECT_EQ(rising.logEAt(0, 5.0f), 1.0f);   // beyond the end in the curve's direction
    EXPECT_EQ(rising.logEAt(0, 0.1f), -2.0f);

    const FilmStock reversal = curveStock({-3, -2, -1, 0}, {3.0f, 2.4f, 0.8f, 0.2f}, FilmStockType::Reversal);
    // 1.0 falls between 2.4 at -2 and 0.8 at -1: t = (1.0 - 2.4) / (0.8 - 2.4) = 0.875, and -2 +
    // 0.875 = -1.125.
    EXPECT_NEAR(reversal.logEAt(0, 1.0f), -1.125f, 1e-6);
    // On a falling curve a density above the first sample lies before the start, so it takes the
    // first logE, and one below the last sample takes the last logE.
    EXPECT_EQ(reversal.logEAt(0, 3.5f), -3.0f);
    EXPECT_EQ(reversal.logEAt(0, 0.1f), 0.0f);
    // The lowest density sits at the last sample here and at the first on the rising curve, so
    // neither end can be assumed.
    EXPECT_EQ(reversal.curveDmin(0), 0.2f);
    EXPECT_EQ(rising.curveDmin(0), 0.2f);

    const FilmStock flatStep = curveStock({0, 1, 2}, {0.5f, 0.5f, 1.0f});
    EXPECT_EQ(flatStep.logEAt(0, 0.5f), 0.0f);  // equal densities: t = 0
}

TEST(FilmStock, SlopeIsTheGammaOfTheCurve) {
    const FilmStock s = curveStock({-3, -2, 0, 1}, {0.3f, 0.3f, 1.5f, 2.1f});
    // Between -2 and 0 the density climbs from 0.3 to 1.5, a slope of 1.2 / 2 = 0.6. The second
    // query lies on the flat stretch before it.
    EXPECT_NEAR(s.densitySlope(0, -1.0f), 0.6f, 1e-4);
    EXPECT_NEAR(s.densitySlope(0, -2.6f), 0.0f, 1e-6);
}
