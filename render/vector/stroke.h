// Curves to polylines, and polylines to the closed polygons of a stroke or to
// the open pieces of a dash pattern. All lengths in target pixels.
#pragma once

#include <vector>

#include "graphics/mat2d.h"
#include "render/vector/raster.h"
#include "timeline/keys/path_track.h"

enum LineCap : int32_t { kCapButt = 0, kCapRound = 1, kCapProjecting = 2 };
enum LineJoin : int32_t { kJoinMiter = 0, kJoinRound = 1, kJoinBevel = 2 };

// One polyline (the path's closed flag) for a path with at least one vertex;
// cubics take 2..96 steps by their flatness at the tolerance.
void flattenPath(const BezierPath& path, const Mat2D& m, float tolerance, std::vector<Polyline>& out);
// Closed polygons of one orientation whose non-zero union is the stroke.
void strokePath(const std::vector<Polyline>& lines, float width, int32_t cap, int32_t join, float miterLimit,
                std::vector<Polyline>& out);
// Dashes as open polylines; the pattern restarts on every polyline.
void dashPolylines(const std::vector<Polyline>& lines, float dash, float gap, float offset,
                   std::vector<Polyline>& out);
// Stroker pieces: a circle of 8..72 points, and a polygon turned to the
// common orientation.
void addCirclePolygon(std::vector<Polyline>& out, Vec2 centre, float radius);
void addOrientedPolygon(std::vector<Polyline>& out, std::vector<Vec2> points);
