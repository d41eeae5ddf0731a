/*
 * Converts between frames, track indices and screen pixels, and computes the scroll and zoom
 * values that feed the next layout. trackGeometry builds a plain value from the region, track
 * count, zoom and scroll; the member mappings and the follow and edge-scroll functions then read
 * that value and hold no state of their own. New scroll values are returned, not stored, so the
 * caller has to pass them into the next trackGeometry call. Vertical scroll is clamped there,
 * while horizontal scroll goes through unchanged.
 */
#include "video_ui/timeline/track_geometry.h"

#include <algorithm>
#include <cmath>

#include "timeline/timeline.h"

float TrackGeometry::x(int64_t frame) const { return static_cast<float>(xExact(static_cast<double>(frame))); }

double TrackGeometry::xExact(double frame) const {
    // Worked out in double because far frames outgrow a float: frame 1000001 at zoom 40 is
    // 40000040 px, past the 16777216 up to which a float holds each whole number.
    return static_cast<double>(headerRight) + frame * static_cast<double>(zoom) - static_cast<double>(scroll);
}

int64_t TrackGeometry::frameAt(float screenX) const {
    const double f = (static_cast<double>(screenX) - headerRight + static_cast<double>(scroll)) / zoom;
    // floor, not truncation: with headerRight 150, zoom 4 and no scroll, x 149 gives -0.25 and so
    // frame -1, where a plain cast would give 0.
    return static_cast<int64_t>(std::floor(f));
}

int TrackGeometry::trackAt(float screenY) const {
    const double row = std::floor((static_cast<double>(screenY) - top + scrollY) / rowH);
    // Rows count down the screen while indices count up. With 3 rows of 40 px and no scroll, 48 px
    // below top is row 1, track 1; above the rows gives 3, below them -1.
    return rows - 1 - static_cast<int>(row);
}

float TrackGeometry::rowTop(int i) const { return top + static_cast<float>(rows - 1 - i) * rowH - scrollY; }

bool TrackGeometry::rowInView(int i) const {
    const float y = rowTop(i);
    return top < y + rowH && y < bottom;
}

TrackGeometry trackGeometry(float x0, float y0, float w, float h, int trackCount, float zoom, float scroll,
                            float scrollY) {
    TrackGeometry g;
    g.x0 = x0;
    g.y0 = y0;
    g.w = w;
    g.h = h;
    g.zoom = zoom;
    g.scroll = scroll;
    g.headerRight = x0 + kTrackHeaderWidth;
    g.top = y0 + kRulerHeight;
    g.avail = std::max(h - kRulerHeight - kHScrollBarHeight, 40.0f);
    g.rows = std::max(1, trackCount);
    g.rowH = std::clamp(g.avail / static_cast<float>(g.rows), kMinRowHeight, kMaxRowHeight);
    g.totalH = static_cast<float>(g.rows) * g.rowH;
    // The half pixel absorbs rounding in avail / rows * rows, so rows that just fit get no scroll
    // bar. Without one, scrollY and barW keep their default 0 and the passed scrollY is dropped.
    g.vScroll = g.totalH > g.avail + 0.5f;
    if (g.vScroll) {
        g.scrollY = std::clamp(scrollY, 0.0f, g.totalH - g.avail);
        g.barW = kVScrollBarWidth;
    }
    g.lanesRight = x0 + w - g.barW;
    g.laneW = g.lanesRight - g.headerRight;
    g.bottom = g.top + std::min(g.avail, g.totalH);
    return g;
}

int64_t timelineLength(const Timeline& timeline) {
    if (timeline.length > 0) return timeline.length;
    int64_t end = 0;
    for (const Track& t : timeline.tracks)
        if (!t.clips.empty()) end = std::max(end, t.clips.back().end());
    return end;
}

Clip* clipAt(Timeline& timeline, int trackIndex, int64_t frame) {
    if (trackIndex < 0 || trackIndex >= static_cast<int>(timeline.tracks.size())) return nullptr;
    // The end is exclusive: a clip at 10 of length 5 covers 10 to 14, so of two touching clips the
    // later one owns frame 15.
    for (Clip& c : timeline.tracks[static_cast<size_t>(trackIndex)].clips)
        if (c.start <= frame && frame < c.start + c.length) return &c;
    return nullptr;
}

const Clip* clipAt(const Timeline& timeline, int trackIndex, int64_t frame) {
    return clipAt(const_cast<Timeline&>(timeline), trackIndex, frame);
}

RulerSteps rulerSteps(const FrameRate& rate, float zoom) {
    const int64_t fpsI = std::max<int64_t>(1, std::lround(rate.value()));
    const int64_t candidates[] = {1,        2,        5,         10,        fpsI,       2 * fpsI,   5 * fpsI,
                                  10 * fpsI, 30 * fpsI, 60 * fpsI, 300 * fpsI, 600 * fpsI, 1800 * fpsI};
    RulerSteps steps;
    steps.major = 1800 * fpsI;
    for (const int64_t c : candidates)
        if (static_cast<float>(c) * zoom >= 90.0f) {
            steps.major = c;
            break;
        }
    // Majors 1 and 2 divide to 0; the floor of 1 keeps firstTick from taking a remainder by zero.
    steps.minor = std::max<int64_t>(1, steps.major / 5);
    return steps;
}

void visibleFrames(float scroll, float zoom, float laneW, int64_t& first, int64_t& last) {
    first = std::max<int64_t>(0, static_cast<int64_t>(std::floor(static_cast<double>(scroll) / zoom)));
    last = static_cast<int64_t>(std::floor((static_cast<double>(laneW) + scroll) / zoom));
}

// Needs a `first` of 0 or more, as visibleFrames gives: 37 with minor 6 yields 36, but a negative
// remainder would round up instead.
int64_t firstTick(int64_t first, int64_t minor) { return first - first % minor; }

ZoomScroll wheelZoom(float zoom, float scroll, float mouseX, float headerRight, float wheel) {
    const double f0 = (static_cast<double>(mouseX) - headerRight + scroll) / zoom;
    ZoomScroll out;
    out.zoom = std::clamp(static_cast<float>(std::pow(1.2, static_cast<double>(wheel)) * zoom), kMinWheelZoom,
                          kMaxWheelZoom);
    // Uses the clamped zoom, so the anchor also holds at the limits. Mouse 200 px into the lanes,
    // zoom 4, scroll 0: f0 is 50, one notch gives 4.8 and scroll 40. The result can be negative.
    out.scroll = static_cast<float>(static_cast<double>(out.zoom) * f0 - (static_cast<double>(mouseX) - headerRight));
    return out;
}

float contentWidth(const FrameRate& rate, int64_t duration, float zoom, float laneW) {
    return std::max(laneW, static_cast<float>((rate.value() * 10.0 + static_cast<double>(duration)) * zoom));
}

Thumb scrollThumb(float start, float length, float content, float value, float minSize) {
    Thumb t;
    t.size = std::max(length * length / content, minSize);
    t.pos = start + (value / std::max(content - length, 1.0f)) * (length - t.size);
    return t;
}

float followStopped(const TrackGeometry& g, int64_t playhead) {
    const float px = g.x(playhead);
    if (px < g.headerRight || px > g.lanesRight - 10)
        return std::max(static_cast<float>(static_cast<double>(playhead) * g.zoom) - g.laneW * 0.5f, 0.0f);
    return g.scroll;
}

float followPlaying(const TrackGeometry& g, int64_t playhead) {
    const float px = g.x(playhead);
    // px - headerRight + scroll is the playhead's content position, so both page turns come to
    // playhead * zoom - laneW * 0.1.
    if (px > g.lanesRight - 20) return g.scroll + (px - g.headerRight) - g.laneW * 0.1f;
    if (px < g.headerRight) return std::max(g.scroll - (g.laneW * 0.1f + g.headerRight - px), 0.0f);
    return g.scroll;
}

float edgeScrollX(const TrackGeometry& g, float mouseX, bool linkDrag) {
    // The step grows with depth: 20 px into the zone scrolls 10 px per call, up to 60.
    if (mouseX > g.lanesRight - 40) return g.scroll + std::min((mouseX - (g.lanesRight - 40)) * 0.4f + 2, 60.0f);
    if (mouseX < g.headerRight + 40 && g.scroll > 0 && !linkDrag)
        return std::max(g.scroll - std::min((g.headerRight + 40 - mouseX) * 0.4f + 2, 60.0f), 0.0f);
    return g.scroll;
}

float edgeScrollY(const TrackGeometry& g, float mouseY) {
    if (mouseY > g.bottom - 14) return g.scrollY + 6;
    if (mouseY < g.top + 14 && mouseY > g.y0) return g.scrollY - 6;
    return g.scrollY;
}
