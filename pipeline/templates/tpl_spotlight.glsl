uniform float radius; // @param min=0.02 max=1 default=0.25 label="Radius"
uniform float soft;   // @param min=0.01 max=1 default=0.3 label="Softness"
uniform float dark;   // @param min=0 max=1 default=0.75 label="Darkness outside"

// The light follows the iMouse point: drag it in the viewer, or key-frame it on video clips.
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    vec4 base = texture(iChannel0, uv);
    float d = length((fragCoord - iMouse.xy) / iResolution.y);
    float light = 1.0 - smoothstep(radius, radius + soft, d);
    fragColor = vec4(base.rgb * mix(1.0 - dark, 1.0, light), base.a);
}
