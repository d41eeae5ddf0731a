// The speed-ramp graph's editing rules and presets.
#include "video_ui/inspector/speed_ramp.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "video_ui/video_mode.h"

// Converts between graph pixels and ramp time or speed, and holds the rules for editing a ramp's
// point list. The list must stay sorted by time: insertRampPoint searches it on that basis, and
// dragRampPoint keeps a point between its neighbours, so an index stays valid during a drag.
// Presets replace the whole list.
float RampGraph::x(double rampTime) const {
    return left + static_cast<float>((rampTime - offset) / span) * width;
}

// Screen y grows downwards, so the speed is subtracted from the bottom: at height 150 and top
// speed 4, speed 1 lies 37.5 pixels up.
float RampGraph::y(float speed) const { return bottom - speed / topSpeed * height; }

double RampGraph::rampTimeAt(float px) const { return static_cast<double>((px - left) / width) * span + offset; }

float RampGraph::speedAt(float py) const { return (bottom - py) / height * topSpeed; }

float rampGraphTop(const std::vector<RampPoint>& points) {
    float most = 0;
    for (const RampPoint& p : points) most = std::max(most, p.speed);
    // A fifth of headroom stays above the fastest point: a largest speed of 5 gives a top of 6,
    // one of 2 still gives 4.
    return std::max(4.0f, 1.2f * most);
}

int hoveredRampPoint(const RampGraph& graph, const std::vector<RampPoint>& points, float px, float py) {
    int hovered = -1;
    for (size_t i = 0; i < points.size(); ++i) {
        const float dx = graph.x(points[i].t) - px, dy = graph.y(points[i].speed) - py;
        // Squared distances avoid a root. Later matches overwrite earlier ones, so of two
        // overlapping points the one drawn last is picked.
        if (dx * dx + dy * dy < kRampHoverRadius * kRampHoverRadius) hovered = static_cast<int>(i);
    }
    return hovered;
}

int insertRampPoint(std::vector<RampPoint>& points, const RampPoint& point) {
    const auto at = std::upper_bound(points.begin(), points.end(), point.t,
                                     [](double t, const RampPoint& p) { return t < p.t; });
    const auto placed = points.insert(at, point);
    return static_cast<int>(placed - points.begin());
}

bool canRemoveRampPoint(const std::vector<RampPoint>& points) { return points.size() > 2; }

void dragRampPoint(std::vector<RampPoint>& points, int index, double rampTime, float speed) {
    if (index < 0 || index >= static_cast<int>(points.size())) return;
    const size_t i = static_cast<size_t>(index);
    const double low = i > 0 ? points[i - 1].t + kRampNeighbourGap : -std::numeric_limits<double>::infinity();
    const double high =
        i + 1 < points.size() ? points[i + 1].t - kRampNeighbourGap : std::numeric_limits<double>::infinity();
    // Neighbours closer than twice the gap leave no room: the point stays between them.
    double t = rampTime;
    // std::clamp needs low <= high. Neighbours at 1.00 and 1.01 give low 1.01 and high 1.00, so
    // the point goes to 1.005. An end point has an infinite limit and never reaches the else
    // branch, so both neighbours exist there.
    if (low <= high) t = std::clamp(rampTime, low, high);
    else t = (points[i - 1].t + points[i + 1].t) * 0.5;
    // A time or speed that is not finite leaves the old value in place.
    if (std::isfinite(t)) points[i].t = t;
    if (std::isfinite(speed)) points[i].speed = std::clamp(speed, 0.0f, kRampMaxSpeed);
}

const std::vector<NamedRampPreset>& rampPresets() {
    static const std::vector<NamedRampPreset> presets = {
        {"Speed up", {{0, 1}, {1, 4}}},
        {"Slow down", {{0, 4}, {1, 1}}},
        {"Slow-mo hit", {{0, 2}, {0.4, 0.25f}, {0.6, 0.25f}, {1, 2}}},
        {"Freeze middle", {{0, 1}, {0.45, 0}, {0.55, 0}, {1, 1}}},
    };
    return presets;
}

std::vector<RampPoint> rampPresetPoints(double span, double offset, const RampPreset& preset) {
    std::vector<RampPoint> points;
    points.reserve(preset.size());
    // With span 10 and offset 2, the fraction 0.4 lands at ramp time 6.
    for (const auto& [fraction, speed] : preset) points.push_back({span * fraction + offset, speed, kEaseInOut});
    return points;
}

void applyRampPreset(VideoMode& vm, Clip& clip, double span, const RampPreset& preset) {
    vm.pushUndo();  // copies the timeline; the clip stays where it is
    clip.rampPts = rampPresetPoints(span, clip.rampOffset, preset);
    vm.playback.previewDirty = true;
}
