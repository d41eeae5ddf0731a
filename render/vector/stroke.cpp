// Flattening, stroking by independent same-orientation pieces (segments,
// joins, caps) and dashing.
#include "render/vector/stroke.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns Bezier paths into polylines and polylines into the polygons of a stroke. A path is
// flattened first, optionally cut into dashes, then stroked; dashing comes before stroking so that
// each dash gets caps of its own. The stroke is one quad per segment plus separate pieces for
// joins and caps. These overlap freely, so they are all wound the same way: under the non-zero
// rule opposite windings would cancel and leave holes. Results are appended to the output list,
// which is never cleared here.
constexpr float kPi = 3.14159265358979f;

Vec2 mapPoint(const Mat2D& m, float x, float y) { return {m.mapX(x, y), m.mapY(x, y)}; }

float distance(Vec2 a, Vec2 b) { return std::hypot(b.x - a.x, b.y - a.y); }

}  // namespace

void flattenPath(const BezierPath& path, const Mat2D& m, float tolerance, std::vector<Polyline>& out) {
    const std::vector<PathVertex>& v = path.v;
    if (v.empty()) return;
    Polyline line;
    line.closed = path.closed;
    line.points.push_back(mapPoint(m, v[0].x, v[0].y));
    size_t n = v.size();
    // A closed path has one segment more, from the last vertex back to the first.
    size_t segments = path.closed ? n : n - 1;
    float tol = std::max(0.05f, tolerance);
    for (size_t i = 0; i < segments; ++i) {
        const PathVertex& a = v[i];
        const PathVertex& b = v[(i + 1) % n];
        // Without handles on either side the segment is straight, and its end point is enough.
        if (std::fabs(a.outX) + std::fabs(a.outY) + std::fabs(b.inX) + std::fabs(b.inY) < 1e-4f) {
            line.points.push_back(mapPoint(m, b.x, b.y));
            continue;
        }
        Vec2 p0 = mapPoint(m, a.x, a.y), p1 = mapPoint(m, a.x + a.outX, a.y + a.outY);
        Vec2 p2 = mapPoint(m, b.x + b.inX, b.y + b.inY), p3 = mapPoint(m, b.x, b.y);
        // Sums the second differences of the control points, which are zero for evenly spaced
        // points on a line. The error of a chord falls with the square of the step count, hence
        // the root: a sum of 8 pixels at tolerance 0.5 gives 16, so 4 steps.
        float flatness = (std::fabs(p0.x - 2 * p1.x + p2.x) + std::fabs(p0.y - 2 * p1.y + p2.y) +
                          std::fabs(p1.x - 2 * p2.x + p3.x) + std::fabs(p1.y - 2 * p2.y + p3.y)) / tol;
        float root = std::ceil(std::sqrt(flatness));
        // Converting a non-finite float to int is undefined, so such a curve gets 2 steps; the
        // clamp bounds the others.
        int steps = std::isfinite(root) ? static_cast<int>(std::clamp(root, 2.0f, 96.0f)) : 2;
        for (int j = 1; j <= steps; ++j) {
            float t = static_cast<float>(j) / static_cast<float>(steps), u = 1.0f - t;
            float w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
            line.points.push_back({w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x,
                                   w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y});
        }
    }
    if (path.closed && line.points.size() >= 2) {
        Vec2 first = line.points.front(), last = line.points.back();
        // The closing segment ended on the first point again, and a closed polyline must not
        // repeat it.
        if (std::fabs(first.x - last.x) < 1e-4f && std::fabs(first.y - last.y) < 1e-4f) line.points.pop_back();
    }
    out.push_back(std::move(line));
}

void addOrientedPolygon(std::vector<Polyline>& out, std::vector<Vec2> points) {
    if (points.size() < 3) return;
    double area = 0.0;
    for (size_t i = 0; i < points.size(); ++i) {
        const Vec2& a = points[i];
        const Vec2& b = points[(i + 1) % points.size()];
        // Shoelace sum, twice the signed area; in double, since small differences of large
        // products would get lost in float.
        area += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    if (area < 0.0) std::reverse(points.begin(), points.end());
    out.push_back(Polyline{std::move(points), true});
}

void addCirclePolygon(std::vector<Polyline>& out, Vec2 centre, float radius) {
    if (!(radius > 0.01f)) return;
    // About one vertex per 2.5 pixels of circumference, held to 8 to 72: radius 10 has 62.8 pixels
    // around and gets 26.
    int count = static_cast<int>(std::clamp(std::ceil(radius * 2.0f * kPi / 2.5f), 8.0f, 72.0f));
    std::vector<Vec2> points(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) {
        float angle = 2.0f * kPi * static_cast<float>(k) / static_cast<float>(count);
        points[static_cast<size_t>(k)] = {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
    }
    addOrientedPolygon(out, std::move(points));
}

void strokePath(const std::vector<Polyline>& lines, float width, int32_t cap, int32_t join, float miterLimit,
                std::vector<Polyline>& out) {
    float h = width * 0.5f;
    if (!(h > 0.01f)) return;
    for (const Polyline& input : lines) {
        std::vector<Vec2> p;
        for (const Vec2& q : input.points) {
            // Points closer than 0.001 are dropped because direction divides by the segment's
            // length.
            if (!p.empty() && distance(p.back(), q) <= 0.001f) continue;
            p.push_back(q);
        }
        if (input.closed && p.size() > 2 && distance(p.back(), p.front()) <= 0.001f) p.pop_back();
        size_t n = p.size();
        if (n == 0) continue;
        // A lone point has no direction: a round cap makes it a dot, a projecting one an upright
        // square, and otherwise it draws nothing.
        if (n == 1) {
            if (cap == kCapRound) addCirclePolygon(out, p[0], h);
            if (cap == kCapProjecting) {
                addOrientedPolygon(out, {{p[0].x - h, p[0].y - h}, {p[0].x + h, p[0].y - h},
                                         {p[0].x + h, p[0].y + h}, {p[0].x - h, p[0].y + h}});
            }
            continue;
        }
        // A closed line with only two distinct points is stroked as an open one, with caps and a
        // quad.
        bool closed = input.closed && n > 2;
        size_t segments = closed ? n : n - 1;
        auto direction = [&](size_t i) {
            Vec2 a = p[i], b = p[(i + 1) % n];
            float len = distance(a, b);
            return Vec2{(b.x - a.x) / len, (b.y - a.y) / len};
        };
        for (size_t i = 0; i < segments; ++i) {
            Vec2 u = direction(i), v{-u.y, u.x};
            Vec2 s = p[i], e = p[(i + 1) % n];
            // Projecting caps need no piece of their own: the first and last quad are lengthened
            // by half the width.
            if (!closed && cap == kCapProjecting) {
                if (i == 0) s = {s.x - h * u.x, s.y - h * u.y};
                if (i == segments - 1) e = {e.x + h * u.x, e.y + h * u.y};
            }
            addOrientedPolygon(out, {{s.x + h * v.x, s.y + h * v.y}, {e.x + h * v.x, e.y + h * v.y},
                                     {e.x - h * v.x, e.y - h * v.y}, {s.x - h * v.x, s.y - h * v.y}});
        }
        // An open line has joins at its inner points only: four points give joins at 1 and 2.
        size_t firstJoin = closed ? 0 : 1, lastJoin = closed ? n : n - 1;
        for (size_t i = firstJoin; i < lastJoin; ++i) {
            Vec2 a = direction((i + n - 1) % n), b = direction(i);
            float cosine = a.x * b.x + a.y * b.y;
            // Below a turn of about 1.8 degrees the gap between the quads is too thin to matter.
            // Round joins up to about 5.1 degrees then take the bevel triangle instead of a full
            // circle.
            if (cosine > 0.9995f) continue;
            Vec2 pt = p[i];
            if (join == kJoinRound && cosine < 0.996f) {
                addCirclePolygon(out, pt, h);
                continue;
            }
            // Selects the outer side of the turn, where the two quads leave a wedge open; on the
            // inner side they overlap.
            float side = a.x * b.y - a.y * b.x <= 0.0f ? 1.0f : -1.0f;
            Vec2 p1{pt.x + side * h * -a.y, pt.y + side * h * a.x};
            Vec2 p2{pt.x + side * h * -b.y, pt.y + side * h * b.x};
            // One over the cosine of half the turn, which is the miter's length relative to the
            // width: a right angle gives 1.414. The floor of 1e-6 keeps a full reversal from
            // dividing by zero.
            float ratio = 1.0f / std::sqrt(std::max(1e-6f, (cosine + 1.0f) * 0.5f));
            Vec2 normal{h * (-a.y - b.y), h * (a.x + b.x)};
            float normalLength = std::hypot(normal.x, normal.y);
            if (join == kJoinMiter && ratio <= miterLimit && normalLength >= 1e-6f) {
                // Scales the summed normals so that the tip lies h x ratio from the corner. On a
                // full reversal they cancel to zero, which the length test above sends to the
                // bevel.
                float k = side * h * ratio / normalLength;
                addOrientedPolygon(out, {pt, p1, {pt.x + normal.x * k, pt.y + normal.y * k}, p2});
            } else {
                addOrientedPolygon(out, {pt, p1, p2});
            }
        }
        if (!closed && cap == kCapRound) {
            addCirclePolygon(out, p.front(), h);
            addCirclePolygon(out, p.back(), h);
        }
    }
}

void dashPolylines(const std::vector<Polyline>& lines, float dash, float gap, float offset,
                   std::vector<Polyline>& out) {
    // Settings too small to show, and NaN, leave the lines solid; the negated tests are what
    // catches NaN.
    if (!(dash > 0.05f) || !(gap > 0.01f) || !(dash + gap > 0.1f)) {
        out.insert(out.end(), lines.begin(), lines.end());
        return;
    }
    float period = dash + gap;
    for (const Polyline& line : lines) {
        std::vector<Vec2> p = line.points;
        // Lets the pattern run along the closing segment too. The dashes come out as open lines,
        // so one that crosses the start point becomes two pieces.
        if (line.closed && !p.empty()) p.push_back(p.front());
        if (p.size() < 2) continue;
        float phase = std::isfinite(offset) ? std::fmod(offset, period) : 0.0f;
        if (phase < 0.0f) phase += period;
        bool on = phase < dash;
        // Length left in the current dash or gap. With dash 10 and gap 5, an offset of 12 starts
        // in the gap with 3 left; -4 wraps to 11 and leaves 4.
        float remaining = (on ? dash : period) - phase;
        Polyline current;
        if (on) current.points.push_back(p[0]);
        auto flush = [&] {
            if (current.points.size() >= 2) out.push_back(current);
            current.points.clear();
        };
        for (size_t i = 0; i + 1 < p.size(); ++i) {
            Vec2 a = p[i], b = p[i + 1];
            float len = distance(a, b);
            float t = 0.0f;
            while (remaining < len - t) {
                float next = t + remaining;
                // A step too small to move along a very long segment would never end.
                if (remaining > 0.0f && !(next > t)) break;
                t = next;
                Vec2 x{a.x + (b.x - a.x) * t / len, a.y + (b.y - a.y) * t / len};
                if (on) {
                    current.points.push_back(x);
                    flush();
                    on = false;
                    remaining = gap;
                } else {
                    current.points.push_back(x);
                    on = true;
                    remaining = dash;
                }
            }
            // The rest of the dash or gap carries over to the next segment, so the pattern
            // continues round corners.
            remaining -= len - t;
            if (on) current.points.push_back(b);
        }
        // Emits a dash that the end of the line cut short.
        flush();
    }
}
