#version 330 core
// One layer over the canvas so far, with a blend mode and an opacity. Both
// inputs are premultiplied; the canvas may be transparent.
in vec2 vUV;
out vec4 fragColor;
uniform sampler2D uAcc;  // unit 0: current accumulator
uniform sampler2D uLay;  // unit 1: the layer
uniform int uMode;       // 0 normal, 1 add, 2 screen, 3 multiply, 4 overlay, 5 lighten, 6 darken, 7 difference
uniform float uOpacity;
uniform int uKeepAlpha;  // adjustment layers change colours and keep the coverage below

void main() {
    vec4 acc = texture(uAcc, vUV);
    vec4 lay = texture(uLay, vUV);
    float a = lay.a * uOpacity;
    if (a <= 0.0) {
        fragColor = acc;
        return;
    }
    float aa = acc.a;
    vec3 A = acc.rgb / max(aa, 1e-5);
    vec3 C = lay.rgb / max(lay.a, 1e-5);
    vec3 f;
    if (uMode == 1) f = A + C;
    else if (uMode == 2) f = 1.0 - (1.0 - A) * (1.0 - C);
    else if (uMode == 3) f = A * C;
    else if (uMode == 4) f = mix(1.0 - 2.0 * (1.0 - A) * (1.0 - C), 2.0 * A * C, vec3(lessThan(A, vec3(0.5))));
    else if (uMode == 5) f = max(A, C);
    else if (uMode == 6) f = min(A, C);
    else if (uMode == 7) f = abs(A - C);
    else f = C;
    if (uKeepAlpha == 1) {
        fragColor = vec4(clamp(a * aa * f + (1.0 - a) * acc.rgb, 0.0, 1.0), aa);
        return;
    }
    vec3 rgb = a * (1.0 - aa) * C + a * aa * f + (1.0 - a) * acc.rgb;
    fragColor = vec4(clamp(rgb, 0.0, 1.0), a + aa * (1.0 - a));
}
