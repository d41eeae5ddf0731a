// A clip's mask list at one frame as one value per pixel (0 hides, 1 shows):
// shape masks through the coverage rasteriser, gradient masks per pixel, each
// combined by its mode from the top of the list down.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/graphics_records.h"
#include "render/vector/raster.h"

enum class MaskRasterResult { NoMask, Drawn, OutOfMemory };

// Values for the region (row-major floats), m mapping mask coordinates to
// canvas pixels. NoMask (output untouched) when no mask is enabled with a
// mode other than None; OutOfMemory when the working storage failed, in
// which case the output is all 0 if it could be sized at all.
MaskRasterResult rasterMasks(const std::vector<ClipMask>& masks, double frame, const Mat2D& m,
                             const RasterRegion& region, std::vector<float>& out);
// 8-bit mask of width x height (255 shows): all 255 without an active mask,
// all 0 when the masks could not be rastered, so nothing they hide shows.
void renderClipMasks(const std::vector<ClipMask>& masks, double frame, int32_t width, int32_t height,
                     const Mat2D& m, std::vector<uint8_t>& out);
