// Fixed spectra of the film model, all on the spectral grid (81 samples,
// 380 to 780 nm in 5 nm steps). Published numbers, built into the program.
#pragma once

// CIE standard illuminants, relative spectral power, 1 at 560 nm.
extern const float kIlluminantD50[81];
extern const float kIlluminantD55[81];
extern const float kIlluminantD65[81];
extern const float kIlluminantA[81];

// CIE 1931 2-degree standard observer: rows x-bar, y-bar, z-bar.
extern const float kObserver1931[3][81];

// Reflectance spectra of the sRGB red, green and blue primaries (Mallett and
// Yuksel's spectral primary decomposition); non-negative, summing to 1 at
// every wavelength.
extern const float kSrgbPrimarySpectra[3][81];
