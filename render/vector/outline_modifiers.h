// Modifiers of flattened outlines (lengths, resampling, trim, wiggle, zig
// zag) and the two-dimensional value noise the wiggle moves along.
#pragma once

#include <cstdint>
#include <vector>

#include "render/vector/raster.h"

// Including the closing segment of a closed polyline.
float polylineLength(const Polyline& polyline);
// Points every spacing along the outline; an open one keeps its last point.
Polyline resamplePolyline(const Polyline& polyline, float spacing);
// Point at distance d along points whose cumulative lengths are c (c[0] = 0).
Vec2 pointAtLength(const std::vector<Vec2>& points, const std::vector<float>& c, float d);
// Appends the piece from distance from to distance to.
void subPolyline(const std::vector<Vec2>& points, const std::vector<float>& c, float from, float to,
                 std::vector<Vec2>& out);
// Keeps the part from start to end (fractions of the length) moved by offset;
// on a closed outline the piece may run across the start point.
void trimPolylines(const std::vector<Polyline>& lines, float start, float end, float offset,
                   std::vector<Polyline>& out);
// Smooth value noise in [-1, 1]; at y = 0 it equals valueNoise1D.
float valueNoise2D(int32_t seed, float x, float y);
void wigglePolylines(std::vector<Polyline>& lines, float amount, float detail, float phase, int32_t seed);
void zigzagPolylines(std::vector<Polyline>& lines, float size, float ridges, bool smooth);
