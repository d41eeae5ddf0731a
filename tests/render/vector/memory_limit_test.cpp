// Sizes that come from project files: the working-region cap at its real
// limit, and allocations refused by an address-space limit set in the test.
#include <vector>

#include <gtest/gtest.h>

#include "render/vector/clip_mask_raster.h"
#include "render/vector/graphics_renderer.h"
#include "tests/support/address_space_limit.h"

namespace {

// A shape layer filling a canvas of w x h and reaching past its edges, so
// its working region is (w + 4) x (h + 4).
Graphics coveringLayer(int w, int h) {
    GfxShape s;
    s.type = kShapeRectangle;
    s.posX = KeyTrack(w / 2.0f);
    s.posY = KeyTrack(h / 2.0f);
    s.width = KeyTrack(w + 10.0f);
    s.height = KeyTrack(h + 10.0f);
    Graphics g;
    g.kind = kGraphicsShape;
    g.shapes = {s};
    return g;
}

bool anyNonZero(const std::vector<uint8_t>& bytes) {
    for (uint8_t b : bytes) {
        if (b) return true;
    }
    return false;
}

using test_support::AddressSpaceLimit;

constexpr size_t kMiB = 1024 * 1024;

}  // namespace

TEST(GraphicsRegionCap, JustAboveTheLimitIsRefused) {
    // (w + 4) x 10 = 64,000,010 pixels.
    const int w = 6400001 - 4, h = 6;
    RgbaImage out;
    renderGraphics(coveringLayer(w, h), {}, 0, 30, w, h, 1.0f, out);
    ASSERT_EQ(out.width, w);
    ASSERT_EQ(out.height, h);
    EXPECT_FALSE(anyNonZero(out.pixels));
}

TEST(GraphicsRegionCap, JustBelowTheLimitRendersAThinLayer) {
    // (w + 4) x 10 = 63,999,990 pixels.
    const int w = 6399999 - 4, h = 6;
    RgbaImage out;
    renderGraphics(coveringLayer(w, h), {}, 0, 30, w, h, 1.0f, out);
    ASSERT_EQ(out.width, w);
    for (int x : {0, w / 2, w - 1}) {
        const uint8_t* p = &out.pixels[(size_t(3) * w + x) * 4];
        EXPECT_EQ(p[0], 255) << x;
        EXPECT_EQ(p[3], 255) << x;
    }
}

#ifndef OXTALINE_UNDER_SANITIZER

TEST(PlaneMemory, LayerThatCannotBeDrawnIsTransparent) {
    Graphics g = coveringLayer(3000, 2000);  // the working plane alone needs 96 MB
    RgbaImage out;
    {
        AddressSpaceLimit limit(64 * kMiB);
        ASSERT_TRUE(limit.ok());
        renderGraphics(g, {}, 0, 30, 3000, 2000, 1.0f, out);
    }
    EXPECT_EQ(out.width, 3000);
    EXPECT_EQ(out.height, 2000);
    ASSERT_EQ(out.pixels.size(), 3000u * 2000u * 4u);
    EXPECT_FALSE(anyNonZero(out.pixels));
    // With the memory back, the same layer draws.
    renderGraphics(g, {}, 0, 30, 3000, 2000, 1.0f, out);
    EXPECT_TRUE(anyNonZero(out.pixels));
}

TEST(PlaneMemory, GeometryTooLargeForMemoryLeavesTheLayerTransparent) {
    // A line of 10^8 pixels dashed every 0.12 pixels: hundreds of millions of dashes.
    GfxShape line;
    line.type = kShapePath;
    line.path.value = BezierPath{{{0, 10}, {1e8f, 10}}, false};
    line.fill.on = false;
    line.stroke.on = true;
    line.stroke.dashed = true;
    line.stroke.dash = KeyTrack(0.06f);
    line.stroke.gap = KeyTrack(0.06f);
    Graphics g;
    g.kind = kGraphicsShape;
    g.shapes = {line};
    RgbaImage out;
    {
        AddressSpaceLimit limit(64 * kMiB);
        ASSERT_TRUE(limit.ok());
        renderGraphics(g, {}, 0, 30, 200, 100, 1.0f, out);
    }
    ASSERT_EQ(out.pixels.size(), 200u * 100u * 4u);
    EXPECT_FALSE(anyNonZero(out.pixels));
}

TEST(PlaneMemory, MasksThatCannotBeRasteredHideTheirLayer) {
    ClipMask m;
    m.type = 0;
    m.mode = 1;  // Subtract: what it hides would show if the mask were dropped
    m.posX = KeyTrack(2000);
    m.posY = KeyTrack(1500);
    m.width = KeyTrack(100);
    m.height = KeyTrack(100);
    std::vector<uint8_t> bytes;
    {
        AddressSpaceLimit limit(64 * kMiB);
        ASSERT_TRUE(limit.ok());
        renderClipMasks({m}, 0, 4000, 3000, Mat2D{}, bytes);
    }
    ASSERT_EQ(bytes.size(), 4000u * 3000u);
    EXPECT_FALSE(anyNonZero(bytes));
    std::vector<float> values;
    {
        AddressSpaceLimit limit(16 * kMiB);
        ASSERT_TRUE(limit.ok());
        EXPECT_EQ(rasterMasks({m}, 0, Mat2D{}, RasterRegion{0, 0, 4000, 3000}, values), MaskRasterResult::OutOfMemory);
    }
    renderClipMasks({m}, 0, 4000, 3000, Mat2D{}, bytes);
    EXPECT_EQ(bytes[0], 255);
    EXPECT_EQ(bytes[size_t(1500) * 4000 + 2000], 0);
}

#endif
