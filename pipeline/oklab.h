// Conversions between gamma-encoded sRGB (0..1) and Oklab.
#pragma once

void srgbToOklab(float r, float g, float b, float& L, float& A, float& B);
// The linear channels are clamped below at 0 before encoding; nothing is
// clamped above 1.
void oklabToSrgb(float L, float A, float B, float& r, float& g, float& b);
