// GradeState: the complete grade of one picture or clip, a plain value record.
// Default construction gives the neutral grade; copies are independent except
// for painted mask bitmaps, which are shared (see BrushData). Fields are named by
// their JSON keys; members marked (not stored) are working state that travels
// with copies but never reaches the JSON.
//
// Scales: levels, zone thresholds and curves use the 0..255 scale of 8-bit pixel
// values; positions are fractions of the picture; angles are degrees.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "grade/records/effect_blocks.h"
#include "grade/records/float_field.h"
#include "grade/records/film_settings.h"
#include "grade/records/lens_correction.h"
#include "grade/records/tone_profile.h"

struct ZoneAdjust {
    float hue = 0.0f, sat = 0.0f, gain = 1.0f;
};

struct HslBand {
    float hue = 0.0f, sat = 0.0f, lum = 0.0f;
};

struct CurvePoint {
    float x = 0.0f, y = 0.0f; // 0..255 scale
};

using Curve = std::vector<CurvePoint>;
inline Curve defaultCurve() { return {{0.0f, 0.0f}, {255.0f, 255.0f}}; }

struct Vignette {
    float strength = 0.0f; // the sign chooses darkening or lightening
    float midpoint = 0.5f;
    float feather = 0.5f;
    float roundness = 1.0f;
    float highlights = 0.0f;
    float cx = 0.5f, cy = 0.5f;
    float ratioX = 1.0f, ratioY = 1.0f;
    float angle = 0.0f;
    bool on = true;
};

constexpr int kMaxExtraVignettes = 7;

struct CropSettings {
    bool active = false;
    float x = 0.0f, y = 0.0f, w = 1.0f, h = 1.0f;
    bool constrain = true;
    // 0:0 free, -1:-1 the picture's own aspect, else width:height.
    float aspW = 0.0f, aspH = 0.0f;
};

struct LutSettings {
    bool active = false;
    float strength = 1.0f;
    std::string name;
    std::string path;
    std::vector<float> table; // (not stored) size^3 RGB entries, red fastest
    int size = 0;             // (not stored) edge length of the table
};

struct Point2 {
    float x = 0.0f, y = 0.0f;
};

// The grade-wide mask that limits the main grade pass (never stored).
struct GlobalMask {
    int kind = 0; // 0 none, 1 painted, 2 luminance, 3 hue, 4 linear, 5 radial
    bool active = false;
    bool invert = false;
    float opacity = 1.0f;
    float brushSize = 40.0f; // raster pixels
    float brushFlow = 1.0f;
    float brushFeather = 0.5f;
    std::vector<uint8_t> raster;
    int rasterWidth = 0, rasterHeight = 0;
    float lumLow = 0.0f, lumHigh = 1.0f;
    float lumSoftness = 0.1f;
    float hueCentre = 0.0f; // degrees
    float hueWidth = 30.0f; // half width, degrees
    float minSaturation = 0.3f;
    Point2 gradientStart{0.0f, 0.5f};
    Point2 gradientEnd{1.0f, 0.5f};
    float linearFeather = 0.2f;
    float radialFeather = 0.2f;
    bool maskView = false;
};

struct ColourMatch {
    bool on = false;
    float amount = 1.0f;
    float tone = 0.7f;
    float colour = 1.0f;
    float contrast = 1.0f;
    ToneProfile ref; // the look to reach
    ToneProfile src; // the picture being graded
};

// The finishing groups; each is one JSON object of its own.
struct SplitTone {
    float shadHue = 0.0f, shadSat = 0.0f; // hue 0..360, saturation 0..100
    float hiHue = 0.0f, hiSat = 0.0f;
    float balance = 0.0f; // -100..100
};

struct GrainSettings {
    float amount = 0.0f;
    float grainSizeUM = 9.0f; // micrometres
    float grainScale = 1.0f;
    float roughness = 0.0f;
    float scanlines = 0.0f;
    float shadowStrength = 2.0f;
    float highlightStrength = 2.0f;
};

struct NoiseReduction {
    float luma = 0.0f;
    float chroma = 0.0f;
};

struct SharpenSettings {
    float amount = 0.0f;
    float radius = 1.0f;
    float threshold = 0.0f;
};

struct FilterSettings {
    bool halationOn = false;
    float halation = 0.0f;
    float halThresh = 0.72f;
    float halSpread = 25.0f;
    float halTintR = 1.0f;
    float halTintG = 0.55f;
    float halTintB = 0.2f;
    bool chrAberOn = false;
    float chrAber = 0.0f;
    bool lsOn = false;
    float lsAmount = 0.0f;
};

constexpr int kZoneCount = 9;
constexpr int kMainWheelCount = 3;
constexpr int kHslBandCount = 8;

struct GradeState {
    // Levels, white balance and clipping display.
    float black = 0.0f;
    float white = 255.0f;
    float gamma = 1.0f;
    float temp = 0.0f;
    float tint = 0.0f;
    bool highClip = false;
    bool shadClip = false;
    std::array<float, 2> levR{0.0f, 255.0f}; // black, white
    std::array<float, 2> levG{0.0f, 255.0f};
    std::array<float, 2> levB{0.0f, 255.0f};
    float gammaR = 1.0f;
    float gammaG = 1.0f;
    float gammaB = 1.0f;

    // Tonal zones and colour bands.
    float shadThresh = 85.0f;
    float highThresh = 170.0f;
    float feather = 15.0f;
    std::array<ZoneAdjust, kZoneCount> zones{};      // 0-2 shadows, 3-5 mids, 6-8 highlights
    std::array<ZoneAdjust, kMainWheelCount> pzones{}; // shadows, midtones, highlights
    std::array<HslBand, kHslBandCount> hsl{};         // red .. magenta, custom
    int hslBand = 0;                                  // (not stored) the band the HSL panel shows

    // Curves and editor state.
    Curve curve = defaultCurve();
    Curve curveR = defaultCurve();
    Curve curveG = defaultCurve();
    Curve curveB = defaultCurve();
    int curveChannel = 0;   // (not stored) 0 master, 1 red, 2 green, 3 blue
    bool wbPicking = false; // (not stored) the white-balance eyedropper is armed

    SplitTone splitTone;

    Vignette vignette;
    std::vector<Vignette> vignettes; // extra vignettes, at most 7
    int vignetteSel = 0;             // (not stored) 0 the main one, i the i-th extra
    CropSettings crop;

    GrainSettings grain;
    NoiseReduction nr;
    SharpenSettings sharpen;
    FilterSettings filters;

    LensCorrection dist;
    LutSettings lut;
    GlobalMask globalMask;         // (not stored)
    float noiseLumaSigma = -1.0f;  // (not stored) -1 = not measured
    float noiseChromaSigma = -1.0f;
    float noiseSnrDb = -1.0f;
    bool noiseMeasured = false;
    int compareMode = 0;           // (not stored) 0 single, 1 side by side, 2 split line
    float splitPosition = 0.5f;    // (not stored) fraction of the preview width

    FilmSettings film;
    EffectBlocks effects; // "local", "leak", "flare", "shaders"
    ColourMatch match;
};

// The numbers of the EXPOSURE panel: its rows, and the values its reset and a
// default grade give them. Plain grade keys, so not animatable.
inline constexpr auto exposureFields = [](auto& g, auto&& f) {
    using V = ValueText;
    f(FloatField{"black", -127, 127, 0, kNotKeyed, "BLACK", "##blk", V::kFixed1}, g.black);
    f(FloatField{"white", 0, 512, 255, kNotKeyed, "WHITE", "##wht", V::kInt}, g.white);
    f(FloatField{"gamma", 0.1f, 4, 1, kNotKeyed, "GAMMA", "##gam", V::kFixed2}, g.gamma);
};
