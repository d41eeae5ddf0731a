/*
 * Checks the arithmetic behind the photo render on small made-up inputs, without a window or GL
 * context. Pixel buffers are packed RGBA bytes, so (y * width + x) * 4 is the index of a pixel's
 * red. The tests share no state, and their expected numbers can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "app/photo_render_math.h"

TEST(ProxyRenderSize, ReducedOnlyWhileDraggingAtFit) {
    // The 1200 shown pixels get a quarter more as headroom: 1200 x 1.25 = 1500, a scale of 0.25,
    // so 4000 rows become 1000.
    const RenderSize drag = proxyRenderSize(6000, 4000, true, 1.0f, 1200, 1.0f);
    EXPECT_EQ(drag.width, 1500);
    EXPECT_EQ(drag.height, 1000);
    const RenderSize zoomed = proxyRenderSize(6000, 4000, true, 1.5f, 1200, 1.0f);
    EXPECT_EQ(zoomed.width, 6000);
    const RenderSize still = proxyRenderSize(6000, 4000, false, 1.0f, 1200, 1.0f);
    EXPECT_EQ(still.width, 6000);
    const RenderSize nearlyFull = proxyRenderSize(1000, 500, true, 1.0f, 600, 1.0f); // s = 0.75
    EXPECT_EQ(nearlyFull.width, 1000);
    // 20 x 1.25 gives 25 columns and under 2 rows; both sides are raised to 64, so the aspect
    // ratio is given up.
    const RenderSize tiny = proxyRenderSize(6000, 400, true, 1.0f, 20, 1.0f);
    EXPECT_EQ(tiny.width, 64);
    EXPECT_EQ(tiny.height, 64);
    EXPECT_EQ(proxyRenderSize(6000, 4000, true, 1.0f, 8, 1.0f).width, 6000); // shown too small to matter
}

TEST(NoiseEstimate, FlatBlocksOnly) {
    // 40 x 40: four whole blocks; the strips at the right and bottom are ignored.
    std::vector<uint8_t> px(40 * 40 * 4, 100);
    for (int y = 0; y < 40; ++y)
        for (int x = 32; x < 40; ++x) px[(y * 40 + x) * 4] = uint8_t(x * 31);
    const NoiseEstimate flat = estimateNoiseOf(px, 40, 40);
    EXPECT_EQ(flat.lumaSigma, 0.0f);
    EXPECT_EQ(flat.snrDb, 99.0f);
    // Alternating +-4 on green: variance 16, weighted 0.7152 x 16.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) px[(y * 40 + x) * 4 + 1] = uint8_t((x + y) % 2 ? 104 : 96);
    const NoiseEstimate noisy = estimateNoiseOf(px, 40, 40);
    EXPECT_NEAR(noisy.lumaSigma, std::sqrt(0.7152 * 16), 1e-4);
    EXPECT_EQ(noisy.chromaSigma, 0.0f);
    EXPECT_NEAR(noisy.snrDb, 20 * std::log10(100.0 / std::sqrt(0.7152 * 16)), 1e-3);
    // The alternating green is still in these pixels, yet too few blocks give the same 0 and 99 as
    // a flat picture.
    const NoiseEstimate few = estimateNoiseOf(px, 32, 16); // two blocks
    EXPECT_EQ(few.lumaSigma, 0.0f);
    EXPECT_EQ(few.snrDb, 99.0f);
}

TEST(GlobalMaskKey, SixtyFourBytesOfTheInputs) {
    GlobalMask m;
    m.kind = 4;
    const auto key = globalMaskKeyOf(m, 1.5f, 300, 200);
    ASSERT_EQ(key.size(), 64u);
    float values[16];
    std::memcpy(values, key.data(), 64);
    EXPECT_EQ(values[0], 4.0f);
    EXPECT_EQ(values[13], 1.5f);
    EXPECT_EQ(values[15], 200.0f);
    m.radialFeather = 0.3f;
    EXPECT_NE(globalMaskKeyOf(m, 1.5f, 300, 200), key);
}

TEST(MaskOverlay, NearestRowsBottomToTop) {
    // 2 x 2 raster: top row 255, bottom row 0.
    const std::vector<uint8_t> raster = {255, 255, 0, 0};
    int w = 0, h = 0;
    const auto o = maskOverlayPixels(raster, 2, 2, 2048, 1152, w, h);
    ASSERT_EQ(w, 2);
    ASSERT_EQ(h, 2);
    // Mask strength goes into alpha alone: red stays 220 even where the mask is 0.
    EXPECT_EQ(o[0], 220);
    EXPECT_EQ(o[3], 0); // the first output row is the raster's bottom row
    EXPECT_EQ(o[1 * 4 + 3], 0);
    EXPECT_EQ(o[(1 * 2 + 0) * 4 + 3], static_cast<uint8_t>(255 * 0.65f));
    // Width and height are capped separately: 4000 becomes 2048 while the 10 rows stay, so the
    // aspect ratio can change.
    const auto capped = maskOverlayPixels(std::vector<uint8_t>(4000 * 10, 9), 4000, 10, 2048, 1152, w, h);
    EXPECT_EQ(w, 2048);
    EXPECT_EQ(capped.size(), 2048u * 10 * 4);
}

TEST(ExportCrop, RectanglesStayInsideAndNeverEmpty) {
    CropSettings c;
    c.x = 0.9f;
    c.w = 0.5f;
    c.h = 1.0f;
    // The left edge is kept: 900 + 500 would pass 1000, so the width is cut to 100.
    CropRect r = cropRectOf(c, 1000, 500);
    EXPECT_EQ(r.x, 900);
    EXPECT_EQ(r.width, 100);
    EXPECT_EQ(r.height, 500);
    c.x = 0.25f;
    c.w = 0.0001f;
    r = cropRectOf(c, 1000, 500);
    EXPECT_EQ(r.width, 1);
    // 1200 is pulled back to the last column, 999, which leaves room for one pixel.
    c.x = 1.2f;
    c.w = 0.5f;
    r = cropRectOf(c, 1000, 500);
    EXPECT_EQ(r.x, 999);
    EXPECT_EQ(r.width, 1);
}

TEST(FlipRows, TurnsThePictureUpsideDown) {
    std::vector<uint8_t> px = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3};
    // With an odd number of rows the middle one stays where it is.
    flipRowsInPlace(px, 1, 3);
    EXPECT_EQ(px, (std::vector<uint8_t>{3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1}));
}
