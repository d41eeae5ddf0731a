#version 330 core
// A caption bitmap into its rectangle of the canvas; pixels outside the
// rectangle are left as they are (the pass draws with blending on).
in vec2 vUV;
out vec4 fragColor;
uniform sampler2D uTex;  // unit 0: caption bitmap, rows top first
uniform vec4 uRect;      // x, y, width, height in canvas pixels, y down
uniform vec2 uCanvas;
uniform float uAlpha;

void main() {
    vec2 p = vec2(vUV.x, 1.0 - vUV.y) * uCanvas;
    vec2 uv = (p - uRect.xy) / uRect.zw;
    if (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0) discard;
    fragColor = texture(uTex, uv) * uAlpha;
}
