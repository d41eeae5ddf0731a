uniform float amount; // @param min=0 max=1 default=0.7 label="Amount"
uniform float chroma; // @param min=0 max=12 default=4 label="Colour bleed (px)"
uniform float wobble; // @param min=0 max=4 default=1 label="Tracking wobble (px)"
uniform float noise;  // @param min=0 max=0.3 default=0.06 label="Noise"

float rand(vec2 p) { return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453); }
vec3 toYiq(vec3 c) { return mat3(0.299, 0.596, 0.211, 0.587, -0.274, -0.523, 0.114, -0.322, 0.312) * c; }
vec3 fromYiq(vec3 c) { return mat3(1.0, 1.0, 1.0, 0.956, -0.272, -1.106, 0.621, -0.647, 1.703) * c; }

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 px = 1.0 / iResolution.xy;
    float line = floor(fragCoord.y);
    float jitter = (rand(vec2(line, floor(iTime * 30.0))) - 0.5) * 2.0 * wobble
                 + sin(line * 0.05 + iTime * 3.0) * wobble * 0.5;
    vec2 uv = (fragCoord + vec2(jitter, 0.0)) * px;
    vec4 base = texture(iChannel0, fragCoord * px);
    float y = toYiq(texture(iChannel0, uv).rgb).x;
    vec2 iq = vec2(0.0);
    for (int i = -4; i <= 4; ++i)
        iq += toYiq(texture(iChannel0, uv + vec2(float(i) * chroma / 4.0, 0.0) * px).rgb).yz / 9.0;
    vec3 c = fromYiq(vec3(y, iq));
    c += (rand(fragCoord + fract(iTime)) - 0.5) * noise;
    c *= 0.92 + 0.08 * sin(fragCoord.y * 3.14159);
    fragColor = vec4(mix(base.rgb, clamp(c, 0.0, 1.0), amount), base.a);
}
