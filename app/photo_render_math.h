// Pure helpers of the photo render: the reduced render size while dragging,
// the noise analysis of the captured picture, the grade-wide mask's input key,
// the mask overlay picture and the export crop.
#pragma once

#include <cstdint>
#include <vector>

#include "grade/records/grade_state.h"

struct RenderSize {
    int width = 0, height = 0;
};

// The render size of a w x h picture. While dragging with the picture shown at
// fit (zoom at most 1.01) more than 8 points wide, the render shrinks to about
// 1.25 display pixels per shown point when that is below 0.7 of the picture,
// never below 64 pixels a side.
RenderSize proxyRenderSize(int w, int h, bool dragging, float zoom, float shownWidthPoints, float framebufferScale);

struct NoiseEstimate {
    float lumaSigma = 0, chromaSigma = 0, snrDb = 99;
};
// Noise of flat 16 x 16 blocks of an RGBA8 picture (whole blocks from the top-left).
NoiseEstimate estimateNoiseOf(const std::vector<uint8_t>& rgba, int w, int h);

// The 64-byte description of the inputs of a computed grade-wide mask.
std::vector<uint8_t> globalMaskKeyOf(const GlobalMask& mask, float aspect, int width, int height);

// RGBA8 overlay (220, 80, 80, 0.65 x mask) of a mask raster at most maxW x maxH,
// nearest sampling, rows bottom to top.
std::vector<uint8_t> maskOverlayPixels(const std::vector<uint8_t>& raster, int w, int h, int maxW, int maxH,
                                       int& outW, int& outH);

struct CropRect {
    int x = 0, y = 0, width = 0, height = 0;
};
// The pixel rectangle of a crop (fractions from the top-left) on a W x H picture;
// never empty, never outside the picture.
CropRect cropRectOf(const CropSettings& crop, int W, int H);
// The rows of an RGBA8 picture turned upside down, in place.
void flipRowsInPlace(std::vector<uint8_t>& rgba, int w, int h);
