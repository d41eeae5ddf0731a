// New text and shape layers and rectangle outlines. Sizes are given for a
// canvas 1080 pixels high and scaled by its height; layers sit at the centre.
#pragma once

#include <cstdint>
#include <string>

#include "graphics/graphics_records.h"

Graphics makeTextGraphics(int32_t canvasW, int32_t canvasH, const std::string& text, bool paragraph);
Graphics makeShapeGraphics(int32_t canvasW, int32_t canvasH, int32_t shapeType);
// Closed outline of an axis-aligned rectangle, from its top-left corner on.
BezierPath makeRectPath(float cx, float cy, float w, float h);
