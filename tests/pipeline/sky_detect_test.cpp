// Sky detection on synthetic pictures: a smooth sky over a textured ground is
// found, pictures without one are refused, and the stored bitmap follows the
// full picture's size.
#include <gtest/gtest.h>

#include <random>

#include "pipeline/sky_detect.h"

namespace {

constexpr int W = 96, H = 64;

struct Picture {
    std::vector<uint8_t> px = std::vector<uint8_t>(size_t(W) * H * 4, 255);
    void set(int x, int y, int r, int g, int b) {
        uint8_t* p = &px[(size_t(y) * W + x) * 4];
        p[0] = uint8_t(r); p[1] = uint8_t(g); p[2] = uint8_t(b);
    }
};

// Rows from `skyTop` to `skyBottom` hold a smooth blue gradient; the rest is a
// dark, textured green ground (a fixed random pattern).
Picture landscape(int skyTop, int skyBottom) {
    Picture p;
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> noise(-40, 40);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            if (y >= skyTop && y < skyBottom) p.set(x, y, 70 + y / 2, 130 + y / 2, 230);
            else p.set(x, y, 40 + noise(rng) / 2, 90 + noise(rng), 30 + noise(rng) / 2);
        }
    return p;
}

double meanRows(const BrushData& b, int y0, int y1) {
    double s = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < b.w; ++x) s += b.pixels[size_t(y) * b.w + x];
    return s / ((y1 - y0) * double(b.w));
}

} // namespace

TEST(SkyDetect, FindsASmoothSkyAboveTexturedGround) {
    MaskPart part;
    part.type = kMaskSky;
    part.warp = {0.9f, 0.1f, 0, 0, 1, 0, 0, 0};
    BrushDataPtr old = makeBrushData();
    old->serial = 6;
    part.brush = old;
    MaskPart copy = part; // a copied mask shares the bitmap

    const Picture p = landscape(0, 26); // the ground starts at 40 % of the height
    ASSERT_TRUE(detectSky(part, p.px, W, H, 6000, 4000));
    const BrushData& b = *part.brush;
    EXPECT_EQ(b.w, 2048);
    EXPECT_EQ(b.h, 1365);
    EXPECT_EQ(b.serial, 7);
    EXPECT_EQ(copy.brush, old) << "the other part keeps the old bitmap";
    EXPECT_NE(part.brush, old);
    EXPECT_TRUE(maskWarpIsIdentity(part));
    // Sky rows (0 .. 40 %) covered, ground rows (from 50 %) not.
    EXPECT_GT(meanRows(b, 0, b.h * 35 / 100), 240);
    EXPECT_LT(meanRows(b, b.h * 50 / 100, b.h), 15);
}

TEST(SkyDetect, RefusesPicturesWithoutASky) {
    MaskPart part;
    const BrushDataPtr before = part.brush;
    const Picture ground = landscape(0, 0);
    EXPECT_FALSE(detectSky(part, ground.px, W, H, W, H)) << "no sky at all";
    const Picture low = landscape(H / 3, H / 2);
    EXPECT_FALSE(detectSky(part, low.px, W, H, W, H)) << "a sky that does not touch the top rows";
    Picture patch = landscape(0, 0); // 5 x 5 smooth blue pixels at the top: under 0.5 % of the picture
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) patch.set(x + 40, y, 80, 140, 230);
    EXPECT_FALSE(detectSky(part, patch.px, W, H, W, H)) << "too small a region";
    const std::vector<uint8_t> narrow(15 * 100 * 4, 200);
    EXPECT_FALSE(detectSky(part, narrow, 15, 100, 15, 100)) << "too small a picture";
    const Picture sky = landscape(0, 26);
    EXPECT_FALSE(detectSky(part, std::vector<uint8_t>(sky.px.begin(), sky.px.end() - 4), W, H, W, H)) << "short data";
    EXPECT_EQ(part.brush, before);
}

TEST(SkyDetect, OutputSizeFollowsTheFullPicture) {
    const Picture p = landscape(0, 26);
    struct Case { int fw, fh, w, h; };
    for (const Case& c : {Case{1000, 20, 1000, 20}, Case{4, 4, 8, 8}, Case{4000, 6000, 1365, 2048}}) {
        MaskPart part;
        ASSERT_TRUE(detectSky(part, p.px, W, H, c.fw, c.fh));
        EXPECT_EQ(part.brush->w, c.w);
        EXPECT_EQ(part.brush->h, c.h);
        EXPECT_EQ(part.brush->serial, 1);
        EXPECT_EQ(part.brush->pixels.size(), size_t(c.w) * c.h);
    }
}

TEST(SkyDetect, BoxMeanAndGuidedFilter) {
    std::vector<float> row = {0, 3, 6, 9};
    boxBlurFloat(row, 4, 1, 1);
    EXPECT_EQ(row, (std::vector<float>{1.5f, 3, 6, 7.5f})); // edges average fewer samples
    std::vector<float> plane = {0, 0, 9, 0, 0, 0, 0, 0, 0};
    boxBlurFloat(plane, 3, 3, 1);
    EXPECT_FLOAT_EQ(plane[0], 0.0f);
    EXPECT_FLOAT_EQ(plane[1], 1.5f); // 9 / 6 samples
    EXPECT_FLOAT_EQ(plane[4], 1.0f); // 9 / 9
    std::vector<float> same = plane;
    boxBlurFloat(same, 3, 3, 0);
    EXPECT_EQ(same, plane);

    // A step in the guide keeps a step in the filtered mask.
    const int w = 20, h = 4;
    std::vector<float> guide(w * h), mask(w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            guide[y * w + x] = x < 10 ? 0.9f : 0.1f;
            mask[y * w + x] = x < 10 ? 1.0f : 0.0f;
        }
    guidedFilter(guide, mask, w, h, 3, 0.001f);
    EXPECT_GT(mask[1 * w + 9], 0.95f);
    EXPECT_LT(mask[1 * w + 10], 0.05f);
}
