/*
 * Turns shapes into paint for a sample: contours and bars become polylines, and each group added
 * also widens the sample's bounds by a margin around its points.
 */
#include "render/text_layer/text_paint.h"

#include <algorithm>

#include "render/vector/outlines.h"
#include "render/vector/stroke.h"

// The bounds must be grown before the group is moved into the list, as the move empties its
// polylines.
void addTextGroup(std::vector<PaintGroup>& list, PaintGroup group, float margin, GraphicsSample& sample) {
    for (const Polyline& line : group.polylines) {
        for (const Vec2& p : line.points) {
            sample.minX = std::min(sample.minX, p.x - margin);
            sample.minY = std::min(sample.minY, p.y - margin);
            sample.maxX = std::max(sample.maxX, p.x + margin);
            sample.maxY = std::max(sample.maxY, p.y + margin);
        }
    }
    list.push_back(std::move(group));
}

void drawDecorationBar(float x0, float x1, float y, float thickness, const Rgba& colour, const Mat2D& F,
                       float opacity, GraphicsSample& sample) {
    // The negated comparisons also turn away NaN sizes.
    if (!(thickness > 0.0f) || !(x0 < x1)) return;
    PaintGroup group;
    const float half = thickness * 0.5f;
    flattenPath(makeRoundedRectPath(x0, y - half, x1, y + half, 0.0f), F, 0.3f, group.polylines);
    group.colour0 = colour;
    group.opacity = opacity;
    addTextGroup(sample.textFills, std::move(group), 2.0f, sample);
}

void outlinesToPolylines(const tyv::GlyphContours& contours, std::vector<Polyline>& out) {
    for (const std::vector<float>& contour : contours) {
        // Coordinates lie as x, y pairs, so fewer than six floats make less than a triangle and
        // enclose no area. Results are appended; what out already holds stays.
        if (contour.size() < 6) continue;
        Polyline line;
        line.closed = true;
        line.points.reserve(contour.size() / 2);
        for (size_t k = 0; k + 1 < contour.size(); k += 2) line.points.push_back({contour[k], contour[k + 1]});
        out.push_back(std::move(line));
    }
}
