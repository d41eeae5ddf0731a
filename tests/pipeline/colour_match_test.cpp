#include "pipeline/colour_match.h"
#include "pipeline/colour_stats.h"
#include "pipeline/oklab.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int kN = 33;

// A profile with a uniform lightness histogram and given colour statistics.
ToneProfile uniformProfile(float meanA, float sd) {
    ToneProfile p;
    p.valid = true;
    for (int k = 0; k < 64; ++k) p.cdf[k] = (k + 1) / 64.0f;
    p.meanL = {0.2f, 0.5f, 0.8f};
    p.meanA = {meanA, meanA, meanA};
    p.sdA = {sd, sd, sd};
    p.sdB = {sd, sd, sd};
    p.weight = {0.3f, 0.4f, 0.3f};
    return p;
}

const float* entry(const std::vector<float>& t, int r, int g, int b) {
    return &t[((static_cast<size_t>(b) * kN + g) * kN + r) * 3];
}

float oklabA(const float* rgb) {
    float L, a, b;
    srgbToOklab(rgb[0], rgb[1], rgb[2], L, a, b);
    return a;
}

}  // namespace

TEST(ColourMatch, InvalidProfilesGiveTheIdentity) {
    ColourMatch m;
    m.src = uniformProfile(0, 0.05f);
    std::vector<float> t;
    buildMatchTable(m, kN, t);
    ASSERT_EQ(t.size(), static_cast<size_t>(kN * kN * kN * 3));
    const float* e = entry(t, 3, 17, 32);
    EXPECT_EQ(e[0], 3 / 32.0f);
    EXPECT_EQ(e[1], 17 / 32.0f);
    EXPECT_EQ(e[2], 1.0f);
}

TEST(ColourMatch, EqualProfilesKeepColours) {
    ColourMatch m;
    m.ref = m.src = uniformProfile(0.01f, 0.05f);
    std::vector<float> t;
    buildMatchTable(m, kN, t);
    for (int i = 0; i < kN; i += 4)
        for (int j = 0; j < kN; j += 8) {
            const float* e = entry(t, i, j, 32 - i);
            EXPECT_NEAR(e[0], i / 32.0f, 2e-3f);
            EXPECT_NEAR(e[1], j / 32.0f, 2e-3f);
            EXPECT_NEAR(e[2], (32 - i) / 32.0f, 2e-3f);
        }
}

TEST(ColourMatch, StrengthsSwitchTheirPartOff) {
    ColourMatch m;
    m.src = uniformProfile(0.0f, 0.02f);
    m.ref = uniformProfile(0.05f, 0.2f);
    for (int k = 0; k < 64; ++k) m.ref.cdf[k] = std::min(1.0f, (k + 1) / 32.0f);  // darker reference
    std::vector<float> t;

    // colour 0: a and b unchanged; tone 0: lightness unchanged: identity.
    m.colour = 0;
    m.tone = 0;
    buildMatchTable(m, kN, t);
    const float* e = entry(t, 20, 12, 8);
    EXPECT_NEAR(e[0], 20 / 32.0f, 2e-3f);
    EXPECT_NEAR(e[1], 12 / 32.0f, 2e-3f);

    // Tone on: mid grey gets darker, black and white stay put.
    m.tone = 1;
    buildMatchTable(m, kN, t);
    EXPECT_LT(entry(t, 16, 16, 16)[1], 16 / 32.0f - 0.05f);
    EXPECT_NEAR(entry(t, 0, 0, 0)[0], 0.0f, 1e-4f);
    EXPECT_NEAR(entry(t, 32, 32, 32)[0], 1.0f, 1e-3f);

    // Colour on: neutral grey moves towards the reference's positive a.
    m.tone = 0;
    m.colour = 1;
    buildMatchTable(m, kN, t);
    EXPECT_NEAR(oklabA(entry(t, 16, 16, 16)), 0.05f, 2e-3f);
}

TEST(ColourMatch, SpreadRatioIsLimitedToThree) {
    ColourMatch m;
    m.src = uniformProfile(0.0f, 0.01f);
    m.ref = uniformProfile(0.0f, 0.1f);  // ten times the spread
    m.tone = 0;
    std::vector<float> t;
    buildMatchTable(m, kN, t);
    // A reddish grid colour: its distance from the mean a (0) is tripled at most.
    const float* in = nullptr;
    const float grid[3] = {20 / 32.0f, 16 / 32.0f, 16 / 32.0f};
    in = grid;
    const float a0 = oklabA(in);
    EXPECT_NEAR(oklabA(entry(t, 20, 16, 16)), 3.0f * a0, 2e-3f);
}
