// Automatic measurement of lateral chromatic aberration: how much larger or
// smaller the red and blue images are than the green one, measured at sharp
// edges that cross the radius, turned into the lens block's manual correction.
#pragma once

#include <cstdint>
#include <string>

#include "grade/records/lens_correction.h"

struct EdgeCandidate {
    int x = 0, y = 0;        // pixel column and row
    double rx = 0, ry = 0;   // unit vector from the optical centre to the pixel
    double strength = 0;     // absolute radial green gradient
};

// Pixels are 8-bit RGBA rows from the top. On success writes caRed and caBlue
// (per cent of the radius, -1..1) and "measured on N edges"; on failure writes
// only the message ("No picture", "Not enough sharp edges away from the centre",
// "Not enough clean edges away from the centre"). The message may be null.
bool autoMeasureCA(const LensCorrection& lens, const uint8_t* pixels, int width, int height, float& caRed,
                   float& caBlue, std::string* message);

// Signed distance in pixels along the candidate's radial direction from the
// candidate to where the plane crosses the middle level of its edge; false when
// there is no clean step within 3 pixels.
bool edgeCrossing(const float* plane, int width, int height, const EdgeCandidate& candidate, double& t);
