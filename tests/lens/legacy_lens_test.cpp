/*
 * Checks the conversion of older distortion settings into the current lens model, and the older
 * point mapping itself. Upgrading rescales the coefficients, turns the roll from radians into
 * degrees and replaces each keystone by the tilt angle with the same ratio between opposite edges.
 * measureKeystone gives that ratio for an angle, so it serves as the check on keystoneToAngle.
 * legacyDistortPoint works in place on picture coordinates from 0 to 1.
 */
#include "lens/legacy_lens.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

TEST(LegacyLens, DistortionCoefficientsMoveToHalfDiagonalUnits) {
    LegacyDistortion old;
    old.k1 = 0.1f;
    old.k2 = -0.05f;
    old.k3 = 0.01f;
    old.p1 = 0.02f;
    old.p2 = -0.03f;
    old.scale = 1.2f;
    old.cx = 0.45f;
    old.cy = 0.55f;
    old.perspRoll = 0.1f;
    LensCorrection lens;
    lens.fringeGreen = 7;  // untouched
    upgradeLegacyDistortion(old, lens);
    // In the older units a corner lies at radius sqrt(2), in the new ones at 1. So r^2 doubles,
    // and k1, k2 and k3 grow by 2, 4 and 8, while p1 and p2 take a single sqrt(2).
    EXPECT_FLOAT_EQ(lens.k1, 0.2f);
    EXPECT_FLOAT_EQ(lens.k2, -0.2f);
    EXPECT_FLOAT_EQ(lens.k3, 0.08f);
    EXPECT_FLOAT_EQ(lens.p1, 0.02f * std::sqrt(2.0f));
    EXPECT_FLOAT_EQ(lens.p2, -0.03f * std::sqrt(2.0f));
    EXPECT_FLOAT_EQ(lens.scale, 1.2f);
    EXPECT_FLOAT_EQ(lens.cx, 0.45f);
    EXPECT_FLOAT_EQ(lens.cy, 0.55f);
    EXPECT_NEAR(lens.rotate, 0.1 * 180 / std::numbers::pi, 1e-4);
    EXPECT_EQ(lens.vertical, 0);
    EXPECT_EQ(lens.horizontal, 0);
    EXPECT_EQ(lens.fringeGreen, 7);
}

TEST(LegacyLens, ScaleIsKeptOnlyWithDistortion) {
    LegacyDistortion old;
    old.scale = 1.2f;
    LensCorrection lens;
    upgradeLegacyDistortion(old, lens);
    EXPECT_EQ(lens.scale, 1);
    // The same lens is upgraded again, so the second call must replace the scale of 1 left by the
    // first.
    old.k1 = 0.1f;
    upgradeLegacyDistortion(old, lens);
    EXPECT_FLOAT_EQ(lens.scale, 1.2f);
    EXPECT_FLOAT_EQ(lens.k1, 0.2f);
}

TEST(LegacyLens, KeystoneBecomesTheAngleWithTheSameEdgeRatio) {
    for (bool vertical : {true, false})
        for (float key : {-0.4f, -0.1f, 0.02f, 0.15f, 0.3f}) {
            const float angle = keystoneToAngle(vertical, key);
            EXPECT_TRUE(std::isfinite(angle));
            EXPECT_GT(std::fabs(angle), 0);
            // The older factor is 1 + key x offset, with offsets of -0.5 and 0.5 at the two edges.
            // A key of 0.3 gives 0.85 / 1.15, about 0.739.
            const double target = (1 - key / 2.0) / (1 + key / 2.0);
            EXPECT_NEAR(measureKeystone(vertical, angle), target, 1e-5) << vertical << " " << key;
        }
    // Opposite keystones give opposite angles.
    EXPECT_NEAR(keystoneToAngle(true, 0.2f), -keystoneToAngle(true, -0.2f), 1e-3);
    // No tilt, no difference between the edges.
    EXPECT_NEAR(measureKeystone(true, 0), 1, 1e-12);
    EXPECT_NEAR(measureKeystone(false, 0), 1, 1e-12);
}

TEST(LegacyLens, TinyKeystoneIsZeroAndUnreachableOnesEndAtTheLimit) {
    EXPECT_EQ(keystoneToAngle(true, 0.000001f), 0);
    EXPECT_EQ(keystoneToAngle(false, -0.000009f), 0);
    for (bool vertical : {true, false})
        for (float key : {1.9f, -1.9f}) {
            // A key of 1.9 asks for a ratio of 0.05 / 1.95, about 0.026, beyond what the tilt
            // range reaches, so the angle stops at 45 degrees. Its sign follows the key.
            const float angle = keystoneToAngle(vertical, key);
            EXPECT_NEAR(std::fabs(angle), 45, 1e-4) << vertical << " " << key;
        }
}

TEST(LegacyLens, UpgradedKeystoneFillsTheTiltFields) {
    LegacyDistortion old;
    old.perspKeyV = 0.2f;
    old.perspKeyH = -0.1f;
    LensCorrection lens;
    upgradeLegacyDistortion(old, lens);
    EXPECT_FLOAT_EQ(lens.vertical, keystoneToAngle(true, 0.2f));
    EXPECT_FLOAT_EQ(lens.horizontal, keystoneToAngle(false, -0.1f));
    // Without these, two zeros would also pass the comparisons above.
    EXPECT_NE(lens.vertical, 0);
    EXPECT_NE(lens.horizontal, 0);
}

TEST(LegacyLens, PointsMoveThroughTheOlderModel) {
    struct Case {
        const char* name;
        LegacyDistortion old;
        float u, v, wantU, wantV;
    };
    LegacyDistortion none;
    LegacyDistortion keyUp;  // factor 1 + 20 x 0.45 = 10, held at 5
    keyUp.perspKeyV = 20;
    LegacyDistortion keyDown;  // factor 1 - 4 x 0.5 = -1, held at 0.2
    keyDown.perspKeyV = -4;
    LegacyDistortion roll;
    // A quarter turn takes the offset (0.2, 0) to (0, -0.2), which is up on screen.
    roll.perspRoll = static_cast<float>(std::numbers::pi / 2);
    LegacyDistortion barrel;
    barrel.k1 = -0.1f;
    LegacyDistortion strong;
    strong.k1 = 3;
    const float x = 0.5f, y = 0.25f;  // X = 0, Y = -0.5 relative to the centre in the older units
    // The offset of -0.5 shrinks by q = 0.975, and halving it returns to picture units: v = 0.5 -
    // 0.24375 = 0.25625.
    const float q = 1 + -0.1f * 0.25f;  // r2 = 0.25
    const Case cases[] = {
        {"nothing", none, 1.3f, -0.2f, 1.3f, -0.2f},  // unchanged, even outside the picture
        {"keystone held at 5", keyUp, 0.5f, 0.95f, 0.5f, 0.5f + 5 * 0.45f},
        {"keystone held at 0.2", keyDown, 0.5f, 1.0f, 0.5f, 0.5f + 0.2f * 0.5f},
        {"roll", roll, 0.7f, 0.5f, 0.5f, 0.3f},
        {"barrel", barrel, x, y, 0.5f, 0.5f - 0.5f * q / 2},
        {"clamped", strong, 0.95f, 0.05f, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        // Only distortion brings the clamp to 0..1: the keystone held at 5 ends at v = 2.75, while
        // k1 = 3 would push u to about 3.14 and is held at 1.
        float u = c.u, v = c.v;
        legacyDistortPoint(c.old, u, v);
        EXPECT_NEAR(u, c.wantU, 1e-6) << c.name;
        EXPECT_NEAR(v, c.wantV, 1e-6) << c.name;
    }
}

TEST(LegacyLens, WithDistortionPointsStayInsideThePicture) {
    LegacyDistortion old;
    old.k1 = 0.8f;
    old.p1 = 0.1f;
    old.scale = 0.3f;
    old.perspKeyH = 3;
    for (float u = -0.5f; u <= 1.5f; u += 0.1f)
        for (float v = -0.5f; v <= 1.5f; v += 0.1f) {
            float a = u, b = v;
            legacyDistortPoint(old, a, b);
            // The inputs start half a picture outside, so the bounds hold for outside points too.
            // A NaN would fail here as well.
            EXPECT_GE(a, 0);
            EXPECT_LE(a, 1);
            EXPECT_GE(b, 0);
            EXPECT_LE(b, 1);
        }
}
