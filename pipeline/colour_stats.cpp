/*
 * Samples a picture on a coarse grid and sums up its lightness histogram and, for shadows,
 * midtones and highlights, the weighted mean and spread of the Oklab colour axes. Rows are summed
 * separately in parallel and then merged into one cumulative histogram and one set of statistics
 * per range. Ranges with hardly any weight take over a neighbour's colour statistics. The profile
 * is marked valid only once all of this is done.
 */
#include "pipeline/colour_stats.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "pipeline/oklab.h"
#include "platform/parallel_for.h"

namespace {

float ramp(float z) {
    const float c = std::clamp(z, 0.0f, 1.0f);
    return c * c * (3.0f - 2.0f * c);
}

// Copies the colour axes only. The range keeps its own weight and mean lightness, so its swatch
// stays as dark or bright as the range itself.
void copyColourStats(ToneProfile& p, int to, int from) {
    p.meanA[to] = p.meanA[from];
    p.meanB[to] = p.meanB[from];
    p.sdA[to] = p.sdA[from];
    p.sdB[to] = p.sdB[from];
}

}  // namespace

std::array<float, 3> toneRangeWeights(float L) {
    const float shadows = 1.0f - ramp((L - 0.2f) / 0.3f);
    const float highlights = ramp((L - 0.5f) / 0.32f);
    // The midtones take what the other two leave. At L 0.35 that is 0.5, 0.5 and 0, and at L 0.5
    // the midtones have everything. The max absorbs rounding below zero.
    return {shadows, std::max(0.0f, 1.0f - shadows - highlights), highlights};
}

bool gatherColourStats(const uint8_t* rgba, int width, int height, ToneProfile& out) {
    out = ToneProfile{};
    if (!rgba || width <= 0 || height <= 0) return false;

    const double pixels = static_cast<double>(width) * static_cast<double>(height);
    // The step applies to both axes, hence the square root: 4000 x 3000 pixels give 8.66, cut to
    // 8, and so 500 x 375 samples. Small pictures are read in full.
    const int step = std::max(1, static_cast<int>(std::sqrt(pixels / 160000.0)));

    // Sums of each sampled row, filled in parallel and added in row order, so
    // the result does not depend on the thread count.
    struct RowSums {
        std::array<int64_t, 64> bins{};
        double sw[3] = {}, swL[3] = {}, swA[3] = {}, swB[3] = {}, swAA[3] = {}, swBB[3] = {};
        int64_t n = 0;
    };
    // Rounded up so that the last partial step still counts: height 10 with step 4 samples rows 0,
    // 4 and 8.
    const int rows = (height + step - 1) / step;
    std::vector<RowSums> perRow(static_cast<size_t>(rows));
    parallelFor(
        rows,
        [&](int first, int end, int) {
            for (int r = first; r < end; ++r) {
                RowSums& s = perRow[static_cast<size_t>(r)];
                const uint8_t* row = rgba + static_cast<size_t>(r) * step * static_cast<size_t>(width) * 4;
                for (int x = 0; x < width; x += step) {
                    const uint8_t* p = row + static_cast<size_t>(x) * 4;
                    float L, a, b;
                    srgbBytesToOklab(p[0], p[1], p[2], L, a, b);
                    // A lightness of 1 would index bin 64, so it is clamped into the last bin.
                    ++s.bins[static_cast<size_t>(std::clamp(static_cast<int>(64.0f * L), 0, 63))];
                    const std::array<float, 3> w = toneRangeWeights(L);
                    for (int k = 0; k < 3; ++k) {
                        const double wk = w[k];
                        s.sw[k] += wk;
                        s.swL[k] += wk * L;
                        s.swA[k] += wk * a;
                        s.swB[k] += wk * b;
                        s.swAA[k] += wk * a * a;
                        s.swBB[k] += wk * b * b;
                    }
                    ++s.n;
                }
            }
        },
        16, 0);
    std::array<int64_t, 64> bins{};
    double sw[3] = {}, swL[3] = {}, swA[3] = {}, swB[3] = {}, swAA[3] = {}, swBB[3] = {};
    int64_t n = 0;
    for (const RowSums& s : perRow) {
        for (size_t k = 0; k < 64; ++k) bins[k] += s.bins[k];
        for (int k = 0; k < 3; ++k) {
            sw[k] += s.sw[k], swL[k] += s.swL[k], swA[k] += s.swA[k], swB[k] += s.swB[k];
            swAA[k] += s.swAA[k], swBB[k] += s.swBB[k];
        }
        n += s.n;
    }

    int64_t running = 0;
    for (int k = 0; k < 64; ++k) {
        running += bins[k];
        // The size check at the top guarantees at least one sample, so n is not zero here.
        out.cdf[k] = static_cast<float>(static_cast<double>(running) / n);
    }
    static constexpr float kEmptyMeanL[3] = {0.0f, 0.5f, 1.0f};
    for (int k = 0; k < 3; ++k) {
        out.weight[k] = static_cast<float>(sw[k] / n);
        if (sw[k] > 1e-6) {
            const double meanA = swA[k] / sw[k], meanB = swB[k] / sw[k];
            out.meanL[k] = static_cast<float>(swL[k] / sw[k]);
            out.meanA[k] = static_cast<float>(meanA);
            out.meanB[k] = static_cast<float>(meanB);
            // Mean of the squares minus the square of the mean. Rounding can push this slightly
            // below zero for a flat colour, and the square root would then give NaN.
            out.sdA[k] = static_cast<float>(std::sqrt(std::max(0.0, swAA[k] / sw[k] - meanA * meanA)));
            out.sdB[k] = static_cast<float>(std::sqrt(std::max(0.0, swBB[k] / sw[k] - meanB * meanB)));
        } else {
            out.meanL[k] = kEmptyMeanL[k];
        }
    }

    // Sparse ranges borrow the colour statistics of a neighbour.
    if (out.weight[0] < 0.01f) copyColourStats(out, 0, 1);
    // The midtones borrow from the heavier of the two outer ranges. They are settled before the
    // highlights, which may then pass on what the midtones have just borrowed.
    if (out.weight[1] < 0.01f) copyColourStats(out, 1, out.weight[0] > out.weight[2] ? 0 : 2);
    if (out.weight[2] < 0.01f) copyColourStats(out, 2, 1);

    out.valid = true;
    return true;
}

void toneSwatchColour(const ToneProfile& profile, int range, float out[3]) {
    const int k = std::clamp(range, 0, 2);
    oklabToSrgb(profile.meanL[k], profile.meanA[k], profile.meanB[k], out[0], out[1], out[2]);
    for (int i = 0; i < 3; ++i) out[i] = std::clamp(out[i], 0.0f, 1.0f);
}
