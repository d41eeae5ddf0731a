/*
 * Checks autoUpright, which takes line segments in a picture and works out the vertical,
 * horizontal and rotation angles that straighten it, along with a message. One path renders a
 * facade through a lens model with known angles, detects its lines and expects the angles back.
 * The others pass segments directly, either traced through the model or typed in as fractions of
 * the picture's width and height. The remaining tests cover which angles each mode may change,
 * failing and degenerate input, and the wording of the messages.
 */
#include "lens/auto_upright.h"

#include <cmath>

#include <gtest/gtest.h>

#include "lens/lens_model.h"
#include "tests/lens/synthetic_pictures.h"

namespace {

constexpr int kW = 1200, kH = 800;

struct Angles {
    float vertical = 0, horizontal = 0, rotate = 0;
};

// The angles start at 99, outside the 45 degree limit, so a solve that reports success without
// setting them fails the checks that follow.
struct Result {
    bool ok = false;
    Angles a{99, 99, 99};
    std::string message;
};

Result solve(const LensCorrection& lens, const std::vector<LineSegment>& segments, int mode, double w = kW,
             double h = kH) {
    Result r;
    r.ok = autoUpright(lens, w, h, segments, mode, r.a.vertical, r.a.horizontal, r.a.rotate, &r.message);
    return r;
}

// The uncorrected picture of a facade that the lens block (with the known
// angles filled in) straightens.
RgbaPicture tiltedFacade(LensCorrection lens, Angles known, int verticals = 6, int horizontals = 4) {
    // The lens is a copy, so the caller's block stays without the angles, and the solver later has
    // to find them from the picture alone.
    lens.vertical = known.vertical;
    lens.horizontal = known.horizontal;
    lens.rotate = known.rotate;
    return renderBarsThroughModel(buildLensModel(lens, kW, kH), kW, kH, facadeBars(verticals, horizontals), 5);
}

// A guide along a facade bar: the bar's ends taken back to the source picture.
LineSegment guideFor(const LensModel& model, const Bar& b, int orientation) {
    // Orientation 1 marks a vertical guide and 2 a horizontal one. The ends are taken from the
    // corrected picture to the source picture because the solver expects lines as they appear
    // before correction.
    LineSegment s;
    s.orientation = orientation;
    s.weight = 1;
    EXPECT_TRUE(model.outputToSource(b.u1, b.v1, 1, s.x1, s.y1));
    EXPECT_TRUE(model.outputToSource(b.u2, b.v2, 1, s.x2, s.y2));
    return s;
}

// Class 0 leaves it to the automatic modes to sort the line by its direction. A weight of 0 does
// not exclude it: such lines are still used and counted.
LineSegment segment(double x1, double y1, double x2, double y2, double weight = 0) {
    return {x1, y1, x2, y2, weight, 0};
}

}  // namespace

TEST(AutoUpright, DetectedLinesGiveTheKnownAnglesInEveryAutomaticMode) {
    struct Case {
        const char* name;
        int mode;
        float k1;
        Angles known, expected;
        double tolerance;
    };
    // The expected angles show what each mode may change: level just the rotation, vertical also
    // the vertical tilt, full and auto all three. A levelled picture that keeps a tilt of 7 still
    // has converging lines, hence the wider tolerance there.
    const Case cases[] = {
        {"level", kUprightLevel, 0, {0, 0, 4}, {0, 0, 4}, 0.1},
        {"level ignores tilts", kUprightLevel, 0, {7, 0, 3}, {0, 0, 3}, 0.6},
        {"vertical", kUprightVertical, 0, {8, 0, -2}, {8, 0, -2}, 0.15},
        {"full", kUprightFull, 0, {6, -7, 2}, {6, -7, 2}, 0.15},
        {"full through barrel distortion", kUprightFull, -0.08f, {-5, 6, 1.5f}, {-5, 6, 1.5f}, 0.2},
        // AUTO holds the tilts a little towards 0.
        {"auto", kUprightAuto, 0, {6, -7, 2}, {6, -7, 2}, 1.5},
    };
    for (const Case& c : cases) {
        LensCorrection lens;
        lens.k1 = c.k1;
        const RgbaPicture picture = tiltedFacade(lens, c.known);
        const auto lines = detectLineSegments(picture.pixels.data(), kW, kH);
        // The facade has 6 vertical and 4 horizontal bars, so at least one line per bar is
        // expected. Stopping here keeps a detection failure from looking like a solver failure.
        ASSERT_GE(lines.size(), 10u) << c.name;
        const Result r = solve(lens, lines, c.mode);
        ASSERT_TRUE(r.ok) << c.name << ": " << r.message;
        EXPECT_NEAR(r.a.vertical, c.expected.vertical, c.tolerance) << c.name;
        EXPECT_NEAR(r.a.horizontal, c.expected.horizontal, c.tolerance) << c.name;
        EXPECT_NEAR(r.a.rotate, c.expected.rotate, c.tolerance) << c.name;
        // A locked angle has to be exactly 0, not just close to it.
        if (c.mode == kUprightLevel) { EXPECT_EQ(r.a.vertical, 0) << c.name; }
        // Auto may fall short of the true tilt by up to 1.5 degrees but may exceed it by no more
        // than 0.1.
        if (c.mode == kUprightAuto) {
            EXPECT_LE(std::fabs(r.a.vertical), std::fabs(c.known.vertical) + 0.1) << c.name;
            EXPECT_LE(std::fabs(r.a.horizontal), std::fabs(c.known.horizontal) + 0.1) << c.name;
        }
        if (c.mode == kUprightLevel || c.mode == kUprightVertical) { EXPECT_EQ(r.a.horizontal, 0) << c.name; }
    }
}

TEST(AutoUpright, GuidesGiveTheKnownAngles) {
    LensCorrection lens;
    lens.k1 = 0.05f;
    lens.vertical = 7;
    lens.horizontal = 5;
    lens.rotate = -3;
    const LensModel model = buildLensModel(lens, kW, kH);
    // The first two bars are the vertical ones and the last two the horizontal ones, which the
    // orientations below rely on.
    const std::vector<Bar> bars = facadeBars(2, 2);
    const std::vector<LineSegment> guides = {guideFor(model, bars[0], 1), guideFor(model, bars[1], 1),
                                             guideFor(model, bars[2], 2), guideFor(model, bars[3], 2)};
    LensCorrection solveWith;  // the angles of the block play no part
    // The distortion has to match that of the model, since the guides lie in the distorted source
    // picture.
    solveWith.k1 = 0.05f;
    solveWith.vertical = -20;
    const Result r = solve(solveWith, guides, kUprightGuided);
    ASSERT_TRUE(r.ok) << r.message;
    // The guides come straight from the model without any detection error, so the tolerance is
    // much tighter than for rendered pictures.
    EXPECT_NEAR(r.a.vertical, 7, 0.02);
    EXPECT_NEAR(r.a.horizontal, 5, 0.02);
    EXPECT_NEAR(r.a.rotate, -3, 0.02);
    EXPECT_EQ(r.message, "2 vertical and 2 horizontal lines used");
}

TEST(AutoUpright, GuidesKeepTheirOwnClass) {
    // Drawn nearly vertical but marked horizontal: the solver turns it level,
    // as far as the 45 degree limit allows.
    std::vector<LineSegment> guides = {{0.5, 0.2, 0.52, 0.8, 1, 2}};
    const Result r = solve(LensCorrection{}, guides, kUprightGuided);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.message, "0 vertical and 1 horizontal line used");
    // A single guide frees neither tilt; the rotation alone has to do the work.
    EXPECT_EQ(r.a.vertical, 0);
    EXPECT_EQ(r.a.horizontal, 0);
    // The guide runs 24 pixels across and 480 down, about 87 degrees from level. The full turn is
    // out of reach, so the rotation ends at the limit.
    EXPECT_GE(std::fabs(r.a.rotate), 44.0f);
    EXPECT_LE(std::fabs(r.a.rotate), 45.0f);
}

TEST(AutoUpright, DegenerateInputsFailWithTheirMessages) {
    struct Case {
        const char* name;
        std::vector<LineSegment> segments;
        int mode;
        std::string message;
    };
    // The second short line is 0.00001 * 1200 = 0.012 pixels long and counts as having no length.
    // The diagonals lie about 39 and 40 degrees from horizontal, too far from either axis to be
    // sorted. The last line is exactly upright, yet guided mode goes by the marked class and does
    // not sort it by direction.
    const Case cases[] = {
        {"no lines", {}, kUprightAuto, "No usable lines"},
        {"zero-length lines", {segment(0.3, 0.3, 0.3, 0.3), segment(0.5, 0.1, 0.50001, 0.1)}, kUprightFull,
         "No usable lines"},
        {"ends that cannot be undistorted", {segment(std::nan(""), 0.1, 0.5, 0.9)}, kUprightAuto, "No usable lines"},
        {"only diagonals", {segment(0.1, 0.1, 0.5, 0.6), segment(0.9, 0.1, 0.4, 0.7)}, kUprightAuto,
         "No vertical or horizontal lines found"},
        {"guides without a class", {{0.5, 0.1, 0.5, 0.9, 1, 0}}, kUprightGuided,
         "No vertical or horizontal lines found"},
    };
    for (const Case& c : cases) {
        // These values must come through unchanged: a failed solve leaves the caller's angles
        // alone.
        Angles a{11, 12, 13};
        std::string message;
        EXPECT_FALSE(autoUpright(LensCorrection{}, kW, kH, c.segments, c.mode, a.vertical, a.horizontal, a.rotate,
                                 &message))
            << c.name;
        EXPECT_EQ(message, c.message) << c.name;
        EXPECT_EQ(a.vertical, 11) << c.name;
        EXPECT_EQ(a.horizontal, 12) << c.name;
        EXPECT_EQ(a.rotate, 13) << c.name;
    }
    float v = 0, h = 0, r = 0;
    // The message pointer may be null, even when the solve fails.
    EXPECT_FALSE(autoUpright(LensCorrection{}, kW, kH, {}, kUprightAuto, v, h, r, nullptr));
}

TEST(AutoUpright, DegenerateGeometryStaysFinite) {
    struct Case {
        const char* name;
        LensCorrection lens;
        std::vector<LineSegment> segments;
        int mode;
        double w, h;
    };
    LensCorrection tinyFocal;
    // The focal length is tiny but not exactly 0, so divisions by it give huge values instead of
    // failing outright.
    tinyFocal.focal35 = 1e-6f;
    LensCorrection strongBarrel;
    strongBarrel.k1 = -0.9f;
    const std::vector<LineSegment> tilted = {{0.3, 0.1, 0.33, 0.9, 1, 1}, {0.7, 0.1, 0.66, 0.9, 1, 1},
                                             {0.1, 0.3, 0.9, 0.32, 1, 2}};
    const std::vector<LineSegment> parallel = {{0.3, 0.1, 0.32, 0.9, 1, 1}, {0.6, 0.1, 0.62, 0.9, 1, 1},
                                               {0.1, 0.3, 0.9, 0.33, 1, 2}, {0.1, 0.6, 0.9, 0.63, 1, 2}};
    const std::vector<LineSegment> sameLine = {{0.3, 0.1, 0.32, 0.9, 1, 1}, {0.3, 0.1, 0.32, 0.9, 1, 1}};
    const Case cases[] = {
        {"zero focal length", tinyFocal, tilted, kUprightFull, kW, kH},
        {"zero focal length, guided", tinyFocal, tilted, kUprightGuided, kW, kH},
        {"parallel guides", LensCorrection{}, parallel, kUprightGuided, kW, kH},
        {"one guide twice", LensCorrection{}, sameLine, kUprightGuided, kW, kH},
        {"strong barrel", strongBarrel, tilted, kUprightFull, kW, kH},
        {"zero-sized picture", LensCorrection{}, tilted, kUprightFull, 0, 0},
    };
    for (const Case& c : cases) {
        Angles a;
        std::string message;
        const bool ok =
            autoUpright(c.lens, c.w, c.h, c.segments, c.mode, a.vertical, a.horizontal, a.rotate, &message);
        // Such input may succeed or fail, but a message is due in both cases. The angles are
        // checked after a success alone.
        EXPECT_FALSE(message.empty()) << c.name;
        if (!ok) continue;
        for (float angle : {a.vertical, a.horizontal, a.rotate}) {
            EXPECT_TRUE(std::isfinite(angle)) << c.name;
            EXPECT_LE(std::fabs(angle), 45.0f) << c.name;
        }
    }

    // Parallel guides of a turned camera are straightened: every guide ends up
    // within a small fraction of a degree of its axis.
    const double t = std::tan(2 * 3.141592653589793 / 180);
    // A slope of 2 degrees has to be worked out in pixels and then turned back into fractions,
    // because width and height differ. The vertical guides span 640 pixels and drift by 640 *
    // 0.0349 = 22.3, or 0.0186 of the width; the horizontal ones drift by 33.5, or 0.0419 of the
    // height.
    const double dxV = 0.8 * kH * t / kW, dyH = 0.8 * kW * t / kH;
    const std::vector<LineSegment> turned = {{0.3, 0.1, 0.3 + dxV, 0.9, 1, 1}, {0.6, 0.1, 0.6 + dxV, 0.9, 1, 1},
                                             {0.1, 0.3, 0.9, 0.3 - dyH, 1, 2}, {0.1, 0.7, 0.9, 0.7 - dyH, 1, 2}};
    Angles a;
    ASSERT_TRUE(autoUpright(LensCorrection{}, kW, kH, turned, kUprightGuided, a.vertical, a.horizontal, a.rotate,
                            nullptr));
    EXPECT_NEAR(a.rotate, 2, 0.01);
    EXPECT_NEAR(a.vertical, 0, 0.01);
    EXPECT_NEAR(a.horizontal, 0, 0.01);
    const LensModel m = buildLensModel(LensCorrection{}, kW, kH);
    // The solved angles are applied to the guides themselves, which tests the result independently
    // of the sign and size of each angle.
    const Homography h = perspectiveHomography(a.vertical, a.horizontal, a.rotate, m.perspectiveFocal);
    for (const LineSegment& s : turned) {
        double x1, y1, x2, y2;
        // The homography works in coordinates measured from the picture's centre in units of half
        // its diagonal, so the fractions are converted first.
        ASSERT_TRUE(Homography::apply(h, (s.x1 - 0.5) * kW / m.halfDiagonal, (s.y1 - 0.5) * kH / m.halfDiagonal, x1, y1));
        ASSERT_TRUE(Homography::apply(h, (s.x2 - 0.5) * kW / m.halfDiagonal, (s.y2 - 0.5) * kH / m.halfDiagonal, x2, y2));
        // This is the drift across the guide's own axis: x for a vertical guide and y for a
        // horizontal one. Divided by the length it is the sine of the remaining error, and 0.003
        // is about 0.17 degrees.
        const double along = s.orientation == 1 ? x2 - x1 : y2 - y1;
        EXPECT_LT(std::fabs(along) / std::hypot(x2 - x1, y2 - y1), 0.003) << s.x1 << ", " << s.y1;
    }
}

TEST(AutoUpright, AutoFreesTiltsOnlyWhenTheLinesDemandThem) {
    // One vertical line never frees the vertical tilt.
    const std::vector<LineSegment> one = {segment(0.3, 0.1, 0.34, 0.9), segment(0.1, 0.5, 0.9, 0.5)};
    Result r = solve(LensCorrection{}, one, kUprightAuto);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.a.vertical, 0);
    EXPECT_EQ(r.message, "1 vertical and 1 horizontal line used");

    // Two converging verticals, two converging horizontals weighing exactly 15 %
    // of the verticals: AUTO keeps the horizontal tilt at 0, FULL frees it.
    const std::vector<LineSegment> lines = {segment(0.3, 0.1, 0.27, 0.9, 1), segment(0.7, 0.1, 0.73, 0.9, 1),
                                            segment(0.1, 0.3, 0.9, 0.28, 0.15), segment(0.1, 0.7, 0.9, 0.72, 0.15)};
    // The weights add up to 0.3 against 2, which is 15 %, and the share has to be greater than
    // that to free the horizontal tilt.
    r = solve(LensCorrection{}, lines, kUprightAuto);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.a.horizontal, 0);
    EXPECT_NE(r.a.vertical, 0);
    EXPECT_EQ(r.message, "2 vertical and 2 horizontal lines used");
    r = solve(LensCorrection{}, lines, kUprightFull);
    ASSERT_TRUE(r.ok);
    EXPECT_NE(r.a.horizontal, 0);
    // A little more horizontal weight frees it in AUTO too.
    std::vector<LineSegment> heavier = lines;
    // The weights are now 0.32 against 2, or 16 %, just past the limit.
    heavier[2].weight = heavier[3].weight = 0.16;
    r = solve(LensCorrection{}, heavier, kUprightAuto);
    ASSERT_TRUE(r.ok);
    EXPECT_NE(r.a.horizontal, 0);
}

TEST(AutoUpright, MessagesCountLinesAtTheStart) {
    std::vector<LineSegment> lines = {segment(0.2, 0.1, 0.2, 0.9), segment(0.5, 0.1, 0.5, 0.9),
                                      segment(0.8, 0.1, 0.8, 0.9), segment(0.1, 0.5, 0.9, 0.5)};
    Result r = solve(LensCorrection{}, lines, kUprightFull);
    ASSERT_TRUE(r.ok);
    // The word "line" follows the horizontal count, the last number named: singular for 1 and
    // plural for 0, whatever the vertical count.
    EXPECT_EQ(r.message, "3 vertical and 1 horizontal line used");
    // Removes the single horizontal line, so that the count of 0 is covered too.
    lines.pop_back();
    r = solve(LensCorrection{}, lines, kUprightVertical);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.message, "3 vertical and 0 horizontal lines used");
    // The lines are already upright, so the solver has nothing to correct and must not bring in a
    // tilt of its own.
    EXPECT_NEAR(r.a.vertical, 0, 1e-3);
    EXPECT_NEAR(r.a.rotate, 0, 1e-3);
}
