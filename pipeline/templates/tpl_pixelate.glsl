uniform float size; // @param min=2 max=120 default=24 label="Cell size (px)"

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    float s = max(size, 1.0);
    vec2 cell = (floor(fragCoord / s) + 0.5) * s;
    vec3 c = textureLod(iChannel0, cell / iResolution.xy, max(log2(s) - 0.5, 0.0)).rgb;
    fragColor = vec4(c, texture(iChannel0, fragCoord / iResolution.xy).a);
}
