// Pictures for the tracker tests: a smooth colour texture of crossed waves,
// drawn through a known projective motion so every frame's true point
// positions are exact.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "gfx_ui/tracking/homography.h"
#include "media/frame_decoder.h"

namespace tracking_test {

struct Wave {
    double kx, ky, phase, amp[3];
};

// Twelve waves of wavelengths 11 to 37 pixels in varied directions.
inline std::vector<Wave> textureWaves() {
    std::vector<Wave> waves;
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / static_cast<double>(1u << 24);
    };
    for (int i = 0; i < 12; ++i) {
        const double angle = next() * 3.14159265358979;
        const double wavelength = 11 + 26 * next();
        const double k = 2 * 3.14159265358979 / wavelength;
        waves.push_back({k * std::cos(angle), k * std::sin(angle), next() * 6.283,
                         {0.06 * next(), 0.06 * next(), 0.06 * next()}});
    }
    return waves;
}

// The texture seen through `toFrame` (reference pixels to frame pixels):
// each frame pixel shows the texture at the reference point it comes from.
inline DecodedFrame texturedFrame(int w, int h, const tracking::Homography& toFrame) {
    static const std::vector<Wave> waves = textureWaves();
    // Inverse of the motion, by the adjugate.
    const double* m = toFrame.m;
    tracking::Homography inv;
    inv.m[0] = m[4] * m[8] - m[5] * m[7];
    inv.m[1] = m[2] * m[7] - m[1] * m[8];
    inv.m[2] = m[1] * m[5] - m[2] * m[4];
    inv.m[3] = m[5] * m[6] - m[3] * m[8];
    inv.m[4] = m[0] * m[8] - m[2] * m[6];
    inv.m[5] = m[2] * m[3] - m[0] * m[5];
    inv.m[6] = m[3] * m[7] - m[4] * m[6];
    inv.m[7] = m[1] * m[6] - m[0] * m[7];
    inv.m[8] = m[0] * m[4] - m[1] * m[3];
    DecodedFrame f;
    f.width = w;
    f.height = h;
    f.pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const auto [u, v] = inv.apply(x, y);
            double c[3] = {0.5, 0.5, 0.5};
            for (const Wave& wv : waves) {
                const double s = std::sin(wv.kx * u + wv.ky * v + wv.phase);
                for (int ch = 0; ch < 3; ++ch) c[ch] += wv.amp[ch] * s;
            }
            uint8_t* p = &f.pixels[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
            for (int ch = 0; ch < 3; ++ch)
                p[ch] = static_cast<uint8_t>(std::lround(std::fmin(1.0, std::fmax(0.0, c[ch])) * 255));
            p[3] = 255;
        }
    return f;
}

inline tracking::Homography translation(double tx, double ty) {
    tracking::Homography h;
    h.m[2] = tx;
    h.m[5] = ty;
    return h;
}

// Scale s and rotation (radians) about (cx, cy).
inline tracking::Homography similarityAbout(double cx, double cy, double s, double angle) {
    tracking::Homography h;
    const double c = s * std::cos(angle), sn = s * std::sin(angle);
    h.m[0] = c;
    h.m[1] = -sn;
    h.m[2] = cx - (c * cx - sn * cy);
    h.m[3] = sn;
    h.m[4] = c;
    h.m[5] = cy - (sn * cx + c * cy);
    return h;
}

}  // namespace tracking_test
