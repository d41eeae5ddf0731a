/*
 * Finds how far red and blue edges sit from the green ones along the radius and turns that into
 * two correction values. autoMeasureCA collects pixels with a strong, mostly radial gradient,
 * keeps the strongest, and has edgeCrossing locate the same edge in each colour plane to a
 * fraction of a pixel. Each offset divided by its radius is one estimate of relative
 * magnification; weightedMedian reduces these to one value per colour, less what the profile
 * already corrects.
 */
#include "lens/ca_measure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "lens/lens_model.h"

namespace {

constexpr int kSamples = 81;
// Samples run from -5 to 80 * 0.125 - 5 = 5 pixels around a candidate.
constexpr double kSampleStep = 0.125;  // pixels
constexpr size_t kMaxCandidates = 30000;

// Also reads the next column and row, so x must stay below width - 1 and y below height - 1;
// edgeCrossing clamps to that.
double bilinear(const float* plane, int width, double x, double y) {
    const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
    const double fx = x - x0, fy = y - y0;
    const float* row0 = plane + static_cast<size_t>(y0) * width + x0;
    const float* row1 = row0 + width;
    const double top = row0[0] + (row0[1] - row0[0]) * fx;
    const double bottom = row1[0] + (row1[1] - row1[0]) * fx;
    return top + (bottom - top) * fy;
}

// Value with the smallest place where the running weight reaches half the total.
double weightedMedian(std::vector<std::pair<double, double>>& entries) {
    // Needs at least one entry. Places 1, 2, 3 with weights 1, 3, 1 total 5, and the running
    // weight passes 2.5 at place 2.
    std::sort(entries.begin(), entries.end());
    double total = 0;
    for (const auto& e : entries) total += e.second;
    double sum = 0;
    for (const auto& e : entries) {
        sum += e.second;
        if (sum >= total / 2) return e.first;
    }
    return entries.back().first;
}

}  // namespace

bool edgeCrossing(const float* plane, int width, int height, const EdgeCandidate& c, double& t) {
    double s[kSamples];
    const double maxX = width - 1.001, maxY = height - 1.001;
    double lo = 1e30, hi = -1e30;
    for (int i = 0; i < kSamples; ++i) {
        const double ti = i * kSampleStep - 5;
        const double x = std::clamp(c.x + c.rx * ti, 0.0, maxX);
        const double y = std::clamp(c.y + c.ry * ti, 0.0, maxY);
        s[i] = bilinear(plane, width, x, y);
        lo = std::min(lo, s[i]);
        hi = std::max(hi, s[i]);
    }
    if (hi - lo < 0.04) return false;
    double a = 0, b = 0;
    // The outer 16 samples at each end give the levels of the two sides. A thin line returns to
    // its starting level, so a and b nearly agree and the test below drops it.
    for (int i = 0; i < 16; ++i) {
        a += s[i];
        b += s[kSamples - 16 + i];
    }
    a /= 16;
    b /= 16;
    if (std::fabs(b - a) < 0.6 * (hi - lo)) return false;  // not a clean step
    const double m = (a + b) / 2;
    bool found = false;
    double best = 0;
    for (int i = 0; i + 1 < kSamples; ++i) {
        const double d1 = s[i] - m, d2 = s[i + 1] - m;
        // A sample exactly at the middle level counts only as the first of a pair, so it gives one
        // crossing, and d1 - d2 is never zero.
        if ((d1 <= 0 && 0 < d2) || (d1 >= 0 && 0 > d2)) {
            // With i = 40, d1 = -0.1 and d2 = 0.3 this is 40.25 * 0.125 - 5, about 0.03 pixels.
            const double at = (i + d1 / (d1 - d2)) * kSampleStep - 5;
            if (!found || std::fabs(at) < std::fabs(best)) best = at;
            found = true;
        }
    }
    if (!found || std::fabs(best) > 3) return false;
    t = best;
    return true;
}

bool autoMeasureCA(const LensCorrection& lens, const uint8_t* pixels, int width, int height, float& caRed,
                   float& caBlue, std::string* message) {
    auto fail = [&](const char* text) {
        if (message) *message = text;
        return false;
    };
    if (!pixels || width <= 63 || height <= 63) return fail("No picture");

    const LensModel model = buildLensModel(lens, width, height);
    const double d = model.halfDiagonal;
    const double gx = width / 2.0 + model.centreX * d, gy = height / 2.0 + model.centreY * d;

    const size_t n = static_cast<size_t>(width) * height;
    std::vector<float> planes[3];
    for (auto& p : planes) p.resize(n);
    for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c) planes[c][i] = pixels[i * 4 + c] / 255.0f;
    const float* R = planes[0].data();
    const float* G = planes[1].data();
    const float* B = planes[2].data();

    std::vector<EdgeCandidate> candidates;
    for (int j = 3; j < height - 3; ++j)
        for (int k = 3; k < width - 3; ++k) {
            const double p = std::hypot(k - gx, j - gy);
            // The lower bound also keeps p above zero for the divisions here and in the measuring
            // loop.
            if (p < 0.3 * d || p > 0.97 * d) continue;
            const double rx = (k - gx) / p, ry = (j - gy) / p;
            const size_t i = static_cast<size_t>(j) * width + k;
            auto radial = [&](const float* pl) {
                return (pl[i + 1] - pl[i - 1]) / 2.0 * rx + (pl[i + width] - pl[i - width]) / 2.0 * ry;
            };
            const double dx = (G[i + 1] - G[i - 1]) / 2.0, dy = (G[i + width] - G[i - width]) / 2.0;
            const double g = dx * rx + dy * ry;
            const double t = dy * rx - dx * ry;
            // Keeps edges whose gradient lies within about 27 degrees of the radius, since a shift
            // along an edge cannot be seen.
            if (std::fabs(g) < 0.05 || 2 * std::fabs(t) > std::fabs(g)) continue;
            const double gr = radial(R), gb = radial(B);
            if (!(gr * g > 0 && gb * g > 0) || std::fabs(gr) < 0.02 || std::fabs(gb) < 0.02) continue;
            candidates.push_back({k, j, rx, ry, std::fabs(g)});
        }
    if (candidates.size() < 200) return fail("Not enough sharp edges away from the centre");

    // Stable, so equally strong candidates stay in scan order and the cut below is repeatable.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const EdgeCandidate& a, const EdgeCandidate& b) { return a.strength > b.strength; });
    if (candidates.size() > kMaxCandidates) candidates.resize(kMaxCandidates);

    std::vector<std::pair<double, double>> red, blue;
    for (const auto& c : candidates) {
        double tG, tR, tB;
        if (!edgeCrossing(G, width, height, c, tG)) continue;
        const double p = std::hypot(c.x - gx, c.y - gy);
        // Half a pixel at radius 1000 is a relative shift of 0.0005. The radius is also the
        // weight, because the same pixel error matters less far out.
        if (edgeCrossing(R, width, height, c, tR)) red.emplace_back((tR - tG) / p, p);
        if (edgeCrossing(B, width, height, c, tB)) blue.emplace_back((tB - tG) / p, p);
    }
    if (red.size() < 50 || blue.size() < 50) return fail("Not enough clean edges away from the centre");

    const double sR = weightedMedian(red) + 1, sB = weightedMedian(blue) + 1;

    // What the profile alone already corrects, at radius 0.7.
    LensCorrection profileOnly = lens;
    profileOnly.caRed = 0;
    profileOnly.caBlue = 0;
    const LensModel pm = buildLensModel(profileOnly, width, height);
    // The quadratic c0 + c1 r + c2 r^2 at r = 0.7, a scale factor like sR.
    const double pR = (pm.tcaRed[2] * 0.7 + pm.tcaRed[1]) * 0.7 + pm.tcaRed[0];
    const double pB = (pm.tcaBlue[2] * 0.7 + pm.tcaBlue[1]) * 0.7 + pm.tcaBlue[0];

    // A measured 1.003 against 1.001 from the profile gives 0.2 per cent.
    caRed = static_cast<float>(std::clamp((sR - pR) * 100, -1.0, 1.0));
    caBlue = static_cast<float>(std::clamp((sB - pB) * 100, -1.0, 1.0));
    if (message) {
        char text[64];
        std::snprintf(text, sizeof text, "measured on %d edges", static_cast<int>(std::min(red.size(), blue.size())));
        *message = text;
    }
    return true;
}
