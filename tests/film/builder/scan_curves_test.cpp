// Rectangle means of scans, densities and curves from density samples.
#include "film/builder/scan_curves.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

// A 6 x 4 RGBA picture whose red is 10 * column + row, green 100, blue 200.
std::vector<uint8_t> gradient8() {
    std::vector<uint8_t> p;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) p.insert(p.end(), {static_cast<uint8_t>(10 * x + y), 100, 200, 7});
    return p;
}

// Reads the stored red without linearising it and multiplies by 255, so the results can be
// compared directly with 10 * column + row.
float redMean(float x0, float y0, float x1, float y1) {
    float out[3];
    meanColourRgba8(gradient8(), 6, 4, x0, y0, x1, y1, true, out);
    return out[0] * 255.0f;
}

} // namespace

TEST(MeanColour, RectanglesInAnyCornerOrderAndClamped) {
    struct Case {
        float x0, y0, x1, y1;
        float red; // mean of 10 x + y over the covered pixels
    } cases[] = {
        {1, 1, 2, 2, 16.5f},          // columns 1-2, rows 1-2
        {2, 2, 1, 1, 16.5f},          // right-to-left, bottom-to-top
        {2, 1, 1, 2, 16.5f},
        {2.5f, 2.5f, 2.5f, 2.5f, 27.5f}, // the 2 x 2 pixels (2, 2) to (3, 3)
        {-5, -5, 0, 0, 0.0f},          // only the inside part
        {4.2f, 2.2f, 40, 40, 47.5f},   // columns 4-5, rows 2-3
    };
    // The lower corner rounds down and the upper one up, both inclusive. From 2.5 to 2.5 this
    // covers pixels 2 and 3 on both axes, so the mean is 10 * 2.5 + 2.5 = 27.5.
    for (const Case& c : cases) EXPECT_NEAR(redMean(c.x0, c.y0, c.x1, c.y1), c.red, 1e-3) << c.x0 << "," << c.y0;
    float out[3] = {9, 9, 9};
    // An empty picture must overwrite the nines with zeros and must not divide by a pixel count of
    // zero.
    meanColourRgba8({}, 0, 0, 0, 0, 1, 1, false, out);
    EXPECT_EQ(out[0] + out[1] + out[2], 0.0f);
}

TEST(MeanColour, LinearisedOrAsStored) {
    // Byte 188 is close to half the light once the sRGB curve is undone. The alpha of 0 must not
    // weigh the colour down.
    const std::vector<uint8_t> grey8 = {188, 188, 188, 0};
    float out[3];
    meanColourRgba8(grey8, 1, 1, 0, 0, 0, 0, false, out);
    EXPECT_NEAR(out[1], 0.5f, 0.01f);
    EXPECT_NEAR(out[1], std::pow((188 / 255.0 + 0.055) / 1.055, 2.4), 1e-6);
    meanColourRgba8(grey8, 1, 1, 0, 0, 0, 0, true, out);
    EXPECT_FLOAT_EQ(out[1], 188 / 255.0f);

    // Two RGB pixels without alpha: (65535, 32768, 0) and (0, 655, 65535). Means over both give
    // 0.5 in red and blue.
    const std::vector<uint16_t> grey16 = {65535, 32768, 0, 0, 655, 65535};
    meanColourRgb16(grey16, 2, 1, 0, 0, 1, 0, true, out);
    EXPECT_NEAR(out[0], 0.5f, 1e-6);
    EXPECT_NEAR(out[1], (32768 + 655) / 2.0 / 65535, 1e-6);
    EXPECT_NEAR(out[2], 0.5f, 1e-6);
    meanColourRgb16(grey16, 2, 1, 0, 0, 0, 0, false, out);
    EXPECT_NEAR(out[0], 1.0f, 1e-6);
    EXPECT_NEAR(out[1], std::pow((32768 / 65535.0 + 0.055) / 1.055, 2.4), 1e-5);
    EXPECT_EQ(out[2], 0.0f);
}

TEST(DensityFromRatio, RatiosAndFloors) {
    const float reference[3] = {0.8f, 0.8f, 1.0f};
    const float same[3] = {0.8f, 0.08f, 0.0f};
    float d[3];
    // Density is -log10(sample / reference), so 0.08 against 0.8 gives 1. The zero sample is held
    // at 0.00001, which gives 5 against a reference of 1 instead of infinity.
    EXPECT_NEAR(densityFromRatio(same, reference, d), 5.0f, 1e-5);
    EXPECT_NEAR(d[0], 0.0f, 1e-6);
    EXPECT_NEAR(d[1], 1.0f, 1e-6);
    const float black[3] = {0, 0, 0};
    densityFromRatio(same, black, d); // the reference floored too
    EXPECT_TRUE(std::isfinite(d[0]));
    // Sample and reference both sit on the same floor here, so their ratio is 1 and the density 0.
    EXPECT_NEAR(d[2], 0.0f, 1e-6);
}

TEST(CurvesFromSamples, SortsMergesAndTakesTheSamples) {
    std::vector<DensitySample> samples = {
        {0.60206f, 1.5f, 1.6f, 1.7f}, {-0.60206f, 0.3f, 0.4f, 0.5f}, {0.0f, 1.0f, 1.0f, 1.0f}, {0.0f, 0.8f, 1.2f, 1.0f}};
    std::array<Trace, 3> curves;
    // Old points that the call must replace, not extend.
    curves[1] = Trace{{9, 10}, {9, 9}};
    curvesFromSamples(std::move(samples), curves);
    // The samples are moved in, so the caller's vector is empty afterwards.
    EXPECT_TRUE(samples.empty());
    EXPECT_EQ(curves[0].xs, (std::vector<float>{-0.60206f, 0.0f, 0.60206f}));
    // The two samples at log E 0 merge to their mean: red (1.0 + 0.8) / 2 = 0.9, green (1.0 + 1.2)
    // / 2 = 1.1.
    EXPECT_EQ(curves[0].ys, (std::vector<float>{0.3f, 0.9f, 1.5f}));
    EXPECT_EQ(curves[1].ys, (std::vector<float>{0.4f, 1.1f, 1.6f}));
    EXPECT_EQ(curves[2].ys, (std::vector<float>{0.5f, 1.0f, 1.7f}));
}
