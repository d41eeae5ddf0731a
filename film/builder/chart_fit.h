// A colour transform fitted to a colour chart measured twice (the reference
// and a scan of the chart shot on film): a 3 x 3 matrix and per-channel tone
// curves refined in turn, then a smooth residual correction through the
// patches. Baked into a 3D table it becomes a film stock profile of type "lut".
// Colours in and out are encoded sRGB, nominally 0 to 1.
#pragma once

#include <array>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct PatchPair {
    float reference[3] = {0, 0, 0}; // the patch as it should look
    float film[3] = {0, 0, 0};      // the patch measured on the film scan
};

struct ChartPoint {
    float x = 0;
    float y = 0;
};

struct ChartCorners {
    ChartPoint topLeft, topRight, bottomRight, bottomLeft;
};

struct ChartFit {
    double matrix[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}; // row k: output k from linear R, G, B
    std::array<std::vector<float>, 3> toneX; // tone-curve input knots, log2 linear, ascending
    std::array<std::vector<float>, 3> toneY; // output knots, log2
    std::vector<float> rbfCentres;           // 3 a patch: encoded reference colours
    std::vector<float> rbfWeights;           // 3 a patch: residual weights
    float rbfSigma = 0.2f;                   // residual kernel width, encoded RGB units
    float meanDeltaEIdentity = 0;
    float meanDeltaEModel = 0;
    float maxDeltaEModel = 0;
    int patchCount = 0;

    // The fitted transform of one encoded colour, clamped to 0..1.
    void apply(const float in[3], float out[3]) const;
    // n^3 entries of three floats, red fastest, then green, then blue.
    void bakeLut(int n, std::vector<float>& table) const;
};

// Fits `fit` to the pairs; `smoothing` (at least 0.001) trades closeness to
// the patches for smoothness. False with the reason, the fit unchanged, for
// fewer than six pairs, when the kernel matrices do not fit in memory, or
// when the fit ends with numbers that are not finite.
bool fitColourChart(const std::vector<PatchPair>& pairs, float smoothing, ChartFit& fit, std::string& error);

// The patch centres of a rows x columns chart in a quadrilateral, row-major.
void patchCentres(const ChartCorners& corners, int rows, int columns, std::vector<float>& xs, std::vector<float>& ys);

// A film stock profile of type "lut" holding the baked table.
nlohmann::json writeChartFitProfile(const std::string& name, const std::string& manufacturer,
                                    const std::string& category, const std::string& document, const ChartFit& fit,
                                    const std::vector<float>& table, int tableSize);

// A tone curve (log2 knots) at a linear value; with the knot vectors swapped
// it is the inverse curve.
float evalToneCurve(const std::vector<float>& xk, const std::vector<float>& yk, float v);
// CIE L*a*b* (D65 white) of an encoded sRGB colour.
std::array<double, 3> srgbToLab(const float rgb[3]);
// CIE76 difference of two encoded sRGB colours.
float deltaE76(const float a[3], const float b[3]);
// Gaussian elimination with partial pivoting of an n x n row-major system;
// the solution replaces `rhs`. False for a singular system (pivot below
// 1e-12), when both are left partly eliminated.
bool solveLinearSystem(std::vector<double>& matrix, std::vector<double>& rhs, int n);
// Pool-adjacent-violators: the closest non-decreasing sequence, in place.
void isotonicFit(std::vector<float>& values);
