// The film emulation block of a grade: a simple tone / matrix / halation /
// print model and the spectral negative-to-print model with its stock choices.
#pragma once

#include <array>
#include <string>

using Matrix3 = std::array<float, 9>; // row by row
inline constexpr Matrix3 kIdentity3{1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};

struct FilmTone {
    bool enabled = true;
    float exposure = 1.0f;
    float toe = 0.9f;
    float shoulder = 1.25f;
};

struct FilmMatrix {
    bool enabled = true;
    Matrix3 values = kIdentity3;
};

struct FilmHalation {
    bool enabled = true;
    float intensity = 0.2f;
    float radius = 8.0f;
    float r = 1.2f, g = 0.4f, b = 0.2f;
};

struct FilmPrint {
    bool enabled = true;
    float contrast = 1.0f;
    float fade = 0.02f;
    float gamma = 1.1f;
    float saturation = 1.0f;
    Matrix3 matrix = kIdentity3;
    std::array<float, 3> fadeTint{1.0f, 1.0f, 1.0f};
};

struct FilmSpectral {
    bool enabled = false;
    std::string negative; // id of the negative film stock
    std::string print;    // id of the print stock
    float ev = 0.0f;
    float printDensity = 0.0f;
    float printerR = 0.0f, printerG = 0.0f, printerB = 0.0f;
    float interlayer = 0.25f;
    float mask = 0.0f;
};

struct FilmSettings {
    bool enabled = false;
    FilmTone tone;
    FilmMatrix matrix;
    FilmHalation halation;
    FilmPrint print;
    FilmSpectral spectral;
    int presetIdx = -1;     // chosen film preset, -1 none
    int printStockIdx = -1; // chosen print stock, -1 none
};
