// Layer matrices at a frame and the transform wiggle that can shake them.
#include <algorithm>
#include <cmath>

#include "graphics/graphics_records.h"

namespace {

// The anchor offset applies first and the position last, so the anchor point lands on (posX, posY)
// whatever the rotation, skew or scale.
Mat2D composeLayer(float posX, float posY, float rotation, float skew, float skewAxis, float scaleX,
                   float scaleY, float anchorX, float anchorY) {
    return Mat2D::translation(posX, posY) * Mat2D::rotation(rotation) * Mat2D::skew(skew, skewAxis) *
           Mat2D::scale(scaleX, scaleY) * Mat2D::translation(-anchorX, -anchorY);
}

// Lattice positions come from floor(x) converted through 64 bits and wrapped
// to 32, so a huge or non-finite phase still gives a defined noise value
// instead of an out-of-range float-to-int conversion.
uint32_t latticeIndex(float f0) {
    if (!std::isfinite(f0)) return 0;
    // The bounds lie just inside the signed 64-bit range, which keeps the cast below defined.
    double clamped = std::clamp(static_cast<double>(f0), -9.2e18, 9.2e18);
    // Negative cells wrap: -1 becomes 0xFFFFFFFF, and adding 1 gives 0, so neighbours stay
    // consecutive across zero.
    return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(clamped)));
}

float latticeValue(uint32_t n, uint32_t hs) {
    uint32_t h = (n * 0x85EBCA77u) ^ hs;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    // The low 24 bits map to about -1 through 1: 0 gives -1 and 0x7FFFFF gives 0.
    return static_cast<float>(h & 0xFFFFFFu) / 8388607.0f - 1.0f;
}

}  // namespace

Mat2D GfxTransform::matrixAt(double frame) const {
    return composeLayer(posX.sampleAt(frame), posY.sampleAt(frame), rotation.sampleAt(frame),
                        skew.sampleAt(frame), skewAxis.sampleAt(frame), scaleX.sampleAt(frame),
                        scaleY.sampleAt(frame), anchorX.sampleAt(frame), anchorY.sampleAt(frame));
}

float valueNoise1D(uint32_t seed, float x) {
    float f0 = std::floor(x);
    uint32_t i = latticeIndex(f0);
    float f = x - f0;
    // An infinite x makes x - f0 a NaN, which would spread into the layer matrix.
    if (!std::isfinite(f)) f = 0.0f;
    uint32_t hs = seed * 0x9E3779B1u;
    // Smoothstep weight with zero slope at both ends, so cells join without a kink: 0.25 gives
    // 0.15625 and 0.5 gives 0.5.
    float s = f * f * (3.0f - 2.0f * f);
    return latticeValue(i, hs) * (1.0f - s) + latticeValue(i + 1u, hs) * s;
}

Mat2D graphicsTransformAt(const Graphics& g, double frame, double fps) {
    const GfxTransform& xf = g.xf;
    float posX = xf.posX.sampleAt(frame), posY = xf.posY.sampleAt(frame);
    float rotation = xf.rotation.sampleAt(frame);
    float scaleX = xf.scaleX.sampleAt(frame), scaleY = xf.scaleY.sampleAt(frame);
    if (g.fx.wiggle) {
        // Frame 60 at 30 fps is 2 seconds, and a frequency of 2 makes the phase 4. The floor of 1
        // avoids dividing by zero. No state is kept between calls, so frames can be evaluated in
        // any order.
        float seconds = static_cast<float>(frame / std::max(fps, 1.0));
        float phase = g.fx.wigFreq.sampleAt(frame) * seconds;
        // Unsigned arithmetic lets large or negative seeds wrap. Seed 7 gives 55433, and adding 1
        // to 4 gives each channel its own noise; with the phase offsets, this keeps them from
        // moving together.
        uint32_t base = static_cast<uint32_t>(g.fx.wigSeed) * 7919u;
        float pos = g.fx.wigPos.sampleAt(frame);
        posX += pos * valueNoise1D(base + 1u, phase);
        posY += pos * valueNoise1D(base + 2u, phase + 17.3f);
        rotation += g.fx.wigRot.sampleAt(frame) * valueNoise1D(base + 3u, phase + 41.1f);
        // wigScale is a percentage: 10 with noise 0.5 gives k = 1.05. Both axes share k, so the
        // proportions hold.
        float k = valueNoise1D(base + 4u, phase + 7.7f) * g.fx.wigScale.sampleAt(frame) / 100.0f + 1.0f;
        scaleX *= k;
        scaleY *= k;
    }
    return composeLayer(posX, posY, rotation, xf.skew.sampleAt(frame), xf.skewAxis.sampleAt(frame), scaleX,
                        scaleY, xf.anchorX.sampleAt(frame), xf.anchorY.sampleAt(frame));
}
