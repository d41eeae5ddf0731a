// Coverage blur (three sliding-sum boxes approximating a Gaussian) and
// growth or shrinking by an exact Euclidean distance transform; both touch
// only the plane's dirty rectangle.
#include <algorithm>
#include <cmath>

#include "render/vector/plane_memory.h"
#include "render/vector/raster.h"

namespace {

// Softens, grows or shrinks a coverage plane in place. A blur widens the dirty rectangle by its
// reach, then runs up to three box passes, rows before columns, through one shared line buffer.
// Growing turns coverage into squared distances, transforms columns and then rows, and turns
// distance back into coverage; shrinking does the same to the inverted plane. The rectangle has to
// be widened before the passes, since they read and write only inside the bounds they are given.
constexpr float kInfinity = 1e20f;

// Squared distance transform of one line (lower envelope of parabolas);
// samples at infinity take no part, a line without finite samples stays at
// infinity. v and z are scratch of size n and n + 1.
void distanceTransform1D(const float* f, float* out, int32_t n, std::vector<int32_t>& v, std::vector<double>& z) {
    int32_t k = -1;
    for (int32_t q = 0; q < n; ++q) {
        if (f[q] >= kInfinity) continue;
        double fq = static_cast<double>(f[q]) + static_cast<double>(q) * q;
        while (k >= 0) {
            int32_t p = v[k];
            // Abscissa where the parabola rooted at q meets the one at p; q > p, so the divisor is
            // never zero. With f = 0 at p = 0 and q = 4 it is 16 / 8 = 2, halfway.
            double s = (fq - (static_cast<double>(f[p]) + static_cast<double>(p) * p)) / (2.0 * (q - p));
            // A crossing at or before the start of p's own stretch means p is lowest nowhere, so
            // it is dropped and q is tried against the parabola before it.
            if (s <= z[k]) {
                --k;
                continue;
            }
            ++k;
            v[k] = q;
            z[k] = s;
            z[k + 1] = 1e300;
            break;
        }
        // True only for the first finite sample: its stretch starts at -1e300, which no crossing
        // reaches, so the bottom parabola is never popped.
        if (k < 0) {
            k = 0;
            v[0] = q;
            z[0] = -1e300;
            z[1] = 1e300;
        }
    }
    if (k < 0) {
        std::fill(out, out + n, kInfinity);
        return;
    }
    // The stretches are sorted, so j only moves forward; the 1e300 behind the last one stops the
    // walk there.
    int32_t j = 0;
    for (int32_t q = 0; q < n; ++q) {
        while (z[j + 1] < static_cast<double>(q)) ++j;
        float dq = static_cast<float>(q - v[j]);
        out[q] = dq * dq + f[v[j]];
    }
}

}  // namespace

// Picks two neighbouring odd widths and how many passes use the smaller, so that the box variances
// add up to about sigma squared. Sigma 2 gives s2 = 48, w = 4 lowered to 3, and m = round(-24 /
// -16) = 2, so the sizes are 3, 3 and 5.
void boxBlurSizes(float sigma, int32_t sizes[3]) {
    // Held where every box is far wider than any plane, so the sizes fit in 32 bits.
    double s = std::min(static_cast<double>(sigma), 1e8);
    double s2 = 12.0 * s * s;
    int32_t w = static_cast<int32_t>(std::floor(std::sqrt(s2 / 3.0 + 1.0)));
    if (w % 2 == 0) --w;
    long m = std::lround((s2 - 3.0 * w * w - 12.0 * w - 9.0) / (-4.0 * w - 4.0));
    for (int32_t k = 0; k < 3; ++k) sizes[k] = k < m ? w : w + 2;
}

namespace {

template <typename Sum>
void boxBlurPassWith(AlphaPlane& plane, int32_t radius, int32_t rx0, int32_t ry0, int32_t rx1, int32_t ry1,
                     std::vector<float>& line) {
    const Sum norm = Sum(1) / static_cast<Sum>(2 * radius + 1);
    int32_t w = rx1 - rx0, h = ry1 - ry0;
    if (w <= 0 || h <= 0) return;
    // Rows: one row at a time through the line buffer.
    for (int32_t y = ry0; y < ry1; ++y) {
        float* row = &plane.at(rx0, y);
        std::copy(row, row + w, line.begin());
        // Holds what lies ahead of pixel 0; index radius joins inside the loop. Samples outside
        // the rectangle count as zero: with radius 1 the first pixel is (line[0] + line[1]) / 3.
        Sum sum = 0;
        for (int32_t i = 0; i < std::min(radius, w); ++i) sum += line[i];
        for (int32_t i = 0; i < w; ++i) {
            if (i + radius < w) sum += line[i + radius];
            if (i - radius - 1 >= 0) sum -= line[i - radius - 1];
            // Adding and later subtracting the same samples can leave a tiny negative rest, hence
            // the floor at zero.
            row[i] = std::max(0.0f, static_cast<float>(sum * norm));
        }
    }
    // Columns: a band of up to kBand columns at a time, kept in the buffer
    // row by row, so the sliding sums read memory in order.
    int32_t band = std::min(kBlurBand, w);
    Sum sums[kBlurBand];
    for (int32_t bx = rx0; bx < rx1; bx += band) {
        int32_t bw = std::min(band, rx1 - bx);
        // Packed with stride bw, so a narrower last band stays contiguous. The copy also keeps the
        // old values, which the sums still subtract after the plane has been overwritten.
        for (int32_t y = 0; y < h; ++y) std::copy(&plane.at(bx, ry0 + y), &plane.at(bx, ry0 + y) + bw, &line[size_t(y) * bw]);
        std::fill(sums, sums + bw, Sum(0));
        for (int32_t y = 0; y < std::min(radius, h); ++y) {
            for (int32_t b = 0; b < bw; ++b) sums[b] += line[size_t(y) * bw + b];
        }
        for (int32_t y = 0; y < h; ++y) {
            const float* enter = y + radius < h ? &line[size_t(y + radius) * bw] : nullptr;
            const float* leave = y - radius - 1 >= 0 ? &line[size_t(y - radius - 1) * bw] : nullptr;
            float* out = &plane.at(bx, ry0 + y);
            for (int32_t b = 0; b < bw; ++b) {
                if (enter) sums[b] += enter[b];
                if (leave) sums[b] -= leave[b];
                out[b] = std::max(0.0f, static_cast<float>(sums[b] * norm));
            }
        }
    }
}

}  // namespace

void boxBlurPass(AlphaPlane& plane, int32_t radius, int32_t rx0, int32_t ry0, int32_t rx1, int32_t ry1,
                 std::vector<float>& line, BlurSums sums) {
    if (sums == BlurSums::kDouble) boxBlurPassWith<double>(plane, radius, rx0, ry0, rx1, ry1, line);
    else boxBlurPassWith<float>(plane, radius, rx0, ry0, rx1, ry1, line);
}

bool boxBlurPlane(AlphaPlane& plane, float sigma, BlurSums sums) {
    // Written so that a NaN sigma also leaves the plane alone and counts as success.
    if (!(sigma >= 0.3f) || plane.dirtyEmpty()) return true;
    int32_t e = static_cast<int32_t>(std::min(std::ceil(3.0f * sigma), 1e9f));
    plane.addDirty(plane.x0 - e, plane.y0 - e, plane.x1 + e, plane.y1 + e);
    // Room for one row, or one band of columns.
    std::vector<float> line;
    size_t rw = static_cast<size_t>(plane.x1 - plane.x0), rh = static_cast<size_t>(plane.y1 - plane.y0);
    // On failure the pixels are unchanged; only the dirty rectangle has grown.
    if (!assignZeros(line, std::max(rw, rh * std::min<size_t>(kBlurBand, rw)))) return false;
    int32_t sizes[3];
    boxBlurSizes(sigma, sizes);
    for (int32_t size : sizes) {
        int32_t radius = (size - 1) / 2;
        if (radius < 1) continue;
        boxBlurPass(plane, radius, plane.x0, plane.y0, plane.x1, plane.y1, line, sums);
    }
    return true;
}

bool dilatePlane(AlphaPlane& plane, float radius, int32_t rx0, int32_t ry0, int32_t rx1, int32_t ry1) {
    int32_t w = rx1 - rx0, h = ry1 - ry0;
    if (w <= 0 || h <= 0) return true;
    std::vector<float> dist, lineIn, lineOut;
    std::vector<double> z;
    std::vector<int32_t> v;
    int32_t n = std::max(w, h);
    if (!assignZeros(dist, static_cast<size_t>(w) * static_cast<size_t>(h)) ||
        !assignZeros(lineIn, static_cast<size_t>(n)) || !assignZeros(lineOut, static_cast<size_t>(n)) ||
        !assignZeros(z, static_cast<size_t>(n) + 1) || !assignZeros(v, static_cast<size_t>(n))) {
        return false;
    }
    auto d = [&](int32_t x, int32_t y) -> float& { return dist[static_cast<size_t>(y) * w + x]; };
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            float value = plane.at(rx0 + x, ry0 + y);
            // Partial coverage puts the edge inside the pixel: 0.25 becomes a distance of 0.75,
            // squared 0.5625. Empty pixels are no sources.
            d(x, y) = value > 0.0f ? (1.0f - value) * (1.0f - value) : kInfinity;
        }
    }
    for (int32_t x = 0; x < w; ++x) {
        for (int32_t y = 0; y < h; ++y) lineIn[y] = d(x, y);
        distanceTransform1D(lineIn.data(), lineOut.data(), h, v, z);
        for (int32_t y = 0; y < h; ++y) d(x, y) = lineOut[y];
    }
    // The columns gave the squared vertical distance to a source; this pass adds the horizontal
    // part, which completes the Euclidean distance.
    for (int32_t y = 0; y < h; ++y) {
        distanceTransform1D(&d(0, y), lineOut.data(), w, v, z);
        for (int32_t x = 0; x < w; ++x) {
            float d2 = lineOut[x];
            // Full up to radius, then a ramp one pixel wide: radius 2 gives 1 at distance 2, 0.5
            // at 2.5 and 0 from 3 on.
            plane.at(rx0 + x, ry0 + y) = d2 >= kInfinity ? 0.0f : std::clamp(radius + 1.0f - std::sqrt(d2), 0.0f, 1.0f);
        }
    }
    return true;
}

bool AlphaPlane::expand(float amount) {
    if (!(std::fabs(amount) >= 0.05f)) return true;
    if (amount > 0.0f) {
        if (dirtyEmpty()) return true;
        int32_t grow = static_cast<int32_t>(std::min(std::ceil(amount), 1e9f)) + 2;
        addDirty(x0 - grow, y0 - grow, x1 + grow, y1 + grow);
        return dilatePlane(*this, amount, x0, y0, x1, y1);
    }
    // Shrinking is growing the emptiness around the shape. It needs the whole plane, because
    // everything outside the dirty rectangle turns to 1 here.
    for (float& value : values) value = 1.0f - value;
    markAllDirty();
    bool ok = dilatePlane(*this, -amount, 0, 0, width, height);
    // Runs after a failure too: dilatePlane allocates before it writes, so this restores the
    // coverage.
    for (float& value : values) value = 1.0f - value;
    return ok;
}
