// The grade-wide mask of the computed kinds (2 luminance range, 3 hue range,
// 4 linear gradient, 5 radial gradient) as an 8-bit raster, rows in the order
// of the picture it was computed from.
#pragma once

#include <cstdint>
#include <vector>

#include "grade/records/grade_state.h"

class Pipeline;

// False (raster untouched) when the kind is not 2..5, a size is not positive,
// or kinds 2 and 3 get no picture. `aspect` is width / height of the picture.
bool computeGlobalMaskRaster(const GlobalMask& mask, const uint8_t* rgba, int w, int h, float aspect,
                             std::vector<uint8_t>& raster);

// Computes the mask of an active grade of kinds 2..5 and uploads it into the
// Pipeline's mask texture, keeping a copy in its maskRaster.
void buildGlobalMaskTexture(Pipeline& pipeline, const GradeState& grade, const uint8_t* rgba, int w, int h,
                            float aspect);
