// Mat2D: a 2 x 3 affine matrix mapping (x, y) to (a x + c y + tx, b x + d y + ty).
// Canvas space has y down, so a positive rotation turns clockwise on screen.
#pragma once

struct Mat2D {
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;

    // P * Q applies Q first.
    Mat2D operator*(const Mat2D& m) const;
    // The identity when the matrix cannot be inverted (|det| < 1e-12).
    Mat2D inverse() const;
    static Mat2D rotation(float degrees);
    // Shear along the direction axisDegrees; the angle is held to +-85 degrees.
    static Mat2D skew(float skewDegrees, float axisDegrees);
    static Mat2D translation(float x, float y) { return Mat2D{1.0f, 0.0f, 0.0f, 1.0f, x, y}; }
    static Mat2D scale(float sx, float sy) { return Mat2D{sx, 0.0f, 0.0f, sy, 0.0f, 0.0f}; }

    float mapX(float x, float y) const { return a * x + c * y + tx; }
    float mapY(float x, float y) const { return b * x + d * y + ty; }
};
