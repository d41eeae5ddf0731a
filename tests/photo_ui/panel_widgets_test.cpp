/*
 * Compares the value formatters, the HSL conversion and the zoom button's caption with fixed
 * expected results, each function on its own and with no shared state.
 */
#include "photo_ui/panels/panel_widgets.h"

#include <gtest/gtest.h>

#include "photo_ui/preview/preview_window.h"

TEST(Formatters, ValueTexts) {
    EXPECT_EQ(formatFixed1(-12.345f), "-12.3");
    // As a float, 1.005 is stored slightly below that value, so it rounds down.
    EXPECT_EQ(formatFixed2(1.005f), "1.00");
    EXPECT_EQ(formatPercent(0.456f), "46%");
    EXPECT_EQ(formatPercent(1.0f), "100%");
    // Whole numbers are cut off, not rounded.
    EXPECT_EQ(formatInt(254.9f), "254");
}

TEST(HslToRgb, PrimariesAndGrey) {
    const struct {
        float h, s, l, r, g, b;
    } cases[] = {{0, 1, 0.5f, 1, 0, 0},     {120, 1, 0.5f, 0, 1, 0},    {240, 1, 0.5f, 0, 0, 1},
                 {60, 1, 0.5f, 1, 1, 0},    {300, 1, 0.5f, 1, 0, 1},    {200, 0, 0.3f, 0.3f, 0.3f, 0.3f},
                 {30, 1, 0.25f, 0.5f, 0.25f, 0}};
    for (const auto& c : cases) {
        const ImVec4 v = hslToRgb(c.h, c.s, c.l);
        EXPECT_NEAR(v.x, c.r, 1e-5) << c.h;
        EXPECT_NEAR(v.y, c.g, 1e-5) << c.h;
        EXPECT_NEAR(v.z, c.b, 1e-5) << c.h;
        EXPECT_FLOAT_EQ(v.w, 1);
    }
}

// Pan matters only at zoom 1, where any offset turns "FIT" into "100%".
TEST(ZoomButtonText, FitOnlyAtZoomOneWithoutPan) {
    EXPECT_EQ(zoomButtonText(1, 0, 0), "FIT");
    EXPECT_EQ(zoomButtonText(1, 5, 0), "100%");
    EXPECT_EQ(zoomButtonText(1.12f, 0, 0), "112%");
    EXPECT_EQ(zoomButtonText(0.5f, 0, 0), "50%");
}
