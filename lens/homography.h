// Projective 3x3 transforms in the lens model's centred units (origin at the
// picture centre, x right, y down, unit = half the picture diagonal), and the
// transform a camera turned by three angles would see.
#pragma once

struct Homography {
    // Row-major m0..m8; maps (x, y) to (X / w, Y / w) with
    // X = m0 x + m1 y + m2, Y = m3 x + m4 y + m5, w = m6 x + m7 y + m8.
    double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

    // The product a b: applying it applies b first, then a.
    static Homography multiply(const Homography& a, const Homography& b);
    // False with (0, 0) when w <= 1e-9: the point lies on or behind the camera plane.
    static bool apply(const Homography& h, double x, double y, double& outX, double& outY);
    // Adjugate over determinant; the identity when |det| < 1e-15.
    static Homography inverse(const Homography& h);
};

// Angles in degrees (vertical tilt, horizontal tilt, rotation), focal length in
// half-diagonal units (at least 0.001). The result keeps the picture centre in
// place and a small area there at its size. Positive vertical widens the top,
// positive horizontal enlarges the right side, positive rotate turns clockwise.
Homography perspectiveHomography(double vertical, double horizontal, double rotate, double focal);
