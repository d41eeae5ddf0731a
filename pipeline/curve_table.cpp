/*
 * Turns a list of curve points into a lookup table in three steps: slopes between neighbouring
 * points, a tangent at each point, then evaluation at all 256 inputs. The tangents are chosen and
 * then limited so that the curve does not overshoot between points. Fewer than two points give the
 * identity.
 */
#include "pipeline/curve_table.h"

#include <algorithm>
#include <cmath>
#include <vector>

void buildCurveTable(const Curve& points, uint8_t out[256]) {
    const int count = static_cast<int>(points.size());
    if (count < 2) {
        for (int i = 0; i < 256; ++i) out[i] = static_cast<uint8_t>(i);
        return;
    }
    const int n = count - 1;
    std::vector<double> h(n), d(n), m(count);
    for (int k = 0; k < n; ++k) {
        // The floor keeps the slope finite when two points share an x or run backwards.
        h[k] = std::max(static_cast<double>(points[k + 1].x) - points[k].x, 1e-6);
        d[k] = (static_cast<double>(points[k + 1].y) - points[k].y) / h[k];
    }
    m[0] = d[0];
    m[count - 1] = d[count - 2];
    for (int k = 1; k < n; ++k) {
        // At a peak, a dip or next to a flat stretch the tangent must be level, or the curve would
        // swing past the point.
        if ((d[k - 1] < 0) != (d[k] < 0) || std::fabs(d[k - 1]) < 1e-10 || std::fabs(d[k]) < 1e-10) {
            m[k] = 0;
        } else {
            const double w1 = 2 * h[k] + h[k - 1], w2 = h[k] + 2 * h[k - 1];
            // A weighted harmonic mean, which leans towards the gentler slope: equal spacing with
            // slopes 1 and 3 gives 1.5 rather than 2.
            m[k] = (w1 + w2) / (w1 / d[k - 1] + w2 / d[k]);
        }
    }
    // Limiter: keeps every segment monotone.
    for (int k = 0; k < n; ++k) {
        if (std::fabs(d[k]) < 1e-10) {
            m[k] = m[k + 1] = 0;
            continue;
        }
        const double a = m[k] / d[k], b = m[k + 1] / d[k];
        // The tangents relative to the slope are held within a circle of radius 3. The pair 4 and
        // 3 has length 5, so it is scaled by 0.6 to 2.4 and 1.8.
        if (a * a + b * b > 9) {
            const double t = 3 / std::sqrt(a * a + b * b);
            m[k] = t * a * d[k];
            m[k + 1] = t * b * d[k];
        }
    }
    const double x0 = points[0].x, xl = points[count - 1].x;
    // Kept across the loop, since xi only grows and the segment search never has to go back.
    int k = 0;
    for (int xi = 0; xi < 256; ++xi) {
        const double x = xi;
        double f;
        if (x <= x0) {
            f = (x - x0) * m[0] + points[0].y;
        } else if (x >= xl) {
            f = (x - xl) * m[count - 1] + points[count - 1].y;
        } else {
            while (k < n - 1 && !(x < points[k + 1].x)) ++k;
            const double s = (x - points[k].x) / h[k];
            const double s2 = s * s, s3 = s2 * s;
            f = (s3 - 2 * s2 + s) * h[k] * m[k] + (2 * s3 - 3 * s2 + 1) * points[k].y +
                (3 * s2 - 2 * s3) * points[k + 1].y + (s3 - s2) * h[k] * m[k + 1];
        }
        // Rounds halves up, so 127.5 becomes 128. The clamp comes before the cast because the
        // extended end tangents can leave the byte range.
        const double v = std::trunc(f + 0.5);
        out[xi] = static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
    }
}
