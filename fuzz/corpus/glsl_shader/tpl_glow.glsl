uniform float strength;  // @param min=0 max=2 default=0.6 label="Strength"
uniform float threshold; // @param min=0 max=1 default=0.7 label="Threshold"
uniform float radius;    // @param min=1 max=7 default=4 label="Radius (mip level)"
uniform vec3 tint;       // @color default=1,0.95,0.9 label="Tint"

vec3 brightPart(vec2 uv, float lod) {
    vec3 c = textureLod(iChannel0, uv, lod).rgb;
    float l = dot(c, vec3(0.2126, 0.7152, 0.0722));
    return c * smoothstep(threshold, threshold + 0.15, l);
}

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    vec4 base = texture(iChannel0, uv);
    vec3 glow = vec3(0.0);
    float total = 0.0;
    for (int i = 0; i < 4; ++i) {
        float w = 1.0 / (1.0 + float(i));
        glow += brightPart(uv, max(radius - 1.5 + float(i), 0.0)) * w;
        total += w;
    }
    glow = glow / total * tint * strength;
    fragColor = vec4(1.0 - (1.0 - base.rgb) * (1.0 - clamp(glow, 0.0, 1.0)), base.a);
}
