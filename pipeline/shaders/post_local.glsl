// One mask's local adjustment. The mask is up to eight parts combined in order
// (add by maximum, subtract, intersect) exactly as the processor raster does;
// the adjustments run on the picture so far and are blended in by the mask's
// coverage. With uOverlay the coverage is shown instead (uOvMode 0..4).
uniform sampler2D uOrig;        // ungraded picture, rows top first
uniform sampler2D uDepth;       // depth map, rows top first
uniform sampler2DArray uBrush;  // painted bitmaps, one layer a part
uniform int uHasDepth;
uniform int uOverlay, uOvMode;
uniform vec3 uOvCol;
uniform float uOvAmt;

uniform int uN, uMInv;
uniform int uType[8], uOp[8], uInv[8], uSrc[8];
uniform float uAmt[8];
uniform vec4 uA[8], uB[8], uR0[8], uR1[8], uR2[8];
uniform mat3 uBW[8];

uniform float uExp, uCon, uHi, uSh, uWh, uBl, uTemp, uTint, uHue;
uniform float uSat, uVib, uCla, uTxt, uDeh, uShp, uNoi;
uniform vec3 uWash;
uniform float uWashAmt;

float hueSixths(vec3 c) {
    float mx = max(c.r, max(c.g, c.b)), mn = min(c.r, min(c.g, c.b)), d = mx - mn;
    if (d <= 1e-5) return 0.0;
    if (mx == c.r) return mod((c.g - c.b) / d + 6.0, 6.0);
    if (mx == c.g) return (c.b - c.r) / d + 2.0;
    return (c.r - c.g) / d + 4.0;
}

float partValue(int kind, int s, vec2 fuv, float aspect, vec2 puv, vec3 current) {
    if (kind == 0) { // linear gradient
        vec4 a = uA[s];
        float ex = (a.z - a.x) * aspect, ey = a.w - a.y;
        float t = ((fuv.x - a.x) * aspect * ex + (fuv.y - a.y) * ey) / max(1e-8, ex * ex + ey * ey);
        return 1.0 - ramp(t);
    }
    if (kind == 1) { // radial gradient
        vec4 a = uA[s], b = uB[s];
        float dx = (fuv.x - a.x) * aspect, dy = fuv.y - a.y;
        float c = cos(b.x), sn = sin(b.x);
        float r = length(vec2((dx * c + dy * sn) / a.z, (dy * c - dx * sn) / a.w));
        float inner = 1.0 - clamp(b.y, 0.001, 1.0);
        float v = 1.0 - ramp((r - inner) / (1.0 - inner));
        return b.z > 0.5 ? v : 1.0 - v;
    }
    if (kind == 2) { // brush (and sky): the bitmap through the inverse warp
        vec3 q = uBW[s] * vec3(puv, 1.0);
        if (abs(q.z) < 1e-12) return 0.0;
        vec2 xy = q.xy / q.z;
        if (any(lessThan(xy, vec2(0.0))) || any(greaterThan(xy, vec2(1.0)))) return 0.0;
        return texture(uBrush, vec3(xy, uB[s].w)).r;
    }
    vec3 sampleColour = uSrc[s] == 1 ? texture(uOrig, puv).rgb : current;
    float L = luma(clamp(sampleColour, 0.0, 1.0));
    if (kind == 3) { // luminance range
        vec4 r = uR0[s];
        return sstep(r.x - max(1e-4, r.z), r.x, L) * (1.0 - sstep(r.y, r.y + max(1e-4, r.w), L));
    }
    if (kind == 4) { // colour range
        vec3 c = clamp(sampleColour, 0.0, 1.0);
        float mx = max(c.r, max(c.g, c.b)), mn = min(c.r, min(c.g, c.b));
        float sat = mx > 0.0 ? (mx - mn) / mx : 0.0;
        sat *= sstep(0.0, 0.08, mx);
        float delta = abs(mod(60.0 * hueSixths(c) - uR0[s].x + 540.0, 360.0) - 180.0);
        float hueTerm = 1.0 - sstep(uR0[s].y * 0.5, uR0[s].y * 0.5 + max(0.01, uR0[s].z), delta);
        float sg = max(1e-4, uR1[s].z);
        float satTerm = sstep(uR1[s].x - sg, uR1[s].x, sat) * (1.0 - sstep(uR1[s].y, uR1[s].y + sg, sat));
        float lg = max(1e-4, uR2[s].z);
        float lumTerm = sstep(uR2[s].x - lg, uR2[s].x, L) * (1.0 - sstep(uR2[s].y, uR2[s].y + lg, L));
        return hueTerm * satTerm * lumTerm;
    }
    if (kind == 5) { // depth range
        if (uHasDepth == 0) return 0.0;
        float d = texture(uDepth, puv).r;
        vec4 r = uR0[s];
        float soft = max(1e-4, r.z);
        return sstep(r.x - soft, r.x, d) * (1.0 - sstep(r.y, r.y + soft, d));
    }
    if (kind == 6) return 1.0;
    return 0.0;
}

// The part count and each part's kind compiled in (MASK_N >= 0), or -1 to
// read uN and uType. A branch on a uniform does not skip its body on every
// GPU, so only compiled kinds spare a pixel the other kinds' work.
#ifndef MASK_N
#define MASK_N -1
#define MASK_K0 uType[0]
#define MASK_K1 uType[1]
#define MASK_K2 uType[2]
#define MASK_K3 uType[3]
#define MASK_K4 uType[4]
#define MASK_K5 uType[5]
#define MASK_K6 uType[6]
#define MASK_K7 uType[7]
#endif

float combinePart(float m, int kind, int s, vec2 fuv, float aspect, vec2 puv, vec3 current) {
    if (s == 0 && uOp[0] != 0) m = 1.0;
    float v = partValue(kind, s, fuv, aspect, puv, current);
    if (uInv[s] != 0) v = 1.0 - v;
    v = clamp(v * uAmt[s], 0.0, 1.0);
    if (uOp[s] == 0) return max(m, v);
    if (uOp[s] == 1) return m * (1.0 - v);
    return m * v;
}

float maskCoverage(vec3 current) {
    vec2 fuv = frameUV(), puv = pictureUV();
    float aspect = frameAspect();
    int n = MASK_N >= 0 ? MASK_N : uN;
    float m = 0.0;
    if (n > 0) m = combinePart(m, MASK_K0, 0, fuv, aspect, puv, current);
    if (n > 1) m = combinePart(m, MASK_K1, 1, fuv, aspect, puv, current);
    if (n > 2) m = combinePart(m, MASK_K2, 2, fuv, aspect, puv, current);
    if (n > 3) m = combinePart(m, MASK_K3, 3, fuv, aspect, puv, current);
    if (n > 4) m = combinePart(m, MASK_K4, 4, fuv, aspect, puv, current);
    if (n > 5) m = combinePart(m, MASK_K5, 5, fuv, aspect, puv, current);
    if (n > 6) m = combinePart(m, MASK_K6, 6, fuv, aspect, puv, current);
    if (n > 7) m = combinePart(m, MASK_K7, 7, fuv, aspect, puv, current);
    m = clamp(m, 0.0, 1.0);
    return uMInv != 0 ? 1.0 - m : m;
}

vec3 adjust(vec3 e) {
    // Detail terms from the input's mipmaps: fine (texture, sharpness, noise) and broad (clarity, dehaze).
    vec3 fine = textureLod(uIn, vUV, 1.5).rgb;
    vec3 broad = textureLod(uIn, vUV, 4.5).rgb;
    if (uNoi > 0.0) {
        float edge = 1.0 - smoothstep(0.02, 0.12, length(e - fine));
        e = mix(e, fine, uNoi * edge);
    }
    e += (e - fine) * (uShp + uTxt * 0.6);
    if (uDeh != 0.0) {
        float haze = min(broad.r, min(broad.g, broad.b));
        float k = uDeh * 0.6 * haze;
        e = (e - k) / max(1.0 - k, 0.2);
    }

    vec3 lin = max(toLinear(e), vec3(0.0)) * exp2(uExp);
    if (uTemp != 0.0 || uTint != 0.0) { // the main pass's white balance, temp and tint / 100
        float rb = 1.0 + 0.5 * uTint;
        vec3 gains = vec3(rb + uTemp, 1.0 - 0.4 * uTint, rb - uTemp);
        lin *= toLinear(max(gains, 0.0));
    }

    vec3 lab = linearToOklab(lin);
    float L = lab.x;
    float Lb = linearToOklab(max(toLinear(broad), vec3(0.0)) * exp2(uExp)).x;
    float hiW = smoothstep(0.45, 1.0, L), shW = 1.0 - smoothstep(0.0, 0.55, L);
    float whW = smoothstep(0.7, 1.05, L), blW = 1.0 - smoothstep(0.0, 0.3, L);
    L += 0.25 * uHi * hiW * (uHi < 0.0 ? L : 1.0 - L) * 2.0;
    L += 0.25 * uSh * shW * (uSh > 0.0 ? 1.0 - L : L) * 2.0;
    L += 0.15 * uWh * whW + 0.15 * uBl * blW;
    L += (L - Lb) * uCla * (1.0 - abs(L - 0.5) * 1.2);
    L = 0.5 + (L - 0.5) * max(1.0 + uCon, 0.0);
    lab.x = L;

    float C = length(lab.yz);
    if (uHue != 0.0) {
        float a = radians(uHue);
        lab.yz = mat2(cos(a), sin(a), -sin(a), cos(a)) * lab.yz;
    }
    float vib = 1.0 + uVib * (1.0 - clamp(C / 0.25, 0.0, 1.0));
    lab.yz *= max((1.0 + uSat) * vib, 0.0);
    if (uDeh > 0.0) lab.yz *= 1.0 + 0.3 * uDeh;
    if (uWashAmt > 0.0) {
        vec3 washLab = linearToOklab(toLinear(uWash));
        vec2 dir = washLab.yz / max(length(washLab.yz), 1e-6);
        lab.yz = mix(lab.yz, dir * max(length(lab.yz), 0.12 * clamp(lab.x, 0.0, 1.0)), uWashAmt);
    }
    return toDisplay(max(oklabToLinear(lab), vec3(0.0)));
}

void main() {
    vec4 src = texture(uIn, vUV);
    float m = maskCoverage(src.rgb);
    vec3 result = m > 0.0 ? mix(src.rgb, adjust(src.rgb), m) : src.rgb;
    if (uOverlay != 0) {
        if (uOvMode == 0) result = mix(result, uOvCol, m * uOvAmt);
        else if (uOvMode == 1) result = mix(vec3(luma(result)), uOvCol, m * uOvAmt);
        else if (uOvMode == 2) result *= m;
        else if (uOvMode == 3) result = mix(vec3(1.0), result, m);
        else result = vec3(m);
    }
    fragColor = vec4(clamp(result, 0.0, 1.0), src.a);
}
