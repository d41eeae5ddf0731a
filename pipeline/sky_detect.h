// Finds the sky of a picture for a Sky mask part: grows a region of smooth,
// sky-coloured pixels down from the top edge of a small copy of the picture,
// widens it by a per-band colour model, smooths it along the picture's edges
// and stores it as the part's painted bitmap (at most 2048 on the long side).
#pragma once

#include <cstdint>
#include <vector>

#include "grade/records/effect_blocks.h"

// True when a sky was found and stored in the part (new bitmap, identity warp);
// false leaves the part unchanged. The picture is RGBA8, w x h, rows top first.
bool detectSky(MaskPart& part, const std::vector<uint8_t>& picture, int w, int h, int fullWidth, int fullHeight);

// In-place mean over a (2 radius + 1) square, fewer samples at the edges.
void boxBlurFloat(std::vector<float>& plane, int w, int h, int radius);

// Edge-preserving smoothing of p guided by `guide` (He, Sun and Tang), in place.
void guidedFilter(const std::vector<float>& guide, std::vector<float>& p, int w, int h, int radius, float eps);
