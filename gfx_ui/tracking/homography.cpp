/*
 * Builds the matrix that carries points of a reference frame to a tracked frame, and evaluates
 * such matrices. trackTransform tries the richest motion its mode allows and drops to a simpler
 * one if the corners cannot be solved; apply then maps points, and localScaleAngle probes apply
 * around a point.
 */
#include "gfx_ui/tracking/homography.h"

#include <cmath>

#include "render/video_compositor.h"

namespace tracking {

std::pair<double, double> Homography::apply(double x, double y) const {
    const double w = m[6] * x + m[7] * y + m[8];
    const double r = std::fabs(w) > 1e-12 ? 1.0 / w : 0.0;
    return {(m[0] * x + m[1] * y + m[2]) * r, (m[3] * x + m[4] * y + m[5]) * r};
}

std::pair<float, float> Homography::localScaleAngle(double x, double y) const {
    const auto p0 = apply(x, y), px = apply(x + 1, y), py = apply(x, y + 1);
    const double ax = px.first - p0.first, ay = px.second - p0.second;
    const double bx = py.first - p0.first, by = py.second - p0.second;
    // The two vectors are the images of unit steps along x and y. A turn by 90 degrees with scale
    // 2 gives a = (0, 2) and b = (-2, 0): the area ratio is 4, so the scale is 2 and the angle
    // atan2(4, 0) = 90.
    const double scale = std::sqrt(std::fabs(ax * by - bx * ay));
    const double angle = std::atan2(ay - bx, ax + by) * 180.0 / 3.14159265358979;
    return {static_cast<float>(scale), static_cast<float>(angle)};
}

Homography Homography::multiply(const Homography& other) const {
    Homography r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double s = 0;
            for (int k = 0; k < 3; ++k) s += m[i * 3 + k] * other.m[k * 3 + j];
            r.m[i * 3 + j] = s;
        }
    return r;
}

Homography trackTransform(int trackerMode, const TrackSample& reference, const TrackSample& sample, float W, float H) {
    double ref[4][2], cur[4][2];
    for (int k = 0; k < 4; ++k) {
        // Tracker points are fractions of the picture; angles and lengths come out right only once
        // they are in pixels.
        ref[k][0] = static_cast<double>(W) * reference.x[static_cast<size_t>(k)];
        ref[k][1] = static_cast<double>(H) * reference.y[static_cast<size_t>(k)];
        cur[k][0] = static_cast<double>(W) * sample.x[static_cast<size_t>(k)];
        cur[k][1] = static_cast<double>(H) * sample.y[static_cast<size_t>(k)];
    }
    Homography h;
    if (trackerMode == 2 && solveHomography(ref, cur, h.m)) return h;
    if (trackerMode == 1 || trackerMode == 2) {
        const double rdx = ref[1][0] - ref[0][0], rdy = ref[1][1] - ref[0][1];
        const double sdx = cur[1][0] - cur[0][0], sdy = cur[1][1] - cur[0][1];
        const double d = std::hypot(rdx, rdy), e = std::hypot(sdx, sdy);
        // Reference points that nearly coincide give no usable ratio, so the scale stays 1.
        const double t = d > 0.001 ? e / d : 1.0;
        const double angle = std::atan2(sdy, sdx) - std::atan2(rdy, rdx);
        const double c = t * std::cos(angle), s = t * std::sin(angle);
        const double x0 = ref[0][0], y0 = ref[0][1];
        h.m[0] = c;
        h.m[1] = -s;
        // The translation is chosen so that the first reference point lands exactly on its tracked
        // position.
        h.m[2] = cur[0][0] - (c * x0 - s * y0);
        h.m[3] = s;
        h.m[4] = c;
        h.m[5] = cur[0][1] - (c * y0 + s * x0);
        h.m[6] = 0;
        h.m[7] = 0;
        h.m[8] = 1;
        return h;
    }
    // Other modes reach this with h still the identity, so only the translation needs setting.
    h.m[2] = cur[0][0] - ref[0][0];
    h.m[5] = cur[0][1] - ref[0][1];
    return h;
}

}  // namespace tracking
