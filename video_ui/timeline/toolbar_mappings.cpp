/*
 * Turns the tool bar's choices into frames, zoom factors, colours and positions, and edits the
 * range and the markers of the timeline it is given. Nothing is remembered between calls. The grid
 * functions and the zoom functions come as pairs that map in opposite directions, so a change to
 * one side needs the same change on the other. An In or Out of -1 means unset, and Out is
 * exclusive.
 */
#include "video_ui/timeline/toolbar_mappings.h"

#include <algorithm>
#include <cmath>
#include <string>

int64_t previousEditPoint(const std::vector<int64_t>& points, int64_t playhead) {
    // lower_bound stops at a point equal to the playhead, so the one before it is strictly
    // earlier: with 0, 50, 100 and the playhead on 50 the result is 0. The next point uses
    // upper_bound to step past the equal one, giving 100.
    const auto it = std::lower_bound(points.begin(), points.end(), playhead);
    return it == points.begin() ? 0 : *(it - 1);
}

int64_t nextEditPoint(const std::vector<int64_t>& points, int64_t playhead, int64_t duration) {
    const auto it = std::upper_bound(points.begin(), points.end(), playhead);
    return it == points.end() ? duration : *it;
}

namespace {

// 29.97 counts as 30, and a rate that rounds to 0 counts as 1.
int framesPerSecond(double fps) { return std::max(1, static_cast<int>(std::lround(fps))); }

}  // namespace

const char* gridEntryLabel(int entry) {
    static const char* const labels[kGridEntryCount] = {"Grid off", "1 frame",  "5 frames",
                                                        "10 frames", "1 second", "5 seconds"};
    return entry >= 0 && entry < kGridEntryCount ? labels[entry] : labels[0];
}

int gridFramesForEntry(int entry, double fps) {
    const int second = framesPerSecond(fps);
    const int frames[kGridEntryCount] = {0, 1, 5, 10, second, 5 * second};
    return entry >= 0 && entry < kGridEntryCount ? frames[entry] : 0;
}

int gridEntryForFrames(int gridFrames, double fps) {
    const int second = framesPerSecond(fps);
    int entry = 0;
    if (gridFrames == 1) entry = 1;
    else if (gridFrames == 5) entry = 2;
    else if (gridFrames == 10) entry = 3;
    if (gridFrames == second) entry = 4;
    if (gridFrames == 5 * second) entry = 5;
    return entry;
}

// The floor keeps log2 away from zero and negative input.
float zoomSliderValue(float pxPerFrame) { return std::log2(std::max(pxPerFrame, 1e-6f)); }

float zoomForSliderValue(float value) { return std::exp2(value); }

float fitZoom(float lanesWidth, int64_t duration) {
    // Lanes of 1000 px and 400 frames give 2 px per frame; an empty timeline counts as one frame,
    // which avoids a division by zero.
    return std::max(0.03f, lanesWidth * 0.8f / static_cast<float>(std::max<int64_t>(1, duration)));
}

void markIn(Timeline& timeline, int64_t playhead) {
    timeline.in = playhead;
    if (timeline.out >= 0 && timeline.out <= playhead) timeline.out = -1;
}

void markOut(Timeline& timeline, int64_t playhead) {
    timeline.out = playhead + 1;
    if (timeline.out <= timeline.in) timeline.in = -1;
}

void appendMarker(Timeline& timeline, int64_t frame) {
    Marker marker;
    marker.f = frame;
    // The number comes from the count, not from the names in use: after deleting one of three
    // markers the next is "Marker 3" again.
    marker.name = "Marker " + std::to_string(timeline.markers.size() + 1);
    marker.color = kToolbarMarkerColour;
    timeline.markers.push_back(std::move(marker));
}

int32_t captionExportTrack(const Timeline& timeline, int32_t selectedTrackId) {
    const int32_t selected = selectedTrackId != 0 ? timeline.trackIndex(selectedTrackId) : -1;
    if (selected >= 0 && timeline.tracks[static_cast<size_t>(selected)].kind == kTrackCaptions) return selected;
    return timeline.trackOfKind(kTrackCaptions);
}

float meterFillTop(float top, float height, float level) {
    // One pixel is left free at both ends: with top 100, height 42 and level 0.5 the fill starts
    // at 121.
    return top + 1.0f + (1.0f - std::clamp(level, 0.0f, 1.0f)) * (height - 2.0f);
}

uint32_t meterFillColour(float level) { return std::clamp(level, 0.0f, 1.0f) > 0.95f ? 0xFF3C50FF : 0xFF6ED25A; }
