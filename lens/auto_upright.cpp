/*
 * Finds the angles by robust least squares: autoUpright undistorts the lines into a Solver, sorts
 * them into vertical and horizontal, and picks the free angles from the mode and the counts. Four
 * stages of damped Gauss-Newton steps follow, in which residuals measures how far each mapped line
 * is off its axis, gaussJordan solves for a step, and cost decides whether it is kept. classify
 * must run before residuals or cost, which read its classes, and focal and lambda must be set
 * before cost.
 */
#include "lens/auto_upright.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "lens/homography.h"
#include "lens/lens_model.h"

namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;
constexpr double kAxisTolerance = 0.5;  // sin(30 degrees)

struct UndistortedSegment {
    double x1, y1, x2, y2;
    double weight;
    int orientation;
};

using Angles = std::array<double, 3>;  // vertical, horizontal, rotate

// The mapped unit direction of a segment; false when an end lies behind the
// camera plane or the mapped segment has no length.
bool mappedDirection(const Homography& h, const UndistortedSegment& s, double& dx, double& dy) {
    double ax, ay, bx, by;
    if (!Homography::apply(h, s.x1, s.y1, ax, ay) || !Homography::apply(h, s.x2, s.y2, bx, by)) return false;
    const double len = std::hypot(bx - ax, by - ay);
    // Written as a negation so that a NaN length fails too.
    if (!(len >= 1e-12)) return false;
    dx = (bx - ax) / len;
    dy = (by - ay) / len;
    return true;
}

struct Solver {
    std::vector<UndistortedSegment> segments;
    std::vector<int> classes;  // 0 ignored, 1 vertical, 2 horizontal
    double focal = 1;
    double lambda = 0;

    void classify(const Angles& p, bool guided) {
        classes.assign(segments.size(), 0);
        const Homography h = perspectiveHomography(p[0], p[1], p[2], focal);
        for (size_t i = 0; i < segments.size(); ++i) {
            if (guided) {
                // A guide keeps the class it was given, however far it leans.
                classes[i] = segments[i].orientation;
                continue;
            }
            double dx, dy;
            if (!mappedDirection(h, segments[i], dx, dy)) continue;
            if (std::fabs(dx) < kAxisTolerance)
                classes[i] = 1;
            else if (std::fabs(dy) < kAxisTolerance)
                classes[i] = 2;
        }
    }

    void residuals(const Angles& p, std::vector<double>& r) const {
        r.assign(segments.size(), 0.0);
        const Homography h = perspectiveHomography(p[0], p[1], p[2], focal);
        for (size_t i = 0; i < segments.size(); ++i) {
            if (classes[i] == 0) continue;
            double dx, dy;
            // A line that cannot be mapped costs as much as one at right angles to its axis, so
            // the search gains nothing by tilting it out of view.
            if (!mappedDirection(h, segments[i], dx, dy))
                r[i] = 1;
            else
                r[i] = classes[i] == 1 ? dx : dy;
        }
    }

    double cost(const Angles& p, double sigma, std::vector<double>& r) const {
        residuals(p, r);
        double c = 0;
        // Near zero each term is close to weight * r * r, but it grows only with the logarithm for
        // outliers: with sigma 0.2 and weight 1, r = 1 costs 0.13 instead of 1.
        for (size_t i = 0; i < segments.size(); ++i)
            if (classes[i] != 0) c += sigma * sigma * segments[i].weight * std::log(1 + (r[i] / sigma) * (r[i] / sigma));
        // Only the tilts are held towards zero; rotation is free of this pull.
        const double v = p[0] * kDegToRad, hz = p[1] * kDegToRad;
        return c + lambda * (hz * hz + v * v);
    }
};

// Solves a x = b (n <= 3) by Gauss-Jordan elimination with partial pivoting;
// false when a pivot falls below 1e-18.
bool gaussJordan(std::array<std::array<double, 3>, 3> a, std::array<double, 3> b, int n, std::array<double, 3>& x) {
    for (int col = 0; col < n; ++col) {
        int pivot = col;
        for (int row = col + 1; row < n; ++row)
            if (std::fabs(a[row][col]) > std::fabs(a[pivot][col])) pivot = row;
        if (!(std::fabs(a[pivot][col]) >= 1e-18)) return false;
        std::swap(a[pivot], a[col]);
        std::swap(b[pivot], b[col]);
        // Clears the column above the pivot as well as below, so no back substitution is needed.
        for (int row = 0; row < n; ++row) {
            if (row == col) continue;
            const double f = a[row][col] / a[col][col];
            for (int k = col; k < n; ++k) a[row][k] -= f * a[col][k];
            b[row] -= f * b[col];
        }
    }
    for (int i = 0; i < n; ++i) x[i] = b[i] / a[i][i];
    return true;
}

}  // namespace

bool autoUpright(const LensCorrection& lens, double width, double height, const std::vector<LineSegment>& segments,
                 int mode, float& vertical, float& horizontal, float& rotate, std::string* message) {
    auto fail = [&](const char* text) {
        if (message) *message = text;
        return false;
    };
    const LensModel model = buildLensModel(lens, width, height);
    const double sx = model.width / model.halfDiagonal, sy = model.height / model.halfDiagonal;

    Solver solver;
    solver.focal = model.perspectiveFocal;
    for (const LineSegment& s : segments) {
        UndistortedSegment u;
        if (!model.undistortPoint((s.x1 - 0.5) * sx, (s.y1 - 0.5) * sy, u.x1, u.y1) ||
            !model.undistortPoint((s.x2 - 0.5) * sx, (s.y2 - 0.5) * sy, u.x2, u.y2))
            continue;
        const double len = std::hypot(u.x2 - u.x1, u.y2 - u.y1);
        if (!(len >= 0.0001)) continue;
        // Without a positive weight of its own a line counts by its length.
        u.weight = s.weight > 0 ? s.weight : len;
        u.orientation = s.orientation;
        solver.segments.push_back(u);
    }
    if (solver.segments.empty()) return fail("No usable lines");

    const bool guided = mode == kUprightGuided;
    Angles p{0, 0, 0};
    solver.classify(p, guided);
    // Counted once, at zero angles; later stages may reclassify lines, but the free angles, lambda
    // and the final message keep these totals.
    int nV = 0, nH = 0;
    double wV = 0, wH = 0;
    for (size_t i = 0; i < solver.segments.size(); ++i) {
        if (solver.classes[i] == 1) {
            ++nV;
            wV += solver.segments[i].weight;
        } else if (solver.classes[i] == 2) {
            ++nH;
            wH += solver.segments[i].weight;
        }
    }
    if (nV + nH == 0) return fail("No vertical or horizontal lines found");

    // A tilt needs two lines, as rotation alone can straighten one.
    bool freeV = false, freeH = false;
    double lambdaFactor = 1e-7;
    switch (mode) {
    case kUprightAuto:
        freeV = nV >= 2;
        // With wV = 10, horizontals weighing 1.2 in all leave the horizontal tilt at 0.
        freeH = nH >= 2 && wH > 0.15 * wV;
        lambdaFactor = 0.004;
        break;
    case kUprightVertical: freeV = nV >= 2; break;
    case kUprightFull:
    case kUprightGuided:
        freeV = nV >= 2;
        freeH = nH >= 2;
        break;
    default: break;  // LEVEL (and OFF): rotation only
    }
    solver.lambda = (wV + wH) * lambdaFactor;
    // Column k of the solve stands for angle freeAngles[k]; an angle not listed stays at 0.
    std::vector<int> freeAngles;
    if (freeV) freeAngles.push_back(0);
    if (freeH) freeAngles.push_back(1);
    freeAngles.push_back(2);
    const int nf = static_cast<int>(freeAngles.size());
    // The angles are in degrees but cost squares radians, hence the factor twice.
    const double reg = solver.lambda * kDegToRad * kDegToRad;

    const size_t count = solver.segments.size();
    std::vector<double> r, rStep, rTrial;
    std::vector<std::array<double, 3>> jac(count);
    // The wide first sigma lets distant lines pull; the narrower ones then play down outliers.
    const double sigmas[4] = {0.2, 0.08, 0.035, 0.035};
    for (int stage = 0; stage < 4; ++stage) {
        const double sigma = sigmas[stage];
        if (stage > 0 && !guided) solver.classify(p, false);
        double mu = 0.001;
        for (int iter = 0; iter < 40; ++iter) {
            const double c0 = solver.cost(p, sigma, r);
            for (int k = 0; k < nf; ++k) {
                Angles q = p;
                // Forward difference of 0.001 degrees against r, which cost has just filled at p.
                q[freeAngles[k]] += 0.001;
                solver.residuals(q, rStep);
                for (size_t i = 0; i < count; ++i) jac[i][k] = (rStep[i] - r[i]) / 0.001;
            }
            std::array<std::array<double, 3>, 3> a{};
            std::array<double, 3> g{};
            for (size_t i = 0; i < count; ++i) {
                if (solver.classes[i] == 0) continue;
                // A residual equal to sigma halves the line's weight; one of three sigma leaves a
                // tenth.
                const double wi = solver.segments[i].weight / (1 + (r[i] / sigma) * (r[i] / sigma));
                for (int k = 0; k < nf; ++k) {
                    g[k] += wi * jac[i][k] * r[i];
                    for (int l = 0; l < nf; ++l) a[k][l] += wi * jac[i][k] * jac[i][l];
                }
            }
            for (int k = 0; k < nf; ++k)
                if (freeAngles[k] != 2) {
                    a[k][k] += reg;
                    g[k] += reg * p[freeAngles[k]];
                }
            bool accepted = false, stageOver = false;
            for (int trial = 0; trial < 10; ++trial) {
                auto damped = a;
                // Larger mu means a shorter, more cautious step; 1e-12 keeps a pivot usable when
                // an angle moves no line.
                for (int k = 0; k < nf; ++k) damped[k][k] = (1 + mu) * a[k][k] + 1e-12;
                std::array<double, 3> rhs{}, delta{};
                for (int k = 0; k < nf; ++k) rhs[k] = -g[k];
                if (!gaussJordan(damped, rhs, nf, delta)) {
                    stageOver = true;
                    break;
                }
                Angles t = p;
                for (int k = 0; k < nf; ++k) t[freeAngles[k]] = std::clamp(p[freeAngles[k]] + delta[k], -45.0, 45.0);
                // Judged after the clamp, so p never gets worse within a stage: success cuts mu to
                // 0.3 of itself, failure multiplies it by ten, and ten failures in a row end the
                // stage.
                if (solver.cost(t, sigma, rTrial) < c0) {
                    p = t;
                    mu = std::max(1e-7, 0.3 * mu);
                    accepted = true;
                    break;
                }
                mu *= 10;
            }
            if (stageOver || !accepted) break;
        }
    }

    // Reached only on success, so a failure leaves the caller's angles untouched.
    vertical = static_cast<float>(p[0]);
    horizontal = static_cast<float>(p[1]);
    rotate = static_cast<float>(p[2]);
    if (message) {
        char text[96];
        std::snprintf(text, sizeof text, "%d vertical and %d horizontal line%s used", nV, nH, nH == 1 ? "" : "s");
        *message = text;
    }
    return true;
}
