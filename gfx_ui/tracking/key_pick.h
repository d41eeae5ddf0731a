#pragma once
// The key colour picked in the viewer: the 5 x 5 average around a picture
// point, and what it sets in the clip's keyer.
#include <cstdint>
#include <vector>

#include "timeline/clip_key.h"

namespace tracking {

// The mean red, green and blue (0 to 1) of the pixels (trunc(w u) + i,
// trunc(h v) + j), i and j from -2 to 2, that lie inside a w x h RGBA picture
// (rows top first); false when none does.
bool averagePickedColour(const std::vector<uint8_t>& rgba, int w, int h, float u, float v, float rgb[3]);

// Switches the keyer on with the picked colour: an HSL qualifier takes the
// colour's hue and ranges of saturation and brightness around it; any other
// type becomes a colour key of that backdrop.
void applyPickedKeyColour(ClipKey& key, const float rgb[3]);

}  // namespace tracking
