#version 330 core
// A clip picture the size of the target, placed one texel on one pixel: each
// pixel takes its texel's colour, opaque (what the layer program gives such a
// layer at full opacity, without its placement arithmetic).
out vec4 fragColor;
uniform sampler2D uTex;  // unit 0: the picture (graded: rows bottom first; raw: top first)
uniform int uFlip;

void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    int rows = textureSize(uTex, 0).y;
    int row = uFlip == 1 ? p.y : rows - 1 - p.y;
    fragColor = vec4(texelFetch(uTex, ivec2(p.x, row), 0).rgb, 1.0);
}
