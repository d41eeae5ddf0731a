// CPU mask rasters against values worked out by hand on small rasters.
#include <gtest/gtest.h>

#include "pipeline/mask_raster.h"

namespace {

using Bytes = std::vector<uint8_t>;

MaskPart part(int type, int op = kMaskAdd) {
    MaskPart p;
    p.type = type;
    p.op = op;
    return p;
}

Bytes evalPart(const MaskPart& p, int w, int h, float aspect, const Bytes& picture = {}, const float* window = nullptr) {
    Bytes out;
    evalMaskPart(p, picture, w, h, aspect, out, window);
    return out;
}

Bytes raster(const Mask& m, int w, int h, const Bytes& picture = {}) {
    Bytes out;
    rasterizeMask(m, picture, w, h, float(w) / h, out, nullptr);
    return out;
}

Bytes greyPicture(const Bytes& levels) {
    Bytes px;
    for (uint8_t g : levels) px.insert(px.end(), {g, g, g, 255});
    return px;
}

BrushDataPtr bitmap(int w, int h, Bytes pixels) {
    BrushDataPtr b = makeBrushData();
    b->w = w;
    b->h = h;
    b->pixels = std::move(pixels);
    return b;
}

Bytes all(size_t n, uint8_t v) { return Bytes(n, v); }

} // namespace

TEST(MaskRaster, LinearGradientFallsAlongTheSegment) {
    MaskPart p = part(kMaskLinear);
    p.x1 = 0; p.y1 = 0.5f; p.x2 = 1; p.y2 = 0.5f;
    // t = u at the pixel centres 1/8, 3/8, 5/8, 7/8; value = 1 - ramp(t).
    EXPECT_EQ(evalPart(p, 4, 1, 1.0f), (Bytes{244, 174, 81, 11}));
    p.x2 = p.x1; p.y2 = p.y1; // coincident points: t = 0 everywhere
    EXPECT_EQ(evalPart(p, 4, 2, 2.0f), all(8, 255));
    // The aspect stretches horizontal distances: with aspect 2 the ramp ends half way.
    MaskPart q = part(kMaskLinear);
    q.x1 = 0; q.y1 = 0; q.x2 = 1; q.y2 = 0;
    EXPECT_EQ(evalPart(q, 4, 1, 2.0f), (Bytes{244, 174, 81, 11})); // t = u either way along x
}

TEST(MaskRaster, RadialGradientWithFeatherAndOutside) {
    MaskPart p = part(kMaskRadial);
    p.cx = p.cy = 0.5f; p.rx = p.ry = 0.5f; p.feather = 0.5f;
    const Bytes inside = {0,  29,  90,  29,  0,  29, 243, 255, 243, 29, 90, 255, 255,
                          255, 90, 29, 243, 255, 243, 29, 0,  29,  90,  29, 0};
    EXPECT_EQ(evalPart(p, 5, 5, 1.0f), inside);
    p.inside = false;
    Bytes outside = inside;
    for (auto& v : outside) v = 255 - v;
    EXPECT_EQ(evalPart(p, 5, 5, 1.0f), outside);

    // Feather 0 acts as 0.001: a hard edge at r = 1.
    MaskPart hard = part(kMaskRadial);
    hard.cx = hard.cy = 0.5f; hard.rx = hard.ry = 0.4f; hard.feather = 0.0f;
    const Bytes h = evalPart(hard, 5, 1, 5.0f); // only the centre pixel lies inside r = 1
    EXPECT_EQ(h, (Bytes{0, 0, 255, 0, 0}));
    // Rotated ellipse: 90 degrees swaps the radii.
    MaskPart wide = part(kMaskRadial);
    wide.cx = wide.cy = 0.5f; wide.rx = 0.45f; wide.ry = 0.05f; wide.feather = 0.001f;
    EXPECT_EQ(evalPart(wide, 3, 3, 1.0f), (Bytes{0, 0, 0, 255, 255, 255, 0, 0, 0}));
    wide.angle = 90;
    EXPECT_EQ(evalPart(wide, 3, 3, 1.0f), (Bytes{0, 255, 0, 0, 255, 0, 0, 255, 0}));
}

TEST(MaskRaster, BrushAndSkyReadTheirBitmapThroughTheWarp) {
    for (int kind : {kMaskBrush, kMaskSky}) {
        MaskPart p = part(kind);
        EXPECT_EQ(evalPart(p, 2, 2, 1.0f), all(4, 0)) << "no bitmap";
        p.brush = bitmap(2, 2, {0, 100, 200, 255});
        EXPECT_EQ(evalPart(p, 4, 2, 2.0f), (Bytes{0, 0, 100, 100, 200, 200, 255, 255}));
        // Window on the right half of the picture: every raster column reads bitmap column 1.
        const float window[4] = {0.5f, 0.0f, 0.5f, 1.0f};
        EXPECT_EQ(evalPart(p, 2, 2, 1.0f, {}, window), (Bytes{100, 100, 255, 255}));
        // Warp: the bitmap sits on the right half (x' = 0.5 X + 0.5); the left half is outside it.
        p.warp = {0.5f, 0, 0.5f, 0, 1, 0, 0, 0};
        EXPECT_TRUE(maskPartHasWarp(p));
        EXPECT_EQ(evalPart(p, 4, 1, 4.0f), (Bytes{0, 0, 200, 255}));
        // A warp that cannot be inverted counts as the identity.
        p.warp = {0, 0, 0, 0, 0, 0, 0, 0};
        EXPECT_EQ(evalPart(p, 4, 2, 2.0f), (Bytes{0, 0, 100, 100, 200, 200, 255, 255}));
        // Identity within 1e-6 is no warp at all.
        p.warp = {1.0000005f, 0, 0, 0, 1, 0, 0, 0};
        EXPECT_FALSE(maskPartHasWarp(p));
    }
}

TEST(MaskRaster, LuminanceAndColourRanges) {
    MaskPart lum = part(kMaskLuminance);
    lum.lumLo = 0.5f; lum.lumSoftLo = 0.2f; lum.lumHi = 0.9f; lum.lumSoftHi = 0.1f;
    EXPECT_EQ(evalPart(lum, 5, 1, 5.0f, greyPicture({51, 89, 140, 230, 250})), (Bytes{0, 38, 255, 255, 26}));
    EXPECT_EQ(evalPart(lum, 5, 1, 5.0f), all(5, 0)) << "no picture";
    EXPECT_EQ(evalPart(lum, 5, 1, 5.0f, greyPicture({1, 2, 3})), all(5, 0)) << "wrongly sized picture";

    MaskPart col = part(kMaskColour);
    col.hue = 0; col.hueWidth = 40; col.hueSoft = 20;
    const Bytes px = {255, 0, 0, 255,  0, 255, 0, 255,  128, 128, 128, 255,  255, 43, 0, 255,  3, 0, 0, 255};
    // Red: inside; green: 120 degrees off; grey: no saturation; hue 10: inside; dark red: saturation fades out (mx 0.04).
    const Bytes got = evalPart(col, 5, 1, 5.0f, px);
    EXPECT_EQ(got[0], 255);
    EXPECT_EQ(got[1], 0);
    EXPECT_EQ(got[2], 0);
    EXPECT_EQ(got[3], 255);
    EXPECT_LT(got[4], 20);
    col.hue = 350; // wraps: 20 degrees from the hue-10 pixel, the edge of the width
    EXPECT_GE(evalPart(col, 5, 1, 5.0f, px)[3], 254);
    EXPECT_EQ(evalPart(col, 2, 1, 2.0f), all(2, 255)) << "no picture covers everything";
}

TEST(MaskRaster, DepthWholeInvertAndAmount) {
    MaskPart depth = part(kMaskDepth);
    EXPECT_EQ(evalPart(depth, 3, 2, 1.5f), all(6, 0));
    depth.invert = true;
    EXPECT_EQ(evalPart(depth, 3, 2, 1.5f), all(6, 255));
    MaskPart whole = part(kMaskWhole);
    whole.amount = 0.5f;
    EXPECT_EQ(evalPart(whole, 2, 2, 1.0f), all(4, 128));
    whole.invert = true;
    EXPECT_EQ(evalPart(whole, 2, 2, 1.0f), all(4, 0));
    EXPECT_EQ(evalPart(part(99), 2, 1, 2.0f), all(2, 0));
    EXPECT_TRUE(evalPart(whole, 4, 0, 1.0f).empty());
}

TEST(MaskRaster, CombinedMasks) {
    Mask m;
    EXPECT_EQ(raster(m, 3, 2), all(6, 0)) << "no parts";
    m.invert = true;
    EXPECT_EQ(raster(m, 3, 2), all(6, 255));
    m.invert = false;
    m.comps.push_back(part(kMaskWhole));
    m.comps[0].on = false;
    EXPECT_EQ(raster(m, 3, 2), all(6, 0)) << "every part off";

    // A first part that subtracts starts from full coverage.
    Mask sub;
    MaskPart r = part(kMaskRadial, kMaskSubtract);
    r.cx = r.cy = 0.5f; r.rx = r.ry = 0.5f; r.feather = 0.5f;
    sub.comps.push_back(r);
    MaskPart rAdd = r;
    rAdd.op = kMaskAdd;
    Bytes complement = evalPart(rAdd, 5, 5, 1.0f);
    for (auto& v : complement) v = 255 - v;
    EXPECT_EQ(raster(sub, 5, 5), complement);

    // Two added 60 % areas stay 60 %: maximum, not sum.
    Mask two;
    MaskPart sixty = part(kMaskWhole);
    sixty.amount = 0.6f;
    two.comps = {sixty, sixty};
    EXPECT_EQ(raster(two, 2, 2), all(4, 153));
    // Subtract 60 % from full: 0.4; intersect with 60 %: 0.6.
    Mask ops;
    MaskPart full = part(kMaskWhole);
    MaskPart s60 = sixty, i60 = sixty;
    s60.op = kMaskSubtract;
    i60.op = kMaskIntersect;
    ops.comps = {full, s60};
    EXPECT_EQ(raster(ops, 2, 2), all(4, 102));
    ops.comps = {full, i60};
    EXPECT_EQ(raster(ops, 2, 2), all(4, 153));
    ops.comps = {full, i60, i60}; // 0.6 x 0.6 = 0.36
    EXPECT_EQ(raster(ops, 2, 2), all(4, 92));
    ops.invert = true;
    EXPECT_EQ(raster(ops, 2, 2), all(4, 163));
}

TEST(MaskRaster, EmptyBrushPartsInCombinations) {
    struct Case { bool afterFull; int op; uint8_t expected; };
    const Case cases[] = {
        {true, kMaskAdd, 255},  {true, kMaskSubtract, 255}, {true, kMaskIntersect, 0},
        {false, kMaskAdd, 0},   {false, kMaskSubtract, 255}, {false, kMaskIntersect, 0},
    };
    for (const Case& c : cases) {
        Mask m;
        if (c.afterFull) m.comps.push_back(part(kMaskWhole));
        m.comps.push_back(part(kMaskBrush, c.op));
        EXPECT_EQ(raster(m, 2, 1), all(2, c.expected)) << "after full " << c.afterFull << " op " << c.op;
        m.comps.back().brush = makeBrushData(); // an empty bitmap is no bitmap
        EXPECT_EQ(raster(m, 2, 1), all(2, c.expected)) << "empty bitmap, op " << c.op;
    }
}

TEST(MaskRaster, ActivityTestsAndNames) {
    Mask m;
    m.comps.push_back(part(kMaskWhole));
    std::vector<Mask> masks{m};
    EXPECT_FALSE(anyMaskActive(masks)) << "no adjustment";
    masks[0].adj.colorHue = 200;
    EXPECT_FALSE(anyMaskActive(masks)) << "colour hue alone never counts";
    masks[0].adj.colorSat = 0.001f;
    EXPECT_TRUE(anyMaskActive(masks));
    masks[0].amount = 0.0f;
    EXPECT_FALSE(anyMaskActive(masks));
    masks[0].amount = 1.0f;
    masks[0].on = false;
    EXPECT_FALSE(anyMaskActive(masks));
    masks[0].on = true;
    masks[0].comps.clear();
    EXPECT_FALSE(anyMaskActive(masks));

    const char* names[] = {"Linear gradient", "Radial gradient", "Brush", "Luminance range",
                           "Colour range", "Depth range", "Whole image", "Sky"};
    for (int k = 0; k < 8; ++k) EXPECT_STREQ(maskPartKindName(k), names[k]);
    EXPECT_STREQ(maskPartKindName(8), "?");
    EXPECT_STREQ(maskPartKindName(-1), "?");
}

TEST(MaskRaster, SmoothStepEdges) {
    EXPECT_EQ(smoothStep(0.3f, 0.3f, 0.29f), 0.0f);
    EXPECT_EQ(smoothStep(0.3f, 0.3f, 0.3f), 1.0f);
    EXPECT_FLOAT_EQ(smoothStep(0.0f, 2.0f, 0.5f), 0.15625f);
    EXPECT_EQ(smoothStep(1.0f, 0.0f, 2.0f), 0.0f); // reversed edges fall
}
