// Small readers shared by the layer geometry and drawing: the length scale of
// a matrix.
#pragma once

#include <cmath>

#include "graphics/mat2d.h"
#include "graphics/text_records.h"
#include "render/vector/paint.h"

// sqrt(|det|): how many target pixels one unit of length becomes.
inline float linearScale(const Mat2D& m) { return std::sqrt(std::fabs(m.a * m.d - m.b * m.c)); }
