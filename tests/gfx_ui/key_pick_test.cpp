// The key colour pick: the 5 x 5 average kept inside the picture at its edges
// and corners, rows read top first, and the keyer values it sets per type.
#include <cmath>

#include <gtest/gtest.h>

#include "gfx_ui/tracking/key_pick.h"

using namespace tracking;

namespace {

// A 10 x 8 picture: red is the column x 20, green the row x 30, blue 200 in
// the top half and 40 in the bottom half.
std::vector<uint8_t> picture() {
    std::vector<uint8_t> p(10 * 8 * 4);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x) {
            uint8_t* q = &p[static_cast<size_t>((y * 10 + x) * 4)];
            q[0] = static_cast<uint8_t>(x * 20);
            q[1] = static_cast<uint8_t>(y * 30);
            q[2] = y < 4 ? 200 : 40;
            q[3] = 255;
        }
    return p;
}

TEST(KeyPick, AveragesOnlyThePixelsInsideThePicture) {
    struct Case { float u, v; int x0, x1, y0, y1; };
    const Case cases[] = {
        {0.55f, 0.3f, 3, 7, 0, 4},   // (5, 2): rows 0..4
        {0.0f, 0.0f, 0, 2, 0, 2},    // top-left corner: 9 pixels
        {0.99f, 0.99f, 7, 9, 5, 7},  // bottom-right corner
        {0.5f, 1.0f, 3, 7, 6, 7},    // v = 1: row 8 lies outside, rows 6 and 7 count
    };
    const std::vector<uint8_t> p = picture();
    for (const Case& c : cases) {
        float rgb[3];
        ASSERT_TRUE(averagePickedColour(p, 10, 8, c.u, c.v, rgb));
        double r = 0, g = 0, b = 0;
        int n = 0;
        for (int y = c.y0; y <= c.y1; ++y)
            for (int x = c.x0; x <= c.x1; ++x, ++n) {
                r += x * 20;
                g += y * 30;
                b += y < 4 ? 200 : 40;
            }
        EXPECT_NEAR(rgb[0], r / n / 255, 1e-6) << c.u << ", " << c.v;
        EXPECT_NEAR(rgb[1], g / n / 255, 1e-6);
        EXPECT_NEAR(rgb[2], b / n / 255, 1e-6);
    }
    float rgb[3];
    EXPECT_FALSE(averagePickedColour(p, 10, 8, 1.5f, 0.5f, rgb));
    EXPECT_FALSE(averagePickedColour({}, 10, 8, 0.5f, 0.5f, rgb));
}

TEST(KeyPick, QualifierTakesHueSaturationAndBrightnessOthersBecomeAColourKey) {
    struct Case { float r, g, b; double hue, sat; };
    const Case cases[] = {
        {0.9f, 0.3f, 0.1f, 15, 0.888889},  // max red
        {0.2f, 0.8f, 0.5f, 150, 0.75},     // max green
        {0.3f, 0.1f, 0.7f, 260, 0.857143}, // max blue
        {0.9f, 0.1f, 0.5f, 330, 0.888889}, // red with blue above green wraps
        {0.4f, 0.4f, 0.4f, 0, 0},          // grey
    };
    for (const Case& c : cases) {
        ClipKey k;
        k.type = 2;
        const float rgb[3] = {c.r, c.g, c.b};
        applyPickedKeyColour(k, rgb);
        const double l = 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
        EXPECT_TRUE(k.on);
        EXPECT_EQ(k.type, 2);
        EXPECT_NEAR(k.hue, c.hue, 1e-3) << c.r << c.g << c.b;
        EXPECT_NEAR(k.satLo, std::max(0.0, c.sat - 0.3), 1e-5);
        EXPECT_EQ(k.satHi, 1.0f);
        EXPECT_NEAR(k.qLumLo, std::max(0.0, l - 0.35), 1e-5);
        EXPECT_NEAR(k.qLumHi, std::min(1.0, l + 0.35), 1e-5);
    }
    ClipKey luma;
    luma.type = 1;
    const float green[3] = {0.1f, 0.7f, 0.2f};
    applyPickedKeyColour(luma, green);
    EXPECT_TRUE(luma.on);
    EXPECT_EQ(luma.type, 0);
    EXPECT_FLOAT_EQ(luma.color[1], 0.7f);
}

}  // namespace
