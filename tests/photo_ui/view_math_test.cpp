#include "photo_ui/preview/view_math.h"

#include <gtest/gtest.h>

TEST(VisibleWindow, FitShowsTheBaseWindow) {
    const TexWindow w = visibleWindow({0, 0, 1, 1}, 1, 0, 0, 800, 600);
    EXPECT_FLOAT_EQ(w.u0, 0);
    EXPECT_FLOAT_EQ(w.u1, 1);
    EXPECT_FLOAT_EQ(w.v0, 0);
    EXPECT_FLOAT_EQ(w.v1, 1);
}

TEST(VisibleWindow, ZoomShrinksAroundThePannedCentre) {
    // Zoom 2: half the picture; a pan of +200 px of 800 moves the picture right,
    // so the window's centre moves left by 200 / (2 x 800) of the width.
    const TexWindow w = visibleWindow({0, 0, 1, 1}, 2, 200, 0, 800, 600);
    EXPECT_NEAR(w.u1 - w.u0, 0.5, 1e-6);
    EXPECT_NEAR((w.u0 + w.u1) / 2, 0.5 - 0.125, 1e-6);
    EXPECT_NEAR((w.v0 + w.v1) / 2, 0.5, 1e-6);
}

TEST(VisibleWindow, CropBaseWindowAndZoomOutShowMoreThanTheBase) {
    const TexWindow w = visibleWindow({0.2f, 0.1f, 0.6f, 0.5f}, 0.5f, 0, 0, 400, 400);
    EXPECT_NEAR(w.u0, 0.0, 1e-6);
    EXPECT_NEAR(w.u1, 0.8, 1e-6);
    EXPECT_NEAR(w.v0, -0.1, 1e-6);
    EXPECT_NEAR(w.v1, 0.7, 1e-6);
}

TEST(PanLimit, QuarterAtFitNoneBelowHalfZoom) {
    const struct {
        float zoom, size, limit;
    } cases[] = {{1, 800, 200}, {2, 800, 600}, {0.5f, 800, 0}, {0.4f, 800, 0}, {0.75f, 400, 50}};
    for (const auto& c : cases) EXPECT_NEAR(panLimit(c.zoom, c.size), c.limit, 1e-4) << c.zoom;
}

TEST(WheelZoom, StepsAndClamps) {
    EXPECT_NEAR(wheelZoom(1, 1), 1.12, 1e-6);
    EXPECT_NEAR(wheelZoom(1, -1), 0.88, 1e-6);
    EXPECT_FLOAT_EQ(wheelZoom(29, 1), 30);
    EXPECT_FLOAT_EQ(wheelZoom(0.1f, -1), 0.1f);
}

TEST(PanAfterZoom, KeepsThePointUnderTheMouseAndClamps) {
    // Mouse 100 px right of centre, no pan, zoom 1 -> 2: the pan moves the
    // picture left by 100 px so the same picture point stays under the mouse.
    EXPECT_NEAR(panAfterZoom(0, 100, 1, 2, 800), -100, 1e-4);
    // Mouse at the centre: the pan scales with the zoom, then the new limit holds.
    EXPECT_NEAR(panAfterZoom(150, 0, 1, 2, 800), 300, 1e-4);
    EXPECT_NEAR(panAfterZoom(150, 0, 1, 0.4f, 800), 0, 1e-4);
}

TEST(FitPicture, CentresInsideTheArea) {
    const FitRect wide = fitPicture(10, 20, 1000, 500, 3.0f);
    EXPECT_NEAR(wide.w, 1000, 1e-3);
    EXPECT_NEAR(wide.h, 1000 / 3.0, 1e-3);
    EXPECT_NEAR(wide.y, 20 + (500 - 1000 / 3.0) / 2, 1e-3);
    const FitRect tall = fitPicture(0, 0, 1000, 500, 0.5f);
    EXPECT_NEAR(tall.h, 500, 1e-3);
    EXPECT_NEAR(tall.w, 250, 1e-3);
    EXPECT_NEAR(tall.x, 375, 1e-3);
    const FitRect tiny = fitPicture(0, 0, 0, 0, 1);
    EXPECT_GE(tiny.w, 1);
    EXPECT_GE(tiny.h, 1);
}
