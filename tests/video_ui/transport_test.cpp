// The transport (seeking with and without snapping, play speed and the play
// range), the export geometry and the preview and decode sizes, as tables.
#include <chrono>

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"
#include "video_ui/preview/decode_size.h"
#include "video_ui/video_mode.h"

namespace {

Clip pictureClip(int64_t length) {
    Clip clip;
    clip.path = "/nonexistent/picture.mp4";
    clip.length = length;
    return clip;
}

// A 250-frame timeline with clips at [0, 100) and [100, 250) on V1 and a marker at 180.
void twoClipTimeline(VideoMode& vm) {
    vm.newDefaultTimeline();
    const int v1 = vm.timeline.trackOfKind(kTrackVideo);
    ASSERT_GT(vm.timeline.addClip(v1, pictureClip(100), 0), 0);
    ASSERT_GT(vm.timeline.addClip(v1, pictureClip(150), 100), 0);
    vm.timeline.markers.push_back(Marker{180, "m"});
    ASSERT_EQ(vm.timeline.duration(), 250);
}

int64_t steadyNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

TEST(Transport, SeekClampsToTheDurationAndSnapsWithinTheReach) {
    struct Case {
        int64_t target;
        bool snap;
        bool magnet;
        float zoom;  // pixels per frame; the reach stays 10 px
        int64_t expected;
    };
    const Case cases[] = {
        {-5, false, true, 4, 0},        {10000, false, true, 4, 250},  // the duration itself is allowed
        {97, false, true, 4, 97},                                     // no snapping asked
        {97, true, true, 4, 100},                                     // radius lround(2.5) = 3 reaches the cut
        {96, true, true, 4, 96},                                      // 4 frames away: out of reach
        {97, true, false, 4, 97},                                     // magnet off
        {91, true, true, 1, 100},                                     // radius 10
        {89, true, true, 1, 89},                                      // 11 away
        {177, true, true, 4, 180},                                    // the marker
        {2, true, true, 4, 0},                                        // the start
        {120, true, true, 0, 100},                                    // zoom 0 counts as 0.01: a huge radius
        {252, true, true, 4, 250},                                    // the last clip's end
    };
    for (const Case& c : cases) {
        VideoMode vm;
        twoClipTimeline(vm);
        vm.timelineWindow.magnet = c.magnet;
        vm.timelineWindow.zoomPxPerFrame = c.zoom;
        vm.seek(c.target, c.snap);
        EXPECT_EQ(vm.playhead, c.expected) << "target " << c.target << " snap " << c.snap << " zoom " << c.zoom;
    }
    VideoMode empty;
    empty.seek(5, false);
    EXPECT_EQ(empty.playhead, 0);
    empty.seek(5, true);
    EXPECT_EQ(empty.playhead, 0);
}

TEST(Transport, SnappingForDragsHonoursTheMagnetTheGridAndTheExcludedClip) {
    VideoMode vm;
    twoClipTimeline(vm);
    const int firstId = vm.timeline.tracks[vm.timeline.trackOfKind(kTrackVideo)].clips[0].id;
    const int secondId = vm.timeline.tracks[vm.timeline.trackOfKind(kTrackVideo)].clips[1].id;
    vm.playhead = 40;
    bool snapped = false;
    EXPECT_EQ(vm.snapTimelineFrame(98, 0, &snapped), 100);
    EXPECT_TRUE(snapped);
    EXPECT_EQ(vm.snapTimelineFrame(42, 0, &snapped), 40);  // the playhead
    EXPECT_TRUE(snapped);
    EXPECT_EQ(vm.snapTimelineFrame(60, 0, &snapped), 60);
    EXPECT_FALSE(snapped);
    // The cut at 100 belongs to both clips: excluding one still leaves the other's edge.
    EXPECT_EQ(vm.snapTimelineFrame(98, firstId, &snapped), 100);
    EXPECT_EQ(vm.snapTimelineFrame(248, secondId, &snapped), 248);
    EXPECT_FALSE(snapped);
    vm.timelineWindow.gridFrames = 25;
    EXPECT_EQ(vm.snapTimelineFrame(73, 0, &snapped), 75);
    EXPECT_TRUE(snapped);
    vm.timelineWindow.magnet = false;
    snapped = true;
    EXPECT_EQ(vm.snapTimelineFrame(98, 0, &snapped), 98);
    EXPECT_FALSE(snapped);
    EXPECT_EQ(vm.snapTimelineFrame(98, 0, nullptr), 98);
}

TEST(Transport, PlayRangeWithAndWithoutInOut) {
    struct Case {
        bool inOut;
        int64_t in, out, length;
        int64_t start, end;
    };
    const Case cases[] = {
        {false, 10, 50, 250, 0, 250}, {true, 10, 50, 250, 10, 50},  {true, -1, -1, 250, 0, 250},
        {true, 10, 250, 250, 10, 250}, {true, 10, 300, 250, 10, 250}, {true, 10, 0, 250, 10, 250},
        {true, -7, 40, 250, 0, 40},   {false, -1, -1, 0, 0, 1},     // an empty timeline still plays one frame
    };
    for (const Case& c : cases) {
        VideoMode vm;
        vm.timeline.length = c.length;
        vm.timeline.in = c.in;
        vm.timeline.out = c.out;
        vm.playback.playInOut = c.inOut;
        EXPECT_EQ(vm.playStart(), c.start) << c.in << ".." << c.out;
        EXPECT_EQ(vm.playEnd(), c.end) << c.in << ".." << c.out;
    }
}

TEST(Transport, PlaySpeedRewindsFromTheLastFrameOnlyForForwardStarts) {
    struct Case {
        bool inOut;
        int64_t playhead;
        int speed;
        bool alreadyPlaying;
        int64_t expectedPlayhead;
    };
    const Case cases[] = {
        {false, 249, 1, false, 0},   {true, 49, 1, false, 20},  {false, 248, 1, false, 248},
        {false, 250, 2, false, 0},   {false, 249, 1, true, 249}, {false, 0, -2, false, 0},
        {false, 249, -1, false, 249}, {true, 60, 1, false, 20},
    };
    for (const Case& c : cases) {
        VideoMode vm;
        vm.timeline.length = 250;
        vm.timeline.in = 20;
        vm.timeline.out = 50;
        vm.playback.playInOut = c.inOut;
        vm.playhead = c.playhead;
        vm.playback.playing = c.alreadyPlaying;
        vm.playback.playFraction = 0.5;
        vm.setPlaySpeed(c.speed);
        EXPECT_EQ(vm.playhead, c.expectedPlayhead) << c.playhead << " at " << c.speed;
        EXPECT_TRUE(vm.playback.playing);
        EXPECT_EQ(vm.playback.playSpeed, c.speed);
        EXPECT_EQ(vm.playback.playFraction, 0);
    }
    VideoMode vm;
    vm.setPlaySpeed(3);
    vm.playback.playFraction = 0.4;
    vm.setPlaySpeed(0);
    EXPECT_FALSE(vm.playback.playing);
    EXPECT_EQ(vm.playback.playSpeed, 1);
    EXPECT_EQ(vm.playback.playFraction, 0);
}

TEST(Transport, BackwardsPlayStopsAtTheRangeStartAndForwardAtItsLastFrame) {
    struct Case {
        bool loop;
        int speed;
        int64_t from;
        int64_t expected;
        bool stillPlaying;
    };
    // 0.2 s at 25 fps: five frames at speed 1, ten at speed 2.
    const Case cases[] = {
        {false, -1, 23, 20, false}, {false, -2, 40, 30, true}, {false, 1, 47, 49, false},
        {true, 1, 47, 22, true},    {true, -1, 22, 47, true},
    };
    test_support::ScopedDataHome home;
    for (const Case& c : cases) {
        VideoMode vm;
        vm.setActive(true);
        vm.timeline.length = 250;
        vm.timeline.in = 20;
        vm.timeline.out = 50;
        vm.playback.playInOut = true;
        vm.playback.loopPlayback = c.loop;
        vm.playhead = c.from;
        vm.setPlaySpeed(c.speed);
        vm.playback.lastUpdateTime = steadyNow() - 200'000'000 - 1'000'000;  // 0.201 s ago: the fraction stays below 1
        vm.update();
        EXPECT_EQ(vm.playhead, c.expected) << c.from << " at " << c.speed << " loop " << c.loop;
        EXPECT_EQ(vm.playback.playing, c.stillPlaying);
    }
}

TEST(ExportGeometry, EverySizeModeAndFit) {
    struct Case {
        int timelineW, timelineH;
        int resMode, width, height, fit;
        int outW, outH, renderW, renderH;
    };
    const Case cases[] = {
        // Timeline size: 2 x lround(W / 2).
        {1920, 1080, 0, 0, 0, 0, 1920, 1080, 1920, 1080},
        {1921, 1081, 0, 0, 0, 0, 1922, 1082, 1922, 1082},  // lround(960.5) = 961
        // Half: 2 x lround(479.75), 2 x lround(269.75); aspects differ by under 0.001, so no fit.
        {1919, 1079, 1, 0, 0, 0, 960, 540, 960, 540},
        // Custom 1080 x 1920 of a wide timeline: a = 1.7778 is wider than 0.5625.
        {1920, 1080, 2, 1080, 1920, 0, 1080, 1920, 1080, 606},   // 2 x floor(1080 / a / 2) = 2 x floor(303.75)
        {1920, 1080, 2, 1080, 1920, 1, 1080, 1920, 3414, 1920},  // 2 x ceil(1920 x a / 2) = 2 x ceil(1706.67)
        {1920, 1080, 2, 1080, 1920, 2, 1080, 1920, 1080, 608},   // 2 x lround(303.75)
        // The tall timeline into a wide output: a = 0.5625 is narrower than 1.7778.
        {1080, 1920, 2, 1920, 1080, 0, 1920, 1080, 606, 1080},   // 2 x floor(1080 x a / 2)
        {1080, 1920, 2, 1920, 1080, 1, 1920, 1080, 1920, 3414},  // 2 x ceil(1920 / a / 2)
        {1080, 1920, 2, 1920, 1080, 2, 1920, 1080, 1920, 3414},  // stretch: 2 x lround(1706.67)
        // Odd custom sizes: 2 x lround(640.5) = 1282, 2 x lround(360.5) = 722. 1282 / 722 = 1.7756 is
        // 0.0022 from a, so the picture is fitted: 2 x floor(1282 / a / 2) = 2 x floor(360.56) = 720.
        {1920, 1080, 2, 1281, 721, 0, 1282, 722, 1282, 720},
        // Equal aspects keep the render size.
        {1920, 1080, 2, 3840, 2160, 1, 3840, 2160, 3840, 2160},
        // Width with the timeline's aspect: 2 x lround(1280 x 1080 / 1920 / 2) = 720.
        {1920, 1080, 3, 1280, 0, 0, 1280, 720, 1280, 720},
        // 2 x lround(250.5) = 502 and 2 x lround(501 x 333 / 1000 / 2) = 2 x lround(83.42) = 166; the output is
        // wider (3.024) than a = 3.003, so the width is fitted: 2 x floor(166 x a / 2) = 2 x floor(249.25).
        {1000, 333, 3, 501, 0, 0, 502, 166, 498, 166},
        // The minimum of 16, for the output and for the render size.
        {10, 10, 0, 0, 0, 0, 16, 16, 16, 16},
        {2, 1, 2, 8, 8, 0, 16, 16, 16, 16},  // W and H below 3 count as 2
        {1920, 16, 2, 16, 1000, 0, 16, 1000, 16, 16},  // 2 x floor(16 / 120 / 2) = 0
    };
    for (const Case& c : cases) {
        VideoMode vm;
        vm.timeline.width = c.timelineW;
        vm.timeline.height = c.timelineH;
        vm.exportDialog.exportSettings.resMode = c.resMode;
        vm.exportDialog.exportSettings.width = c.width;
        vm.exportDialog.exportSettings.height = c.height;
        vm.exportDialog.exportSettings.fit = c.fit;
        int outW = 0, outH = 0, renderW = 0, renderH = 0;
        vm.exportGeometry(outW, outH, renderW, renderH);
        const std::string where = std::to_string(c.timelineW) + "x" + std::to_string(c.timelineH) + " mode " +
                                  std::to_string(c.resMode) + " fit " + std::to_string(c.fit);
        EXPECT_EQ(outW, c.outW) << where;
        EXPECT_EQ(outH, c.outH) << where;
        EXPECT_EQ(renderW, c.renderW) << where;
        EXPECT_EQ(renderH, c.renderH) << where;
    }
}

TEST(PreviewSize, PreviewAndDecodeSizes) {
    struct Case {
        int timelineW, timelineH, divisor;
        int previewW, previewH;
    };
    const Case cases[] = {
        {1920, 1080, 2, 960, 540}, {1920, 1080, 1, 1920, 1080}, {1920, 1080, 0, 1920, 1080},
        {1920, 1080, 4, 480, 270}, {1920, 1080, 8, 240, 134},   {20, 20, 2, 16, 16},
        {1366, 769, 2, 682, 384},  {-4, 0, 2, 16, 16},
    };
    for (const Case& c : cases) {
        VideoMode vm;
        vm.timeline.width = c.timelineW;
        vm.timeline.height = c.timelineH;
        vm.playback.previewDiv = c.divisor;
        EXPECT_EQ(vm.previewWidth(), c.previewW) << c.timelineW << " / " << c.divisor;
        EXPECT_EQ(vm.previewHeight(), c.previewH) << c.timelineH << " / " << c.divisor;
    }
    struct DecodeCase {
        int source;
        double scale;
        int expected;
    };
    const DecodeCase decodes[] = {
        {3840, 0.5, 1920}, {2160, 0.5, 1080}, {640, 0.5, 320}, {360, 0.5, 180},
        {640, 2.0, 640},   // never above the source's own size
        {641, 1.0, 640},   // rounded down to even
        {333, 0.5, 166},   // lround(166.5) = 167, then even
        {20, 0.25, 16},    // at least 16
    };
    for (const DecodeCase& d : decodes)
        EXPECT_EQ(decodeDimension(d.source, d.scale), d.expected) << d.source << " at " << d.scale;
}
