/*
 * Finds straight edges in an RGBA picture: it averages the picture down to a small grey copy,
 * blurs it, takes a gradient per cell and grows regions of neighbouring cells that share a
 * gradient direction. Growth starts at the strongest cells, and a cell taken by one region is not
 * offered to a later one, so the seed order shapes the result. A region with enough cells gets a
 * line fitted by weighted moments and is kept when that line is long and thin.
 */
#include "lens/line_segments.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr float kMinMagnitude = 0.018f;
constexpr int kMaxRegionCells = 60000;
constexpr size_t kMaxSegments = 400;

// Angles that differ by pi count as equal: the two sides of a thin line.
bool sameDirection(float angle, float regionAngle) {
    // The remainder lies in 0..pi and is folded to 0..pi/2: 3.1 against -3.0 gives 6.1, then 2.96,
    // then 0.18, and passes. The limit is 22.5 degrees in radians.
    double d = std::fmod(std::fabs(static_cast<double>(angle) - regionAngle), std::numbers::pi);
    if (d > std::numbers::pi / 2) d = std::numbers::pi - d;
    return d <= 0.3926991;
}

}  // namespace

std::vector<LineSegment> detectLineSegments(const uint8_t* pixels, int width, int height) {
    std::vector<LineSegment> out;
    if (!pixels || width < 16 || height < 16) return out;

    // Reduce to at most about 1400 cells on the long side.
    const int f = std::max(1, (std::max(width, height) + 1399) / 1400);
    // Whole division drops up to f - 1 columns and rows at the right and bottom. 6000 x 4000 gives
    // f = 5 and 1200 x 800 cells; 28000 x 16 gives f = 20 and h = 0, and the result is then empty.
    const int w = width / f, h = height / f;
    const size_t n = static_cast<size_t>(w) * h;

    std::vector<float> grey(n), tmp(n);
    // Dividing by f * f pixels and by 255 gives a mean grey in 0..1, the scale on which
    // kMinMagnitude is measured.
    const double norm = static_cast<double>(f) * 255.0 * f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double sum = 0;
            for (int by = 0; by < f; ++by) {
                const uint8_t* p = pixels + (static_cast<size_t>(y * f + by) * width + static_cast<size_t>(x) * f) * 4;
                for (int bx = 0; bx < f; ++bx, p += 4) sum += 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
            }
            grey[static_cast<size_t>(y) * w + x] = static_cast<float>(sum / norm);
        }

    // [1/4, 1/2, 1/4] along rows, then along columns; borders repeat.
    for (int y = 0; y < h; ++y) {
        const float* g = &grey[static_cast<size_t>(y) * w];
        float* t = &tmp[static_cast<size_t>(y) * w];
        for (int x = 0; x < w; ++x)
            t[x] = 0.25f * g[std::max(0, x - 1)] + 0.5f * g[x] + 0.25f * g[std::min(w - 1, x + 1)];
    }
    for (int y = 0; y < h; ++y) {
        const float* up = &tmp[static_cast<size_t>(std::max(0, y - 1)) * w];
        const float* mid = &tmp[static_cast<size_t>(y) * w];
        const float* dn = &tmp[static_cast<size_t>(std::min(h - 1, y + 1)) * w];
        float* g = &grey[static_cast<size_t>(y) * w];
        for (int x = 0; x < w; ++x) g[x] = 0.25f * up[x] + 0.5f * mid[x] + 0.25f * dn[x];
    }

    // Sobel / 8 on interior cells; the blurred copy is no longer needed, so its
    // storage holds the magnitudes.
    std::vector<float>& mag = tmp;
    std::fill(mag.begin(), mag.end(), 0.0f);
    std::vector<float> angle(n, 0.0f);
    std::vector<int> seeds;
    for (int y = 1; y <= h - 2; ++y)
        for (int x = 1; x <= w - 2; ++x) {
            auto g = [&](int xx, int yy) { return grey[static_cast<size_t>(yy) * w + xx]; };
            const float gx = ((g(x + 1, y - 1) + 2 * g(x + 1, y) + g(x + 1, y + 1)) -
                              (g(x - 1, y - 1) + 2 * g(x - 1, y) + g(x - 1, y + 1))) / 8;
            const float gy = ((g(x - 1, y + 1) + 2 * g(x, y + 1) + g(x + 1, y + 1)) -
                              (g(x - 1, y - 1) + 2 * g(x, y - 1) + g(x + 1, y - 1))) / 8;
            const size_t i = static_cast<size_t>(y) * w + x;
            mag[i] = std::sqrt(gx * gx + gy * gy);
            angle[i] = std::atan2(gy, gx);
            if (mag[i] > kMinMagnitude) seeds.push_back(static_cast<int>(i));
        }
    // A region takes its first direction from its seed, so strong edges claim their cells before
    // weak ones can.
    std::sort(seeds.begin(), seeds.end(), [&](int a, int b) { return mag[a] > mag[b]; });

    const double diag = std::hypot(static_cast<double>(w), static_cast<double>(h));
    // The floor of 20 applies below a diagonal of about 571 cells; 1200 x 800 cells have a
    // diagonal of 1442 and need 50.5.
    const double minLength = std::max(20.0, 0.035 * diag);
    const double minCells = 0.8 * minLength;

    std::vector<uint8_t> used(n, 0);
    std::vector<int> region, stack;
    for (int seed : seeds) {
        if (used[seed]) continue;
        region.clear();
        stack.clear();
        stack.push_back(seed);
        used[seed] = 1;
        float a = angle[seed];
        // Directions are averaged as doubled angles, because theta and theta + pi then give the
        // same vector. For 0.1 and 0.1 + pi the halved mean is 0.1, where a plain mean would give
        // 1.67, at right angles to it.
        double c2 = std::cos(2.0 * a), s2 = std::sin(2.0 * a);
        // Cells are marked used when pushed, so none enters the stack twice. If the size cap stops
        // the growth, cells left on the stack stay used without belonging to a region.
        while (!stack.empty() && region.size() < static_cast<size_t>(kMaxRegionCells)) {
            const int cell = stack.back();
            stack.pop_back();
            region.push_back(cell);
            const int cx = cell % w, cy = cell / w;
            for (int ny = cy - 1; ny <= cy + 1; ++ny)
                for (int nx = cx - 1; nx <= cx + 1; ++nx) {
                    if (nx < 1 || nx > w - 2 || ny < 1 || ny > h - 2) continue;
                    const int j = ny * w + nx;
                    if (used[j] || !(mag[j] > kMinMagnitude) || !sameDirection(angle[j], a)) continue;
                    used[j] = 1;
                    stack.push_back(j);
                    c2 += std::cos(2.0 * angle[j]);
                    s2 += std::sin(2.0 * angle[j]);
                    a = static_cast<float>(std::atan2(s2, c2) / 2);
                }
        }
        // A region dropped here or further down keeps its cells marked, so weaker seeds do not try
        // them again.
        if (static_cast<double>(region.size()) < minCells) continue;

        // Weighted line fit: centroid, second moments, main axis.
        double sw = 0, mx = 0, my = 0;
        for (int c : region) {
            const double wt = mag[c];
            sw += wt;
            mx += wt * (c % w);
            my += wt * (c / w);
        }
        if (!(sw > 0)) continue;
        mx /= sw;
        my /= sw;
        double sxx = 0, syy = 0, sxy = 0;
        for (int c : region) {
            const double wt = mag[c], dx = c % w - mx, dy = c / w - my;
            sxx += wt * dx * dx;
            syy += wt * dy * dy;
            sxy += wt * dx * dy;
        }
        sxx /= sw;
        syy /= sw;
        sxy /= sw;
        const double half = (sxx + syy) / 2;
        // The larger eigenvalue of the 2 x 2 covariance matrix, the variance along the main axis.
        // Rounding can push the root's argument just below 0, hence the max.
        const double l1 = half + std::sqrt(std::max(0.0, half * half - (sxx * syy - sxy * sxy)));
        double dx, dy;
        // The eigenvector (sxy, l1 - sxx) vanishes for an exactly horizontal region: sxx = 100 and
        // syy = sxy = 0 give l1 = 100 and (0, 0), and dividing by its length would give NaN.
        if (std::fabs(l1 - sxx) + std::fabs(sxy) < 1e-12) {
            dx = sxx >= syy ? 1 : 0;
            dy = sxx >= syy ? 0 : 1;
        } else {
            const double len = std::hypot(sxy, l1 - sxx);
            dx = sxy / len;
            dy = (l1 - sxx) / len;
        }
        double tmin = 1e30, tmax = -1e30;
        for (int c : region) {
            const double t = (c % w - mx) * dx + (c / w - my) * dy;
            tmin = std::min(tmin, t);
            tmax = std::max(tmax, t);
        }
        const double length = tmax - tmin;
        // What remains of the trace is the smaller eigenvalue; its root is the deviation across
        // the line, in cells. A length of 50 allows 3.0, and from about 67 on the fixed limit of
        // 4.0 decides.
        const double spread = std::sqrt(std::max(0.0, sxx + syy - l1));
        if (length < minLength || spread > 4.0 || spread > 0.06 * length) continue;

        LineSegment s;
        // Cell indices mean cell centres, so 0.5 is added before dividing by the cell count.
        s.x1 = (mx + tmin * dx + 0.5) / w;
        s.y1 = (my + tmin * dy + 0.5) / h;
        s.x2 = (mx + tmax * dx + 0.5) / w;
        s.y2 = (my + tmax * dy + 0.5) / h;
        s.weight = length / diag;
        out.push_back(s);
    }
    std::stable_sort(out.begin(), out.end(), [](const LineSegment& p, const LineSegment& q) { return p.weight > q.weight; });
    if (out.size() > kMaxSegments) out.resize(kMaxSegments);
    return out;
}
