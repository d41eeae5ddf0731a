/*
 * Paints a hue and saturation disc on the CPU and keeps one texture per size. Pixels pass through
 * the upload hook, so that hook must be set before a texture can be made; the release call empties
 * the cache, and later requests upload afresh.
 */
#include "photo_ui/panels/hue_wheel.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {
std::map<int, unsigned>& cache() {
    static std::map<int, unsigned> textures;
    return textures;
}
}  // namespace

std::vector<uint8_t> hueWheelPixels(int n) {
    n = std::max(n, 8);
    std::vector<uint8_t> px(static_cast<size_t>(n) * n * 4, 0);
    const float e = n / 2.0f, r = n / 2.0f - 0.5f;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const float dx = j - e, dy = i - e;
            const float l = std::sqrt(dx * dx + dy * dy);
            // Coverage falls from 1 to 0 over the last pixel of the radius, smoothing the rim. For
            // n = 8, r is 3.5, so a pixel 3 from the centre gets 0.5.
            const float o = std::clamp(r - l, 0.0f, 1.0f);
            if (o <= 0) continue;
            // Puts red at the top, with hue growing anticlockwise: left 90, bottom 180, right 270
            // degrees. Adding 360 keeps fmod's input positive.
            float deg = std::atan2(dy, -dx) * 180.0f / 3.14159265358979f;
            const float h = std::fmod(deg + 90.0f + 360.0f, 360.0f) / 60.0f;
            const float s = std::min(1.0f, l / r);
            // HSL at lightness 0.5, so the centre is mid grey.
            const float C = s, X = s * (1 - std::fabs(std::fmod(h, 2.0f) - 1)), m = 0.5f - s / 2;
            float R, G, B;
            if (h < 1) R = C, G = X, B = 0;
            else if (h < 2) R = X, G = C, B = 0;
            else if (h < 3) R = 0, G = C, B = X;
            else if (h < 4) R = 0, G = X, B = C;
            else if (h < 5) R = X, G = 0, B = C;
            else R = C, G = 0, B = X;
            uint8_t* p = &px[(static_cast<size_t>(i) * n + j) * 4];
            // Colour is premultiplied by the coverage stored as alpha.
            p[0] = static_cast<uint8_t>((m + R) * o * 255);
            p[1] = static_cast<uint8_t>((m + G) * o * 255);
            p[2] = static_cast<uint8_t>((m + B) * o * 255);
            p[3] = static_cast<uint8_t>(o * 255);
        }
    }
    return px;
}

HueWheelTextures& hueWheelTextureHooks() {
    static HueWheelTextures hooks;
    return hooks;
}

unsigned hueWheelTexture(int pixels) {
    const int n = std::max(pixels, 8);
    auto& textures = cache();
    if (auto it = textures.find(n); it != textures.end()) return it->second;
    // Nothing is cached here, so a call after the hook is set succeeds.
    if (!hueWheelTextureHooks().upload) return 0;
    const unsigned tex = hueWheelTextureHooks().upload(hueWheelPixels(n), n);
    textures[n] = tex;
    return tex;
}

void releaseHueWheelTextures() {
    auto& textures = cache();
    if (hueWheelTextureHooks().release)
        for (const auto& [size, tex] : textures) hueWheelTextureHooks().release(tex);
    textures.clear();
}

int hueWheelTextureCount() { return static_cast<int>(cache().size()); }
