// The grade's lens block: profile correction, manual distortion, fringing, lens
// vignetting, perspective and upright transform, and the upright guides.
// Header-only: the lens library reads it without linking the grade library.
// Positions are fractions of the picture; angles are degrees.
#pragma once

#include <array>
#include <string>

// A line drawn along something that must become vertical or horizontal.
struct UprightGuide {
    float x1 = 0.0f, y1 = 0.0f; // end points, fractions of the picture
    float x2 = 1.0f, y2 = 0.0f;
    bool horizontal = true; // true: the line must become horizontal; false: vertical
    bool active = false;
};

constexpr int kMaxUprightGuides = 8;

struct LensCorrection {
    bool profOn = false;
    std::string profLens;   // display name of the lens in the lens database
    std::string profCamera; // camera used for the crop factor
    float profFocal = 0.0f; // mm; 0 or less: taken from the lens
    float profAperture = 0.0f;
    float profCrop = 1.0f;
    int lensIndex = -1; // (not stored) cached index of profLens, -1 = not looked up
    std::array<float, 4> profDist{0.0f, 0.0f, 0.0f, 0.0f};
    std::array<float, 3> profTcaR{1.0f, 0.0f, 0.0f};
    std::array<float, 3> profTcaB{1.0f, 0.0f, 0.0f};
    std::array<float, 3> profVig{0.0f, 0.0f, 0.0f};
    float profDistAmt = 100.0f; // percent of the profile applied
    float profCaAmt = 100.0f;
    float profVigAmt = 100.0f;
    float k1 = 0.0f, k2 = 0.0f, k3 = 0.0f; // manual radial distortion
    float p1 = 0.0f, p2 = 0.0f;            // manual tangential distortion
    float cx = 0.5f, cy = 0.5f;            // optical centre, fractions of the picture
    int fisheye = 0; // 0 off, 1 equidistant, 2 equisolid, 3 stereographic, 4 orthographic
    float fisheyeFov = 180.0f;
    float caRed = 0.0f, caBlue = 0.0f;
    float fringePurple = 0.0f;
    float purpleHueLo = 270.0f, purpleHueHi = 330.0f;
    float fringeGreen = 0.0f;
    float greenHueLo = 75.0f, greenHueHi = 165.0f;
    float vigAmount = 0.0f;
    float vigMidpoint = 50.0f;
    float vertical = 0.0f, horizontal = 0.0f, rotate = 0.0f;
    float aspect = 0.0f; // + wider, - taller
    float scale = 1.0f;
    float offX = 0.0f, offY = 0.0f;
    float focal35 = 0.0f; // 35 mm equivalent for the perspective; 0 = automatic
    int upright = 0;      // 0 OFF, 1 AUTO, 2 LEVEL, 3 VERTICAL, 4 FULL, 5 GUIDED
    bool constrain = false; // scale up so that no empty edges remain
    int edgeFill = 0;       // 0 repeat edge pixels, 1 black
    int resample = 1;       // 0 bilinear, 1 bicubic
    float anamorphic = 1.0f;
    bool showGrid = false;
    std::array<UprightGuide, kMaxUprightGuides> guides{};
    int guideCount = 0;          // only the first guideCount guides mean anything
    bool drawingGuides = false;  // (not stored) the preview's guide-drawing mode
};
