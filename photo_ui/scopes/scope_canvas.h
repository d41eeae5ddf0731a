// Pixel writes shared by the scope renderers: an RGBA8 image, top row first,
// where every write sets alpha 255, "add" sums per channel truncated to an
// integer and limited to 255, and writes outside the image are skipped.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace scope_draw {

struct Rgb {
    float r = 0, g = 0, b = 0;
};

// Interface-scaled pixel size: k x scale to the nearest integer, halves away from zero.
inline int scaled(float k, float scale) { return static_cast<int>(std::lround(k * scale)); }

// Nearest integer, halves away from zero.
inline int nearest(double v) { return static_cast<int>(std::lround(v)); }

struct Canvas {
    uint8_t* px = nullptr;
    int width = 0, height = 0;

    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    uint8_t* at(int x, int y) const { return px + (static_cast<size_t>(y) * width + x) * 4; }

    void set(int x, int y, Rgb c) const {
        if (!inside(x, y)) return;
        uint8_t* p = at(x, y);
        p[0] = static_cast<uint8_t>(c.r), p[1] = static_cast<uint8_t>(c.g), p[2] = static_cast<uint8_t>(c.b);
        p[3] = 255;
    }
    void add(int x, int y, Rgb c) const {
        if (!inside(x, y)) return;
        uint8_t* p = at(x, y);
        p[0] = static_cast<uint8_t>(std::min(255, static_cast<int>(p[0] + c.r)));
        p[1] = static_cast<uint8_t>(std::min(255, static_cast<int>(p[1] + c.g)));
        p[2] = static_cast<uint8_t>(std::min(255, static_cast<int>(p[2] + c.b)));
        p[3] = 255;
    }
    // Rows y0..y1 and columns x0..x1, both ends included.
    void fillRect(int x0, int y0, int x1, int y1, Rgb c) const {
        for (int y = std::max(0, y0); y <= std::min(y1, height - 1); ++y)
            for (int x = std::max(0, x0); x <= std::min(x1, width - 1); ++x) set(x, y, c);
    }
    void fillBlack() const {
        for (size_t i = 0, n = static_cast<size_t>(width) * height * 4; i < n; i += 4)
            px[i] = px[i + 1] = px[i + 2] = 0, px[i + 3] = 255;
    }
};

// The kinds, each drawing onto a black-filled canvas of the output size from a
// non-empty source (bottom row first). `threads` is already resolved (>= 1).
struct Source {
    const uint8_t* px = nullptr;
    int width = 0, height = 0;
};

void drawHistogram(const Canvas& out, const Source& src, float scale, const float view[4], int threads);
void drawFalseColour(const Canvas& out, const Source& src, const float view[4], int threads);
void drawVectorscope(const Canvas& out, const Source& src, const float view[4], int threads);
void drawWaveform(int kind, const Canvas& out, const Source& src, float scale, const float view[4], int threads);
void drawZoneOverlay(const Canvas& out, float scale, const float zones[3], const float view[4]);

// The vectorscope's geometry, shared with its labels.
struct VectorGeometry {
    float radius = 0, scale = 0, cx = 0, cy = 0;
};
VectorGeometry vectorGeometry(int width, int height, const float view[4]);

struct VectorTarget {
    const char* label;
    float u, v;
    Rgb colour;
};
inline constexpr VectorTarget kVectorTargets[6] = {
    {"R", -0.169f, 0.5f, {220, 60, 60}},   {"Yl", -0.5f, 0.081f, {220, 220, 60}},
    {"G", -0.331f, -0.419f, {60, 220, 60}}, {"Cy", 0.169f, -0.5f, {60, 220, 220}},
    {"B", 0.5f, -0.081f, {60, 60, 220}},    {"Mg", 0.331f, 0.419f, {220, 60, 220}},
};

}  // namespace scope_draw
