/*
 * Draws test pictures as RGBA bytes, averaging several samples per pixel. One path turns a
 * brightness function of radius and channel into a picture, and the ring pattern is such a
 * function passed to it. The other takes each source sample through a lens model into the output
 * picture and measures its distance to the bars there. Both start from bytes of 255 and write
 * three channels, so alpha stays opaque.
 */
#include "tests/lens/synthetic_pictures.h"

#include <algorithm>
#include <cmath>

namespace {

uint8_t toByte(double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

// Clamping t to 0..1 measures to the segment, not its endless line, so bars get round ends
// reaching half a thickness past their end points. A bar of zero length counts as a point.
double distanceToBar(double x, double y, double x1, double y1, double x2, double y2) {
    const double dx = x2 - x1, dy = y2 - y1;
    const double len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(((x - x1) * dx + (y - y1) * dy) / len2, 0.0, 1.0) : 0;
    return std::hypot(x - (x1 + t * dx), y - (y1 + t * dy));
}

}  // namespace

RgbaPicture renderRadial(int width, int height, double cx, double cy,
                         const std::function<double(double, int)>& value) {
    RgbaPicture p{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4, 255)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double sum[3] = {0, 0, 0};
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    // Samples lie at -0.375, -0.125, 0.125 and 0.375 around x, so whole
                    // coordinates are pixel centres here; the bars below put the centre at x +
                    // 0.5.
                    const double r = std::hypot(x + (sx + 0.5) / 4 - 0.5 - cx, y + (sy + 0.5) / 4 - 0.5 - cy);
                    for (int c = 0; c < 3; ++c) sum[c] += value(r, c);
                }
            uint8_t* px = &p.pixels[(static_cast<size_t>(y) * width + x) * 4];
            for (int c = 0; c < 3; ++c) px[c] = toByte(sum[c] / 16);
        }
    return p;
}

RgbaPicture renderScaledRings(int width, int height, double cx, double cy, double redScale, double blueScale,
                              double period, double rMin, double rMax) {
    const double scales[3] = {redScale, 1.0, blueScale};
    return renderRadial(width, height, cx, cy, [&](double r, int c) {
        const double q = r / scales[c];  // where this channel's picture of radius r comes from
        if (q < rMin || q > rMax) return 0.5;
        // A period is one ring, not a light and dark pair: with period 10, q = 25 gives 2, which
        // is even and light.
        return static_cast<long>(std::floor(q / period)) % 2 == 0 ? 0.85 : 0.15;
    });
}

RgbaPicture renderBarsThroughModel(const LensModel& model, int width, int height, const std::vector<Bar>& bars,
                                   double thickness) {
    RgbaPicture p{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4, 255)};
    const double w = model.width, h = model.height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double dark = 0;
            for (int sy = 0; sy < 2; ++sy)
                for (int sx = 0; sx < 2; ++sx) {
                    double ou, ov;
                    // A sample the model cannot map adds no darkness and shows the light ground.
                    if (!model.sourceToOutput((x + 0.25 + 0.5 * sx) / width, (y + 0.25 + 0.5 * sy) / height, ou, ov))
                        continue;
                    // Stopping at the first hit keeps dark at 1 or below where bars cross.
                    for (const Bar& b : bars)
                        if (distanceToBar(ou * w, ov * h, b.u1 * w, b.v1 * h, b.u2 * w, b.v2 * h) <= thickness / 2) {
                            dark += 0.25;
                            break;
                        }
                }
            const uint8_t value = toByte(0.85 - 0.7 * dark);
            uint8_t* px = &p.pixels[(static_cast<size_t>(y) * width + x) * 4];
            px[0] = px[1] = px[2] = value;
        }
    return p;
}

std::vector<Bar> facadeBars(int verticals, int horizontals) {
    std::vector<Bar> bars;
    for (int i = 0; i < verticals; ++i) {
        // The max avoids dividing by zero for a single bar, which lands at 0.12; three land at
        // 0.12, 0.5 and 0.88.
        const double u = 0.12 + 0.76 * i / std::max(1, verticals - 1);
        bars.push_back({u, 0.1, u, 0.9});
    }
    for (int i = 0; i < horizontals; ++i) {
        const double v = 0.2 + 0.6 * i / std::max(1, horizontals - 1);
        bars.push_back({0.08, v, 0.92, v});
    }
    return bars;
}
