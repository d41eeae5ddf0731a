#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render/vector/clip_mask_raster.h"

namespace {

constexpr int kW = 40, kH = 30;

// A rectangle mask with whole-pixel edges: columns 10..19, rows 5..14.
ClipMask rectMask(int mode, float opacity = 1.0f) {
    ClipMask m;
    m.type = 0;
    m.mode = mode;
    m.posX = KeyTrack(15);
    m.posY = KeyTrack(10);
    m.width = KeyTrack(10);
    m.height = KeyTrack(10);
    m.opacity = KeyTrack(opacity);
    return m;
}

std::vector<float> raster(const std::vector<ClipMask>& masks, const Mat2D& m = Mat2D{},
                          RasterRegion region = RasterRegion{0, 0, kW, kH}) {
    std::vector<float> out;
    EXPECT_EQ(rasterMasks(masks, 0, m, region, out), MaskRasterResult::Drawn);
    return out;
}

float at(const std::vector<float>& v, int x, int y) { return v[static_cast<size_t>(y) * kW + x]; }

}  // namespace

// Inside and outside values of one mask alone, by mode and opacity.
TEST(RasterMasks, EachModeAloneWithTheFirstMaskDecidingTheStart) {
    struct Case {
        const char* name;
        int mode;
        float opacity;
        bool inverted;
        float inside, outside;
    };
    const Case cases[] = {
        {"Add", 0, 0.5f, false, 0.5f, 0.0f},       {"Add full", 0, 1.0f, false, 1.0f, 0.0f},
        {"Subtract", 1, 1.0f, false, 0.0f, 1.0f},  {"Subtract half", 1, 0.5f, false, 0.5f, 1.0f},
        {"Intersect", 2, 1.0f, false, 1.0f, 0.0f}, {"Intersect half", 2, 0.5f, false, 1.0f, 0.5f},
        {"Lighten", 3, 1.0f, false, 1.0f, 0.0f},   {"Darken", 4, 1.0f, false, 1.0f, 0.0f},
        {"Darken half", 4, 0.5f, false, 1.0f, 0.5f}, {"Difference", 5, 0.7f, false, 0.7f, 0.0f},
        {"inverted Add", 0, 1.0f, true, 0.0f, 1.0f}, {"inverted Subtract", 1, 1.0f, true, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        ClipMask m = rectMask(c.mode, c.opacity);
        m.inverted = c.inverted;
        std::vector<float> v = raster({m});
        ASSERT_EQ(v.size(), size_t(kW * kH));
        EXPECT_NEAR(at(v, 12, 8), c.inside, 1e-6) << c.name;
        EXPECT_NEAR(at(v, 19, 14), c.inside, 1e-6) << c.name;
        EXPECT_NEAR(at(v, 20, 8), c.outside, 1e-6) << c.name;
        EXPECT_NEAR(at(v, 2, 2), c.outside, 1e-6) << c.name;
    }
}

TEST(RasterMasks, SequencesCombineTopToBottom) {
    ClipMask ellipse;
    ellipse.type = 1;
    ellipse.posX = KeyTrack(15);
    ellipse.posY = KeyTrack(10);
    ellipse.width = KeyTrack(16);
    ellipse.height = KeyTrack(16);
    // Add then Subtract of the same rectangle: nothing left.
    std::vector<float> none = raster({rectMask(0), rectMask(1)});
    for (float v : none) ASSERT_NEAR(v, 0.0f, 1e-6);
    // Add of the same ellipse then Subtract: 0 away from its edge pixels.
    ClipMask sub = ellipse;
    sub.mode = 1;
    std::vector<float> e = raster({ellipse, sub});
    EXPECT_NEAR(at(e, 15, 10), 0.0f, 1e-6);
    EXPECT_NEAR(at(e, 30, 10), 0.0f, 1e-6);
    // Add of a rectangle, then Intersect with an ellipse shifted right: only the overlap.
    ClipMask shifted = ellipse;
    shifted.mode = 2;
    shifted.posX = KeyTrack(25);
    std::vector<float> overlap = raster({rectMask(0), shifted});
    EXPECT_NEAR(at(overlap, 18, 10), 1.0f, 1e-6);
    EXPECT_NEAR(at(overlap, 11, 10), 0.0f, 1e-6);  // rectangle only
    EXPECT_NEAR(at(overlap, 28, 10), 0.0f, 1e-6);  // ellipse only
    // Values worked by hand: Add 0.5, then Lighten 0.8 of an overlapping
    // rectangle, then Difference 0.3 of the first one.
    ClipMask second = rectMask(3, 0.8f);
    second.posX = KeyTrack(20);
    ClipMask third = rectMask(5, 0.3f);
    std::vector<float> seq = raster({rectMask(0, 0.5f), second, third});
    EXPECT_NEAR(at(seq, 12, 8), 0.2f, 1e-6);             // |0.5 - 0.3|
    EXPECT_NEAR(at(seq, 17, 8), std::fabs(0.8f - 0.3f), 1e-6);  // max(0.5, 0.8) then difference
    EXPECT_NEAR(at(seq, 22, 8), 0.8f, 1e-6);             // second only
    EXPECT_NEAR(at(seq, 2, 2), 0.0f, 1e-6);
    // Add over Add never exceeds 1.
    std::vector<float> twice = raster({rectMask(0, 0.6f), rectMask(0, 0.6f)});
    EXPECT_NEAR(at(twice, 12, 8), 0.6f + 0.6f - 0.36f, 1e-6);
}

TEST(RasterMasks, DisabledAndNoneMasksAreSkipped) {
    std::vector<float> out = {7.0f};
    ClipMask off = rectMask(1);
    off.enabled = false;
    ClipMask none = rectMask(6);
    EXPECT_EQ(rasterMasks({off, none}, 0, Mat2D{}, RasterRegion{0, 0, kW, kH}, out), MaskRasterResult::NoMask);
    EXPECT_EQ(out.size(), 1u);  // untouched
    EXPECT_EQ(rasterMasks({}, 0, Mat2D{}, RasterRegion{0, 0, kW, kH}, out), MaskRasterResult::NoMask);
    // A disabled Subtract first does not start the value at 1: the Add after it does.
    std::vector<float> v = raster({off, none, rectMask(0)});
    EXPECT_NEAR(at(v, 2, 2), 0.0f, 1e-6);
    EXPECT_NEAR(at(v, 12, 8), 1.0f, 1e-6);
}

TEST(RasterMasks, ShapesWithFewerThanThreePoints) {
    ClipMask pen;
    pen.type = 4;
    pen.path.value = BezierPath{{{5, 5}, {30, 20}}, true};
    std::vector<float> v = raster({pen});
    for (float x : v) ASSERT_EQ(x, 0.0f);
    pen.inverted = true;
    std::vector<float> all = raster({pen});
    for (float x : all) ASSERT_EQ(x, 1.0f);
}

TEST(RasterMasks, ExpansionAndFeatherScaleWithTheMatrix) {
    // A lone rectangle at scale 1 and the same mask at half size through a
    // matrix of scale 2: an expansion of 5 (scale 2) grows as 10 does at scale 1.
    ClipMask a = rectMask(0);
    a.expansion = KeyTrack(3);
    std::vector<float> grown = raster({a});
    ClipMask b = rectMask(0);
    b.posX = KeyTrack(7.5f);
    b.posY = KeyTrack(5);
    b.width = KeyTrack(5);
    b.height = KeyTrack(5);
    b.expansion = KeyTrack(1.5f);
    std::vector<float> scaled = raster({b}, Mat2D::scale(2, 2));
    for (size_t i = 0; i < grown.size(); ++i) ASSERT_NEAR(grown[i], scaled[i], 1e-5) << i;
    EXPECT_NEAR(at(grown, 22, 8), 1.0f, 1e-6);  // 3 pixels beyond the right edge column 19
    EXPECT_NEAR(at(grown, 23, 8), 0.0f, 1e-6);  // the soft edge is one pixel wide
    // Round corners: pixel (22, 3) lies sqrt(13) from the corner pixel (19, 5).
    EXPECT_NEAR(at(grown, 22, 3), 4.0f - std::sqrt(13.0f), 1e-5);
    EXPECT_NEAR(at(grown, 22, 2), 0.0f, 1e-6);
    ClipMask shrink = rectMask(0);
    shrink.expansion = KeyTrack(-3);
    std::vector<float> small = raster({shrink});
    EXPECT_NEAR(at(small, 13, 8), 1.0f, 1e-6);
    EXPECT_NEAR(at(small, 12, 8), 0.0f, 1e-6);
    ClipMask tiny = rectMask(0);
    tiny.expansion = KeyTrack(0.04f);
    EXPECT_EQ(raster({tiny}), raster({rectMask(0)}));
    // Feather: 0.3 or less after scaling keeps a hard edge; 10 at scale 1 is sigma 4.
    ClipMask hard = rectMask(0);
    hard.feather = KeyTrack(0.6f);
    EXPECT_EQ(raster({hard}, Mat2D::scale(0.5f, 0.5f)), raster({rectMask(0)}, Mat2D::scale(0.5f, 0.5f)));
    ClipMask soft = rectMask(0);
    soft.feather = KeyTrack(10);
    std::vector<float> feathered = raster({soft});
    AlphaPlane reference;
    reference.resize(kW, kH);
    for (int y = 5; y < 15; ++y) {
        for (int x = 10; x < 20; ++x) reference.at(x, y) = 1.0f;
    }
    reference.addDirty(10, 5, 20, 15);
    boxBlurPlane(reference, 4.0f);
    for (size_t i = 0; i < feathered.size(); ++i) ASSERT_NEAR(feathered[i], reference.values[i], 1e-6) << i;
}

TEST(RasterMasks, GradientMasksWithMidpoints) {
    const int w = 100;
    struct Case {
        float midpoint;
        int halfway;
    };
    for (Case c : {Case{0.5f, 50}, Case{0.25f, 25}}) {
        ClipMask g;
        g.type = 5;
        g.gx0 = KeyTrack(0.5f);  // pixel centres sit at x + 0.5
        g.gx1 = KeyTrack(100.5f);
        g.midpoint = KeyTrack(c.midpoint);
        g.expansion = KeyTrack(20);  // gradient masks ignore both
        g.feather = KeyTrack(20);
        std::vector<float> out;
        ASSERT_EQ(rasterMasks({g}, 0, Mat2D{}, RasterRegion{-20, 0, w + 40, 1}, out), MaskRasterResult::Drawn);
        EXPECT_NEAR(out[static_cast<size_t>(20 + c.halfway)], 0.5f, 1e-5) << c.midpoint;
        EXPECT_NEAR(out[5], 1.0f, 1e-6);   // before the start
        EXPECT_NEAR(out[135], 0.0f, 1e-6);  // beyond the end
    }
    ClipMask radial;
    radial.type = 6;
    radial.gx0 = KeyTrack(20.5f);
    radial.gy0 = KeyTrack(10.5f);
    radial.gx1 = KeyTrack(30.5f);
    radial.gy1 = KeyTrack(10.5f);
    radial.startOpacity = KeyTrack(0.2f);
    radial.endOpacity = KeyTrack(1.5f);  // held to 1
    std::vector<float> r = raster({radial});
    EXPECT_NEAR(at(r, 20, 10), 0.2f, 1e-6);
    EXPECT_NEAR(at(r, 20, 15), 0.6f, 1e-5);
    EXPECT_NEAR(at(r, 0, 0), 1.0f, 1e-6);
}

TEST(RasterMasks, RegionOffsetAndMatrix) {
    std::vector<float> out;
    ASSERT_EQ(rasterMasks({rectMask(0)}, 0, Mat2D::translation(100, 50), RasterRegion{105, 52, 30, 20}, out),
              MaskRasterResult::Drawn);
    ASSERT_EQ(out.size(), 600u);
    // Canvas columns 110..119 and rows 55..64 are inside: region columns 5..14, rows 3..12.
    EXPECT_EQ(out[3 * 30 + 5], 1.0f);
    EXPECT_EQ(out[12 * 30 + 14], 1.0f);
    EXPECT_EQ(out[3 * 30 + 4], 0.0f);
    EXPECT_EQ(out[13 * 30 + 14], 0.0f);
}

TEST(RenderClipMasks, EightBitOutput) {
    std::vector<uint8_t> bytes;
    renderClipMasks({}, 0, 16, 8, Mat2D{}, bytes);
    ASSERT_EQ(bytes.size(), 128u);
    for (uint8_t b : bytes) ASSERT_EQ(b, 255);
    renderClipMasks({rectMask(0, 0.5f)}, 0, kW, kH, Mat2D{}, bytes);
    ASSERT_EQ(bytes.size(), size_t(kW * kH));
    EXPECT_EQ(bytes[8 * kW + 12], 128);  // lround(0.5 x 255)
    EXPECT_EQ(bytes[8 * kW + 25], 0);
    ClipMask off = rectMask(0);
    off.enabled = false;
    renderClipMasks({off}, 0, 4, 4, Mat2D{}, bytes);
    EXPECT_EQ(bytes, std::vector<uint8_t>(16, 255));
}
