/*
 * Converts older lens settings into the current block and still evaluates the older model for
 * single points. Coefficients convert by fixed factors, but keystone factors have no direct
 * formula here: keystoneToAngle searches for the angle at which measureKeystone, running the
 * current lens model, reports the same ratio of opposite edges.
 */
#include "lens/legacy_lens.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "lens/lens_model.h"

namespace {

// Absolute values keep coefficients of opposite sign from cancelling out and looking like no
// distortion.
float absSum(const LegacyDistortion& l) {
    return std::fabs(l.k1) + std::fabs(l.k2) + std::fabs(l.k3) + std::fabs(l.p1) + std::fabs(l.p2);
}

}  // namespace

void upgradeLegacyDistortion(const LegacyDistortion& legacy, LensCorrection& lens) {
    // The older model measured radii in half-width units of each axis (2 (u - cx));
    // the current one in half diagonals.
    lens.k1 = 2 * legacy.k1;
    // With a centred optical axis the older squared radius at a corner is 1 + 1 = 2 where the
    // current one is 1, so the factors for its first, second and third power are 2, 4 and 8.
    lens.k2 = 4 * legacy.k2;
    lens.k3 = 8 * legacy.k3;
    lens.p1 = static_cast<float>(std::numbers::sqrt2 * legacy.p1);
    lens.p2 = static_cast<float>(std::numbers::sqrt2 * legacy.p2);
    // legacyDistortPoint applies the scale only together with coefficients, so without them the
    // stored scale had no effect and must not gain one here.
    lens.scale = absSum(legacy) > 0.0001f ? legacy.scale : 1.0f;
    lens.cx = legacy.cx;
    lens.cy = legacy.cy;
    lens.rotate = static_cast<float>(legacy.perspRoll * 180.0 / std::numbers::pi);
    lens.vertical = keystoneToAngle(true, legacy.perspKeyV);
    lens.horizontal = keystoneToAngle(false, legacy.perspKeyH);
}

double measureKeystone(bool vertical, double angle) {
    LensCorrection lens;
    lens.focal35 = 28;
    (vertical ? lens.vertical : lens.horizontal) = static_cast<float>(angle);
    const LensModel m = buildLensModel(lens, 1.5, 1);
    const double ax = m.width / m.halfDiagonal, ay = m.height / m.halfDiagonal;
    // Normalised source coordinate (u for vertical, v for horizontal) of an output point.
    auto source = [&](double x, double y) {
        double ux = 0, uy = 0, dx, dy;
        // Follows an output point back to the source: perspective first, then distortion around
        // the optical centre.
        Homography::apply(m.outputToUndistorted, x, y, ux, uy);
        m.distortPoint(ux - m.centreX, uy - m.centreY, dx, dy);
        return vertical ? (dx + m.centreX) / ax + 0.5 : (dy + m.centreY) / ay + 0.5;
    };
    double a, b;
    if (vertical) {
        // Compares the source width covered by the middle half of the top edge with that of the
        // bottom edge; y points down, so -0.5 * ay is the top.
        a = source(0.25 * ax, -0.5 * ay) - source(-0.25 * ax, -0.5 * ay);
        b = source(0.25 * ax, 0.5 * ay) - source(-0.25 * ax, 0.5 * ay);
    } else {
        a = source(-0.5 * ax, 0.25 * ay) - source(-0.5 * ax, -0.25 * ay);
        b = source(0.5 * ax, 0.25 * ay) - source(0.5 * ax, -0.25 * ay);
    }
    return a / std::max(1e-9, b);
}

float keystoneToAngle(bool vertical, float keystone) {
    if (std::fabs(keystone) < 0.00001f) return 0;
    const double h = keystone / 2.0;
    // The older factor 1 + key * y is 1 - h at one edge and 1 + h at the opposite one. A keystone
    // of 0.2 gives 0.9 / 1.1, about 0.818.
    const double target = (1 - h) / (1 + h);
    double lo = -45, hi = 45;
    // Remembering the sign at the low end lets the bisection work whether the ratio rises or falls
    // with the angle.
    const bool lowNegative = measureKeystone(vertical, lo) - target < 0;
    for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2;
        if ((measureKeystone(vertical, mid) - target < 0) != lowNegative)
            hi = mid;
        else
            lo = mid;
    }
    return static_cast<float>((lo + hi) / 2);
}

void legacyDistortPoint(const LegacyDistortion& l, float& u, float& v) {
    if (std::fabs(l.perspRoll) + std::fabs(l.perspKeyV) + std::fabs(l.perspKeyH) > 0.0001f) {
        const float c = std::cos(-l.perspRoll), s = std::sin(-l.perspRoll);
        const float x = u - 0.5f, y = v - 0.5f;
        const float xr = c * x - s * y, yr = s * x + c * y;
        // The size factor grows linearly across the rotated picture; the limits keep it from
        // reaching zero or turning negative.
        const float f = std::clamp(1 + l.perspKeyV * yr + l.perspKeyH * xr, 0.2f, 5.0f);
        u = f * xr + 0.5f;
        v = f * yr + 0.5f;
    }
    if (absSum(l) > 0.0001f) {
        const float X = 2 * (u - l.cx), Y = 2 * (v - l.cy);
        const float r2 = X * X + Y * Y;
        const float q = 1 + l.k1 * r2 + l.k2 * r2 * r2 + l.k3 * r2 * r2 * r2;
        const float s = std::max(0.01f, l.scale);
        // X and Y were doubled offsets, so dividing by 2 * s returns to picture units and applies
        // the scale together.
        u = std::clamp(((2 * X * X + r2) * l.p2 + 2 * l.p1 * X * Y + X * q) / (2 * s) + l.cx, 0.0f, 1.0f);
        v = std::clamp(((2 * Y * Y + r2) * l.p1 + 2 * l.p2 * X * Y + Y * q) / (2 * s) + l.cy, 0.0f, 1.0f);
    }
}
