// Lens flare. Each placed light gives a glow, a starburst of rays from the
// aperture's blades, a halo ring, a chain of aperture-shaped ghosts along the
// axis from the light through the frame's centre (the colours split slightly,
// as the coatings do) and an anamorphic streak. "From image" builds the same
// ghosts, halo and streak from the picture's own highlights. Light adds in
// linear light and is screened or added over the picture.
uniform int uSource, uFromImg, uBlend, uBlades, uGhostN;
uniform int uLN;
uniform vec2 uLPos[8];
uniform float uLI[8];
uniform vec3 uLCol[8];
uniform vec4 uLAmt[8]; // size, star, ghosts, streak
uniform float uGlow, uRays, uRayLen, uRayRot, uHalo, uHaloR, uHaloW;
uniform float uGhosts, uGSpread, uGSize, uGChroma, uAperture, uDim;
uniform vec3 uStreakCol;
uniform float uStreak, uStreakLen, uStreakThick;
uniform float uIThr, uIGhosts, uIHalo, uIStreak, uIStar;

// The parts compiled in (0 or 1 each); the general program holds them all and
// follows uSource, uFromImg and uIStar. A branch on a uniform does not skip
// its body on every GPU, and the picture's flare reads the picture some
// ninety times a pixel.
#ifndef FLARE_LIGHTS
#define FLARE_LIGHTS 1
#endif
#ifndef FLARE_FROM_IMAGE
#define FLARE_FROM_IMAGE 1
#endif
#ifndef FLARE_STAR
#define FLARE_STAR 1
#endif

// Distance-like value of a regular polygon of n blades (1 on its edge).
float aperture(vec2 p, float radius) {
    float n = float(uBlades);
    float a = atan(p.y, p.x) + radians(uRayRot);
    float seg = 2.0 * PI / n;
    float polygon = cos(seg * 0.5) / cos(mod(a, seg) - seg * 0.5);
    float roundness = clamp(uAperture, 0.0, 1.0);
    return length(p) / (radius * mix(polygon, 1.0, roundness * 0.5));
}

vec3 lightFlare(int i, vec2 q, float aspect) {
    vec2 lp = vec2(uLPos[i].x * aspect, uLPos[i].y);
    vec2 centre = vec2(0.5 * aspect, 0.5);
    vec3 col = toLinear(uLCol[i]) * uLI[i];
    vec4 amt = uLAmt[i];
    vec2 d = q - lp;
    float r = length(d);
    vec3 sum = vec3(0.0);
    // glow
    float g = max(uGlow * amt.x, 1e-4);
    sum += col * (exp(-r * r / (g * g)) + 0.15 * exp(-r / (g * 2.5)));
    // starburst
    float ang = atan(d.y, d.x) + radians(uRayRot);
    float spikes = pow(abs(cos(ang * float(uBlades) * 0.5)), 60.0);
    float len = max(uRayLen, 1e-3);
    sum += col * uRays * amt.y * spikes * exp(-r / (len * 0.35)) * 0.8;
    // halo ring
    float ring = exp(-pow((r - uHaloR) / max(uHaloW, 1e-3), 2.0));
    vec3 rainbow = 0.6 + 0.4 * cos(6.2831 * (r / max(uHaloR, 1e-3)) + vec3(0.0, 2.1, 4.2));
    sum += col * uHalo * ring * rainbow * 0.25;
    // ghosts along the axis through the centre
    vec2 axis = centre - lp;
    for (int k = 0; k < 12; ++k) {
        if (k >= uGhostN) break;
        float t = (float(k) + 1.0) / float(uGhostN) * 2.0 * uGSpread;
        float sz = uGSize * (0.4 + 1.2 * fract(sin(float(k) * 12.9898) * 43758.5453));
        vec3 ghost;
        for (int c = 0; c < 3; ++c) {
            float shift = 1.0 + (float(c) - 1.0) * 0.04 * uGChroma;
            vec2 gp = lp + axis * t * shift;
            float e = aperture(q - gp, max(sz, 1e-3));
            ghost[c] = (1.0 - smoothstep(0.85, 1.0, e)) * (0.35 + 0.65 * smoothstep(0.2, 1.0, e));
        }
        vec3 tint = 0.55 + 0.45 * cos(float(k) * 1.7 + vec3(0.0, 2.0, 4.0));
        sum += col * ghost * tint * uGhosts * amt.z * 0.18;
    }
    // anamorphic streak
    float thick = max(uStreakThick, 1e-4);
    float streak = exp(-abs(d.y) / thick) * exp(-abs(d.x) / max(uStreakLen * 0.5, 1e-3));
    sum += toLinear(uStreakCol) * uLI[i] * uStreak * amt.w * streak;
    // lights outside the frame dim towards uDim
    bool outside = any(lessThan(uLPos[i], vec2(0.0))) || any(greaterThan(uLPos[i], vec2(1.0)));
    return outside ? sum * uDim : sum;
}

vec3 imageFlare(vec2 uv) {
    vec3 sum = vec3(0.0);
    vec2 toCentre = vec2(0.5) - uv;
    for (int k = 0; k < 12; ++k) {
        if (k >= uGhostN) break;
        vec2 p = uv + toCentre * (2.0 * (float(k) + 1.0) / float(uGhostN + 1)) * uGSpread;
        vec3 c = max(textureLod(uIn, p, 3.0).rgb - uIThr, 0.0);
        float fall = 1.0 - smoothstep(0.0, 0.75, length(vec2(0.5) - p));
        sum += toLinear(c) * fall * uIGhosts;
    }
    vec2 haloVec = normalize(toCentre + 1e-6) * uHaloR;
    vec3 halo = max(textureLod(uIn, uv + haloVec, 4.0).rgb - uIThr, 0.0);
    sum += toLinear(halo) * uIHalo * (1.0 - smoothstep(0.0, 0.7, length(vec2(0.5) - uv - haloVec)));
    vec3 streak = vec3(0.0);
    for (int k = -6; k <= 6; ++k) {
        vec2 p = uv + vec2(float(k) / 6.0 * uStreakLen * 0.25, 0.0);
        streak += max(textureLod(uIn, p, 2.0).rgb - uIThr, 0.0) / 13.0;
    }
    sum += toLinear(streak) * uIStreak * toLinear(uStreakCol) * 2.0;
    if (FLARE_STAR != 0 && uIStar > 0.0) {
        vec3 bright = max(textureLod(uIn, uv, 1.0).rgb - uIThr, 0.0);
        vec3 star = vec3(0.0);
        for (int b = 0; b < 16; ++b) {
            if (b >= uBlades) break;
            float a = 2.0 * PI * float(b) / float(uBlades) + radians(uRayRot);
            for (int s = 1; s <= 4; ++s)
                star += max(textureLod(uIn, uv + vec2(cos(a), sin(a)) * float(s) * 0.01 * uRayLen, 1.0).rgb - uIThr, 0.0) / float(s);
        }
        sum += toLinear(star + bright) * uIStar * 0.25;
    }
    return sum;
}

void main() {
    vec4 src = texture(uIn, vUV);
    vec2 fuv = frameUV();
    float aspect = frameAspect();
    vec2 q = vec2(fuv.x * aspect, fuv.y);
    vec3 light = vec3(0.0);
    if (FLARE_LIGHTS != 0 && uSource != 0)
        for (int i = 0; i < 8; ++i) {
            if (i >= uLN) break;
            light += lightFlare(i, q, aspect);
        }
    if (FLARE_FROM_IMAGE != 0 && uFromImg != 0) light += imageFlare(vUV);
    vec3 add = toDisplay(max(light, vec3(0.0)));
    vec3 result = uBlend == 1 ? toDisplay(toLinear(src.rgb) + light) : 1.0 - (1.0 - src.rgb) * (1.0 - clamp(add, 0.0, 1.0));
    fragColor = vec4(clamp(result, 0.0, 1.0), src.a);
}
