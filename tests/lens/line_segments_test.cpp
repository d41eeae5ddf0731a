#include "lens/line_segments.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "tests/lens/synthetic_pictures.h"

namespace {

RgbaPicture barsPicture(int width, int height, const std::vector<Bar>& bars, double thickness) {
    return renderBarsThroughModel(buildLensModel(LensCorrection{}, width, height), width, height, bars, thickness);
}

// Angle of a segment in degrees in pixel space, folded into 0..180.
double angleOf(const LineSegment& s, int width, int height) {
    double a = std::atan2((s.y2 - s.y1) * height, (s.x2 - s.x1) * width) * 180 / std::numbers::pi;
    if (a < 0) a += 180;
    return a;
}

// Distance in pixels from the middle of a segment to the bar's line.
double offBar(const LineSegment& s, const Bar& b, int width, int height) {
    const double mx = (s.x1 + s.x2) / 2 * width, my = (s.y1 + s.y2) / 2 * height;
    const double ax = b.u1 * width, ay = b.v1 * height, dx = (b.u2 - b.u1) * width, dy = (b.v2 - b.v1) * height;
    return std::fabs((mx - ax) * dy - (my - ay) * dx) / std::hypot(dx, dy);
}

}  // namespace

TEST(LineSegments, FindsBothEdgesOfEachBarWithItsAngle) {
    const int w = 1200, h = 800;
    const std::vector<Bar> bars = {
        {0.15, 0.1, 0.2, 0.9},    // steep
        {0.3, 0.15, 0.95, 0.1},   // nearly level
        {0.35, 0.35, 0.85, 0.9},  // oblique
    };
    const auto segments = detectLineSegments(barsPicture(w, h, bars, 12).pixels.data(), w, h);
    ASSERT_FALSE(segments.empty());
    for (const Bar& b : bars) {
        const double want = angleOf({b.u1, b.v1, b.u2, b.v2, 0, 0}, w, h);
        int found = 0;
        double longest = 0;
        for (const auto& s : segments) {
            if (offBar(s, b, w, h) > 8) continue;
            double diff = std::fabs(angleOf(s, w, h) - want);
            diff = std::min(diff, 180 - diff);
            if (diff > 0.5) continue;
            ++found;
            longest = std::max(longest, std::hypot((s.x2 - s.x1) * w, (s.y2 - s.y1) * h));
        }
        EXPECT_GE(found, 2) << "bar at " << b.u1 << ", " << b.v1;  // its two sides
        const double barLength = std::hypot((b.u2 - b.u1) * w, (b.v2 - b.v1) * h);
        EXPECT_GT(longest, 0.7 * barLength) << "bar at " << b.u1 << ", " << b.v1;
    }
    for (const auto& s : segments) {
        EXPECT_EQ(s.orientation, 0);
        EXPECT_GT(s.weight, 0);
    }
    for (size_t i = 1; i < segments.size(); ++i) EXPECT_GE(segments[i - 1].weight, segments[i].weight);
}

TEST(LineSegments, LargePicturesAreReducedAndStillNormalised) {
    // 4200 x 2800 is reduced by 3 to 1400 x 933 cells; the coordinates stay
    // fractions of the picture. A dark bar 12 pixels wide from x = 1254 to 1266,
    // rows 560 to 2240: its two sides may join into one region (opposite
    // gradient directions count as one), so at least one segment.
    const int w = 4200, h = 2800;
    RgbaPicture p{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4, 220)};
    for (int y = 560; y < 2240; ++y)
        for (int x = 1254; x < 1266; ++x) {
            uint8_t* px = &p.pixels[(static_cast<size_t>(y) * w + x) * 4];
            px[0] = px[1] = px[2] = 30;
        }
    const auto segments = detectLineSegments(p.pixels.data(), w, h);
    ASSERT_GE(segments.size(), 1u);
    for (const auto& s : segments) {
        EXPECT_NEAR((s.x1 + s.x2) / 2, 0.3, 0.003);
        EXPECT_NEAR(std::min(s.y1, s.y2), 0.2, 0.01);
        EXPECT_NEAR(std::max(s.y1, s.y2), 0.8, 0.01);
        // Weight is the length over the reduced picture's diagonal.
        EXPECT_NEAR(s.weight, std::fabs(s.y2 - s.y1) * 933 / std::hypot(1400.0, 933.0), 0.002);
    }
}

TEST(LineSegments, NothingFromMissingSmallOrFlatPictures) {
    const RgbaPicture bars = barsPicture(200, 200, {{0.5, 0.1, 0.5, 0.9}}, 4);
    EXPECT_TRUE(detectLineSegments(nullptr, 200, 200).empty());
    EXPECT_TRUE(detectLineSegments(bars.pixels.data(), 15, 100).empty());
    EXPECT_TRUE(detectLineSegments(bars.pixels.data(), 100, 15).empty());
    EXPECT_FALSE(detectLineSegments(bars.pixels.data(), 200, 200).empty());
    const RgbaPicture flat = renderRadial(300, 200, 0, 0, [](double, int) { return 0.5; });
    EXPECT_TRUE(detectLineSegments(flat.pixels.data(), 300, 200).empty());
    // A 16 x 16 picture is processed, but no segment of 20 cells fits in it.
    const RgbaPicture tiny = barsPicture(16, 16, {{0.5, 0, 0.5, 1}}, 2);
    EXPECT_TRUE(detectLineSegments(tiny.pixels.data(), 16, 16).empty());
}

TEST(LineSegments, ShortAndThickShapesGiveNoSegment) {
    const int w = 1000, h = 1000;  // shortest segment: max(20, 0.035 x 1414) = 49.5 cells
    // A 40-pixel bar is too short; a blob (wide soft gradient) is too thick.
    const RgbaPicture shortBar = barsPicture(w, h, {{0.5, 0.4, 0.5, 0.44}}, 4);
    EXPECT_TRUE(detectLineSegments(shortBar.pixels.data(), w, h).empty());
    const RgbaPicture longBar = barsPicture(w, h, {{0.5, 0.4, 0.5, 0.47}}, 4);
    EXPECT_FALSE(detectLineSegments(longBar.pixels.data(), w, h).empty());
    const RgbaPicture softDisc = renderRadial(w, h, 500, 500, [](double r, int) {
        return std::clamp((r - 150) / 120, 0.0, 1.0);
    });
    EXPECT_TRUE(detectLineSegments(softDisc.pixels.data(), w, h).empty());
    // A long straight but soft edge: a band 40 pixels wide whose cells all agree
    // in direction, far thicker than 4 cells across.
    RgbaPicture softEdge{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4, 255)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* px = &softEdge.pixels[(static_cast<size_t>(y) * w + x) * 4];
            px[0] = px[1] = px[2] = static_cast<uint8_t>(40 + 170 * std::clamp((x - 480) / 40.0, 0.0, 1.0));
        }
    EXPECT_TRUE(detectLineSegments(softEdge.pixels.data(), w, h).empty());
}

TEST(LineSegments, AtMostFourHundredLongestFirst) {
    // 260 vertical bars of different lengths in two rows, drawn straight into
    // the pixels: 520 edges, each a segment.
    const int w = 1400, h = 1400;
    RgbaPicture p{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4, 220)};
    auto bar = [&](int x, int y1, int y2) {
        for (int y = y1; y < y2; ++y)
            for (int dx = 0; dx < 3; ++dx) {
                uint8_t* px = &p.pixels[(static_cast<size_t>(y) * w + x + dx) * 4];
                px[0] = px[1] = px[2] = 30;
            }
    };
    for (int i = 0; i < 130; ++i) {
        bar(30 + 10 * i, 40, 210 + 3 * i);
        bar(30 + 10 * i, 730, 900 + 3 * i + 1);
    }
    const auto segments = detectLineSegments(p.pixels.data(), w, h);
    EXPECT_EQ(segments.size(), 400u);
    for (size_t i = 1; i < segments.size(); ++i) EXPECT_GE(segments[i - 1].weight, segments[i].weight);
    // The shortest bars are the ones left out.
    EXPECT_GT(segments.back().weight * std::hypot(1400.0, 1400.0), 240);
}
