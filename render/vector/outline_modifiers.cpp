// Resampling-based outline modifiers: each outline is resampled once to a
// bounded number of points, so the cost does not follow the source flattening.
#include "render/vector/outline_modifiers.h"

#include <algorithm>
#include <cmath>

namespace {

// Cuts and distorts flattened outlines by distance along the line. Trimming builds a table of
// cumulative lengths with walkOf and copies pieces out of it through subPolyline and
// pointAtLength, appending to a separate output. Wiggle and zigzag instead rewrite their lines in
// place: they resample each line to even spacing, then displace the new points. The wiggle offsets
// come from hashed lattice noise that keeps no state, so equal seeds, phases and outlines give
// equal results.
float distance(Vec2 a, Vec2 b) { return std::hypot(b.x - a.x, b.y - a.y); }

// Lattice coordinate of floor(v), wrapped to 32 bits so huge or non-finite
// inputs still give a defined corner.
uint32_t lattice(float v) {
    if (!std::isfinite(v)) return 0;
    // The bounds lie just inside the 64-bit signed range, so the cast is defined. Going through
    // the signed type makes negatives wrap: -1 becomes 0xFFFFFFFF, and adding 1 for the next
    // corner gives 0, so cells join up across zero.
    double clamped = std::clamp(static_cast<double>(std::floor(v)), -9.2e18, 9.2e18);
    return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(clamped)));
}

float corner(uint32_t i, uint32_t j, uint32_t seed) {
    uint32_t h = (i * 0x85EBCA77u) ^ (j * 0xC2B2AE3Du) ^ (seed * 0x9E3779B1u);
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    // Keeps 24 bits, which a float holds exactly, and maps them to about -1..1.
    return static_cast<float>((h ^ (h >> 15)) & 0xFFFFFFu) / 8388607.0f - 1.0f;
}

float fractionOf(float v) {
    // Counts up from the floor, so -0.25 gives 0.75. Infinity minus infinity is NaN, which becomes
    // 0 to agree with lattice().
    float f = v - std::floor(v);
    return std::isfinite(f) ? f : 0.0f;
}

// Points with the first appended again for a closed outline, and their
// cumulative lengths.
void walkOf(const Polyline& line, std::vector<Vec2>& points, std::vector<float>& c) {
    points = line.points;
    if (line.closed && !points.empty()) points.push_back(points.front());
    // One entry per point, starting at 0 and never falling; repeated points give equal entries. A
    // closed unit square yields five points and 0, 1, 2, 3, 4.
    c.assign(points.size(), 0.0f);
    for (size_t i = 1; i < points.size(); ++i) c[i] = c[i - 1] + distance(points[i - 1], points[i]);
}

size_t boundedCount(float value, float low, float high) {
    // NaN would pass through the clamp and make the cast undefined, so any non-finite value takes
    // the upper bound.
    if (!std::isfinite(value)) return static_cast<size_t>(high);
    return static_cast<size_t>(std::clamp(std::trunc(value), low, high));
}

}  // namespace

float polylineLength(const Polyline& polyline) {
    const std::vector<Vec2>& p = polyline.points;
    float total = 0.0f;
    for (size_t i = 1; i < p.size(); ++i) total += distance(p[i - 1], p[i]);
    if (polyline.closed && p.size() >= 2) total += distance(p.back(), p.front());
    return total;
}

Polyline resamplePolyline(const Polyline& polyline, float spacing) {
    std::vector<Vec2> p = polyline.points;
    if (polyline.closed && !p.empty()) p.push_back(p.front());
    // The negated test also catches a NaN spacing; a zero or negative one would keep the loop
    // below from ending.
    if (p.size() < 2 || !(spacing > 0.0f)) return polyline;
    Polyline out;
    out.closed = polyline.closed;
    out.points.push_back(p[0]);
    float carry = 0.0f;
    for (size_t i = 0; i + 1 < p.size(); ++i) {
        Vec2 a = p[i], b = p[i + 1];
        float len = distance(a, b);
        float next = spacing - carry;
        // The strict comparison skips zero-length segments, so the division by len is never by
        // zero, and leaves a point falling exactly on a segment's end to the next segment.
        while (next < len) {
            out.points.push_back({a.x + (b.x - a.x) * next / len, a.y + (b.y - a.y) * next / len});
            next += spacing;
        }
        // Distance walked since the last point put out, so spacing runs on around corners. With
        // spacing 3 and two segments of length 4, the first gives a point at 3 and carries 1; the
        // second starts at 2, which is 6 along the outline.
        carry = len - (next - spacing);
    }
    if (!polyline.closed) out.points.push_back(p.back());
    return out;
}

// Needs at least one point and a table of the same size. Finds the first entry beyond d and
// interpolates back from it; a negative d gives the first point, and d at or past the total gives
// the last.
Vec2 pointAtLength(const std::vector<Vec2>& points, const std::vector<float>& c, float d) {
    size_t k = 0;
    while (k < c.size() && !(c[k] > d)) ++k;
    if (k == 0) return points.front();
    if (k == c.size()) return points.back();
    float span = c[k] - c[k - 1];
    if (!(span > 0.0f)) return points[k - 1];
    float t = (d - c[k - 1]) / span;
    return {points[k - 1].x + (points[k].x - points[k - 1].x) * t, points[k - 1].y + (points[k].y - points[k - 1].y) * t};
}

void subPolyline(const std::vector<Vec2>& points, const std::vector<float>& c, float from, float to,
                 std::vector<Vec2>& out) {
    out.push_back(pointAtLength(points, c, from));
    for (size_t k = 0; k < c.size(); ++k) {
        // Strict on both sides, so a vertex exactly at a cut is not added twice. With lengths 0,
        // 10, 20 and a cut from 5 to 15, only the vertex at 10 is added between the ends.
        if (c[k] > from && c[k] < to) out.push_back(points[k]);
    }
    out.push_back(pointAtLength(points, c, to));
}

void trimPolylines(const std::vector<Polyline>& lines, float start, float end, float offset,
                   std::vector<Polyline>& out) {
    float s = std::min(start, end) + offset, e = std::max(start, end) + offset;
    float span = e - s;
    // A practically full span copies the lines unchanged, which keeps closed outlines closed.
    if (span >= 0.9999f) {
        out.insert(out.end(), lines.begin(), lines.end());
        return;
    }
    if (!(span > 1e-5f)) return;
    std::vector<Vec2> points;
    std::vector<float> c;
    for (const Polyline& line : lines) {
        walkOf(line, points, c);
        if (points.size() < 2) continue;
        float total = c.back();
        if (!(total > 0.0f)) continue;
        Polyline piece;
        if (line.closed) {
            // The start is wrapped into one turn. Start 0.1, end 0.5 and offset 0.7 give f = 0.8
            // and q = 1.2: the piece runs from 80% to the end, then from 0 to 20%.
            float f = s - std::floor(s), q = span + f;
            if (q <= 1.0f) {
                subPolyline(points, c, f * total, q * total, piece.points);
            } else {
                subPolyline(points, c, f * total, total, piece.points);
                std::vector<Vec2> rest;
                subPolyline(points, c, 0.0f, (q - 1.0f) * total, rest);
                // The first point of the rest is the closing point that already ends the piece, so
                // it is dropped.
                piece.points.insert(piece.points.end(), rest.begin() + 1, rest.end());
            }
        } else {
            // An open outline has no way round, so whatever the offset pushes past either end is
            // cut off.
            float f = std::clamp(s, 0.0f, 1.0f), q = std::clamp(e, 0.0f, 1.0f);
            if (q - f <= 1e-5f) continue;
            subPolyline(points, c, f * total, q * total, piece.points);
        }
        if (piece.points.size() >= 2) out.push_back(std::move(piece));
    }
}

float valueNoise2D(int32_t seed, float x, float y) {
    uint32_t ix = lattice(x), iy = lattice(y);
    float fx = fractionOf(x), fy = fractionOf(y);
    // Smoothstep weights have zero slope at both cell edges, so the noise crosses from cell to
    // cell without a kink.
    float sx = fx * fx * (3.0f - 2.0f * fx), sy = fy * fy * (3.0f - 2.0f * fy);
    uint32_t s = static_cast<uint32_t>(seed);
    auto mix = [](float a, float b, float t) { return a * (1.0f - t) + b * t; };
    return mix(mix(corner(ix, iy, s), corner(ix + 1, iy, s), sx),
               mix(corner(ix, iy + 1, s), corner(ix + 1, iy + 1, s), sx), sy);
}

void wigglePolylines(std::vector<Polyline>& lines, float amount, float detail, float phase, int32_t seed) {
    float d = std::max(detail, 1.0f);
    for (size_t i = 0; i < lines.size(); ++i) {
        Polyline& line = lines[i];
        float length = polylineLength(line);
        if (!(length >= 1.0f)) continue;
        size_t count = boundedCount(d * static_cast<float>(line.points.size()), 12.0f, 4000.0f);
        // Short outlines get fewer points than count, since points never come closer than 1.5.
        // Four points at detail 2 ask for 8, raised to 12; a length of 9 then gives spacing 1.5.
        float spacing = std::max(1.5f, length / static_cast<float>(count));
        line = resamplePolyline(line, spacing);
        // Unsigned arithmetic lets large seeds wrap instead of overflowing. Steps of 13 per line
        // and 7 between axes give x, y and neighbouring lines different noise.
        int32_t seedX = static_cast<int32_t>(static_cast<uint32_t>(seed) + 13u * static_cast<uint32_t>(i));
        int32_t seedY = static_cast<int32_t>(static_cast<uint32_t>(seedX) + 7u);
        size_t m = line.points.size();
        for (size_t j = 0; j < m; ++j) {
            // The whole outline spans 4 x d noise cells however many points it has; phase moves
            // along the other noise axis, so the shape changes smoothly with it.
            float v = static_cast<float>(j) / static_cast<float>(std::max<size_t>(m, 1)) * d * 4.0f;
            line.points[j].x += valueNoise2D(seedX, v, phase) * amount;
            line.points[j].y += valueNoise2D(seedY, v + 31.7f, phase) * amount;
        }
    }
}

void zigzagPolylines(std::vector<Polyline>& lines, float size, float ridges, bool smooth) {
    for (Polyline& line : lines) {
        float length = polylineLength(line);
        if (!(length >= 1.0f)) continue;
        // Up to 16 points are taken as real corners; a longer list, such as a flattened curve,
        // counts as four sides. Four sides with 5 ridges give 40 points.
        size_t sides = line.points.size() <= 16 ? std::max<size_t>(line.points.size(), 1) : 4;
        size_t count = boundedCount(static_cast<float>(sides) * std::max(ridges, 1.0f) * 2.0f, 4.0f, 4000.0f);
        line = resamplePolyline(line, length / static_cast<float>(count));
        std::vector<Vec2>& p = line.points;
        size_t m = p.size();
        if (m == 0) continue;
        // Directions are read from p while the results go to the copy, so a moved point does not
        // tilt its neighbour's normal.
        std::vector<Vec2> moved = p;
        for (size_t i = 0; i < m; ++i) {
            Vec2 d{p[(i + 1) % m].x - p[(i + m - 1) % m].x, p[(i + 1) % m].y - p[(i + m - 1) % m].y};
            float len = std::hypot(d.x, d.y);
            // Coinciding neighbours give no direction, so the point stays where it is.
            if (len < 1e-6f) continue;
            float u = i % 2 == 1 ? size : -size;
            moved[i].x += u * -d.y / len;
            moved[i].y += u * d.x / len;
        }
        p = std::move(moved);
        if (smooth) {
            for (int pass = 0; pass < 2; ++pass) {
                // Each pass averages with weights 1, 2, 1 from a snapshot, so the result does not
                // depend on the order of the points.
                std::vector<Vec2> prev = p;
                for (size_t k = 0; k < m; ++k) {
                    const Vec2& a = prev[(k + m - 1) % m];
                    const Vec2& b = prev[(k + 1) % m];
                    p[k] = {(2 * prev[k].x + a.x + b.x) * 0.25f, (2 * prev[k].y + a.y + b.y) * 0.25f};
                }
            }
        }
    }
}
