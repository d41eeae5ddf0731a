// The sRGB transfer curve as the builder measures and fits with it: decoding
// does not clamp; encoding raises negative values to 0 first.
#pragma once

#include <algorithm>
#include <cmath>

inline float srgbDecode(float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); }

inline float srgbEncode(float v) {
    v = std::max(v, 0.0f);
    return v <= 0.0031308f ? 12.92f * v : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
}
