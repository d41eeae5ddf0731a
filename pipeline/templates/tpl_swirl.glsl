uniform vec2 center;  // @point default=0.5,0.5 label="Centre"
uniform float radius; // @param min=0.05 max=1 default=0.4 label="Radius"
uniform float twist;  // @param min=-10 max=10 default=3 label="Twist"

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float aspect = iResolution.x / iResolution.y;
    vec2 c = vec2(center.x, 1.0 - center.y);
    vec2 d = (uv - c) * vec2(aspect, 1.0);
    float k = max(0.0, 1.0 - length(d) / max(radius, 1e-4));
    float a = twist * k * k;
    d = mat2(cos(a), sin(a), -sin(a), cos(a)) * d;
    fragColor = vec4(texture(iChannel0, c + d / vec2(aspect, 1.0)).rgb, texture(iChannel0, uv).a);
}
