/*
 * Turns a lens block and a picture size into the plain record of numbers the main grade pass
 * reads, by building the lens model and copying its fields; the result holds for that picture size
 * only.
 */
#include "pipeline/lens_uniforms.h"

#include "lens/lens_model.h"

LensUniforms lensUniformsFor(const LensCorrection& lens, double width, double height) {
    const LensModel m = buildLensModel(lens, width, height);
    LensUniforms u;
    u.anyCorrection = m.anyActive;
    u.geometry = m.geometryActive;
    u.tca = m.tcaActive;
    u.vignetting = m.vignetteActive;
    u.halfDiagonal = m.halfDiagonal;
    u.centreX = m.centreX;
    u.centreY = m.centreY;
    u.profile = m.profilePoly;
    u.k1 = m.k1;
    u.k2 = m.k2;
    u.k3 = m.k3;
    u.p1 = m.p1;
    u.p2 = m.p2;
    u.fisheye = m.fisheyeKind;
    u.fisheyeFocal = m.fisheyeFocal;
    u.foldRadius = m.foldRadius;
    u.tcaRed = m.tcaRed;
    u.tcaBlue = m.tcaBlue;
    u.vignette = m.vignetteProfile;
    u.vignetteAmount = m.vignetteAmount;
    u.vignettePower = m.vignettePower;
    // Both sides are row by row, so elements 0 to 2 are the first row.
    for (int i = 0; i < 9; ++i) u.outputToUndistorted[i] = m.outputToUndistorted.m[i];
    return u;
}
