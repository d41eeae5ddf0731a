// 8-bit 4:2:0 planes to RGBA, the way ffmpeg's own "rgba" output of such a
// stream does it at the same size: each chroma sample serves its 2 x 2 block of
// pixels, with the BT.601 or BT.709 matrix and limited or full range.
#pragma once

#include <cstdint>
#include <functional>

// Y' = (Y - yOffset) * yScale; R = Y' + crv V, G = Y' - (cgu U + cgv V),
// B = Y' + cbu U, with U and V the chroma values less 128; 8-bit units.
struct YuvToRgbaCoefficients {
    float yScale = 1.0f, yOffset = 0.0f;
    float crv = 0.0f, cgu = 0.0f, cgv = 0.0f, cbu = 0.0f;
};

YuvToRgbaCoefficients yuvToRgbaCoefficients(bool bt709, bool fullRange);

// Planes as ffmpeg writes "yuv420p" raw video: width x height luma bytes, then
// (width / 2) x (height / 2) bytes of U and of V. Width and height are even.
// Writes rows firstRow <= row < endRow of the RGBA picture (alpha 255).
void convertYuv420Rows(const uint8_t* planes, int width, int height, const YuvToRgbaCoefficients& k, uint8_t* rgba,
                       int firstRow, int endRow);

// The whole picture, its rows split over up to `threads` threads. Without
// `meanwhile` the calling thread takes a share; with it every share goes to a
// helper and the calling thread calls meanwhile() until the helpers are done
// or it returns false (a decoder reads on from its pipe in that time).
void convertYuv420(const uint8_t* planes, int width, int height, const YuvToRgbaCoefficients& k, uint8_t* rgba,
                   int threads, const std::function<bool()>& meanwhile = {});
