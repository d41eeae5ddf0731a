// Brush painting on BrushData against a CPU reference: bitmap sizes, the
// private copy and resampling of prepareBrushBitmap, dab weights with
// feather, flow and density, erase, the auto mask, dab spacing with its
// carried remainder, copy-on-write and the warp's inverse mapping.
#include <gtest/gtest.h>

#include <cmath>

#include "photo_ui/preview/brush_paint.h"

namespace {

CanvasToolState brush(float size, float feather, float flow, float density) {
    CanvasToolState t;
    t.brushSize = size, t.brushFeather = feather, t.brushFlow = flow, t.brushDensity = density;
    t.brushAutoMask = false;
    return t;
}

BrushData blank(int w, int h) {
    BrushData b;
    b.w = w, b.h = h;
    b.pixels.assign(static_cast<size_t>(w) * h, 0);
    return b;
}

uint8_t at(const BrushData& b, int x, int y) { return b.pixels[static_cast<size_t>(y) * b.w + x]; }

}  // namespace

TEST(BrushPaint, BitmapSizeAndPrepare) {
    const struct {
        int iw, ih, w, h;
    } sizes[] = {{6000, 4000, 2048, 1365}, {4, 3, 8, 8}, {2400, 1600, 2048, 1365}, {1000, 20, 1000, 20}, {1, 1, 8, 8}};
    for (const auto& s : sizes) {
        int w = 0, h = 0;
        brushBitmapSize(s.iw, s.ih, w, h);
        EXPECT_EQ(w, s.w) << s.iw << " x " << s.ih;
        EXPECT_EQ(h, s.h) << s.iw << " x " << s.ih;
    }
    // An empty start.
    MaskPart part;
    prepareBrushBitmap(part, 100, 50);
    ASSERT_TRUE(part.brush);
    EXPECT_EQ(part.brush->w, 100);
    EXPECT_EQ(part.brush->pixels.size(), 5000u);
    EXPECT_EQ(part.brush->serial, 1);
    // Same size with pixels: nothing more.
    prepareBrushBitmap(part, 100, 50);
    EXPECT_EQ(part.brush->serial, 1);
    // A shared bitmap is copied first; a new size resamples nearest.
    for (int x = 0; x < 100; ++x) part.brush->pixels[static_cast<size_t>(x)] = static_cast<uint8_t>(x);
    MaskPart copy = part;
    prepareBrushBitmap(part, 50, 25);
    EXPECT_NE(part.brush, copy.brush);
    EXPECT_EQ(copy.brush->w, 100);
    EXPECT_EQ(part.brush->w, 50);
    EXPECT_EQ(at(*part.brush, 7, 0), 14);  // column 7 * 100 / 50
    EXPECT_EQ(part.brush->serial, 2);
}

TEST(BrushPaint, DabWeightsFeatherFlowAndDensity) {
    // Reference: the smooth step of the soft band, times flow.
    BrushData b = blank(64, 64);
    const CanvasToolState t = brush(0, 0.5f, 0.5f, 1);
    stampDab(b, 0.5f, 0.5f, 10, t, false);
    for (int x = 32; x < 45; ++x) {
        const float d = std::fabs(x + 0.5f - 32);
        float expect = 0;
        if (d <= 10) {
            const float e = d <= 5 ? 1 : 1 - (d - 5) / 5;
            const float w = e * e * (3 - 2 * e) * 0.5f;
            expect = w <= 0.002f ? 0 : std::round(255 * w);
        }
        EXPECT_NEAR(at(b, x, 32), expect, 1) << x;
    }
    // Flow 0 still paints (floor 0.01); feather 1 behaves as 0.98.
    BrushData f0 = blank(32, 32);
    stampDab(f0, 0.5f, 0.5f, 8, brush(0, 0, 0, 1), false);
    EXPECT_EQ(at(f0, 16, 16), 3);  // 255 x 0.01 rounded
    BrushData f1 = blank(32, 32), f98 = blank(32, 32);
    stampDab(f1, 0.5f, 0.5f, 8, brush(0, 1, 1, 1), false);
    stampDab(f98, 0.5f, 0.5f, 8, brush(0, 0.98f, 1, 1), false);
    EXPECT_EQ(f1.pixels, f98.pixels);
    // Density 0.5: repeated painting stops at 128 and never lowers higher pixels.
    BrushData d = blank(32, 32);
    d.pixels[0] = 200;
    for (int i = 0; i < 40; ++i) stampDab(d, 0.5f, 0.5f, 8, brush(0, 0, 0.5f, 0.5f), false);
    EXPECT_EQ(at(d, 16, 16), 127);  // half steps towards 127.5 round back to 127
    stampDab(d, 0.5f, 0.5f, 8, brush(0, 0, 1, 0.5f), false);
    stampDab(d, 0.5f, 0.5f, 8, brush(0, 0, 1, 0.5f), false);
    EXPECT_EQ(at(d, 16, 16), 128);
    stampDab(d, 0.0f, 0.0f, 8, brush(0, 0, 1, 0.5f), false);
    EXPECT_EQ(d.pixels[0], 200);
    // Erasing with flow 1 clears the hard core; a dab wholly outside changes nothing.
    stampDab(d, 0.5f, 0.5f, 8, brush(0, 0.5f, 1, 1), true);
    EXPECT_EQ(at(d, 16, 16), 0);
    const auto before = d.pixels;
    stampDab(d, 3.0f, 3.0f, 8, brush(0, 0, 1, 1), false);
    EXPECT_EQ(d.pixels, before);
}

TEST(BrushPaint, AutoMaskWeighsByColour) {
    BrushData b = blank(32, 32);
    BrushStroke& s = brushStroke();
    s.autoMaskPixels.assign(32 * 32 * 4, 0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            uint8_t* p = &s.autoMaskPixels[(static_cast<size_t>(y) * 32 + x) * 4];
            const bool roof = x >= 16;
            p[0] = roof ? 200 : 60, p[1] = roof ? 40 : 120, p[2] = roof ? 30 : 230;  // red roof, blue sky
        }
    s.autoMaskW = s.autoMaskH = 32;
    CanvasToolState t = brush(0, 0, 1, 1);
    t.brushAutoMask = true;
    stampDab(b, 12.0f / 32, 0.5f, 8, t, false);  // centred on the sky
    EXPECT_EQ(at(b, 12, 16), 255);
    EXPECT_EQ(at(b, 17, 16), 0);  // the roof inside the dab is left alone
    s = BrushStroke{};
}

TEST(BrushPaint, StrokeSpacingSerialAndCopyOnWrite) {
    CanvasToolState t = brush(80, 0, 1, 1);  // radius 40 on a picture the size of its bitmap
    MaskPart part;
    prepareBrushBitmap(part, 1000, 500);
    const MaskPart duplicate = part;  // shares the bitmap
    startBrushStroke(part, 0.1f, 0.5f, t, 1000, 500, false);
    EXPECT_NE(part.brush, duplicate.brush);
    EXPECT_EQ(*std::max_element(duplicate.brush->pixels.begin(), duplicate.brush->pixels.end()), 0);
    const int64_t serial = part.brush->serial;
    // 100 bitmap pixels with spacing 10: ten dabs, one serial step, no remainder.
    EXPECT_TRUE(continueBrushStroke(part, 0.2f, 0.5f, t, 1000, false));
    EXPECT_EQ(part.brush->serial, serial + 1);
    EXPECT_NEAR(brushStroke().lastX, 0.2f, 1e-5f);
    // 25 pixels: two dabs, the remaining 5 carried to the next frame.
    EXPECT_TRUE(continueBrushStroke(part, 0.225f, 0.5f, t, 1000, false));
    EXPECT_NEAR(brushStroke().lastX * 1000, 220, 0.01f);
    EXPECT_FALSE(continueBrushStroke(part, 0.228f, 0.5f, t, 1000, false));  // below one spacing
    EXPECT_EQ(part.brush->serial, serial + 2);
    EXPECT_EQ(at(*part.brush, 220, 250), 255);
    brushStroke() = BrushStroke{};
}

TEST(BrushPaint, WarpInverseAndSingularFallback) {
    MaskPart part;
    // Bitmap (u, v) -> picture ((2u + 0.1) / (0.5u + 1), (v + 0.2) / (0.5u + 1)).
    part.warp = {2, 0, 0.1f, 0, 1, 0.2f, 0.5f, 0};
    const float u0 = 0.3f, v0 = 0.6f, wq = 0.5f * u0 + 1;
    float u = 0, v = 0;
    pictureToBitmap(part, (2 * u0 + 0.1f) / wq, (v0 + 0.2f) / wq, u, v);
    EXPECT_NEAR(u, u0, 1e-5f);
    EXPECT_NEAR(v, v0, 1e-5f);
    part.warp = {0, 0, 0, 0, 0, 0, 0, 0};  // singular: the point unchanged
    pictureToBitmap(part, 0.4f, 0.7f, u, v);
    EXPECT_FLOAT_EQ(u, 0.4f);
    EXPECT_FLOAT_EQ(v, 0.7f);
}
