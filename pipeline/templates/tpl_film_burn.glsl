uniform float amount; // @param min=0 max=1 default=0.8 label="Amount"
uniform float speed;  // @param min=0 max=3 default=0.6 label="Speed"
uniform vec2 origin;  // @point default=0.1,0.5 label="Burn origin"
uniform float phase;  // @param min=0 max=10 default=0 label="Evolution"

float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float noise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash(i), hash(i + vec2(1, 0)), u.x), mix(hash(i + vec2(0, 1)), hash(i + vec2(1, 1)), u.x), u.y);
}
float fbm(vec2 p) {
    float s = 0.0, a = 0.5;
    for (int i = 0; i < 5; ++i) { s += a * noise(p); p *= 2.03; a *= 0.5; }
    return s;
}

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    vec4 base = texture(iChannel0, uv);
    float aspect = iResolution.x / iResolution.y;
    float t = iTime * speed + phase;
    float d = length((uv - vec2(origin.x, 1.0 - origin.y)) * vec2(aspect, 1.0));
    float front = t * 0.35 - d + (fbm(uv * 4.0 + t * 0.2) - 0.5) * 0.6;
    float burn = smoothstep(-0.25, 0.1, front);
    vec3 fire = mix(vec3(0.6, 0.05, 0.0), vec3(1.0, 0.55, 0.1), smoothstep(-0.2, 0.0, front));
    vec3 core = vec3(1.0, 0.97, 0.85) * smoothstep(0.0, 0.15, front);
    vec3 light = clamp(fire * burn + core, 0.0, 1.0);
    vec3 burned = 1.0 - (1.0 - base.rgb) * (1.0 - light);
    fragColor = vec4(mix(base.rgb, burned, amount), base.a);
}
