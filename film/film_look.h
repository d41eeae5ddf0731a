// The spectral negative-to-print film look: a capture stock (negative,
// black-and-white negative, reversal or measured look), an optional print stock
// and the bake parameters become a 3D colour table from encoded sRGB to encoded
// sRGB, red index fastest, plus a one-line description.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "film/film_stock.h"

struct FilmBakeParams {
    float ev = 0;            // capture exposure in stops
    float printerR = 0;      // printer lights in printer points (colour print only)
    float printerG = 0;
    float printerB = 0;
    float printDensity = 0;  // print exposure in stops
    float interlayer = -1;   // negative or NaN: the capture stock's own
    float mask = -1;         // negative or NaN: the capture stock's own
    float targetGrey = 0.13f;  // linear luminance a mid-grey scene tone reaches
    bool autoBalance = true;   // solve the printer lights for a neutral mid grey
    int32_t tableSize = 33;    // table edge, clamped to 2..128
};

struct FilmLookInfo {
    std::string description;
    float printerOffsets[3] = {0, 0, 0};  // log-exposure offsets of the print layers
    bool valid = false;
};

// Prepared once per bake for a stock whose spectral density is computed.
struct DyeModel {
    const FilmStock* stock = nullptr;
    float maskedDyes[3][kSpectralSamples] = {};
    float base[kSpectralSamples] = {};
    double matrix[3][3] = {};  // layer densities above the minimum -> dye amounts
    float layerDmin[3] = {};
    int32_t dyePeak[3] = {};
};

// How a spectral density becomes linear sRGB under a viewing light.
struct ViewingTransform {
    double weights[3][kSpectralSamples] = {};  // light times x-bar, y-bar, z-bar
    double whiteY = 0;                         // luminance through the film base
    double matrix[3][3] = {};                  // adaptation to D65, then XYZ to linear sRGB
};

// Always true. `table` becomes n^3 * 3 values in 0..1. `threads` 0 or less:
// every worker thread; benchmarks pass a count.
bool bakeFilmLook(const FilmStock& capture, const FilmStock* print, const FilmBakeParams& params,
                  std::vector<float>& table, FilmLookInfo* info, int threads = 0);

// "D50", "D55", "D65", "A", a colour temperature such as "3200K", else D55.
void illuminantSpectrum(const std::string& name, float out[kSpectralSamples]);
void buildDyeModel(const FilmStock& stock, float mask, DyeModel& out);
void dyeSpectralDensity(const DyeModel& model, const float layerDensity[3], float out[kSpectralSamples]);
ViewingTransform viewingTransform(const float base[kSpectralSamples], const std::string& viewingLight);
std::array<double, 3> spectralToRgb(const ViewingTransform& view, const float density[kSpectralSamples]);
// False when |determinant| < 1e-12 (out untouched).
bool invert3x3(const double m[9], double out[9]);
