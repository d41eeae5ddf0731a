// One film stock profile in memory: spectral sensitivities, characteristic
// curves and dye spectra of a negative, print, reversal or black-and-white
// stock, or the colour table of a measured look. A plain copyable value.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Every spectrum of film emulation: 81 samples, sample j at 380 + 5 j nm.
constexpr int kSpectralSamples = 81;
constexpr float kSpectralStartNm = 380.0f;
constexpr float kSpectralStepNm = 5.0f;

enum class FilmStockType : int32_t {
    Negative = 0,    // colour or black-and-white camera negative
    Print = 1,       // print film or paper exposed through a negative
    Reversal = 2,    // slide film viewed directly; its curves fall with exposure
    BwNegative = 3,  // black-and-white negative, always one layer
    Lut = 4,         // measured look: only a colour table
};

struct FilmStock {
    std::string id;          // file name without extension, or the pack entry's name
    std::string sourcePath;  // file path, or "enc:" and the pack entry's name
    std::string name;
    std::string manufacturer;
    std::string category;
    std::string document;
    FilmStockType type = FilmStockType::Negative;
    int32_t layers = 3;  // 3 colour, 1 black-and-white
    float sensitivity[3][kSpectralSamples] = {};  // linear; layer 0 red, 1 green, 2 blue
    std::vector<float> logE;                      // log10 exposure, rising
    std::vector<float> density[3];                // density of each layer at each logE
    float dyes[3][kSpectralSamples] = {};         // cyan, magenta, yellow spectral density at unit amount
    float dmin[kSpectralSamples] = {};            // base plus fog
    bool hasDyes = false;
    bool hasDmin = false;
    std::string referenceIlluminant = "D55";  // light of the exposure
    std::string viewingIlluminant;            // light of viewing; empty: the model's default
    float midgrayLogE = 0;
    bool hasMidgray = false;
    float mask = 0;          // colour-masking strength of the dyes
    float interlayer = 0.25f;
    bool synthetic = false;  // demonstration data, not a measured stock
    float silverTone[kSpectralSamples] = {};  // silver image shape, mean 1 over 420-680 nm
    std::vector<float> lutData;  // lutSize^3 RGB triples, red fastest, encoded sRGB
    int32_t lutSize = 0;
    std::string fitSummary;

    // The characteristic curve of a layer (flat beyond both ends).
    float densityAt(int layer, float logExposure) const;
    // The log exposure at which a layer reaches a density (the inverse curve).
    float logEAt(int layer, float targetDensity) const;
    // Gradient of a layer's curve, over +-0.05 log exposure.
    float densitySlope(int layer, float logExposure) const;
    // Density at the least-exposed end: the last value of a reversal curve, else the first.
    float curveDmin(int layer) const;
};
