/*
 * Solves tint from green against the harmonic mean of red and blue, then temperature from that
 * tint.
 */
#include "app/white_balance_pick.h"

#include <algorithm>

WhiteBalance whiteBalanceFromColour(float r, float g, float b) {
    // The floor keeps both divisors above zero for black.
    r = std::max(r, 0.001f), g = std::max(g, 0.001f), b = std::max(b, 0.001f);
    const float m = 2 * r * b / (r + b);
    const float tint = (g - m) / (0.005f * m + 0.004f * g);
    const float temp = 100 * (1 + 0.005f * tint) * (b - r) / (r + b);
    return {std::clamp(temp, -100.0f, 100.0f), std::clamp(tint, -100.0f, 100.0f)};
}
