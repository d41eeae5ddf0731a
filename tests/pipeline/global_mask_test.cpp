/*
 * Turns mask settings and, for the colour-based kinds, RGBA pixels into one byte of coverage per
 * pixel, stored row by row. The tests index that raster directly as y * width + x. They cover
 * gradients without pixels, hue and luminance ranges with them, and the refusals.
 */
#include <gtest/gtest.h>

#include "pipeline/global_mask.h"

TEST(GlobalMaskRaster, LinearGradientFeather) {
    GlobalMask m;
    m.kind = 4;
    m.gradientStart = {0, 0.5f};
    m.gradientEnd = {1, 0.5f};
    // The feather is centred on the middle: 0.2 covers 0.4 to 0.6 of the width, so column 39 is
    // still empty, column 50 is half way and column 60 is full.
    m.linearFeather = 0.2f;
    std::vector<uint8_t> r;
    ASSERT_TRUE(computeGlobalMaskRaster(m, nullptr, 100, 2, 50, r));
    EXPECT_EQ(r[39], 0);
    EXPECT_EQ(r[60], 255);
    EXPECT_NEAR(r[50], 127, 1);
}

TEST(GlobalMaskRaster, RadialStaysRoundOnAWidePicture) {
    GlobalMask m;
    m.kind = 5;
    m.gradientStart = {0.5f, 0.5f};
    m.gradientEnd = {0.5f, 0.75f}; // radius 0.25 of the height
    std::vector<uint8_t> r;
    ASSERT_TRUE(computeGlobalMaskRaster(m, nullptr, 200, 100, 2.0f, r));
    // 20 pixels right and 20 pixels down of the centre get the same value.
    EXPECT_NEAR(r[50 * 200 + 120], r[70 * 200 + 100], 3);
    EXPECT_EQ(r[50 * 200 + 100], 255);
    EXPECT_EQ(r[50 * 200 + 199], 0);
}

TEST(GlobalMaskRaster, HueRangeWrapsAroundTheCircle) {
    GlobalMask m;
    m.kind = 3;
    m.hueWidth = 30;
    m.minSaturation = 0.3f;
    // Hue 0 (red), hue 5, hue 30 away, a grey.
    const uint8_t px[] = {255, 0, 0, 255, 255, 21, 0, 255, 255, 128, 0, 255, 128, 128, 128, 255};
    std::vector<uint8_t> r;
    m.hueCentre = 0;
    ASSERT_TRUE(computeGlobalMaskRaster(m, px, 4, 1, 4, r));
    EXPECT_EQ(r[0], 255);
    EXPECT_EQ(r[2], 0);
    EXPECT_EQ(r[3], 0); // not saturated enough
    // From 350, hue 5 is 15 degrees away across zero, half of the width of 30, which gives about
    // 127.
    m.hueCentre = 350;
    ASSERT_TRUE(computeGlobalMaskRaster(m, px, 4, 1, 4, r));
    EXPECT_NEAR(r[1], 127, 2);
}

TEST(GlobalMaskRaster, LuminanceRangeAndRefusals) {
    GlobalMask m;
    m.kind = 2;
    m.lumLow = 0.4f;
    m.lumHigh = 0.6f;
    m.lumSoftness = 0.1f;
    const uint8_t px[] = {128, 128, 128, 255, 0, 0, 0, 255, 255, 255, 255, 255};
    std::vector<uint8_t> r;
    ASSERT_TRUE(computeGlobalMaskRaster(m, px, 3, 1, 3, r));
    EXPECT_EQ(r[0], 255);
    EXPECT_EQ(r[1], 0);
    EXPECT_EQ(r[2], 0);
    // The single 9 is a marker: a refused call must leave the caller's raster as it was.
    std::vector<uint8_t> keep{9};
    EXPECT_FALSE(computeGlobalMaskRaster(m, nullptr, 3, 1, 3, keep));
    m.kind = 1;
    EXPECT_FALSE(computeGlobalMaskRaster(m, px, 3, 1, 3, keep));
    m.kind = 4;
    EXPECT_FALSE(computeGlobalMaskRaster(m, px, 0, 1, 3, keep));
    EXPECT_EQ(keep, std::vector<uint8_t>{9});
}
