/*
 * Averages picture bytes around a picked point into a colour from 0 to 1, then writes such a
 * colour into the keyer, either directly or as hue, saturation and luma ranges.
 */
#include "gfx_ui/tracking/key_pick.h"

#include <algorithm>
#include <cmath>

namespace tracking {

bool averagePickedColour(const std::vector<uint8_t>& rgba, int w, int h, float u, float v, float rgb[3]) {
    if (w <= 0 || h <= 0 || rgba.size() < static_cast<size_t>(w) * static_cast<size_t>(h) * 4) return false;
    const int cx = static_cast<int>(static_cast<float>(w) * u), cy = static_cast<int>(static_cast<float>(h) * v);
    double sum[3] = {0, 0, 0};
    int count = 0;
    for (int j = -2; j <= 2; ++j)
        for (int i = -2; i <= 2; ++i) {
            const int x = cx + i, y = cy + j;
            // Pixels outside are left out of the count too, so a pick in the corner at (0, 0)
            // averages 9 pixels.
            if (x < 0 || y < 0 || x >= w || y >= h) continue;
            const uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
            for (int c = 0; c < 3; ++c) sum[c] += p[c];
            ++count;
        }
    if (count == 0) return false;
    for (int c = 0; c < 3; ++c) rgb[c] = static_cast<float>(sum[c] / count / 255.0);
    return true;
}

void applyPickedKeyColour(ClipKey& key, const float rgb[3]) {
    key.on = true;
    const float r = rgb[0], g = rgb[1], b = rgb[2];
    if (key.type != 2) {
        key.type = 0;
        key.color = {r, g, b};
        return;
    }
    const float mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const float c = mx - mn;
    float hue = 0;
    // A nearly grey colour has no meaningful hue; it stays 0 and the division by c is avoided.
    if (c > 1e-5f) {
        if (mx == r)
            hue = std::fmod((g - b) / c + 6.0f, 6.0f);
        else if (mx == g)
            hue = (b - r) / c + 2.0f;
        else
            hue = (r - g) / c + 4.0f;
    }
    const float s = mx > 0 ? c / mx : 0.0f;
    const float l = 0.2126f * r + 0.7152f * g + 0.0722f * b;
    key.hue = 60.0f * hue;
    // Saturation 0.8 gives the range 0.5 to 1, and luma 0.2 gives 0 to 0.55.
    key.satLo = std::max(0.0f, s - 0.3f);
    key.satHi = 1.0f;
    key.qLumLo = std::max(0.0f, l - 0.35f);
    key.qLumHi = std::min(1.0f, l + 0.35f);
}

}  // namespace tracking
