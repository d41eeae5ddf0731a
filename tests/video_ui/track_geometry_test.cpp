// The track area's plain arithmetic as tables: the layout over track counts
// and heights, the frame and track mappings, clip look-up, ruler steps, the
// wheel zoom with its clamps, content width and thumbs, the playhead follow
// and the edge auto-scroll.
#include <cmath>

#include <gtest/gtest.h>

#include "timeline/timeline.h"
#include "video_ui/timeline/track_geometry.h"

namespace {

FrameRate rate(int num, int den) {
    FrameRate r;
    r.num = num;
    r.den = den;
    return r;
}

}  // namespace

TEST(TrackGeometry, RowsClampScrollAndBarOverTrackCountsAndHeights) {
    struct Case {
        int tracks;
        float h;
        float scrollY;
        float rowH, totalH, bottomBelowTop, scrollYOut, barW;
    };
    // Region at (10, 20), 1000 wide: top = 42, headerRight = 160.
    const Case cases[] = {
        {0, 300, 0, 64, 64, 64, 0, 0},            // no tracks: one empty row, at most 64
        {0, 30, 0, 40, 40, 40, 0, 0},             // a tiny region still has a 40-px row
        {3, 300, 50, 64, 192, 192, 0, 0},         // few tracks grow to 64; no scrolling, scrollY 0
        {5, 300, 0, 53.2f, 266, 266, 0, 0},       // exactly fills the 266 px available
        {7, 300, 0, 40, 280, 266, 0, 10},         // 38 clamps to 40: 280 > 266.5 scrolls
        {7, 300, 100, 40, 280, 266, 14, 10},      // clamped to totalH - avail
        {7, 300, -30, 40, 280, 266, 0, 10},       // never below 0
        {50, 300, 5000, 40, 2000, 266, 1734, 10},  // many tracks stay at 40
        {50, 900, 300, 40, 2000, 866, 300, 10},
    };
    for (const Case& c : cases) {
        const TrackGeometry g = trackGeometry(10, 20, 1000, c.h, c.tracks, 4, 0, c.scrollY);
        SCOPED_TRACE(testing::Message() << c.tracks << " tracks, h " << c.h << ", scrollY " << c.scrollY);
        EXPECT_FLOAT_EQ(g.headerRight, 160);
        EXPECT_FLOAT_EQ(g.top, 42);
        EXPECT_EQ(g.rows, std::max(1, c.tracks));
        EXPECT_NEAR(g.rowH, c.rowH, 1e-4);
        EXPECT_NEAR(g.totalH, c.totalH, 1e-3);
        EXPECT_NEAR(g.bottom - g.top, c.bottomBelowTop, 1e-3);
        EXPECT_FLOAT_EQ(g.scrollY, c.scrollYOut);
        EXPECT_FLOAT_EQ(g.barW, c.barW);
        EXPECT_EQ(g.vScroll, c.barW > 0);
        EXPECT_FLOAT_EQ(g.lanesRight, 1010 - c.barW);
        EXPECT_FLOAT_EQ(g.laneW, g.lanesRight - 160);
    }
}

TEST(TrackGeometry, RowsStackBottomUpAndTrackAtInvertsRowTop) {
    const TrackGeometry g = trackGeometry(0, 0, 800, 300, 10, 4, 0, 37);
    ASSERT_TRUE(g.vScroll);
    EXPECT_FLOAT_EQ(g.rowTop(9), g.top - 37);                 // the last track is the top row
    EXPECT_FLOAT_EQ(g.rowTop(0), g.top + 9 * g.rowH - 37);    // the first is the lowest
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(g.trackAt(g.rowTop(i) + 1), i);
        EXPECT_EQ(g.trackAt(g.rowTop(i) + g.rowH - 1), i);
    }
    EXPECT_GE(g.trackAt(g.rowTop(9) - 1), 10);  // above the top row
    EXPECT_LT(g.trackAt(g.rowTop(0) + g.rowH + 1), 0);  // below the lowest
    int inView = 0;
    for (int i = 0; i < 10; ++i) inView += g.rowInView(i) ? 1 : 0;
    EXPECT_EQ(inView, 8);  // 266 px of 40-px rows scrolled by 37: parts of eight rows
}

TEST(TrackGeometry, FrameAtInvertsTheFrameAxis) {
    const float zooms[] = {0.02f, 0.1f, 0.37f, 1.0f, 3.3f, 4.0f, 17.5f, 40.0f};
    const float scrolls[] = {0.0f, 13.7f, 1000.0f, 4321.5f};
    const int64_t frames[] = {0, 1, 7, 250, 9999, 99999};
    for (const float zoom : zooms)
        for (const float scroll : scrolls) {
            const TrackGeometry g = trackGeometry(10, 0, 1200, 300, 3, zoom, scroll, 0);
            for (const int64_t f : frames) {
                EXPECT_EQ(g.frameAt(g.x(f) + zoom / 2), f) << "zoom " << zoom << " scroll " << scroll;
                EXPECT_EQ(g.frameAt(g.x(f) - zoom / 2), f - 1) << "zoom " << zoom << " scroll " << scroll;
            }
        }
    // At zooms that are powers of two the frame's own edge maps back to it.
    for (int e = -5; e <= 5; ++e) {
        const float zoom = std::ldexp(1.0f, e);
        for (const float scroll : {0.0f, 64.0f, 1000.0f}) {
            const TrackGeometry g = trackGeometry(10, 0, 1200, 300, 3, zoom, scroll, 0);
            for (const int64_t f : frames) EXPECT_EQ(g.frameAt(g.x(f)), f) << "zoom 2^" << e;
        }
    }
    // Left of frame 0 is negative, never 0.
    const TrackGeometry g = trackGeometry(0, 0, 1200, 300, 3, 4, 0, 0);
    EXPECT_EQ(g.frameAt(g.headerRight - 1), -1);
}

TEST(TrackGeometry, ClipAtTakesTheFirstClipInStoredOrder) {
    Timeline t;
    t.tracks.resize(2);
    Clip a, b, c;
    a.id = 1, a.start = 10, a.length = 20;
    b.id = 2, b.start = 15, b.length = 30;  // overlaps a: a stored first wins
    c.id = 3, c.start = 100, c.length = 1;
    t.tracks[1].clips = {a, b, c};
    struct Case {
        int track;
        int64_t frame;
        int id;
    };
    const Case cases[] = {{1, 9, 0},  {1, 10, 1}, {1, 20, 1}, {1, 29, 1}, {1, 30, 2}, {1, 44, 2}, {1, 45, 0},
                          {1, 100, 3}, {1, 101, 0}, {0, 10, 0}, {-1, 10, 0}, {2, 10, 0}};
    for (const Case& k : cases) {
        const Clip* hit = clipAt(t, k.track, k.frame);
        EXPECT_EQ(hit ? hit->id : 0, k.id) << "track " << k.track << " frame " << k.frame;
    }
}

TEST(TrackGeometry, TimelineLengthAsTheDurationGivesIt) {
    Timeline t;
    EXPECT_EQ(timelineLength(t), 0);
    t.addTrack("V1", kTrackVideo);
    t.addTrack("V2", kTrackVideo);
    t.addTrack("A1", kTrackAudio);
    Clip c;
    c.length = 40;
    ASSERT_GT(t.addClip(1, c, 0), 0);
    ASSERT_GT(t.addClip(1, c, 100), 0);
    ASSERT_GT(t.addClip(2, c, 30), 0);
    EXPECT_EQ(timelineLength(t), 140);
    EXPECT_EQ(timelineLength(t), t.duration());
    t.length = 500;  // a fixed length wins
    EXPECT_EQ(timelineLength(t), 500);
    EXPECT_EQ(timelineLength(t), t.duration());
}

TEST(TrackGeometry, RulerStepsOverRatesAndZooms) {
    struct Case {
        FrameRate r;
        float zoom;
        int64_t major, minor;
    };
    const Case cases[] = {
        {rate(25, 1), 100, 1, 1},        // one frame is already 90 px
        {rate(25, 1), 40, 5, 1},         // 2 x 40 = 80 is too narrow
        {rate(25, 1), 4, 25, 5},         // one second
        {rate(25, 1), 1, 125, 25},       // five seconds
        {rate(25, 1), 0.02f, 7500, 1500},  // five minutes
        {rate(25, 1), 0.001f, 45000, 9000},  // nothing reaches 90 px: half an hour
        {rate(30000, 1001), 4, 30, 6},   // 29.97 rounds to 30
        {rate(24, 0), 4, 25, 5},         // denominator 0 reads as 25
        {rate(60, 1), 1, 120, 24},
        {rate(1, 1), 4, 30, 6},          // 1 fps: 10 x 4 is short, 30 x 1 frames
        {rate(1, 2), 50, 2, 1},          // a rate below 1 rounds up to at least 1
    };
    for (const Case& c : cases) {
        const RulerSteps s = rulerSteps(c.r, c.zoom);
        EXPECT_EQ(s.major, c.major) << c.r.num << "/" << c.r.den << " at " << c.zoom;
        EXPECT_EQ(s.minor, c.minor) << c.r.num << "/" << c.r.den << " at " << c.zoom;
    }
    int64_t first = 0, last = 0;
    visibleFrames(130, 4, 800, first, last);
    EXPECT_EQ(first, 32);
    EXPECT_EQ(last, 232);
    EXPECT_EQ(firstTick(first, 5), 30);
    visibleFrames(0, 4, 800, first, last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(firstTick(0, 5), 0);
}

TEST(TrackGeometry, WheelZoomsAboutTheMouseWithinItsClamps) {
    struct Case {
        float zoom, scroll, wheel, zoomOut;
    };
    const Case cases[] = {
        {4, 100, 1, 4.8f}, {4, 100, -1, 4 / 1.2f}, {4, 0, 3, 4 * 1.728f},
        {39, 5000, 5, 40},      // clamped above
        {0.021f, 10, -3, 0.02f}, // clamped below
        {40, 200, 1, 40},       // at the clamp nothing moves
    };
    const float headerRight = 160;
    for (const Case& c : cases)
        for (const float mouseX : {165.0f, 360.0f, 1100.0f}) {
            const ZoomScroll z = wheelZoom(c.zoom, c.scroll, mouseX, headerRight, c.wheel);
            EXPECT_NEAR(z.zoom, c.zoomOut, 1e-4);
            const double before = (mouseX - headerRight + c.scroll) / c.zoom;
            const double after = (mouseX - headerRight + z.scroll) / z.zoom;
            EXPECT_NEAR(after, before, 1e-3) << "the frame under the mouse stays under it";
        }
    // Zooming out near the start can ask for a negative scroll; the scroll
    // bars clamp it in the same frame.
    EXPECT_LT(wheelZoom(4, 10, 1000, headerRight, -2).scroll, 0);
}

TEST(TrackGeometry, ContentWidthAndThumbs) {
    EXPECT_FLOAT_EQ(contentWidth(rate(25, 1), 0, 4, 500), 1000);   // ten seconds past an empty timeline
    EXPECT_FLOAT_EQ(contentWidth(rate(25, 1), 0, 4, 1200), 1200);  // never less than the lanes
    EXPECT_FLOAT_EQ(contentWidth(rate(25, 0), 250, 2, 100), 1000);
    EXPECT_FLOAT_EQ(contentWidth(rate(30, 1), 600, 0.5f, 100), 450);

    struct Case {
        float start, length, content, value, minSize, pos, size;
    };
    const Case cases[] = {
        {160, 500, 1000, 0, 30, 160, 250},
        {160, 500, 1000, 500, 30, 410, 250},    // scrolled to the end: the thumb ends at the bar's end
        {160, 500, 1000, 250, 30, 285, 250},
        {160, 500, 100000, 0, 30, 160, 30},     // the least thumb
        {160, 500, 100000, 99500, 30, 630, 30},
        {160, 500, 500, 0, 30, 160, 500},       // nothing to scroll
        {42, 266, 2000, 1734, 24, 42 + 266 - 35.378f, 35.378f},
    };
    for (const Case& c : cases) {
        const Thumb t = scrollThumb(c.start, c.length, c.content, c.value, c.minSize);
        EXPECT_NEAR(t.pos, c.pos, 1e-2);
        EXPECT_NEAR(t.size, c.size, 1e-2);
    }
}

TEST(TrackGeometry, PlayheadFollowStoppedAndPlaying) {
    struct Case {
        float scroll;
        int64_t playhead;
        float stopped, playing;
    };
    // headerRight 160, lanes 800 wide (to 960), zoom 4.
    const Case cases[] = {
        {0, 100, 0, 0},            // in view: nothing moves
        {0, 195, 0, 0},            // x = 940: inside both margins
        {0, 196, 0, 704},          // x = 944: playing turns the page within 20 px of the edge
        {0, 198, 392, 712},        // x = 952: stopped, within 10 px of the edge it centres
        {0, 300, 800, 1120},       // off to the right: centred, or a tenth from the left
        {1000, 10, 0, 0},          // off to the left near the start: never below 0
        {2000, 100, 0, 320},       // playing lands a tenth in: x = 240
        {5000, 1500, 5600, 5920},  // x = 1160
    };
    for (const Case& c : cases) {
        const TrackGeometry g = trackGeometry(10, 0, 950, 300, 3, 4, c.scroll, 0);
        ASSERT_FLOAT_EQ(g.laneW, 800);
        EXPECT_FLOAT_EQ(followStopped(g, c.playhead), c.stopped) << c.scroll << " " << c.playhead;
        EXPECT_FLOAT_EQ(followPlaying(g, c.playhead), c.playing) << c.scroll << " " << c.playhead;
        if (followPlaying(g, c.playhead) != c.scroll) {
            TrackGeometry after = g;
            after.scroll = followPlaying(g, c.playhead);
            if (after.scroll > 0) {
                EXPECT_FLOAT_EQ(after.x(c.playhead), g.headerRight + 80);
            }
        }
    }
}

TEST(TrackGeometry, EdgeAutoScrollStepsAtBothEdges) {
    // headerRight 160, lanesRight 960.
    struct Case {
        float scroll, mouseX;
        bool linkDrag;
        float out;
    };
    const Case cases[] = {
        {100, 500, false, 100},   // away from the edges
        {100, 920, false, 100},   // exactly 40 px from the right edge: not yet
        {100, 930, false, 106},   // 10 px in: 10 x 0.4 + 2
        {100, 1200, false, 160},  // at most 60 a frame
        {100, 199, false, 100 - 2.4f},  // 1 px into the left band
        {100, 150, false, 78},    // 50 x 0.4 + 2
        {100, -500, false, 40},   // at most 60
        {10, 150, false, 0},      // never below 0
        {0, 150, false, 0},
        {100, 150, true, 100},    // a link drag never scrolls back
        {100, 1200, true, 160},   // but scrolls forward
    };
    for (const Case& c : cases) {
        const TrackGeometry g = trackGeometry(10, 0, 950, 300, 3, 4, c.scroll, 0);
        EXPECT_NEAR(edgeScrollX(g, c.mouseX, c.linkDrag), c.out, 1e-4) << c.scroll << " " << c.mouseX;
    }
    const TrackGeometry g = trackGeometry(10, 20, 950, 300, 20, 4, 0, 50);
    ASSERT_TRUE(g.vScroll);
    EXPECT_FLOAT_EQ(edgeScrollY(g, g.bottom - 10), 56);
    EXPECT_FLOAT_EQ(edgeScrollY(g, g.bottom - 20), 50);
    EXPECT_FLOAT_EQ(edgeScrollY(g, g.top + 10), 44);
    EXPECT_FLOAT_EQ(edgeScrollY(g, g.y0 - 1), 50);  // above the region: nothing
}
