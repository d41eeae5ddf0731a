#version 330 core
// Main grade pass. The source picture holds display-encoded values; "linear"
// below means light of the reference display (a pure 2.2 power law), which keeps
// white-balance gains exact for colours the white-balance picker measured. No
// stage clips in linear light; values are clamped only when they are written.
//
// Stages, in order (uPhase 0 runs all of them, 1 all but the film stages,
// 2 the film stages alone on an intermediate picture in uTex):
//  1. Geometry (source pixels): lens model per colour channel (homography,
//     fisheye, profile and radial/tangential distortion, lateral CA), the creative
//     chromatic aberration and lens softness; noise reduction (edge-preserving,
//     luma and chroma apart) and the sharpening detail, all sized in source
//     pixels so a reduced preview and the full-size export agree.
//  2. Linear: white balance as channel gains (temp moves red against blue, tint
//     green against red and blue), lens vignetting, fringe removal.
//  3. Display-encoded, 0..255 scale: input black/white, per-channel levels,
//     master and per-channel gammas.
//  4. Linear + Oklab: zone gains (linear) and wheel colours (Oklab a/b, scaled
//     with lightness) weighted by zone masks from display-encoded luma; HSL bands
//     (hue rotation and chroma in Oklab LCh, so lightness holds; membership from
//     the HSL hue of the band table); split toning (Oklab); halation (linear,
//     thresholded glow); vignettes (exposure in linear, in the crop frame).
//  5. Display-encoded: curves through the 256-texel tables, user LUT and colour
//     match tables blended by their strengths, sharpening detail, grain and
//     scanlines (source-pixel sized, seeded by uGrainFrame).
//  6. The grade-wide mask blends the result with the ungraded picture.
//  7. Film (linear): exposure with toe and shoulder, colour matrix, halation,
//     print contrast, gamma, fade and saturation, print matrix; or the baked
//     spectral look (display-encoded table).
//  8. Clipping display: clipped highlights red, crushed shadows blue.
in vec2 vUV;
out vec4 fragColor;

uniform sampler2D uTex;
uniform sampler2D uCurve, uCurveR, uCurveG, uCurveB;
uniform sampler2D uMask;
uniform sampler3D uLUT3D, uFilmLUT, uMatchLUT;
uniform int uPhase;

uniform float uBlack, uWhite, uGamma, uTemp, uTint;
uniform vec2 uLevR, uLevG, uLevB;
uniform float uGammaR, uGammaG, uGammaB;
uniform float uShThresh, uHiThresh, uFeather;
uniform vec3 uZ[9];
uniform vec3 uHSL[8];
uniform vec3 uShadowTone, uHighTone;
uniform vec2 uZDir[9];               // Oklab a/b direction of each zone's hue
uniform vec2 uShadowDir, uHighDir;  // and of the split-tone hues
uniform float uLUTStrength;
uniform int uLUTActive;
uniform int uMaskActive, uMaskInvert;
uniform float uMaskOpacity;
uniform vec4 uCropR;
uniform vec2 uTexelSize;
uniform float uHighClip, uShadClip;

uniform int uVigN;
uniform vec4 uVigA[8], uVigB[8];
uniform vec2 uVigC[8];
uniform vec2 uVigTurn[8]; // cosine and sine of each vignette's angle

uniform int uMatchOn;
uniform float uMatchStr;
uniform float uGrainAmount, uGrainSizeUM, uGrainRough, uGrainScale, uGrainShadow, uGrainHigh, uScanlines, uGrainFrame;
uniform float uNRLuma, uNRChroma;
uniform float uHalation, uHalThresh, uHalSpread;
uniform vec3 uHalTint;
uniform float uChrAber, uLSAmount;
uniform float uSharpenAmt, uSharpenRadius, uSharpenThreshold;

uniform int uLensOn;
uniform vec2 uImgPx;
uniform float uLensR;
uniform mat3 uOut2Und;
uniform vec2 uOC;
uniform vec4 uProf;
uniform vec3 uK;
uniform vec2 uP;
uniform float uRLim;
uniform int uFish;
uniform float uFishF;
uniform int uTcaOn;
uniform vec3 uTcaR, uTcaB;
uniform int uLVigOn;
uniform vec3 uLVigP;
uniform vec2 uLVigM;
uniform vec4 uFringeP, uFringeG;
uniform int uEdgeBlack, uBicubic;

uniform int uFilmEnabled, uFilmToneOn, uFilmMatrixOn, uFilmHalOn, uFilmPrintOn;
uniform float uFilmExp, uFilmToe, uFilmShoulder;
uniform mat3 uColorMatrix;
uniform float uFilmHalIntensity, uFilmHalRadius;
uniform vec3 uFilmHalColor;
uniform float uFilmPrintContrast, uFilmPrintFade, uFilmPrintGamma, uFilmPrintSat;
uniform mat3 uFilmPrintMatrix;
uniform vec3 uFilmPrintFadeTint;
uniform int uFilmLutOn;
uniform float uFilmLutN;

// Stage switches: a program built for one grade leaves out the stages that
// grade does not use (the renderer builds such variants; the default keeps all).
#ifndef F_LENS
#define F_LENS 1
#endif
#ifndef F_FILTERS
#define F_FILTERS 1
#endif
#ifndef F_LINEAR
#define F_LINEAR 1
#endif
#ifndef F_LEVELS
#define F_LEVELS 1
#endif
#ifndef F_TONE
#define F_TONE 1
#endif
#ifndef F_COLOUR
#define F_COLOUR 1
#endif
#ifndef F_CURVES
#define F_CURVES 1
#endif
#ifndef F_TABLES
#define F_TABLES 1
#endif
#ifndef F_TEXTURE
#define F_TEXTURE 1
#endif
#ifndef F_MASK
#define F_MASK 1
#endif
#ifndef F_FILM
#define F_FILM 1
#endif
// Finer switches inside the tone and colour stages.
#ifndef F_ZONES
#define F_ZONES 1
#endif
#ifndef F_HSL
#define F_HSL 1
#endif
#ifndef F_SPLIT
#define F_SPLIT 1
#endif
#ifndef F_HALATION
#define F_HALATION 1
#endif
#ifndef F_VIGNETTE
#define F_VIGNETTE 8 // how many vignettes the program holds
#endif
#ifndef F_CHRABER
#define F_CHRABER 1
#endif
#ifndef F_SOFTNESS
#define F_SOFTNESS 1
#endif
#ifndef F_NR
#define F_NR 1
#endif
#ifndef F_FRINGE
#define F_FRINGE 1
#endif
#ifndef F_SHARPEN
#define F_SHARPEN 1
#endif
#ifndef F_GRAIN
#define F_GRAIN 1
#endif
#ifndef F_SCANLINES
#define F_SCANLINES 1
#endif
#ifndef F_FILMTONE
#define F_FILMTONE 1
#endif
#ifndef F_FILMHAL
#define F_FILMHAL 1
#endif
#ifndef F_FILMPRINT
#define F_FILMPRINT 1
#endif
#ifndef F_FILMMATRIX
#define F_FILMMATRIX 1
#endif
// 0: the parametric film only; 1: the baked spectral look only; 2: both, the
// look chosen at run time by uFilmLutOn.
#ifndef F_FILMLUT
#define F_FILMLUT 2
#endif
// The phase compiled in (0, 1 or 2), or -1 to take it from uPhase. A branch on
// a uniform does not skip its body on every GPU, so a deferred film step costs
// only its own stages when the phase is compiled in.
#ifndef F_PHASE
#define F_PHASE -1
#endif

const vec3 kLuma = vec3(0.2126, 0.7152, 0.0722);
const float kPi = 3.14159265358979;

// ---- transfer and colour spaces ----
vec3 toLinear(vec3 e) { return sign(e) * pow(abs(e), vec3(2.2)); }
vec3 toDisplay(vec3 l) { return sign(l) * pow(abs(l), vec3(1.0 / 2.2)); }
float spow(float x, float p) { return sign(x) * pow(abs(x), p); }
vec3 cbrt3(vec3 v) { return sign(v) * pow(abs(v), vec3(1.0 / 3.0)); }

vec3 linearToOklab(vec3 c) {
    vec3 lms = mat3(0.4122214708, 0.2119034982, 0.0883024619,
                    0.5363325363, 0.6806995451, 0.2817188376,
                    0.0514459929, 0.1073969566, 0.6299787005) * c;
    lms = cbrt3(lms);
    return mat3(0.2104542553, 1.9779984951, 0.0259040371,
                0.7936177850, -2.4285922050, 0.7827717662,
                -0.0040720468, 0.4505937099, -0.8086757660) * lms;
}
vec3 oklabToLinear(vec3 lab) {
    vec3 lms = mat3(1.0, 1.0, 1.0,
                    0.3963377774, -0.1055613458, -0.0894841775,
                    0.2158037573, -0.0638541728, -1.2914855480) * lab;
    lms = lms * lms * lms;
    return mat3(4.0767416621, -1.2684380046, -0.0041960863,
                -3.3077115913, 2.6097574011, -0.7034186147,
                0.2309699292, -0.3413193965, 1.7076147010) * lms;
}

// HSL/HSV hue in degrees (0 for greys) of display-encoded values.
float hueDegrees(vec3 c) {
    float mx = max(c.r, max(c.g, c.b)), mn = min(c.r, min(c.g, c.b)), d = mx - mn;
    if (d <= 1e-6) return 0.0;
    float h;
    if (mx == c.r) h = mod((c.g - c.b) / d, 6.0);
    else if (mx == c.g) h = (c.b - c.r) / d + 2.0;
    else h = (c.r - c.g) / d + 4.0;
    return h * 60.0;
}
// Fully saturated display colour of a hue in degrees.
vec3 hueColour(float hue) {
    float h = mod(hue, 360.0) / 60.0;
    return clamp(vec3(abs(h - 3.0) - 1.0, 2.0 - abs(h - 2.0), 2.0 - abs(h - 4.0)), 0.0, 1.0);
}
// ---- sampling ----
vec3 fetch(vec2 uv) { return texture(uTex, uv).rgb; }

// Cubic B-spline through four bilinear taps (sharper edges need no more taps).
vec3 fetchBicubic(vec2 uv) {
    vec2 size = vec2(textureSize(uTex, 0));
    vec2 p = uv * size - 0.5;
    vec2 f = fract(p);
    vec2 i = p - f;
    vec2 f2 = f * f, f3 = f2 * f;
    vec2 w0 = (1.0 - 3.0 * f + 3.0 * f2 - f3) / 6.0;
    vec2 w1 = (4.0 - 6.0 * f2 + 3.0 * f3) / 6.0;
    vec2 w2 = (1.0 + 3.0 * f + 3.0 * f2 - 3.0 * f3) / 6.0;
    vec2 w3 = f3 / 6.0;
    vec2 s0 = w0 + w1, s1 = w2 + w3;
    vec2 t0 = (i - 0.5 + w1 / s0) / size, t1 = (i + 1.5 + w3 / s1) / size;
    return (texture(uTex, vec2(t0.x, t0.y)).rgb * s0.x + texture(uTex, vec2(t1.x, t0.y)).rgb * s1.x) * s0.y +
           (texture(uTex, vec2(t0.x, t1.y)).rgb * s0.x + texture(uTex, vec2(t1.x, t1.y)).rgb * s1.x) * s1.y;
}

float fisheyeRadius(int kind, float angle) {
    if (kind == 1) return angle;
    if (kind == 2) return 2.0 * sin(angle * 0.5);
    if (kind == 3) return 2.0 * tan(angle * 0.5);
    return sin(min(angle, kPi * 0.5));
}

// Output picture point (0..1, y down) to source points of red, green and blue.
void lensMap(vec2 uv, out vec2 sr, out vec2 sg, out vec2 sb, out float radius) {
    vec2 c = (uv - 0.5) * uImgPx / uLensR;
    vec3 hp = uOut2Und * vec3(c, 1.0);
    vec2 p = hp.xy / (abs(hp.z) > 1e-9 ? hp.z : 1e-9) - uOC;
    float r = length(p);
    if (r > uRLim) { p *= uRLim / r; r = uRLim; }
    if (uFish != 0 && r > 1e-6) {
        float r2 = fisheyeRadius(uFish, atan(r / uFishF)) * uFishF;
        p *= r2 / r;
        r = r2;
    }
    p *= 1.0 + r * (uProf.x + r * (uProf.y + r * (uProf.z + r * uProf.w)));
    float q2 = dot(p, p);
    float k = 1.0 + q2 * (uK.x + q2 * (uK.y + q2 * uK.z));
    vec2 d = vec2(p.x * k + 2.0 * uP.x * p.x * p.y + uP.y * (q2 + 2.0 * p.x * p.x),
                  p.y * k + uP.x * (q2 + 2.0 * p.y * p.y) + 2.0 * uP.y * p.x * p.y);
    radius = length(d);
    vec2 dr = d, db = d;
    if (uTcaOn != 0) {
        dr *= uTcaR.x + radius * (uTcaR.y + radius * uTcaR.z);
        db *= uTcaB.x + radius * (uTcaB.y + radius * uTcaB.z);
    }
    vec2 toUv = uLensR / uImgPx;
    sr = (dr + uOC) * toUv + 0.5;
    sg = (d + uOC) * toUv + 0.5;
    sb = (db + uOC) * toUv + 0.5;
}

float outside(vec2 uv) { return (uv.x < 0.0 || uv.y < 0.0 || uv.x > 1.0 || uv.y > 1.0) ? 1.0 : 0.0; }

vec3 sampleChannels(vec2 sr, vec2 sg, vec2 sb) {
    if (sr == sg && sb == sg) return uBicubic != 0 ? fetchBicubic(sg) : fetch(sg);
    if (uBicubic != 0) return vec3(fetchBicubic(sr).r, fetchBicubic(sg).g, fetchBicubic(sb).b);
    return vec3(fetch(sr).r, fetch(sg).g, fetch(sb).b);
}

// ---- noise ----
float hash3(vec3 p) {
    p = fract(p * vec3(0.1031, 0.1030, 0.0973));
    p += dot(p, p.yzx + 33.33);
    return fract((p.x + p.y) * p.z);
}
// Value noise of unit cells, -1..1.
float valueNoise(vec2 p, float seed) {
    vec2 i = floor(p), f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    float a = hash3(vec3(i, seed)), b = hash3(vec3(i + vec2(1, 0), seed));
    float c = hash3(vec3(i + vec2(0, 1), seed)), d = hash3(vec3(i + vec2(1, 1), seed));
    return mix(mix(a, b, u.x), mix(c, d, u.x), u.y) * 2.0 - 1.0;
}

// ---- film ----
vec3 filmStages(vec3 e, vec2 uvIn) {
    if (uFilmEnabled == 0) return e;
    if (F_FILMLUT != 0) {
        if (uFilmLutOn == 2) return e; // the spectral look is still being baked
        if (uFilmLutOn == 1) {
            float n = uFilmLutN;
            return texture(uFilmLUT, clamp(e, 0.0, 1.0) * ((n - 1.0) / n) + 0.5 / n).rgb;
        }
        if (F_FILMLUT == 1) return e;
    }
    vec3 lin;
    if (F_FILMTONE != 0 && uFilmToneOn != 0) {
        // The exposed linear value max(exposure * e^2.2, 0) raised to 1/toe,
        // taken as one power of e: |exposure|^(1/toe) * e'^(2.2/toe), where e'
        // keeps only the values whose sign matches the exposure's.
        float toePower = 1.0 / max(uFilmToe, 0.05);
        vec3 exposed = max(e * sign(uFilmExp), 0.0);
        vec3 t = pow(abs(uFilmExp), toePower) * pow(exposed, vec3(2.2 * toePower));
        float w2 = max(uFilmShoulder * uFilmShoulder, 1e-4);
        lin = t * (1.0 + t / w2) / (1.0 + t);
    } else {
        lin = toLinear(e);
    }
    if (F_FILMMATRIX != 0 && uFilmMatrixOn != 0) lin = uColorMatrix * lin;
    if (F_FILMHAL != 0 && uFilmHalOn != 0 && uFilmHalIntensity > 0.0) {
        vec2 step = vec2(uFilmHalRadius, uFilmHalRadius * uImgPx.x / max(uImgPx.y, 1.0));
        float glow = 0.0;
        for (int i = 0; i < 6; ++i) {
            float a = float(i) * kPi / 3.0;
            vec3 c = texture(uTex, uvIn + vec2(cos(a), sin(a)) * step).rgb;
            float y = dot(c * c, kLuma);
            glow += max(y - 0.6, 0.0);
        }
        lin += uFilmHalIntensity * (glow / 6.0) * uFilmHalColor;
    }
    if (F_FILMPRINT != 0 && uFilmPrintOn != 0) {
        lin = max(lin, 0.0);
        // Contrast about mid grey, then the print gamma, as one power:
        // (0.18 x^c)^g = 0.18^g x^(c g).
        lin = pow(0.18, uFilmPrintGamma) * pow(lin / 0.18 + 1e-6, vec3(uFilmPrintContrast * uFilmPrintGamma));
        float y = dot(lin, kLuma);
        lin = y + (lin - y) * uFilmPrintSat;
        lin = uFilmPrintMatrix * lin;
        lin = lin * (1.0 - uFilmPrintFade) + uFilmPrintFade * uFilmPrintFadeTint;
    }
    return toDisplay(lin);
}

// ---- curves ----
float curveLookup(sampler2D table, float x) {
    float c = clamp(x, 0.0, 1.0);
    return texture(table, vec2(c * (255.0 / 256.0) + 0.5 / 256.0, 0.5)).r + (x - c);
}

vec3 lut3(sampler3D table, vec3 e) {
    float n = float(textureSize(table, 0).x);
    return texture(table, clamp(e, 0.0, 1.0) * ((n - 1.0) / n) + 0.5 / n).rgb;
}

// Stages 1 to 6 at a picture point (coordinates rows top first).
vec3 gradeBeforeFilm(vec2 uv) {
    vec2 px = uTexelSize;

    // 1. Geometry and neighbourhood filters.
    vec2 sr = uv, sg = uv, sb = uv;
    float lensRadius = length((uv - 0.5) * uImgPx) / max(uLensR, 1.0);
    bool edge = false;
    if (F_LENS != 0 && uLensOn != 0) {
        lensMap(uv, sr, sg, sb, lensRadius);
        edge = uEdgeBlack != 0 && outside(sg) > 0.5;
    }
    if (F_FILTERS != 0 && F_CHRABER != 0 && uChrAber > 0.0) {
        float s = uChrAber * 0.004;
        sr = 0.5 + (sr - 0.5) * (1.0 + s);
        sb = 0.5 + (sb - 0.5) * (1.0 - s);
    }
    // Only the lens and chromatic aberration move the channels apart.
    vec3 e = F_LENS != 0 || (F_FILTERS != 0 && F_CHRABER != 0) ? sampleChannels(sr, sg, sb) : fetch(uv);
    vec3 plain = F_MASK != 0 ? fetch(uv) : e;
    if (F_FILTERS != 0 && F_SOFTNESS != 0 && uLSAmount > 0.0) {
        float r2 = dot(uv - 0.5, uv - 0.5) * 2.0;
        vec2 o = px * (uLSAmount * 4.0 * r2);
        vec3 blur = (fetch(sg + vec2(o.x, 0)) + fetch(sg - vec2(o.x, 0)) + fetch(sg + vec2(0, o.y)) +
                     fetch(sg - vec2(0, o.y))) * 0.25;
        e = mix(e, blur, min(1.0, uLSAmount * r2 * 2.0));
    }
    if (F_FILTERS != 0 && F_NR != 0 && (uNRLuma > 0.0 || uNRChroma > 0.0)) {
        // Edge-preserving luma average over 3 x 3 taps; chroma averaged wider.
        float y0 = dot(e, kLuma);
        float sigma = 0.01 + 0.12 * uNRLuma;
        float ySum = 0.0, wSum = 0.0;
        for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i) {
                float y = dot(fetch(sg + vec2(i, j) * px * 1.5), kLuma);
                float w = exp(-((y - y0) * (y - y0)) / (2.0 * sigma * sigma));
                ySum += y * w;
                wSum += w;
            }
        vec3 cSum = e - y0;
        for (int i = 0; i < 4; ++i) {
            vec2 o = vec2(i == 0 ? 3.0 : (i == 1 ? -3.0 : 0.0), i == 2 ? 3.0 : (i == 3 ? -3.0 : 0.0)) * px;
            vec3 c = fetch(sg + o);
            cSum += c - dot(c, kLuma);
        }
        float y = mix(y0, ySum / wSum, clamp(uNRLuma, 0.0, 1.0));
        vec3 chroma = mix(e - y0, cSum / 5.0, clamp(uNRChroma, 0.0, 1.0));
        e = y + chroma;
    }
    float detail = 0.0;
    if (F_TEXTURE != 0 && F_SHARPEN != 0 && uSharpenAmt > 0.0) {
        vec2 o = px * max(uSharpenRadius, 0.1);
        float blur = (dot(fetch(sg + vec2(o.x, 0)), kLuma) + dot(fetch(sg - vec2(o.x, 0)), kLuma) +
                      dot(fetch(sg + vec2(0, o.y)), kLuma) + dot(fetch(sg - vec2(0, o.y)), kLuma)) * 0.125 +
                     (dot(fetch(sg + o), kLuma) + dot(fetch(sg - o), kLuma) + dot(fetch(sg + vec2(o.x, -o.y)), kLuma) +
                      dot(fetch(sg + vec2(-o.x, o.y)), kLuma)) * 0.0625 + dot(fetch(sg), kLuma) * 0.25;
        float d = dot(fetch(sg), kLuma) - blur;
        float t = uSharpenThreshold / 255.0;
        detail = d * smoothstep(t, t * 2.0 + 1e-4, abs(d)) * (uSharpenAmt / 100.0) * 2.0;
    }

    // 2. Linear light: white balance, lens vignetting, fringes.
    vec3 lin;
    if (F_LINEAR != 0) {
    lin = toLinear(e);
    if (uTemp != 0.0 || uTint != 0.0) {
        float rb = 1.0 + 0.005 * uTint;
        vec3 gains = vec3(rb + uTemp / 100.0, 1.0 - 0.004 * uTint, rb - uTemp / 100.0);
        lin *= toLinear(max(gains, 0.0));
    }
    if (F_LENS != 0 && uLVigOn != 0) {
        float r2 = lensRadius * lensRadius;
        float fall = 1.0 + r2 * (uLVigP.x + r2 * (uLVigP.y + r2 * uLVigP.z));
        lin /= max(fall, 0.05);
        lin *= 1.0 + uLVigM.x * pow(lensRadius, uLVigM.y);
    }
    if (F_FRINGE != 0 && (uFringeP.x > 0.0 || uFringeG.x > 0.0)) {
        float h = hueDegrees(e);
        float contrast = abs(dot(fetch(sg + vec2(px.x, 0)) - fetch(sg - vec2(px.x, 0)), kLuma)) +
                         abs(dot(fetch(sg + vec2(0, px.y)) - fetch(sg - vec2(0, px.y)), kLuma));
        float edgeW = smoothstep(0.03, 0.15, contrast);
        float wP = uFringeP.x * step(uFringeP.y, h) * step(h, uFringeP.z);
        float wG = uFringeG.x * step(uFringeG.y, h) * step(h, uFringeG.z);
        float y = dot(lin, kLuma);
        lin = mix(lin, vec3(y), clamp((wP + wG) * edgeW, 0.0, 1.0));
    }

    e = toDisplay(lin);
    }

    // 3. Levels on the 0..255 scale of display-encoded values.
    if (F_LEVELS != 0) {
    e = (e * 255.0 - uBlack) / max(uWhite - uBlack, 1e-3);
    e.r = (e.r * 255.0 - uLevR.x) / max(uLevR.y - uLevR.x, 1e-3);
    e.g = (e.g * 255.0 - uLevG.x) / max(uLevG.y - uLevG.x, 1e-3);
    e.b = (e.b * 255.0 - uLevB.x) / max(uLevB.y - uLevB.x, 1e-3);
    if (uGamma != 1.0) e = sign(e) * pow(abs(e), vec3(1.0 / max(uGamma, 0.01)));
    e = vec3(spow(e.r, 1.0 / max(uGammaR, 0.01)), spow(e.g, 1.0 / max(uGammaG, 0.01)),
             spow(e.b, 1.0 / max(uGammaB, 0.01)));
    }

    // 4. Zones, HSL, split toning, halation, vignettes.
    if (F_TONE != 0) {
    lin = toLinear(e);
    vec2 wheel = vec2(0.0);
    bool wheelColour = false;
    if (F_ZONES != 0) {
    float Y = dot(e, kLuma) * 255.0;
    float f = max(uFeather, 0.5);
    float ws = 1.0 - smoothstep(uShThresh - f, uShThresh + f, Y);
    float wh = smoothstep(uHiThresh - f, uHiThresh + f, Y);
    float wm = clamp(1.0 - ws - wh, 0.0, 1.0);
    float gain = 0.0;
    for (int range = 0; range < 3; ++range) {
        float lo = range == 0 ? 0.0 : (range == 1 ? uShThresh : uHiThresh);
        float hi = range == 0 ? uShThresh : (range == 1 ? uHiThresh : 255.0);
        float t = clamp((Y - lo) / max(hi - lo, 1.0), 0.0, 1.0);
        float rw = range == 0 ? ws : (range == 1 ? wm : wh);
        vec3 sub = vec3((1.0 - t) * (1.0 - t), 2.0 * t * (1.0 - t), t * t);
        for (int k = 0; k < 3; ++k) {
            vec3 z = uZ[range * 3 + k];
            float w = rw * sub[k];
            gain += w * z.z;
            if (z.y != 0.0) {
                wheel += w * z.y * 0.1 * uZDir[range * 3 + k];
                wheelColour = true;
            }
        }
    }
    float total = max(ws + wm + wh, 1e-4);
    gain /= total;
    wheel /= total;
    lin *= gain;
    }

    bool hslOn = false;
    if (F_HSL != 0)
        for (int b = 0; b < 8; ++b) hslOn = hslOn || uHSL[b] != vec3(0.0);
    bool splitOn = F_SPLIT != 0 && (uShadowTone.y > 0.0 || uHighTone.y > 0.0);
    if (F_COLOUR != 0 && (wheelColour || hslOn || splitOn)) {
        vec3 lab = linearToOklab(lin);
        float L = max(lab.x, 0.0);
        lab.yz += wheel * L;
        if (hslOn) {
            float C = length(lab.yz);
            float hue = hueDegrees(e);
            float member = smoothstep(0.0, 0.06, C);
            float centres[8] = float[8](0.0, 25.0, 55.0, 120.0, 185.0, 225.0, 290.0, 360.0);
            vec3 shift = uHSL[7] * member; // the custom band reaches every colour
            for (int b = 0; b < 7; ++b) {
                float c0 = centres[b], c1 = centres[b + 1];
                if (hue >= c0 && hue < c1) {
                    float t = smoothstep(0.0, 1.0, (hue - c0) / (c1 - c0));
                    shift += (uHSL[b] * (1.0 - t) + uHSL[b == 6 ? 0 : b + 1] * t) * member;
                }
            }
            float a = radians(shift.x);
            lab.yz = mat2(cos(a), sin(a), -sin(a), cos(a)) * lab.yz;
            lab.yz *= max(1.0 + shift.y, 0.0);
            lab.x *= exp2(shift.z);
        }
        if (splitOn) {
            float Ls = clamp(lab.x, 0.0, 1.0);
            float ms = 6.75 * Ls * (1.0 - Ls) * (1.0 - Ls);
            float mh = 6.75 * Ls * Ls * (1.0 - Ls);
            lab.yz += uShadowDir * uShadowTone.y * 0.12 * ms * 2.0 * uShadowTone.z;
            lab.yz += uHighDir * uHighTone.y * 0.12 * mh * 2.0 * uHighTone.z;
        }
        lin = oklabToLinear(lab);
    }
    if (F_HALATION != 0 && uHalation > 0.0) {
        // Light above the threshold, spread over two rings of source pixels;
        // squares stand in for the transfer curve, which is plenty for a glow.
        float thr = uHalThresh * uHalThresh;
        vec3 glow = vec3(0.0);
        for (int ring = 1; ring <= 2; ++ring) {
            float rad = uHalSpread * float(ring) * 0.5;
            for (int i = 0; i < 6; ++i) {
                float a = (float(i) + 0.5 * float(ring)) * kPi / 3.0;
                vec3 c = fetch(sg + vec2(cos(a), sin(a)) * rad * px);
                glow += max(c * c - thr, 0.0) / float(ring);
            }
        }
        lin += uHalation * 2.0 * (glow / 9.0) * uHalTint;
    }
    if (F_VIGNETTE != 0 && uVigN > 0) {
        vec2 q = (uv - uCropR.xy) / uCropR.zw;
        float aspect = (uCropR.z * uImgPx.x) / max(uCropR.w * uImgPx.y, 1.0);
        for (int i = 0; i < F_VIGNETTE; ++i) {
            if (i >= uVigN) break;
            vec4 A = uVigA[i], B = uVigB[i];
            vec2 d = q - B.yz;
            d.x *= mix(1.0, aspect, A.w);
            float ca = uVigTurn[i].x, sa = uVigTurn[i].y;
            d = mat2(ca, -sa, sa, ca) * d;
            d /= max(uVigC[i], vec2(0.01));
            float r = length(d) * 2.0;
            float start = mix(0.3, 1.5, A.y);
            float width = max(A.z, 0.01) * 1.2;
            float m = smoothstep(start - width * 0.5, start + width * 0.5, r);
            // A positive strength darkens, a negative one lightens; while
            // darkening, "highlights" keeps bright parts from being pulled down.
            float keep = A.x > 0.0 ? A.x * (1.0 - B.x * smoothstep(0.4, 1.0, dot(lin, kLuma))) : A.x;
            lin *= exp2(-2.0 * keep * m);
        }
    }

    e = toDisplay(lin);
    }

    // 5. Display-encoded finishing: curves, LUT, match, detail, grain.
    if (F_CURVES != 0) {
        e = vec3(curveLookup(uCurve, e.r), curveLookup(uCurve, e.g), curveLookup(uCurve, e.b));
        e = vec3(curveLookup(uCurveR, e.r), curveLookup(uCurveG, e.g), curveLookup(uCurveB, e.b));
    }
    if (F_TABLES != 0 && uLUTActive != 0) e = mix(e, lut3(uLUT3D, e), uLUTStrength);
    if (F_TABLES != 0 && uMatchOn != 0) e = mix(e, lut3(uMatchLUT, e), uMatchStr);
    e += detail;
    if (F_TEXTURE != 0 && F_GRAIN != 0 && uGrainAmount > 0.0) {
        // Grain cells in source pixels: the grain size on a 36 mm wide frame.
        float cell = max(uGrainSizeUM / 36000.0 * uImgPx.x * uGrainScale, 0.35);
        vec2 p = uv * uImgPx / cell;
        float seed = floor(uGrainFrame) * 1.618 + 0.5;
        float n = valueNoise(p, seed) * 0.75 + valueNoise(p * 2.03 + 17.0, seed) * 0.35;
        n = mix(n, hash3(vec3(floor(uv * uImgPx), seed)) * 2.0 - 1.0, uGrainRough * 0.5);
        float y = clamp(dot(e, kLuma), 0.0, 1.0);
        float w = y < 0.5 ? 1.0 - pow(1.0 - 2.0 * y, max(uGrainShadow, 0.01))
                          : 1.0 - pow(2.0 * y - 1.0, max(uGrainHigh, 0.01));
        e += uGrainAmount * 0.12 * n * w;
    }
    if (F_TEXTURE != 0 && F_SCANLINES != 0 && uScanlines > 0.0) {
        float period = max(2.0, uImgPx.y / 540.0);
        float line = 0.5 + 0.5 * cos(2.0 * kPi * uv.y * uImgPx.y / period);
        e *= 1.0 - uScanlines * 0.35 * line;
    }

    // 6. The grade-wide mask limits the whole grade.
    if (F_MASK != 0 && uMaskActive != 0) {
        float m = texture(uMask, uv).r;
        if (uMaskInvert != 0) m = 1.0 - m;
        e = mix(plain, e, clamp(m * uMaskOpacity, 0.0, 1.0));
    }
    if (edge) e = vec3(0.0);
    return e;
}

void main() {
    // Phase 2 takes the intermediate picture as it lies; the film stages are
    // written once, so that a program runs them once for every phase.
    int phase = F_PHASE >= 0 ? F_PHASE : uPhase;
    bool filmAlone = F_FILM != 0 && phase == 2;
    vec2 uv = filmAlone ? vUV : vec2(vUV.x, 1.0 - vUV.y); // picture coordinates, rows top first
    vec3 e = filmAlone ? texture(uTex, vUV).rgb : gradeBeforeFilm(uv);

    // 7. Film, then 8. the clipping display.
    if (F_FILM != 0 && phase != 1) e = filmStages(e, uv);
    if (!filmAlone) {
        if (uHighClip > 0.5 && max(e.r, max(e.g, e.b)) > 254.5 / 255.0) e = vec3(1.0, 0.0, 0.0);
        if (uShadClip > 0.5 && min(e.r, min(e.g, e.b)) < 0.5 / 255.0) e = vec3(0.0, 0.0, 1.0);
    }
    fragColor = vec4(clamp(e, 0.0, 1.0), 1.0);
}
