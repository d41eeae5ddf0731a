uniform float amount; // @param min=0 max=1 default=1 label="Amount"

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    vec4 base = texture(iChannel0, uv);
    vec4 trail = texture(iBufferA, uv);
    fragColor = vec4(mix(base.rgb, trail.rgb, amount * step(0.5, trail.a)), base.a);
}
