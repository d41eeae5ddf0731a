#version 330 core
// The one vertex stage of every compositor pass: no attributes, a 4-vertex
// triangle strip over the whole viewport. vUV runs from (0,0) at the bottom
// left to (1,1) at the top right of the target.
out vec2 vUV;
void main() {
    vec2 uv = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    vUV = uv;
    gl_Position = vec4(uv * 2.0 - 1.0, 0.0, 1.0);
}
