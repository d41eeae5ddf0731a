/*
 * Fits a colour model to chart patches, so that a reference colour is turned into the one the film
 * gave, and bakes the model into a lookup table for a JSON profile. The model has three stages: a
 * 3x3 matrix in linear light, a tone curve per channel held as log2 knots, and Gaussian
 * corrections around the patches, added to the sRGB-encoded result. fitColourChart refines matrix
 * and curves in turn, each with the other held fixed, then solves the corrections for what is left
 * over. ChartFit::apply runs the stages in the same order, both inside the fit and for baking.
 */
#include "film/builder/chart_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <numeric>
#include <stdexcept>

#include "film/builder/datasheet_profile.h"
#include "film/builder/srgb_transfer.h"

namespace {

// Used as both x and y knots this is a slope of 1 in log2, so evalToneCurve gives back any value
// from 0.00001 up.
const std::vector<float> kIdentityKnots = {-10.0f, 3.0f};

float squaredDistance(const float* a, const float* b) {
    float d = 0;
    for (int c = 0; c < 3; ++c) d += (a[c] - b[c]) * (a[c] - b[c]);
    return d;
}

// Row k of the matrix: ridge-regularised towards the identity row.
void fitMatrix(const std::vector<std::array<float, 3>>& lin, const std::vector<std::array<float, 3>>& film,
               ChartFit& fit) {
    // Sum of the outer products of the linear reference colours: the left side of the
    // least-squares equations, the same for all three rows.
    double a[3][3] = {};
    for (const auto& r : lin)
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) a[i][j] += static_cast<double>(r[i]) * r[j];
    // The weight follows the average diagonal entry, so it does not depend on patch count or
    // brightness: a diagonal sum of 30 gives 0.01. The tiny constant keeps the system solvable
    // when every reference is black, and the row then comes out as the identity row.
    const double lambda = (a[0][0] + a[1][1] + a[2][2]) * 0.001 / 3.0 + 1e-9;
    for (int k = 0; k < 3; ++k) {
        std::vector<double> m(9), b(3, 0.0);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) m[3 * i + j] = a[i][j] + (i == j ? lambda : 0.0);
        for (size_t j = 0; j < lin.size(); ++j) {
            // The knots are passed swapped, which runs the tone curve backwards: u is the value
            // the matrix should have produced for the curve to reach the film colour.
            const double u = evalToneCurve(fit.toneY[k], fit.toneX[k], std::max(film[j][k], 0.00001f));
            for (int i = 0; i < 3; ++i) b[i] += u * lin[j][i];
        }
        // Together with lambda on the diagonal this pulls entry k towards 1 and the other two
        // towards 0.
        b[k] += lambda;
        // The solver overwrites m and b, so both are built anew for each row. If it fails, the row
        // keeps its value from the round before.
        if (solveLinearSystem(m, b, 3))
            for (int i = 0; i < 3; ++i) fit.matrix[k][i] = b[i];
    }
}

// Rebuilds each channel's knots from the current matrix: patches are sorted by matrix output, the
// film values are made non-decreasing, and averages over up to 8 groups become the knots.
void fitToneCurves(const std::vector<std::array<float, 3>>& lin, const std::vector<std::array<float, 3>>& film,
                   ChartFit& fit) {
    const size_t n = lin.size();
    for (int k = 0; k < 3; ++k) {
        std::vector<std::pair<float, float>> points(n);
        for (size_t j = 0; j < n; ++j) {
            double v = 0;
            for (int i = 0; i < 3; ++i) v += fit.matrix[k][i] * lin[j][i];
            // The floor keeps zero and negative matrix outputs out of the logarithm; they all land
            // at about -16.6.
            points[j] = {std::log2(std::max(static_cast<float>(v), 0.00001f)), std::log2(std::max(film[j][k], 0.00001f))};
        }
        std::sort(points.begin(), points.end());
        std::vector<float> ys(n);
        for (size_t j = 0; j < n; ++j) ys[j] = points[j].second;
        isotonicFit(ys);
        const size_t bins = std::min<size_t>(n, 8);
        std::vector<float> kx, ky;
        for (size_t i = 0; i < bins; ++i) {
            // Integer bounds spread the remainder over the groups: 10 patches in 8 groups give
            // sizes 1, 1, 1, 2, 1, 1, 1, 2.
            const size_t from = i * n / bins, to = (i + 1) * n / bins;
            if (to <= from) continue;
            double sx = 0, sy = 0;
            for (size_t j = from; j < to; ++j) {
                sx += points[j].first;
                sy += ys[j];
            }
            const auto mx = static_cast<float>(sx / static_cast<double>(to - from));
            auto my = static_cast<float>(sy / static_cast<double>(to - from));
            // A group that does not move x forward is dropped, since two knots at nearly the same
            // x would make a near-vertical segment.
            if (!kx.empty() && !(mx > kx.back() + 0.001f)) continue;
            // The isotonic fit allows equal neighbours, but fitMatrix uses the y knots as x knots
            // for the inverse, so they have to rise strictly.
            if (!ky.empty()) my = std::max(my, ky.back() + 0.0001f);
            kx.push_back(mx);
            ky.push_back(my);
        }
        // One knot makes no curve. This happens when all patches give nearly the same matrix
        // output in this channel.
        if (kx.size() < 2) {
            kx = kIdentityKnots;
            ky = kIdentityKnots;
        }
        fit.toneX[k] = std::move(kx);
        fit.toneY[k] = std::move(ky);
    }
}

bool fitIsFinite(const ChartFit& fit) {
    const auto finite = [](const std::vector<float>& values) {
        return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
    };
    for (int k = 0; k < 3; ++k) {
        for (double m : fit.matrix[k])
            if (!std::isfinite(m)) return false;
        if (!finite(fit.toneX[k]) || !finite(fit.toneY[k])) return false;
    }
    // The mean takes up a NaN from any patch, whereas the std::max that gathers the maximum passes
    // over it.
    return finite(fit.rbfWeights) && std::isfinite(fit.meanDeltaEModel) && std::isfinite(fit.maxDeltaEModel);
}

} // namespace

// Interpolates linearly between knots in log2 of both input and output. With knots -10 and 3 on
// both axes, v = 0.5 gives t = -1 and f = 9/13, so the result is exp2(-1) = 0.5. Fewer than two
// knots leave v unchanged.
float evalToneCurve(const std::vector<float>& xk, const std::vector<float>& yk, float v) {
    const size_t count = std::min(xk.size(), yk.size());
    if (count < 2) return v;
    const float t = std::log2(std::max(v, 0.00001f));
    const size_t last = count - 1;
    const auto slope = [&](size_t a, size_t b, float lo, float hi) {
        return std::clamp((yk[b] - yk[a]) / std::max(0.0001f, xk[b] - xk[a]), lo, hi);
    };
    // Outside the knots the end segment is carried on with a limited slope, so two close knots
    // cannot throw the curve far off and a flat end still rises a little.
    if (t <= xk[0]) return std::exp2(yk[0] + slope(0, 1, 0.2f, 3.0f) * (t - xk[0]));
    if (t >= xk[last]) return std::exp2(yk[last] + slope(last - 1, last, 0.05f, 3.0f) * (t - xk[last]));
    // Knots that are not ascending (equal runs, or a value that is not a
    // number) can send the search to either end: the segment stays between
    // the first and the last knot.
    const size_t found = static_cast<size_t>(std::upper_bound(xk.begin(), xk.begin() + count, t) - xk.begin());
    const size_t k = std::clamp<size_t>(found, 1, last);
    const float span = xk[k] - xk[k - 1];
    const float f = span > 0 ? (t - xk[k - 1]) / span : 0.0f;
    return std::exp2(yk[k - 1] + f * (yk[k] - yk[k - 1]));
}

// Takes and returns sRGB-encoded colour. The matrix and curves work on decoded values, while the
// corrections measure distance and add their offset in encoded values.
void ChartFit::apply(const float in[3], float out[3]) const {
    float lin[3];
    for (int c = 0; c < 3; ++c) lin[c] = srgbDecode(in[c]);
    for (int k = 0; k < 3; ++k) {
        const auto v = static_cast<float>(matrix[k][0] * lin[0] + matrix[k][1] * lin[1] + matrix[k][2] * lin[2]);
        // Zero and below skip the curve, whose input floor would otherwise turn black into a small
        // positive value.
        out[k] = srgbEncode(v <= 0.0f ? 0.0f : evalToneCurve(toneX[k], toneY[k], v));
    }
    const size_t patches = std::min(rbfCentres.size(), rbfWeights.size()) / 3;
    const float spread = 2.0f * rbfSigma * rbfSigma;
    for (size_t i = 0; i < patches; ++i) {
        // The weight is 1 at the patch itself and about 0.61 at a distance of one sigma.
        const float g = std::exp(-squaredDistance(in, &rbfCentres[3 * i]) / spread);
        for (int c = 0; c < 3; ++c) out[c] += g * rbfWeights[3 * i + c];
    }
    for (int c = 0; c < 3; ++c) out[c] = std::clamp(out[c], 0.0f, 1.0f);
}

// Red runs fastest and blue slowest, so entry (r, g, b) starts at 3 * (r + n * (g + n * b)). A
// size below 2 is raised to 2, because the step divides by n - 1.
void ChartFit::bakeLut(int n, std::vector<float>& table) const {
    n = std::max(n, 2);
    table.assign(static_cast<size_t>(n) * n * n * 3, 0.0f);
    const float scale = 1.0f / static_cast<float>(n - 1);
    size_t at = 0;
    for (int b = 0; b < n; ++b)
        for (int g = 0; g < n; ++g)
            for (int r = 0; r < n; ++r, at += 3) {
                const float in[3] = {r * scale, g * scale, b * scale};
                apply(in, &table[at]);
            }
}

// Works on a local fit and moves it out only at the end, so on failure the caller's fit is
// untouched and error holds the reason.
bool fitColourChart(const std::vector<PatchPair>& pairs, float smoothing, ChartFit& fit, std::string& error) {
    const size_t n = pairs.size();
    if (n < 6) {
        error = "need at least 6 patches";
        return false;
    }
    // The kernel matrix and its working copy are the only large allocations.
    std::vector<double> kernel, work;
    try {
        kernel.resize(n * n);
        work.resize(n * n);
    } catch (const std::bad_alloc&) {
        error = "not enough memory to fit the patches";
        return false;
    } catch (const std::length_error&) {
        error = "not enough memory to fit the patches";
        return false;
    }

    ChartFit next;
    next.patchCount = static_cast<int>(n);
    std::vector<std::array<float, 3>> lin(n), film(n);
    for (size_t j = 0; j < n; ++j)
        for (int c = 0; c < 3; ++c) {
            lin[j][c] = srgbDecode(pairs[j].reference[c]);
            film[j][c] = srgbDecode(pairs[j].film[c]);
        }
    // The first round needs curves to invert; identity knots make it a plain linear fit.
    for (int k = 0; k < 3; ++k) next.toneX[k] = next.toneY[k] = kIdentityKnots;
    for (int round = 0; round < 8; ++round) {
        fitMatrix(lin, film, next);
        fitToneCurves(lin, film, next);
    }

    next.rbfSigma = 0.2f;
    // The floor keeps the kernel solvable when two patches share a reference colour and so have
    // equal rows. More smoothing weakens the corrections: a patch far from all others has 1 / (1 +
    // ridge) of its error removed, half of it at 1.
    const double ridge = std::max(smoothing, 0.001f);
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j) {
            const double d = squaredDistance(pairs[i].reference, pairs[j].reference);
            // The 0.2 here has to equal rbfSigma, or the weights would be solved for another
            // kernel than the one apply evaluates.
            kernel[i * n + j] = std::exp(-d / (2.0 * 0.2 * 0.2)) + (i == j ? ridge : 0.0);
        }
    std::vector<float> base(3 * n);
    // Has to run before the centres and weights are filled, so that base holds the matrix and
    // curves alone.
    for (size_t j = 0; j < n; ++j) next.apply(pairs[j].reference, &base[3 * j]);
    next.rbfCentres.resize(3 * n);
    for (size_t j = 0; j < n; ++j)
        for (int c = 0; c < 3; ++c) next.rbfCentres[3 * j + c] = pairs[j].reference[c];
    next.rbfWeights.assign(3 * n, 0.0f);
    std::vector<double> rhs(n);
    for (int c = 0; c < 3; ++c) {
        for (size_t j = 0; j < n; ++j) rhs[j] = pairs[j].film[c] - base[3 * j + c];
        // The solver destroys its matrix, so every channel starts from a new copy.
        work = kernel;
        // A channel that cannot be solved keeps zero weights and relies on matrix and curve alone.
        if (!solveLinearSystem(work, rhs, static_cast<int>(n))) continue;
        for (size_t j = 0; j < n; ++j) next.rbfWeights[3 * j + c] = static_cast<float>(rhs[j]);
    }

    double identitySum = 0, modelSum = 0;
    for (const PatchPair& p : pairs) {
        // The error with no model at all, as the figure to compare the fit with.
        identitySum += deltaE76(p.reference, p.film);
        float fitted[3];
        next.apply(p.reference, fitted);
        const float model = deltaE76(fitted, p.film);
        modelSum += model;
        next.maxDeltaEModel = std::max(next.maxDeltaEModel, model);
    }
    next.meanDeltaEIdentity = static_cast<float>(identitySum / static_cast<double>(n));
    next.meanDeltaEModel = static_cast<float>(modelSum / static_cast<double>(n));
    // Patches that barely move a channel can make the matrix and tone-curve
    // rounds grow without bound; such a fit would bake a table of numbers that
    // are not numbers, and a profile the film library cannot read.
    if (!fitIsFinite(next)) {
        error = "the patches give no usable fit";
        return false;
    }
    fit = std::move(next);
    return true;
}

// Places the centres by bilinear interpolation between the corners, row by row from the top, so
// patch (i, j) is at i * columns + j. With 4 rows and 6 columns the first centre lies at u =
// 0.083, v = 0.125. The corners are those of the whole grid, not of the corner patches' centres.
void patchCentres(const ChartCorners& corners, int rows, int columns, std::vector<float>& xs, std::vector<float>& ys) {
    xs.clear();
    ys.clear();
    for (int i = 0; i < rows; ++i) {
        const float v = (static_cast<float>(i) + 0.5f) / static_cast<float>(rows);
        for (int j = 0; j < columns; ++j) {
            const float u = (static_cast<float>(j) + 0.5f) / static_cast<float>(columns);
            const float topX = corners.topLeft.x + (corners.topRight.x - corners.topLeft.x) * u;
            const float topY = corners.topLeft.y + (corners.topRight.y - corners.topLeft.y) * u;
            const float bottomX = corners.bottomLeft.x + (corners.bottomRight.x - corners.bottomLeft.x) * u;
            const float bottomY = corners.bottomLeft.y + (corners.bottomRight.y - corners.bottomLeft.y) * u;
            xs.push_back(topX + (bottomX - topX) * v);
            ys.push_back(topY + (bottomY - topY) * v);
        }
    }
}

// tableSize is written as given, so it has to be the size the table was really baked with, which
// is 2 if bakeLut was asked for less.
nlohmann::json writeChartFitProfile(const std::string& name, const std::string& manufacturer,
                                    const std::string& category, const std::string& document, const ChartFit& fit,
                                    const std::vector<float>& table, int tableSize) {
    char summary[160];
    std::snprintf(summary, sizeof summary, "%d patches, dE76 %.2f -> %.2f (max %.2f)", fit.patchCount,
                  static_cast<double>(fit.meanDeltaEIdentity), static_cast<double>(fit.meanDeltaEModel),
                  static_cast<double>(fit.maxDeltaEModel));
    nlohmann::json doc = nlohmann::json::object();
    doc["format"] = "oxtaline-filmstock";
    doc["version"] = 1;
    doc["name"] = name;
    doc["manufacturer"] = manufacturer;
    doc["type"] = "lut";
    doc["category"] = category;
    // nlohmann turns a list of string-and-value pairs into an object, not an array.
    doc["source"] = {{"document", document}, {"method", "colour chart fit (Oxtaline Film Profile Builder)"}};
    doc["fit_summary"] = summary;
    doc["lut"] = {{"size", tableSize}, {"data", jsonRoundedArray(table)}};
    return doc;
}

// The divisors are the D65 white point, so white gives L = 100 with a and b at 0. The straight
// branch replaces the cube root near black, where it is too steep, and makes black exactly L = 0.
std::array<double, 3> srgbToLab(const float rgb[3]) {
    const double r = srgbDecode(rgb[0]), g = srgbDecode(rgb[1]), b = srgbDecode(rgb[2]);
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    const auto f = [](double t) { return t > 0.008856451679035631 ? std::cbrt(t) : (903.2962962962963 * t + 16) / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

float deltaE76(const float a[3], const float b[3]) {
    const auto la = srgbToLab(a), lb = srgbToLab(b);
    double d = 0;
    for (int c = 0; c < 3; ++c) d += (la[c] - lb[c]) * (la[c] - lb[c]);
    return static_cast<float>(std::sqrt(d));
}

// Gaussian elimination with row pivoting on a row-major matrix, in place: rhs becomes the solution
// and m is used up. When a pivot is too small it returns false with both already partly changed.
bool solveLinearSystem(std::vector<double>& m, std::vector<double>& rhs, int n) {
    const auto size = static_cast<size_t>(n);
    if (n <= 0 || m.size() < size * size || rhs.size() < size) return false;
    for (size_t col = 0; col < size; ++col) {
        size_t pivot = col;
        for (size_t row = col + 1; row < size; ++row)
            if (std::fabs(m[row * size + col]) > std::fabs(m[pivot * size + col])) pivot = row;
        if (std::fabs(m[pivot * size + col]) < 1e-12) return false;
        if (pivot != col) {
            // Without the swap a zero on the diagonal would stop a solvable system: rows (0, 1)
            // and (1, 0) with right sides 2 and 3 give x = 3, y = 2.
            std::swap_ranges(m.begin() + static_cast<ptrdiff_t>(pivot * size),
                             m.begin() + static_cast<ptrdiff_t>((pivot + 1) * size),
                             m.begin() + static_cast<ptrdiff_t>(col * size));
            std::swap(rhs[pivot], rhs[col]);
        }
        const double* pivotRow = &m[col * size];
        for (size_t row = col + 1; row < size; ++row) {
            double* target = &m[row * size];
            const double factor = target[col] / pivotRow[col];
            if (factor == 0.0) continue;
            for (size_t k = col; k < size; ++k) target[k] -= factor * pivotRow[k];
            rhs[row] -= factor * rhs[col];
        }
    }
    // Back substitution from the last row; the rhs entries after i already hold solved values.
    for (size_t i = size; i-- > 0;) {
        double s = rhs[i];
        for (size_t k = i + 1; k < size; ++k) s -= m[i * size + k] * rhs[k];
        rhs[i] = s / m[i * size + i];
    }
    return true;
}

// Pools neighbours that fall into blocks sharing their mean, which gives the closest
// non-decreasing sequence in least squares: 1, 3, 2, 4 becomes 1, 2.5, 2.5, 4. The length stays
// the same.
void isotonicFit(std::vector<float>& values) {
    std::vector<double> means;
    std::vector<size_t> counts;
    for (float v : values) {
        means.push_back(v);
        counts.push_back(1);
        // A merged mean can drop below the block before it, so merging goes on backwards: in 2, 3,
        // -1 the last two give 1, which then joins the 2 for a mean of 4/3.
        while (means.size() > 1 && means.back() < means[means.size() - 2]) {
            const size_t c = counts.back() + counts[counts.size() - 2];
            const double m = (means.back() * static_cast<double>(counts.back()) +
                              means[means.size() - 2] * static_cast<double>(counts[counts.size() - 2])) /
                             static_cast<double>(c);
            means.pop_back();
            counts.pop_back();
            means.back() = m;
            counts.back() = c;
        }
    }
    size_t at = 0;
    for (size_t b = 0; b < means.size(); ++b)
        for (size_t i = 0; i < counts[b]; ++i) values[at++] = static_cast<float>(means[b]);
}
