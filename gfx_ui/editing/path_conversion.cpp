/*
 * Replaces a shape's geometry with one static closed path, either exact rectangle corners or
 * points thinned from its first outline.
 */
#include "gfx_ui/editing/path_conversion.h"

#include <algorithm>

#include "graphics/factories.h"

BezierPath pathFromOutline(const OutlinePoints& outline) {
    BezierPath path;
    path.closed = true;
    const size_t n = outline.size();
    if (n < 2) return path;
    // With n = 100, c is 2 and indexes 0, 2 to 98 give 50 vertices. With n = 10, c is 1 and index
    // 9 is left out.
    const size_t c = std::max<size_t>(1, n / 48);
    path.v.reserve(n / c + 1);
    for (size_t m = 0; m < n; m += c) {
        PathVertex v;
        v.x = outline[m].x;
        v.y = outline[m].y;
        path.v.push_back(v);
        if (m + c + 1 >= n) break;
    }
    return path;
}

void convertToEditablePath(GfxShape& shape, int64_t f) {
    BezierPath path;
    if (shape.type == kShapeRectangle && shape.roundness.v < 0.5f) {
        path = makeRectPath(shape.posX.v, shape.posY.v, shape.width.v, shape.height.v);
    } else {
        // The shape keeps its transform, so an outline that already included it would be
        // transformed twice.
        GfxShape copy = shape;
        copy.xf = GfxTransform{};
        std::vector<OutlinePoints> outlines;
        shapeOutlines(copy, static_cast<double>(f), outlines);
        if (!outlines.empty()) path = pathFromOutline(outlines.front());
    }
    shape.path.keys.clear();
    shape.path.value = std::move(path);
    shape.type = kShapePath;
}
