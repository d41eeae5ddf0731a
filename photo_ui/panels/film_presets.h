// The built-in film presets of the FILM EMULATION panel: 30 camera stocks
// (tone curve, colour matrix, halation, print contrast and fade, grain size)
// and 8 print stocks (print curve, saturation, fade, fade tint and matrix),
// and the rules that apply a pick to the grade.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "grade/records/grade_state.h"

struct CameraStockPreset {
    const char* name;
    const char* category;
    float exposure, toe, shoulder;
    Matrix3 matrix;
    float halIntensity, halRadius, halR, halG, halB;
    float printContrast, printFade;
    float grainUM;
};

struct PrintStockPreset {
    const char* name;
    float gamma, contrast, saturation, fade;
    std::array<float, 3> fadeTint;
    Matrix3 matrix;
};

constexpr int kCameraStockCount = 30;
constexpr int kPrintStockCount = 8;
// Print rows 0 to 3 are motion picture print films, 4 to 7 papers.
constexpr int kFirstPaperStock = 4;

extern const std::array<CameraStockPreset, kCameraStockCount> cameraStockPresets;
extern const std::array<PrintStockPreset, kPrintStockCount> printStockPresets;

// The name column of the camera stock table, the names film preset files carry.
const std::vector<std::string>& filmPresetNames();
// The name a film preset file gets for this block: the camera stock's, or
// "Custom" when no built-in camera stock (or an index past the table) is set.
std::string filmPresetFileName(const FilmSettings& film);

// Camera stock i (0 to 29) on the film and grain blocks; a chosen print stock
// keeps its print values.
void applyCameraStockPreset(GradeState& grade, int index);
// Print stock 0 to 7, or for any other index no print stock (neutral print
// with the camera stock's contrast and fade).
void setPrintStock(FilmSettings& film, int index);
