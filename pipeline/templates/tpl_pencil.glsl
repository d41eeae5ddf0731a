uniform float strength; // @param min=0.5 max=6 default=2.5 label="Line strength"
uniform float amount;   // @param min=0 max=1 default=1 label="Amount"

float lumaAt(vec2 p) { return dot(texture(iChannel0, p / iResolution.xy).rgb, vec3(0.2126, 0.7152, 0.0722)); }

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec4 base = texture(iChannel0, fragCoord / iResolution.xy);
    float gx = lumaAt(fragCoord + vec2(1, 0)) - lumaAt(fragCoord - vec2(1, 0));
    float gy = lumaAt(fragCoord + vec2(0, 1)) - lumaAt(fragCoord - vec2(0, 1));
    float line = clamp(length(vec2(gx, gy)) * strength, 0.0, 1.0);
    vec3 sketch = vec3(1.0 - line);
    fragColor = vec4(mix(base.rgb, sketch, amount), base.a);
}
