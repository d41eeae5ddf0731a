uniform float decay; // @param min=0.5 max=0.99 default=0.88 label="Trail length"

// Buffer A keeps a running blend of the frames; while it is still empty
// (alpha 0) it starts from the picture.
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    vec3 frame = texture(iChannel0, uv).rgb;
    vec4 previous = texture(iBufferA, uv);
    vec3 kept = previous.a > 0.5 ? mix(frame, previous.rgb, decay) : frame;
    fragColor = vec4(kept, 1.0);
}
