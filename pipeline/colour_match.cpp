/*
 * Bakes a colour match between two measured tone profiles into a 3D table. Each grid colour is
 * converted to Oklab, its two colour axes are shifted and stretched towards the reference with
 * statistics blended by lightness, and its lightness is moved by histogram matching. The result is
 * converted back and clamped. Both profiles must be valid for this; otherwise the grid colours are
 * written unchanged.
 */
#include "pipeline/colour_match.h"

#include <algorithm>
#include <cmath>

#include "pipeline/colour_stats.h"
#include "pipeline/oklab.h"

namespace {

// Smoothstep: flat at both ends, so the blends it drives start and stop without a visible kink.
float ramp(float z) {
    const float c = std::clamp(z, 0.0f, 1.0f);
    return c * c * (3.0f - 2.0f * c);
}

// Histogram matching: the lightness in `ref` at the cumulative share that L
// has in `src`. cdf[k] is taken as the value at the centre of bin k.
float matchedLightness(const ToneProfile& src, const ToneProfile& ref, float L) {
    // L = 0.5 gives 31.5, halfway between the centres of bins 31 and 32. The cap just below 63
    // keeps i + 1 inside the 64 entries.
    const float pos = std::clamp(64.0f * L - 0.5f, 0.0f, 62.999f);
    const int i = static_cast<int>(pos);
    const float f = pos - static_cast<float>(i);
    const float c = (1.0f - f) * src.cdf[i] + f * src.cdf[i + 1];
    if (ref.cdf[0] >= c) return 0.0f;
    for (int j = 1; j < 64; ++j) {
        if (ref.cdf[j] >= c) {
            const float span = std::max(1e-6f, ref.cdf[j] - ref.cdf[j - 1]);
            // Undoes the mapping above: a share halfway between bins 31 and 32 gives (31 + 0.5 +
            // 0.5) / 64 = 0.5.
            return (static_cast<float>(j - 1) + 0.5f + (c - ref.cdf[j - 1]) / span) / 64.0f;
        }
    }
    return 1.0f;
}

}  // namespace

void buildMatchTable(const ColourMatch& m, int n, std::vector<float>& table) {
    if (n <= 0) {
        table.clear();
        return;
    }
    table.assign(static_cast<size_t>(n) * n * n * 3, 0.0f);
    const bool identity = !m.ref.valid || !m.src.valid;
    const ToneProfile& ref = m.ref;
    const ToneProfile& src = m.src;
    float rhoA3[3], rhoB3[3];
    for (int k = 0; k < 3; ++k) {
        // The spread ratio is bounded because a nearly grey source has almost no spread, and
        // dividing by it would blow its colour noise up.
        rhoA3[k] = std::clamp(ref.sdA[k] / std::max(0.001f, src.sdA[k]), 0.35f, 3.0f);
        rhoB3[k] = std::clamp(ref.sdB[k] / std::max(0.001f, src.sdB[k]), 0.35f, 3.0f);
    }
    // A table of size 1 has no grid spacing, so its single entry stands for black.
    const float scale = n > 1 ? 1.0f / static_cast<float>(n - 1) : 0.0f;
    size_t at = 0;
    for (int bi = 0; bi < n; ++bi) {
        for (int gi = 0; gi < n; ++gi) {
            for (int ri = 0; ri < n; ++ri, at += 3) {
                const float r = ri * scale, g = gi * scale, b = bi * scale;
                if (identity) {
                    table[at] = r;
                    table[at + 1] = g;
                    table[at + 2] = b;
                    continue;
                }
                float L, A, B;
                srgbToOklab(r, g, b, L, A, B);
                const std::array<float, 3> w = toneRangeWeights(L);
                float rhoA = 0, rhoB = 0, srcA = 0, srcB = 0, refA = 0, refB = 0;
                for (int k = 0; k < 3; ++k) {
                    rhoA += w[k] * rhoA3[k];
                    rhoB += w[k] * rhoB3[k];
                    srcA += w[k] * src.meanA[k];
                    srcB += w[k] * src.meanB[k];
                    refA += w[k] * ref.meanA[k];
                    refB += w[k] * ref.meanB[k];
                }
                // With colour and contrast at 1 this comes to (A - srcA) * rhoA + refA, a full
                // match of mean and spread. Contrast 0 only shifts the mean, and colour 0 leaves A
                // as it was.
                const float a2 = A + ((A - srcA) * (1.0f + (rhoA - 1.0f) * m.contrast) + refA - A) * m.colour;
                const float b2 = B + ((B - srcB) * (1.0f + (rhoB - 1.0f) * m.contrast) + refB - B) * m.colour;
                const float target = matchedLightness(src, ref, L);
                // Black and white stay put.
                const float L2 = L + (target - L) * m.tone * ramp(L / 0.04f) * (1.0f - ramp((L - 0.96f) / (1.0f - 0.96f)));
                float outR, outG, outB;
                oklabToSrgb(L2, a2, b2, outR, outG, outB);
                table[at] = std::clamp(outR, 0.0f, 1.0f);
                table[at + 1] = std::clamp(outG, 0.0f, 1.0f);
                table[at + 2] = std::clamp(outB, 0.0f, 1.0f);
            }
        }
    }
}
