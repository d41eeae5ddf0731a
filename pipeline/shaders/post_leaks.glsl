// Light leak: up to four generators of soft light that spills onto the film,
// each a warm-to-hot colour ramp over an intensity field. Shape 0 glows in from
// an edge point, 1 is a soft ellipse, 2 a band across the frame. The field is
// broken up by drifting value noise (freq, detail) that "evolve" moves through,
// cut by the threshold and feathered by softness; the light is added in linear
// light and then blended over the picture.
uniform int uOn[4], uShape[4];
uniform vec4 uGeo[4]; // x, y, angle (radians), size
uniform vec4 uP[4];   // stretch, softness, threshold, freq
uniform vec4 uQ[4];   // detail, opacity, mid, seed offset
uniform vec3 uC0[4], uC1[4], uC2[4];
uniform float uAmount, uGain, uEvolve, uBlur, uProtect, uFlick;
uniform int uBlend;

float fbm(vec2 p, float detail, float evolve) {
    float sum = 0.0, amp = 0.5, norm = 0.0;
    int octaves = 1 + int(clamp(detail, 0.0, 1.0) * 4.0 + 0.5);
    for (int i = 0; i < 5; ++i) {
        if (i >= octaves) break;
        sum += amp * valueNoise(p + vec2(evolve * (0.7 + 0.3 * float(i)), -evolve * 0.5));
        norm += amp;
        p = mat2(1.6, 1.2, -1.2, 1.6) * p;
        amp *= 0.5;
    }
    return sum / max(norm, 1e-4);
}

vec3 leakRamp(int k, float i) {
    float mid = clamp(uQ[k].z, 0.01, 0.99);
    return i < mid ? mix(uC0[k], uC1[k], i / mid) : mix(uC1[k], uC2[k], (i - mid) / (1.0 - mid));
}

vec3 generator(int k, int shape, vec2 fuv, float aspect) {
    vec4 g = uGeo[k];
    vec2 d = vec2((fuv.x - g.x) * aspect, fuv.y - g.y);
    float c = cos(g.z), s = sin(g.z);
    vec2 r = vec2(d.x * c + d.y * s, d.y * c - d.x * s);
    float size = max(g.w, 1e-3), stretch = max(uP[k].x, 0.05);
    float field;
    if (shape == 2) {
        field = exp(-pow(abs(r.y) / (size * 0.35), 2.0)) * exp(-pow(abs(r.x) / (size * stretch), 2.0) * 0.5);
    } else if (shape == 1) {
        field = exp(-dot(r / vec2(size * stretch, size), r / vec2(size * stretch, size)) * 2.0);
    } else {
        float dist = length(r / vec2(stretch, 1.0)) / size;
        field = exp(-dist * dist * 1.6) + 0.25 * exp(-dist * 0.9);
    }
    float n = fbm(fuv * vec2(aspect, 1.0) * uP[k].w * 2.0 + uQ[k].w, uQ[k].x, uEvolve);
    float breakUp = mix(n, 1.0, clamp(uBlur, 0.0, 1.0) * 0.6);
    field *= mix(1.0, 0.35 + 1.3 * breakUp, clamp(uQ[k].x + 0.3, 0.0, 1.0));
    float soft = max(uP[k].y, 0.02);
    float i = smoothstep(uP[k].z * 0.5, uP[k].z * 0.5 + soft, field) * clamp(field * 1.5, 0.0, 1.0);
    return toLinear(leakRamp(k, clamp(i, 0.0, 1.0))) * i * uQ[k].y;
}

vec3 blendLeak(vec3 base, vec3 light) {
    if (uBlend == 1) return base + light;
    if (uBlend == 2) return max(base, light);
    if (uBlend == 3) { // soft light
        vec3 lo = base - (1.0 - 2.0 * light) * base * (1.0 - base);
        vec3 hi = base + (2.0 * light - 1.0) * (sqrt(max(base, 0.0)) - base);
        return mix(lo, hi, step(0.5, light));
    }
    if (uBlend == 4) { // overlay
        vec3 lo = 2.0 * base * light, hi = 1.0 - 2.0 * (1.0 - base) * (1.0 - light);
        return mix(lo, hi, step(0.5, base));
    }
    return 1.0 - (1.0 - base) * (1.0 - clamp(light, 0.0, 1.0)); // screen
}

// Each generator's switch compiled in: 0 off, 1 + its shape, or -1 to read
// uOn and uShape. A branch on a uniform does not skip its body on every GPU,
// so a generator that is off costs nothing only when it is compiled out.
#ifndef LEAK_G0
#define LEAK_G0 -1
#define LEAK_G1 -1
#define LEAK_G2 -1
#define LEAK_G3 -1
#endif
vec3 generatorIfOn(int k, int compiled, vec2 fuv, float aspect) {
    if (compiled == 0) return vec3(0.0);
    if (compiled < 0 && uOn[k] == 0) return vec3(0.0);
    return generator(k, compiled > 0 ? compiled - 1 : uShape[k], fuv, aspect);
}

void main() {
    vec4 src = texture(uIn, vUV);
    vec2 fuv = frameUV();
    float aspect = frameAspect();
    vec3 light = generatorIfOn(0, LEAK_G0, fuv, aspect) + generatorIfOn(1, LEAK_G1, fuv, aspect) +
                 generatorIfOn(2, LEAK_G2, fuv, aspect) + generatorIfOn(3, LEAK_G3, fuv, aspect);
    light *= uAmount * uGain * uFlick;
    float protect = mix(1.0, smoothstep(0.0, 0.5, luma(src.rgb)), clamp(uProtect, 0.0, 1.0));
    vec3 lightDisplay = toDisplay(light * protect);
    fragColor = vec4(clamp(blendLeak(src.rgb, lightDisplay), 0.0, 1.0), src.a);
}
