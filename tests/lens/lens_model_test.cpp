/*
 * Checks the model that buildLensModel derives from a LensCorrection and a picture size, and the
 * point mappings it offers. Callers pass positions as fractions of the width and height, while the
 * model works in half diagonals from the picture's middle, so a corner has radius 1. The early
 * tests cover clamping, flags and derived terms. The later ones check that outputToSource and
 * sourceToOutput undo each other, what happens beyond the radius where distortion folds back, and
 * how the automatic scale keeps the frame filled.
 */
#include "lens/lens_model.h"

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include <gtest/gtest.h>

namespace {

// The fields are listed by hand, so a number added to LensModel is covered only once it is added
// here too.
bool allFinite(const LensModel& m) {
    double values[] = {m.width, m.height, m.halfDiagonal, m.centreX, m.centreY, m.k1, m.k2, m.k3, m.p1, m.p2,
                       m.fisheyeFocal, m.foldRadius, m.vignetteAmount, m.vignettePower, m.perspectiveFocal,
                       m.transformScale, m.autoScale};
    for (double v : values)
        if (!std::isfinite(v)) return false;
    for (int i = 0; i < 9; ++i)
        if (!std::isfinite(m.outputToUndistorted.m[i]) || !std::isfinite(m.undistortedToOutput.m[i])) return false;
    for (double v : m.profilePoly)
        if (!std::isfinite(v)) return false;
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(m.tcaRed[i]) || !std::isfinite(m.tcaBlue[i]) || !std::isfinite(m.vignetteProfile[i]))
            return false;
    return true;
}

// The function edits a block that starts with the default values, and the name identifies the case
// in failure messages.
struct RoundTripCase {
    std::string name;
    std::function<void(LensCorrection&)> setUp;
};

// Used by both the round trip test and the automatic scale test. A new case must turn geometry on,
// map back over at least nine tenths of the frame, and have some zoom that fills the frame.
const RoundTripCase kRoundTrips[] = {
    {"barrel", [](LensCorrection& l) { l.k1 = -0.12f; }},
    {"pincushion", [](LensCorrection& l) { l.k1 = 0.15f; }},
    {"k2 and k3", [](LensCorrection& l) { l.k2 = 0.05f; l.k3 = -0.02f; }},
    {"tangential", [](LensCorrection& l) { l.p1 = 0.02f; l.p2 = -0.015f; }},
    {"profile polynomial",
     [](LensCorrection& l) {
         l.profOn = true;
         l.profDist[0] = 0.01f; l.profDist[1] = -0.06f; l.profDist[2] = 0.02f; l.profDist[3] = 0.005f;
         // An amount other than 100 takes the scaling of the profile's terms through the round
         // trip as well.
         l.profDistAmt = 150;
     }},
    {"off-centre distortion", [](LensCorrection& l) { l.k1 = -0.1f; l.p1 = 0.01f; l.cx = 0.42f; l.cy = 0.57f; }},
    {"equidistant fisheye", [](LensCorrection& l) { l.fisheye = 1; l.fisheyeFov = 150; }},
    {"equisolid fisheye", [](LensCorrection& l) { l.fisheye = 2; l.fisheyeFov = 180; }},
    {"stereographic fisheye", [](LensCorrection& l) { l.fisheye = 3; l.fisheyeFov = 200; }},
    {"orthographic fisheye", [](LensCorrection& l) { l.fisheye = 4; l.fisheyeFov = 120; }},
    {"perspective only", [](LensCorrection& l) { l.vertical = 12; l.horizontal = -8; l.rotate = 4; }},
    {"everything",
     [](LensCorrection& l) {
         l.k1 = -0.08f; l.k2 = 0.01f; l.p2 = 0.005f; l.cx = 0.53f;
         l.vertical = -9; l.horizontal = 5; l.rotate = -3; l.aspect = 12; l.scale = 1.1f; l.offX = 4; l.offY = -3;
     }},
    {"fisheye with upright", [](LensCorrection& l) { l.fisheye = 2; l.fisheyeFov = 170; l.vertical = 6; l.aspect = -20; }},
};

}  // namespace

TEST(LensModel, DefaultBlockChangesNothing) {
    const LensModel m = buildLensModel(LensCorrection{}, 4000, 3000);
    EXPECT_FALSE(m.anyActive);
    EXPECT_FALSE(m.geometryActive || m.tcaActive || m.vignetteActive || m.defringeActive || m.folds);
    // This large radius stands for no fold, so comparisons with it need no special case.
    EXPECT_EQ(m.foldRadius, 1000000);
    EXPECT_EQ(m.autoScale, 1);
    // Half of 4000 by 3000 is 2000 by 1500, whose diagonal is 2500.
    EXPECT_DOUBLE_EQ(m.halfDiagonal, 2500);
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i) {
        EXPECT_NEAR(m.outputToUndistorted.m[i], identity[i], 1e-15);
        EXPECT_NEAR(m.undistortedToOutput.m[i], identity[i], 1e-15);
    }
    // With no focal length known, 28 mm is assumed and expressed in half diagonals.
    EXPECT_NEAR(m.perspectiveFocal, 28 / 21.6333, 1e-12);
    EXPECT_EQ(m.vignettePower, 5);
    for (double u : {0.0, 0.3, 1.0})
        for (double v : {0.0, 0.71, 1.0})
            for (int channel = 0; channel < 3; ++channel) {
                double su, sv;
                ASSERT_TRUE(m.outputToSource(u, v, channel, su, sv));
                EXPECT_NEAR(su, u, 1e-12);
                EXPECT_NEAR(sv, v, 1e-12);
            }
}

TEST(LensModel, SizesBelowOneCountAsOne) {
    // Not-a-number is included because comparisons with it are false, so a careless lower limit
    // would let it through.
    for (double size : {0.0, -5.0, 0.5, std::nan("")}) {
        const LensModel m = buildLensModel(LensCorrection{}, size, size);
        EXPECT_EQ(m.width, 1);
        EXPECT_EQ(m.height, 1);
        EXPECT_TRUE(allFinite(m));
    }
}

TEST(LensModel, FisheyeKindAndFieldOfViewAreClamped) {
    struct Case {
        int fisheye;
        float fov;
        int kind;
        // The focal length that puts half the field of view at the corner, radius 1. An
        // equidistant lens of 180 degrees has a half angle of pi / 2, which gives 1 / (pi / 2),
        // about 0.637.
        double focal;
    };
    const double d = std::numbers::pi / 180;
    const Case cases[] = {
        {7, 180, 4, 1 / std::sin(89.5 * d)},
        {-1, 180, 0, 1},
        {1, 20, 1, 1 / (30 * d)},                       // 20 behaves as 60
        {1, 180, 1, 1 / (90 * d)},
        {2, 360, 2, 1 / (2 * std::sin(179 * d / 2))},   // half angle held at 179
        {3, 360, 3, 1 / (2 * std::tan(170 * d / 2))},   // held at 170
        {3, 200, 3, 1 / (2 * std::tan(100 * d / 2))},
        {4, 240, 4, 1 / std::sin(89.5 * d)},            // held at 89.5
        {4, 90, 4, 1 / std::sin(45 * d)},
    };
    for (const Case& c : cases) {
        LensCorrection l;
        l.fisheye = c.fisheye;
        l.fisheyeFov = c.fov;
        const LensModel m = buildLensModel(l, 3000, 2000);
        EXPECT_EQ(m.fisheyeKind, c.kind) << c.fisheye;
        EXPECT_NEAR(m.fisheyeFocal, c.focal, 1e-9) << c.fisheye << " " << c.fov;
        EXPECT_EQ(m.geometryActive, c.kind != 0);
        // With a fisheye active, perspective correction uses the same focal length, so both steps
        // agree on the angles of the rays.
        if (c.kind != 0) { EXPECT_DOUBLE_EQ(m.perspectiveFocal, m.fisheyeFocal); }
    }
}

TEST(LensModel, FisheyeRadiusAndAngleAreInverse) {
    for (int kind = 0; kind <= 5; ++kind)
        for (double a : {0.0, 0.2, 0.7, 1.2, 1.5}) {
            if (kind == 4 && a > 1.5) continue;
            EXPECT_NEAR(fisheyeAngle(kind, fisheyeRadius(kind, a)), a, 1e-12) << kind << " " << a;
        }
    EXPECT_NEAR(fisheyeAngle(2, 5), std::numbers::pi, 1e-12);  // x / 2 clamped to 1
    // The sine is held at -1, so the sign survives the clamp.
    EXPECT_NEAR(fisheyeAngle(4, -3), -std::numbers::pi / 2, 1e-12);
}

TEST(LensModel, ChromaticAberrationTermsAndFlag) {
    LensCorrection l;
    l.caRed = 1;
    LensModel m = buildLensModel(l, 100, 100);
    // The setting is in percent: 1 gives a factor of 1.01 on the radius.
    EXPECT_NEAR(m.tcaRed[0], 1.01, 1e-7);
    EXPECT_TRUE(m.tcaActive);
    EXPECT_TRUE(m.anyActive);
    EXPECT_FALSE(m.geometryActive);

    l = LensCorrection{};
    l.caRed = 0.000001f;  // |c0 - 1| = 1e-8 is not above 1e-7
    EXPECT_FALSE(buildLensModel(l, 100, 100).tcaActive);

    // Profile terms scaled by the amount, then the manual term added on top.
    l = LensCorrection{};
    l.profOn = true;
    l.profTcaR[0] = 1.002f; l.profTcaR[1] = 0.001f; l.profTcaR[2] = -0.0004f;
    l.profCaAmt = 50;
    l.caRed = 0.1f;
    m = buildLensModel(l, 100, 100);
    EXPECT_NEAR(m.tcaRed[0], 1.001 + 0.001, 1e-7);
    EXPECT_NEAR(m.tcaRed[1], 0.0005, 1e-9);
    EXPECT_NEAR(m.tcaRed[2], -0.0002, 1e-9);
    // The settings above touch red alone, and blue must keep its neutral factor of 1.
    EXPECT_EQ(m.tcaBlue[0], 1);

    // Without the profile switched on its terms are ignored.
    l.profOn = false;
    // Clears the manual term, so that the profile terms still in the block are all that could turn
    // the flag on.
    l.caRed = 0;
    EXPECT_FALSE(buildLensModel(l, 100, 100).tcaActive);
}

TEST(LensModel, GreenIgnoresChromaticAberrationRedAndBlueScaleRadially) {
    LensCorrection l;
    l.caRed = 0.5f;
    l.caBlue = -0.3f;
    const LensModel m = buildLensModel(l, 300, 200);
    double u, v;
    // Channels are numbered 0 for red, 1 for green and 2 for blue.
    ASSERT_TRUE(m.outputToSource(0.9, 0.8, 1, u, v));
    EXPECT_NEAR(u, 0.9, 1e-12);
    EXPECT_NEAR(v, 0.8, 1e-12);
    ASSERT_TRUE(m.outputToSource(0.9, 0.8, 0, u, v));
    // The offset from the middle is scaled, not the position: 0.4 * 1.005 = 0.402. The same factor
    // on both axes keeps the shift radial.
    EXPECT_NEAR(u - 0.5, 0.4 * 1.005, 1e-9);
    EXPECT_NEAR(v - 0.5, 0.3 * 1.005, 1e-9);
    ASSERT_TRUE(m.outputToSource(0.9, 0.8, 2, u, v));
    EXPECT_NEAR(u - 0.5, 0.4 * 0.997, 1e-9);
}

TEST(LensModel, VignettingAndDefringeFlags) {
    LensCorrection l;
    l.vigAmount = -40;
    l.vigMidpoint = 150;
    LensModel m = buildLensModel(l, 100, 100);
    EXPECT_TRUE(m.vignetteActive);
    EXPECT_NEAR(m.vignetteAmount, -0.4, 1e-7);
    EXPECT_EQ(m.vignettePower, 8);
    l = LensCorrection{};
    l.profOn = true;
    l.profVig[1] = -0.3f;
    l.profVigAmt = 200;
    m = buildLensModel(l, 100, 100);
    // An amount of 200 doubles the profile's term.
    EXPECT_NEAR(m.vignetteProfile[1], -0.6, 1e-6);
    EXPECT_TRUE(m.vignetteActive);
    l = LensCorrection{};
    l.fringeGreen = 5;
    m = buildLensModel(l, 100, 100);
    // Defringing turns on the overall flag but not geometry, since it moves no pixels.
    EXPECT_TRUE(m.defringeActive);
    EXPECT_TRUE(m.anyActive);
    EXPECT_FALSE(m.geometryActive);
}

TEST(LensModel, PerspectiveFocalLengthSources) {
    LensCorrection l;
    // A 35 mm equivalent set in the block comes first. Without it the profile's focal length times
    // its crop factor is used, 35 * 1.5 = 52.5 below.
    l.focal35 = 50;
    EXPECT_NEAR(buildLensModel(l, 10, 10).perspectiveFocal, 50 / 21.6333, 1e-12);
    l.focal35 = 0;
    l.profOn = true;
    l.profFocal = 35;
    l.profCrop = 1.5f;
    EXPECT_NEAR(buildLensModel(l, 10, 10).perspectiveFocal, 52.5 / 21.6333, 1e-6);
    l.profCrop = 0;  // held at 0.1
    EXPECT_NEAR(buildLensModel(l, 10, 10).perspectiveFocal, 3.5 / 21.6333, 1e-6);
    l.profFocal = 0;  // no focal length known: 28 mm
    EXPECT_NEAR(buildLensModel(l, 10, 10).perspectiveFocal, 28 / 21.6333, 1e-12);
}

TEST(LensModel, ZeroAndTinyFocalLengthsNeverGiveNaN) {
    for (float focal : {0.0f, 1e-6f, -10.0f})
        for (float profFocal : {0.0f, 1e-7f}) {
            LensCorrection l;
            l.focal35 = focal;
            l.profOn = true;
            l.profFocal = profFocal;
            l.profCrop = 0;
            l.vertical = 30;
            l.horizontal = -20;
            l.rotate = 10;
            l.constrain = true;
            const LensModel m = buildLensModel(l, 3000, 2000);
            EXPECT_TRUE(allFinite(m)) << focal << " " << profFocal;
            double u = 0, v = 0;
            // The mapping may refuse a point at such extreme focal lengths, so the values are
            // checked only when it reports success.
            if (m.outputToSource(0.3, 0.6, 0, u, v)) { EXPECT_TRUE(std::isfinite(u) && std::isfinite(v)); }
        }
}

TEST(LensModel, ForwardAndInverseAgreeOverTheFrame) {
    for (const RoundTripCase& c : kRoundTrips) {
        LensCorrection l;
        c.setUp(l);
        const LensModel m = buildLensModel(l, 3000, 2000);
        EXPECT_TRUE(m.geometryActive) << c.name;
        int checked = 0, total = 0;
        // This gives 441 points including the edges and corners.
        for (int i = 0; i <= 20; ++i)
            for (int j = 0; j <= 20; ++j) {
                const double u = i / 20.0, v = j / 20.0;
                ++total;
                double su, sv, ou, ov;
                if (!m.outputToSource(u, v, 1, su, sv)) continue;
                // Points beyond the fold are held there and cannot come back.
                double x, y;
                // Repeats the first step of the mapping, from fractions to half diagonals and
                // through the perspective, to get the radius that the fold limit applies to.
                Homography::apply(m.outputToUndistorted, (u - 0.5) * m.width / m.halfDiagonal,
                                  (v - 0.5) * m.height / m.halfDiagonal, x, y);
                // The radius is taken from the distortion centre, which differs from the picture's
                // middle in the cases that set cx or cy.
                if (std::hypot(x - m.centreX, y - m.centreY) > m.foldRadius) continue;
                ASSERT_TRUE(m.sourceToOutput(su, sv, ou, ov)) << c.name << " at " << u << ", " << v;
                EXPECT_NEAR(ou, u, 1e-6) << c.name << " at " << u << ", " << v;
                EXPECT_NEAR(ov, v, 1e-6) << c.name << " at " << u << ", " << v;
                ++checked;
            }
        // Limits how many points the skips above may remove, since a mapping that refused them all
        // would otherwise pass. Here 396 of the 441 are required.
        EXPECT_GE(checked, total * 9 / 10) << c.name;

        // And from the source side: points inside the source picture.
        for (int i = 1; i < 10; ++i)
            for (int j = 1; j < 10; ++j) {
                const double u = i / 10.0, v = j / 10.0;
                double ou, ov, su, sv;
                if (!m.sourceToOutput(u, v, ou, ov)) continue;
                ASSERT_TRUE(m.outputToSource(ou, ov, 1, su, sv)) << c.name;
                EXPECT_NEAR(su, u, 1e-6) << c.name << " source " << u << ", " << v;
                EXPECT_NEAR(sv, v, 1e-6) << c.name << " source " << u << ", " << v;
            }
    }
}

TEST(LensModel, UndistortOfTheCentreIsTheCentre) {
    LensCorrection l;
    l.k1 = 0.3f;
    l.fisheye = 3;
    l.cx = 0.3f;
    l.cy = 0.6f;
    const LensModel m = buildLensModel(l, 3000, 2000);
    double x, y;
    // The radius is 0 here, so a ratio of radii cannot be formed. The centre must stay fixed even
    // when it is away from the middle of the picture.
    ASSERT_TRUE(m.undistortPoint(m.centreX, m.centreY, x, y));
    EXPECT_DOUBLE_EQ(x, m.centreX);
    EXPECT_DOUBLE_EQ(y, m.centreY);
}

TEST(LensModel, StrongBarrelFoldsAndIsHeldAtTheFold) {
    LensCorrection l;
    l.k1 = -0.2f;
    LensModel m = buildLensModel(l, 3000, 2000);
    EXPECT_NEAR(m.foldRadius, 1.258, 0.0011);
    EXPECT_FALSE(m.folds);  // the corners (radius 1) lie inside the fold
    // The radius map is still growing just inside the fold and held beyond it.
    double x1, y1, x2, y2;
    // Both points lie on one ray, so equal results mean that the radius is held at the fold and
    // does not shrink again.
    m.distortPoint(m.foldRadius + 0.5, 0, x1, y1);
    m.distortPoint(m.foldRadius, 0, x2, y2);
    EXPECT_DOUBLE_EQ(x1, x2);

    // At 0.6 the corners need a radius of about 1 / 0.6 = 1.67, which is beyond 1.258.
    l.scale = 0.6f;  // zoomed out: the output now needs radii beyond the fold
    m = buildLensModel(l, 3000, 2000);
    EXPECT_TRUE(m.folds);

    l.scale = 1;
    l.vertical = 10;
    l.constrain = true;
    m = buildLensModel(l, 3000, 2000);
    // A value below 1 shows that the automatic scale can also zoom out when the frame has room to
    // spare.
    EXPECT_NEAR(m.autoScale, 0.9963, 0.0005);
}

TEST(LensModel, ScaleIsHeldAboveZeroAndConstrainEnds) {
    LensCorrection l;
    l.scale = 0;
    LensModel m = buildLensModel(l, 300, 200);
    // A scale of 0 could not be inverted, so it is held at 0.01.
    EXPECT_DOUBLE_EQ(m.transformScale, 0.01);
    EXPECT_TRUE(m.geometryActive);

    // Already covered at 0.25: a strong zoom-in by the user.
    l.scale = 5;
    l.constrain = true;
    m = buildLensModel(l, 300, 200);
    EXPECT_EQ(m.autoScale, 0.25);
    // The automatic factor multiplies the user's scale: 5 * 0.25 = 1.25. The search goes no lower
    // than 0.25.
    EXPECT_DOUBLE_EQ(m.transformScale, 1.25);

    // Never covered even at 8: orthographic fisheye at its widest (the corners
    // need rays beyond 90 degrees), the user scale stays.
    l = LensCorrection{};
    l.fisheye = 4;
    l.fisheyeFov = 240;
    l.scale = 0.01f;
    l.constrain = true;
    m = buildLensModel(l, 300, 200);
    EXPECT_EQ(m.autoScale, 1);
    EXPECT_DOUBLE_EQ(m.transformScale, 0.01);
}

TEST(LensModel, AutomaticScaleKeepsTheFrameFilled) {
    for (const RoundTripCase& c : kRoundTrips) {
        LensCorrection l;
        c.setUp(l);
        l.constrain = true;
        // The scale is chosen while the model is built, so no further call is needed before
        // mapping.
        LensModel m = buildLensModel(l, 3000, 2000);
        // Every output point, edges and inside, comes from inside the source.
        for (int i = 0; i <= 64; ++i)
            for (int j = 0; j <= 64; ++j) {
                double su, sv;
                ASSERT_TRUE(m.outputToSource(i / 64.0, j / 64.0, 1, su, sv)) << c.name;
                // The margin of 0.0002 is a fraction of the picture's width or height and allows
                // for the limited precision of the search.
                EXPECT_GE(su, -0.0002) << c.name << " " << i << "," << j;
                EXPECT_LE(su, 1.0002) << c.name << " " << i << "," << j;
                EXPECT_GE(sv, -0.0002) << c.name << " " << i << "," << j;
                EXPECT_LE(sv, 1.0002) << c.name << " " << i << "," << j;
            }
        // And it is the smallest such zoom.
        LensModel probe = m;
        // Half a percent less zoom must uncover some part of the frame. It is tried on a copy, so
        // the model checked above stays as it was.
        EXPECT_FALSE(probe.coversOutput(m.autoScale * 0.995)) << c.name << " auto " << m.autoScale;
    }
}

TEST(LensModel, OffsetAndAspectMoveTheOutput) {
    LensCorrection l;
    l.offX = 10;
    l.aspect = 50;  // wider
    const LensModel m = buildLensModel(l, 400, 300);
    double u, v;
    // The source centre lands 10 % of the width to the right.
    ASSERT_TRUE(m.sourceToOutput(0.5, 0.5, u, v));
    EXPECT_NEAR(u, 0.6, 1e-12);
    EXPECT_NEAR(v, 0.5, 1e-12);
    ASSERT_TRUE(m.sourceToOutput(0.7, 0.7, u, v));
    // The distance from the middle, 0.2, grows by 1.5 to 0.3, and the offset of 0.1 is added,
    // which gives 0.9.
    EXPECT_NEAR(u, 0.6 + 0.2 * 1.5, 1e-12);
    EXPECT_NEAR(v, 0.7, 1e-12);
    l = LensCorrection{};
    // A negative aspect stretches the height by 1.5 and leaves the width alone, so it is not the
    // inverse of the positive setting.
    l.aspect = -50;  // taller
    ASSERT_TRUE(buildLensModel(l, 400, 300).sourceToOutput(0.7, 0.7, u, v));
    EXPECT_NEAR(u, 0.7, 1e-12);
    EXPECT_NEAR(v, 0.5 + 0.2 * 1.5, 1e-12);
}
