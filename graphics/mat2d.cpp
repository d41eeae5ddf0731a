/*
 * Composes, inverts and builds 2 x 3 affine matrices, with angles given in degrees and turned to
 * radians before the trigonometry.
 */
#include "graphics/mat2d.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kDegToRad = 3.1415927f / 180.0f;
}

Mat2D Mat2D::operator*(const Mat2D& m) const {
    return Mat2D{a * m.a + c * m.b,         b * m.a + d * m.b,         a * m.c + c * m.d,
                 b * m.c + d * m.d,         a * m.tx + c * m.ty + tx, b * m.tx + d * m.ty + ty};
}

Mat2D Mat2D::inverse() const {
    float det = a * d - b * c;
    if (std::fabs(det) < 1e-12f) return Mat2D{};
    float k = 1.0f / det;
    Mat2D r{d * k, -b * k, -c * k, a * k, 0.0f, 0.0f};
    // Undoes the translation through the inverted linear part, so r.a to r.d come first: scale 2
    // with tx 10 gives r.tx = -5.
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    return r;
}

Mat2D Mat2D::rotation(float degrees) {
    float r = degrees * 3.1415927f / 180.0f;
    float cs = std::cos(r), sn = std::sin(r);
    return Mat2D{cs, sn, -sn, cs, 0.0f, 0.0f};
}

Mat2D Mat2D::skew(float skewDegrees, float axisDegrees) {
    if (std::fabs(skewDegrees) < 1e-4f) return Mat2D{};
    float t = std::tan(std::clamp(skewDegrees, -85.0f, 85.0f) * kDegToRad);
    float th = axisDegrees * kDegToRad;
    float s = std::sin(th), cs = std::cos(th);
    // Axis 0 and skew 45 give t = 1, so x becomes x - y.
    return Mat2D{1.0f + t * s * cs, t * s * s, -t * cs * cs, 1.0f - t * s * cs, 0.0f, 0.0f};
}
