/*
 * Finds where a small picture patch has moved by comparing normalised samples. A decoded frame is
 * split into one luma and two colour difference planes; samplePatch cuts patches from them, and
 * searchPoint scores many such patches against a template by dot product. Templates and candidates
 * have to share the layout and normalisation of samplePatch for the scores to be comparable.
 */
#include "gfx_ui/tracking/patch_match.h"

#include <algorithm>
#include <cmath>

namespace tracking {

namespace {

int32_t workingSide(int32_t source, double scale) {
    int32_t side = static_cast<int32_t>(std::lround(static_cast<double>(source) * scale));
    // Clearing the lowest bit rounds down to an even number, so 541 becomes 540.
    side &= ~1;
    return side < 16 ? 16 : side;
}

void normalise(std::vector<float>& v) {
    double sumSq = 0;
    for (float x : v) sumSq += static_cast<double>(x) * x;
    if (sumSq > 1e-12) {
        const float k = static_cast<float>(1.0 / std::sqrt(sumSq));
        for (float& x : v) x *= k;
    } else {
        std::fill(v.begin(), v.end(), 0.0f);
    }
}

}  // namespace

WorkingSize workingSize(int32_t sourceWidth, int32_t sourceHeight) {
    // The cap of 1 means small sources are never enlarged. A 3840 x 2160 source gets scale 0.25
    // and is worked on at 960 x 540.
    const double scale = std::min(1.0, static_cast<double>(kMaxWorkingWidth) / std::max(1, sourceWidth));
    return {workingSide(sourceWidth, scale), workingSide(sourceHeight, scale)};
}

float trackerBoxSide(int32_t frameHeight, float sizeFraction) {
    return std::max(6.0f, static_cast<float>(frameHeight) * sizeFraction);
}

float trackerSearchRadius(int32_t frameHeight, float searchFraction) {
    return std::max(3.0f, static_cast<float>(frameHeight) * searchFraction);
}

void trackingPlanes(const DecodedFrame& frame, std::vector<float>& planes) {
    const size_t n = static_cast<size_t>(std::max(0, frame.width)) * static_cast<size_t>(std::max(0, frame.height));
    planes.resize(n * 3);
    // A frame with too few bytes yields zero planes of the expected size, so patches taken from it
    // come out flat instead of being read past the end.
    if (frame.pixels.size() < n * 4) {
        std::fill(planes.begin(), planes.end(), 0.0f);
        return;
    }
    float* luma = planes.data();
    float* redGreen = luma + n;
    float* yellowBlue = redGreen + n;
    const uint8_t* px = frame.pixels.data();
    for (size_t i = 0; i < n; ++i, px += 4) {
        const float r = px[0] / 255.0f, g = px[1] / 255.0f, b = px[2] / 255.0f;
        luma[i] = 0.2126f * r + 0.7152f * g + 0.0722f * b;
        // Both colour differences are zero for any grey, so they add information only where there
        // is colour.
        redGreen[i] = 0.7f * (r - g);
        yellowBlue[i] = 0.7f * ((r + g) * 0.5f - b);
    }
}

void samplePatch(const std::vector<float>& planes, int w, int h, float cx, float cy, float side,
                 std::vector<float>& out) {
    out.resize(kPatchValues);
    const size_t planeSize = static_cast<size_t>(std::max(0, w)) * static_cast<size_t>(std::max(0, h));
    if (w < 2 || h < 2 || planes.size() < planeSize * 3) {
        std::fill(out.begin(), out.end(), 0.0f);
        return;
    }
    const float step = side / kPatchSide;
    // Stopping just short of the last pixel keeps the right and lower neighbours in range: with w
    // = 960, x is at most about 958.999, so x0 + 1 is 959.
    const float maxX = static_cast<float>(w) - 1.001f, maxY = static_cast<float>(h) - 1.001f;
    double sumSq = 0;
    for (int plane = 0; plane < 3; ++plane) {
        const float* src = planes.data() + planeSize * static_cast<size_t>(plane);
        float* dst = out.data() + static_cast<size_t>(plane) * kPatchSide * kPatchSide;
        double sum = 0;
        for (int r = 0; r < kPatchSide; ++r) {
            // Samples sit at cell centres around the patch's middle: a side of 64 gives a step of
            // 2, with rows from cy - 31 to cy + 31.
            const float y = std::clamp(cy + (static_cast<float>(r) - 16 + 0.5f) * step, 0.0f, maxY);
            const int y0 = static_cast<int>(y);
            const float fy = y - static_cast<float>(y0);
            const float* row0 = src + static_cast<size_t>(y0) * static_cast<size_t>(w);
            const float* row1 = row0 + w;
            for (int c = 0; c < kPatchSide; ++c) {
                const float x = std::clamp(cx + (static_cast<float>(c) - 16 + 0.5f) * step, 0.0f, maxX);
                const int x0 = static_cast<int>(x);
                const float fx = x - static_cast<float>(x0);
                const float top = row0[x0] + (row0[x0 + 1] - row0[x0]) * fx;
                const float bottom = row1[x0] + (row1[x0 + 1] - row1[x0]) * fx;
                const float v = top + (bottom - top) * fy;
                dst[r * kPatchSide + c] = v;
                sum += v;
            }
        }
        const float mean = static_cast<float>(sum / (kPatchSide * kPatchSide));
        for (int i = 0; i < kPatchSide * kPatchSide; ++i) {
            // Removing each plane's mean makes the match ignore a uniform change of brightness or
            // tint. The length is summed over all three planes, so weak colour planes keep their
            // small weight instead of being scaled up to match luma.
            dst[i] -= mean;
            sumSq += static_cast<double>(dst[i]) * dst[i];
        }
    }
    if (sumSq > 1e-12) {
        const float k = static_cast<float>(1.0 / std::sqrt(sumSq));
        for (float& v : out) v *= k;
    } else {
        std::fill(out.begin(), out.end(), 0.0f);
    }
}

std::vector<float> blendTemplates(const std::vector<float>& a, const std::vector<float>& b) {
    std::vector<float> t(kPatchValues, 0.0f);
    for (size_t i = 0; i < t.size(); ++i) {
        const float va = i < a.size() ? a[i] : 0.0f, vb = i < b.size() ? b[i] : 0.0f;
        t[i] = 0.5f * va + 0.5f * vb;
    }
    // The average of two unit patches is generally shorter than 1, so it is scaled back to keep
    // scores comparable.
    normalise(t);
    return t;
}

// For patches of unit length this is their correlation, from -1 to 1.
float dotPatches(const std::vector<float>& a, const std::vector<float>& b) {
    const size_t n = std::min(a.size(), b.size());
    float s = 0;
    for (size_t i = 0; i < n; ++i) s += a[i] * b[i];
    return s;
}

PointMatch searchPoint(const std::vector<float>& planes, int w, int h, const std::vector<float>& templ,
                       float qx, float qy, float side, float radius) {
    // One scratch buffer per thread is reused for all candidates, which avoids an allocation for
    // each and keeps concurrent searches apart.
    thread_local std::vector<float> candidate;
    // The starting score lies below the lowest correlation of unit patches, so the first candidate
    // takes its place.
    PointMatch best{qx, qy, -2.0f};
    auto consider = [&](float x, float y) {
        samplePatch(planes, w, h, x, y, side, candidate);
        const float score = dotPatches(candidate, templ);
        if (score > best.score) best = {x, y, score};
    };
    const float m = radius;
    float step = std::max(1.0f, m / 10.0f);
    // A radius of 30 gives step 3 and 21 x 21 = 441 candidates. The 0.001 keeps the last row and
    // column when the repeated additions drift slightly past the radius.
    for (float dy = -m; dy <= m + 0.001f; dy += step)
        for (float dx = -m; dx <= m + 0.001f; dx += step) consider(qx + dx, qy + dy);
    // From step 3 the rounds use 1.5, 0.75 and 0.375. The centre is fixed at the start of each
    // round because consider may change best midway; it is skipped since it has been scored
    // already.
    for (step *= 0.5f; step >= 0.24f; step *= 0.5f) {
        const float cx = best.x, cy = best.y;
        for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i)
                if (i != 0 || j != 0) consider(cx + static_cast<float>(i) * step, cy + static_cast<float>(j) * step);
    }
    return best;
}

}  // namespace tracking
