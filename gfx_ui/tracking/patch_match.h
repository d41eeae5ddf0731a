#pragma once
// Normalised template matching on reduced frames: the three tracking planes of
// a frame, the 32 x 32 x 3 patches, and the search of one point.
#include <cstdint>
#include <vector>

#include "media/frame_decoder.h"

namespace tracking {

inline constexpr int kPatchSide = 32;
inline constexpr int kPatchValues = kPatchSide * kPatchSide * 3;  // 3,072

// Frames are tracked at most this wide.
inline constexpr int kMaxWorkingWidth = 960;

struct WorkingSize {
    int32_t w = 0, h = 0;
};

// The size a source is decoded at for tracking: scaled to at most 960 pixels
// wide, each side rounded, made even and raised to at least 16.
WorkingSize workingSize(int32_t sourceWidth, int32_t sourceHeight);

// Box side and search radius in working pixels, from the tracker's fractions
// of the picture height (with their minimums of 6 and 3 pixels).
float trackerBoxSide(int32_t frameHeight, float sizeFraction);
float trackerSearchRadius(int32_t frameHeight, float searchFraction);

// Luma, red-green and yellow-blue, plane after plane, rows top first.
void trackingPlanes(const DecodedFrame& frame, std::vector<float>& planes);

// The patch centred at (cx, cy) with the given side: sampled bilinearly with
// the edges clamped, zero mean per plane, unit length over all three planes,
// or all zero when the patch is flat.
void samplePatch(const std::vector<float>& planes, int w, int h, float cx, float cy, float side,
                 std::vector<float>& out);

// 0.5 a + 0.5 b made unit length (all zero when that is flat).
std::vector<float> blendTemplates(const std::vector<float>& a, const std::vector<float>& b);

float dotPatches(const std::vector<float>& a, const std::vector<float>& b);

struct PointMatch {
    float x = 0, y = 0;
    float score = -2;
};

// Looks for the template around the predicted position (qx, qy): a coarse
// grid of step max(1, radius / 10) over the square of the radius, rows top to
// bottom and each row left to right, then rounds of the eight neighbours at
// half the step until the step falls below 0.24. A candidate replaces the
// best only with a strictly higher score, so ties keep the one met first.
PointMatch searchPoint(const std::vector<float>& planes, int w, int h, const std::vector<float>& templ,
                       float qx, float qy, float side, float radius);

}  // namespace tracking
