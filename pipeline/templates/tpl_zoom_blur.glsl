uniform vec2 center;  // @point default=0.5,0.5 label="Centre"
uniform float amount; // @param min=0 max=0.3 default=0.08 label="Amount"
uniform float chroma; // @param min=0 max=1 default=0.3 label="Colour split"

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    vec2 c = vec2(center.x, 1.0 - center.y);
    vec3 sum = vec3(0.0);
    for (int i = 0; i < 24; ++i) {
        float t = float(i) / 23.0 * amount;
        sum.r += texture(iChannel0, c + (uv - c) * (1.0 - t * (1.0 + 0.1 * chroma))).r;
        sum.g += texture(iChannel0, c + (uv - c) * (1.0 - t)).g;
        sum.b += texture(iChannel0, c + (uv - c) * (1.0 - t * (1.0 - 0.1 * chroma))).b;
    }
    fragColor = vec4(sum / 24.0, texture(iChannel0, uv).a);
}
