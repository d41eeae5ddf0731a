uniform float amount; // @param min=0 max=1 default=0.5 label="Amount"
uniform float split;  // @param min=0 max=0.05 default=0.01 label="RGB split"
uniform float blocks; // @param min=4 max=64 default=18 label="Block rows"
uniform float rate;   // @param min=0 max=30 default=8 label="Changes per second"

float rand(vec2 p) { return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453); }

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    vec4 base = texture(iChannel0, uv);
    float tick = floor(iTime * rate);
    float row = floor(uv.y * blocks);
    float r = rand(vec2(row, tick));
    float shift = r > 1.0 - amount * 0.6 ? (rand(vec2(tick, row + 7.0)) - 0.5) * 0.2 * amount : 0.0;
    vec2 p = vec2(uv.x + shift, uv.y);
    float s = split * amount * (0.5 + rand(vec2(tick, 3.0)));
    vec3 c = vec3(texture(iChannel0, p + vec2(s, 0.0)).r, texture(iChannel0, p).g, texture(iChannel0, p - vec2(s, 0.0)).b);
    fragColor = vec4(c, base.a);
}
