// Small pieces the text layer's paint is made of, shared by its groups,
// highlight bands and decorations (internal to text layers).
#pragma once

#include <vector>

#include "graphics/mat2d.h"
#include "render/text/text_layout.h"
#include "render/vector/graphics_renderer.h"

// Appends the group and grows the sample's bounds by each of its points plus
// `margin`.
void addTextGroup(std::vector<PaintGroup>& list, PaintGroup group, float margin, GraphicsSample& sample);
// A bar from x0 to x1 centred on y, `thickness` high, in layout coordinates
// taken through F, appended to the text fills; nothing when thickness <= 0
// or x0 >= x1.
void drawDecorationBar(float x0, float x1, float y, float thickness, const Rgba& colour, const Mat2D& F,
                       float opacity, GraphicsSample& sample);
// Closed polylines of glyph contours; contours of fewer than 3 points dropped.
void outlinesToPolylines(const tyv::GlyphContours& contours, std::vector<Polyline>& out);
