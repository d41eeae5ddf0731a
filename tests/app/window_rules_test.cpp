#include "app/window_rules.h"

#include <gtest/gtest.h>

TEST(WindowRules, FirstSizeFromTheUsableArea) {
    struct Case {
        int usableW, usableH;
        WindowSize expected;
    };
    const Case cases[] = {
        {1920, 1080, {1600, 900}},  // roomy display: the standard size
        {1608, 908, {1600, 900}},
        {1000, 700, {992, 692}},    // smaller display: usable area less 8
        {700, 500, {800, 600}},     // tiny display: never below 800 x 600
        {0, 0, {800, 600}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(initialWindowSize(c.usableW, c.usableH), c.expected) << c.usableW << "x" << c.usableH;
}

TEST(WindowRules, FitStepScalesBothSidesButKeepsTheFloor) {
    EXPECT_FALSE(fitWindowToDisplay({1600, 900}, 1920, 1080).has_value());
    EXPECT_FALSE(fitWindowToDisplay({992, 692}, 1000, 700).has_value());  // exactly fits
    // 700 x 500: f = min(692/800, 492/600) = 0.82 gives 656 x 492, raised to the floor.
    EXPECT_EQ(fitWindowToDisplay({800, 600}, 700, 500), (WindowSize{800, 600}));
    // A window restored larger than a display: one factor for both sides, truncated.
    EXPECT_EQ(fitWindowToDisplay({1600, 900}, 1288, 1000), (WindowSize{1280, 720}));
}

TEST(WindowRules, DpiScaleIsClampedToOneToFour) {
    struct Case {
        int window, drawable;
        float expected;
    };
    const Case cases[] = {{1600, 1600, 1.0f}, {1600, 3200, 2.0f}, {1600, 2400, 1.5f},
                          {100, 500, 4.0f},   {1600, 800, 1.0f},  {0, 1600, 1.0f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(dpiScaleFor(c.window, c.drawable), c.expected) << c.window;
}

TEST(WindowRules, FontSizesAndOversamplingFollowTheScale) {
    const FontRaster one = fontRasterFor(1.0f);
    EXPECT_EQ(one.uiPixels, 14);
    EXPECT_EQ(one.monoPixels, 12);
    EXPECT_EQ(one.oversampleH, 3);
    EXPECT_EQ(one.oversampleV, 2);
    const FontRaster two = fontRasterFor(2.0f);
    EXPECT_EQ(two.uiPixels, 28);
    EXPECT_EQ(two.monoPixels, 24);
    EXPECT_EQ(two.oversampleH, 1);
    EXPECT_EQ(two.oversampleV, 1);
    const FontRaster oneAndQuarter = fontRasterFor(1.25f);
    EXPECT_EQ(oneAndQuarter.uiPixels, 18);  // 17.5 rounds up
    EXPECT_EQ(oneAndQuarter.monoPixels, 15);
}
