// Exact-area coverage: each edge adds, per row it crosses, the signed area it
// sweeps in each cell; a running sum along the row gives the winding-weighted
// coverage of every pixel.
#include "render/vector/raster.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "render/vector/plane_memory.h"

// Turns polygon edges into pixel coverage. Edges pass through addLine, which splits them at the
// left and right borders, to accumulateLine, which adds signed area to the cells and widens the
// bounds. A resolve then sums each row within those bounds, unites the result into the plane by
// maximum and zeroes the cells it read. Polygons added before one resolve share a winding number,
// while those of separate resolves are merely united. The raster needs its size before the first
// edge, and the planes track what was touched in a dirty rectangle.
bool AlphaPlane::resize(int32_t w, int32_t h) {
    width = std::max(0, w);
    height = std::max(0, h);
    if (!assignZeros(values, static_cast<size_t>(width) * static_cast<size_t>(height))) {
        width = height = 0;
    }
    x0 = width;
    y0 = height;
    x1 = y1 = 0;
    // A failed allocation left the size at 0, which differs from the size asked for; a plane asked
    // to be empty still succeeds.
    return width == std::max(0, w) && height == std::max(0, h);
}

// Only the dirty rectangle is zeroed, so a value written outside it without addDirty would
// survive.
void AlphaPlane::clear() {
    if (!dirtyEmpty()) {
        for (int32_t y = y0; y < y1; ++y) std::fill(&at(x0, y), &at(x0, y) + (x1 - x0), 0.0f);
    }
    x0 = width;
    y0 = height;
    x1 = y1 = 0;
}

void AlphaPlane::addDirty(int32_t ax0, int32_t ay0, int32_t ax1, int32_t ay1) {
    ax0 = std::clamp(ax0, 0, width);
    ax1 = std::clamp(ax1, 0, width);
    ay0 = std::clamp(ay0, 0, height);
    ay1 = std::clamp(ay1, 0, height);
    if (ax0 >= ax1 || ay0 >= ay1) return;
    if (dirtyEmpty()) {
        x0 = ax0;
        y0 = ay0;
        x1 = ax1;
        y1 = ay1;
        return;
    }
    x0 = std::min(x0, ax0);
    y0 = std::min(y0, ay0);
    x1 = std::max(x1, ax1);
    y1 = std::max(y1, ay1);
}

bool RgbaPlane::resize(int32_t w, int32_t h) {
    width = std::max(0, w);
    height = std::max(0, h);
    if (!assignZeros(pixels, static_cast<size_t>(width) * static_cast<size_t>(height) * 4)) {
        width = height = 0;
        return false;
    }
    return true;
}

bool CoverageRaster::resize(int32_t w, int32_t h) {
    w = std::max(0, w);
    h = std::max(0, h);
    // An edge at x = width has i0 = width and writes cells width and width + 1, hence two extra
    // cells per row.
    size_t count = static_cast<size_t>(w + 2) * static_cast<size_t>(h);
    valid = false;
    // The cells are kept as they are, which relies on resolve having zeroed them since the last
    // edge was added.
    if (w == width && h == height && cells.size() == count) return true;
    width = w;
    height = h;
    if (!assignZeros(cells, count)) {
        width = height = 0;
        return false;
    }
    return true;
}

void CoverageRaster::addPolygon(const Polyline& polyline) {
    const std::vector<Vec2>& p = polyline.points;
    if (p.size() < 2) return;
    for (size_t i = 0; i + 1 < p.size(); ++i) addLine(p[i].x, p[i].y, p[i + 1].x, p[i + 1].y);
    addLine(p.back().x, p.back().y, p.front().x, p.front().y);
}

void CoverageRaster::addLine(float ax, float ay, float bx, float by) {
    if (ay == by) return;
    if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by)) return;
    auto splitAt = [&](float xs) {
        float ys = ay + (by - ay) * (xs - ax) / (bx - ax);
        addLine(ax, ay, xs, ys);
        addLine(xs, ys, bx, by);
    };
    // The tests are strict, so a half that ends exactly on the border is not split there again and
    // the recursion ends.
    if ((ax < 0.0f && bx > 0.0f) || (ax > 0.0f && bx < 0.0f)) {
        splitAt(0.0f);
        return;
    }
    float w = static_cast<float>(width);
    if ((ax < w && bx > w) || (ax > w && bx < w)) {
        splitAt(w);
        return;
    }
    // An edge left of the plane still changes the winding of the pixels to its right, so it is
    // kept as a vertical edge at x = 0.
    if (ax <= 0.0f && bx <= 0.0f) {
        accumulateLine(0.0f, ay, 0.0f, by);
        return;
    }
    if (ax >= w && bx >= w) {
        // Nothing to add, but the rows it spans must be resolved up to the
        // right edge: the running sum of a shape reaching past it has to
        // cover the last columns too.
        float yt = std::max(std::min(ay, by), 0.0f), yb = std::min(std::max(ay, by), static_cast<float>(height));
        if (yt < yb) extendBounds(w, w, yt, yb);
        return;
    }
    accumulateLine(ax, ay, bx, by);
}

void CoverageRaster::extendBounds(float xa, float xb, float yt, float yb) {
    if (valid) {
        minX = std::min({minX, xa, xb});
        maxX = std::max({maxX, xa, xb});
        minY = std::min(minY, yt);
        maxY = std::max(maxY, yb);
    } else {
        minX = std::min(xa, xb);
        maxX = std::max(xa, xb);
        minY = yt;
        maxY = yb;
        valid = true;
    }
}

void CoverageRaster::accumulateLine(float ax, float ay, float bx, float by) {
    // Downward edges count +1 and upward ones -1; the ends are then swapped so that rows are
    // walked from top to bottom.
    float dir = ay > by ? -1.0f : 1.0f;
    float xt = ax, yt = ay, xb = bx, yb = by;
    if (ay > by) {
        xt = bx;
        yt = by;
        xb = ax;
        yb = ay;
    }
    float fh = static_cast<float>(height), fw = static_cast<float>(width);
    if (yb <= 0.0f || yt >= fh) return;
    xt = std::clamp(xt, 0.0f, fw);
    xb = std::clamp(xb, 0.0f, fw);
    float s = (xb - xt) / (yb - yt);
    float x = xt;
    if (yt < 0.0f) {
        x = xt - yt * s;
        yt = 0.0f;
    }
    extendBounds(xt, xb, yt, yb);
    size_t stride = static_cast<size_t>(width) + 2;
    int32_t rowEnd = static_cast<int32_t>(std::min(std::ceil(yb), fh));
    for (int32_t r = static_cast<int32_t>(yt); r < rowEnd; ++r) {
        float fr = static_cast<float>(r);
        float dy = std::min(yb, fr + 1.0f) - std::max(yt, fr);
        float xn = std::clamp(x + dy * s, 0.0f, fw);
        float d = dy * dir;
        float xa = std::min(x, xn), xc = std::max(x, xn);
        int32_t i0 = static_cast<int32_t>(std::floor(xa)), i1 = static_cast<int32_t>(std::ceil(xc));
        float* row = cells.data() + static_cast<size_t>(r) * stride;
        // The edge stays within one column, and xm is its mean distance from the cell's left side.
        // A full-height edge at x = 2.25 adds 0.75 to cell 2 and 0.25 to cell 3, so the running
        // sum reads 0.75, then 1.
        if (i1 <= i0 + 1) {
            float xm = (x + xn) * 0.5f - static_cast<float>(i0);
            row[i0] += d - d * xm;
            row[i0 + 1] += d * xm;
        } else {
            // Across several columns q is the share of the height per column, a0 and am the
            // triangles in the first and last cell. From x = 0 to 2 over a full row the cells get
            // 0.25, 0.5 and 0.25, so the sum reads 0.25, 0.75, 1.
            float q = 1.0f / (xc - xa);
            float f0 = xa - static_cast<float>(i0);
            float a0 = 0.5f * q * (1.0f - f0) * (1.0f - f0);
            float tail = xc - static_cast<float>(i1) + 1.0f;
            float am = 0.5f * q * tail * tail;
            row[i0] += d * a0;
            if (i1 == i0 + 2) {
                row[i0 + 1] += d * (1.0f - a0 - am);
            } else {
                float a1 = q * (1.5f - f0);
                row[i0 + 1] += d * (a1 - a0);
                for (int32_t i = i0 + 2; i <= i1 - 2; ++i) row[i] += d * q;
                // Takes whatever is left, so that the row's shares still total d.
                row[i1 - 1] += d * (1.0f - (a1 + static_cast<float>(i1 - i0 - 3) * q) - am);
            }
            row[i1] += d * am;
        }
        x = xn;
    }
}

void CoverageRaster::resolve(AlphaPlane& plane, bool evenOdd) {
    if (!valid) return;
    int32_t r0 = std::max(0, static_cast<int32_t>(std::floor(minY)));
    int32_t r1 = std::min(static_cast<int32_t>(std::ceil(maxY)) + 1, height);
    int32_t c0 = std::max(0, static_cast<int32_t>(std::floor(minX)));
    // Reaches at most width + 2, the whole stride, so that the spill cells are zeroed too.
    int32_t c1 = std::min(static_cast<int32_t>(std::ceil(maxX)), width) + 2;
    size_t stride = static_cast<size_t>(width) + 2;
    int32_t planeCols = std::min(plane.width, width);
    for (int32_t r = r0; r < r1; ++r) {
        float* row = cells.data() + static_cast<size_t>(r) * stride;
        float sum = 0.0f;
        bool inPlane = r < plane.height;
        for (int32_t c = c0; c < c1; ++c) {
            sum += row[c];
            // Comes before the skip below, because cells outside the plane must return to zero as
            // well.
            row[c] = 0.0f;
            if (c >= planeCols || !inPlane) continue;
            float cover;
            if (evenOdd) {
                // Folds the winding into a wave of period 2: 1 is covered, 2 is empty and 1.25
                // gives 0.75.
                float v = std::fmod(std::fabs(sum), 2.0f);
                cover = v > 1.0f ? 2.0f - v : v;
            } else {
                cover = std::min(1.0f, std::fabs(sum));
            }
            float& out = plane.at(c, r);
            // The maximum keeps coverage from earlier resolves, and overlapping shapes do not add
            // up past 1.
            out = std::max(out, cover);
        }
    }
    plane.addDirty(c0, r0, std::min({plane.width, width, c1}), std::min(plane.height, r1));
    valid = false;
}
