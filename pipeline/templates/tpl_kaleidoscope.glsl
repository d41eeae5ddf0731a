uniform float segments; // @param min=2 max=16 default=6 label="Segments"
uniform float rotation; // @param min=0 max=6.283 default=0 label="Rotation"
uniform vec2 center;    // @point default=0.5,0.5 label="Centre"
uniform float zoom;     // @param min=0.2 max=3 default=1 label="Zoom"

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float aspect = iResolution.x / iResolution.y;
    vec2 c = vec2(center.x, 1.0 - center.y);
    vec2 d = (uv - c) * vec2(aspect, 1.0);
    float r = length(d) / max(zoom, 1e-3);
    float seg = 6.28318 / max(floor(segments), 2.0);
    float a = mod(atan(d.y, d.x) + rotation, seg);
    a = abs(a - seg * 0.5);
    vec2 p = c + vec2(cos(a), sin(a)) * r / vec2(aspect, 1.0);
    vec2 m = abs(mod(p, 2.0) - 1.0); // mirror beyond the edges
    fragColor = vec4(texture(iChannel0, 1.0 - m).rgb, texture(iChannel0, uv).a);
}
