// The arithmetic behind the timeline's tool bar, apart from any drawing: the
// edit points the transport jumps between, the magnet grid's list entries,
// the logarithmic zoom slider, "Fit", the In and Out buttons, markers, the
// caption layer the export entry acts on and the level meter bars.
#pragma once

#include <cstdint>
#include <vector>

#include "timeline/timeline.h"

// The largest point before the playhead, or 0; `points` sorted ascending.
int64_t previousEditPoint(const std::vector<int64_t>& points, int64_t playhead);
// The smallest point after the playhead, or the duration.
int64_t nextEditPoint(const std::vector<int64_t>& points, int64_t playhead, int64_t duration);

// The grid list: "Grid off", "1 frame", "5 frames", "10 frames", "1 second",
// "5 seconds"; a second is the rate rounded, at least one frame.
constexpr int kGridEntryCount = 6;
const char* gridEntryLabel(int entry);
int gridFramesForEntry(int entry, double fps);
// The entry a stored grid shows; a grid matching none shows "Grid off". The
// second-based entries are tested last, so at 5 fps a grid of 5 is "1 second".
int gridEntryForFrames(int gridFrames, double fps);

// The zoom slider edits log2 of the pixels per frame between these bounds.
constexpr float kZoomSliderMin = -5.0f;
constexpr float kZoomSliderMax = 5.0f;
float zoomSliderValue(float pxPerFrame);
float zoomForSliderValue(float value);
// Pixels per frame that show the whole timeline in 80 % of the lanes.
float fitZoom(float lanesWidth, int64_t duration);

// "I": In at the playhead; an Out at or before it is cleared.
void markIn(Timeline& timeline, int64_t playhead);
// "O": Out one past the playhead; an In at or after it is cleared.
void markOut(Timeline& timeline, int64_t playhead);
// "Marker": appended unsorted, named by the count after the addition.
void appendMarker(Timeline& timeline, int64_t frame);
constexpr uint32_t kToolbarMarkerColour = 0xFF30C0FF;

// The caption layer "Export captions as .srt..." saves: the selected track
// when it holds captions, else the first caption track, else -1.
int32_t captionExportTrack(const Timeline& timeline, int32_t selectedTrackId);

// A level meter bar over [top, top + height): the fill starts at the returned
// y for a peak level (clamped to 0..1) and runs to the bottom less one pixel.
float meterFillTop(float top, float height, float level);
uint32_t meterFillColour(float level);
