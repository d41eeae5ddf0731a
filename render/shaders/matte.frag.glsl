#version 330 core
// A layer cut by a track matte: by the matte's alpha or its luma, straight or inverted.
in vec2 vUV;
out vec4 fragColor;
uniform sampler2D uLay;    // unit 0: the layer
uniform sampler2D uMatte;  // unit 1: the matte layer (premultiplied)
uniform int uMode;         // 1 alpha, 2 alpha inverted, 3 luma, 4 luma inverted

void main() {
    vec4 L = texture(uLay, vUV);
    vec4 M = texture(uMatte, vUV);
    float k = (uMode == 1 || uMode == 2) ? M.a : dot(M.rgb, vec3(0.2126, 0.7152, 0.0722));
    if (uMode == 2 || uMode == 4) k = 1.0 - k;
    fragColor = L * clamp(k, 0.0, 1.0);
}
