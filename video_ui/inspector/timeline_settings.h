// The Timeline tab's presets and the rules of its typed values.
#pragma once

#include <cstdint>
#include <vector>

struct ResolutionPreset {
    const char* label;
    int32_t width, height;
};
struct FrameRatePreset {
    const char* label;
    int32_t num, den;
};

// "3840 x 2160 (UHD)" ... "4096 x 2160 (DCI 4K)", in menu order.
const std::vector<ResolutionPreset>& resolutionPresets();
// "23.976" ... "60", in menu order.
const std::vector<FrameRatePreset>& frameRatePresets();

// A typed picture side: even, within 16 ... 8192.
int32_t customSizeSide(int32_t typed);
// The snapping grid: within 0 ... 100000 frames.
int32_t clampGridFrames(int32_t frames);
// numerator / denominator, 25 when the denominator is 0.
double frameRateValue(int32_t num, int32_t den);
