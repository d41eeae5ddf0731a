// Geometry of shape layers: every visible item and repeater copy as a fill
// group under its own stroke group, in canvas pixels, plus the layer bounds
// the editors and the compositor use.
#include <algorithm>
#include <cmath>

#include "render/vector/graphics_renderer.h"
#include "render/vector/layer_values.h"
#include "render/vector/outline_modifiers.h"
#include "render/vector/outlines.h"
#include "render/vector/stroke.h"

namespace {

// Extends the sample's box by every point widened by 3 x blur + 2 pixels.
void extendBounds(GraphicsSample& sample, const PaintGroup& group) {
    float pad = 3.0f * group.blur + 2.0f;
    for (const Polyline& line : group.polylines) {
        for (const Vec2& p : line.points) {
            // One infinite coordinate would stretch the box without limit.
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
            sample.minX = std::min(sample.minX, p.x - pad);
            sample.minY = std::min(sample.minY, p.y - pad);
            sample.maxX = std::max(sample.maxX, p.x + pad);
            sample.maxY = std::max(sample.maxY, p.y + pad);
        }
    }
}

// wigSeed x 131 + the item's index, wrapping as 32-bit arithmetic does
// rather than overflowing on a seed read from a file.
int32_t wiggleSeed(int32_t seed, size_t index) {
    return static_cast<int32_t>(static_cast<uint32_t>(seed) * 131u + static_cast<uint32_t>(index));
}

// Samples the path once, then builds the groups of each copy. The modifiers run in a fixed order,
// zigzag, wiggle, trim and, for the stroke alone, dashes; each works on the output of the one
// before, so another order would give another picture.
void addShapeCopies(const GfxShape& shape, size_t index, double frame, double seconds, const Mat2D& m,
                    GraphicsSample& sample) {
    Mat2D itemMatrix = m * shape.xf.matrixAt(frame);
    float baseOpacity = std::clamp(shape.xf.opacity.sampleAt(frame), 0.0f, 1.0f);
    BezierPath path = shapePathAt(shape, frame);
    if (shape.roundCorners) path = roundPathCorners(path, shape.cornerRadius.sampleAt(frame));
    float copies = 1.0f;
    int32_t count = 1;
    if (shape.repeat) {
        // std::max returns its first argument when the sample is NaN, so NaN and negative counts
        // become 0 and the item is not drawn.
        copies = std::max(0.0f, shape.copies.sampleAt(frame));
        if (!(copies > 0.0f)) return;
        // Copy counts come from project files: held to what a picture can show.
        count = static_cast<int32_t>(std::max(1.0f, std::ceil(std::min(copies, 1e6f) - 0.0001f)));
    }
    for (int32_t i = 0; i < count; ++i) {
        // Groups pushed later lie above earlier ones, as the stroke does above its fill. With
        // repAbove the highest copy therefore ends on top, otherwise copy 0.
        int32_t j = shape.repAbove ? i : count - 1 - i;
        float opacity = baseOpacity;
        Mat2D copy;
        if (shape.repeat) {
            float p = shape.repOffset.sampleAt(frame) + static_cast<float>(j);
            // Position and rotation grow in proportion to p, scale as a power: 0.5 at p = 2 gives
            // 0.25. The floor of 0.001 keeps pow away from a zero or negative base, which could
            // yield infinity or NaN.
            float s = std::pow(std::max(shape.repScale.sampleAt(frame), 0.001f), p);
            copy = Mat2D::translation(shape.repPosX.sampleAt(frame) * p, shape.repPosY.sampleAt(frame) * p) *
                   Mat2D::rotation(shape.repRot.sampleAt(frame) * p) * Mat2D::scale(s, s);
            // Runs from 0 at copy 0 to 1 at the last, so three copies get 0, 0.5 and 1. A single
            // copy takes the start opacity and avoids 0 / 0.
            float fade = count < 2 ? 0.0f : static_cast<float>(j) / static_cast<float>(count - 1);
            float startOp = shape.repStartOp.sampleAt(frame), endOp = shape.repEndOp.sampleAt(frame);
            opacity *= std::clamp(startOp + fade * (endOp - startOp), 0.0f, 1.0f);
            // A fractional count fades the last copy: 2.3 copies give count = 3, and j = 2 keeps
            // 0.3 of its opacity.
            if (j == count - 1 && copies < static_cast<float>(count)) opacity *= copies - static_cast<float>(count - 1);
        }
        Mat2D full = itemMatrix * copy;
        // The lines below are already in canvas pixels, so sizes given in the item's own units are
        // multiplied by this scale.
        float h = linearScale(full);
        std::vector<Polyline> lines;
        // Flattened anew for each copy, after mapping, so the tolerance of 0.3 is in canvas pixels
        // and an enlarged copy gets more points.
        flattenPath(path, full, 0.3f, lines);
        if (shape.zigzag) {
            zigzagPolylines(lines, h * shape.zigSize.sampleAt(frame), shape.zigRidges.sampleAt(frame), shape.zigSmooth);
        }
        if (shape.wiggle) {
            wigglePolylines(lines, h * shape.wigSize.sampleAt(frame), shape.wigDetail.sampleAt(frame),
                            shape.wigSpeed.sampleAt(frame) * static_cast<float>(seconds),
                            wiggleSeed(shape.wigSeed, index));
        }
        if (shape.trim) {
            // Start and end arrive as percentages and the offset in degrees: a start of 25 and an
            // offset of 90 both become 0.25.
            std::vector<Polyline> trimmed;
            trimPolylines(lines, shape.trimStart.sampleAt(frame) / 100.0f, shape.trimEnd.sampleAt(frame) / 100.0f,
                          shape.trimOffset.sampleAt(frame) / 360.0f, trimmed);
            lines = std::move(trimmed);
        }
        if (lines.empty()) continue;
        if (shape.fill.on) {
            PaintGroup fill;
            // Copied rather than moved, because the stroke below starts from the same lines.
            fill.polylines = lines;
            fill.evenOdd = shape.evenOdd;
            resolvePaint(fill, shape.fill, frame, full, opacity);
            // A group this faint is left out and does not widen the bounds either.
            if (fill.opacity > 0.001f) {
                extendBounds(sample, fill);
                sample.under.push_back(std::move(fill));
            }
        }
        const GfxStroke& stroke = shape.stroke;
        if (stroke.on) {
            std::vector<Polyline> source = lines;
            // The dashes go into a list of their own, so the fill keeps the whole outline.
            if (stroke.dashed) {
                std::vector<Polyline> dashes;
                dashPolylines(source, h * stroke.dash.sampleAt(frame), h * stroke.gap.sampleAt(frame),
                              h * stroke.dashOffset.sampleAt(frame), dashes);
                source = std::move(dashes);
            }
            PaintGroup group;
            strokePath(source, h * std::max(0.0f, stroke.width.sampleAt(frame)), stroke.cap, stroke.join, stroke.miter,
                       group.polylines);
            resolvePaint(group, stroke.paint, frame, full, opacity);
            // The group can be empty: strokePath adds no pieces for a width of 0.02 pixels or
            // less.
            if (!group.polylines.empty() && group.opacity > 0.001f) {
                extendBounds(sample, group);
                sample.under.push_back(std::move(group));
            }
        }
    }
}

}  // namespace

void resolvePaint(PaintGroup& group, const GfxPaint& paint, double frame, const Mat2D& m, float opacity) {
    group.colour0 = paint.c0.sampleAt(frame);
    group.colour1 = paint.c1.sampleAt(frame);
    group.opacity = opacity * std::clamp(paint.opacity.sampleAt(frame), 0.0f, 1.0f);
    // Types other than 1 and 2 fall back to 0.
    group.kind = paint.type == 1 ? 1 : paint.type == 2 ? 2 : 0;
    group.midpoint = paint.midpoint.sampleAt(frame);
    float x0 = paint.gx0.sampleAt(frame), y0 = paint.gy0.sampleAt(frame);
    float x1 = paint.gx1.sampleAt(frame), y1 = paint.gy1.sampleAt(frame);
    // The gradient's ends go through the same matrix as the outline, so the gradient moves, turns
    // and scales with each copy.
    group.start = {m.mapX(x0, y0), m.mapY(x0, y0)};
    group.end = {m.mapX(x1, y1), m.mapY(x1, y1)};
}

void buildShapeGroups(const Graphics& g, double frame, double fps, const Mat2D& m, GraphicsSample& sample) {
    // Rates below 1 count as 1, which also avoids a division by zero.
    double seconds = frame / std::max(fps, 1.0);
    // Walks from the last item to the first, so item 0 is pushed last and lies on top. The test
    // comes before the decrement, so the unsigned index does not wrap inside the loop.
    for (size_t k = g.shapes.size(); k-- > 0;) {
        const GfxShape& shape = g.shapes[k];
        if (shape.visible) addShapeCopies(shape, k, frame, seconds, m, sample);
    }
}

bool graphicsBounds(const Graphics& g, double frame, float& minX, float& minY, float& maxX, float& maxY,
                    const GraphicsTextHooks& text) {
    // Starts inverted, so the first point sets all four sides. If nothing is added, the final test
    // fails and the outputs stay inverted.
    minX = minY = 1e9f;
    maxX = maxY = -1e9f;
    if (g.kind == kGraphicsNull) {
        float ax = g.xf.anchorX.sampleAt(frame), ay = g.xf.anchorY.sampleAt(frame);
        minX = ax - 50.0f;
        minY = ay - 50.0f;
        maxX = ax + 50.0f;
        maxY = ay + 50.0f;
        return true;
    }
    // A text box only seeds the bounds; the outlines of the items still widen it.
    if (g.kind == kGraphicsText && text.textBounds) {
        float l = 0, t = 0, r = 0, b = 0;
        if (text.textBounds(g, frame, l, t, r, b)) {
            minX = l;
            minY = t;
            maxX = r;
            maxY = b;
        }
    }
    std::vector<OutlinePoints> outlines;
    for (const GfxShape& shape : g.shapes) shapeOutlines(shape, frame, outlines);
    for (const OutlinePoints& outline : outlines) {
        for (const Vec2& p : outline) {
            minX = std::min(minX, p.x);
            minY = std::min(minY, p.y);
            maxX = std::max(maxX, p.x);
            maxY = std::max(maxY, p.y);
        }
    }
    // A box without width or height, such as that of a straight vertical line, also counts as no
    // bounds.
    return maxX > minX && maxY > minY;
}
