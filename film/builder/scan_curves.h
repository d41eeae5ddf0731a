// Characteristic curves measured from scans: the mean colour of a pixel
// rectangle, densities against a reference colour, and the curves made from
// measured density samples.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "film/builder/trace.h"

struct DensitySample {
    float logE = 0; // log10 relative exposure
    float r = 0;    // densities
    float g = 0;
    float b = 0;
};

// Mean of the rectangle between two corners (any order, clamped to the
// picture, bounds inclusive after floor and ceil). `asStored` false decodes
// sRGB to linear light first; true uses the scaled values as they are. Black
// for a picture without pixels.
// 16-bit: three channels a pixel, full scale 65535.
void meanColourRgb16(const std::vector<uint16_t>& pixels, int width, int height, float x0, float y0, float x1,
                     float y1, bool asStored, float out[3]);
// 8-bit: RGBA, alpha ignored, full scale 255.
void meanColourRgba8(const std::vector<uint8_t>& pixels, int width, int height, float x0, float y0, float x1,
                     float y1, bool asStored, float out[3]);
// -log10(sample / reference) per channel, both floored at 0.00001; returns the
// blue density.
float densityFromRatio(const float sample[3], const float reference[3], float out[3]);
// Sorted by logE; one trace a channel with points of equal logE merged. The
// samples are taken over and released.
void curvesFromSamples(std::vector<DensitySample>&& samples, std::array<Trace, 3>& curves);
