// Small hand-built pictures and image readers for the scope tests. Pictures are
// RGBA8 stored bottom row first, as the scopes receive them; `at` takes picture
// coordinates from the top left.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "photo_ui/scopes/scope_render.h"

namespace scope_test {

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

inline std::string str(Rgb c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> px;
    // Picture coordinates: row 0 is the top, stored last.
    void set(int x, int y, Rgb c) {
        uint8_t* p = &px[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
        p[0] = static_cast<uint8_t>(c.r), p[1] = static_cast<uint8_t>(c.g), p[2] = static_cast<uint8_t>(c.b);
        p[3] = 255;
    }
};

inline Picture picture(int w, int h, const std::function<Rgb(int x, int y)>& colour) {
    Picture p{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.set(x, y, colour(x, y));
    return p;
}

inline Picture flat(int w, int h, Rgb c) {
    return picture(w, h, [c](int, int) { return c; });
}
inline Rgb grey(int v) { return {v, v, v}; }

// A rendered scope image, top row first.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> px;
    Rgb at(int x, int y) const {
        const uint8_t* p = &px[(static_cast<size_t>(y) * width + x) * 4];
        return {p[0], p[1], p[2]};
    }
    bool opaque() const {
        for (size_t i = 3; i < px.size(); i += 4)
            if (px[i] != 255) return false;
        return true;
    }
};

inline const float kDefaultView[4] = {1, 0, 0, 1};
inline const float kNoZones[3] = {0, 255, 0};

inline Image render(int kind, const Picture& src, int w, int h, float scale = 1, const float* view = kDefaultView,
                    const float* zones = kNoZones, int threads = 1) {
    Image out{w, h, {}};
    renderScope(kind, src.px.data(), src.width, src.height, out.px, w, h, scale, zones, view, threads);
    return out;
}

}  // namespace scope_test
