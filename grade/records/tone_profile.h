// Colour statistics of one picture: a cumulative histogram of Oklab lightness
// and, for shadows, midtones and highlights, the mean lightness and the mean and
// spread of the two Oklab colour axes. A plain record shared by the grade (its
// colour-match block holds two) and the colour-statistics code; header-only so
// either side can include it without linking the other.
#pragma once

#include <array>
#include <string>

struct ToneProfile {
    bool valid = false;          // filled from a picture or read from a tones text
    std::string name;            // free text shown by the panel; empty when measured
    std::array<float, 64> cdf{}; // share of samples in lightness bins 0..k of 64
    // Index 0 shadows, 1 midtones, 2 highlights.
    std::array<float, 3> meanL{};
    std::array<float, 3> meanA{};
    std::array<float, 3> meanB{};
    std::array<float, 3> sdA{};
    std::array<float, 3> sdB{};
    std::array<float, 3> weight{}; // the range's share of all samples
};
