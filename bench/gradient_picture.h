// The picture of the interface benchmarks: red across, green down and an XOR
// pattern in blue, RGBA8, so every pixel differs from its neighbours.
#pragma once

#include <cstdint>
#include <vector>

inline std::vector<uint8_t> gradientPicture(int w, int h) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(x * 255 / w), p[1] = static_cast<uint8_t>(y * 255 / h);
            p[2] = static_cast<uint8_t>((x ^ y) & 255), p[3] = 255;
        }
    return px;
}
