/*
 * Builds, combines, applies and inverts 3x3 projective transforms. perspectiveHomography turns
 * three angles into a camera rotation, expresses it in picture units through the focal length,
 * then probes the result with apply to find how the centre moved and grew, and multiplies in a
 * correction for both. Matrices are plain values and no state is shared.
 */
#include "lens/homography.h"

#include <algorithm>
#include <cmath>
#include <numbers>

Homography Homography::multiply(const Homography& a, const Homography& b) {
    Homography r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i * 3 + j] = a.m[i * 3] * b.m[j] + a.m[i * 3 + 1] * b.m[3 + j] + a.m[i * 3 + 2] * b.m[6 + j];
    return r;
}

bool Homography::apply(const Homography& h, double x, double y, double& outX, double& outY) {
    const double* m = h.m;
    const double w = m[6] * x + m[7] * y + m[8];
    // Written as a negation so that a NaN also fails. A caller that ignores the result goes on
    // with (0, 0).
    if (!(w > 1e-9)) {
        outX = 0;
        outY = 0;
        return false;
    }
    outX = (m[0] * x + m[1] * y + m[2]) / w;
    outY = (m[3] * x + m[4] * y + m[5]) / w;
    return true;
}

Homography Homography::inverse(const Homography& h) {
    const double* m = h.m;
    // Cofactors of the first row; they give the determinant and are reused as the first column of
    // the inverse.
    const double c0 = m[4] * m[8] - m[5] * m[7];
    const double c1 = m[5] * m[6] - m[3] * m[8];
    const double c2 = m[3] * m[7] - m[4] * m[6];
    const double det = m[0] * c0 + m[1] * c1 + m[2] * c2;
    // The negated test also sends a NaN determinant to the identity.
    if (!(std::fabs(det) >= 1e-15)) return Homography{};
    const double k = 1.0 / det;
    Homography r;
    r.m[0] = c0 * k;
    r.m[1] = (m[2] * m[7] - m[1] * m[8]) * k;
    r.m[2] = (m[1] * m[5] - m[2] * m[4]) * k;
    r.m[3] = c1 * k;
    r.m[4] = (m[0] * m[8] - m[2] * m[6]) * k;
    r.m[5] = (m[2] * m[3] - m[0] * m[5]) * k;
    r.m[6] = c2 * k;
    r.m[7] = (m[1] * m[6] - m[0] * m[7]) * k;
    r.m[8] = (m[0] * m[4] - m[1] * m[3]) * k;
    return r;
}

Homography perspectiveHomography(double vertical, double horizontal, double rotate, double focal) {
    const double toRad = std::numbers::pi / 180.0;
    const double v = vertical * toRad, h = horizontal * toRad, r = rotate * toRad;
    const double cv = std::cos(v), sv = std::sin(v);
    const double ch = std::cos(h), sh = std::sin(h);
    const double cr = std::cos(r), sr = std::sin(r);
    // The floor keeps the divisions by f below finite.
    const double f = std::max(0.001, focal);

    // Camera rotation R = Rz(rotate) Ry(horizontal) Rx(vertical), looking along +z.
    const Homography rz{{cr, -sr, 0, sr, cr, 0, 0, 0, 1}};
    const Homography ry{{ch, 0, sh, 0, 1, 0, -sh, 0, ch}};
    const Homography rx{{1, 0, 0, 0, cv, -sv, 0, sv, cv}};
    const Homography rot = Homography::multiply(rz, Homography::multiply(ry, rx));

    // K R K^-1 with K = diag(f, f, 1).
    const double* R = rot.m;
    const Homography h0{{R[0], R[1], R[2] * f, R[3], R[4], R[5] * f, R[6] / f, R[7] / f, R[8]}};

    // Keep the centre in place and the local area there at its size.
    double x0 = 0, y0 = 0, xa = 0, ya = 0, xb = 0, yb = 0;
    if (!Homography::apply(h0, 0, 0, x0, y0)) x0 = y0 = 0;
    // Two steps of 1e-4 span a tiny parallelogram; its area over 1e-8 is the local magnification
    // at the centre.
    Homography::apply(h0, 1e-4, 0, xa, ya);
    Homography::apply(h0, 0, 1e-4, xb, yb);
    const double area = std::fabs((xa - x0) * (yb - y0) - (ya - y0) * (xb - x0)) / 1e-8;
    // An area factor of 4 means lengths doubled, so q = 0.5 undoes it.
    const double q = area > 1e-12 ? 1.0 / std::sqrt(area) : 1.0;
    // Maps x to q * (x - x0), which brings the centre back to the origin; it must be applied after
    // h0.
    const Homography s{{q, 0, -q * x0, 0, q, -q * y0, 0, 0, 1}};
    return Homography::multiply(s, h0);
}
