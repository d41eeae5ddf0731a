/*
 * Computes the sizes, keys and pixel buffers that the App's photo rendering uses around its GL
 * calls. The functions keep no state and do not call one another, so a result follows from the
 * arguments alone. Pictures are packed RGBA8 and mask rasters hold one byte a pixel, both without
 * row padding. A buffer has to cover the width and height passed with it, because pixels are
 * indexed straight from those.
 */
#include "app/photo_render_math.h"

#include <algorithm>
#include <cmath>
#include <cstring>

RenderSize proxyRenderSize(int w, int h, bool dragging, float zoom, float shownWidthPoints, float framebufferScale) {
    RenderSize size{w, h};
    if (!dragging || !(zoom <= 1.01f) || !(shownWidthPoints > 8.0f) || w < 1) return size;
    // A 6000 x 4000 picture shown 1200 points wide at scale 1 gives s = 1500 / 6000 = 0.25, so it
    // renders at 1500 x 1000.
    const float s = std::min(1.0f, shownWidthPoints * framebufferScale * 1.25f / w);
    if (s < 0.7f) {
        size.width = std::max(64, static_cast<int>(std::lround(s * w)));
        size.height = std::max(64, static_cast<int>(std::lround(s * h)));
    }
    return size;
}

NoiseEstimate estimateNoiseOf(const std::vector<uint8_t>& rgba, int w, int h) {
    double sumVar = 0, sumChroma = 0, sumMean = 0;
    int n = 0;
    for (int by = 0; by + 16 <= h; by += 16)
        for (int bx = 0; bx + 16 <= w; bx += 16) {
            double m[3] = {0, 0, 0}, v[3] = {0, 0, 0};
            for (int y = by; y < by + 16; ++y)
                for (int x = bx; x < bx + 16; ++x)
                    for (int c = 0; c < 3; ++c) m[c] += rgba[(static_cast<size_t>(y) * w + x) * 4 + c];
            for (double& c : m) c /= 256;
            for (int y = by; y < by + 16; ++y)
                for (int x = bx; x < bx + 16; ++x)
                    for (int c = 0; c < 3; ++c) {
                        const double d = rgba[(static_cast<size_t>(y) * w + x) * 4 + c] - m[c];
                        v[c] += d * d;
                    }
            for (double& c : v) c /= 256;
            const double weighted = 0.2126 * v[0] + 0.7152 * v[1] + 0.0722 * v[2];
            // The limit is a variance, so blocks with a standard deviation above about 14 levels
            // are left out of all three sums.
            if (weighted >= 200) continue; // detail, not noise
            ++n;
            sumVar += weighted;
            sumChroma += (v[0] + v[2]) / 2;
            sumMean += 0.2126 * m[0] + 0.7152 * m[1] + 0.0722 * m[2];
        }
    NoiseEstimate e;
    // Fewer than three flat blocks keep the defaults: both sigmas 0 and 99 dB, the same figure a
    // noiseless picture gets below.
    if (n < 3) return e;
    e.lumaSigma = static_cast<float>(std::sqrt(sumVar / n));
    e.chromaSigma = static_cast<float>(std::sqrt(sumChroma / n));
    e.snrDb = e.lumaSigma > 0.01f
                  ? static_cast<float>(20 * std::log10(std::max(1.0, sumMean / n) / e.lumaSigma))
                  : 99.0f;
    return e;
}

std::vector<uint8_t> globalMaskKeyOf(const GlobalMask& m, float aspect, int width, int height) {
    const float values[16] = {static_cast<float>(m.kind), m.lumLow, m.lumHigh, m.lumSoftness, m.hueCentre,
                              m.hueWidth, m.minSaturation, m.gradientStart.x, m.gradientStart.y, m.gradientEnd.x,
                              m.gradientEnd.y, m.linearFeather, m.radialFeather, aspect,
                              static_cast<float>(width), static_cast<float>(height)};
    // The key is 64 bytes long, so it never equals the one-byte marker renderPhoto stores in
    // globalMaskKey for a painted mask.
    std::vector<uint8_t> key(sizeof values);
    std::memcpy(key.data(), values, sizeof values);
    return key;
}

std::vector<uint8_t> maskOverlayPixels(const std::vector<uint8_t>& raster, int w, int h, int maxW, int maxH,
                                       int& outW, int& outH) {
    outW = std::min(w, maxW);
    outH = std::min(h, maxH);
    std::vector<uint8_t> out(static_cast<size_t>(outW) * outH * 4);
    for (int i = 0; i < outH; ++i) {
        // Output rows start from the raster's last row: with h = 4 and outH = 2, rows 3 and 1 are
        // taken.
        const int row = h - (h * i / outH) - 1;
        for (int x = 0; x < outW; ++x) {
            const uint8_t v = raster[static_cast<size_t>(row) * w + static_cast<size_t>(x) * w / outW];
            uint8_t* p = &out[(static_cast<size_t>(i) * outW + x) * 4];
            p[0] = 220;
            p[1] = 80;
            p[2] = 80;
            p[3] = static_cast<uint8_t>(v * 0.65f);
        }
    }
    return out;
}

CropRect cropRectOf(const CropSettings& crop, int W, int H) {
    CropRect r;
    // The start stops at W - 1 so that at least one column is left for the width; W must be at
    // least 1.
    r.x = std::clamp(static_cast<int>(std::lround(W * crop.x)), 0, W - 1);
    r.y = std::clamp(static_cast<int>(std::lround(H * crop.y)), 0, H - 1);
    r.width = static_cast<int>(std::lround(W * crop.w));
    // With W = 100, a start of 90 and a width of 50, the rectangle is cut to 10 columns.
    if (r.width > W - r.x) r.width = W - r.x;
    else if (r.width < 1) r.width = 1;
    r.height = static_cast<int>(std::lround(H * crop.h));
    if (r.height > H - r.y) r.height = H - r.y;
    else if (r.height < 1) r.height = 1;
    return r;
}

void flipRowsInPlace(std::vector<uint8_t>& rgba, int w, int h) {
    const size_t row = static_cast<size_t>(w) * 4;
    std::vector<uint8_t> tmp(row);
    // With an odd height the middle row stays where it is.
    for (int i = 0; i < h / 2; ++i) {
        uint8_t* a = &rgba[i * row];
        uint8_t* b = &rgba[(h - 1 - i) * row];
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
}
