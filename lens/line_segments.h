// Straight line segments of a picture, for the automatic upright modes: regions
// of agreeing gradient direction on a reduced grey copy, each fitted with one
// segment when it is long and thin.
#pragma once

#include <cstdint>
#include <vector>

struct LineSegment {
    // End points in normalised picture coordinates (0..1, y from the top row down).
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // Importance; from the detector: length over the reduced picture's diagonal.
    double weight = 0;
    // 0 not classified, 1 should be vertical, 2 should be horizontal (guides only).
    int orientation = 0;
};

// Pixels are 8-bit RGBA rows from the top. Longest first, at most 400; empty
// when the pixels are missing or a side is below 16.
std::vector<LineSegment> detectLineSegments(const uint8_t* pixels, int width, int height);
