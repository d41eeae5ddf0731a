// Outlines of shape items and clip masks: the parametric path builders
// (rounded rectangle, ellipse, polygon, star), corner rounding, the path of an
// item or mask at a frame, and the outlines the on-canvas editors draw.
// Coordinates are the item's or mask's own, y down; angles in degrees.
#pragma once

#include <vector>

#include "graphics/graphics_records.h"
#include "render/vector/raster.h"
#include "timeline/keys/path_track.h"

// Handle length of a quarter circle, as a fraction of its radius.
inline constexpr float kCircleHandle = 0.5523f;

BezierPath makeRoundedRectPath(float x0, float y0, float x1, float y1, float radius);
BezierPath makeEllipsePath(float cx, float cy, float rx, float ry);
// Roundness in percent; the first vertex points up at rotation 0.
BezierPath makePolyStarPath(float cx, float cy, int pointCount, float outerRadius, float innerRadius,
                            float rotationDegrees, float outerRoundness, float innerRoundness, bool star);
// Sharp corners replaced by quarter-circle-like arcs of at most radius.
BezierPath roundPathCorners(const BezierPath& path, float radius);

// Unrotated path of a shape item (its own transform turns it).
BezierPath shapePathAt(const GfxShape& shape, double frame);
// Path of a mask with its rotation; empty for gradient masks.
BezierPath maskPathAt(const ClipMask& mask, double frame);

// Editor outlines: point lists, a closed one repeating its first point.
using OutlinePoints = std::vector<Vec2>;
// The item's base outline in layer coordinates (no copies, modifiers or stroke).
void shapeOutlines(const GfxShape& shape, double frame, std::vector<OutlinePoints>& out);
// The mask's outline in mask coordinates; gradient masks show their line.
void maskEditOutlines(const ClipMask& mask, double frame, std::vector<OutlinePoints>& out);
