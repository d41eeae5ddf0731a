// Pictures the lens tests draw themselves: rings around an optical centre with a
// known per-channel radial scale, and straight bars seen through a known lens
// model. Both are anti-aliased by supersampling so edges have sub-pixel positions.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "lens/lens_model.h"

struct RgbaPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // 8-bit RGBA, rows from the top
};

// value(radius in pixels, channel 0..2) -> 0..1, evaluated on a 4 x 4 grid per
// pixel around the centre (cx, cy) in pixels.
RgbaPicture renderRadial(int width, int height, double cx, double cy,
                         const std::function<double(double radius, int channel)>& value);

// Light rings of `period` pixels alternating with dark ones, each channel's
// picture scaled radially by its factor: a red scale of 1.01 puts every red edge
// 1 % farther from the centre than the green one. Rings only between rMin and rMax.
RgbaPicture renderScaledRings(int width, int height, double cx, double cy, double redScale, double blueScale,
                              double period, double rMin = 0, double rMax = 1e30);

// A straight bar of the corrected (output) picture: normalised output coordinates.
struct Bar {
    double u1, v1, u2, v2;
};

// Dark bars `thickness` output pixels wide on a light ground, as the uncorrected
// source picture shows them: each source pixel goes through model.sourceToOutput.
RgbaPicture renderBarsThroughModel(const LensModel& model, int width, int height, const std::vector<Bar>& bars,
                                   double thickness);

// Vertical and horizontal bars of a facade in the output picture.
std::vector<Bar> facadeBars(int verticals, int horizontals);
