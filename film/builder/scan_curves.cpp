/*
 * Measures mean colours in scanned pictures and turns densities into characteristic curves. Both
 * picture functions check the buffer size, convert the corners to a pixel box and average through
 * the shared meanOf, differing only in how a pixel is read. densityFromRatio compares such a mean
 * with a reference colour, and curvesFromSamples builds the three traces from samples that pair
 * densities with a log exposure.
 */
#include "film/builder/scan_curves.h"

#include <algorithm>
#include <cmath>

#include "film/builder/srgb_transfer.h"

namespace {

struct PixelBox {
    int c0 = 0, c1 = -1, r0 = 0, r1 = -1; // inclusive; empty when c1 < c0
};

PixelBox boxOf(int width, int height, float x0, float y0, float x1, float y1) {
    PixelBox box;
    if (width <= 0 || height <= 0) return box;
    // Limits are applied while the value is still a float, since casting one outside the int range
    // is undefined.
    const auto clampTo = [](float v, int hi) {
        if (!(v >= 0.0f)) return 0; // also NaN
        return v >= static_cast<float>(hi) ? hi : static_cast<int>(v);
    };
    // In a picture 100 wide, x from 10.2 to 12.7 covers columns 10 to 13. A rectangle wholly
    // outside shrinks to the nearest edge, 150 to 160 becoming column 99 alone, so the box is not
    // empty for a picture with pixels.
    box.c0 = clampTo(std::floor(std::min(x0, x1)), width - 1);
    box.c1 = clampTo(std::ceil(std::max(x0, x1)), width - 1);
    box.r0 = clampTo(std::floor(std::min(y0, y1)), height - 1);
    box.r1 = clampTo(std::ceil(std::max(y0, y1)), height - 1);
    return box;
}

// `value(pixelIndex, channel)` gives the channel in linear or stored form.
template <typename Value>
void meanOf(const PixelBox& box, int width, Value value, float out[3]) {
    double sum[3] = {0, 0, 0};
    double count = 0;
    for (int row = box.r0; row <= box.r1; ++row)
        for (int col = box.c0; col <= box.c1; ++col) {
            const size_t pixel = static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(col);
            for (int c = 0; c < 3; ++c) sum[c] += value(pixel, c);
            count += 1;
        }
    for (int c = 0; c < 3; ++c) out[c] = count > 0 ? static_cast<float>(sum[c] / count) : 0.0f;
}

bool holdsPicture(size_t size, int width, int height, int channels) {
    return width > 0 && height > 0 && size >= static_cast<size_t>(width) * static_cast<size_t>(height) * channels;
}

} // namespace

void meanColourRgb16(const std::vector<uint16_t>& pixels, int width, int height, float x0, float y0, float x1,
                     float y1, bool asStored, float out[3]) {
    // A buffer too small for its stated size gets the default empty box; the loops in meanOf then
    // read nothing and the result is black.
    PixelBox box = holdsPicture(pixels.size(), width, height, 3) ? boxOf(width, height, x0, y0, x1, y1) : PixelBox{};
    meanOf(box, width, [&](size_t p, int c) {
        const float v = static_cast<float>(pixels[3 * p + c]) / 65535.0f;
        // Decoding has to happen per pixel, before averaging, because sRGB is not linear: the
        // decoded mean differs from the mean of the decoded values.
        return asStored ? v : srgbDecode(v);
    }, out);
}

void meanColourRgba8(const std::vector<uint8_t>& pixels, int width, int height, float x0, float y0, float x1,
                     float y1, bool asStored, float out[3]) {
    // Built once, on the first call; an 8-bit channel has just 256 possible values, so a lookup
    // replaces the decoding of each pixel.
    static const std::array<float, 256> decoded = [] {
        std::array<float, 256> table{};
        for (int i = 0; i < 256; ++i) table[i] = srgbDecode(static_cast<float>(i) / 255.0f);
        return table;
    }();
    PixelBox box = holdsPicture(pixels.size(), width, height, 4) ? boxOf(width, height, x0, y0, x1, y1) : PixelBox{};
    meanOf(box, width, [&](size_t p, int c) {
        const uint8_t v = pixels[4 * p + c];
        return asStored ? static_cast<float>(v) / 255.0f : decoded[v];
    }, out);
}

float densityFromRatio(const float sample[3], const float reference[3], float out[3]) {
    // A sample at a hundredth of the reference has density 2, an equal one 0. The floors keep
    // black finite: 0 against 1 gives 5. Samples brighter than the reference come out negative.
    for (int c = 0; c < 3; ++c) out[c] = -std::log10(std::max(sample[c], 0.00001f) / std::max(reference[c], 0.00001f));
    return out[2];
}

void curvesFromSamples(std::vector<DensitySample>&& samples, std::array<Trace, 3>& curves) {
    // Moving into a local frees the samples on return, leaving the caller's vector without them.
    std::vector<DensitySample> taken = std::move(samples);
    // The log exposures must not be NaN, which would break the ordering std::sort relies on.
    std::sort(taken.begin(), taken.end(), [](const DensitySample& a, const DensitySample& b) { return a.logE < b.logE; });
    for (int c = 0; c < 3; ++c) {
        Trace& t = curves[c];
        t.xs.clear();
        t.ys.clear();
        for (const DensitySample& s : taken) {
            t.xs.push_back(s.logE);
            t.ys.push_back(c == 0 ? s.r : c == 1 ? s.g : s.b);
        }
        tidyTrace(t);
    }
}
