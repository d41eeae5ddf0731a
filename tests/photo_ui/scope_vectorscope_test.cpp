// The vectorscope's guides and trace on pictures of one colour.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/photo_ui/scope_pictures.h"

using namespace scope_test;

namespace {

// Some pixel within one of (x, y) has the colour.
bool near(const Image& img, double x, double y, Rgb c) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int px = static_cast<int>(x) + dx, py = static_cast<int>(y) + dy;
            if (px >= 0 && py >= 0 && px < img.width && py < img.height && img.at(px, py) == c) return true;
        }
    return false;
}

int count(const Image& img, Rgb c) {
    int n = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) n += img.at(x, y) == c;
    return n;
}

}  // namespace

TEST(Vectorscope, RingsAndCross) {
    // 112 x 112: radius 50 about (56, 56), so points of a 3-4-5 triangle lie exactly on rings.
    const Image img = render(kScopeVectorscope, flat(8, 8, grey(128)), 112, 112);
    ASSERT_TRUE(img.opaque());
    EXPECT_EQ(img.at(56 + 30, 56 + 40), grey(55));  // 100 %
    EXPECT_EQ(img.at(56 + 15, 56 + 20), grey(36));  // 50 %
    EXPECT_EQ(img.at(56 + 30, 56 + 20), grey(0));   // between rings
    EXPECT_EQ(img.at(10, 56), grey(32));            // the cross, across
    EXPECT_EQ(img.at(56, 100), grey(32));           // and down
}

TEST(Vectorscope, TargetsSpokesAndSkinLine) {
    // 412 x 412: radius 200, scale 400, centre (206, 206); the picture is grey, so its trace stays at the centre.
    const Image img = render(kScopeVectorscope, flat(8, 8, grey(128)), 412, 412);
    const double s = 400, c = 206;
    const struct {
        double u, v;
        Rgb colour;
    } targets[] = {{-0.169, 0.5, {220, 60, 60}}, {-0.5, 0.081, {220, 220, 60}}, {-0.331, -0.419, {60, 220, 60}},
                   {0.169, -0.5, {60, 220, 220}}, {0.5, -0.081, {60, 60, 220}},  {0.331, 0.419, {220, 60, 220}}};
    for (const auto& t : targets) {
        const Rgb box{static_cast<int>(0.65 * t.colour.r), static_cast<int>(0.65 * t.colour.g),
                      static_cast<int>(0.65 * t.colour.b)};
        EXPECT_EQ(count(img, t.colour), 29) << str(t.colour);  // the dot: radius 3
        EXPECT_EQ(count(img, box), 40) << str(t.colour);       // the box: 11 x 11 outline
        EXPECT_TRUE(near(img, t.u * s * 0.88 + c, c - t.v * s * 0.88, t.colour));
        EXPECT_TRUE(near(img, t.u * s * 0.75 + c, c - t.v * s * 0.75 - 5, box));
        const Rgb spoke{static_cast<int>(0.2 * t.colour.r), static_cast<int>(0.2 * t.colour.g),
                        static_cast<int>(0.2 * t.colour.b)};
        EXPECT_TRUE(near(img, t.u * s * 0.41 + c, c - t.v * s * 0.41, spoke)) << str(t.colour);
    }
    for (double t : {0.1, 0.5, 0.9})
        EXPECT_TRUE(near(img, c - 0.6428 * 200 * t, c - 0.766 * 200 * t, {220, 150, 70})) << t;
}

TEST(Vectorscope, GreyTraceSitsAtTheCentreInNeutralColour) {
    // The densest cell is at full brightness; its neutral colour is (0.5 x 0.85 + 0.15) x 230.
    const Image img = render(kScopeVectorscope, flat(64, 64, grey(90)), 112, 112);
    EXPECT_TRUE(near(img, 56, 56, grey(132)));
}

TEST(Vectorscope, PureRedLandsOnItsTargetBeyondTheFullRing) {
    const Image img = render(kScopeVectorscope, flat(64, 64, {255, 0, 0}), 112, 112);
    // u = -0.1687, v = 0.5: column trunc(-16.87 + 56) = 39, row 56 - 50 = 6, at distance 52.8 > 50,
    // coloured towards red at full saturation.
    EXPECT_EQ(img.at(39, 6), (Rgb{230, 34, 34}));
    EXPECT_FALSE(near(img, 56, 56, grey(132)));
}

TEST(Vectorscope, GreenAndBlueLandOnTheirDirectionsInTheirColours) {
    const struct {
        scope_test::Rgb colour;
        int x, y;  // trunc(u x 100 + 56), trunc(56 - v x 100)
        int dominant;
    } cases[] = {{{0, 255, 0}, 22, 97, 1}, {{0, 0, 255}, 106, 64, 2}};
    for (const auto& c : cases) {
        const Image img = render(kScopeVectorscope, flat(64, 64, c.colour), 112, 112);
        const Rgb got = img.at(c.x, c.y);
        const int channels[3] = {got.r, got.g, got.b};
        for (int i = 0; i < 3; ++i) {
            if (i == c.dominant) EXPECT_GE(channels[i], 200) << str(got);
            else EXPECT_LE(channels[i], 100) << str(got);
        }
    }
}

TEST(Vectorscope, ZoomAndPanMoveTheCentre) {
    // Zoom 2: radius 100, scale 200; the centre moves by pan x scale (right and up for positive pans).
    const float view[4] = {2, 0.125f, -0.125f, 1};
    const Image img = render(kScopeVectorscope, flat(16, 16, grey(128)), 112, 112, 1, view);
    EXPECT_TRUE(near(img, 31, 31, grey(132)));
    EXPECT_EQ(img.at(31 + 60, 31 + 80), grey(55));  // the 100 % ring at radius 100
}
