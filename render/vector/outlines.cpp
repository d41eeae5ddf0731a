// Path builders, corner rounding and the item, mask and editor outlines.
#include "render/vector/outlines.h"

#include <algorithm>
#include <cmath>

#include "render/vector/stroke.h"

namespace {

// Builds Bezier paths for shape items and masks at a given frame and flattens them into point
// lists for the editor. The builders store handles as offsets from their vertex, so a vertex with
// zero handles is a sharp corner. shapePathAt and maskPathAt sample the animated values and either
// choose a builder or take the keyed path. shapeOutlines and maskEditOutlines start from those
// paths, flatten them and repeat the first point of closed lines.
constexpr float kPi = 3.14159265358979f;

PathVertex vertex(float x, float y, float inX = 0, float inY = 0, float outX = 0, float outY = 0) {
    return PathVertex{x, y, inX, inY, outX, outY};
}

// Sums the sizes of all handle components, so even one noticeable handle makes the vertex count as
// curved and keeps it from being rounded.
bool isSharp(const PathVertex& v) {
    return std::fabs(v.inX) + std::fabs(v.inY) + std::fabs(v.outX) + std::fabs(v.outY) < 1e-4f;
}

void toOutlines(const std::vector<Polyline>& lines, std::vector<OutlinePoints>& out) {
    for (const Polyline& line : lines) {
        OutlinePoints points = line.points;
        if (line.closed && !points.empty()) points.push_back(points.front());
        out.push_back(std::move(points));
    }
}

int roundedCount(float value) {
    // A non-finite count becomes a triangle, the smallest figure; the clamp below keeps the
    // rounded value within int.
    if (!std::isfinite(value)) return 3;
    return static_cast<int>(std::lround(std::clamp(value, -1e6f, 1e6f)));
}

}  // namespace

BezierPath makeRoundedRectPath(float x0, float y0, float x1, float y1, float radius) {
    BezierPath path;
    path.closed = true;
    // At most half the shorter side, so opposite arcs meet without crossing: a 100 by 40 box asked
    // for radius 30 gets 20. The inner maximum keeps the clamp's bounds in order when the box is
    // inverted.
    float r = std::clamp(radius, 0.0f, std::max(0.0f, std::min(x1 - x0, y1 - y0) * 0.5f));
    if (!(r >= 0.01f)) {
        path.v = {vertex(x0, y0), vertex(x1, y0), vertex(x1, y1), vertex(x0, y1)};
        return path;
    }
    float h = kCircleHandle * r;
    // Clockwise on screen from the left end of the top edge, two vertices per corner. Only the
    // side facing the arc has a handle, which leaves the edges straight.
    path.v = {vertex(x0 + r, y0, -h, 0, 0, 0), vertex(x1 - r, y0, 0, 0, h, 0),
              vertex(x1, y0 + r, 0, -h, 0, 0), vertex(x1, y1 - r, 0, 0, 0, h),
              vertex(x1 - r, y1, h, 0, 0, 0),  vertex(x0 + r, y1, 0, 0, -h, 0),
              vertex(x0, y1 - r, 0, h, 0, 0),  vertex(x0, y0 + r, 0, 0, 0, -h)};
    return path;
}

BezierPath makeEllipsePath(float cx, float cy, float rx, float ry) {
    // Each axis scales its own handle, so the four quarter arcs stay smooth where they join. The
    // vertices run clockwise from the top.
    float hx = kCircleHandle * rx, hy = kCircleHandle * ry;
    BezierPath path;
    path.closed = true;
    path.v = {vertex(cx, cy - ry, -hx, 0, hx, 0), vertex(cx + rx, cy, 0, -hy, 0, hy),
              vertex(cx, cy + ry, hx, 0, -hx, 0), vertex(cx - rx, cy, 0, hy, 0, -hy)};
    return path;
}

BezierPath makePolyStarPath(float cx, float cy, int pointCount, float outerRadius, float innerRadius,
                            float rotationDegrees, float outerRoundness, float innerRoundness, bool star) {
    // Bounds the work and guarantees a real polygon; a star doubles the count, up to 200 vertices.
    int n = std::clamp(pointCount, 3, 100);
    int count = star ? 2 * n : n;
    // Angle 0 points right, so a quarter turn back puts the first vertex at the top with y down.
    float a0 = (rotationDegrees - 90.0f) * kPi / 180.0f;
    BezierPath path;
    path.closed = true;
    for (int i = 0; i < count; ++i) {
        // Stars alternate, even vertices on the outer radius and odd ones on the inner.
        bool inner = star && i % 2 == 1;
        float r = inner ? innerRadius : outerRadius;
        float q = (inner ? innerRoundness : outerRoundness) / 100.0f;
        float theta = a0 + static_cast<float>(i) * 2.0f * kPi / static_cast<float>(count);
        float s = std::sin(theta), c = std::cos(theta);
        PathVertex v = vertex(cx + r * c, cy + r * s);
        if (std::fabs(q) > 1e-4f) {
            // Handle length follows the angle between vertices and the radius: a pentagon of
            // radius 100 at 100% gets about 81.7. The handles lie along the tangent in opposite
            // directions, so the outline passes smoothly through the vertex; negative roundness
            // swaps them.
            float len = kPi / static_cast<float>(count) * q * r * 1.3f;
            v.outX = -len * s;
            v.outY = len * c;
            v.inX = len * s;
            v.inY = -len * c;
        }
        path.v.push_back(v);
    }
    return path;
}

BezierPath roundPathCorners(const BezierPath& path, float radius) {
    size_t n = path.v.size();
    if (!(radius > 0.01f) || n <= 2) return path;
    BezierPath out;
    out.closed = path.closed;
    for (size_t i = 0; i < n; ++i) {
        const PathVertex& p = path.v[i];
        // The ends of an open path have a single neighbour, so there is no corner to round.
        bool end = !path.closed && (i == 0 || i == n - 1);
        if (end || !isSharp(p)) {
            out.v.push_back(p);
            continue;
        }
        const PathVertex& a = path.v[(i + n - 1) % n];
        const PathVertex& b = path.v[(i + 1) % n];
        float la = std::hypot(a.x - p.x, a.y - p.y), lb = std::hypot(b.x - p.x, b.y - p.y);
        // A neighbour on the same spot gives no direction and would divide by zero below; the
        // vertex is kept as it is.
        if (!(la >= 0.001f && lb >= 0.001f)) {
            out.v.push_back(p);
            continue;
        }
        // Each corner may use only half of either edge, so the cuts at both ends of an edge cannot
        // overlap: radius 8 on an edge of length 10 becomes 5.
        float r = std::min({radius, la * 0.5f, lb * 0.5f});
        float ux = (a.x - p.x) / la, uy = (a.y - p.y) / la;
        float vx = (b.x - p.x) / lb, vy = (b.y - p.y) / lb;
        float k = r * kCircleHandle;
        // The corner becomes two vertices, one back towards the previous neighbour and one on
        // towards the next. Their facing handles point at the removed corner, which at a right
        // angle gives nearly a quarter circle.
        out.v.push_back(vertex(p.x + r * ux, p.y + r * uy, 0, 0, -ux * k, -uy * k));
        out.v.push_back(vertex(p.x + r * vx, p.y + r * vy, -vx * k, -vy * k, 0, 0));
    }
    return out;
}

BezierPath shapePathAt(const GfxShape& shape, double frame) {
    float cx = shape.posX.sampleAt(frame), cy = shape.posY.sampleAt(frame);
    switch (shape.type) {
    case kShapeRectangle: {
        // Animated sizes can dip below zero between keys; they are held at 0 so the box does not
        // turn inside out.
        float w = std::max(0.0f, shape.width.sampleAt(frame)), h = std::max(0.0f, shape.height.sampleAt(frame));
        return makeRoundedRectPath(cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2, shape.roundness.sampleAt(frame));
    }
    case kShapeEllipse:
        return makeEllipsePath(cx, cy, std::max(0.0f, shape.width.sampleAt(frame)) / 2,
                               std::max(0.0f, shape.height.sampleAt(frame)) / 2);
    case kShapePolygon:
    case kShapeStar:
        return makePolyStarPath(cx, cy, roundedCount(shape.points.sampleAt(frame)), shape.outerRadius.sampleAt(frame),
                                shape.innerRadius.sampleAt(frame), shape.starRotation.sampleAt(frame),
                                shape.outerRound.sampleAt(frame), shape.innerRound.sampleAt(frame),
                                shape.type == kShapeStar);
    default:
        // A keyed path is used as it stands, without the sampled position.
        return shape.path.valueAt(frame);
    }
}

BezierPath maskPathAt(const ClipMask& mask, double frame) {
    float cx = mask.posX.sampleAt(frame), cy = mask.posY.sampleAt(frame);
    BezierPath path;
    switch (mask.type) {
    case 0: {
        float w = std::max(0.0f, mask.width.sampleAt(frame)), h = std::max(0.0f, mask.height.sampleAt(frame));
        path = makeRoundedRectPath(cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2, mask.roundness.sampleAt(frame));
        break;
    }
    case 1:
        path = makeEllipsePath(cx, cy, std::max(0.0f, mask.width.sampleAt(frame)) / 2,
                               std::max(0.0f, mask.height.sampleAt(frame)) / 2);
        break;
    case 2:
    case 3: {
        // One roundness serves both inner and outer vertices. Rotation is passed as 0 because the
        // block after the switch applies it.
        float round = mask.roundness.sampleAt(frame);
        path = makePolyStarPath(cx, cy, roundedCount(mask.points.sampleAt(frame)), mask.outerRadius.sampleAt(frame),
                                mask.innerRadius.sampleAt(frame), 0.0f, round, round, mask.type == 3);
        break;
    }
    case 4:
        // Returns before the rotation step, so the mask's position and rotation do not act on a
        // keyed path.
        return mask.path.valueAt(frame);
    default:
        return BezierPath{{}, true};
    }
    float rotation = mask.rotation.sampleAt(frame);
    if (std::fabs(rotation) > 1e-4f) {
        Mat2D r = Mat2D::rotation(rotation);
        // Turns the path about the mask's position: move it to the origin, rotate, move back.
        Mat2D about = Mat2D::translation(cx, cy) * r * Mat2D::translation(-cx, -cy);
        for (PathVertex& v : path.v) {
            float x = about.mapX(v.x, v.y), y = about.mapY(v.x, v.y);
            // Handles are offsets, so they take the rotation alone; the full matrix would add the
            // translation to them.
            float inX = r.mapX(v.inX, v.inY), inY = r.mapY(v.inX, v.inY);
            float outX = r.mapX(v.outX, v.outY), outY = r.mapY(v.outX, v.outY);
            v = vertex(x, y, inX, inY, outX, outY);
        }
    }
    return path;
}

void shapeOutlines(const GfxShape& shape, double frame, std::vector<OutlinePoints>& out) {
    BezierPath path = shapePathAt(shape, frame);
    // Rounding comes before the item's transform, so the radius is in the item's own units and
    // scales with it.
    if (shape.roundCorners) path = roundPathCorners(path, shape.cornerRadius.sampleAt(frame));
    std::vector<Polyline> lines;
    flattenPath(path, shape.xf.matrixAt(frame), 0.5f, lines);
    toOutlines(lines, out);
}

void maskEditOutlines(const ClipMask& mask, double frame, std::vector<OutlinePoints>& out) {
    Vec2 g0{mask.gx0.sampleAt(frame), mask.gy0.sampleAt(frame)};
    Vec2 g1{mask.gx1.sampleAt(frame), mask.gy1.sampleAt(frame)};
    if (mask.type == 5) {
        out.push_back({g0, g1});
        return;
    }
    if (mask.type == 6) {
        // The second gradient point lies on the ring, so its distance from the first is the
        // radius.
        float radius = std::hypot(g1.x - g0.x, g1.y - g0.y);
        OutlinePoints ring;
        for (int i = 0; i <= 48; ++i) {
            float angle = static_cast<float>(i) * 2.0f * kPi / 48.0f;
            ring.push_back({g0.x + radius * std::cos(angle), g0.y + radius * std::sin(angle)});
        }
        // The sine and cosine of a full turn do not land exactly on the start, so the last of the
        // 49 points is copied from the first to close the ring.
        ring.back() = ring.front();
        out.push_back(std::move(ring));
        out.push_back({g0, g1});
        return;
    }
    std::vector<Polyline> lines;
    flattenPath(maskPathAt(mask, frame), Mat2D{}, 0.5f, lines);
    toOutlines(lines, out);
}
