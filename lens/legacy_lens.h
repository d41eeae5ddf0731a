// The older lens block ("dist" with "ver" below 2): Brown distortion in
// normalised picture coordinates, a scale, a roll in radians and two keystone
// factors. Grades saved with it are converted into the current lens block.
#pragma once

#include "grade/records/lens_correction.h"

// The older block's values, with the defaults used for missing JSON keys; the
// JSON keys are the member names.
struct LegacyDistortion {
    float k1 = 0, k2 = 0, k3 = 0;
    float p1 = 0, p2 = 0;
    float scale = 1;
    float cx = 0.5f, cy = 0.5f;
    float perspRoll = 0;  // radians
    float perspKeyV = 0, perspKeyH = 0;
};

// Writes k1..k3, p1, p2, scale, cx, cy, rotate, vertical and horizontal of a
// freshly reset lens block; every other field stays as it is.
void upgradeLegacyDistortion(const LegacyDistortion& legacy, LensCorrection& lens);

// The camera angle (degrees, -45..45) whose perspective gives the same ratio of
// opposite edge lengths as an older keystone factor.
float keystoneToAngle(bool vertical, float keystone);

// Ratio of the top to the bottom width (vertical) or of the left to the right
// height (horizontal) that the current perspective gives for an angle.
double measureKeystone(bool vertical, double angle);

// Moves a normalised picture point (a guide end) through the older model, in
// place; with distortion coefficients present the result is held to 0..1.
void legacyDistortPoint(const LegacyDistortion& legacy, float& u, float& v);
