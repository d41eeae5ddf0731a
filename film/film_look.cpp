// The spectral film look model. Everything that does not depend on the table
// cell is prepared once per bake; the per-cell work is a few hundred
// multiply-adds over the 81 wavelengths. Colours in and out are encoded sRGB;
// the model itself works in linear light.
#include "film/film_look.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "film/parallel_slices.h"
#include "film/spectral_tables.h"

namespace {

// Sample j stands for 380 + 5 * j nm, so the 81 samples run from 380 to 780 nm.
constexpr int N = kSpectralSamples;

float srgbDecode(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

float srgbEncode(float v) {
    if (!(v > 0)) v = 0;  // also turns NaN into black, so no table ever holds one
    v = v <= 0.0031308f ? 12.92f * v : 1.055f * std::pow(v, 0.41666666f) - 0.055f;
    return std::clamp(v, 0.0f, 1.0f);
}

// The weights sum to 1, so a neutral colour returns its own value.
double luminance(const std::array<double, 3>& c) { return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2]; }

// A parameter override: values below 0 and NaN mean "the stock's own".
float overrideOr(float requested, float own) { return requested >= 0 ? requested : own; }

// Transmittance 10^-d of every sample of a spectral density. Single-precision
// powers (the densities are floats) summed in double by the callers: this is
// the inner loop of every table cell.
void transmittance(const float density[N], double out[N]) {
    // 2.30258509 is ln 10, which turns exp into 10^-d: density 1 lets through 0.1, density 0.3
    // about half.
    for (int j = 0; j < N; ++j) out[j] = std::exp(-2.30258509f * density[j]);
}

void mul3(const double m[3][3], const double v[3], double out[3]) {
    for (int r = 0; r < 3; ++r) out[r] = m[r][0] * v[0] + m[r][1] * v[1] + m[r][2] * v[2];
}

// Everything a bake prepares before it walks the table.
struct BakeSetup {
    const FilmStock* capture = nullptr;
    const FilmStock* print = nullptr;  // null: no print stage
    float hInterlayer = 0;
    double exposure[3][3] = {};  // layer i, primary p
    // Per-layer log10 shift that puts an 0.18 scene grey at the capture's mid-grey log exposure.
    float offsets[3] = {};
    DyeModel captureModel;
    DyeModel printModel;
    // Print layer sensitivity times printer light, per sample.
    double printWeights[3][N] = {};
    float po[3] = {};
    ViewingTransform view;
    float reversalScale = 1;
    // Layer densities of the 0.18 grey, set and read on the scan path only, like gamma below.
    float refDensity[3] = {};
    float gamma[3] = {1, 1, 1};

    // Takes linear scene light through layer exposure, log10, offset, interlayer effect and the
    // stock's curves. With r = g = b = 0.18 the offsets bring each layer to the same log exposure,
    // which is what anchors mid grey.
    void captureDensities(double r, double g, double b, float d[3]) const {
        const int layers = capture->layers;
        float l[3] = {0, 0, 0};
        for (int i = 0; i < layers; ++i) {
            const double e = r * exposure[i][0] + g * exposure[i][1] + b * exposure[i][2];
            // Black has no logarithm, so exposure is floored at 1e-12, which gives -12 before the
            // offset.
            l[i] = static_cast<float>(std::log10(std::max(1e-12, e))) + offsets[i];
        }
        if (layers == 3 && hInterlayer != 0) {
            const float mu = (l[0] + l[1] + l[2]) / 3.0f;
            // Spreads the layers away from their mean, which raises saturation but leaves neutrals
            // and the mean alone. With 0.2, (-1.0, -0.7, -0.4) becomes (-1.06, -0.7, -0.34). The
            // mean has to be taken before the loop, since l is overwritten in place.
            for (int i = 0; i < 3; ++i) l[i] = l[i] + (l[i] - mu) * hInterlayer;
        }
        d[0] = d[1] = d[2] = 0;
        for (int i = 0; i < layers; ++i) d[i] = capture->densityAt(i, l[i]);
    }

    // One-layer stocks: the silver image over the base.
    static void silverDensity(const DyeModel& model, float d0, float out[N]) {
        // The base already holds the minimum density, so the curve minimum is subtracted before
        // the silver tone is applied; otherwise it would count twice.
        for (int j = 0; j < N; ++j)
            out[j] = std::max(0.0f, (d0 - model.layerDmin[0]) * model.stock->silverTone[j] + model.base[j]);
    }

    // For one layer the whole curve density, minimum included, scales the silver tone;
    // captureModel.base plays no part here, unlike in reversalSpectral.
    void captureSpectral(const float d[3], float out[N]) const {
        if (capture->layers == 1) {
            for (int j = 0; j < N; ++j) out[j] = std::max(0.0f, d[0] * capture->silverTone[j]);
        } else {
            dyeSpectralDensity(captureModel, d, out);
        }
    }

    // Exposes the print through the capture film: the light passing at each wavelength is weighted
    // by printWeights and summed, then its log10 plus the layer's offset is looked up on the print
    // curve.
    void printDensities(const float s[N], const float offsetsIn[3], float pd[3]) const {
        double t[N];
        transmittance(s, t);
        pd[0] = pd[1] = pd[2] = 0;
        for (int i = 0; i < print->layers; ++i) {
            double e = 0;
            for (int j = 0; j < N; ++j) e += t[j] * printWeights[i][j];
            pd[i] = print->densityAt(i, static_cast<float>(std::log10(std::max(1e-30, e))) + offsetsIn[i]);
        }
    }

    void printSpectral(const float pd[3], float out[N]) const {
        if (print->layers == 1) silverDensity(printModel, pd[0], out);
        else dyeSpectralDensity(printModel, pd, out);
    }

    // Offsets are an argument instead of being read from po, so that balancePrint can try nudged
    // values without touching the setup.
    std::array<double, 3> renderPrint(const float s[N], const float offsetsIn[3]) const {
        float pd[3], spectral[N];
        printDensities(s, offsetsIn, pd);
        printSpectral(pd, spectral);
        return spectralToRgb(view, spectral);
    }

    void reversalSpectral(const float d[3], float out[N]) const {
        // A one-layer reversal has no dye matrix: its image is silver over the base.
        if (capture->layers == 1) silverDensity(captureModel, d[0], out);
        else dyeSpectralDensity(captureModel, d, out);
    }
};

// Newton iteration on the print offsets until the grey renders at targetGrey, working in log10 of
// the output. po holds the starting guess on entry and the result on exit. targetGrey must be
// positive for its logarithm to exist.
void balancePrint(const BakeSetup& s, const float greySpectral[N], float po[3], float targetGrey) {
    const double t = std::log10(targetGrey);
    for (int iter = 0; iter < 40; ++iter) {
        // A one-layer print has a single unknown, so luminance alone is matched and po[1] and
        // po[2] stay as they were.
        if (s.print->layers == 1) {
            const double y = std::log10(std::max(1e-6, luminance(s.renderPrint(greySpectral, po))));
            const double e = y - t;
            if (std::fabs(e) < 1e-5) break;
            const float nudged[3] = {po[0] + 0.01f, 0, 0};
            const double y2 = std::log10(std::max(1e-6, luminance(s.renderPrint(greySpectral, nudged))));
            const double f = (y2 - y) / 0.01;
            // On a flat part of the curve the slope gives no usable step, so the current offset is
            // kept instead of dividing by almost zero.
            if (std::fabs(f) < 1e-6) break;
            // More exposure darkens the print, so the slope is normally negative: an error of +0.1
            // with slope -2 raises the offset by 0.05. The clamp stops one step from jumping far
            // along the curve.
            po[0] -= static_cast<float>(std::clamp(e / f, -0.5, 0.5));
            continue;
        }
        const std::array<double, 3> rgb = s.renderPrint(greySpectral, po);
        double l[3], e[3];
        for (int c = 0; c < 3; ++c) {
            // The viewing matrix can give zero or negative channels for strong colours; the floor
            // keeps the logarithm finite.
            l[c] = std::log10(std::max(1e-6, rgb[c]));
            e[c] = l[c] - t;
        }
        if (std::fabs(e[0]) + std::fabs(e[1]) + std::fabs(e[2]) < 1e-5) break;
        double j[9];
        for (int k = 0; k < 3; ++k) {
            float nudged[3] = {po[0], po[1], po[2]};
            nudged[k] += 0.01f;
            const std::array<double, 3> rgb2 = s.renderPrint(greySpectral, nudged);
            // Row c is the output channel and column k the nudged layer, the row-major order
            // invert3x3 expects. Off-diagonal terms matter because each dye also absorbs light in
            // the other channels.
            for (int c = 0; c < 3; ++c) j[c * 3 + k] = (std::log10(std::max(1e-6, rgb2[c])) - l[c]) / 0.01;
        }
        double ji[9];
        // A singular matrix means the layers can't be told apart here; the offsets reached so far
        // stand.
        if (!invert3x3(j, ji)) break;
        for (int k = 0; k < 3; ++k) {
            const double step = ji[k * 3 + 0] * e[0] + ji[k * 3 + 1] * e[1] + ji[k * 3 + 2] * e[2];
            po[k] -= static_cast<float>(std::clamp(step, -0.5, 0.5));
        }
    }
}

// Resamples the stock's own colour table onto the n-grid with trilinear interpolation. Of the bake
// parameters only ev acts here; there are no layers, mask or print stage to apply the rest to.
void bakeMeasuredLook(const FilmStock& stock, const FilmBakeParams& params, int n, std::vector<float>& table,
                      FilmLookInfo* info, int threads) {
    const float gain = std::exp2(params.ev);
    const int f = stock.lutSize;
    // An edge of at least 2 gives each cell an upper neighbour, and the exact size check keeps the
    // lookups below inside the data.
    const bool usable = f >= 2 && stock.lutData.size() == static_cast<size_t>(f) * f * f * 3;
    // Input coordinate k of the output grid -> position in the stock's table.
    std::vector<int> index(static_cast<size_t>(n));
    std::vector<float> frac(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        // Exposure has to scale linear light, so the coordinate is decoded, multiplied and encoded
        // again. Values pushed past 1 are clipped by srgbEncode and land on the table's last
        // entry.
        float c = srgbEncode(srgbDecode(static_cast<float>(k) / static_cast<float>(n - 1)) * gain);
        c = std::clamp(c * static_cast<float>(f - 1), 0.0f, static_cast<float>(std::max(0, f - 1)));
        // Capped at f - 2 so that i + 1 exists: with f = 33 the top coordinate 32 becomes index 31
        // with fraction 1.
        const int i = std::min(static_cast<int>(c), std::max(0, f - 2));
        index[static_cast<size_t>(k)] = i;
        frac[static_cast<size_t>(k)] = c - static_cast<float>(i);
    }
    if (usable) {
        const float* lut = stock.lutData.data();
        const auto at = [&](int r, int g, int b, int ch) {
            return lut[((static_cast<size_t>(b) * f + g) * f + r) * 3 + ch];
        };
        parallelSlices(n, [&](int b0, int b1) {
            for (int b = b0; b < b1; ++b)
                for (int g = 0; g < n; ++g)
                    for (int r = 0; r < n; ++r) {
                        // One index and fraction table serves the three axes, since exposure acts
                        // on them alike.
                        const int ri = index[r], gi = index[g], bi = index[b];
                        const float fr = frac[r], fg = frac[g], fb = frac[b];
                        float* out = &table[((static_cast<size_t>(b) * n + g) * n + r) * 3];
                        for (int ch = 0; ch < 3; ++ch) {
                            // Blends along red for four edges, then along green, then along blue.
                            const float c00 = at(ri, gi, bi, ch) + (at(ri + 1, gi, bi, ch) - at(ri, gi, bi, ch)) * fr;
                            const float c10 = at(ri, gi + 1, bi, ch) + (at(ri + 1, gi + 1, bi, ch) - at(ri, gi + 1, bi, ch)) * fr;
                            const float c01 = at(ri, gi, bi + 1, ch) + (at(ri + 1, gi, bi + 1, ch) - at(ri, gi, bi + 1, ch)) * fr;
                            const float c11 = at(ri, gi + 1, bi + 1, ch) +
                                              (at(ri + 1, gi + 1, bi + 1, ch) - at(ri, gi + 1, bi + 1, ch)) * fr;
                            const float c0 = c00 + (c10 - c00) * fg;
                            const float c1 = c01 + (c11 - c01) * fg;
                            const float v = c0 + (c1 - c0) * fb;
                            // The comparison is false for NaN, so NaN is written as 0.
                            out[ch] = v > 0 ? std::min(v, 1.0f) : 0.0f;
                        }
                    }
        }, 1, threads);
    }
    if (info) {
        info->valid = true;
        info->printerOffsets[0] = info->printerOffsets[1] = info->printerOffsets[2] = 0;
        info->description = "measured look (LUT profile)";
        if (!stock.fitSummary.empty()) info->description += " | " + stock.fitSummary;
    }
}

}  // namespace

// Inverse of a row-major matrix as adjugate over determinant. out must not be the same array as m,
// because m is still read after the first elements of out are written.
bool invert3x3(const double m[9], double out[9]) {
    const double c00 = m[4] * m[8] - m[5] * m[7];
    const double c01 = m[5] * m[6] - m[3] * m[8];
    const double c02 = m[3] * m[7] - m[4] * m[6];
    const double det = m[0] * c00 + m[1] * c01 + m[2] * c02;
    // Written as a negated comparison so that a NaN determinant is refused too.
    if (!(std::fabs(det) >= 1e-12)) return false;
    const double inv = 1.0 / det;
    out[0] = c00 * inv;
    out[1] = (m[2] * m[7] - m[1] * m[8]) * inv;
    out[2] = (m[1] * m[5] - m[2] * m[4]) * inv;
    out[3] = c01 * inv;
    out[4] = (m[0] * m[8] - m[2] * m[6]) * inv;
    out[5] = (m[2] * m[3] - m[0] * m[5]) * inv;
    out[6] = c02 * inv;
    out[7] = (m[1] * m[6] - m[0] * m[7]) * inv;
    out[8] = (m[0] * m[4] - m[1] * m[3]) * inv;
    return true;
}

void illuminantSpectrum(const std::string& name, float out[N]) {
    const float* table = kIlluminantD55;
    if (name == "D50") table = kIlluminantD50;
    else if (name == "D65") table = kIlluminantD65;
    else if (name == "A") table = kIlluminantA;
    // strtod reads the leading number, so "3200K" gives 3200. A number outside 1000 to 25000, or a
    // bare "K" which reads as 0, falls through to the D55 table.
    if (!name.empty() && (name.back() == 'K' || name.back() == 'k') && name != "D50" && name != "D65") {
        const double kelvin = std::strtod(name.c_str(), nullptr);
        if (kelvin >= 1000 && kelvin <= 25000) {
            // Planck's law with lambda in metres; the constant factor is dropped because the
            // division by norm would cancel it.
            const auto planck = [kelvin](double lambda) {
                return 1.0 / ((std::exp(0.014388 / (kelvin * lambda)) - 1.0) * std::pow(lambda, 5));
            };
            const double norm = planck(5.6e-7);
            // Scaled to 1 at 560 nm, which is sample 36.
            for (int j = 0; j < N; ++j) out[j] = static_cast<float>(planck((380.0 + 5.0 * j) * 1e-9) / norm);
            return;
        }
    }
    std::memcpy(out, table, sizeof(float) * N);
}

// The model keeps a pointer to the stock, so the stock must outlive it.
void buildDyeModel(const FilmStock& stock, float mask, DyeModel& out) {
    out = DyeModel();
    out.stock = &stock;
    for (int i = 0; i < stock.layers && i < 3; ++i) out.layerDmin[i] = stock.curveDmin(i);
    if (stock.layers == 1) {
        // Without a measured minimum the base is the silver tone scaled to the curve minimum, so
        // silverDensity then reduces to d0 times the tone.
        for (int j = 0; j < N; ++j) out.base[j] = stock.hasDmin ? stock.dmin[j] : stock.silverTone[j] * out.layerDmin[0];
        return;
    }
    // With no dye data the dyes, matrix and base stay zero, and dyeSpectralDensity returns zero
    // density throughout.
    if (!stock.hasDyes) return;
    for (int k = 0; k < 3; ++k) {
        int peak = 0;
        for (int j = 1; j < N; ++j)
            if (stock.dyes[k][j] > stock.dyes[k][peak]) peak = j;
        out.dyePeak[k] = peak;
        for (int j = 0; j < N; ++j) {
            // Distance from the dye's peak in units of 40 nm. The mask fades absorption away from
            // the peak and leaves the peak itself alone: 8 samples off, d = 1 and g is about
            // 0.607, so mask 0.5 keeps about 0.803 of the dye.
            const float d = static_cast<float>(j - peak) * 5.0f / 40.0f;
            const float g = std::exp(-0.5f * d * d);
            out.maskedDyes[k][j] = stock.dyes[k][j] * (1.0f - (1.0f - g) * mask);
        }
    }
    // Entry (r, k) is the density of dye k at the peak of dye r. Its inverse turns three layer
    // densities into dye amounts, undoing the overlap between dyes. The unmasked dyes are used, so
    // the mask does not change the amounts.
    double a[9];
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) a[r * 3 + k] = stock.dyes[k][out.dyePeak[r]];
    // Starts as the identity because invert3x3 leaves it untouched on failure; layer densities
    // then serve directly as dye amounts.
    double inv[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    invert3x3(a, inv);
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) out.matrix[r][k] = inv[r * 3 + k];
    if (stock.hasDmin) {
        std::memcpy(out.base, stock.dmin, sizeof out.base);
    } else {
        // No measured base: mix the dyes in the amounts that reproduce the three layer minimums.
        double amount[3];
        const double dmin[3] = {out.layerDmin[0], out.layerDmin[1], out.layerDmin[2]};
        mul3(out.matrix, dmin, amount);
        for (int j = 0; j < N; ++j)
            out.base[j] = static_cast<float>(amount[0] * stock.dyes[0][j] + amount[1] * stock.dyes[1][j] +
                                             amount[2] * stock.dyes[2][j]);
    }
}

void dyeSpectralDensity(const DyeModel& model, const float d[3], float out[N]) {
    double a[3];
    for (int k = 0; k < 3; ++k) {
        double sum = 0;
        for (int i = 0; i < 3; ++i) sum += model.matrix[k][i] * (static_cast<double>(d[i]) - model.layerDmin[i]);
        // Dye amounts can't be negative, though the inverse matrix can ask for it when one layer
        // is far denser than another.
        a[k] = std::max(0.0, sum);
    }
    const float a0 = static_cast<float>(a[0]), a1 = static_cast<float>(a[1]), a2 = static_cast<float>(a[2]);
    // Floored at zero, since a negative density would pass more light than it receives.
    for (int j = 0; j < N; ++j)
        out[j] = std::max(0.0f, a0 * model.maskedDyes[0][j] + a1 * model.maskedDyes[1][j] +
                                    a2 * model.maskedDyes[2][j] + model.base[j]);
}

ViewingTransform viewingTransform(const float base[N], const std::string& light) {
    ViewingTransform v;
    float s[N];
    illuminantSpectrum(light, s);
    for (int j = 0; j < N; ++j)
        for (int c = 0; c < 3; ++c) v.weights[c][j] = static_cast<double>(s[j]) * kObserver1931[c][j];
    double t[N];
    transmittance(base, t);
    // White is the light seen through the film's own base, not the bare light, so clear film
    // renders as white whatever its tint.
    double white[3] = {0, 0, 0};
    for (int c = 0; c < 3; ++c)
        for (int j = 0; j < N; ++j) white[c] += t[j] * v.weights[c][j];
    v.whiteY = white[1];
    const double y0 = white[1] > 0 ? white[1] : 1.0;

    // The Bradford matrix, from XYZ to cone responses. Scaling the cones by the ratio of D65 to
    // the source white does the chromatic adaptation.
    const double m[9] = {0.8951, 0.2664, -0.1614, -0.7502, 1.7135, 0.0367, 0.0389, -0.0685, 1.0296};
    double mInv[9];
    invert3x3(m, mInv);
    const double source[3] = {white[0] / y0, 1.0, white[2] / y0};
    const double d65[3] = {0.95047, 1.0, 1.08883};
    double adapt[9];
    for (int r = 0; r < 3; ++r) {
        const double coneSource = m[r * 3] * source[0] + m[r * 3 + 1] * source[1] + m[r * 3 + 2] * source[2];
        const double coneD65 = m[r * 3] * d65[0] + m[r * 3 + 1] * d65[1] + m[r * 3 + 2] * d65[2];
        const double rho = coneSource != 0 ? coneD65 / coneSource : 1.0;
        for (int c = 0; c < 3; ++c) adapt[r * 3 + c] = rho * m[r * 3 + c];  // diag(rho) * M
    }
    double full[9];
    // Inverse cone matrix times the scaled one, which gives XYZ to adapted XYZ.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            full[r * 3 + c] = mInv[r * 3] * adapt[c] + mInv[r * 3 + 1] * adapt[3 + c] + mInv[r * 3 + 2] * adapt[6 + c];
    const double t2[9] = {3.2404542, -1.5371385, -0.4985314, -0.9692660, 1.8760108,
                          0.0415560, 0.0556434, -0.2040259, 1.0572252};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            v.matrix[r][c] = t2[r * 3] * full[c] + t2[r * 3 + 1] * full[3 + c] + t2[r * 3 + 2] * full[6 + c];
    return v;
}

// Returns linear light relative to the film base, with the base itself near (1, 1, 1). Channels
// may be negative or above 1; clipping is left to srgbEncode.
std::array<double, 3> spectralToRgb(const ViewingTransform& view, const float density[N]) {
    double t[N];
    transmittance(density, t);
    double xyz[3] = {0, 0, 0};
    for (int j = 0; j < N; ++j) {
        xyz[0] += t[j] * view.weights[0][j];
        xyz[1] += t[j] * view.weights[1][j];
        xyz[2] += t[j] * view.weights[2][j];
    }
    double rgb[3];
    mul3(view.matrix, xyz, rgb);
    const double w = view.whiteY > 0 ? view.whiteY : 1.0;
    return {rgb[0] / w, rgb[1] / w, rgb[2] / w};
}

bool bakeFilmLook(const FilmStock& capture, const FilmStock* print, const FilmBakeParams& params,
                  std::vector<float>& table, FilmLookInfo* info, int threads) {
    // At least 2 because n - 1 is a divisor below, and at most 128 because that is the length of
    // decode.
    const int n = std::clamp(params.tableSize, 2, 128);
    table.assign(static_cast<size_t>(n) * n * n * 3, 0.0f);

    if (capture.type == FilmStockType::Lut) {
        bakeMeasuredLook(capture, params, n, table, info, threads);
        return true;
    }

    BakeSetup s;
    s.capture = &capture;
    // A print stock is ignored for reversal film or when it is not of type Print; the bake then
    // takes the reversal or scan path.
    const bool usePrint = print && print->type == FilmStockType::Print && capture.type != FilmStockType::Reversal;
    const float m = overrideOr(params.mask, capture.mask);
    const float h = overrideOr(params.interlayer, capture.interlayer);
    s.hInterlayer = h;

    float e[N];
    illuminantSpectrum(capture.referenceIlluminant, e);
    for (int i = 0; i < capture.layers; ++i)
        for (int p = 0; p < 3; ++p) {
            double sum = 0;
            for (int j = 0; j < N; ++j) sum += kSrgbPrimarySpectra[p][j] * e[j] * capture.sensitivity[i][j];
            s.exposure[i][p] = sum;
        }
    const int greenLayer = capture.layers == 3 ? 1 : 0;
    // Without a stated mid-grey point, mid grey goes where the green layer (or the single one) is
    // 0.75 above its minimum density.
    const float mid = capture.hasMidgray ? capture.midgrayLogE
                                         : capture.logEAt(greenLayer, capture.curveDmin(greenLayer) + 0.75f);
    // Cancels each layer's response to equal 0.18 light, so the scale of the sensitivities and
    // illuminant drops out. A response sum of 10 gives log10(1.8) = 0.255; with mid = -1 the
    // offset is -1.255.
    for (int i = 0; i < capture.layers; ++i)
        s.offsets[i] = mid - static_cast<float>(std::log10(std::max(
                                 1e-30, 0.18 * (s.exposure[i][0] + s.exposure[i][1] + s.exposure[i][2]))));
    buildDyeModel(capture, m, s.captureModel);

    enum class Path { Print, Reversal, Scan } path = Path::Scan;
    std::string baseText;
    bool synthetic = capture.synthetic;
    if (usePrint) {
        path = Path::Print;
        s.print = print;
        synthetic = synthetic || print->synthetic;
        baseText = std::string(capture.type == FilmStockType::BwNegative ? "B&W negative" : "negative") + " -> " +
                   (print->layers == 1 ? "B&W print" : "colour print");
        // The override reaches the print only if the print stock has a mask of its own; one with
        // mask 0 stays unmasked.
        const float printMask = (params.mask >= 0 && print->mask > 0) ? params.mask : print->mask;
        buildDyeModel(*print, printMask, s.printModel);
        float light[N];
        illuminantSpectrum(print->referenceIlluminant.empty() ? std::string("3200K") : print->referenceIlluminant,
                           light);
        for (int i = 0; i < print->layers; ++i)
            for (int j = 0; j < N; ++j) s.printWeights[i][j] = static_cast<double>(print->sensitivity[i][j]) * light[j];
        s.view = viewingTransform(s.printModel.base,
                                  print->viewingIlluminant.empty() ? std::string("D55") : print->viewingIlluminant);

        float greyD[3], greySpectral[N];
        // The grey is taken without params.ev, so an exposure change shows in the picture instead
        // of being balanced away.
        s.captureDensities(0.18, 0.18, 0.18, greyD);
        s.captureSpectral(greyD, greySpectral);
        double t[N];
        transmittance(greySpectral, t);
        for (int i = 0; i < print->layers; ++i) {
            double ex = 0;
            for (int j = 0; j < N; ++j) ex += t[j] * s.printWeights[i][j];
            // Starting point: grey lands 1.0 above the minimum density on each print layer. With
            // autoBalance off this is the setting used.
            s.po[i] = print->logEAt(i, print->curveDmin(i) + 1.0f) - static_cast<float>(std::log10(std::max(1e-30, ex)));
        }
        if (params.autoBalance) balancePrint(s, greySpectral, s.po, params.targetGrey);
        // Manual trims come after balancePrint, which would otherwise solve them away. A printer
        // point is 0.025 in log exposure, so 12 points are 0.3, about one stop.
        if (print->layers == 3) {
            s.po[0] += params.printerR * 0.025f;
            s.po[1] += params.printerG * 0.025f;
            s.po[2] += params.printerB * 0.025f;
        }
        // 0.30103 is log10 of 2, one stop; it also applies to one-layer prints.
        for (float& o : s.po) o += params.printDensity * 0.30103f;
    } else if (capture.type == FilmStockType::Reversal) {
        path = Path::Reversal;
        baseText = "reversal (viewed directly)";
        s.view = viewingTransform(s.captureModel.base,
                                  capture.viewingIlluminant.empty() ? std::string("D50") : capture.viewingIlluminant);
        float greyD[3], spectral[N];
        s.captureDensities(0.18, 0.18, 0.18, greyD);
        s.reversalSpectral(greyD, spectral);
        const double y1 = luminance(spectralToRgb(s.view, spectral));
        // Brings the 0.18 grey to targetGrey: if it renders at 0.10 and the target is 0.13, the
        // output is scaled by 1.3.
        s.reversalScale = static_cast<float>(params.targetGrey / std::max(1e-6, y1));
    } else {
        baseText = capture.type == FilmStockType::BwNegative ? "B&W negative (scan inversion)"
                                                             : "negative (scan inversion)";
        s.captureDensities(0.18, 0.18, 0.18, s.refDensity);
        // The slope is a divisor in the scan inversion, hence the floor for flat curves.
        for (int i = 0; i < capture.layers; ++i) s.gamma[i] = std::max(0.05f, capture.densitySlope(i, mid));
    }

    float decode[128];
    for (int k = 0; k < n; ++k) decode[k] = srgbDecode(static_cast<float>(k) / static_cast<float>(n - 1));
    const double gain = std::exp2(static_cast<double>(params.ev));

    // The (blue, green) rows are claimed one at a time rather than split into
    // fixed blue slices: fixed slices end with the slowest thread, and on a
    // shared machine the threads neither start together nor run at one speed.
    // Every cell is computed the same way on any thread, so the table does not
    // depend on the thread count.
    parallelClaims(n * n, [&](int row0, int row1) {
        // Scratch buffers belong to the claim, so the threads share the setup read-only and write
        // separate cells.
        float d[3], spectral[N];
        for (int row = row0; row < row1; ++row) {
            // With n = 33, row 70 is blue 2, green 4.
            const int b = row / n, g = row % n;
            for (int r = 0; r < n; ++r) {
                    s.captureDensities(gain * decode[r], gain * decode[g], gain * decode[b], d);
                    std::array<double, 3> out{0, 0, 0};
                    if (path == Path::Print) {
                        s.captureSpectral(d, spectral);
                        out = s.renderPrint(spectral, s.po);
                    } else if (path == Path::Reversal) {
                        s.reversalSpectral(d, spectral);
                        out = spectralToRgb(s.view, spectral);
                        for (double& c : out) c *= s.reversalScale;
                    } else {
                        for (int c = 0; c < 3; ++c) {
                            // A one-layer stock feeds its single density to the three channels,
                            // giving a neutral picture.
                            const int layer = capture.layers == 3 ? c : 0;
                            // Undoes the negative's curve as a straight line through mid grey:
                            // with gamma 0.6, a density 0.18 above the reference gives 10^0.3,
                            // about twice the grey, or 0.36.
                            out[c] = 0.18 * std::pow(10.0, (d[layer] - s.refDensity[layer]) / s.gamma[layer]);
                        }
                    }
                    float* cell = &table[((static_cast<size_t>(b) * n + g) * n + r) * 3];
                    for (int c = 0; c < 3; ++c) cell[c] = srgbEncode(static_cast<float>(out[c]));
            }
        }
    }, 1, threads);

    if (info) {
        info->valid = true;
        for (int i = 0; i < 3; ++i) info->printerOffsets[i] = path == Path::Print ? s.po[i] : 0.0f;
        char text[512];
        // The mask and interlayer reported are the capture's values after overrides; the text is
        // cut off if it outgrows the buffer.
        std::snprintf(text, sizeof text, "%s | mid-grey at log H %.2f | mask %.2f, interlayer %.2f%s", baseText.c_str(),
                      static_cast<double>(mid), static_cast<double>(m), static_cast<double>(h),
                      synthetic ? " | SYNTHETIC DEMO DATA" : "");
        info->description = text;
    }
    return true;
}
