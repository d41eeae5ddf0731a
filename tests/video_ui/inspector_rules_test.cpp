// The inspector's plain rules: the tab set of every kind of selection, the
// speed-ramp graph's editing rules and presets, the Timeline tab's typed
// values and presets, and the Info tab's rows.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "video_ui/inspector/inspector_tabs.h"
#include "video_ui/inspector/media_info_rows.h"
#include "video_ui/inspector/speed_ramp.h"
#include "video_ui/inspector/timeline_settings.h"

namespace {

// A timeline with one track of each kind, so a test can place any sort of clip. The three ints are
// used as indexes into timeline.tracks, not as track ids.
struct KindedTimeline {
    Timeline timeline;
    int video = 0, audio = 0, captions = 0;
    KindedTimeline() {
        audio = timeline.addTrack("A1", kTrackAudio);
        video = timeline.addTrack("V1", kTrackVideo);
        captions = timeline.addTrack("C1", kTrackCaptions);
    }
    // Appends the clip to the track and returns what addClip gives, which the tests use as the
    // clip's id. Length is forced to 25 frames, so the first clip on a track covers 0 to 25, the
    // second starts at 25, and clips never overlap.
    int add(int track, Clip clip) {
        clip.length = 25;
        int64_t start = 0;
        // Takes the largest end instead of the last clip's, so the result does not depend on the
        // order of the clips; an empty track gives 0.
        for (const Clip& c : timeline.tracks[static_cast<size_t>(track)].clips) start = std::max(start, c.end());
        return timeline.addClip(track, std::move(clip), start);
    }
};

Clip withPath(const char* path) {
    Clip c;
    c.path = path;
    return c;
}

// Flattens the tabs to one string such as "4:Transitions | 12:Layout", so a single comparison
// covers numbers, labels and order.
std::string joined(const std::vector<InspectorTabEntry>& tabs) {
    std::string out;
    for (const InspectorTabEntry& t : tabs) out += (out.empty() ? "" : " | ") + std::to_string(t.number) + ":" + t.label;
    return out;
}

TEST(InspectorTabSet, EachSelectionOffersItsTabsInOrder) {
    KindedTimeline k;
    Clip still = withPath("/p/still.png");
    still.still = true;
    Clip sound = withPath("/p/tone.wav");
    sound.audio = true;
    Clip pathlessSound;
    pathlessSound.audio = true;
    Clip caption;
    caption.caption = true;
    Clip adjustment;
    adjustment.adjustment = true;
    Clip text, shape, null;
    text.gfx.write().kind = kGraphicsText;
    shape.gfx.write().kind = kGraphicsShape;
    null.gfx.write().kind = kGraphicsNull;
    Clip comp;
    // No composition 7 is created here, so the expected tabs rest on the clip's own field.
    comp.comp = 7;

    // These two must be added one after the other: they then meet at frame 25, the cut the
    // transition below is put on.
    const int media = k.add(k.video, withPath("/p/a.mp4"));
    const int media2 = k.add(k.video, withPath("/p/b.mp4"));
    const int stillId = k.add(k.video, still);
    const int soundId = k.add(k.audio, sound);
    const int pathlessId = k.add(k.audio, pathlessSound);
    const int captionId = k.add(k.captions, caption);
    const int adjustmentId = k.add(k.video, adjustment);
    const int textId = k.add(k.video, text);
    const int shapeId = k.add(k.video, shape);
    const int nullId = k.add(k.video, null);
    const int compId = k.add(k.video, comp);
    // The selection takes a track's id, while k.video is its index, hence the lookup.
    const int trackId = k.timeline.tracks[static_cast<size_t>(k.video)].id;
    const int transitionId = k.timeline.addTransition(media, media2, kTransitionDissolve, 10);
    // A transition of 0 stands for none in the rows below, so a failed add would quietly test the
    // wrong selection.
    ASSERT_NE(transitionId, 0);

    struct Row {
        const char* what;
        std::vector<int> selection;
        int transition, track;
        const char* tabs;
    };
    // Labels are compared with their ### suffix, which in Dear ImGui sets the widget's id apart
    // from the visible text: Text and Shape share one id. A null layer gets the Shape tab, and ids
    // that match nothing give the same tabs as no selection.
    const Row rows[] = {
        {"nothing", {}, 0, 0, "4:Transitions | 12:Layout | 7:Timeline"},
        {"several clips", {media, soundId}, 0, 0, "0:Effects | 4:Transitions | 12:Layout | 7:Timeline"},
        {"a media clip", {media}, 0, 0,
         "0:Effects | 1:Clip | 2:Speed | 3:Mask | 13:Key & Track | 4:Transitions | 6:Info | 12:Layout | 7:Timeline"},
        {"a still", {stillId}, 0, 0,
         "0:Effects | 1:Clip | 2:Speed | 3:Mask | 13:Key & Track | 4:Transitions | 6:Info | 12:Layout | 7:Timeline"},
        {"sound with a path", {soundId}, 0, 0, "1:Clip | 2:Speed | 4:Transitions | 6:Info | 12:Layout | 7:Timeline"},
        {"sound without a path", {pathlessId}, 0, 0, "1:Clip | 2:Speed | 4:Transitions | 12:Layout | 7:Timeline"},
        {"a caption", {captionId}, 0, 0, "8:Caption | 4:Transitions | 12:Layout | 7:Timeline"},
        {"an adjustment clip", {adjustmentId}, 0, 0,
         "0:Effects | 1:Layer | 3:Mask | 4:Transitions | 12:Layout | 7:Timeline"},
        {"a text layer", {textId}, 0, 0,
         "10:Text###gfxi | 0:Effects | 1:Clip | 3:Mask | 13:Corner pin###keytrack | 4:Transitions | 12:Layout | "
         "7:Timeline"},
        {"a shape layer", {shapeId}, 0, 0,
         "10:Shape###gfxi | 0:Effects | 1:Clip | 3:Mask | 13:Corner pin###keytrack | 4:Transitions | 12:Layout | "
         "7:Timeline"},
        {"a null layer", {nullId}, 0, 0,
         "10:Shape###gfxi | 0:Effects | 1:Clip | 3:Mask | 13:Corner pin###keytrack | 4:Transitions | 12:Layout | "
         "7:Timeline"},
        {"a composition clip", {compId}, 0, 0,
         "0:Effects | 1:Clip | 2:Speed | 3:Mask | 13:Key & Track | 4:Transitions | 11:Composition###compi | "
         "12:Layout | 7:Timeline"},
        {"a track", {}, 0, trackId, "9:Layer###trk | 4:Transitions | 12:Layout | 7:Timeline"},
        {"a transition", {}, transitionId, 0, "4:Transitions | 5:Transition | 12:Layout | 7:Timeline"},
        {"an id that is gone", {9999}, 9998, 9997, "4:Transitions | 12:Layout | 7:Timeline"},
    };
    for (const Row& row : rows) {
        const InspectorSelection s = analyseInspectorSelection(k.timeline, row.selection, row.transition, row.track);
        EXPECT_EQ(joined(inspectorTabs(s)), row.tabs) << row.what;
    }
}

// A plot of 200 by 150 pixels. x from 10 to 210 covers ramp times 0.5 to 4.5, 50 pixels per
// second; y from 160 up to 10 covers speeds 0 to 4, 37.5 pixels per unit. The offset is the ramp
// time at the left edge.
RampGraph graph() {
    RampGraph g;
    g.left = 10;
    g.bottom = 160;
    g.width = 200;
    g.height = 150;
    g.span = 4;
    g.offset = 0.5;
    g.topSpeed = 4;
    return g;
}

TEST(SpeedRampRules, MappingHoverAndGraphTop) {
    const RampGraph g = graph();
    EXPECT_FLOAT_EQ(g.x(0.5), 10);
    EXPECT_FLOAT_EQ(g.x(4.5), 210);
    EXPECT_FLOAT_EQ(g.y(0), 160);
    EXPECT_FLOAT_EQ(g.y(4), 10);
    // The inverse mapping: x 110 is 100 of 200 pixels in, so 0.5 + 4 / 2 = 2.5; y 85 is 75 of 150
    // pixels above the bottom, so speed 2.
    EXPECT_NEAR(g.rampTimeAt(110), 2.5, 1e-6);
    EXPECT_NEAR(g.speedAt(85), 2.0, 1e-6);

    // The top stays at 4 for no points or slow ones; a peak of 10 raises it to 12, leaving room
    // above the point.
    EXPECT_FLOAT_EQ(rampGraphTop({}), 4);
    EXPECT_FLOAT_EQ(rampGraphTop({{0, 3}, {1, 2}}), 4);
    EXPECT_FLOAT_EQ(rampGraphTop({{0, 10}, {1, 2}}), 12);

    // Two points 5 pixels apart: the later one is the hovered one.
    const std::vector<RampPoint> pts = {{0.5, 1}, {0.6, 1}, {4.5, 1}};
    // The points sit at x 10, 15 and 210. x 12 is 2 pixels from the first and 3 from the second,
    // yet the later one wins. x 6 is 4 and 9 pixels away, and only the first is in reach.
    EXPECT_EQ(hoveredRampPoint(g, pts, 12, g.y(1)), 1);
    EXPECT_EQ(hoveredRampPoint(g, pts, 6, g.y(1)), 0);
    EXPECT_EQ(hoveredRampPoint(g, pts, 10, g.y(1) - 7.5f), -1);
    EXPECT_EQ(hoveredRampPoint(g, pts, 100, g.y(1)), -1);
}

TEST(SpeedRampRules, InsertRemoveAndDragClamps) {
    std::vector<RampPoint> pts = {{0, 1}, {2, 1}, {4, 1}};
    EXPECT_EQ(insertRampPoint(pts, {2, 3}), 2);  // after the point of the same time
    // Each call works on the list the last one left. The time -1 goes in front of 0, 2, 2, 4, and
    // 9 then lands behind five points, at index 5.
    EXPECT_EQ(insertRampPoint(pts, {-1, 3}), 0);
    EXPECT_EQ(insertRampPoint(pts, {9, 3}), 5);
    ASSERT_EQ(pts.size(), 6u);
    for (size_t i = 1; i < pts.size(); ++i) EXPECT_LE(pts[i - 1].t, pts[i].t);
    EXPECT_TRUE(canRemoveRampPoint(pts));
    // Three points are enough to remove one, two are not, so a ramp keeps at least two.
    EXPECT_TRUE(canRemoveRampPoint({{0, 1}, {1, 1}, {2, 1}}));
    EXPECT_FALSE(canRemoveRampPoint({{0, 1}, {1, 1}}));

    struct Case {
        const char* what;
        int index;
        double t;
        float speed;
        double wantT;
        float wantSpeed;
    };
    // The neighbours are at 0 and 4, and a middle point stops 0.01 short of them: 3.99 and 0.01.
    // The outer points may leave the clip on their free side. Speed is held to 0 to 16, and a
    // value that is not a number leaves the old one in place.
    const Case cases[] = {
        {"a middle point past its right neighbour", 1, 9.0, 1, 3.99, 1},
        {"a middle point past its left neighbour", 1, -3.0, 1, 0.01, 1},
        {"the first point to negative clip time", 0, -5.0, 1, -5.0, 1},
        {"the last point beyond the clip", 2, 12.0, 1, 12.0, 1},
        {"above the top", 1, 2.0, 40, 2.0, 16},
        {"below the bottom", 1, 2.0, -3, 2.0, 0},
        {"not a number", 1, NAN, NAN, 2.0, 1},
    };
    for (const Case& c : cases) {
        // A fresh list for every case, so one drag does not shift the start of the next.
        std::vector<RampPoint> three = {{0, 1}, {2, 1}, {4, 1}};
        dragRampPoint(three, c.index, c.t, c.speed);
        EXPECT_NEAR(three[static_cast<size_t>(c.index)].t, c.wantT, 1e-9) << c.what;
        EXPECT_FLOAT_EQ(three[static_cast<size_t>(c.index)].speed, c.wantSpeed) << c.what;
    }
    // Neighbours closer than twice the gap: the point stays between them.
    std::vector<RampPoint> tight = {{0, 1}, {1.005, 1}, {1.01, 1}};
    // The right neighbour starts only 0.005 away, less than the 0.01 gap seen in the cases above,
    // so the checks ask for strict order and not for an exact time.
    dragRampPoint(tight, 1, 3.0, 1);
    EXPECT_GT(tight[1].t, tight[0].t);
    EXPECT_LT(tight[1].t, tight[2].t);
}

TEST(SpeedRampRules, PresetsOnAFourSecondClip) {
    ASSERT_EQ(rampPresets().size(), 4u);
    const char* labels[] = {"Speed up", "Slow down", "Slow-mo hit", "Freeze middle"};
    // The order matters as well as the texts, because the checks below pick presets by index.
    for (size_t i = 0; i < 4; ++i) EXPECT_STREQ(rampPresets()[i].label, labels[i]);
    // Times scale with the clip length and then shift by the offset: 0.45 of 4 s is 1.8, plus 0.25
    // gives 2.05. The last point lands at 4.25.
    const std::vector<RampPoint> freeze = rampPresetPoints(4.0, 0.25, rampPresets()[3].points);
    ASSERT_EQ(freeze.size(), 4u);
    const double times[] = {0, 1.8, 2.2, 4};
    const float speeds[] = {1, 0, 0, 1};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(freeze[i].t, times[i] + 0.25, 1e-9);
        EXPECT_FLOAT_EQ(freeze[i].speed, speeds[i]);
        EXPECT_EQ(freeze[i].ease, kEaseInOut);
    }
    // A second length shows the scaling: the point at 0.4 of the clip falls at 4.0 of 10 s.
    const std::vector<RampPoint> hit = rampPresetPoints(10.0, 0, rampPresets()[2].points);
    ASSERT_EQ(hit.size(), 4u);
    EXPECT_NEAR(hit[1].t, 4.0, 1e-9);
    EXPECT_FLOAT_EQ(hit[1].speed, 0.25f);
}

TEST(TimelineSettingsRules, CustomSizeGridAndPresets) {
    // A side is made even by rounding down and held to 16 to 8192: 1921 gives 1920, 17 gives 16,
    // 9000 gives 8192, and zero or negative input gives 16.
    const std::pair<int, int> sides[] = {{1921, 1920}, {1081, 1080}, {10, 16}, {9000, 8192}, {5000, 5000},
                                         {-4, 16},     {17, 16},     {8193, 8192}, {0, 16}};
    for (const auto& [typed, want] : sides) EXPECT_EQ(customSizeSide(typed), want) << typed;
    EXPECT_EQ(clampGridFrames(-5), 0);
    EXPECT_EQ(clampGridFrames(250000), 100000);
    EXPECT_EQ(clampGridFrames(12), 12);
    EXPECT_DOUBLE_EQ(frameRateValue(30000, 1001), 30000.0 / 1001.0);
    // A zero denominator falls back to 25 instead of dividing by it.
    EXPECT_DOUBLE_EQ(frameRateValue(30, 0), 25.0);

    ASSERT_EQ(resolutionPresets().size(), 8u);
    EXPECT_STREQ(resolutionPresets().front().label, "3840 x 2160 (UHD)");
    // Width and height are checked separately because this preset is upright; swapped sides would
    // still be a valid size.
    EXPECT_EQ(resolutionPresets()[4].width, 1080);
    EXPECT_EQ(resolutionPresets()[4].height, 1920);
    EXPECT_STREQ(resolutionPresets().back().label, "4096 x 2160 (DCI 4K)");
    ASSERT_EQ(frameRatePresets().size(), 8u);
    EXPECT_STREQ(frameRatePresets().front().label, "23.976");
    // The label is rounded, while the rate is kept as a fraction: 24000 / 1001 is about 23.976.
    EXPECT_EQ(frameRatePresets().front().num, 24000);
    EXPECT_EQ(frameRatePresets()[6].den, 1001);
}

// One "name=value" line per row, so a missing, extra or reordered row changes the text.
std::string rowsText(const InfoRows& rows) {
    std::string out;
    for (const auto& [name, value] : rows) out += name + "=" + value + "\n";
    return out;
}

TEST(MediaInfoRows, RowsLeftOutWhenEmptyAndTagsInOrder) {
    MediaInfo video;
    video.ok = video.hasVideo = video.hasAudio = true;
    // Both names are set here and the long one is shown; the still below has only the short name,
    // which is then used.
    video.formatName = "mov,mp4";
    video.formatLongName = "QuickTime / MOV";
    video.fileSize = 2048;
    video.duration = 75.5;
    video.width = 64;
    video.height = 48;
    video.fpsNum = 30000;
    video.fpsDen = 1001;
    video.frameCount = 25;
    video.videoCodec = "h264";
    video.profile = "High";
    video.pixelFormat = "yuv420p";
    video.rotation = 90;
    // Bit rates count in decimal units: 2500000 becomes 2.5 Mbit/s.
    video.bitRate = 2500000;
    video.audioCodec = "aac";
    video.sampleRate = 48000;
    video.channels = 2;
    video.channelLayout = "stereo";
    // The size and duration texts come from the formatters themselves, so this pins where they
    // appear, not how they look.
    EXPECT_EQ(rowsText(mediaInfoRows(video)),
              "Container=QuickTime / MOV\nFile size=" + formatBytes(2048) + "\nDuration=" + formatDuration(75.5) +
                  "\nResolution=64 x 48\nFrame rate=29.970 (30000/1001)\nFrames=25\nVideo codec=h264 (High)\n"
                  "Pixel format=yuv420p\nRotation=90 deg\nBit rate=2.5 Mbit/s\nAudio=aac, 48000 Hz, 2 ch stereo\n");

    MediaInfo still;
    // Size, rate, frame count and pixel format are not filled in, so their rows are missing.
    // Duration is the exception: it stays and reads "still image".
    still.ok = still.hasVideo = still.isStill = true;
    still.formatName = "png_pipe";
    still.width = 8;
    still.height = 6;
    still.videoCodec = "png";
    EXPECT_EQ(rowsText(mediaInfoRows(still)),
              "Container=png_pipe\nDuration=still image\nResolution=8 x 6\nVideo codec=png\n");

    MediaInfo tags;
    // Title is listed before artist, but the rows come out with artist first, after the
    // container's own tags.
    tags.audioTags = {{"title", "tone"}, {"artist", "me"}};
    tags.formatTags = {{"encoder", "x"}};
    EXPECT_EQ(rowsText(mediaInfoTags(tags)), "encoder=x\nartist=me\ntitle=tone\n");
}

}  // namespace
