// Text layers: a GfxText laid out in its box (point text, paragraph, fixed
// box, fit to box) and turned, at one fractional frame, into the paint groups
// of one sample of the graphics layer renderer: box shadow, background and
// border, highlight bands, animated glyph strokes and fills, decorations, the
// text shadow and the clip to the box. Main thread only.
#pragma once

#include <cstdint>

#include "graphics/graphics_records.h"
#include "render/text/text_layout.h"
#include "render/vector/graphics_renderer.h"

// Lays the text out at the frame and places it: the text box and the layout's
// origin relative to the layer's anchor point, with the animated extra line
// spacing added to the baselines. False when no font is available.
bool layoutTextClip(const GfxText& text, double frame, tyv::TextLayout& layout);

// Appends the text layer's paint to one sample; `m` maps layer coordinates to
// canvas pixels. Adds nothing when the text cannot be laid out.
void buildTextGroups(const Graphics& graphics, double frame, double fps, const Mat2D& m, GraphicsSample& sample);

// The hooks through which renderGraphics and graphicsBounds draw and measure
// text layers.
const GraphicsTextHooks& textLayerHooks();

// How many layouts the text layers have run in this process (fit to box runs
// several per frame); read by tests and benchmarks.
uint64_t textLayoutsRun();
