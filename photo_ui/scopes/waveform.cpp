// The waveform kinds: for every column of the visible part of the picture, how
// many pixels have each level, drawn as a glow whose brightness grows with the
// logarithm of the count, each column normalised on its own. Also their
// percentage grid and the overlay of the grade's zone thresholds.
#include <cmath>

#include "photo_ui/scopes/scope_canvas.h"
#include "photo_ui/scopes/scope_render.h"
#include "platform/parallel_for.h"

namespace scope_draw {
namespace {

// Percent steps in rising order: drawGrid takes the first one whose lines stand far enough apart,
// so it ends up with the finest grid that fits.
constexpr float kGridSteps[12] = {0.1f, 0.2f, 0.25f, 0.5f, 1, 2, 2.5f, 5, 10, 20, 25, 50};

// The plot's vertical layout: margins, height and the visible level range.
struct Plot {
    int top = 0, height = 0;
    // The level hi falls on the top row and lo on the bottom row. rowOf divides by their distance,
    // so they must differ.
    float lo = 0, hi = 1;
    // The row of level l (0 black, 1 full level).
    int rowOf(double l) const { return top + nearest((1 - (l - lo) / (hi - lo)) * (height - 1)); }
};

// The same margin is taken off at both ends, so a canvas shorter than two margins gives a height
// of zero or less. The callers test for that before they draw.
Plot plotFor(const Canvas& out, float scale, const float view[4]) {
    const WaveformMargins m = waveformMargins(scale);
    const ScopeRange range = scopeViewRangeY(view);
    return {m.top, out.height - 2 * m.top, range.lo, range.hi};
}

// The first three values double as the byte offset of the channel within an RGBA pixel, so they
// must not be reordered. kLuma is no offset and has its own counting loop.
enum Channel { kRed = 0, kGreen = 1, kBlue = 2, kLuma = 3 };

// groups x bins counters: source columns grouped down to at most one group per plot column.
struct ColumnTable {
    // Zero groups marks a table that was never filled. drawDensity skips such a table.
    int groups = 0, bins = 0;
    std::vector<uint32_t> counts;
    bool empty() const { return groups == 0; }
    // The counters of one group lie next to each other, bins of them per group, so the bin index
    // can be added straight to this pointer.
    const uint32_t* group(int g) const { return counts.data() + static_cast<size_t>(g) * bins; }
};

struct SourceWindow {
    // Half-open: x0 is the first visible source column and x1 the one after the last.
    int x0 = 0, x1 = 0;
};

SourceWindow sourceWindow(const Source& src, const float view[4]) {
    const ScopeRange range = scopeViewRangeX(view);
    SourceWindow w;
    // With a width of 1000 and a range of 0.25 to 0.5 the window is columns 250 to 499. Rounding
    // outwards keeps columns that are only partly visible.
    w.x0 = src.width <= 1 ? 0 : std::clamp(static_cast<int>(std::floor(src.width * range.lo)), 0, src.width - 1);
    // At least one column stays in the window however narrow the view is. A picture of width 0
    // still gives 0..0, which countColumns treats as nothing to count.
    w.x1 = std::min(std::max(static_cast<int>(std::ceil(src.width * range.hi)), w.x0 + 1), src.width);
    return w;
}

// One table per channel asked for, counted in one pass over the source.
// Groups are counted in chunks whose tables stay in the processor's cache,
// so each source row is read once per chunk rather than the whole table
// being swept for every row.
std::vector<ColumnTable> countColumns(const Source& src, const SourceWindow& window, const std::vector<Channel>& channels,
                                      int plotColumns, int threads) {
    std::vector<ColumnTable> tables(channels.size());
    const int span = window.x1 - window.x0;
    // Even on this early return there is one table per channel, so callers may index the result
    // without checking its size.
    if (src.width <= 0 || src.height <= 0 || plotColumns <= 0 || span <= 0) return tables;
    const int groups = std::max(1, std::min(span, plotColumns));
    for (size_t c = 0; c < channels.size(); ++c) {
        tables[c].groups = groups;
        // Luma keeps two more bits than the 8-bit channels: its weights sum to 1024 and are
        // shifted down by 8, so white gives 1024 * 255 >> 8 = 1020, the last of 1021 bins.
        tables[c].bins = channels[c] == kLuma ? 1021 : 256;
        tables[c].counts.assign(static_cast<size_t>(groups) * tables[c].bins, 0);
    }
    // The first source column of group g: group g holds columns x with floor(groups (x - x0) / span) == g.
    const auto firstColumn = [&](int g) {
        // Division rounding up, the exact counterpart of the rounding down in groupOf. For 10
        // columns in 4 groups the first columns are 0, 3, 5 and 8, and g = 4 gives 10, the end of
        // the window. The 64-bit product avoids overflow on wide pictures.
        return window.x0 + static_cast<int>((static_cast<int64_t>(g) * span + groups - 1) / groups);
    };
    // The group of every source column of the window, worked out once.
    std::vector<int> groupOf(static_cast<size_t>(span));
    for (int i = 0; i < span; ++i) groupOf[static_cast<size_t>(i)] = static_cast<int>(static_cast<int64_t>(groups) * i / span);
    constexpr int kChunk = 32;
    // The work is split by group and not by row, so each call increments only counters of its own
    // groups and no locking or merging is needed.
    parallelFor(
        groups,
        [&](int firstGroup, int endGroup, int) {
            // Locals, so that the counter writes cannot make the compiler reload them.
            uint32_t* counts[3] = {};
            int bins[3] = {};
            Channel which[3] = {};
            const size_t n = channels.size();
            // The local arrays have room for three channels, so no caller may ask for more.
            for (size_t c = 0; c < n; ++c) counts[c] = tables[c].counts.data(), bins[c] = tables[c].bins, which[c] = channels[c];
            const int width = src.width, height = src.height;
            for (int chunk = firstGroup; chunk < endGroup; chunk += kChunk) {
                const int chunkEnd = std::min(endGroup, chunk + kChunk);
                const int xBegin = firstColumn(chunk), xEnd = firstColumn(chunkEnd);
                // One loop per channel: a tight loop keeps its few values in registers.
                for (size_t c = 0; c < n; ++c) {
                    uint32_t* const table = counts[c];
                    const size_t stride = static_cast<size_t>(bins[c]);
                    // Shifted by x0 so that the loops can index it with the absolute source column
                    // x.
                    const int* const group = groupOf.data() - window.x0;
                    for (int y = 0; y < height; ++y) {
                        const uint8_t* row = src.px + static_cast<size_t>(y) * width * 4;
                        if (which[c] == kLuma) {
                            for (int x = xBegin; x < xEnd; ++x) {
                                const uint8_t* p = row + static_cast<size_t>(x) * 4;
                                // The largest index is 1020, which is why the luma table needs
                                // 1021 bins. A grey of 128 lands in bin 512.
                                ++table[group[x] * stride + ((218 * p[0] + 732 * p[1] + 74 * p[2]) >> 8)];
                            }
                        } else {
                            const int offset = which[c];
                            for (int x = xBegin; x < xEnd; ++x)
                                ++table[group[x] * stride + row[static_cast<size_t>(x) * 4 + offset]];
                        }
                    }
                }
            }
        },
        16, threads);
    return tables;
}

// Spreads each bin's count over the rows near its level, evens out how densely the bins cover each
// row, and scales every column to its own peak. Bin rows and coverage are the same for all
// columns, so they are worked out once before the parallel part.
void drawDensity(const Canvas& out, const Plot& plot, const ColumnTable& table, int x0, int plotWidth, Rgb colour,
                 float gain, int threads) {
    if (plotWidth <= 0 || plot.hi - plot.lo < 0.000001f || table.empty()) return;
    const int e = table.bins - 1;
    // Rows per bin. At 510 rows and the full range, 256 bins give q = 2 and a radius of 1, while
    // the 1021 luma bins give q = 0.5 and need no spreading. Without the radius, bins further
    // apart than a row would leave dark stripes.
    const double q = plot.height / (e * static_cast<double>(plot.hi - plot.lo));
    const int radius = q > 0.5 ? static_cast<int>(std::ceil(q / 2)) : 0;
    // One bin more than needed on either side, so that rounding cannot lose the outermost one. The
    // level test in the loop drops those that really lie outside.
    const int k0 = std::max(static_cast<int>(std::floor(e * plot.lo)) - 1, 0);
    const int k1 = std::min(static_cast<int>(std::ceil(e * plot.hi)) + 1, e);
    struct Bin {
        int k, y, first, last;  // the bin, its centre row, the rows it spreads over
    };
    std::vector<Bin> bins;
    const int lastRow = plot.top + plot.height - 1;
    for (int k = k0; k <= k1; ++k) {
        const double level = static_cast<double>(k) / e;
        if (level < plot.lo - 0.00001 || level > plot.hi + 0.00001) continue;
        const int y = plot.rowOf(level);
        bins.push_back({k, y, std::max(plot.top, y - radius), std::min(y + radius, lastRow)});
    }
    // A triangle that is 1 on the bin's own row and would reach 0 one row past the radius. With
    // radius 1 the neighbouring rows get 0.5.
    const auto weight = [radius](int j, int y) { return 1.0f - std::abs(j - y) / static_cast<float>(radius + 1); };
    // Some rows are reached by more bins, or by greater weights, than others. Dividing by the
    // summed weight stops that from showing as horizontal bands in an evenly filled picture.
    std::vector<float> inverseCoverage(static_cast<size_t>(out.height), 0.0f);
    for (const Bin& b : bins)
        for (int j = b.first; j <= b.last; ++j) inverseCoverage[static_cast<size_t>(j)] += weight(j, b.y);
    for (float& c : inverseCoverage) c = c > 0 ? 1 / c : 0;

    // The value of the logarithm at the peak, so that a column's fullest row comes out at exactly
    // 1.
    const float logGain = std::log(1 + gain);
    parallelFor(
        plotWidth,
        [&](int first, int end, int) {
            std::vector<float> column(static_cast<size_t>(out.height));
            for (int c = first; c < end; ++c) {
                // The buffer is reused for every column of the chunk, so the previous column's
                // sums have to be wiped first.
                std::fill(column.begin(), column.end(), 0.0f);
                // When there are fewer groups than plot columns, neighbouring columns share a
                // group: with 100 groups on 400 columns, columns 0 to 3 all show group 0.
                const uint32_t* counts = table.group(static_cast<int>(static_cast<int64_t>(c) * table.groups / plotWidth));
                for (const Bin& b : bins) {
                    const uint32_t n = counts[b.k];
                    if (n == 0) continue;
                    for (int j = b.first; j <= b.last; ++j) column[static_cast<size_t>(j)] += weight(j, b.y) * n;
                }
                float most = 0;
                for (int j = plot.top; j <= lastRow; ++j) {
                    column[static_cast<size_t>(j)] *= inverseCoverage[static_cast<size_t>(j)];
                    most = std::max(most, column[static_cast<size_t>(j)]);
                }
                const int x = x0 + c;
                // A column without counts in the visible levels has no peak to divide by.
                if (most <= 0 || x < 0 || x >= out.width) continue;
                for (int j = plot.top; j <= lastRow; ++j) {
                    const float a = column[static_cast<size_t>(j)];
                    if (a <= 0) continue;
                    // With a gain of 4, a row at half the peak gets log(3) / log(5), about 0.68,
                    // so sparse levels stay visible beside crowded ones.
                    const float o = std::min(1.0f, std::log(1 + gain * a / most) / logGain);
                    if (o >= 0.01f) out.add(x, j, {colour.r * o, colour.g * o, colour.b * o});
                }
            }
        },
        32, threads);
}

bool near(float a, float b, float tolerance) { return std::fabs(a - b) <= tolerance; }

// The percentage grid over columns x0g..x1g, with the 10 % and 90 % dashes.
void drawGrid(const Canvas& out, const Plot& plot, float scale, int x0g, int x1g) {
    if (plot.height <= 0 || plot.hi - plot.lo < 0.000001f) return;
    // Rows per percent of level. At 400 rows, full range and scale 1 this is 4, and with the
    // required gap of 22 rows the steps up to 5 are too tight (20 rows), so 10 is taken.
    const float perStep = plot.height / std::max(0.0001f, (plot.hi - plot.lo) * 100);
    // Stays in force when even the widest step in the table is too tight.
    float step = 50;
    for (float w : kGridSteps)
        if (22 * scale <= perStep * w) {
            step = w;
            break;
        }
    // The lines are whole multiples of step inside the view: a view of 23 % to 61 % with step 10
    // runs from 3 to 6, so 30 % to 60 %. The small slack keeps a line that lies exactly on the
    // view's edge.
    const int first = static_cast<int>(std::ceil(plot.lo * 100 / step - 0.0001f));
    const int last = static_cast<int>(std::floor(plot.hi * 100 / step + 0.0001f));
    for (int j = first; j <= last; ++j) {
        const float v = j * step;
        float k = 22;
        // The order matters, since 0, 50 and 100 are multiples of 25 too and would get the dimmer
        // grey if that test came first.
        if (near(v, 50, 0.001f)) k = 46;
        else if (near(v, 0, 0.001f) || near(v, 100, 0.001f)) k = 44;
        else if (near(v / 25, std::round(v / 25), 0.002f / 25)) k = 32;
        const int y = plot.rowOf(v / 100.0);
        for (int x = std::max(x0g, 0); x <= std::min(x1g, out.width - 1); ++x) out.set(x, y, {k, k, k});
    }
    for (float level : {0.1f, 0.9f}) {
        if (level < plot.lo - 0.001f || level > plot.hi + 0.001f) continue;
        const int y = plot.rowOf(level);
        for (int x = x0g; x <= x1g; x += 8)
            for (int i = 0; i < 4 && x + i <= x1g; ++i) out.set(x + i, y, {40, 52, 40});
    }
}

}  // namespace

// The background strip and the grid go down first and the density is added on top of them. Any
// kind other than the three tested here gets only the strip and its border.
void drawWaveform(int kind, const Canvas& out, const Source& src, float scale, const float view[4], int threads) {
    const int d = waveformMargins(scale).left;
    out.fillRect(0, 0, d - 1, out.height - 1, {10, 10, 10});
    out.fillRect(d, 0, d, out.height - 1, {36, 36, 36});
    const Plot plot = plotFor(out, scale, view);
    if (plot.height < 1) return;
    const SourceWindow window = sourceWindow(src, view);
    const Rgb channelColours[3] = {{230, 60, 60}, {60, 210, 60}, {60, 110, 230}};

    // Column d holds the border line, so the plot starts at d + 1.
    const int plotWidth = out.width - d - 1;
    if (kind == kScopeLumaWaveform) {
        drawGrid(out, plot, scale, d + 1, out.width - 1);
        const auto tables = countColumns(src, window, {kLuma}, plotWidth, threads);
        drawDensity(out, plot, tables[0], d + 1, plotWidth, {210, 210, 210}, 4, threads);
    } else if (kind == kScopeRgbWaveform) {
        drawGrid(out, plot, scale, d + 1, out.width - 1);
        const auto tables = countColumns(src, window, {kRed, kGreen, kBlue}, plotWidth, threads);
        // The three densities share the same columns and are added up, so levels common to all
        // channels turn towards white.
        for (int c = 0; c < 3; ++c) drawDensity(out, plot, tables[c], d + 1, plotWidth, channelColours[c], 3.5f, threads);
    } else if (kind == kScopeRgbParade) {
        // Whole columns per panel. A plot 500 wide gives 166 each, and the last 2 columns stay
        // unused.
        const int a = plotWidth / 3;
        for (int j = 0; j < 3; ++j) {
            drawGrid(out, plot, scale, d + a * j + 1, d + a * (j + 1));
            // Drawn after the grid, so that the divider covers the grid lines in the panel's first
            // column.
            if (j > 0) out.fillRect(d + a * j + 1, 0, d + a * j + 1, out.height - 1, {44, 44, 44});
            // The density leaves one column free at each side of its panel, so nothing remains to
            // draw in at widths of 2 or less.
            if (a <= 2) continue;
            const auto tables = countColumns(src, window, {static_cast<Channel>(j)}, a - 2, threads);
            drawDensity(out, plot, tables[0], d + a * j + 2, a - 2, channelColours[j], 3.5f, threads);
        }
    }
}

// Thresholds and feather are on the 0..255 scale: zones[0] is the lower threshold, zones[1] the
// upper one and zones[2] the width of the soft edge.
void drawZoneOverlay(const Canvas& out, float scale, const float zones[3], const float view[4]) {
    const Plot plot = plotFor(out, scale, view);
    if (plot.height < 1) return;
    const int d = waveformMargins(scale).left;
    const float feather = zones[2];
    const auto drawLine = [&](float threshold, float edgeThreshold, Rgb colour) {
        const int y = plot.rowOf(threshold / 255.0);
        if (feather > 0.5f) {
            // Both ends are clamped to the canvas, which bounds the loop below. The glow can
            // therefore show even while the threshold's own line is out of view.
            const int edge = std::clamp(plot.rowOf(std::clamp(edgeThreshold, 0.0f, 255.0f) / 255.0), 0, out.height - 1);
            const int line = std::clamp(y, 0, out.height - 1);
            const int upper = std::min(line, edge), lower = std::max(line, edge);
            for (int i = upper; i <= lower; ++i) {
                // Strongest at the threshold and gone at the far edge: with the line on row 100
                // and the edge on row 110, row 105 gets 25. When both fall on one row the division
                // would be by zero, so that row simply gets the full 50.
                const int s = upper == lower ? 50
                                             : static_cast<int>((1 - std::abs(line - i) / static_cast<float>(lower - upper)) * 50);
                if (s <= 0) continue;
                const Rgb glow{static_cast<float>(s * static_cast<int>(colour.r) / 255),
                               static_cast<float>(s * static_cast<int>(colour.g) / 255),
                               static_cast<float>(s * static_cast<int>(colour.b) / 255)};
                for (int x = d + 1; x < out.width; ++x) out.add(x, i, glow);
            }
        }
        if (y < 0 || y >= out.height) return;
        // Dashes of six columns, counted from the canvas edge.
        for (int x = d + 1; x < out.width; ++x)
            if ((x / 6) % 2 == 0) out.set(x, y, colour);
    };
    // The lower zone fades downwards and the upper one upwards: a lower threshold of 80 with a
    // feather of 20 glows from 80 to 60. Thresholds practically at the end of the scale draw
    // nothing.
    if (zones[0] > 1) drawLine(zones[0], zones[0] - feather, {70, 130, 255});
    if (zones[1] < 254) drawLine(zones[1], zones[1] + feather, {255, 160, 50});
}

}  // namespace scope_draw
