// The editing rules of a clip's speed ramp in the Speed tab's graph: where
// times and speeds lie in the graph, which point the pointer is on, where a
// new point goes, how far a dragged point may move, and the ramp presets.
#pragma once

#include <utility>
#include <vector>

#include "timeline/clip.h"

class VideoMode;

// The graph's rectangle and scales: ramp time r lies at
// x = left + (r - offset) / span * width, speed s at y = bottom - s / top * height.
struct RampGraph {
    float left = 0, bottom = 0, width = 1, height = 150;
    double span = 1;       // the clip's duration in seconds (at least 0.000001)
    double offset = 0;     // the clip's rampOffset
    float topSpeed = 4;    // the speed at the graph's top edge

    float x(double rampTime) const;
    float y(float speed) const;
    double rampTimeAt(float px) const;
    float speedAt(float py) const;  // not clamped
};

constexpr float kRampMaxSpeed = 16.0f;
constexpr double kRampNeighbourGap = 0.01;  // seconds a dragged point keeps from its neighbours
constexpr float kRampHoverRadius = 7.0f;   // pixels

// max(4, 1.2 x the largest point speed).
float rampGraphTop(const std::vector<RampPoint>& points);
// The last point within the hover radius of the pointer, or -1.
int hoveredRampPoint(const RampGraph& graph, const std::vector<RampPoint>& points, float px, float py);
// Inserts after every point with the same or an earlier time; returns its index.
int insertRampPoint(std::vector<RampPoint>& points, const RampPoint& point);
// A right click deletes only while more than two points remain.
bool canRemoveRampPoint(const std::vector<RampPoint>& points);
// Moves point `index` to the time and speed asked for: the time stays
// kRampNeighbourGap inside its neighbours (the first point has no lower
// limit, the last no upper one), the speed within 0 ... kRampMaxSpeed.
void dragRampPoint(std::vector<RampPoint>& points, int index, double rampTime, float speed);

// A preset: (fraction of the clip, speed) pairs.
using RampPreset = std::vector<std::pair<double, float>>;
struct NamedRampPreset {
    const char* label;
    RampPreset points;
};
// "Speed up", "Slow down", "Slow-mo hit", "Freeze middle".
const std::vector<NamedRampPreset>& rampPresets();
// The preset's points for a clip of `span` seconds: (span x fraction + offset, speed, ease in-out).
std::vector<RampPoint> rampPresetPoints(double span, double offset, const RampPreset& preset);
// One undo step, then the clip's ramp points become the preset's.
void applyRampPreset(VideoMode& vm, Clip& clip, double span, const RampPreset& preset);
