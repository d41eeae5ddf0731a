uniform vec3 shadows;    // @color default=0.08,0.1,0.35 label="Shadows"
uniform vec3 highlights; // @color default=1,0.62,0.35 label="Highlights"
uniform float contrast;  // @param min=0.5 max=2 default=1.1 label="Contrast"
uniform float amount;    // @param min=0 max=1 default=1 label="Amount"

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec4 base = texture(iChannel0, fragCoord / iResolution.xy);
    float l = dot(base.rgb, vec3(0.2126, 0.7152, 0.0722));
    l = clamp((l - 0.5) * contrast + 0.5, 0.0, 1.0);
    fragColor = vec4(mix(base.rgb, mix(shadows, highlights, l), amount), base.a);
}
