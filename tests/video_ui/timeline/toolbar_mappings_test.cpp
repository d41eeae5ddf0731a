// The tool bar's arithmetic: edit points, the grid list both ways, the zoom
// slider both ways, "Fit", the In and Out buttons, markers, the caption layer
// of the export entry and the level meter bars.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "video_ui/timeline/toolbar_mappings.h"

namespace {

TEST(EditPoints, PreviousAndNextAroundThePlayhead) {
    const std::vector<int64_t> points = {10, 20, 50};
    struct Case {
        int64_t playhead, previous, next;
    } cases[] = {
        {0, 0, 10},    // before the first: back to 0
        {5, 0, 10},
        {10, 0, 20},   // on a point: the ones either side
        {11, 10, 20},
        {20, 10, 50},
        {49, 20, 50},
        {50, 20, 80},  // on the last: forward to the duration
        {70, 50, 80},  // after the last
    };
    for (const Case& c : cases) {
        EXPECT_EQ(previousEditPoint(points, c.playhead), c.previous) << c.playhead;
        EXPECT_EQ(nextEditPoint(points, c.playhead, 80), c.next) << c.playhead;
    }
    EXPECT_EQ(previousEditPoint({}, 40), 0);
    EXPECT_EQ(nextEditPoint({}, 40, 0), 0);
}

TEST(GridList, EntriesStandForFramesAtTheRate) {
    struct Case {
        double fps;
        int frames[kGridEntryCount];
    } cases[] = {
        {25, {0, 1, 5, 10, 25, 125}},
        {29.97, {0, 1, 5, 10, 30, 150}},
        {23.976, {0, 1, 5, 10, 24, 120}},
        {0.2, {0, 1, 5, 10, 1, 5}},  // a second is at least one frame
    };
    for (const Case& c : cases)
        for (int entry = 0; entry < kGridEntryCount; ++entry) {
            EXPECT_EQ(gridFramesForEntry(entry, c.fps), c.frames[entry]) << c.fps << " " << entry;
            // Each entry's frame count shows that entry again, but where the
            // second-based entries say the same count, which wins.
            const int shown = gridEntryForFrames(c.frames[entry], c.fps);
            EXPECT_EQ(gridFramesForEntry(shown, c.fps), c.frames[entry]) << c.fps << " " << entry;
        }
    EXPECT_STREQ(gridEntryLabel(0), "Grid off");
    EXPECT_STREQ(gridEntryLabel(4), "1 second");
    EXPECT_STREQ(gridEntryLabel(5), "5 seconds");
}

TEST(GridList, TheStoredGridPicksTheEntryShown) {
    struct Case {
        int grid;
        double fps;
        int entry;
    } cases[] = {
        {0, 25, 0},  {1, 25, 1},  {5, 25, 2},   {10, 25, 3}, {25, 25, 4}, {125, 25, 5},
        {7, 25, 0},    // matches nothing
        {-3, 25, 0},
        {5, 5, 4},     // a later match wins: 5 frames is one second at 5 fps
        {25, 5, 5},
        {10, 10, 4},
        {1, 1, 4},     // one frame is one second at 1 fps
        {5, 1, 5},
        {30, 29.97, 4},
        {50, 50, 4},
    };
    for (const Case& c : cases) EXPECT_EQ(gridEntryForFrames(c.grid, c.fps), c.entry) << c.grid << " @ " << c.fps;
}

TEST(ZoomSlider, Log2OfThePixelsPerFrameBothWays) {
    struct Case {
        float value, zoom;
    } cases[] = {{-5, 1.0f / 32}, {-1, 0.5f}, {0, 1}, {2, 4}, {2.5f, 5.656854f}, {5, 32}};
    for (const Case& c : cases) {
        EXPECT_NEAR(zoomForSliderValue(c.value), c.zoom, 1e-5f) << c.value;
        EXPECT_NEAR(zoomSliderValue(c.zoom), c.value, 1e-5f) << c.zoom;
    }
    // A zoom outside the slider's range is shown as it is, so drawing the
    // slider never changes it.
    EXPECT_NEAR(zoomSliderValue(0.03f), std::log2(0.03f), 1e-6f);
    EXPECT_NEAR(zoomSliderValue(64), 6, 1e-6f);
}

TEST(Fit, EightyPercentOfTheWidthAtLeastAThirtiethOfAPixel) {
    struct Case {
        float width;
        int64_t duration;
        float zoom;
    } cases[] = {
        {1000, 0, 800},       // an empty timeline counts as one frame
        {1000, 1, 800},
        {1000, 200, 4},
        {1288, 1000, 1.0304f},
        {1000, 100000, 0.03f},  // never below 0.03
        {0, 50, 0.03f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(fitZoom(c.width, c.duration), c.zoom, 1e-4f) << c.width << " " << c.duration;
}

TEST(InOut, SettingOnePointClearsAnOtherOnTheWrongSide) {
    struct Case {
        int64_t in, out, playhead;
        bool markInPoint;
        int64_t inAfter, outAfter;
    } cases[] = {
        {-1, -1, 10, true, 10, -1},
        {-1, 30, 10, true, 10, 30},
        {-1, 30, 30, true, 30, -1},   // at the Out point: Out cleared
        {-1, 30, 40, true, 40, -1},   // after it
        {-1, -1, 10, false, -1, 11},
        {5, -1, 10, false, 5, 11},
        {10, -1, 10, false, 10, 11},  // Out one past the In frame keeps In
        {12, -1, 10, false, -1, 11},  // before the In point: In cleared
        {11, -1, 10, false, -1, 11},
    };
    for (const Case& c : cases) {
        Timeline t;
        t.in = c.in;
        t.out = c.out;
        if (c.markInPoint) markIn(t, c.playhead);
        else markOut(t, c.playhead);
        EXPECT_EQ(t.in, c.inAfter) << c.in << " " << c.out << " " << c.playhead;
        EXPECT_EQ(t.out, c.outAfter) << c.in << " " << c.out << " " << c.playhead;
    }
}

TEST(Markers, AppendedUnsortedAndNamedByTheirCount) {
    Timeline t;
    appendMarker(t, 40);
    appendMarker(t, 10);
    appendMarker(t, 40);
    ASSERT_EQ(t.markers.size(), 3u);
    EXPECT_EQ(t.markers[0].f, 40);
    EXPECT_EQ(t.markers[1].f, 10);
    EXPECT_EQ(t.markers[2].name, "Marker 3");
    EXPECT_EQ(t.markers[0].name, "Marker 1");
    for (const Marker& m : t.markers) EXPECT_EQ(m.color, 0xFF30C0FFu);
    t.markers.erase(t.markers.begin());
    appendMarker(t, 5);
    EXPECT_EQ(t.markers.back().name, "Marker 3");
}

TEST(CaptionExport, TheSelectedCaptionLayerOrTheFirst) {
    Timeline t;
    const int video = t.tracks[static_cast<size_t>(t.addTrack("V1", kTrackVideo))].id;
    EXPECT_EQ(captionExportTrack(t, 0), -1);
    EXPECT_EQ(captionExportTrack(t, video), -1);
    const int first = t.tracks[static_cast<size_t>(t.addTrack("Captions", kTrackCaptions))].id;
    const int second = t.tracks[static_cast<size_t>(t.addTrack("Captions 2", kTrackCaptions))].id;
    ASSERT_NE(t.trackIndex(first), t.trackIndex(second));
    EXPECT_EQ(captionExportTrack(t, 0), t.trackIndex(first));
    EXPECT_EQ(captionExportTrack(t, video), t.trackIndex(first));
    EXPECT_EQ(captionExportTrack(t, second), t.trackIndex(second));
    EXPECT_EQ(captionExportTrack(t, 9999), t.trackIndex(first));
}

TEST(LevelMeter, FillFromThePeakWithTheWarningColourAboveNinetyFivePercent) {
    struct Case {
        float level, top;
        uint32_t colour;
    } cases[] = {
        {0, 119, 0xFF6ED25A},  {0.5f, 110, 0xFF6ED25A}, {0.95f, 101.9f, 0xFF6ED25A},
        {0.96f, 101.72f, 0xFF3C50FF}, {1, 101, 0xFF3C50FF}, {2, 101, 0xFF3C50FF}, {-1, 119, 0xFF6ED25A},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(meterFillTop(100, 20, c.level), c.top, 1e-4f) << c.level;
        EXPECT_EQ(meterFillColour(c.level), c.colour) << c.level;
    }
}

}  // namespace
