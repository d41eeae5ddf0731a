/*
 * Builds sensitivity and dye spectra from Gaussians, sampling both kinds on the same wavelength
 * grid so that they can stand in trace slots directly.
 */
#include "film/builder/generic_curves.h"

#include <algorithm>
#include <cmath>

#include "film/film_stock.h"

namespace {

float gridWavelength(int i) { return 380.0f + 5.0f * static_cast<float>(i); }

float gaussian(float w, float centre, float width) {
    const float d = (w - centre) / width;
    return std::exp(-0.5f * d * d);
}

} // namespace

Trace gaussianSensitivity(float centre, float width, bool logForm, float floor) {
    Trace t;
    for (int i = 0; i < kSpectralSamples; ++i) {
        const float w = gridWavelength(i);
        const float g = gaussian(w, centre, width);
        t.xs.push_back(w);
        // Far from the centre the Gaussian underflows to 0, and the floor bounds the logarithm:
        // 1e-4 gives -4. The linear form ignores it.
        t.ys.push_back(logForm ? std::log10(g + floor) : g);
    }
    return t;
}

Trace gaussianBandSpectrum(const std::vector<GaussianBand>& bands) {
    Trace t;
    for (int i = 0; i < kSpectralSamples; ++i) {
        const float w = gridWavelength(i);
        float sum = 0.0f;
        for (const GaussianBand& b : bands) sum += b.amplitude * gaussian(w, b.centre, b.width);
        t.xs.push_back(w);
        t.ys.push_back(sum);
    }
    // Overlapping bands can add up to more than the largest amplitude, so the peak is measured. An
    // all-zero sum, as from no bands, is left undivided.
    const float peak = *std::max_element(t.ys.begin(), t.ys.end());
    if (peak > 0.0f)
        for (float& y : t.ys) y /= peak;
    return t;
}
