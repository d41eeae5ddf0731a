// The histogram: red, green, blue and luma counts of the picture as log-scaled
// bars over the visible part of the 0..255 range, with a quarter grid and the
// shadow and highlight clipping markers.
#include <array>
#include <cmath>

#include "photo_ui/scopes/scope_canvas.h"
#include "photo_ui/scopes/scope_render.h"
#include "platform/parallel_for.h"

namespace scope_draw {
namespace {

using Table = std::array<uint32_t, 256>;
struct Tables {
    Table red{}, green{}, blue{}, luma{};
};

// Counts how often each 8-bit level occurs in every channel and in luma. The part number handed to
// the loop body picks the table to write, so it must stay below threads.
Tables countPixels(const Source& src, int threads) {
    const int count = src.width * src.height;
    // One set of tables per part, summed after the loop: no counter has two writers.
    std::vector<Tables> parts(static_cast<size_t>(threads));
    parallelFor(
        count,
        [&](int first, int end, int part) {
            Tables& t = parts[static_cast<size_t>(part)];
            // Runs of one colour are counted at once: the same sums without a
            // chain of dependent writes to one counter.
            const auto add = [&t](const uint8_t* p, uint32_t n) {
                t.red[p[0]] += n, t.green[p[1]] += n, t.blue[p[2]] += n;
                // The weights add up to 256, so the shift keeps luma inside the table: white gives
                // 255 * 256 >> 8 = 255.
                t.luma[(54 * p[0] + 183 * p[1] + 19 * p[2]) >> 8] += n;
            };
            const uint8_t* runStart = nullptr;
            uint32_t run = 0, runColour = 0;
            for (int i = first; i < end; ++i) {
                const uint8_t* p = src.px + static_cast<size_t>(i) * 4;
                const uint32_t colour = p[0] | p[1] << 8 | p[2] << 16;
                if (run > 0 && colour == runColour) {
                    ++run;
                    continue;
                }
                if (run > 0) add(runStart, run);
                runStart = p, runColour = colour, run = 1;
            }
            // The loop stores a run only when another colour begins, so the last run of the part
            // is still open here.
            if (run > 0) add(runStart, run);
        },
        65536, threads);
    Tables sum;
    for (const Tables& t : parts)
        for (int i = 0; i < 256; ++i) {
            sum.red[i] += t.red[i], sum.green[i] += t.green[i], sum.blue[i] += t.blue[i];
            sum.luma[i] += t.luma[i];
        }
    return sum;
}

}  // namespace

void drawHistogram(const Canvas& out, const Source& src, float scale, const float view[4], int threads) {
    // histogramLabels works out these same margins on its own; change them in both places or the
    // labels drift away from the bars.
    const int left = scaled(12, scale), right = left, top = scaled(10, scale), bottom = scaled(22, scale);
    const int plotW = out.width - left - right, plotH = out.height - top - bottom;
    if (plotW <= 0 || plotH <= 0) return;

    const Tables t = countPixels(src, threads);
    uint32_t peakCount = 1;
    for (const Table* table : {&t.red, &t.green, &t.blue, &t.luma})
        for (uint32_t n : *table) peakCount = std::max(peakCount, n);
    const double peak = peakCount;
    // The largest of the three channel counts, not their sum, so a pixel that is black in all
    // channels is not counted three times.
    const uint32_t shadowCount = std::max({t.red[0], t.green[0], t.blue[0]});
    const uint32_t highlightCount = std::max({t.red[255], t.green[255], t.blue[255]});

    const ScopeRange range = scopeViewRangeX(view);
    const float lo = range.lo, hi = range.hi;
    const float gain = std::max(1.0f, view[3]);

    for (float level : {0.25f, 0.5f, 0.75f}) {
        if (!(lo < level && level < hi)) continue;
        // At zoom 2 without pan, lo is 0.25 and hi is 0.75: level 0.5 lands halfway across, while
        // the other two lie exactly on the edges and were skipped above.
        const int x = left + static_cast<int>((level - lo) * plotW / (hi - lo));
        for (int y = top; y <= top + plotH; ++y) out.set(x, y, {30, 30, 30});
    }
    for (int k = 1; k <= 4; ++k) {
        const int y = top + static_cast<int>(plotH * k * 0.25f);
        for (int x = left; x <= left + plotW; ++x) out.set(x, y, {26, 26, 26});
    }

    struct Pass {
        const Table* table;
        Rgb colour;
    };
    const Pass passes[4] = {{&t.luma, {55, 55, 55}},
                            {&t.red, {105.75f, 49.5f, 29.25f}},
                            {&t.green, {29.25f, 94.5f, 29.25f}},
                            {&t.blue, {29.25f, 29.25f, 103.5f}}};
    const double logNine = std::log(9.0);
    // Columns are independent, so each part draws all four passes of its columns in pass order.
    parallelFor(
        plotW,
        [&](int first, int end, int) {
            for (int c = first; c < end; ++c) {
                const float p = (lo + (hi - lo) * c / std::max(1, plotW - 1)) * 255;
                // Stopping at 254 keeps i + 1 inside the table. At p = 255, i is 254 and f is 1,
                // so the blend takes entry 255 alone.
                const int i = std::clamp(static_cast<int>(p), 0, 254);
                const float f = std::clamp(p - i, 0.0f, 1.0f);
                for (const Pass& pass : passes) {
                    const double v = (*pass.table)[i] * (1.0 - f) + (*pass.table)[i + 1] * static_cast<double>(f);
                    if (v < 0.5) continue;
                    // At gain 1 a count equal to the peak gives log(9) / log(9), the full height,
                    // and a tenth of the peak gives log(1.8) / log(9), about 27 % of it. A larger
                    // gain lifts the small counts, and the limit of 1 stops the tall bars at the
                    // top of the plot.
                    const int h = static_cast<int>(std::min(1.0, std::log(1 + 8 * gain * v / peak) / logNine) * plotH);
                    // Adding lets overlapping bars mix: where all four passes cover a black pixel
                    // it ends at 218, 227, 216, close to a neutral grey.
                    for (int y = top + plotH - h; y < top + plotH; ++y) out.add(left + c, y, pass.colour);
                }
            }
        },
        64, threads);

    const int pixels = src.width * src.height;
    // A marker needs more than 0.3 % of the pixels at the end level, so more than 3000 in a
    // picture of 1000 x 1000. The lower limit of 1 keeps a single pixel of a tiny picture from
    // raising it.
    const uint32_t threshold = static_cast<uint32_t>(std::max(1, static_cast<int>(pixels * 0.003)));
    const auto markerHeight = [&](uint32_t count) {
        // Linear in the count, unlike the bars, and at least 4 pixels tall so that a small share
        // can still be seen.
        return std::max(4, static_cast<int>(std::min(1.0, count / peak) * plotH));
    };
    // Shown only while level 0 is in view; otherwise the left edge of the plot stands for some
    // other level.
    if (shadowCount > threshold && lo <= 0) {
        const Rgb blue{45, 90, 255};
        out.fillRect(left, top + plotH - markerHeight(shadowCount), left + 3, top + plotH - 1, blue);
        out.fillRect(left, top, left + 6, top + 6, blue);
    }
    if (highlightCount > threshold && hi >= 1) {
        const Rgb orange{255, 90, 30};
        out.fillRect(left + plotW - 4, top + plotH - markerHeight(highlightCount), left + plotW - 1, top + plotH - 1,
                     orange);
        out.fillRect(left + plotW - 7, top, left + plotW, top + 6, orange);
    }

    // Drawn last so that it replaces the lowest grid line, which falls on the same row.
    for (int x = left; x <= left + plotW; ++x) out.set(x, top + plotH, {60, 60, 60});
}

}  // namespace scope_draw
