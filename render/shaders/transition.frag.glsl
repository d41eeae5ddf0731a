#version 330 core
// Two clip layers into one: the outgoing layer A and the incoming layer B at an
// eased progress. Layers are premultiplied; image coordinates have y down.
in vec2 vUV;
out vec4 fragColor;
uniform sampler2D uA;  // unit 0: outgoing clip layer
uniform sampler2D uB;  // unit 1: incoming clip layer
uniform int uType;     // 0 dissolve, 1 dip, 2 wipe, 3 iris, 4 push, 5 slide, 6 (and any other) zoom
uniform int uRev;
uniform float uP;
uniform float uAngle;  // degrees: 0 right, 90 down
uniform float uSoft;
uniform vec3 uColor;
uniform vec2 uCenter;  // fractions, y down
uniform vec2 uCanvas;

vec4 at(sampler2D t, vec2 q) {
    if (q.x < 0.0 || q.x > 1.0 || q.y < 0.0 || q.y > 1.0) return vec4(0.0);
    return texture(t, vec2(q.x, 1.0 - q.y));
}

void main() {
    vec2 qi = vec2(vUV.x, 1.0 - vUV.y);
    vec4 A = at(uA, qi);
    vec4 B = at(uB, qi);
    float p = clamp(uP, 0.0, 1.0);
    float rad = radians(uAngle);
    vec2 dir = vec2(cos(rad), sin(rad));
    if (uType == 0) {
        fragColor = mix(A, B, p);
    } else if (uType == 1) {
        vec4 C = vec4(uColor, 1.0);
        fragColor = p < 0.5 ? mix(A, C, 2.0 * p) : mix(C, B, 2.0 * p - 1.0);
    } else if (uType == 2) {
        float ext = 0.5 * (abs(dir.x) + abs(dir.y));
        float t = dot(qi - 0.5, dir) / max(ext, 1e-4) * 0.5 + 0.5;
        float s = max(uSoft, 1e-3);
        float w = 1.0 - smoothstep(p * (1.0 + s) - s, p * (1.0 + s), t);
        fragColor = mix(A, B, w);
    } else if (uType == 3) {
        float aspect = uCanvas.x / max(uCanvas.y, 1.0);
        vec2 d = (qi - uCenter) * vec2(aspect, 1.0);
        float maxR = length(max(uCenter, 1.0 - uCenter) * vec2(aspect, 1.0));
        float r = length(d) / max(maxR, 1e-4);
        float s = max(uSoft, 1e-3);
        if (uRev == 0) {
            float w = 1.0 - smoothstep(p * (1.0 + s) - s, p * (1.0 + s), r);
            fragColor = mix(A, B, w);
        } else {
            float p2 = 1.0 - p;
            float w = 1.0 - smoothstep(p2 * (1.0 + s) - s, p2 * (1.0 + s), r);
            fragColor = mix(B, A, w);
        }
    } else if (uType == 4) {
        vec4 a2 = at(uA, qi + dir * p);
        vec4 b2 = at(uB, qi + dir * (p - 1.0));
        fragColor = a2 + b2 * (1.0 - a2.a);
    } else if (uType == 5) {
        vec4 b2 = at(uB, qi + dir * (p - 1.0));
        fragColor = b2 + A * (1.0 - b2.a);
    } else {
        vec2 qa = uCenter + (qi - uCenter) / (1.0 + 1.5 * p);
        vec2 qb = uCenter + (qi - uCenter) * (1.0 + 0.5 * (1.0 - p));
        fragColor = mix(at(uA, qa), at(uB, qb), smoothstep(0.0, 1.0, p));
    }
}
