/*
 * Builds a tangent for each point from the slopes of the segments beside it, then evaluates the
 * one cubic segment that holds x, or runs straight on along the end tangents.
 */
#include "photo_ui/panels/curve_eval.h"

#include <algorithm>
#include <cmath>
#include <vector>

float evalCurve(const Curve& p, float x) {
    const size_t n = p.size();
    if (n < 2) return x;
    std::vector<float> h(n - 1), d(n - 1), m(n);
    for (size_t k = 0; k + 1 < n; ++k) {
        // The points must come in ascending x; the floor keeps the division finite when two share
        // one.
        h[k] = std::max(1e-6f, p[k + 1].x - p[k].x);
        d[k] = (p[k + 1].y - p[k].y) / h[k];
    }
    m[0] = d[0];
    m[n - 1] = d[n - 2];
    for (size_t k = 1; k + 1 < n; ++k) {
        const float a = d[k - 1], b = d[k];
        // A peak, a dip or a level side gets a zero tangent, so the curve turns exactly at the
        // point.
        if ((a < 0) != (b < 0) || std::fabs(a) < 1e-10f || std::fabs(b) < 1e-10f) {
            m[k] = 0;
        } else {
            const float w1 = 2 * h[k] + h[k - 1], w2 = h[k] + 2 * h[k - 1];
            m[k] = (w1 + w2) / (w1 / a + w2 / b);
        }
    }
    for (size_t k = 0; k + 1 < n; ++k) {
        if (std::fabs(d[k]) < 1e-10f) {
            // Zero tangents keep a level segment level, and skipping on avoids a division by its
            // slope.
            m[k] = m[k + 1] = 0;
            continue;
        }
        const float a = m[k] / d[k], b = m[k + 1] / d[k];
        const float s = a * a + b * b;
        if (s > 9) {
            const float t = 3 / std::sqrt(s);
            m[k] = t * a * std::fabs(d[k]);
            m[k + 1] = t * b * std::fabs(d[k]);
        }
    }
    float y;
    if (x < p[0].x) {
        y = p[0].y + (x - p[0].x) * m[0];
    } else if (x >= p[n - 1].x) {
        y = p[n - 1].y + (x - p[n - 1].x) * m[n - 1];
    } else {
        size_t k = 0;
        while (k + 2 < n && x >= p[k + 1].x) ++k;
        const float s = (x - p[k].x) / h[k], s2 = s * s, s3 = s2 * s;
        y = (s3 - 2 * s2 + s) * h[k] * m[k] + (2 * s3 - 3 * s2 + 1) * p[k].y + (3 * s2 - 2 * s3) * p[k + 1].y +
            (s3 - s2) * h[k] * m[k + 1];
    }
    return std::clamp(y, 0.0f, 255.0f);
}
