#pragma once
// The motion of a tracked picture from its reference frame to another frame:
// a projective matrix from four points, a similarity from two, a translation
// from one.
#include <utility>

#include "timeline/clip_key.h"

namespace tracking {

// A 3 x 3 projective matrix of doubles, row-major.
struct Homography {
    double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

    // The image of (x, y); a point on the line at infinity maps to the origin.
    std::pair<double, double> apply(double x, double y) const;
    // The scale (square root of the area ratio) and rotation in degrees the
    // matrix gives a small neighbourhood of (x, y).
    std::pair<float, float> localScaleAngle(double x, double y) const;
    // this x other: other applied first.
    Homography multiply(const Homography& other) const;
};

// Maps picture pixels of the reference frame (W x H) to picture pixels of
// the sample's frame. Four corners fall back to the similarity of A and B
// when their perspective cannot be solved.
Homography trackTransform(int trackerMode, const TrackSample& reference, const TrackSample& sample, float W, float H);

}  // namespace tracking
