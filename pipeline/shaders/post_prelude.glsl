// Shared head of the built-in post effects. Their input "uIn" is the chain's
// picture so far, display-encoded, with the picture's top row at the top of the
// target (vUV.y = 1). Picture coordinates below run x right, y down.
in vec2 vUV;
out vec4 fragColor;
uniform sampler2D uIn;
uniform vec2 uSize;
uniform vec4 uCrop; // x, y, w, h of the crop frame in picture coordinates

const float PI = 3.14159265358979;

vec2 pictureUV() { return vec2(vUV.x, 1.0 - vUV.y); }
// Position in the crop frame (0..1) and that frame's width over its height.
vec2 frameUV() { return (pictureUV() - uCrop.xy) / max(uCrop.zw, vec2(1e-6)); }
float frameAspect() { return (uCrop.z * uSize.x) / max(uCrop.w * uSize.y, 1.0); }

vec3 toLinear(vec3 e) { return sign(e) * pow(abs(e), vec3(2.2)); }
vec3 toDisplay(vec3 l) { return sign(l) * pow(abs(l), vec3(1.0 / 2.2)); }
float luma(vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }

vec3 linearToOklab(vec3 c) {
    vec3 lms = mat3(0.4122214708, 0.2119034982, 0.0883024619,
                    0.5363325363, 0.6806995451, 0.2817188376,
                    0.0514459929, 0.1073969566, 0.6299787005) * c;
    lms = sign(lms) * pow(abs(lms), vec3(1.0 / 3.0));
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

// t·t·(3 - 2t) of the clamped position, a hard step when the edges are equal
// (GLSL's smoothstep leaves that case undefined).
float sstep(float e0, float e1, float x) {
    if (e0 == e1) return x < e0 ? 0.0 : 1.0;
    float t = clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}
float ramp(float x) { float c = clamp(x, 0.0, 1.0); return c * c * (3.0 - 2.0 * c); }

float hash12(vec2 p) {
    vec3 p3 = fract(vec3(p.xyx) * 0.1031);
    p3 += dot(p3, p3.yzx + 33.33);
    return fract((p3.x + p3.y) * p3.z);
}
float valueNoise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash12(i), hash12(i + vec2(1, 0)), u.x), mix(hash12(i + vec2(0, 1)), hash12(i + vec2(1, 1)), u.x), u.y);
}
