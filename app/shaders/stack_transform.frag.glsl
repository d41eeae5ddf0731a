#version 330 core
// Places one stack layer: optional mirroring, then the inverse of its
// rotation-scale matrix about the shifted centre. Outside the layer is black.
in vec2 vUV;
out vec4 fragColor;
uniform sampler2D uXfTex;
uniform mat2 uXfInvRS;
uniform vec2 uXfShift;
uniform vec2 uXfFlip;  // a negative component mirrors that axis
void main() {
    vec2 uv = vUV;
    if (uXfFlip.x < 0.0) uv.x = 1.0 - uv.x;
    if (uXfFlip.y < 0.0) uv.y = 1.0 - uv.y;
    vec2 c = uXfInvRS * (uv - 0.5 - uXfShift) + 0.5;
    if (c.x < 0.0 || c.x > 1.0 || c.y < 0.0 || c.y > 1.0) fragColor = vec4(0.0, 0.0, 0.0, 1.0);
    else fragColor = texture(uXfTex, c);
}
