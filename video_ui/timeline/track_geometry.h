// The geometry of the timeline's track area for one frame (header column,
// ruler, rows stacked bottom-up with their vertical scrolling, lanes and
// scroll bars), the mappings between frames, tracks and screen positions that
// every part of the track area uses, and the arithmetic of its navigation:
// ruler ticks, wheel zoom, scroll-bar thumbs, the playhead follow and the
// edge auto-scroll. Plain functions of numbers; nothing here draws.
#pragma once

#include <cstdint>

#include "timeline/clip.h"

struct Timeline;

constexpr float kTrackHeaderWidth = 150;
constexpr float kRulerHeight = 22;
constexpr float kHScrollBarHeight = 12;
constexpr float kVScrollBarWidth = 10;
constexpr float kMinRowHeight = 40;
constexpr float kMaxRowHeight = 64;

struct TrackGeometry {
    float x0 = 0, y0 = 0, w = 0, h = 0;  // the whole region
    float headerRight = 0;               // the header column is x0 ... headerRight
    float top = 0;                       // the ruler is y0 ... top
    float avail = 0;                     // height available to the rows
    int rows = 1;                        // at least one, also without tracks
    float rowH = kMinRowHeight;
    float totalH = kMinRowHeight;  // all rows together
    bool vScroll = false;          // the rows are taller than the room for them
    float barW = 0;                // width of the vertical scroll bar, 0 without it
    float lanesRight = 0, laneW = 0;
    float bottom = 0;  // the rows are top ... bottom
    float zoom = 4;    // pixels per frame
    float scroll = 0;  // horizontal scroll in pixels
    float scrollY = 0;  // vertical scroll in pixels, clamped

    // Screen x of a frame, and the frame under a screen x.
    float x(int64_t frame) const;
    double xExact(double frame) const;
    int64_t frameAt(float screenX) const;
    // The track index under a screen y: outside 0 ... rows - 1 above the top
    // row or below the lowest.
    int trackAt(float screenY) const;
    // Top of the row of track index i (the first track is the lowest row).
    float rowTop(int i) const;
    bool rowInView(int i) const;
};

// The geometry of a region at (x0, y0) of size (w, h) showing trackCount
// tracks; scrollY comes back clamped to what the rows allow.
TrackGeometry trackGeometry(float x0, float y0, float w, float h, int trackCount, float zoom, float scroll,
                            float scrollY);

// The timeline's length as Timeline::duration gives it, read from the last
// clip of each track: a track's clips are sorted and never overlap, so the
// last one ends it. The track area asks every frame, at any clip count.
int64_t timelineLength(const Timeline& timeline);

// The first clip, in the track's stored order, covering the frame; null when
// the index is not a track or nothing covers it.
const Clip* clipAt(const Timeline& timeline, int trackIndex, int64_t frame);
Clip* clipAt(Timeline& timeline, int trackIndex, int64_t frame);

// Ruler ticks: the major step (the first candidate at least 90 px wide) and
// the minor step, in frames.
struct RulerSteps {
    int64_t major = 1;
    int64_t minor = 1;
};
RulerSteps rulerSteps(const FrameRate& rate, float zoom);
// The frames the lanes show: first ... last.
void visibleFrames(float scroll, float zoom, float laneW, int64_t& first, int64_t& last);
// The first tick at or before `first` on the minor grid.
int64_t firstTick(int64_t first, int64_t minor);

// The wheel zooming about the screen x of the mouse, within 0.02 ... 40 px
// per frame; the frame under the mouse stays under it.
struct ZoomScroll {
    float zoom = 4;
    float scroll = 0;
};
ZoomScroll wheelZoom(float zoom, float scroll, float mouseX, float headerRight, float wheel);
constexpr float kMinWheelZoom = 0.02f;
constexpr float kMaxWheelZoom = 40.0f;

// Width of the horizontal content: ten seconds past the end, at least the lanes.
float contentWidth(const FrameRate& rate, int64_t duration, float zoom, float laneW);
// A scroll-bar thumb over a bar from `start` of `length` pixels for content
// of `content` pixels scrolled by `value`: its position and size.
struct Thumb {
    float pos = 0;
    float size = 0;
};
Thumb scrollThumb(float start, float length, float content, float value, float minSize);

// The playhead follow: stopped, a playhead off the lanes is centred; playing,
// the view turns a page so the playhead lands a tenth of the lanes from their
// left edge. Both return the new horizontal scroll.
float followStopped(const TrackGeometry& g, int64_t playhead);
float followPlaying(const TrackGeometry& g, int64_t playhead);

// The edge auto-scroll of a drag near the lanes' edges: the new horizontal
// scroll (the left edge is skipped during a link drag), and the new vertical
// scroll (before the next frame's clamp).
float edgeScrollX(const TrackGeometry& g, float mouseX, bool linkDrag);
float edgeScrollY(const TrackGeometry& g, float mouseY);
