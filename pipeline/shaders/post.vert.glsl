#version 330 core
// Full-screen quad of the post passes from the vertex index alone (a strip of
// four vertices, no vertex buffer); vUV runs 0..1 across the target.
out vec2 vUV;
void main() {
    vec2 p = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    vUV = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
