/*
 * Scores every pixel of a w x h raster by the picture's luminance or hue, or by its place in a
 * linear or radial gradient, and hands the result to the Pipeline. computeGlobalMaskRaster works
 * out a value from 0 to 1 per pixel and stores it as a byte; buildGlobalMaskTexture calls it,
 * keeps the raster in the Pipeline and uploads it. Kinds 2 and 3 read the picture, the gradient
 * kinds only the two gradient points.
 */
#include "pipeline/global_mask.h"

#include <algorithm>
#include <cmath>

#include "pipeline/pipeline.h"

namespace {

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float smooth(float t) { return t * t * (3.0f - 2.0f * t); }

float luminanceRange(const GlobalMask& m, const uint8_t* px) {
    const float L = 0.2126f * px[0] / 255.0f + 0.7152f * px[1] / 255.0f + 0.0722f * px[2] / 255.0f;
    const float e = std::max(m.lumSoftness, 0.001f);
    // p rises from 0 at lumLow - e to 1 at lumLow, and q falls from 1 at lumHigh to 0 at lumHigh +
    // e. With lumLow 0.25 and softness 0.1, L = 0.2 gives p = 0.5.
    const float p = (L - (m.lumLow - e)) / ((m.lumLow - (m.lumLow - e)) + 1e-6f);
    const float q = (L - (m.lumHigh + e)) / ((m.lumHigh - (m.lumHigh + e)) + 1e-6f);
    return std::min(smooth(clamp01(p)), smooth(clamp01(q)));
}

float hueRange(const GlobalMask& m, const uint8_t* px) {
    const float r = px[0] / 255.0f, g = px[1] / 255.0f, b = px[2] / 255.0f;
    const float mx = std::max({r, g, b}), mn = std::min({r, g, b}), D = mx - mn;
    const float sat = mx > 0 ? D / mx : 0.0f;
    if (sat < m.minSaturation) return 0.0f;
    float H = 0.0f;
    if (D > 0) {
        if (r == mx) {
            H = (g - b) / D / 6.0f;
            if (g < b) H += 1.0f;
        } else if (g == mx) {
            H = (b - r) / D / 6.0f + 1.0f / 3.0f;
        } else {
            H = (r - g) / D / 6.0f + 2.0f / 3.0f;
        }
    }
    // Adding 1.5 puts a matching hue at 0.5, so the distance wraps across red: hue 350 against
    // centre 10 gives 0.444, which is 20 degrees off, and a width of 40 turns that into 0.5.
    const float mm = std::fmod(H - m.hueCentre / 360.0f + 1.5f, 1.0f);
    return clamp01(1.0f - std::fabs(mm - 0.5f) / std::max(m.hueWidth / 360.0f, 0.001f));
}

} // namespace

bool computeGlobalMaskRaster(const GlobalMask& m, const uint8_t* rgba, int w, int h, float aspect,
                             std::vector<uint8_t>& raster) {
    if (w <= 0 || h <= 0 || m.kind < 2 || m.kind > 5) return false;
    if ((m.kind == 2 || m.kind == 3) && !rgba) return false;
    std::vector<uint8_t> out(static_cast<size_t>(w) * h);
    const float x0 = m.gradientStart.x, y0 = m.gradientStart.y, x1 = m.gradientEnd.x, y1 = m.gradientEnd.y;
    const float dx = x1 - x0, dy = y1 - y0;
    const float len = std::max(std::sqrt(dx * dx + dy * dy), 0.001f);
    const float lf = std::max(m.linearFeather, 0.001f);
    const float R = std::max(std::sqrt(dx * dx + dy * dy), 0.001f);
    const float rf = std::max(m.radialFeather, 0.001f);
    for (int i = 0; i < h; ++i) {
        for (int j = 0; j < w; ++j) {
            const size_t at = static_cast<size_t>(i) * w + j;
            const float u = static_cast<float>(j) / w, v = static_cast<float>(i) / h;
            float value = 0.0f;
            switch (m.kind) {
            case 2: value = luminanceRange(m, rgba + at * 4); break;
            case 3: value = hueRange(m, rgba + at * 4); break;
            // The projection is 0 at the start point and 1 at the end point, with the feather
            // centred halfway: lf = 0.5 ramps from 0.25 to 0.75.
            case 4: value = clamp01((((u - x0) * dx + (v - y0) * dy) / (len * len) - 0.5f + lf / 2.0f) / lf); break;
            default: {
                const float ru = (u - x0) * aspect, rv = v - y0;
                const float r = std::sqrt(ru * ru + rv * rv);
                value = clamp01((R - r) / (R * rf + 0.001f));
            }
            }
            out[at] = static_cast<uint8_t>(value * 255.0f);
        }
    }
    // Swapped in only now, so that a false return leaves the caller's raster as it was.
    raster.swap(out);
    return true;
}

void buildGlobalMaskTexture(Pipeline& pipeline, const GradeState& grade, const uint8_t* rgba, int w, int h,
                            float aspect) {
    if (!grade.globalMask.active) return;
    std::vector<uint8_t> raster;
    if (!computeGlobalMaskRaster(grade.globalMask, rgba, w, h, aspect, raster)) return;
    pipeline.maskRaster = std::move(raster);
    pipeline.maskRasterWidth = w;
    pipeline.maskRasterHeight = h;
    pipeline.uploadMask(pipeline.maskRaster.data(), w, h);
}
