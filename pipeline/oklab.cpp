/*
 * Converts colours between gamma-encoded sRGB and Oklab, and display hues to directions in the
 * Oklab plane. The two forward functions share linearToOklab and differ in how they decode and
 * take cube roots; oklabToSrgb goes back through the inverse matrices with cubes in place of
 * roots.
 */
#include "pipeline/oklab.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

double decodeSrgb(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double encodeSrgb(double c) { return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055; }

// Cube root of a value >= 0: an estimate from the exponent bits, then Halley
// steps (each triples the correct digits) to the precision of std::cbrt
// within a rounding step, several times faster.
double quickCbrt(double x) {
    // A sign bit would spoil the integer division of the bits, so nothing below zero goes on.
    if (x <= 0) return 0;
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    // Dividing the bits also divides the exponent's bias, and the constant restores it. For x = 8
    // the estimate is about 1.97, and the steps below bring it to 2.
    bits = bits / 3 + 0x2a9f7893782da1ceull;  // about a third of the exponent
    double y;
    std::memcpy(&y, &bits, sizeof y);
    for (int i = 0; i < 2; ++i) {  // about 3 % off, then 3e-5, then 1e-14
        const double y3 = y * y * y;
        y *= (y3 + 2 * x) / (2 * y3 + x);
    }
    return y;
}

template <double (*Cbrt)(double)>
void linearToOklab(double lr, double lg, double lb, float& L, float& A, float& B) {
    // Each row of weights sums to 1, so equal channels give equal roots: linear white (1, 1, 1)
    // comes out as L = 1 with A and B practically 0.
    const double l = Cbrt(0.4122214708 * lr + 0.5363325363 * lg + 0.0514459929 * lb);
    const double m = Cbrt(0.2119034982 * lr + 0.6806995451 * lg + 0.1073969566 * lb);
    const double s = Cbrt(0.0883024619 * lr + 0.2817188376 * lg + 0.6299787005 * lb);
    L = static_cast<float>(0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s);
    A = static_cast<float>(1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s);
    B = static_cast<float>(0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s);
}

// The decoded value of each byte, computed from the float byte / 255 as the
// float entry point receives it.
struct ByteDecodeTable {
    double linear[256];
    ByteDecodeTable() {
        for (int i = 0; i < 256; ++i) linear[i] = decodeSrgb(static_cast<float>(i / 255.0f));
    }
};

}  // namespace

void srgbToOklab(float r, float g, float b, float& L, float& A, float& B) {
    linearToOklab<std::cbrt>(decodeSrgb(r), decodeSrgb(g), decodeSrgb(b), L, A, B);
}

void srgbBytesToOklab(unsigned char r, unsigned char g, unsigned char b, float& L, float& A, float& B) {
    // Built on the first call and shared by all later ones; the language makes this initialisation
    // thread-safe.
    static const ByteDecodeTable table;
    linearToOklab<quickCbrt>(table.linear[r], table.linear[g], table.linear[b], L, A, B);
}

void oklabToSrgb(float L, float A, float B, float& r, float& g, float& b) {
    const double l1 = L + 0.3963377774 * A + 0.2158037573 * B;
    const double m1 = L - 0.1055613458 * A - 0.0638541728 * B;
    const double s1 = L - 0.0894841775 * A - 1.2914855480 * B;
    const double l = l1 * l1 * l1, m = m1 * m1 * m1, s = s1 * s1 * s1;
    const double lr = 4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s;
    const double lg = -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s;
    const double lb = -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s;
    // Oklab values outside the sRGB gamut give negative linear channels, which the clamp brings to
    // 0.
    r = static_cast<float>(encodeSrgb(std::max(0.0, lr)));
    g = static_cast<float>(encodeSrgb(std::max(0.0, lg)));
    b = static_cast<float>(encodeSrgb(std::max(0.0, lb)));
}

void oklabHueDirection(float hueDegrees, float& a, float& b) {
    // Angles in radians. The last entry is the first plus a full turn, so interpolation from 345
    // to 360 degrees runs on without jumping back.
    static constexpr float kOklabHue[25] = {0.5102f, 0.5953f, 0.9283f, 1.4817f, 1.9158f, 2.1912f, 2.3708f,
                                            2.4625f, 2.4870f, 2.5178f, 2.6401f, 2.9166f, 3.3994f, 4.0272f,
                                            4.4678f, 4.6059f, 4.6086f, 4.7681f, 5.1330f, 5.4696f, 5.7310f,
                                            5.9929f, 6.3237f, 6.6571f, 6.7934f};
    if (!std::isfinite(hueDegrees)) hueDegrees = 0.0f;
    // floor brings negative hues into range as well: -30 becomes 330, entry 22. A hue of 37.5
    // gives h = 2.5, halfway between 0.9283 and 1.4817, so 1.2050.
    const float h = (hueDegrees - 360.0f * std::floor(hueDegrees / 360.0f)) / 15.0f;
    // A tiny negative hue can round to exactly 360, giving h = 24; the cap keeps i + 1 inside the
    // table.
    const int i = std::clamp(static_cast<int>(h), 0, 23);
    const float angle = kOklabHue[i] + (kOklabHue[i + 1] - kOklabHue[i]) * (h - static_cast<float>(i));
    a = std::cos(angle);
    b = std::sin(angle);
}
