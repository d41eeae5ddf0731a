uniform float radius; // @param min=0 max=40 default=10 label="Radius (px)"

// Horizontal half of the blur.
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 px = 1.0 / iResolution.xy;
    vec3 sum = vec3(0.0);
    float total = 0.0;
    for (int i = -16; i <= 16; ++i) {
        float x = float(i) / 16.0 * radius;
        float w = exp(-x * x / max(radius * radius * 0.25, 0.001));
        sum += texture(iChannel0, (fragCoord + vec2(x, 0.0)) * px).rgb * w;
        total += w;
    }
    fragColor = vec4(sum / total, 1.0);
}
