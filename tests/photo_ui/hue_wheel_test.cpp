/*
 * Checks the generated hue wheel image, the per-size texture cache around it and the angle step
 * used when dragging across the jump at pi. Fake upload and release hooks stand in for the
 * graphics side, so no window is needed.
 */
#include "photo_ui/panels/hue_wheel.h"

#include <gtest/gtest.h>

#include <cmath>

#include "photo_ui/panels/colour_wheels.h"

namespace {
// Row i, column j in a row-major image with four bytes per pixel.
const uint8_t* px(const std::vector<uint8_t>& p, int n, int i, int j) { return &p[(static_cast<size_t>(i) * n + j) * 4]; }
}  // namespace

TEST(HueWheelPixels, HuesRunCounterClockwiseFromTheTop) {
    const int n = 64;
    const auto p = hueWheelPixels(n);
    ASSERT_EQ(p.size(), static_cast<size_t>(n * n * 4));
    // Near the rim at full saturation: top red (hue 0), left at 90 (yellow-green),
    // bottom cyan (180), right at 270 (blue-magenta).
    const uint8_t* top = px(p, n, 2, 32);
    EXPECT_GT(top[0], 200);
    EXPECT_LT(top[1], 60);
    EXPECT_LT(top[2], 60);
    const uint8_t* bottom = px(p, n, 61, 32);
    EXPECT_LT(bottom[0], 60);
    EXPECT_GT(bottom[1], 180);
    EXPECT_GT(bottom[2], 180);
    const uint8_t* left = px(p, n, 32, 2);
    EXPECT_GT(left[1], 200);
    EXPECT_LT(left[2], 60);
    const uint8_t* right = px(p, n, 32, 61);
    EXPECT_GT(right[2], 200);
    EXPECT_LT(right[1], 60);
}

TEST(HueWheelPixels, CentreIsGreyCornersTransparentColourPremultiplied) {
    const int n = 32;
    const auto p = hueWheelPixels(n);
    const uint8_t* c = px(p, n, 16, 16);
    EXPECT_EQ(c[3], 255);
    EXPECT_NEAR(c[0], 127, 2);
    EXPECT_NEAR(c[1], 127, 2);
    EXPECT_NEAR(c[2], 127, 2);
    const uint8_t* corner = px(p, n, 0, 0);
    // The OR is zero only if all four bytes are.
    EXPECT_EQ(corner[0] | corner[1] | corner[2] | corner[3], 0);
    for (size_t k = 0; k < p.size(); k += 4)
        for (int ch = 0; ch < 3; ++ch) ASSERT_LE(p[k + ch], p[k + 3]) << k;
}

TEST(HueWheelPixels, SizeBelowEightBecomesEight) { EXPECT_EQ(hueWheelPixels(3).size(), 8u * 8 * 4); }

TEST(HueWheelTexture, CachedBySizeAndReleasedThroughTheHook) {
    int uploads = 0;
    std::vector<unsigned> released;
    hueWheelTextureHooks().upload = [&](const std::vector<uint8_t>& rgba, int n) {
        EXPECT_EQ(rgba.size(), static_cast<size_t>(n * n * 4));
        // Handles start at 101, so they differ from each other and from 0, which is returned when
        // no upload hook is set.
        return static_cast<unsigned>(100 + ++uploads);
    };
    hueWheelTextureHooks().release = [&](unsigned t) { released.push_back(t); };
    const unsigned a = hueWheelTexture(40);
    EXPECT_EQ(hueWheelTexture(40), a);
    EXPECT_NE(hueWheelTexture(3), a);
    EXPECT_EQ(hueWheelTexture(8), hueWheelTexture(2));  // both 8 x 8
    // Sizes 3, 8 and 2 all become 8 and share one texture; with size 40 that makes two uploads.
    EXPECT_EQ(uploads, 2);
    EXPECT_EQ(hueWheelTextureCount(), 2);
    releaseHueWheelTextures();
    EXPECT_EQ(released.size(), 2u);
    EXPECT_EQ(hueWheelTextureCount(), 0);
    // The hooks hold references to this test's local variables, so they must be cleared before it
    // ends, but only after the release above has used them.
    hueWheelTextureHooks() = {};
    EXPECT_EQ(hueWheelTexture(40), 0u);
}

TEST(WrapAngleDelta, CrossingTheJumpIsASmallStep) {
    const float pi = 3.14159265f;
    // The raw difference is 0.2 - 2 pi; adding one full turn gives 0.2.
    EXPECT_NEAR(wrapAngleDelta(-pi + 0.1f - (pi - 0.1f)), 0.2f, 1e-5);
    EXPECT_NEAR(wrapAngleDelta(pi - 0.1f - (-pi + 0.1f)), -0.2f, 1e-5);
    EXPECT_NEAR(wrapAngleDelta(0.3f), 0.3f, 1e-6);
}
