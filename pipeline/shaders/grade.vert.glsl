#version 330 core
// Full-screen quad of the main grade pass. vUV runs 0..1 across the target,
// with y up as in every framebuffer.
in vec2 aPos;
out vec2 vUV;
void main() {
    vUV = aPos * 0.5 + 0.5;
    gl_Position = vec4(aPos, 0.0, 1.0);
}
