#version 330 core
// One clip layer onto a transparent work target: placement (or the parent's
// inverse), corner pin, crop, keyer, quick mask and mask raster. The output is
// premultiplied. The compositor builds it with only the features a layer
// uses (LAYER_PIN, LAYER_KEYER, LAYER_QUICK_MASK, LAYER_MASK_RASTER,
// LAYER_PREMUL defined after the version line), so software GL never pays for the unused ones;
// the full program defines all five.
in vec2 vUV;
out vec4 fragColor;
uniform sampler2D uTex;      // unit 0: clip picture (graded: rows bottom first; raw: top first)
uniform sampler2D uRaw;      // unit 1: raw clip picture (top first)
uniform sampler2D uMaskTex;  // unit 2: mask raster in clip uv, rows top first
uniform sampler2D uKeyTex;   // unit 3: the ungraded picture for the keyer
uniform int uFlip;
uniform vec2 uCanvas;   // target size, pixels
uniform vec2 uSize;     // displayed clip size before the user scale, pixels
uniform vec2 uPos;      // offset, canvas fractions
uniform float uScale;
uniform float uRot;     // radians
uniform float uAlpha;
uniform int uUseInv;
uniform mat3 uInv;      // canvas pixel to clip uv
uniform int uMaskShape; // 0 none, 1 rectangle, 2 ellipse, 3 linear gradient
uniform int uMaskMode;  // 0 cut out, 1 limit grade
uniform int uMaskInv;
uniform vec4 uMask;     // centre x, y, width, height as canvas fractions
uniform vec3 uMaskP;    // rotation (radians), feather, opacity
uniform int uUseMaskTex; // 0 none, 1 cut out, 2 limit grade
uniform int uPremul;
uniform int uCropOn;
uniform vec4 uCrop;     // x, y, w, h in clip uv, y down
uniform int uPin;
uniform mat3 uPinInv;   // pinned canvas to unpinned canvas
uniform int uKeyOn;
uniform int uKeyType;   // 0 colour difference, 1 luma, 2 HSL qualifier
uniform int uKeyMode;   // 0 key out, 1 grade only the keyed part, 2 show the matte
uniform int uKeyInv;
uniform vec3 uKeyCol;
uniform vec3 uKeyH;     // hue centre (degrees), width, softness
uniform vec3 uKeyS;     // saturation low, high, softness
uniform vec3 uKeyQ;     // luma qualifier low, high, softness
uniform vec4 uKeyA;     // tolerance, softness, choke, blur radius (pixels)
uniform vec4 uKeyL;     // luma low, high, softness, despill
uniform vec2 uKeyPx;    // one texel of the clip picture

vec2 rot(vec2 v, float a) {
    return vec2(cos(a) * v.x - sin(a) * v.y, sin(a) * v.x + cos(a) * v.y);
}

vec2 cbcr(vec3 c) {
    return vec2(-0.1146 * c.r - 0.3854 * c.g + 0.5 * c.b, 0.5 * c.r - 0.4542 * c.g - 0.0458 * c.b);
}

float kband(float x, float lo, float hi, float s) {
    float s2 = max(s, 1e-4);
    return smoothstep(lo - s2, lo, x) * (1.0 - smoothstep(hi, hi + s2, x));
}

vec3 rgbToHsv(vec3 c) {
    vec4 K = vec4(0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0);
    vec4 p = mix(vec4(c.bg, K.wz), vec4(c.gb, K.xy), step(c.b, c.g));
    vec4 q = mix(vec4(p.xyw, c.r), vec4(c.r, p.yzx), step(p.x, c.r));
    float d = q.x - min(q.w, q.y);
    float e = 1.0e-10;
    return vec3(abs(q.z + (q.w - q.y) / (6.0 * d + e)), d / (q.x + e), q.x);
}

float keySel(vec3 c) {
    if (uKeyType == 0) {
        float d = length(cbcr(c) - cbcr(uKeyCol));
        return 1.0 - smoothstep(uKeyA.x, uKeyA.x + max(uKeyA.y, 1e-4), d);
    }
    float l = dot(c, vec3(0.2126, 0.7152, 0.0722));
    if (uKeyType == 1) return kband(l, uKeyL.x, uKeyL.y, uKeyL.z);
    vec3 hsv = rgbToHsv(c);
    float dh = abs(mod(hsv.x * 360.0 - uKeyH.x + 540.0, 360.0) - 180.0);
    float hb = 1.0 - smoothstep(uKeyH.y * 0.5, uKeyH.y * 0.5 + max(uKeyH.z, 0.01), dh);
    return hb * kband(hsv.y * smoothstep(0.0, 0.08, hsv.z), uKeyS.x, uKeyS.y, uKeyS.z) *
           kband(l, uKeyQ.x, uKeyQ.y, uKeyQ.z);
}

float keyAt(vec2 uv) {
    float s = keySel(texture(uKeyTex, uv).rgb);
    float radius = uKeyA.w;
    if (radius > 0.5) {
        for (int i = 0; i < 8; ++i) {
            float ang = float(i) * 0.7853981634;
            s += keySel(texture(uKeyTex, uv + vec2(cos(ang), sin(ang)) * uKeyPx * radius).rgb);
        }
        s /= 9.0;
    }
    if (uKeyInv == 1) s = 1.0 - s;
    float ch = uKeyA.z;
    if (ch > 0.0) s = clamp(s / max(1.0 - ch, 1e-3), 0.0, 1.0);
    else if (ch < 0.0) s = clamp((s + ch) / (1.0 + ch), 0.0, 1.0);
    return s;
}

void main() {
    vec2 q = vec2(vUV.x, 1.0 - vUV.y);
    vec2 p = q * uCanvas;
#ifdef LAYER_PIN
    if (uPin == 1) {
        vec3 h = uPinInv * vec3(p, 1.0);
        if (h.z <= 1e-6) {
            fragColor = vec4(0.0);
            return;
        }
        p = h.xy / h.z;
    }
#endif
    vec2 uv;
    if (uUseInv == 1) {
        uv = (uInv * vec3(p, 1.0)).xy;
    } else {
        vec2 c = uCanvas * 0.5 + uPos * uCanvas;
        vec2 d = rot(p - c, -uRot);
        uv = d / (uSize * max(uScale, 1e-4)) + 0.5;
    }
    if (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0) {
        fragColor = vec4(0.0);
        return;
    }
    if (uCropOn == 1 && (uv.x < uCrop.x || uv.x > uCrop.x + uCrop.z || uv.y < uCrop.y || uv.y > uCrop.y + uCrop.w)) {
        fragColor = vec4(0.0);
        return;
    }
    vec3 col = uFlip == 1 ? texture(uTex, vec2(uv.x, 1.0 - uv.y)).rgb : texture(uTex, uv).rgb;
    float a = uAlpha;
#ifdef LAYER_PREMUL
    float pa = uPremul == 1 ? texture(uRaw, uv).a : 1.0;
#else
    float pa = 1.0;
#endif

#ifdef LAYER_KEYER
    if (uKeyOn == 1) {
        float ks = keyAt(uv);
        if (uKeyMode == 2) {
            col = vec3(1.0 - ks);
        } else if (uKeyMode == 1) {
            col = mix(texture(uKeyTex, uv).rgb, col, ks);
        } else {
            if (uKeyType == 0 && uKeyL.w > 0.0) {
                vec3 d = col;
                if (uKeyCol.g >= uKeyCol.r && uKeyCol.g >= uKeyCol.b) d.g = min(d.g, max(d.r, d.b));
                else if (uKeyCol.b >= uKeyCol.r) d.b = min(d.b, max(d.r, d.g));
                else d.r = min(d.r, max(d.g, d.b));
                col = mix(col, d, uKeyL.w);
            }
            a *= 1.0 - ks;
        }
    }
#endif

#ifdef LAYER_QUICK_MASK
    if (uMaskShape > 0) {
        vec2 mc = uMask.xy * uCanvas;
        vec2 n = rot(p - mc, -uMaskP.x) / max(uMask.zw * uCanvas * 0.5, vec2(1.0));
        float f = max(uMaskP.y, 1e-3);
        float m;
        if (uMaskShape == 1) m = 1.0 - smoothstep(1.0 - f, 1.0 + f, max(abs(n.x), abs(n.y)));
        else if (uMaskShape == 2) m = 1.0 - smoothstep(1.0 - f, 1.0 + f, length(n));
        else m = 1.0 - smoothstep(-f, f, n.x);
        if (uMaskInv == 1) m = 1.0 - m;
        m = mix(1.0, m, uMaskP.z);
        if (uMaskMode == 1) col = mix(texture(uRaw, uv).rgb, col, m);
        else a *= m;
    }
#endif

#ifdef LAYER_MASK_RASTER
    if (uUseMaskTex > 0) {
        float mt = texture(uMaskTex, uv).r;
        if (uUseMaskTex == 2) col = mix(texture(uRaw, uv).rgb, col, mt);
        else a *= mt;
    }
#endif

    fragColor = vec4(col * a, a * pa);
}
