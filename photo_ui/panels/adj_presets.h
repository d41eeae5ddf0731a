// The built-in local adjustment presets of the masks panel: named sets of the
// 18 values of a mask's adjustments, built once on first use.
#pragma once

#include <functional>
#include <vector>

#include "grade/records/effect_blocks.h"

struct AdjPreset {
    const char* name;
    LocalAdjust values;
};

// The presets in their menu order; the first call fills the list.
const std::vector<AdjPreset>& adjPresets();
// Appends a preset made from reset values (all 0, colour wash hue 30) that `apply` sets.
void addAdjPreset(const char* name, const std::function<void(LocalAdjust&)>& apply);
