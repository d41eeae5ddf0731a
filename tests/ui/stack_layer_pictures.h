// Small layer pictures for the multi-exposure tests: coloured ramps that
// differ by seed, RGBA8, rows top first.
#pragma once

#include <cstddef>
#include <vector>

namespace ui_test {

inline std::vector<unsigned char> stackLayerPixels(int seed, int w, int h) {
    std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<unsigned char>((x * 16 + seed * 70) % 256);
            p[1] = static_cast<unsigned char>((y * 20 + seed * 40) % 256);
            p[2] = static_cast<unsigned char>((x * y * 3 + seed * 90) % 256);
            p[3] = 255;
        }
    return px;
}

}  // namespace ui_test
