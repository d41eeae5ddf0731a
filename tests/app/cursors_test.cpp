/*
 * Checks the generated crosshair and eyedropper cursor pictures pixel by pixel, without a window.
 * Each test builds one picture, compares its hot spot, then samples chosen coordinates as RGBA
 * values, with x to the right and y downwards. The eyedropper test also walks the whole picture,
 * so a stray colour between the samples is caught.
 */
#include "app/cursors.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// The bytes are widened to int so that a failed comparison prints numbers instead of characters.
std::array<int, 4> at(const CursorImage& img, int x, int y) {
    const uint8_t* p = img.pixel(x, y);
    return {p[0], p[1], p[2], p[3]};
}

using Rgba = std::array<int, 4>;
const Rgba kClear{0, 0, 0, 0}, kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255};

}  // namespace

TEST(Cursors, CrosshairHasWhiteCentreBlackEdgesAndAmberPlus) {
    const CursorImage img = crosshairCursorImage();
    EXPECT_EQ(img.hotX, 15);
    EXPECT_EQ(img.hotY, 15);
    EXPECT_EQ(at(img, 15, 0), kWhite);
    EXPECT_EQ(at(img, 16, 31), kWhite);
    EXPECT_EQ(at(img, 0, 15), kWhite);
    // Columns 14 and 17 are the black edges on either side of the white columns 15 and 16.
    EXPECT_EQ(at(img, 14, 3), kBlack);
    EXPECT_EQ(at(img, 17, 3), kBlack);
    EXPECT_EQ(at(img, 15, 14), kBlack) << "black rows are drawn over the white columns";
    EXPECT_EQ(at(img, 25, 22), (Rgba{255, 220, 0, 255}));
    EXPECT_EQ(at(img, 29, 26), (Rgba{255, 220, 0, 255}));
    EXPECT_EQ(at(img, 25, 25), (Rgba{255, 220, 0, 255}));
    EXPECT_EQ(at(img, 3, 3), kClear);
    EXPECT_EQ(at(img, 30, 30), kClear);
}

TEST(Cursors, EyedropperShapeAndTip) {
    const CursorImage img = eyedropperCursorImage();
    EXPECT_EQ(img.hotX, 2);
    EXPECT_EQ(img.hotY, 29);
    EXPECT_EQ(at(img, 2, 29), (Rgba{255, 210, 40, 255})) << "amber tip at the hot spot";
    EXPECT_EQ(at(img, 3, 28), (Rgba{255, 210, 40, 255}));
    EXPECT_EQ(at(img, 23, 8), (Rgba{230, 230, 230, 255})) << "bulb";
    EXPECT_EQ(at(img, 11, 20), kWhite) << "tube centre line";
    EXPECT_EQ(at(img, 17, 14), (Rgba{160, 160, 160, 255})) << "collar";
    EXPECT_EQ(at(img, 11, 22), (Rgba{20, 20, 20, 255})) << "dark outline beside the tube";
    EXPECT_EQ(at(img, 0, 0), kClear);
    EXPECT_EQ(at(img, 31, 31), kClear);
    // Every drawn pixel is one of the five colours; the rest is fully transparent.
    for (int y = 0; y < CursorImage::kSize; ++y) {
        for (int x = 0; x < CursorImage::kSize; ++x) {
            const Rgba p = at(img, x, y);
            // All four channels must match, so a half-transparent or blended edge pixel fails, and
            // so does a clear pixel with leftover colour.
            const bool known = p == kClear || p == kWhite || p == Rgba{230, 230, 230, 255} ||
                               p == Rgba{160, 160, 160, 255} || p == Rgba{20, 20, 20, 255} ||
                               p == Rgba{255, 210, 40, 255};
            EXPECT_TRUE(known) << x << "," << y;
        }
    }
}
