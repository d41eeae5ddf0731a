// The colour chart fit: its numeric helpers, recovery of known transforms,
// the baked table and the "lut" profile.
#include "film/builder/chart_fit.h"

#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "film/film_look.h"
#include "film/film_profile.h"

namespace {

// The sRGB transfer curve from an encoded value to linear light, written out here so that the
// known transform does not depend on the code under test.
float decode(float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); }
// The inverse of decode. Negative input is raised to 0 first, while values above 1 pass through
// unclamped.
float encode(float v) {
    v = std::max(v, 0.0f);
    return v <= 0.0031308f ? 12.92f * v : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
}

// Reference patches spread over the cube (fixed seed), kept away from its edges.
std::vector<PatchPair> referencePatches(int n) {
    // The patches are drawn one after another from a fixed seed, so a longer list begins with the
    // same patches as a shorter one. The recovery test relies on this to get colours that its fit
    // has not seen.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> within(0.08f, 0.92f);
    std::vector<PatchPair> pairs(n);
    for (PatchPair& p : pairs)
        for (float& c : p.reference) c = within(random);
    return pairs;
}

// The film colours made by a known matrix and a power tone curve.
std::vector<PatchPair> knownTransform(int n) {
    // Each row sums to 1, so a neutral grey stays neutral through the matrix and only the tone
    // curve changes its level.
    const double m[3][3] = {{0.85, 0.12, 0.03}, {0.05, 0.9, 0.05}, {0.02, 0.1, 0.88}};
    std::vector<PatchPair> pairs = referencePatches(n);
    for (PatchPair& p : pairs) {
        float lin[3];
        for (int c = 0; c < 3; ++c) lin[c] = decode(p.reference[c]);
        for (int k = 0; k < 3; ++k) {
            const double v = m[k][0] * lin[0] + m[k][1] * lin[1] + m[k][2] * lin[2];
            // In log2 terms this power curve is a straight line of slope 1.15, lowered by the
            // factor 0.9. Linear white comes out at 0.9, so no film value reaches the upper end of
            // the range.
            p.film[k] = encode(static_cast<float>(0.9 * std::pow(v, 1.15)));
        }
    }
    return pairs;
}

} // namespace

TEST(SolveLinearSystem, PivotsAndReportsSingularSystems) {
    // A zero on the diagonal needs a row swap.
    std::vector<double> m = {0, 2, 1, 1, 1, 1, 2, 1, 0};
    // The solver leaves the solution in rhs. Check by rows: 2*2 + 1 = 5, 1 + 2 + 1 = 4 and 2*1 + 2
    // = 4.
    std::vector<double> rhs = {5, 4, 4}; // x = (1, 2, 1)
    ASSERT_TRUE(solveLinearSystem(m, rhs, 3));
    EXPECT_NEAR(rhs[0], 1, 1e-12);
    EXPECT_NEAR(rhs[1], 2, 1e-12);
    EXPECT_NEAR(rhs[2], 1, 1e-12);
    std::vector<double> singular = {1, 2, 2, 4};
    std::vector<double> b = {1, 2};
    EXPECT_FALSE(solveLinearSystem(singular, b, 2));
    // This matrix has an inverse, but its pivot of 1e-13 is too small to divide by and must be
    // reported like a singular one.
    std::vector<double> tiny = {1e-13, 0, 0, 1};
    // Refilled because the solver works in place and may have changed b in the call before.
    b = {1, 1};
    EXPECT_FALSE(solveLinearSystem(tiny, b, 2));
}

TEST(ChartHelpers, IsotonicToneCurveAndLab) {
    // Neighbours that fall are pooled into their mean: 3, 2, 2 become 7/3, and 5, 0 become 2.5.
    // Pooling stops there because 7/3 is already below 2.5.
    std::vector<float> v = {1, 3, 2, 2, 5, 0};
    isotonicFit(v);
    EXPECT_EQ(v, (std::vector<float>{1, 7 / 3.0f, 7 / 3.0f, 7 / 3.0f, 2.5f, 2.5f}));

    // Knots are log2 values on both axes, while evalToneCurve takes and returns linear ones. An
    // input of 2^-2 lies two stops above the first knot and gives -3 + 2 * 0.75 = -1.5. Without
    // knots the input comes back unchanged.
    const std::vector<float> xk = {-4, 0}, yk = {-3, 0}; // slope 0.75 inside
    EXPECT_FLOAT_EQ(evalToneCurve({}, {}, 0.3f), 0.3f);
    EXPECT_FLOAT_EQ(evalToneCurve(xk, yk, std::exp2(-2.0f)), std::exp2(-1.5f));
    // Outside the knots the end slope carries on: two stops below the first knot gives -3 - 1.5 =
    // -4.5.
    EXPECT_FLOAT_EQ(evalToneCurve(xk, yk, std::exp2(-6.0f)), std::exp2(-3.0f - 2 * 0.75f));
    EXPECT_FLOAT_EQ(evalToneCurve(xk, yk, 2.0f), std::exp2(0.75f));
    EXPECT_FLOAT_EQ(evalToneCurve(yk, xk, evalToneCurve(xk, yk, 0.2f)), 0.2f); // swapped: the inverse
    // The slope between these knots is 10. An input of 4 is log2 = 2, one stop past the last knot,
    // so the clamped slope gives 10 + 3 = 13.
    EXPECT_FLOAT_EQ(evalToneCurve({0, 1}, {0, 10}, 4.0f), std::exp2(13.0f)); // end slope clamped to 3
    // Zero has no finite logarithm, so the curve has to floor its input before taking log2.
    EXPECT_TRUE(std::isfinite(evalToneCurve(xk, yk, 0.0f)));

    const float white[3] = {1, 1, 1}, black[3] = {0, 0, 0}, red[3] = {1, 0, 0};
    const auto lab = srgbToLab(white);
    EXPECT_NEAR(lab[0], 100, 1e-3);
    EXPECT_NEAR(lab[1], 0, 1e-3);
    EXPECT_NEAR(lab[2], 0, 1e-3);
    const auto r = srgbToLab(red);
    EXPECT_NEAR(r[0], 53.24, 0.01);
    EXPECT_NEAR(r[1], 80.09, 0.01);
    EXPECT_NEAR(r[2], 67.20, 0.01);
    EXPECT_NEAR(deltaE76(white, black), 100, 1e-3);
    EXPECT_EQ(deltaE76(red, red), 0.0f);
}

TEST(FitColourChart, TooFewPatchesKeepThePreviousFit) {
    ChartFit fit;
    // Marker values that a fit of five patches could not produce, to show that a refused fit
    // writes nothing to its output.
    fit.patchCount = 99;
    fit.matrix[0][1] = 0.5;
    std::string error;
    EXPECT_FALSE(fitColourChart(referencePatches(5), 0.02f, fit, error));
    EXPECT_EQ(error, "need at least 6 patches");
    EXPECT_EQ(fit.patchCount, 99);
    EXPECT_EQ(fit.matrix[0][1], 0.5);
}

TEST(FitColourChart, IdentityPairsGiveTheIdentity) {
    std::vector<PatchPair> pairs = referencePatches(24);
    for (PatchPair& p : pairs) std::copy(p.reference, p.reference + 3, p.film);
    ChartFit fit;
    std::string error;
    ASSERT_TRUE(fitColourChart(pairs, 0.02f, fit, error));
    EXPECT_EQ(fit.patchCount, 24);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(fit.matrix[i][j], i == j ? 1.0 : 0.0, 1e-3) << i << j;
    // An identity tone curve has equal x and y at each knot, wherever the fit places its knots.
    for (int k = 0; k < 3; ++k)
        for (size_t i = 0; i < fit.toneX[k].size(); ++i) EXPECT_NEAR(fit.toneX[k][i], fit.toneY[k][i], 2e-3);
    for (float w : fit.rbfWeights) EXPECT_NEAR(w, 0.0f, 2e-3);
    // This is the colour error with no fit applied. It is zero here because the film colours are
    // copies of the references.
    EXPECT_NEAR(fit.meanDeltaEIdentity, 0, 1e-6);
    EXPECT_LT(fit.meanDeltaEModel, 0.05f);
    for (const PatchPair& p : pairs) {
        float out[3];
        fit.apply(p.reference, out);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(out[c], p.reference[c], 2e-3);
    }
}

TEST(FitColourChart, RecoversAKnownTransformAndSmoothingMissesMore) {
    const std::vector<PatchPair> pairs = knownTransform(48);
    ChartFit fit;
    std::string error;
    ASSERT_TRUE(fitColourChart(pairs, 0.02f, fit, error));
    EXPECT_GT(fit.meanDeltaEIdentity, 3.0f);
    // The model must remove at least 95 percent of the error that the unfitted colours show.
    EXPECT_LT(fit.meanDeltaEModel, 0.05f * fit.meanDeltaEIdentity);
    EXPECT_LE(fit.meanDeltaEModel, fit.maxDeltaEModel);
    // A colour between the patches is matched too.
    const std::vector<PatchPair> others = knownTransform(60);
    float out[3];
    fit.apply(others[55].reference, out);
    EXPECT_LT(deltaE76(out, others[55].film), 1.5f);

    ChartFit smooth;
    ASSERT_TRUE(fitColourChart(pairs, 1.0f, smooth, error));
    EXPECT_GT(smooth.meanDeltaEModel, fit.meanDeltaEModel);
    ChartFit zero, least;
    // Smoothing has a lower limit: 0 and 0.001 must give exactly the same weights, hence the
    // comparison without a tolerance.
    ASSERT_TRUE(fitColourChart(pairs, 0.0f, zero, error));
    ASSERT_TRUE(fitColourChart(pairs, 0.001f, least, error));
    EXPECT_EQ(zero.rbfWeights, least.rbfWeights);
}

TEST(FitColourChart, DarkFilmValuesStayFinite) {
    std::vector<PatchPair> pairs = referencePatches(12);
    // A film value of 0 would become minus infinity in the log2 tone curve, so this checks that
    // knots, errors and applied colours stay finite.
    for (PatchPair& p : pairs) p.film[0] = p.film[1] = p.film[2] = 0.0f;
    ChartFit fit;
    std::string error;
    ASSERT_TRUE(fitColourChart(pairs, 0.02f, fit, error));
    EXPECT_TRUE(std::isfinite(fit.meanDeltaEModel));
    for (int k = 0; k < 3; ++k)
        for (float y : fit.toneY[k]) EXPECT_TRUE(std::isfinite(y));
    float out[3];
    fit.apply(pairs[0].reference, out);
    for (float v : out) EXPECT_TRUE(std::isfinite(v));
}

// Dark patches a chart scan can give: the inverse tone curve of the matrix
// step was searched past its last knot, and the rounds grow the green row
// without bound. The fit is refused and the previous one kept; a value that
// is not a number stays inside the knots too.
TEST(FitColourChart, DarkPatchPairsStayInsideTheToneCurve) {
    // Six pairs are just enough to pass the patch count check, so the refusal comes from the fit
    // itself. Only the last reference holds any red or green, and black appears three times with
    // three different film colours.
    const std::vector<PatchPair> pairs = {
        {{0, 0, 0.25f}, {0, 0, 0}}, {{0, 0, 0.2f}, {0, 0.5f, 0}}, {{0, 0, 0}, {0, 0, 0.4f}},
        {{0, 0, 0}, {0, 0, 0}},     {{0, 0, 0}, {0, 0.2f, 0}},    {{0.5f, 0.7f, 0}, {0, 0, 0}},
    };
    ChartFit fit;
    fit.patchCount = 99;
    std::string error;
    EXPECT_FALSE(fitColourChart(pairs, 0.02f, fit, error));
    EXPECT_EQ(error, "the patches give no usable fit");
    EXPECT_EQ(fit.patchCount, 99);
    // Comparisons with NaN are false, so a knot search must still end on a valid pair of knots.
    // The NaN then passes through to the result.
    EXPECT_TRUE(std::isnan(evalToneCurve({-4, -2, 0}, {-3, -1.5f, 0}, NAN)));
    // Well-spread patches with the same dark corner still fit.
    std::vector<PatchPair> spread = referencePatches(12);
    spread.insert(spread.end(), pairs.begin(), pairs.end());
    EXPECT_TRUE(fitColourChart(spread, 0.02f, fit, error)) << error;
}

TEST(ChartFitApply, ClampsAndBakesInTableOrder) {
    ChartFit fit;
    // The rest of a new ChartFit acts as the identity. Grey 0.5 is about 0.214 in linear light,
    // and 6 * 0.214 = 1.28 has to be clamped to 1.
    fit.matrix[0][0] = 6.0; // pushes red beyond 1
    // Centres and weights both hold three floats per entry: this is one centre at black whose
    // weight acts on blue alone. At black the distance is 0, so the pull has its full strength.
    fit.rbfCentres = {0, 0, 0};
    fit.rbfWeights = {0, 0, -1}; // pulls blue below 0 near black
    const float grey[3] = {0.5f, 0.5f, 0.5f}, black[3] = {0, 0, 0};
    float out[3];
    fit.apply(grey, out);
    EXPECT_EQ(out[0], 1.0f);
    fit.apply(black, out);
    EXPECT_EQ(out[2], 0.0f);

    ChartFit identity;
    std::vector<float> table;
    identity.bakeLut(2, table);
    ASSERT_EQ(table.size(), 24u);
    // Red changes fastest and blue slowest, so entry r + 2 * g + 4 * b holds the colour (r, g, b).
    const float expected[8][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    for (int e = 0; e < 8; ++e)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(table[3 * e + c], expected[e][c], 1e-5) << e << c;
}

TEST(PatchCentres, UnitSquareAndSkewedCharts) {
    std::vector<float> xs, ys;
    // Corners run from top left clockwise, followed by rows and columns. Centres come out row by
    // row at ((column + 0.5) / 3, (row + 0.5) / 2).
    patchCentres(ChartCorners{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 2, 3, xs, ys);
    const std::vector<float> ex = {1 / 6.0f, 0.5f, 5 / 6.0f, 1 / 6.0f, 0.5f, 5 / 6.0f};
    const std::vector<float> ey = {0.25f, 0.25f, 0.25f, 0.75f, 0.75f, 0.75f};
    ASSERT_EQ(xs.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(xs[i], ex[i]);
        EXPECT_FLOAT_EQ(ys[i], ey[i]);
    }
    // A skewed quadrilateral: the centre of a 1 x 1 chart is the mean of the
    // edge midpoints' midpoint, here by hand.
    patchCentres(ChartCorners{{10, 0}, {110, 20}, {100, 80}, {0, 60}}, 1, 1, xs, ys);
    ASSERT_EQ(xs.size(), 1u);
    EXPECT_FLOAT_EQ(xs[0], 55.0f); // top (60, 10), bottom (50, 70)
    EXPECT_FLOAT_EQ(ys[0], 40.0f);
    patchCentres(ChartCorners{{10, 0}, {110, 20}, {100, 80}, {0, 60}}, 2, 2, xs, ys);
    // Column 1 of 2 lies at 0.75 across and row 0 at 0.25 down. The top edge gives x = 85 and the
    // bottom edge 75, so 0.75 * 85 + 0.25 * 75 = 82.5.
    EXPECT_FLOAT_EQ(xs[1], 0.75f * (10 + 0.75f * 100) + 0.25f * (0 + 0.75f * 100)); // row 0, column 1
    EXPECT_FLOAT_EQ(ys[1], 0.75f * (0.75f * 20) + 0.25f * (60 + 0.75f * 20));
    // A chart without rows must also clear the four centres left from the call before.
    patchCentres(ChartCorners{}, 0, 4, xs, ys);
    EXPECT_TRUE(xs.empty());
}

TEST(WriteChartFitProfile, KeysReadBackAndBakeLikeApply) {
    ChartFit fit;
    std::string error;
    ASSERT_TRUE(fitColourChart(knownTransform(24), 0.02f, fit, error));
    std::vector<float> table;
    fit.bakeLut(17, table);
    const nlohmann::json doc = writeChartFitProfile("Chart look", "Acme", "Measured looks", "scan 1", fit, table, 17);
    EXPECT_EQ(doc["format"], "oxtaline-filmstock");
    EXPECT_EQ(doc["version"], 1);
    EXPECT_EQ(doc["type"], "lut");
    EXPECT_EQ(doc["category"], "Measured looks");
    EXPECT_EQ(doc["source"], (nlohmann::json{{"document", "scan 1"},
                                             {"method", "colour chart fit (Oxtaline Film Profile Builder)"}}));
    char summary[160];
    std::snprintf(summary, sizeof summary, "24 patches, dE76 %.2f -> %.2f (max %.2f)", fit.meanDeltaEIdentity,
                  fit.meanDeltaEModel, fit.maxDeltaEModel);
    EXPECT_EQ(doc["fit_summary"], summary);
    EXPECT_EQ(doc["lut"]["size"], 17);
    EXPECT_EQ(doc["lut"]["data"].size(), table.size());
    // Index 5 is the blue value of the second entry. The document stores table values rounded to
    // five decimals, so the expected value is rounded in the same way.
    EXPECT_EQ(doc["lut"]["data"][5], std::round(table[5] * 100000.0) / 100000.0);
    EXPECT_FALSE(doc.contains("sensitivity"));

    FilmStock stock;
    ASSERT_TRUE(readFilmStock(doc, "chart", "chart.json", stock, error)) << error;
    EXPECT_EQ(stock.lutSize, 17);
    std::vector<float> baked;
    FilmBakeParams params;
    // The 9 grid points of this bake fall on every second of the 17 points in the stored table,
    // which keeps interpolation between table points out of the comparison.
    params.tableSize = 9;
    ASSERT_TRUE(bakeFilmLook(stock, nullptr, params, baked, nullptr, 1));
    ASSERT_EQ(baked.size(), 9u * 9 * 9 * 3);
    double worst = 0;
    for (int b = 0; b < 9; ++b)
        for (int g = 0; g < 9; ++g)
            for (int r = 0; r < 9; ++r) {
                const float in[3] = {r / 8.0f, g / 8.0f, b / 8.0f};
                float out[3];
                fit.apply(in, out);
                // The same order as in bakeLut, with red fastest: (r, g, b) = (1, 0, 0) starts at
                // 3 and (0, 1, 0) at 27.
                const size_t at = 3 * ((static_cast<size_t>(b) * 9 + g) * 9 + r);
                for (int c = 0; c < 3; ++c) worst = std::max(worst, std::fabs(double(baked[at + c]) - out[c]));
            }
    EXPECT_LT(worst, 0.01);
}
