// Monotone cubic Hermite evaluation of a point curve on the 0..255 scale.
#pragma once

#include "grade/records/grade_state.h"

// The curve's value at x, clamped to 0..255; x itself for fewer than two points.
float evalCurve(const Curve& points, float x);
