/*
 * Checks the Oklab conversions against known values, their own inverse and the byte version, then
 * the statistics that gatherColourStats measures from RGBA pictures. The statistics tests mostly
 * start from one flat colour, overwrite some pixels so that the expected shares can be worked out
 * by hand, and read the resulting ToneProfile. Its three-element arrays run from the dark range
 * through the middle to the bright one. toneSwatchColour closes the circle by turning a range's
 * mean back into sRGB.
 */
#include "pipeline/colour_stats.h"
#include "pipeline/oklab.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

std::vector<uint8_t> solid(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = r;
        px[i + 1] = g;
        px[i + 2] = b;
        px[i + 3] = 255;
    }
    return px;
}

}  // namespace

TEST(Oklab, KnownValuesAndRoundTrip) {
    float L, a, b;
    srgbToOklab(1, 1, 1, L, a, b);
    EXPECT_NEAR(L, 1.0f, 1e-4f);
    EXPECT_NEAR(a, 0.0f, 1e-4f);
    EXPECT_NEAR(b, 0.0f, 1e-4f);
    // Published Oklab value of sRGB red.
    srgbToOklab(1, 0, 0, L, a, b);
    EXPECT_NEAR(L, 0.6279f, 1e-3f);
    EXPECT_NEAR(a, 0.2249f, 1e-3f);
    EXPECT_NEAR(b, 0.1258f, 1e-3f);

    // Black, a mixed colour, a very dark one whose channels lie on the linear part of the sRGB
    // curve, and one with channels at both limits.
    const float colours[][3] = {{0, 0, 0}, {0.2f, 0.5f, 0.9f}, {0.03f, 0.01f, 0.02f}, {1, 0.8f, 0}};
    for (const auto& c : colours) {
        float r, g, bl;
        srgbToOklab(c[0], c[1], c[2], L, a, b);
        oklabToSrgb(L, a, b, r, g, bl);
        EXPECT_NEAR(r, c[0], 1e-4f);
        EXPECT_NEAR(g, c[1], 1e-4f);
        EXPECT_NEAR(bl, c[2], 1e-4f);
    }
    // Not clamped above 1, clamped below 0 in linear light.
    float r, g, bl;
    oklabToSrgb(1.2f, 0, 0, r, g, bl);
    EXPECT_GT(r, 1.0f);
    // This colour lies outside sRGB: its linear green works out at about -0.15, so without the
    // clamp the result would be negative.
    oklabToSrgb(0.5f, 0.4f, 0, r, g, bl);
    EXPECT_GE(g, 0.0f);
}

TEST(Oklab, BytePathMatchesTheFloatPath) {
    // Steps of 5, 3 and 7 keep the loop short, at about 165,000 colours, while red and green still
    // reach both 0 and 255.
    for (int r = 0; r < 256; r += 5)
        for (int g = 0; g < 256; g += 3)
            for (int b = 0; b < 256; b += 7) {
                float L0, A0, B0, L1, A1, B1;
                srgbToOklab(r / 255.0f, g / 255.0f, b / 255.0f, L0, A0, B0);
                srgbBytesToOklab(static_cast<unsigned char>(r), static_cast<unsigned char>(g),
                                 static_cast<unsigned char>(b), L1, A1, B1);
                ASSERT_NEAR(L1, L0, 1e-6f) << r << " " << g << " " << b;
                ASSERT_NEAR(A1, A0, 1e-6f) << r << " " << g << " " << b;
                ASSERT_NEAR(B1, B0, 1e-6f) << r << " " << g << " " << b;
            }
}

// The statistics do not depend on how many threads measured them.
TEST(ColourStats, SameResultOnEveryRun) {
    std::vector<uint8_t> px(static_cast<size_t>(640) * 480 * 4);
    // A fixed pseudo-random pattern: varied bytes, but the same picture on every run.
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>((i * 2654435761u) >> 13);
    ToneProfile a, b;
    ASSERT_TRUE(gatherColourStats(px.data(), 640, 480, a));
    for (int run = 0; run < 5; ++run) {
        ASSERT_TRUE(gatherColourStats(px.data(), 640, 480, b));
        // Compared exactly. Float sums change in their last bits with the order of adding, so
        // merging partial sums in whatever order threads finish would fail here.
        EXPECT_EQ(a.cdf, b.cdf);
        EXPECT_EQ(a.meanA, b.meanA);
        EXPECT_EQ(a.sdB, b.sdB);
    }
}

TEST(ColourStats, ToneRangeWeightsSumToOne) {
    // Starts below 0 and ends above 1, so the weights must add up to 1 for out-of-range lightness
    // too.
    for (float L = -0.2f; L <= 1.2f; L += 0.01f) {
        const auto w = toneRangeWeights(L);
        EXPECT_NEAR(w[0] + w[1] + w[2], 1.0f, 1e-6f) << L;
    }
    // Well inside a range its weight is exactly 1; the ranges blend only in between.
    EXPECT_EQ(toneRangeWeights(0.1f)[0], 1.0f);
    EXPECT_EQ(toneRangeWeights(0.5f)[1], 1.0f);
    EXPECT_EQ(toneRangeWeights(0.9f)[2], 1.0f);
}

TEST(ColourStats, PureBlackPicture) {
    const auto px = solid(20, 10, 0, 0, 0);
    ToneProfile p;
    ASSERT_TRUE(gatherColourStats(px.data(), 20, 10, p));
    EXPECT_TRUE(p.valid);
    EXPECT_TRUE(p.name.empty());
    // Black falls into the first lightness bin, so the cumulative share is already 1 there and
    // stays 1.
    for (float c : p.cdf) EXPECT_EQ(c, 1.0f);
    EXPECT_FLOAT_EQ(p.weight[0], 1.0f);
    EXPECT_EQ(p.weight[1], 0.0f);
    EXPECT_EQ(p.weight[2], 0.0f);
    EXPECT_EQ(p.meanL[0], 0.0f);
    // Ranges without samples get fixed lightness values, 0.5 for the middle and 1 for the bright
    // one.
    EXPECT_EQ(p.meanL[1], 0.5f);
    EXPECT_EQ(p.meanL[2], 1.0f);
}

TEST(ColourStats, RangeWithoutSamplesBorrowsColourFromNeighbour) {
    // Half a bluish mid grey, half a mid orange: nothing below L 0.5.
    std::vector<uint8_t> px = solid(10, 10, 140, 150, 165);
    // px.size() counts bytes, so this recolours the first 200 of 400, that is 50 of the 100
    // pixels.
    for (size_t i = 0; i < px.size() / 2; i += 4) {
        px[i] = 170;
        px[i + 1] = 140;
        px[i + 2] = 110;
    }
    ToneProfile p;
    ASSERT_TRUE(gatherColourStats(px.data(), 10, 10, p));
    EXPECT_EQ(p.weight[0], 0.0f);
    EXPECT_GE(p.weight[1], 0.01f);
    // An empty range borrows only its colour means and spreads; its lightness stays at its own
    // default, 0 for the dark range.
    EXPECT_EQ(p.meanL[0], 0.0f);
    EXPECT_EQ(p.meanA[0], p.meanA[1]);
    EXPECT_EQ(p.sdB[0], p.sdB[1]);
    EXPECT_GT(p.sdA[1], 0.0f);
}

TEST(ColourStats, SamplingStepGrowsWithTheSquareRootOfThePixelCount) {
    // A picture whose odd rows and columns are white and the rest black: at step
    // 1 a quarter of the samples are black, at step 2 all of them.
    struct Case {
        int w, h;
        float blackShare;
    };
    // 400 x 400 is still sampled at step 1. 800 x 800 has four times the pixels and so twice the
    // step, and then only even rows and columns are hit, which are all black. The share given for
    // 399 x 401 is not read; that case is worked out below.
    const Case cases[] = {{400, 400, 0.25f}, {399, 401, 0.0f}, {800, 800, 1.0f}};
    for (const Case& c : cases) {
        std::vector<uint8_t> px = solid(c.w, c.h, 255, 255, 255);
        for (int y = 0; y < c.h; y += 2)
            for (int x = 0; x < c.w; x += 2) {
                uint8_t* p = &px[(static_cast<size_t>(y) * c.w + x) * 4];
                p[0] = p[1] = p[2] = 0;
            }
        ToneProfile p;
        ASSERT_TRUE(gatherColourStats(px.data(), c.w, c.h, p));
        // Odd sides have one more even row or column than odd ones, so the black share is 0.25125
        // rather than a quarter, far outside the tolerance.
        if (c.w == 399) {
            // Step 1: (200 x 201) black samples of 399 x 401.
            EXPECT_NEAR(p.cdf[0], 200.0f * 201.0f / (399.0f * 401.0f), 1e-6f);
        } else {
            EXPECT_NEAR(p.cdf[0], c.blackShare, 1e-6f) << c.w;
        }
    }
}

TEST(ColourStats, RejectsEmptyPictures) {
    ToneProfile p;
    // Filled in beforehand to show that a failed call still resets the profile instead of leaving
    // old values behind.
    p.valid = true;
    p.name = "kept?";
    EXPECT_FALSE(gatherColourStats(nullptr, 4, 4, p));
    EXPECT_FALSE(p.valid);
    EXPECT_TRUE(p.name.empty());
    const auto px = solid(1, 1, 1, 2, 3);
    EXPECT_FALSE(gatherColourStats(px.data(), 0, 1, p));
    EXPECT_FALSE(gatherColourStats(px.data(), 1, -1, p));
}

TEST(ColourStats, SwatchIsTheClampedMeanColour) {
    const auto px = solid(8, 8, 200, 100, 50);
    ToneProfile p;
    ASSERT_TRUE(gatherColourStats(px.data(), 8, 8, p));
    float c[3];
    toneSwatchColour(p, 1, c);
    EXPECT_NEAR(c[0], 200 / 255.0f, 2e-3f);
    EXPECT_NEAR(c[1], 100 / 255.0f, 2e-3f);
    EXPECT_NEAR(c[2], 50 / 255.0f, 2e-3f);
    ToneProfile bright;
    // Lightness 2 is far beyond white, and oklabToSrgb does not limit values above 1, so the
    // swatch has to.
    bright.meanL = {2.0f, 2.0f, 2.0f};
    toneSwatchColour(bright, 2, c);
    EXPECT_EQ(c[0], 1.0f);
}
