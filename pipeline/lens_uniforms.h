// The numbers of the lens model (buildLensModel) that the main grade pass reads, in the units
// its shader expects: centred units where the picture corners lie at radius 1
// (x right, y down), the optical centre offset in the same units.
#pragma once

#include <array>

#include "grade/records/lens_correction.h"

struct LensUniforms {
    bool anyCorrection = false;
    bool geometry = false; // some resampling transform is active
    bool tca = false;
    bool vignetting = false;
    double halfDiagonal = 0.7071067811865476;
    double centreX = 0, centreY = 0;
    std::array<double, 4> profile{0, 0, 0, 0};
    double k1 = 0, k2 = 0, k3 = 0, p1 = 0, p2 = 0;
    int fisheye = 0;
    double fisheyeFocal = 1;
    double foldRadius = 1e6;
    std::array<double, 3> tcaRed{1, 0, 0}, tcaBlue{1, 0, 0};
    std::array<double, 3> vignette{0, 0, 0};
    double vignetteAmount = 0, vignettePower = 5;
    std::array<double, 9> outputToUndistorted{1, 0, 0, 0, 1, 0, 0, 0, 1}; // row by row
};

// The lens model of a grade's lens block for a picture of width x height.
LensUniforms lensUniformsFor(const LensCorrection& lens, double width, double height);
