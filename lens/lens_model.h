// The geometric lens model: a grade's lens block and a picture size turned into
// plain numbers that map corrected output points to source points (per colour
// channel) and back. Rebuilt whenever needed (before every render); a value.
//
// Coordinates, all with x right and y down:
// - normalised (u, v): 0..1 across the picture's width and height;
// - centred units: x = (u - 0.5) W / D, y = (v - 0.5) H / D with D the half
//   diagonal in pixels, so the picture corners lie at radius 1;
// - distortion-centred units: centred units minus (centreX, centreY).
#pragma once

#include <array>

#include "grade/records/lens_correction.h"
#include "lens/homography.h"

// Half diagonal of the 35 mm frame, and the 35 mm focal length assumed when
// nothing better is known.
constexpr double kFullFrameHalfDiagonalMm = 21.6333;
constexpr double kDefaultFocal35Mm = 28.0;

// 0 rectilinear (no fisheye), 1 equidistant, 2 equisolid angle, 3 stereographic, 4 orthographic.
enum FisheyeProjection : int {
    kFisheyeNone = 0,
    kFisheyeEquidistant = 1,
    kFisheyeEquisolid = 2,
    kFisheyeStereographic = 3,
    kFisheyeOrthographic = 4,
};

// Image radius per unit focal length of a ray at `angle` radians from the axis.
double fisheyeRadius(int kind, double angle);
// The inverse of fisheyeRadius: the ray angle of an image radius per unit focal length.
double fisheyeAngle(int kind, double x);

struct LensModel {
    double width = 1, height = 1;
    double halfDiagonal = 0.7071067811865476;
    double centreX = 0, centreY = 0;  // distortion centre, centred units
    std::array<double, 4> profilePoly{0, 0, 0, 0};
    double k1 = 0, k2 = 0, k3 = 0;
    double p1 = 0, p2 = 0;
    FisheyeProjection fisheyeKind = kFisheyeNone;
    double fisheyeFocal = 1;  // half-diagonal units
    double foldRadius = 1000000;  // largest undistorted radius the radial mapping may use
    // Red / blue radius multiplied by c0 + c1 r + c2 r^2.
    std::array<double, 3> tcaRed{1, 0, 0}, tcaBlue{1, 0, 0};
    std::array<double, 3> vignetteProfile{0, 0, 0};
    double vignetteAmount = 0;
    double vignettePower = 5;
    double perspectiveFocal = 1;  // half-diagonal units
    Homography outputToUndistorted;  // centred units
    Homography undistortedToOutput;
    double transformScale = 1;
    double autoScale = 1;
    bool geometryActive = false;
    bool tcaActive = false;
    bool vignetteActive = false;
    bool defringeActive = false;
    bool anyActive = false;
    bool folds = false;

    // Build-time context of setTransform and the fold search.
    double aspectX = 1, aspectY = 1;  // aspect factors
    double offsetX = 0, offsetY = 0;  // centred units
    Homography perspective;            // perspectiveHomography of the upright angles
    double userScale = 1;              // the block's scale, at least 0.01
    bool distortionOn = false;         // radial/tangential/profile distortion or a fisheye

    // undistortedToOutput = L P with L = [[s sx, 0, ox], [0, s sy, oy], [0, 0, 1]].
    void setTransform(double scale);
    // Undistorted to distorted, distortion-centred units (held at the fold radius).
    void distortPoint(double x, double y, double& outX, double& outY) const;
    // Radius after fisheye, profile and radial terms; no fold clamp, no tangential terms.
    double radialMap(double r) const;
    // Inverse of distortPoint; centred units in and out. False when Newton fails.
    bool undistortPoint(double x, double y, double& outX, double& outY) const;
    void findFoldRadius();
    // Sets the transform to factor x userScale and tests 132 output edge points.
    bool coversOutput(double factor);
    // Normalised output point to normalised source point of channel 0 (red), 1 (green) or 2 (blue).
    bool outputToSource(double u, double v, int channel, double& outU, double& outV) const;
    // Normalised source point to normalised output point.
    bool sourceToOutput(double u, double v, double& outU, double& outV) const;
    // undistortedToOutput applied to a point in centred units.
    bool applyHomography(double x, double y, double& outX, double& outY) const;
};

// Never fails: sizes below 1 count as 1, singular matrices become the identity,
// an impossible constrain keeps the user scale.
LensModel buildLensModel(const LensCorrection& lens, double width, double height);
