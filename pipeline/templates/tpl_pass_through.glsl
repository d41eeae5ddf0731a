// iChannel0 is the picture so far, iChannel1 the unprocessed picture; iResolution is its size in pixels, iTime the time in seconds, iFrame the frame number.
// Write mainImage: fragCoord is the pixel position, fragColor the colour it gets.
// Every uniform declared below becomes a slider in the panel, and can be key-framed on video clips.
uniform float amount; // @param min=0 max=1 default=1 label="Amount"
uniform vec3 tint;    // @color default=1,1,1 label="Tint"

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    vec4 c = texture(iChannel0, uv);
    fragColor = vec4(mix(c.rgb, c.rgb * tint, amount), c.a);
}
