// CPU versions of the compositor programs (see compositor_reference.h).
#include "tests/render/compositor_reference.h"

#include <algorithm>
#include <cmath>

namespace compositor_ref {
namespace {

constexpr float kHair = 2e-3f;  // in texels or in uv, the reach of a discontinuity
// One flag serves all the helpers: texelIndex and watchEdge can set it but not clear it, the pixel
// functions clear it on entry, and finish copies it out. Without that reset a pixel would inherit
// the flag of the one before it.
bool g_ambiguous = false;

V2 operator+(V2 a, V2 b) { return {a.x + b.x, a.y + b.y}; }
V2 operator-(V2 a, V2 b) { return {a.x - b.x, a.y - b.y}; }
V2 operator*(V2 a, V2 b) { return {a.x * b.x, a.y * b.y}; }
V2 operator*(V2 a, float s) { return {a.x * s, a.y * s}; }
V2 operator/(V2 a, V2 b) { return {a.x / b.x, a.y / b.y}; }
V2 operator/(V2 a, float s) { return {a.x / s, a.y / s}; }
V4 operator+(V4 a, V4 b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
V4 operator*(V4 a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
float length(V2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }
float dot3(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 rgb(V4 v) { return {v.x, v.y, v.z}; }
float clampf(float x, float lo, float hi) { return std::min(std::max(x, lo), hi); }
float mixf(float a, float b, float t) { return a * (1 - t) + b * t; }
V3 mix3(V3 a, V3 b, float t) { return {mixf(a.x, b.x, t), mixf(a.y, b.y, t), mixf(a.z, b.z, t)}; }
V4 mix4(V4 a, V4 b, float t) { return {mixf(a.x, b.x, t), mixf(a.y, b.y, t), mixf(a.z, b.z, t), mixf(a.w, b.w, t)}; }
float smoothstep(float e0, float e1, float x) {
    const float t = clampf((x - e0) / (e1 - e0), 0, 1);
    return t * t * (3 - 2 * t);
}
float glslMod(float x, float y) { return x - y * std::floor(x / y); }
V2 rot(V2 v, float a) { return {std::cos(a) * v.x - std::sin(a) * v.y, std::sin(a) * v.x + std::cos(a) * v.y}; }
V3 mul(const Mat3& m, V3 v) {
    return {m.m[0] * v.x + m.m[1] * v.y + m.m[2] * v.z, m.m[3] * v.x + m.m[4] * v.y + m.m[5] * v.z,
            m.m[6] * v.x + m.m[7] * v.y + m.m[8] * v.z};
}

// A coordinate within a hair of an edge that changes the result.
void watchEdge(float value, float edge) {
    if (std::fabs(value - edge) < kHair) g_ambiguous = true;
}

// Here kHair counts texels; in outside it counts uv. The outer borders are not flagged because the
// clamp picks the same texel on both sides of them. With size 16, coordinate 0.5 gives s = 8,
// which is flagged and reads texel 8; coordinate 1 gives s = 16, unflagged, and reads texel 15.
int texelIndex(float coordinate, int size) {
    const float s = coordinate * static_cast<float>(size);
    const float nearest = std::round(s);
    if (nearest > 0 && nearest < static_cast<float>(size) && std::fabs(s - nearest) < kHair) g_ambiguous = true;
    return std::clamp(static_cast<int>(std::floor(s)), 0, size - 1);
}

V4 sample(const Texture& t, V2 uv) {
    const int x = texelIndex(uv.x, t.width), y = texelIndex(uv.y, t.height);
    const uint8_t* p = &t.rgba[(static_cast<size_t>(y) * t.width + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

// The edges are watched before the test because the || chain stops at its first hit. A uv of
// exactly 1 counts as inside, and texelIndex then clamps it to the last texel.
bool outside(V2 q) {
    watchEdge(q.x, 0), watchEdge(q.x, 1), watchEdge(q.y, 0), watchEdge(q.y, 1);
    return q.x < 0 || q.x > 1 || q.y < 0 || q.y > 1;
}

Pixel finish(V4 c) {
    Pixel p;
    p.colour = c;
    p.ambiguous = g_ambiguous;
    return p;
}

V2 cbcr(V3 c) {
    return {-0.1146f * c.x - 0.3854f * c.y + 0.5f * c.z, 0.5f * c.x - 0.4542f * c.y - 0.0458f * c.z};
}

// Gives 1 between lo and hi and falls to 0 over a width of s beyond either end: for lo 0.2, hi 1
// and s 0.1, an x of 0.15 gives 0.5. The floor on s keeps smoothstep from dividing by zero.
float kband(float x, float lo, float hi, float s) {
    const float s2 = std::max(s, 1e-4f);
    return smoothstep(lo - s2, lo, x) * (1 - smoothstep(hi, hi + s2, x));
}

// Hue comes back as a fraction of a turn. Pure green takes s1 = 1 and s2 = 0, so q = (1, 0, -1/3,
// 0), d = 1 and the hue is 1/3. The tiny e keeps grey and black from dividing by zero.
V3 rgbToHsv(V3 c) {
    const V4 K{0, -1.0f / 3.0f, 2.0f / 3.0f, -1};
    const float s1 = c.y >= c.z ? 1.0f : 0.0f;  // step(c.b, c.g)
    const V4 p = mix4(V4{c.z, c.y, K.w, K.z}, V4{c.y, c.z, K.x, K.y}, s1);
    const float s2 = c.x >= p.x ? 1.0f : 0.0f;  // step(p.x, c.r)
    const V4 q = mix4(V4{p.x, p.y, p.w, c.x}, V4{c.x, p.y, p.z, p.x}, s2);
    const float d = q.x - std::min(q.w, q.y);
    const float e = 1.0e-10f;
    return {std::fabs(q.z + (q.w - q.y) / (6 * d + e)), d / (q.x + e), q.x};
}

float keySel(const LayerUniforms& u, V3 c) {
    if (u.keyType == 0) {
        const V2 d = cbcr(c) - cbcr(u.keyCol);
        return 1 - smoothstep(u.keyA.x, u.keyA.x + std::max(u.keyA.y, 1e-4f), length(d));
    }
    const float l = dot3(c, V3{0.2126f, 0.7152f, 0.0722f});
    if (u.keyType == 1) return kband(l, u.keyL.x, u.keyL.y, u.keyL.z);
    const V3 hsv = rgbToHsv(c);
    // Distance the short way round the hue circle: hue 350 against a centre of 10 gives 880, which
    // wraps to 160, and |160 - 180| is 20 degrees.
    const float dh = std::fabs(glslMod(hsv.x * 360 - u.keyH.x + 540, 360) - 180);
    const float hb = 1 - smoothstep(u.keyH.y * 0.5f, u.keyH.y * 0.5f + std::max(u.keyH.z, 0.01f), dh);
    return hb * kband(hsv.y * smoothstep(0, 0.08f, hsv.z), u.keyS.x, u.keyS.y, u.keyS.z) *
           kband(l, u.keyQ.x, u.keyQ.y, u.keyQ.z);
}

float keyAt(const LayerUniforms& u, const Texture& key, V2 uv) {
    float s = keySel(u, rgb(sample(key, uv)));
    // The ring has eight taps 45 degrees apart. It averages selections rather than colours, which
    // differs because keySel is not linear.
    if (u.keyA.w > 0.5f) {
        for (int i = 0; i < 8; ++i) {
            const float a = static_cast<float>(i) * 0.7853981634f;
            s += keySel(u, rgb(sample(key, uv + V2{std::cos(a), std::sin(a)} * u.keyPx * u.keyA.w)));
        }
        s /= 9;
    }
    if (u.keyInv == 1) s = 1 - s;
    // Above 0 the selection grows, below 0 it shrinks: 0.5 turns a selection of 0.25 into 0.5, and
    // -0.5 turns 0.75 into 0.5. It acts after the inversion.
    const float ch = u.keyA.z;
    if (ch > 0) s = clampf(s / std::max(1 - ch, 1e-3f), 0, 1);
    else if (ch < 0) s = clampf((s + ch) / (1 + ch), 0, 1);
    return s;
}

}  // namespace

Pixel layerPixel(const LayerUniforms& u, const LayerInputs& in, V2 vUV) {
    g_ambiguous = false;
    V2 p = V2{vUV.x, 1 - vUV.y} * u.canvas;
    if (u.pin == 1) {
        const V3 h = mul(u.pinInv, V3{p.x, p.y, 1});
        if (h.z <= 1e-6f) return finish({});
        p = V2{h.x, h.y} / h.z;
    }
    V2 uv;
    // This matrix leads straight from canvas pixels to uv. Its third result is dropped without a
    // divide, so it has to be affine, unlike pinInv.
    if (u.useInv == 1) {
        const V3 r = mul(u.inv, V3{p.x, p.y, 1});
        uv = {r.x, r.y};
    } else {
        // pos is an offset from the canvas centre in fractions of the canvas. With canvas width
        // 32, size 20, scale 1 and no rotation, p.x = 6 gives (6 - 16) / 20 + 0.5 = 0, the layer's
        // left edge, and p.x = 26 gives 1.
        const V2 c = u.canvas * 0.5f + u.pos * u.canvas;
        uv = rot(p - c, -u.rot) / (u.size * std::max(u.scale, 1e-4f)) + V2{0.5f, 0.5f};
    }
    if (outside(uv)) return finish({});
    if (u.cropOn == 1) {
        watchEdge(uv.x, u.crop.x), watchEdge(uv.x, u.crop.x + u.crop.z);
        watchEdge(uv.y, u.crop.y), watchEdge(uv.y, u.crop.y + u.crop.w);
        if (uv.x < u.crop.x || uv.x > u.crop.x + u.crop.z || uv.y < u.crop.y || uv.y > u.crop.y + u.crop.w)
            return finish({});
    }
    V3 col = rgb(u.flip == 1 ? sample(*in.tex, {uv.x, 1 - uv.y}) : sample(*in.tex, uv));
    float a = u.alpha;
    const float pa = u.premul == 1 ? sample(*in.raw, uv).w : 1;
    if (u.keyOn == 1) {
        const float ks = keyAt(u, *in.key, uv);
        // Mode 2 shows the selection as grey, with kept areas white. Mode 1 shows col where the
        // key selects and the key texture elsewhere. Other modes cut the selection out of the
        // alpha.
        if (u.keyMode == 2) {
            col = {1 - ks, 1 - ks, 1 - ks};
        } else if (u.keyMode == 1) {
            col = mix3(rgb(sample(*in.key, uv)), col, ks);
        } else {
            // Limits the key colour's strongest channel to the larger of the other two: with a
            // green key, (0.3, 0.9, 0.4) becomes (0.3, 0.4, 0.4), mixed in by keyL.w.
            if (u.keyType == 0 && u.keyL.w > 0) {
                V3 d = col;
                const V3 k = u.keyCol;
                if (k.y >= k.x && k.y >= k.z) d.y = std::min(d.y, std::max(d.x, d.z));
                else if (k.z >= k.x) d.z = std::min(d.z, std::max(d.x, d.y));
                else d.x = std::min(d.x, std::max(d.y, d.z));
                col = mix3(col, d, u.keyL.w);
            }
            a *= 1 - ks;
        }
    }
    if (u.maskShape > 0) {
        const V2 mc = V2{u.mask.x, u.mask.y} * u.canvas;
        const V2 half = V2{u.mask.z, u.mask.w} * u.canvas * 0.5f;
        // p has already been through the pin, so the mask warps with a pinned layer but ignores
        // the layer's own position, scale and rotation. In n the mask's border lies at 1, and the
        // softness f straddles it.
        const V2 n = rot(p - mc, -u.maskP.x) / V2{std::max(half.x, 1.0f), std::max(half.y, 1.0f)};
        const float f = std::max(u.maskP.y, 1e-3f);
        float m;
        if (u.maskShape == 1) m = 1 - smoothstep(1 - f, 1 + f, std::max(std::fabs(n.x), std::fabs(n.y)));
        else if (u.maskShape == 2) m = 1 - smoothstep(1 - f, 1 + f, length(n));
        else m = 1 - smoothstep(-f, f, n.x);
        if (u.maskInv == 1) m = 1 - m;
        m = mixf(1, m, u.maskP.z);
        if (u.maskMode == 1) col = mix3(rgb(sample(*in.raw, uv)), col, m);
        else a *= m;
    }
    if (u.useMaskTex > 0) {
        const float mt = sample(*in.mask, uv).x;
        if (u.useMaskTex == 2) col = mix3(rgb(sample(*in.raw, uv)), col, mt);
        else a *= mt;
    }
    // The colour is multiplied by a but not by pa: with premul it counts as already multiplied by
    // the source alpha, and a second multiplication would darken it.
    return finish({col.x * a, col.y * a, col.z * a, a * pa});
}

Pixel transitionPixel(const TransitionUniforms& u, const Texture& ta, const Texture& tb, V2 vUV) {
    g_ambiguous = false;
    auto at = [](const Texture& t, V2 q) { return outside(q) ? V4{} : sample(t, {q.x, 1 - q.y}); };
    const V2 qi{vUV.x, 1 - vUV.y};
    // Both are read for every type, so a texel edge here flags the pixel even where the type below
    // samples at other positions.
    const V4 A = at(ta, qi), B = at(tb, qi);
    const float p = clampf(u.p, 0, 1);
    const float rad = u.angle * 3.14159265358979f / 180.0f;
    const V2 dir{std::cos(rad), std::sin(rad)};
    switch (u.type) {
    case 0: return finish(mix4(A, B, p));
    case 1: {
        const V4 C{u.colour.x, u.colour.y, u.colour.z, 1};
        return finish(p < 0.5f ? mix4(A, C, 2 * p) : mix4(C, B, 2 * p - 1));
    }
    case 2: {
        const float ext = 0.5f * (std::fabs(dir.x) + std::fabs(dir.y));
        const V2 d = qi - V2{0.5f, 0.5f};
        const float t = (d.x * dir.x + d.y * dir.y) / std::max(ext, 1e-4f) * 0.5f + 0.5f;
        const float s = std::max(u.soft, 1e-3f);
        // The soft edge spans p * (1 + s) - s to p * (1 + s). At p = 0 it ends at t = 0, leaving
        // all A; at p = 1 it starts at t = 1, leaving all B.
        return finish(mix4(A, B, 1 - smoothstep(p * (1 + s) - s, p * (1 + s), t)));
    }
    case 3: {
        const float aspect = u.canvas.x / std::max(u.canvas.y, 1.0f);
        const V2 d = (qi - u.centre) * V2{aspect, 1};
        const V2 far{std::max(u.centre.x, 1 - u.centre.x), std::max(u.centre.y, 1 - u.centre.y)};
        const float r = length(d) / std::max(length(far * V2{aspect, 1}), 1e-4f);
        const float s = std::max(u.soft, 1e-3f);
        // With rev the circle closes instead: A is the inside, and the radius follows 1 - p.
        if (u.rev == 0) return finish(mix4(A, B, 1 - smoothstep(p * (1 + s) - s, p * (1 + s), r)));
        const float p2 = 1 - p;
        return finish(mix4(B, A, 1 - smoothstep(p2 * (1 + s) - s, p2 * (1 + s), r)));
    }
    case 4: {
        // Both pictures travel against dir, one picture apart. At angle 0 and p = 0.25, A is read
        // at x + 0.25 and B at x - 0.75, so B fills the right quarter. B also shows through where
        // A is transparent.
        const V4 a2 = at(ta, qi + dir * p);
        const V4 b2 = at(tb, qi + dir * (p - 1));
        return finish(a2 + b2 * (1 - a2.w));
    }
    case 5: {
        const V4 b2 = at(tb, qi + dir * (p - 1));
        return finish(b2 + A * (1 - b2.w));
    }
    default: {
        // A grows to 2.5 times its size while B grows from two thirds to full size, both about
        // centre.
        const V2 qa = u.centre + (qi - u.centre) / (1 + 1.5f * p);
        const V2 qb = u.centre + (qi - u.centre) * (1 + 0.5f * (1 - p));
        return finish(mix4(at(ta, qa), at(tb, qb), smoothstep(0, 1, p)));
    }
    }
}

Pixel blendPixel(int mode, float opacity, int keepAlpha, const Texture& acc, const Texture& lay, V2 vUV) {
    g_ambiguous = false;
    const V4 AA = sample(acc, vUV), L = sample(lay, vUV);
    const float a = L.w * opacity;
    if (a <= 0) return finish(AA);
    const float aa = AA.w;
    const float A[3] = {AA.x / std::max(aa, 1e-5f), AA.y / std::max(aa, 1e-5f), AA.z / std::max(aa, 1e-5f)};
    const float C[3] = {L.x / std::max(L.w, 1e-5f), L.y / std::max(L.w, 1e-5f), L.z / std::max(L.w, 1e-5f)};
    const float acc3[3] = {AA.x, AA.y, AA.z};
    float out[3];
    for (int i = 0; i < 3; ++i) {
        float f;
        switch (mode) {
        case 1: f = A[i] + C[i]; break;
        case 2: f = 1 - (1 - A[i]) * (1 - C[i]); break;
        case 3: f = A[i] * C[i]; break;
        case 4: f = A[i] < 0.5f ? 2 * A[i] * C[i] : 1 - 2 * (1 - A[i]) * (1 - C[i]); break;
        case 5: f = std::max(A[i], C[i]); break;
        case 6: f = std::min(A[i], C[i]); break;
        case 7: f = std::fabs(A[i] - C[i]); break;
        default: f = C[i]; break;
        }
        // The mode applies where the backdrop covers; where it does not, the layer's own colour
        // enters, unless keepAlpha drops that part. Multiplying A = 0.4 by C = 0.5 with a = 0.5
        // and aa = 1 gives f = 0.2 and 0.5 * 0.2 + 0.5 * 0.4 = 0.3.
        out[i] = keepAlpha == 1 ? clampf(a * aa * f + (1 - a) * acc3[i], 0, 1)
                                : clampf(a * (1 - aa) * C[i] + a * aa * f + (1 - a) * acc3[i], 0, 1);
    }
    return finish({out[0], out[1], out[2], keepAlpha == 1 ? aa : a + aa * (1 - a)});
}

Pixel mattePixel(int mode, const Texture& lay, const Texture& matte, V2 vUV) {
    g_ambiguous = false;
    const V4 L = sample(lay, vUV), M = sample(matte, vUV);
    float k = (mode == 1 || mode == 2) ? M.w : dot3(rgb(M), V3{0.2126f, 0.7152f, 0.0722f});
    if (mode == 2 || mode == 4) k = 1 - k;
    // Scaling all four channels alike keeps a premultiplied layer premultiplied.
    return finish(L * clampf(k, 0, 1));
}

Pixel captionPixel(V4 rect, V2 canvas, float alpha, const Texture& tex, V2 vUV) {
    g_ambiguous = false;
    const V2 p = V2{vUV.x, 1 - vUV.y} * canvas;
    const V2 uv = (p - V2{rect.x, rect.y}) / V2{rect.z, rect.w};
    // keep tells the comparison to expect the target's old pixel, which a transparent black result
    // alone would not say.
    if (outside(uv)) {
        Pixel kept = finish({});
        kept.keep = true;
        return kept;
    }
    return finish(sample(tex, uv) * alpha);
}

}  // namespace compositor_ref
