// The axis labels of each kind: positions, steps and decimals, alignment and colours.
#include <gtest/gtest.h>

#include <cmath>

#include "photo_ui/scopes/scope_render.h"

namespace {

// Zoom 1, no pan in either direction and height zoom 1: the whole range is visible.
constexpr float kView[4] = {1, 0, 0, 1};
constexpr uint32_t kGrey120 = 0xff787878u, kGrey170 = 0xffaaaaaau;

// Keeps the order of the labels, so a test can compare the entire sequence at once.
std::vector<std::string> texts(const std::vector<ScopeLabel>& labels) {
    std::vector<std::string> out;
    for (const ScopeLabel& l : labels) out.push_back(l.text);
    return out;
}

}  // namespace

// Labels run from 0 % upwards while rows run downwards, so "0" sits at y = 10 + 219 = 229 and
// "100" at y = 10. The factor is 219 and not 220 because it is the distance between the first and
// the last plot row.
TEST(ScopeLabels, WaveformLevelsEveryTenPercentAtPlotHeight220) {
    const auto labels = buildScopeAxisLabels(kScopeLumaWaveform, 300, 240, 1, kView, 13);
    ASSERT_EQ(labels.size(), 11u);
    for (size_t i = 0; i < labels.size(); ++i) {
        const ScopeLabel& l = labels[i];
        EXPECT_EQ(l.text, std::to_string(i * 10));
        EXPECT_FLOAT_EQ(l.x, 41);
        EXPECT_EQ(l.align, 1);
        EXPECT_FLOAT_EQ(l.y, 10 + std::lround((1 - i / 10.0) * 219));
        // 0, 50 and 100 are drawn brighter than the steps between them.
        EXPECT_EQ(l.colour, i % 5 == 0 ? kGrey170 : kGrey120) << l.text;
    }
}

TEST(ScopeLabels, WaveformStepsAndDecimalsFollowZoomAndTextHeight) {
    // Plot 230 at zoom 40: 2.5 % visible, 92 pixels a percent: steps of 0.25 with two decimals.
    const float zoom40[4] = {40, 0, 0, 1};
    const auto fine = texts(buildScopeAxisLabels(kScopeRgbWaveform, 300, 250, 1, zoom40, 13));
    ASSERT_FALSE(fine.empty());
    EXPECT_EQ(fine.front(), "48.75");
    // The visible 48.75 to 51.25 includes both ends, so 2.5 / 0.25 + 1 gives 11 labels.
    EXPECT_EQ(fine.back(), "51.25");
    EXPECT_EQ(fine.size(), 11u);
    // Zoom 4: 25 % visible, 9.2 pixels a percent: 2.5 % with one decimal.
    const float zoom4[4] = {4, 0, 0, 1};
    const auto mid = texts(buildScopeAxisLabels(kScopeLumaWaveform, 300, 250, 1, zoom4, 13));
    EXPECT_EQ(mid.front(), "37.5");
    // The decimals follow the step and not the value, so a round 40 still shows one.
    EXPECT_EQ(mid[1], "40.0");
    // A tall text needs more room: at 20 pixels the 10 % steps (22 pixels) give way to 20 %.
    const auto wide = texts(buildScopeAxisLabels(kScopeLumaWaveform, 300, 240, 1, kView, 20));
    EXPECT_EQ(wide, (std::vector<std::string>{"0", "20", "40", "60", "80", "100"}));
    // The margins above and below take all 20 rows, so no plot is left to label.
    EXPECT_TRUE(buildScopeAxisLabels(kScopeLumaWaveform, 300, 20, 1, kView, 13).empty());
}

// The width is the 46 pixel margin, 1 more pixel and three panels of 60, so the names start at x =
// 53, 113 and 173.
TEST(ScopeLabels, ParadeNamesItsChannels) {
    const auto labels = buildScopeAxisLabels(kScopeRgbParade, 46 + 1 + 180, 240, 1, kView, 13);
    ASSERT_GE(labels.size(), 3u);
    // The names are appended after the level labels, whose number depends on the height, so they
    // are read from the end.
    const ScopeLabel* names = &labels[labels.size() - 3];
    const char* want[3] = {"R", "G", "B"};
    // Packed with alpha in the top byte and red in the lowest: the "R" entry ends in e6.
    const uint32_t colours[3] = {0xff5a5ae6u, 0xff5ad25au, 0xfff08c5au};
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(names[j].text, want[j]);
        EXPECT_FLOAT_EQ(names[j].x, 60 * j + 46 + 1 + 6);
        EXPECT_FLOAT_EQ(names[j].y, 10 + 6.5f);
        EXPECT_EQ(names[j].align, 0);
        EXPECT_EQ(names[j].colour, colours[j]);
    }
}

TEST(ScopeLabels, HistogramValuesStayInsideTheImage) {
    // Plot 256 wide: steps of 64, the first label left-aligned at the plot's edge.
    const auto labels = buildScopeAxisLabels(kScopeHistogram, 280, 110, 1, kView, 13);
    // The next step would be 256, past the last code value, so the row ends at 192.
    ASSERT_EQ(texts(labels), (std::vector<std::string>{"0", "64", "128", "192"}));
    EXPECT_EQ(labels[0].align, 0);
    EXPECT_FLOAT_EQ(labels[0].x, 12);
    EXPECT_EQ(labels[1].align, 2);
    EXPECT_FLOAT_EQ(labels[1].y, 110 - 11);
    // Labels place 255 on the plot's right edge, so 128 falls at 140.5 and not at 140.
    EXPECT_NEAR(labels[2].x, 128 / 255.0 * 256 + 12, 1e-3);
    EXPECT_EQ(labels[2].colour, kGrey120);
    // Zoomed to the top end on a wide plot: steps of 1, the last label right-aligned at 255.
    const float top[4] = {32, 0.5f, 0, 1};
    const auto end = buildScopeAxisLabels(kScopeHistogram, 2000, 110, 1, top, 13);
    ASSERT_FALSE(end.empty());
    EXPECT_EQ(end.front().text, "248");
    EXPECT_EQ(end.back().text, "255");
    EXPECT_EQ(end.back().align, 1);
    EXPECT_NEAR(end.back().x, 2000 - 12, 1e-2);
    for (const ScopeLabel& l : end) EXPECT_TRUE(l.x >= 0 && l.x <= 2000) << l.text;
}

// The height zoom is named only when it clearly differs from 1, in a label appended last and
// right-aligned at the plot's edge: 280 - 12 = 268.
TEST(ScopeLabels, HistogramHeightZoomLabel) {
    const float tall[4] = {1, 0, 0, 3};
    const auto labels = buildScopeAxisLabels(kScopeHistogram, 280, 110, 1, tall, 13);
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.back().text, "height x3.0");
    EXPECT_FLOAT_EQ(labels.back().x, 268);
    EXPECT_FLOAT_EQ(labels.back().y, 10 + 0.6f * 13);
    EXPECT_EQ(labels.back().align, 1);
    const float slight[4] = {1, 0, 0, 1.005f};
    // `rfind` with position 0 returns 0 only if the text starts with "height", so any other result
    // means the extra label is absent.
    EXPECT_NE(buildScopeAxisLabels(kScopeHistogram, 280, 110, 1, slight, 13).back().text.rfind("height", 0), 0u);
}

TEST(ScopeLabels, VectorscopeTargetsOutsideTheirBoxesAndInsideTheImage) {
    const auto all = buildScopeAxisLabels(kScopeVectorscope, 200, 200, 1, kView, 13);
    ASSERT_EQ(texts(all), (std::vector<std::string>{"R", "Yl", "G", "Cy", "B", "Mg"}));
    // "R": (u / n) 14 + S u 0.75 + cx with S = 188, cx = cy = 100.
    const double n = std::hypot(-0.169, 0.5);
    // The target lies at 75 % of the colour's vector, and the label is pushed 14 pixels further
    // out along the same direction: -4.48 - 23.83 + 100 gives x = 71.69. The vertical terms are
    // subtracted because rows grow downwards.
    EXPECT_NEAR(all[0].x, -0.169 / n * 14 + 188 * -0.169 * 0.75 + 100, 1e-3);
    EXPECT_NEAR(all[0].y, 100 - 188 * 0.5 * 0.75 - 0.5 / n * 14, 1e-3);
    EXPECT_EQ(all[0].align, 2);
    EXPECT_EQ(all[0].colour, 0xff3c3cdcu);
    const float zoomed[4] = {3, 0.1f, 0, 1};
    const auto some = buildScopeAxisLabels(kScopeVectorscope, 200, 200, 1, zoomed, 13);
    // Targets that zoom and pan push out of the picture lose their label; it is not moved to the
    // border.
    EXPECT_LT(some.size(), 6u);
    for (const ScopeLabel& l : some) EXPECT_TRUE(l.x >= 0 && l.x <= 200 && l.y >= 0 && l.y <= 200) << l.text;
}

TEST(ScopeLabels, FalseColourAndUnknownKindsHaveNone) {
    EXPECT_TRUE(buildScopeAxisLabels(kScopeFalseColor, 300, 200, 1, kView, 13).empty());
    // A kind without a known axis gives an empty list, so callers can pass any number.
    EXPECT_TRUE(buildScopeAxisLabels(9, 300, 200, 1, kView, 13).empty());
}
