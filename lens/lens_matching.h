// Matching a picture's camera data to a lens of the database, and turning a
// lens's calibrations into the grade's profile coefficients (radii in units of
// the picture's half diagonal).
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "grade/records/lens_correction.h"
#include "lens/lens_database.h"

// Whether a picture's lens text names a lens: false when it is empty or says
// "unknown" (in any letter case). Without a name the lens is chosen from the
// camera's mount and the focal length alone.
bool lensTextNamesALens(std::string_view lens);

// The best lens for the picture's lens string and focal length, or -1.
int matchCameraLens(const LensDatabase& database, const LensCameraData& camera, std::string_view mount);

// Writes the profile fields of `block` for lens `index` at focal length `focal`
// (mm), aperture and camera crop factor; false (nothing changed) for a bad index.
bool lensProfileCoefficients(const LensDatabase& database, int index, float focal, float aperture, float crop,
                             LensCorrection& block);

// One distortion entry as a1..a4 of 1 + a1 r + a2 r^2 + a3 r^3 + a4 r^4, where
// `scale` turns picture radii into the calibration's normalised radii.
std::array<double, 4> convertDistortionCalibration(double scale, const DistortionCalibration& entry);

// k1..k3 at `focal` (one of the entries' focal values), interpolated in log2 of
// the aperture; aperture 0 takes the smallest measured one.
std::array<double, 3> interpolateVignettingAtFocal(const std::vector<VignettingCalibration>& entries, float aperture,
                                                   float focal);

// The position of the block's profile lens in the database: the cached index
// when it still names that lens, else the first lens of that name; -1 when none.
int findLensIndex(const LensCorrection& block, const LensDatabase& database);
