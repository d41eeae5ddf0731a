// Colour statistics of a picture (ToneProfile) and the helpers the colour-match
// panel shows them with.
#pragma once

#include <array>
#include <cstdint>

#include "grade/records/tone_profile.h"

// Shadow, midtone and highlight weights of an Oklab lightness; they sum to 1.
// Shadows fade out between L 0.2 and 0.5, highlights fade in between 0.5 and 0.82.
std::array<float, 3> toneRangeWeights(float L);

// Measures an RGBA8 picture (rows top first) on a grid of about 160 000
// samples. `out` is reset first; false for a null picture or an empty size.
bool gatherColourStats(const uint8_t* rgba, int width, int height, ToneProfile& out);

// The sRGB colour of one range's mean (0 shadows, 1 midtones, 2 highlights),
// each channel clamped to 0..1.
void toneSwatchColour(const ToneProfile& profile, int range, float out[3]);
