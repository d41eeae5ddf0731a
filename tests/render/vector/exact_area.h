// Reference geometry for the rasteriser tests: the exact area of a simple
// polygon inside each pixel, by clipping it against the pixel square in double.
#pragma once

#include <cmath>
#include <vector>

#include "render/vector/raster.h"

namespace vector_test {

struct P {
    double x, y;
};

inline std::vector<P> clipHalf(const std::vector<P>& in, int axis, double bound, bool keepBelow) {
    std::vector<P> out;
    auto value = [&](const P& p) { return axis == 0 ? p.x : p.y; };
    auto inside = [&](const P& p) { return keepBelow ? value(p) <= bound : value(p) >= bound; };
    for (size_t i = 0; i < in.size(); ++i) {
        const P& a = in[i];
        const P& b = in[(i + 1) % in.size()];
        bool ia = inside(a), ib = inside(b);
        if (ia) out.push_back(a);
        if (ia != ib) {
            double t = (bound - value(a)) / (value(b) - value(a));
            out.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
        }
    }
    return out;
}

inline double areaOf(const std::vector<P>& p) {
    double s = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const P& a = p[i];
        const P& b = p[(i + 1) % p.size()];
        s += a.x * b.y - b.x * a.y;
    }
    return std::fabs(s) * 0.5;
}

// Area of a simple polygon inside pixel (px, py).
inline double pixelArea(const std::vector<Vec2>& polygon, int px, int py) {
    std::vector<P> p;
    for (const Vec2& v : polygon) p.push_back({v.x, v.y});
    p = clipHalf(p, 0, px, false);
    p = clipHalf(p, 0, px + 1.0, true);
    p = clipHalf(p, 1, py, false);
    p = clipHalf(p, 1, py + 1.0, true);
    return p.size() < 3 ? 0.0 : areaOf(p);
}

inline Polyline rectangle(float x0, float y0, float x1, float y1, bool clockwise = true) {
    Polyline p{{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, true};
    if (!clockwise) p.points = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
    return p;
}

inline Polyline regularPolygon(float cx, float cy, float r, int n) {
    Polyline p;
    p.closed = true;
    for (int i = 0; i < n; ++i) {
        double a = 2 * M_PI * i / n;
        p.points.push_back({static_cast<float>(cx + r * std::cos(a)), static_cast<float>(cy + r * std::sin(a))});
    }
    return p;
}

// Fills polylines into a fresh plane of w x h with the given rule.
inline AlphaPlane rasterise(const std::vector<Polyline>& lines, int w, int h, bool evenOdd = false) {
    CoverageRaster raster;
    raster.resize(w, h);
    AlphaPlane plane;
    plane.resize(w, h);
    for (const Polyline& line : lines) raster.addPolygon(line);
    raster.resolve(plane, evenOdd);
    return plane;
}

inline double planeSum(const AlphaPlane& plane) {
    double s = 0;
    for (float v : plane.values) s += v;
    return s;
}

}  // namespace vector_test
