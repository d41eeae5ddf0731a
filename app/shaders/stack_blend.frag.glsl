#version 330 core
// Combines the accumulated stack (uAccum) with one more layer (uNew).
// uMode: 0 mix by uAlpha, 1 add (clamped), 2 lighten (maximum), other darken (minimum).
in vec2 vUV;
out vec4 fragColor;
uniform sampler2D uAccum;
uniform sampler2D uNew;
uniform int uMode;
uniform float uAlpha;
void main() {
    vec4 a = texture(uAccum, vUV);
    vec4 n = texture(uNew, vUV);
    if (uMode == 0)      fragColor = mix(a, n, uAlpha);
    else if (uMode == 1) fragColor = clamp(a + n, 0.0, 1.0);
    else if (uMode == 2) fragColor = max(a, n);
    else                 fragColor = min(a, n);
}
