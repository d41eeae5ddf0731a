// Tone curves baked into 256-entry tables: a monotone piecewise-cubic Hermite
// curve through the points (0..255 scale, used in list order), continued along
// the end tangents and clamped to 0..255.
#pragma once

#include <cstdint>

#include "grade/records/grade_state.h"

void buildCurveTable(const Curve& points, uint8_t out[256]);
