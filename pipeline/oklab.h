// Conversions between gamma-encoded sRGB (0..1) and Oklab.
#pragma once

void srgbToOklab(float r, float g, float b, float& L, float& A, float& B);
// The same for 8-bit channels (each the byte / 255), the decoding looked up
// and the cube roots computed by a faster route (equal within 1e-6).
void srgbBytesToOklab(unsigned char r, unsigned char g, unsigned char b, float& L, float& A, float& B);
// The linear channels are clamped below at 0 before encoding; nothing is
// clamped above 1.
void oklabToSrgb(float L, float A, float B, float& r, float& g, float& b);

// Unit direction (a, b) in the Oklab a/b plane of a display hue in degrees: the
// Oklab hue angle of fully saturated display colours every 15 degrees, linear
// between (within 2.5 degrees). The grade pass takes it as a uniform.
void oklabHueDirection(float hueDegrees, float& a, float& b);
