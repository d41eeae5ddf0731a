// The colour-match table: a 3D RGB table (gamma-encoded sRGB, 0..1) that moves a
// picture's tonal distribution and per-range colour cast towards a reference.
#pragma once

#include <vector>

#include "grade/records/grade_state.h"

// Resizes `table` to n x n x n entries of three floats, red index fastest, and
// fills it. Invalid profiles give the identity; `on` and `amount` are the
// Pipeline's business and are ignored here.
void buildMatchTable(const ColourMatch& match, int n, std::vector<float>& table);
