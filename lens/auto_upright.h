// Automatic upright: the vertical tilt, horizontal tilt and rotation (degrees)
// that make straight lines vertical or horizontal in the corrected picture.
// Lines come from the line detector or from the user's guides; the lens
// distortion of the block is removed from them first.
#pragma once

#include <string>
#include <vector>

#include "grade/records/lens_correction.h"
#include "lens/line_segments.h"

enum UprightMode : int {
    kUprightOff = 0,
    kUprightAuto = 1,
    kUprightLevel = 2,
    kUprightVertical = 3,
    kUprightFull = 4,
    kUprightGuided = 5,
};

// Segment ends are normalised source coordinates. On success writes all three
// angles (those the mode does not solve as 0) and "N vertical and M horizontal
// line(s) used"; on failure only the message ("No usable lines", "No vertical
// or horizontal lines found"). The message may be null.
bool autoUpright(const LensCorrection& lens, double width, double height, const std::vector<LineSegment>& segments,
                 int mode, float& vertical, float& horizontal, float& rotate, std::string* message);
