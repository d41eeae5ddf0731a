// Turning a shape item of any type into an editable path of straight
// vertices, as the Shapes tab's "Convert to editable path" does.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/graphics_records.h"
#include "render/vector/outlines.h"

// Straight vertices taken from an outline of n points: every c-th point,
// c = max(1, floor(n / 48)), from 0 on, stopping after the first taken index
// m with m + c + 1 >= n; empty below 2 points. The path is closed.
BezierPath pathFromOutline(const OutlinePoints& outline);
// The item as a path at clip frame f: an unrounded rectangle (roundness below
// 0.5) gives its four exact corners from its static values; any other type the
// vertices of its outline drawn without its own transform. The path loses its
// keys and the type becomes Path; transform, paints and modifiers stay.
void convertToEditablePath(GfxShape& shape, int64_t f);
