// Solid and gradient fills through coverage, premultiplied "over" and "under".
#include "render/vector/paint.h"

#include <algorithm>
#include <cmath>

// Blends colours through coverage, and whole planes onto each other, in premultiplied float RGBA.
// The fills and compositeOver lay new paint on top of the target, so the order of calls is the
// stacking order, while compositeUnder fills in behind what is already there. The fills visit only
// the coverage's dirty rectangle and index both planes with the same coordinates.
void fillSolid(RgbaPlane& target, const AlphaPlane& coverage, const Rgba& colour, float opacity) {
    float a = std::clamp(opacity * colour.a, 0.0f, 1.0f);
    if (!(a > 0.0f)) return;
    forEachCovered(target, coverage, a, [&](float* p, float t) {
        float k = 1.0f - t;
        // Multiplying by t premultiplies the colour: opaque red at half coverage on an empty pixel
        // gives red 0.5 and alpha 0.5.
        p[0] = p[0] * k + colour.r * t;
        p[1] = p[1] * k + colour.g * t;
        p[2] = p[2] * k + colour.b * t;
        p[3] = p[3] * k + t;
    });
}

void fillGradient(RgbaPlane& target, const AlphaPlane& coverage, bool radial, Vec2 start, Vec2 end,
                  const Rgba& colour0, const Rgba& colour1, float midpoint, float opacity) {
    if (coverage.dirtyEmpty()) return;
    float dx = end.x - start.x, dy = end.y - start.y;
    // The floor avoids dividing by zero when both end points coincide.
    float lengthSquared = std::max(1e-6f, dx * dx + dy * dy);
    float length = std::sqrt(lengthSquared);
    // Chosen so that midpoint raised to this power is 0.5: a midpoint of 0.25 gives power 0.5. The
    // clamp keeps the logarithm finite and away from zero.
    float power = std::log(0.5f) / std::log(std::clamp(midpoint, 0.02f, 0.98f));
    // A NaN midpoint survives the clamp; it falls back to the even gradient.
    if (!std::isfinite(power)) power = 1.0f;
    bool shaped = std::fabs(power - 1.0f) > 0.001f;
    for (int32_t y = coverage.y0; y < coverage.y1; ++y) {
        for (int32_t x = coverage.x0; x < coverage.x1; ++x) {
            float c = coverage.at(x, y);
            if (!(c > 0.0f)) continue;
            float px = static_cast<float>(x) + 0.5f - start.x, py = static_cast<float>(y) + 0.5f - start.y;
            // Linear gradients project the pixel centre onto the line from start to end; radial
            // ones measure its distance from start. Both give 0 at the start and 1 at the end.
            float w = radial ? std::sqrt(px * px + py * py) / length : (px * dx + py * dy) / lengthSquared;
            w = std::clamp(w, 0.0f, 1.0f);
            if (shaped) w = std::pow(w, power);
            // Colour and alpha are interpolated unpremultiplied, and the colour is multiplied by
            // the final alpha only when blended.
            float alpha = std::clamp((colour0.a + (colour1.a - colour0.a) * w) * c * opacity, 0.0f, 1.0f);
            if (!(alpha > 0.0f)) continue;
            float* p = target.at(x, y);
            float k = 1.0f - alpha;
            p[0] = (colour0.r + (colour1.r - colour0.r) * w) * alpha + p[0] * k;
            p[1] = (colour0.g + (colour1.g - colour0.g) * w) * alpha + p[1] * k;
            p[2] = (colour0.b + (colour1.b - colour0.b) * w) * alpha + p[2] * k;
            p[3] = alpha + p[3] * k;
        }
    }
}

void compositeOver(RgbaPlane& target, const RgbaPlane& source, float opacity) {
    size_t count = std::min(target.pixels.size(), source.pixels.size());
    for (size_t i = 0; i + 3 < count; i += 4) {
        const float* s = source.pixels.data() + i;
        float a = s[3] * opacity;
        // Alpha-free light (premultiplied red with no alpha) still adds.
        if (!(a > 0.0f) && !(s[0] > 0.0f)) continue;
        float* t = target.pixels.data() + i;
        float k = 1.0f - a;
        // The source is already premultiplied, so opacity scales its colour as well as its alpha.
        t[0] = opacity * s[0] + k * t[0];
        t[1] = opacity * s[1] + k * t[1];
        t[2] = opacity * s[2] + k * t[2];
        t[3] = k * t[3] + a;
    }
}

void compositeUnder(RgbaPlane& target, const RgbaPlane& source) {
    size_t count = std::min(target.pixels.size(), source.pixels.size());
    for (size_t i = 0; i + 3 < count; i += 4) {
        float* t = target.pixels.data() + i;
        // The target's remaining transparency, read before the loop changes its alpha. At alpha
        // 0.75 an opaque source adds a quarter of itself, bringing alpha to 1.
        float k = 1.0f - t[3];
        if (!(k > 0.0f)) continue;
        const float* s = source.pixels.data() + i;
        for (int c = 0; c < 4; ++c) t[c] += k * s[c];
    }
}
