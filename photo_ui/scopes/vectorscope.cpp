// The vectorscope: the picture's chroma (u across, v up) as a glowing trace
// over rings at 25 % steps, a cross, the six colour targets with their spokes
// and the skin-tone line, the trace coloured by the hue of where it lies.
#include <cmath>

#include "photo_ui/scopes/scope_canvas.h"
#include "platform/parallel_for.h"

namespace scope_draw {
namespace {

// One ring: its radius as a fraction of the scope's radius, the distance in pixels at which it is
// cut off, and its brightness on the line itself.
struct Ring {
    float fraction, halfWidth, strength;
};
constexpr Ring kRings[4] = {{1.0f, 1.5f, 55}, {0.75f, 1.2f, 44}, {0.5f, 1.0f, 36}, {0.25f, 0.8f, 28}};

void drawRings(const Canvas& out, const VectorGeometry& g, int threads) {
    parallelFor(
        out.height,
        [&](int first, int end, int) {
            for (int y = first; y < end; ++y)
                for (int x = 0; x < out.width; ++x) {
                    const float dx = x - g.cx, dy = y - g.cy;
                    const float d = std::sqrt(dx * dx + dy * dy);
                    for (const Ring& ring : kRings) {
                        const float e = std::fabs(d - ring.fraction * g.radius);
                        if (e >= ring.halfWidth) continue;
                        // Brightness falls in a straight line to 0 one pixel from the ring: half a
                        // pixel off the outer ring it is 0.5 * 55, cut to 27. Half-widths above 1
                        // therefore add nothing further out, while 0.8 trims the faint end of the
                        // innermost ring.
                        const float v = static_cast<float>(static_cast<int>(std::max(0.0f, 1 - e) * ring.strength));
                        out.add(x, y, {v, v, v});
                    }
                }
        },
        16, threads);
}

// Must run after drawRings, since the cross, dots and boxes replace the pixels below them while
// the spokes add to them.
void drawGuides(const Canvas& out, const VectorGeometry& g) {
    const Rgb cross{32, 32, 32};
    const int row = static_cast<int>(g.cy), column = static_cast<int>(g.cx);
    for (int x = static_cast<int>(g.cx - g.radius); x <= static_cast<int>(g.cx + g.radius); ++x) out.set(x, row, cross);
    for (int y = static_cast<int>(g.cy - g.radius); y <= static_cast<int>(g.cy + g.radius); ++y) out.set(column, y, cross);

    for (const VectorTarget& target : kVectorTargets) {
        // t runs along the line from the centre, at 0, to the target's full chroma, at 1.
        const auto pointAt = [&](double t, int& x, int& y) {
            x = static_cast<int>(target.u * g.scale * t + g.cx);
            y = static_cast<int>(g.cy - target.v * g.scale * t);
        };
        const Rgb c = target.colour;
        int x = 0, y = 0;
        // Gives k = 0 to 36, so the spoke ends at 0.87, just short of the centre of the dot at
        // 0.88. Where steps fall on the same pixel, their fifths of the colour add up.
        for (int k = 0; 0.15 + 0.02 * k <= 0.88; ++k) {
            pointAt(0.15 + 0.02 * k, x, y);
            out.add(x, y, {0.2f * c.r, 0.2f * c.g, 0.2f * c.b});
        }
        pointAt(0.88, x, y);
        for (int i = -3; i <= 3; ++i)
            for (int j = -3; j <= 3; ++j)
                if (i * i + j * j <= 9) out.set(x + j, y + i, c);
        pointAt(0.75, x, y);
        const Rgb box{std::trunc(0.65f * c.r), std::trunc(0.65f * c.g), std::trunc(0.65f * c.b)};
        // Only the outline of an 11 x 11 square is drawn, so the trace of a colour that hits the
        // target shows inside it.
        for (int i = -5; i <= 5; ++i)
            for (int j = -5; j <= 5; ++j)
                if (std::abs(i) == 5 || std::abs(j) == 5) out.set(x + j, y + i, box);
    }

    // 0.08 to 0.94 in steps of 0.002: 431 points, counted so that rounding cannot drop the last.
    for (int k = 0; k <= 430; ++k) {
        const double t = 0.08 + 0.002 * k;
        // The two factors form a direction of length 1, pointing up and to the left, so t is a
        // fraction of the radius.
        out.set(static_cast<int>(g.cx - 0.6428 * g.radius * t), static_cast<int>(g.cy - 0.766 * g.radius * t),
                {220, 150, 70});
    }
}

}  // namespace

// Maps chroma to pixels for both the drawing and the labels. u and v reach 0.5 at the rim, hence a
// scale of twice the radius: a 512 x 512 image at zoom 1 has radius 250 and scale 500. The pan is
// in chroma units, so pan x 0.1 moves the centre 50 pixels left and brings u = 0.1 to the middle.
VectorGeometry vectorGeometry(int width, int height, const float view[4]) {
    VectorGeometry g;
    const float r0 = std::min(width, height) * 0.5f - 6;
    g.radius = r0 * std::max(1.0f, view[0]);
    g.scale = 2 * g.radius;
    g.cx = width * 0.5f - g.scale * view[1];
    g.cy = height * 0.5f + g.scale * view[2];
    return g;
}

// Draws the background, counts pixels per cell in separate tables, merges these into the first and
// then colours the cells. The trace comes last and replaces the guides only where it is bright
// enough to be drawn.
void drawVectorscope(const Canvas& out, const Source& src, const float view[4], int threads) {
    const VectorGeometry g = vectorGeometry(out.width, out.height, view);
    drawRings(out, g, threads);
    drawGuides(out, g);

    // Each part deposits into a whole-image table of its own; at most 8 of them.
    const size_t cells = static_cast<size_t>(out.width) * out.height;
    // The limit bounds memory, since each table has 4 bytes per image pixel: 8 tables for a 1000 x
    // 1000 image take 32 MB.
    const int depositThreads = std::min(8, threads);
    std::vector<std::vector<uint32_t>> tables(static_cast<size_t>(depositThreads));
    parallelFor(
        src.width * src.height,
        [&](int first, int end, int part) {
            std::vector<uint32_t>& t = tables[static_cast<size_t>(part)];
            // Sized by the part itself, so a table that is still empty later marks a part that did
            // not run. The merge adds into tables[0] and relies on part 0 having sized it.
            t.assign(cells, 0);
            // Locals, so that the counter writes cannot make the compiler reload them.
            uint32_t* const counts = t.data();
            const int w = out.width, h = out.height;
            // The check is needed for each cell: zoom and pan put colours outside the image, and
            // the neighbours of an edge cell lie outside it too.
            const auto deposit = [counts, w, h](int x, int y, uint32_t n) {
                if (x >= 0 && y >= 0 && x < w && y < h) counts[static_cast<size_t>(y) * w + x] += n;
            };
            // Neighbouring pixels often land in the same cell: a run of them is
            // deposited at once, which gives the same sums without a chain of
            // dependent writes to one counter.
            int runX = 0, runY = 0;
            uint32_t run = 0, lastColour = 0;
            const auto flush = [&] {
                if (run == 0) return;
                // Each pixel leaves 5 in its own cell and 2 in each of the four neighbours, which
                // softens the trace. Dividing by 5 later turns counts back into pixels.
                deposit(runX, runY, 5 * run);
                deposit(runX - 1, runY, 2 * run), deposit(runX + 1, runY, 2 * run);
                deposit(runX, runY - 1, 2 * run), deposit(runX, runY + 1, 2 * run);
            };
            for (int i = first; i < end; ++i) {
                const uint8_t* p = src.px + static_cast<size_t>(i) * 4;
                const uint32_t colour = p[0] | p[1] << 8 | p[2] << 16;
                // An equal colour must land in the same cell, so the conversion is skipped. Alpha
                // is not part of the comparison.
                if (run > 0 && colour == lastColour) {
                    ++run;
                    continue;
                }
                lastColour = colour;
                const float r = p[0] / 255.0f, gr = p[1] / 255.0f, b = p[2] / 255.0f;
                // The factors of each row add up to 0, so every grey lands on the centre. Pure red
                // gives u = -0.1687 and v = 0.5, the place of the R target.
                const float u = -0.1687f * r - 0.3313f * gr + 0.5f * b;
                const float v = 0.5f * r - 0.4187f * gr - 0.0813f * b;
                const int x = static_cast<int>(u * g.scale + g.cx), y = static_cast<int>(g.cy - v * g.scale);
                if (run > 0 && x == runX && y == runY) {
                    ++run;
                    continue;
                }
                flush();
                runX = x, runY = y, run = 1;
            }
            flush();
        },
        65536, depositThreads);

    std::vector<uint32_t>& sum = tables[0];
    if (tables.size() > 1)
        parallelFor(
            out.height,
            [&](int first, int end, int) {
                for (size_t k = 1; k < tables.size(); ++k) {
                    if (tables[k].empty()) continue;  // a part that never started
                    for (size_t i = static_cast<size_t>(first) * out.width; i < static_cast<size_t>(end) * out.width; ++i)
                        sum[i] += tables[k][i];
                }
            },
            16, threads);
    // Swapping with an empty vector releases the memory before the colouring; clear() would keep
    // it.
    for (size_t k = 1; k < tables.size(); ++k) std::vector<uint32_t>().swap(tables[k]);

    // Starting at 5, one pixel's worth, makes logPeak at least log(2), so the division by it below
    // is defined even when all colours fall outside the view.
    uint32_t most = 5;
    for (uint32_t n : sum) most = std::max(most, n);
    const double logPeak = std::log(1 + most / 5.0);
    parallelFor(
        out.height,
        [&](int first, int end, int) {
            // Counts repeat a great deal: each part remembers the brightness of the small ones.
            std::vector<double> brightnessOf(std::min<size_t>(most + 1, 4096), -1.0);
            for (int y = first; y < end; ++y)
                for (int x = 0; x < out.width; ++x) {
                    const uint32_t n = sum[static_cast<size_t>(y) * out.width + x];
                    const double a = n / 5.0;
                    // Hides cells with a count below 8: a lone pixel leaves 5 and stays invisible,
                    // two in the same cell leave 10 and show.
                    if (a < 1.5) continue;
                    double bright = n < brightnessOf.size() ? brightnessOf[n] : -1.0;
                    if (bright < 0) {
                        // The exponent below 1 lifts faint cells: with a peak of 1000 pixels, a
                        // cell of 10 has a log ratio of about 0.35 and a brightness of about 0.56.
                        bright = std::min(1.0, std::pow(std::log(1 + a) / logPeak, 0.55));
                        if (n < brightnessOf.size()) brightnessOf[n] = bright;
                    }
                    // Reverses the mapping used for the deposits, so the hue comes from the cell's
                    // position and not from the pixels counted there.
                    const double u = (x - g.cx) / g.scale, v = (g.cy - y) / g.scale;
                    double rgb[3] = {0.5 + 1.5748 * v, 0.5 - 0.1874 * u - 0.4681 * v, 0.5 + 1.8556 * u};
                    const double luma = 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2];
                    // Stretches the colour away from its luma, by up to 3 times once the
                    // brightness reaches 0.5; the clamp below catches channels that leave 0..1.
                    const double k = 3 * std::min(1.0, 2 * bright);
                    float c[3];
                    for (int i = 0; i < 3; ++i) {
                        const double s = std::clamp(luma + (rgb[i] - luma) * k, 0.0, 1.0);
                        // The share of 0.15 keeps a channel above 0 even in a saturated colour: at
                        // full brightness the values run from 34 to 230.
                        c[i] = static_cast<float>(static_cast<int>((s * 0.85 + 0.15) * bright * 230));
                    }
                    out.set(x, y, {c[0], c[1], c[2]});
                }
        },
        16, threads);
}

}  // namespace scope_draw
