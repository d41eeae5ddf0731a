// Paint through coverage onto a premultiplied float RGBA plane, and stacking
// of planes. Colours are four floats RGBA, not premultiplied; coverage plane
// and target have the same size (the working region).
#pragma once

#include "render/style/text_style.h"
#include "render/vector/raster.h"

// Calls paint(pixel, t) for every pixel of the coverage's dirty rectangle
// where t = a x coverage is positive.
template <typename Paint>
void forEachCovered(RgbaPlane& target, const AlphaPlane& coverage, float a, Paint paint) {
    for (int32_t y = coverage.y0; y < coverage.y1; ++y) {
        for (int32_t x = coverage.x0; x < coverage.x1; ++x) {
            float t = a * coverage.at(x, y);
            if (t > 0.0f) paint(target.at(x, y), t);
        }
    }
}

// Visits only the coverage plane's dirty rectangle.
void fillSolid(RgbaPlane& target, const AlphaPlane& coverage, const Rgba& colour, float opacity);
// Linear (or radial about start, end on the outer ring) gradient; midpoint is
// the fraction where the colour is halfway, held to 0.02..0.98.
void fillGradient(RgbaPlane& target, const AlphaPlane& coverage, bool radial, Vec2 start, Vec2 end,
                  const Rgba& colour0, const Rgba& colour1, float midpoint, float opacity);
// Source over target, the source scaled by opacity.
void compositeOver(RgbaPlane& target, const RgbaPlane& source, float opacity);
// Source shows only where the target is not opaque.
void compositeUnder(RgbaPlane& target, const RgbaPlane& source);
