// Generic spectral curves on the 81-sample grid (380 to 780 nm in 5 nm steps),
// which fill the slots a datasheet lacks.
#pragma once

#include <vector>

#include "film/builder/trace.h"

struct GaussianBand {
    float width = 0;     // standard deviation, nm
    float centre = 0;    // nm
    float amplitude = 0;
};

// exp(-0.5 ((w - centre) / width)^2); in log form log10 of that plus `floor`.
Trace gaussianSensitivity(float centre, float width, bool logForm, float floor);
// The sum of the bands, scaled so that its peak is 1.
Trace gaussianBandSpectrum(const std::vector<GaussianBand>& bands);
