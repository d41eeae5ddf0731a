/*
 * Evaluates masks on the processor, one part at a time, into 8-bit coverage. evalMaskPart prepares
 * a PartContext with the inverted warp, asks partValue for each pixel centre, then applies the
 * part's inversion and amount. rasterizeMask runs it for each part that is on and folds the bytes
 * into one float buffer in list order, so reordering parts can change the result. The remaining
 * functions are small tests and names that need no raster.
 */
#include "pipeline/mask_raster.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

float ramp(float x) {
    const float c = std::clamp(x, 0.0f, 1.0f);
    return c * c * (3.0f - 2.0f * c);
}

// Rounds to the nearest byte, so 0.5 becomes 128.
uint8_t coverageByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

bool hasBitmap(const MaskPart& p) { return p.brush && p.brush->w > 0 && p.brush->h > 0 && !p.brush->pixels.empty(); }

// Everything one part needs per pixel, computed once per raster.
struct PartContext {
    // Held by reference: the context must not outlive the part it was built from.
    const MaskPart& part;
    const uint8_t* picture; // null when there is none
    int width, height;
    float aspect;
    double inverse[9];
};

// Looks up the bitmap through the inverse warp: the picture point is taken back to bitmap
// coordinates, divided by the projective term, and the nearest cell is read without blending.
// Points that land outside the bitmap have no coverage.
float brushValue(const PartContext& c, float xw, float yw) {
    const BrushData& b = *c.part.brush;
    // A pixel vector shorter than w x h would be read past its end, so such a bitmap counts as
    // empty.
    if (static_cast<size_t>(b.w) * b.h > b.pixels.size()) return 0.0f;
    const double* m = c.inverse;
    const double xp = m[0] * xw + m[1] * yw + m[2];
    const double yp = m[3] * xw + m[4] * yw + m[5];
    const double d = m[6] * xw + m[7] * yw + m[8];
    if (std::fabs(d) < 1e-12) return 0.0f;
    const double x = xp / d, y = yp / d;
    // Written as a negated test so that a NaN coordinate is rejected too.
    if (!(x >= 0.0 && x <= 1.0 && y >= 0.0 && y <= 1.0)) return 0.0f;
    // y = 1 passes the range test but gives row b.h, one past the last, hence the cap.
    const int row = std::min(static_cast<int>(b.h * y), b.h - 1);
    const int col = std::min(static_cast<int>(b.w * x), b.w - 1);
    return b.pixels[static_cast<size_t>(row) * b.w + col] / 255.0f;
}

float colourValue(const MaskPart& p, const uint8_t* s, float lum) {
    const float r = s[0] / 255.0f, g = s[1] / 255.0f, b = s[2] / 255.0f;
    const float mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
    float h6 = 0.0f;
    // Near grey the hue is unstable, so it stays 0.
    if (d > 1e-5f) {
        if (mx == r) h6 = std::fmod((g - b) / d + 6.0f, 6.0f);
        else if (mx == g) h6 = (b - r) / d + 2.0f;
        else h6 = (r - g) / d + 4.0f;
    }
    const float sat = mx > 0.0f ? d / mx : 0.0f;
    // Saturation of very dark pixels is mostly noise, so it is faded out as the largest channel
    // drops from 0.08 to 0.
    const float satEff = sat * smoothStep(0.0f, 0.08f, mx);
    // Shortest way round the hue circle: pixel hue 350 against 10 gives 880, modulo 360 is 160,
    // less 180 is -20, so 20 degrees.
    const float delta = std::fabs(std::fmod(60.0f * h6 - p.hue + 540.0f, 360.0f) - 180.0f);
    // hueWidth is the full width: with hueWidth 40 and hueSoft 10 the term is 1 up to 20 degrees
    // off and 0 from 30.
    const float hueTerm = 1.0f - smoothStep(p.hueWidth / 2, p.hueWidth / 2 + std::max(0.01f, p.hueSoft), delta);
    const float sigma = std::max(1e-4f, p.satSoft);
    const float satTerm = smoothStep(p.satLo - sigma, p.satLo, satEff) * (1.0f - smoothStep(p.satHi, p.satHi + sigma, satEff));
    const float lambda = std::max(1e-4f, p.clLumSoft);
    const float lumTerm =
        smoothStep(p.clLumLo - lambda, p.clLumLo, lum) * (1.0f - smoothStep(p.clLumHi, p.clLumHi + lambda, lum));
    return hueTerm * satTerm * lumTerm;
}

// Coverage of one part at one pixel, before inversion and amount. u, v run across the raster and
// place the gradients; xw, yw are the same point moved into the window and address the picture and
// the bitmap.
float partValue(const PartContext& c, float u, float v, float xw, float yw) {
    const MaskPart& p = c.part;
    const uint8_t* sample = nullptr;
    float lum = 0.0f;
    if (c.picture) {
        // A window may reach past the picture; the clamp then repeats the edge pixels.
        const int row = std::clamp(static_cast<int>(c.height * yw), 0, c.height - 1);
        const int col = std::clamp(static_cast<int>(c.width * xw), 0, c.width - 1);
        sample = c.picture + (static_cast<size_t>(row) * c.width + col) * 4;
        lum = (0.2126f * sample[0] + 0.7152f * sample[1] + 0.0722f * sample[2]) / 255.0f;
    }
    switch (p.type) {
    case kMaskLinear: {
        const float dx = (u - p.x1) * c.aspect, ex = (p.x2 - p.x1) * c.aspect, ey = p.y2 - p.y1;
        // t is 0 at the first point and 1 at the second, so coverage falls from 1 to 0 between
        // them. The floor on the divisor gives t = 0, full coverage, when the points coincide.
        const float t = (dx * ex + (v - p.y1) * ey) / std::max(1e-8f, ex * ex + ey * ey);
        return 1.0f - ramp(t);
    }
    case kMaskRadial: {
        const float dx = (u - p.cx) * c.aspect, dy = v - p.cy;
        const float th = static_cast<float>(p.angle * kPi / 180.0);
        const float cs = std::cos(th), sn = std::sin(th);
        // The offset is turned into the ellipse's own axes and divided by the radii, so r = 1 lies
        // on the ellipse.
        const float pp = (dx * cs + dy * sn) / std::max(1e-4f, p.rx);
        const float q = (dy * cs - dx * sn) / std::max(1e-4f, p.ry);
        const float r = std::hypot(pp, q);
        // The lower bound on the feather keeps 1 - inner above zero for the division. A feather of
        // 0.4 gives full coverage up to r = 0.6 and none from r = 1.
        const float inner = 1.0f - std::clamp(p.feather, 0.001f, 1.0f);
        const float value = inner >= 1.0f ? (r < inner ? 1.0f : 0.0f) : 1.0f - ramp((r - inner) / (1.0f - inner));
        return p.inside ? value : 1.0f - value;
    }
    case kMaskBrush:
    case kMaskSky:
        return hasBitmap(p) ? brushValue(c, xw, yw) : 0.0f;
    case kMaskLuminance:
        if (!sample) return 0.0f;
        return smoothStep(p.lumLo - std::max(1e-4f, p.lumSoftLo), p.lumLo, lum) *
               (1.0f - smoothStep(p.lumHi, p.lumHi + std::max(1e-4f, p.lumSoftHi), lum));
    case kMaskColour:
        return sample ? colourValue(p, sample, lum) : 1.0f;
    case kMaskWhole:
        return 1.0f;
    default: // depth range (no depth map here) and unknown kinds
        return 0.0f;
    }
}

} // namespace

float smoothStep(float e0, float e1, float x) {
    // Equal edges would divide by zero below.
    if (e0 == e1) return x < e0 ? 0.0f : 1.0f;
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

bool maskPartHasWarp(const MaskPart& part) { return !maskWarpIsIdentity(part); }

bool invertMaskWarp(const MaskPart& part, double m[9]) {
    static constexpr double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // Written first, so that both false returns leave a usable matrix; evalMaskPart relies on this
    // and ignores the result.
    std::copy(kIdentity, kIdentity + 9, m);
    if (!maskPartHasWarp(part)) return false;
    const auto& h = part.warp;
    const double a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], k = h[7], i = 1.0;
    // Cofactors of the first row: they give the determinant and also form the first column of the
    // adjugate. The ninth warp element is fixed at 1.
    const double A = e * i - f * k, B = -(d * i - f * g), C = d * k - e * g;
    const double det = a * A + b * B + c * C;
    if (std::fabs(det) <= 1e-12) return false;
    const double adj[9] = {A, -(b * i - c * k), b * f - c * e, B, a * i - c * g, -(a * f - c * d),
                           C, -(a * k - b * g), a * e - b * d};
    for (int n = 0; n < 9; ++n) m[n] = adj[n] / det;
    return true;
}

void evalMaskPart(const MaskPart& part, const std::vector<uint8_t>& picture, int width, int height, float aspect,
                  std::vector<uint8_t>& out, const float* window) {
    out.clear();
    if (height < 1 || width < 1) return;
    out.assign(static_cast<size_t>(width) * height, 0);
    const bool havePicture = picture.size() == static_cast<size_t>(width) * height * 4;
    PartContext c{part, havePicture ? picture.data() : nullptr, width, height, aspect, {}};
    invertMaskWarp(part, c.inverse);
    const float wx = window ? window[0] : 0.0f, wy = window ? window[1] : 0.0f;
    const float ww = window ? window[2] : 1.0f, wh = window ? window[3] : 1.0f;
    for (int i = 0; i < height; ++i) {
        const float v = (i + 0.5f) / height;
        const float yw = v * wh + wy;
        for (int j = 0; j < width; ++j) {
            const float u = (j + 0.5f) / width;
            float value = partValue(c, u, v, u * ww + wx, yw);
            // Inversion comes before the amount: 0.25 inverted at amount 0.5 gives 0.375, while
            // the other order would give 0.875.
            if (part.invert) value = 1.0f - value;
            out[static_cast<size_t>(i) * width + j] = coverageByte(value * part.amount);
        }
    }
}

void rasterizeMask(const Mask& mask, const std::vector<uint8_t>& picture, int width, int height, float aspect,
                   std::vector<uint8_t>& out, const float* window) {
    out.clear();
    if (height < 1 || width < 1) return;
    const size_t n = static_cast<size_t>(width) * height;
    std::vector<float> buf(n, 0.0f);
    std::vector<uint8_t> part;
    bool first = true;
    for (const MaskPart& p : mask.comps) {
        if (!p.on) continue;
        // A bitmap part without a bitmap evaluates to 0, which its invert switch would turn into
        // full coverage. Skipping it also leaves first set, so the next part still counts as the
        // opening one.
        if ((p.type == kMaskBrush || p.type == kMaskSky) && !hasBitmap(p) && p.op == kMaskAdd) continue;
        // Subtracting from or intersecting with an empty buffer would always give 0, so such an
        // opening part starts from full coverage: subtracting 0.25 leaves 0.75.
        if (first && p.op != kMaskAdd) std::fill(buf.begin(), buf.end(), 1.0f);
        first = false;
        evalMaskPart(p, picture, width, height, aspect, part, window);
        for (size_t k = 0; k < n; ++k) {
            const float value = part[k] / 255.0f;
            if (p.op == kMaskAdd) buf[k] = std::max(buf[k], value);
            else if (p.op == kMaskSubtract) buf[k] *= 1.0f - value;
            else buf[k] *= value;
        }
    }
    out.resize(n);
    for (size_t k = 0; k < n; ++k) out[k] = coverageByte(mask.invert ? 1.0f - buf[k] : buf[k]);
}

const char* maskPartKindName(int type) {
    switch (type) {
    case kMaskLinear: return "Linear gradient";
    case kMaskRadial: return "Radial gradient";
    case kMaskBrush: return "Brush";
    case kMaskLuminance: return "Luminance range";
    case kMaskColour: return "Colour range";
    case kMaskDepth: return "Depth range";
    case kMaskWhole: return "Whole image";
    case kMaskSky: return "Sky";
    default: return "?";
    }
}

bool maskIsActive(const Mask& m) {
    return m.on && !m.comps.empty() && !localAdjustIsZero(m.adj) && m.amount > 1e-4f;
}

bool anyMaskActive(const std::vector<Mask>& masks) {
    return std::any_of(masks.begin(), masks.end(), maskIsActive);
}
