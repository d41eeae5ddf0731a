#include "lens/ca_measure.h"

#include <cmath>
#include <cstdio>

#include <gtest/gtest.h>

#include "tests/lens/synthetic_pictures.h"

namespace {

constexpr int kW = 640, kH = 480;  // half diagonal 400 pixels

struct Measured {
    bool ok = false;
    float red = 99, blue = 99;
    std::string message;
};

Measured measure(const LensCorrection& lens, const RgbaPicture& p) {
    Measured m;
    m.ok = autoMeasureCA(lens, p.pixels.data(), p.width, p.height, m.red, m.blue, &m.message);
    return m;
}

// A plane with a vertical step edge: 0.1 left of `edgeX`, 0.9 right of it, with
// a linear ramp two pixels wide centred on edgeX (exact under bilinear sampling).
std::vector<float> stepPlane(int w, int h, double edgeX) {
    std::vector<float> p(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p[static_cast<size_t>(y) * w + x] = static_cast<float>(0.1 + 0.8 * std::clamp((x - edgeX) / 2 + 0.5, 0.0, 1.0));
    return p;
}

}  // namespace

TEST(EdgeCrossing, FindsTheMiddleLevelToSubPixelPrecision) {
    const std::vector<float> plane = stepPlane(40, 10, 20.3);
    double t = 0;
    EdgeCandidate c{19, 5, 1, 0, 0.4};
    ASSERT_TRUE(edgeCrossing(plane.data(), 40, 10, c, t));
    EXPECT_NEAR(t, 1.3, 1e-5);
    // Looking the other way the distance changes sign.
    c = {22, 5, -1, 0, 0.4};
    ASSERT_TRUE(edgeCrossing(plane.data(), 40, 10, c, t));
    EXPECT_NEAR(t, 1.7, 1e-5);
    // An oblique direction measures along itself.
    c = {20, 5, std::sqrt(0.5), std::sqrt(0.5), 0.4};
    ASSERT_TRUE(edgeCrossing(plane.data(), 40, 10, c, t));
    EXPECT_NEAR(t, 0.3 * std::sqrt(2.0), 1e-5);
}

TEST(EdgeCrossing, RejectsFlatLinesAndFarCrossings) {
    double t = 0;
    const std::vector<float> flat(400, 0.5f);
    EXPECT_FALSE(edgeCrossing(flat.data(), 40, 10, {20, 5, 1, 0, 0}, t));
    // The crossing is 4 pixels away: more than 3.
    const std::vector<float> step = stepPlane(40, 10, 24);
    EXPECT_FALSE(edgeCrossing(step.data(), 40, 10, {20, 5, 1, 0, 0}, t));
    // A thin line is no clean step: both ends are at the same level.
    std::vector<float> line(400, 0.9f);
    for (int y = 0; y < 10; ++y) line[y * 40 + 20] = 0.1f;
    EXPECT_FALSE(edgeCrossing(line.data(), 40, 10, {19, 5, 1, 0, 0}, t));
}

TEST(AutoMeasureCA, RecoversKnownRedAndBlueScales) {
    struct Case {
        double red, blue, cx, cy;
    };
    const Case cases[] = {
        {1.004, 0.996, 0.5, 0.5},
        {0.997, 1.002, 0.5, 0.5},
        {1.003, 1.003, 0.25, 0.5},  // radii measured from a quarter of the width
        {1.0, 1.0, 0.5, 0.6},
    };
    for (const Case& c : cases) {
        LensCorrection lens;
        lens.cx = static_cast<float>(c.cx);
        lens.cy = static_cast<float>(c.cy);
        const RgbaPicture p = renderScaledRings(kW, kH, c.cx * kW, c.cy * kH, c.red, c.blue, 16);
        const Measured m = measure(lens, p);
        ASSERT_TRUE(m.ok) << m.message;
        EXPECT_NEAR(m.red, (c.red - 1) * 100, 0.03) << c.red << " centre " << c.cx;
        EXPECT_NEAR(m.blue, (c.blue - 1) * 100, 0.03) << c.blue << " centre " << c.cx;
        int edges = 0;
        char tail[16] = {};
        ASSERT_EQ(std::sscanf(m.message.c_str(), "measured on %d %15s", &edges, tail), 2) << m.message;
        EXPECT_STREQ(tail, "edges");
        EXPECT_GE(edges, 50);
    }
}

TEST(AutoMeasureCA, OnlyWhatTheProfileLeavesIsStored) {
    LensCorrection lens;
    lens.profOn = true;
    lens.profTcaR[0] = 1.004f;
    lens.profTcaB[0] = 0.996f;
    lens.caRed = 0.3f;  // the old manual values do not count
    lens.caBlue = 0.3f;
    const RgbaPicture p = renderScaledRings(kW, kH, kW / 2.0, kH / 2.0, 1.004, 0.996, 16);
    Measured m = measure(lens, p);
    ASSERT_TRUE(m.ok) << m.message;
    EXPECT_NEAR(m.red, 0, 0.03);
    EXPECT_NEAR(m.blue, 0, 0.03);

    // A radial profile term counts at radius 0.7: c0 + 0.7 c1 with c1 = 0.002.
    lens.profTcaR[0] = 1.0f;
    lens.profTcaR[1] = 0.002f;
    lens.profCaAmt = 100;
    m = measure(lens, p);
    ASSERT_TRUE(m.ok) << m.message;
    EXPECT_NEAR(m.red, 0.4 - 0.14, 0.03);
}

TEST(AutoMeasureCA, LargeScalesAreHeldAtOnePercent) {
    // A small picture, so the edges of the three channels stay within a pixel or two.
    const RgbaPicture p = renderScaledRings(200, 150, 100, 75, 1.012, 0.988, 10);
    const Measured m = measure(LensCorrection{}, p);
    ASSERT_TRUE(m.ok) << m.message;
    EXPECT_EQ(m.red, 1.0f);
    EXPECT_EQ(m.blue, -1.0f);
}

TEST(AutoMeasureCA, FailuresLeaveTheOutputsAlone) {
    const RgbaPicture rings = renderScaledRings(kW, kH, kW / 2.0, kH / 2.0, 1.004, 0.996, 16);
    const double d = 400;
    struct Case {
        std::string name;
        RgbaPicture picture;
        std::string message;
    };
    std::vector<Case> cases;
    cases.push_back({"no pixels", RgbaPicture{kW, kH, {}}, "No picture"});
    cases.push_back({"63 wide", renderScaledRings(63, 200, 31.5, 100, 1, 1, 8), "No picture"});
    cases.push_back({"63 high", renderScaledRings(200, 63, 100, 31.5, 1, 1, 8), "No picture"});
    cases.push_back({"uniform", renderRadial(kW, kH, 0, 0, [](double, int) { return 0.4; }),
                     "Not enough sharp edges away from the centre"});
    cases.push_back({"edges only near the centre", renderScaledRings(kW, kH, kW / 2.0, kH / 2.0, 1, 1, 16, 0, 0.28 * d),
                     "Not enough sharp edges away from the centre"});
    cases.push_back({"edges only beyond the corners' band",
                     renderScaledRings(kW, kH, kW / 2.0, kH / 2.0, 1, 1, 16, 0.99 * d, 2 * d),
                     "Not enough sharp edges away from the centre"});
    cases.push_back({"complementary colours",
                     renderRadial(kW, kH, kW / 2.0, kH / 2.0,
                                  [](double r, int c) {
                                      const double v = static_cast<long>(r / 16) % 2 == 0 ? 0.85 : 0.15;
                                      return c == 1 ? v : 1 - v;
                                  }),
                     "Not enough sharp edges away from the centre"});
    cases.push_back({"thin lines, no clean steps",
                     renderRadial(kW, kH, kW / 2.0, kH / 2.0,
                                  [](double r, int) { return std::fmod(r, 20.0) < 1.5 ? 0.1 : 0.9; }),
                     "Not enough clean edges away from the centre"});
    // Red carries a bump just outside each rising green edge: its gradient agrees
    // at the edge, but it has no clean step, so only the blue list fills.
    cases.push_back({"red without clean steps",
                     renderRadial(kW, kH, kW / 2.0, kH / 2.0,
                                  [](double r, int c) {
                                      const double ring = static_cast<long>(r / 16) % 2 == 0 ? 0.85 : 0.15;
                                      if (c != 0) return ring;
                                      double d = std::fmod(r, 32.0);
                                      if (d > 16) d -= 32;
                                      return 0.5 + 0.4 * std::exp(-(d - 1.5) * (d - 1.5) / 2);
                                  }),
                     "Not enough clean edges away from the centre"});
    for (const Case& c : cases) {
        float red = 42, blue = 43;
        std::string message;
        const uint8_t* px = c.picture.pixels.empty() ? nullptr : c.picture.pixels.data();
        EXPECT_FALSE(autoMeasureCA(LensCorrection{}, px, c.picture.width, c.picture.height, red, blue, &message))
            << c.name;
        EXPECT_EQ(message, c.message) << c.name;
        EXPECT_EQ(red, 42) << c.name;
        EXPECT_EQ(blue, 43) << c.name;
    }
    // No message wanted: still a clean answer.
    float red = 0, blue = 0;
    EXPECT_FALSE(autoMeasureCA(LensCorrection{}, nullptr, kW, kH, red, blue, nullptr));
    EXPECT_TRUE(autoMeasureCA(LensCorrection{}, rings.pixels.data(), kW, kH, red, blue, nullptr));
}

TEST(AutoMeasureCA, SixtyFourPixelsAreEnoughToTry) {
    const RgbaPicture p = renderScaledRings(64, 64, 32, 32, 1, 1, 4);
    Measured m = measure(LensCorrection{}, p);
    EXPECT_NE(m.message, "No picture");
}
