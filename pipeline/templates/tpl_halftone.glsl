uniform float cell;  // @param min=3 max=40 default=8 label="Dot spacing (px)"
uniform float angle; // @param min=0 max=1.57 default=0.785 label="Screen angle"
uniform bool colour; // @param default=1 label="Colour"

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    float s = max(cell, 1.0);
    mat2 rot = mat2(cos(angle), sin(angle), -sin(angle), cos(angle));
    vec2 p = rot * fragCoord;
    vec2 centre = (floor(p / s) + 0.5) * s;
    vec2 back = transpose(rot) * centre;
    vec4 base = texture(iChannel0, fragCoord / iResolution.xy);
    vec3 c = textureLod(iChannel0, back / iResolution.xy, max(log2(s) - 1.0, 0.0)).rgb;
    float dark = 1.0 - dot(c, vec3(0.2126, 0.7152, 0.0722));
    float radius = sqrt(dark) * s * 0.7;
    float ink = 1.0 - smoothstep(radius - 0.75, radius + 0.75, length(p - centre));
    vec3 paper = vec3(0.97, 0.96, 0.92);
    vec3 inkColour = colour ? c * 0.85 : vec3(0.05);
    fragColor = vec4(mix(paper, inkColour, ink), base.a);
}
