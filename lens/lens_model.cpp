/*
 * Maps points between the corrected output and the source picture, using numbers derived once from
 * the lens block. outputToSource applies the inverse homography, then distortPoint, then the red
 * or blue radius factor; sourceToOutput goes back through undistortPoint, which solves
 * distortPoint numerically, and the forward homography. buildLensModel has to set the coefficients
 * and the transform before findFoldRadius, which reads both to find the radius where distortPoint
 * must stop. With constrain on, it bisects coversOutput for a zoom, then sets the transform and
 * fold radius again.
 */
#include "lens/lens_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

}  // namespace

double fisheyeRadius(int kind, double angle) {
    switch (kind) {
    case kFisheyeEquidistant: return angle;
    case kFisheyeEquisolid: return 2 * std::sin(angle / 2);
    case kFisheyeStereographic: return 2 * std::tan(angle / 2);
    case kFisheyeOrthographic: return std::sin(angle);
    default: return std::tan(angle);
    }
}

// The clamps keep asin in its domain: a radius beyond the image circle gives the largest angle,
// 180 degrees for equisolid and 90 for orthographic.
double fisheyeAngle(int kind, double x) {
    switch (kind) {
    case kFisheyeEquidistant: return x;
    case kFisheyeEquisolid: return 2 * std::asin(std::clamp(x / 2, -1.0, 1.0));
    case kFisheyeStereographic: return 2 * std::atan(x / 2);
    case kFisheyeOrthographic: return std::asin(std::clamp(x, -1.0, 1.0));
    default: return std::atan(x);
    }
}

void LensModel::setTransform(double s) {
    // The offsets are not multiplied by s, so the shift in the output stays the same while the
    // constrain search tries different zooms.
    const Homography l{{s * aspectX, 0, offsetX, 0, s * aspectY, offsetY, 0, 0, 1}};
    undistortedToOutput = Homography::multiply(l, perspective);
    // Both directions are updated together; changing one alone would make outputToSource and
    // sourceToOutput disagree.
    outputToUndistorted = Homography::inverse(undistortedToOutput);
    transformScale = s;
}

void LensModel::distortPoint(double x, double y, double& outX, double& outY) const {
    double r = std::hypot(x, y);
    // Past the fold radius the mapping flattens or turns back and would repeat parts of the
    // picture, so the point is pulled along its ray to that radius.
    if (r > foldRadius) {
        x *= foldRadius / r;
        y *= foldRadius / r;
        r = foldRadius;
    }
    // A rectilinear ray at radius r is re-projected with the fisheye projection.
    if (fisheyeKind != kFisheyeNone && r > 1e-12) {
        // r / fisheyeFocal is the tangent of the ray's angle. The 1e-12 test avoids dividing by a
        // zero radius at the centre.
        const double r2 = fisheyeRadius(fisheyeKind, std::atan(r / fisheyeFocal)) * fisheyeFocal;
        x *= r2 / r;
        y *= r2 / r;
        r = r2;
    }
    const double s = 1 + r * (profilePoly[0] + r * (profilePoly[1] + r * (profilePoly[2] + r * profilePoly[3])));
    x *= s;
    y *= s;
    // The radius is taken again after the fisheye and profile steps, so k1 to k3 and the
    // tangential terms act on their result.
    const double r2 = x * x + y * y;
    const double q = 1 + r2 * (k1 + r2 * (k2 + r2 * k3));
    outX = x * q + 2 * p1 * x * y + p2 * (r2 + 2 * x * x);
    outY = y * q + p1 * (r2 + 2 * y * y) + 2 * p2 * x * y;
}

// Has to stay in step with the radial part of distortPoint, because findFoldRadius uses this curve
// to decide where that method clamps.
double LensModel::radialMap(double r) const {
    if (fisheyeKind != kFisheyeNone && r > 1e-12)
        r = fisheyeRadius(fisheyeKind, std::atan(r / fisheyeFocal)) * fisheyeFocal;
    const double s = (1 + r * (profilePoly[0] + r * (profilePoly[1] + r * (profilePoly[2] + r * profilePoly[3])))) * r;
    const double s2 = s * s;
    return s * (1 + s2 * (k1 + s2 * (k2 + s2 * k3)));
}

bool LensModel::undistortPoint(double x, double y, double& outX, double& outY) const {
    x -= centreX;
    y -= centreY;
    // The distorted point itself is the first guess, close enough for mild distortion. A fisheye
    // moves points much further, so its inverse projection gives a better start.
    double c = x, d = y;
    const double r = std::hypot(x, y);
    if (fisheyeKind != kFisheyeNone && r > 1e-12) {
        const double t = fisheyeAngle(fisheyeKind, r / fisheyeFocal);
        // Just below a right angle (about 1.5708), beyond which the tangent is huge or negative;
        // such points keep the plain guess.
        if (t < 1.5697963267948967) {
            c = x * fisheyeFocal * std::tan(t) / r;
            d = y * fisheyeFocal * std::tan(t) / r;
        }
    }
    for (int i = 0; i < 60; ++i) {
        double fx, fy;
        distortPoint(c, d, fx, fy);
        const double ex = fx - x, ey = fy - y;
        // Squared distance, so the loop stops at an error of 1e-11.
        if (ex * ex + ey * ey < 1e-22) break;
        // Step for forward differences: two more distortPoint calls per round give the 2x2
        // Jacobian.
        const double h = 1e-6;
        double ax, ay, bx, by;
        distortPoint(c + h, d, ax, ay);
        distortPoint(c, d + h, bx, by);
        const double j00 = (ax - fx) / h, j10 = (ay - fy) / h;  // d/dc
        const double j01 = (bx - fx) / h, j11 = (by - fy) / h;  // d/dd
        const double det = j00 * j11 - j01 * j10;
        // Written as a negated test so that a NaN determinant fails too.
        if (!(std::fabs(det) >= 1e-12)) return false;
        double dc = (ex * j11 - j01 * ey) / det;
        double dd = (j00 * ey - ex * j10) / det;
        // Hold the step so it cannot jump far across the centre.
        const double cap = 0.5 * std::hypot(c, d) + 0.25;
        const double len = std::hypot(dc, dd);
        // At radius 1 a step may be at most 0.75 long, and at the centre 0.25.
        if (len > cap) {
            dc *= cap / len;
            dd *= cap / len;
        }
        c -= dc;
        d -= dd;
    }
    double fx, fy;
    distortPoint(c, d, fx, fy);
    // The loop can end after 60 rounds without converging, so the result is checked again with a
    // looser limit. On failure outX and outY are left untouched.
    if (!(std::hypot(fx - x, fy - y) <= 1e-5)) return false;
    outX = c + centreX;
    outY = d + centreY;
    return true;
}

void LensModel::findFoldRadius() {
    // Effectively no limit; it also clears the value of an earlier search when the transform has
    // changed.
    foldRadius = 1000000;
    if (!distortionOn) {
        folds = false;
        return;
    }
    // The largest radius the output edges need.
    const double hx = width / 2 / halfDiagonal, hy = height / 2 / halfDiagonal;
    double e = 0;
    // Nine positions from -1 to 1 along each of the four edges. A point the homography cannot map
    // is skipped.
    for (int i = 0; i <= 8; ++i) {
        const double g = i * 0.25 - 1;
        const double pts[4][2] = {{g * hx, -hy}, {g * hx, hy}, {-hx, g * hy}, {hx, g * hy}};
        for (const auto& p : pts) {
            double ux, uy;
            if (!Homography::apply(outputToUndistorted, p[0], p[1], ux, uy)) continue;
            e = std::max(e, std::hypot(ux - centreX, uy - centreY));
        }
    }
    // Near a perspective horizon the needed radius can grow without bound. The cap holds the
    // search below to a radius of 80, or 40000 steps.
    const double need = std::min(e, 50.0);
    const double limit = std::max(1.0, need) * 1.6;
    // Slope of the curve at the centre. The mapping counts as folding once its local slope falls
    // below 5% of this, a little before it turns back.
    const double g0 = radialMap(0.0001) / 0.0001;
    const double threshold = std::max(0.001, g0) * 0.05;
    double previous = 0;
    for (int i = 1;; ++i) {
        const double h = i * 0.002;
        if (h > limit) break;
        const double value = radialMap(h);
        if ((value - previous) / 0.002 < threshold) {
            // Goes back one step, to the last radius that passed. With k1 = -0.2 alone the slope
            // is 1 - 0.6 r^2, which reaches 0.05 near r = 1.258. The floor of one step keeps the
            // radius above zero.
            foldRadius = std::max(0.002, h - 0.002);
            break;
        }
        previous = value;
    }
    folds = need > foldRadius;
}

bool LensModel::coversOutput(double factor) {
    // The tried factor stays in the model afterwards, so the caller has to set the final transform
    // itself.
    setTransform(factor * userScale);
    for (int edge = 0; edge < 4; ++edge)
        for (int i = 0; i <= 32; ++i) {
            const double t = i / 32.0;
            // Edges 0 and 1 are top and bottom, 2 and 3 left and right; t runs along each in 33
            // points.
            const double u = edge == 2 ? 0 : edge == 3 ? 1 : t;
            const double v = edge == 0 ? 0 : edge == 1 ? 1 : t;
            double x, y;
            if (!Homography::apply(outputToUndistorted, (u - 0.5) * width / halfDiagonal,
                                   (v - 0.5) * height / halfDiagonal, x, y))
                return false;
            x -= centreX;
            y -= centreY;
            // Tested before distortPoint, whose clamp would otherwise bring the point back and
            // could make it look covered.
            if (std::hypot(x, y) > foldRadius) return false;
            double dx, dy;
            distortPoint(x, y, dx, dy);
            const double su = (dx + centreX) * halfDiagonal / width + 0.5;
            const double sv = (dy + centreY) * halfDiagonal / height + 0.5;
            // The small tolerance lets an unchanged picture pass, as its edges land on 0 and 1
            // give or take rounding. The negated form makes NaN count as uncovered.
            if (!(su >= -0.0001 && su <= 1.0001 && sv >= -0.0001 && sv <= 1.0001)) return false;
        }
    return true;
}

bool LensModel::outputToSource(double u, double v, int channel, double& outU, double& outV) const {
    double x, y;
    if (!Homography::apply(outputToUndistorted, (u - 0.5) * width / halfDiagonal, (v - 0.5) * height / halfDiagonal,
                           x, y))
        return false;
    // Writing into x and y is fine here, since distortPoint takes its inputs by value.
    distortPoint(x - centreX, y - centreY, x, y);
    // Green is the reference channel and keeps the distorted position; red and blue are scaled
    // about the distortion centre.
    if (channel == 0 || channel == 2) {
        const auto& c = channel == 0 ? tcaRed : tcaBlue;
        const double r = std::hypot(x, y);
        const double s = c[0] + r * (c[1] + r * c[2]);
        x *= s;
        y *= s;
    }
    outU = (x + centreX) * halfDiagonal / width + 0.5;
    outV = (y + centreY) * halfDiagonal / height + 0.5;
    return true;
}

// No channel factor is undone, so this is the inverse for green. undistortPoint subtracts and adds
// the centre itself, unlike distortPoint.
bool LensModel::sourceToOutput(double u, double v, double& outU, double& outV) const {
    double x, y, ox, oy;
    if (!undistortPoint((u - 0.5) * width / halfDiagonal, (v - 0.5) * height / halfDiagonal, x, y)) return false;
    if (!Homography::apply(undistortedToOutput, x, y, ox, oy)) return false;
    outU = ox * halfDiagonal / width + 0.5;
    outV = oy * halfDiagonal / height + 0.5;
    return true;
}

bool LensModel::applyHomography(double x, double y, double& outX, double& outY) const {
    return Homography::apply(undistortedToOutput, x, y, outX, outY);
}

LensModel buildLensModel(const LensCorrection& lens, double width, double height) {
    LensModel m;
    // NaN sizes count as 1 too.
    m.width = width >= 1 ? width : 1;
    m.height = height >= 1 ? height : 1;
    // For 6000 x 4000 pixels this is about 3605.6, which puts the right edge at x = 0.832.
    m.halfDiagonal = std::sqrt(m.width * m.width + m.height * m.height) / 2;
    m.centreX = (lens.cx - 0.5) * m.width / m.halfDiagonal;
    m.centreY = (lens.cy - 0.5) * m.height / m.halfDiagonal;

    if (lens.profOn) {
        for (int i = 0; i < 4; ++i) m.profilePoly[i] = static_cast<double>(lens.profDist[i]) * lens.profDistAmt / 100;
        const double c = lens.profCaAmt / 100.0;
        // The constant term is blended around 1, not 0, so that amount 0 means no change: 1.002 at
        // 50 percent becomes 1.001.
        m.tcaRed = {(lens.profTcaR[0] - 1.0) * c + 1, lens.profTcaR[1] * c, lens.profTcaR[2] * c};
        m.tcaBlue = {(lens.profTcaB[0] - 1.0) * c + 1, lens.profTcaB[1] * c, lens.profTcaB[2] * c};
        for (int i = 0; i < 3; ++i) m.vignetteProfile[i] = static_cast<double>(lens.profVig[i]) * lens.profVigAmt / 100;
    }
    // The manual shift is added on top of the profile and also works with the profile off; a value
    // of 1 widens the radius factor by 0.01.
    m.tcaRed[0] += lens.caRed * 0.01;
    m.tcaBlue[0] += lens.caBlue * 0.01;

    m.k1 = lens.k1;
    m.k2 = lens.k2;
    m.k3 = lens.k3;
    m.p1 = lens.p1;
    m.p2 = lens.p2;

    m.fisheyeKind = static_cast<FisheyeProjection>(std::clamp(lens.fisheye, 0, 4));
    if (m.fisheyeKind != kFisheyeNone) {
        // The focal is chosen so that radius 1, the picture corner, sees half the field of view:
        // equidistant at 180 degrees gives 1 / 1.5708, about 0.637.
        const double fov = std::clamp(static_cast<double>(lens.fisheyeFov), 60.0, 360.0);
        const double t = fov / 2 * kDeg;
        double e = t;
        // The caps keep each projection where it still rises and stays finite: stereographic grows
        // without bound towards a half angle of 180 degrees, and orthographic falls again after
        // 90. Equidistant uses t itself.
        switch (m.fisheyeKind) {
        case kFisheyeEquisolid: e = 2 * std::sin(std::min(t, 179 * kDeg) / 2); break;
        case kFisheyeStereographic: e = 2 * std::tan(std::min(t, 170 * kDeg) / 2); break;
        case kFisheyeOrthographic: e = std::sin(std::min(t, 89.5 * kDeg)); break;
        default: break;
        }
        m.fisheyeFocal = 1 / std::max(0.001, e);
    }

    m.vignetteAmount = lens.vigAmount / 100.0;
    // Runs from 2 to 8; a midpoint of 50 gives 5.
    m.vignettePower = 2 + 6 * std::clamp(lens.vigMidpoint / 100.0, 0.0, 1.0);

    if (m.fisheyeKind != kFisheyeNone) {
        m.perspectiveFocal = m.fisheyeFocal;
        // A fisheye counts as distortion even with all coefficients zero, so the fold search runs
        // for it.
        m.distortionOn = true;
    } else {
        double focal35 = kDefaultFocal35Mm;
        if (lens.focal35 > 0)
            focal35 = lens.focal35;
        else if (lens.profOn && lens.profFocal > 0)
            focal35 = std::max(0.1, static_cast<double>(lens.profCrop)) * lens.profFocal;
        // In half-diagonal units: a 50 mm profile focal at crop 1.5 counts as 75 mm and gives
        // about 3.47.
        m.perspectiveFocal = focal35 / kFullFrameHalfDiagonalMm;
        m.distortionOn = m.k1 != 0 || m.k2 != 0 || m.k3 != 0 || m.p1 != 0 || m.p2 != 0;
        for (double a : m.profilePoly) m.distortionOn = m.distortionOn || a != 0;
    }

    m.geometryActive = m.distortionOn || lens.vertical != 0 || lens.horizontal != 0 || lens.rotate != 0 ||
                       lens.aspect != 0 || lens.scale != 1 || lens.offX != 0 || lens.offY != 0;
    // The tolerance ignores rounding in the constant terms, which are computed around 1.
    m.tcaActive = std::fabs(m.tcaRed[0] - 1) > 1e-7 || std::fabs(m.tcaBlue[0] - 1) > 1e-7 || m.tcaRed[1] != 0 ||
                  m.tcaRed[2] != 0 || m.tcaBlue[1] != 0 || m.tcaBlue[2] != 0;
    m.vignetteActive = m.vignetteAmount != 0;
    for (double v : m.vignetteProfile) m.vignetteActive = m.vignetteActive || v != 0;
    m.defringeActive = lens.fringePurple > 0 || lens.fringeGreen > 0;
    m.anyActive = m.geometryActive || m.tcaActive || m.vignetteActive || m.defringeActive;

    m.perspective = perspectiveHomography(lens.vertical, lens.horizontal, lens.rotate, m.perspectiveFocal);
    const double a = lens.aspect;
    // One axis is stretched and the other left at 1: 20 gives aspectX 1.2, and -20 gives aspectY
    // 1.2.
    m.aspectX = a > 0 ? 1 + a / 100 : 1;
    m.aspectY = a < 0 ? 1 - a / 100 : 1;
    m.offsetX = lens.offX / 100.0 * m.width / m.halfDiagonal;
    m.offsetY = lens.offY / 100.0 * m.height / m.halfDiagonal;

    // The floor keeps a zero or negative scale from making the matrix singular or mirrored.
    m.userScale = std::max(0.01, static_cast<double>(lens.scale));
    m.setTransform(m.userScale);
    m.findFoldRadius();

    if (lens.constrain && m.geometryActive) {
        double n;
        // If the smallest zoom already covers the frame, the search has nothing to narrow and
        // takes that end of its range.
        if (m.coversOutput(0.25)) {
            n = 0.25;
        } else if (!m.coversOutput(8)) {
            n = 1;  // no zoom fills the frame: the user scale stays
        } else {
            double lo = 0.25, hi = 8;
            // Throughout, hi covers the frame and lo does not. Forty halvings shrink the 7.75
            // range to about 7e-12, and hi is taken because it is the side that passed.
            for (int i = 0; i < 40; ++i) {
                const double mid = (lo + hi) / 2;
                if (m.coversOutput(mid))
                    hi = mid;
                else
                    lo = mid;
            }
            n = hi;
        }
        m.autoScale = n;
        // coversOutput leaves the last tried zoom in the transform, so the chosen one is set
        // again. The radius the edges need changes with it, hence the second fold search.
        m.setTransform(n * m.userScale);
        m.findFoldRadius();
    }
    return m;
}
