/*
 * Asks small timelines questions that do not change them: where a frame snaps, which clip or track
 * has an id, how long the timeline is and which adjustment clip covers a frame. Snapping tries
 * nearby edges, markers and marks first and turns to the grid when none is close enough. Clips
 * cover their start frame but not their end frame.
 */
#include <gtest/gtest.h>

#include "timeline/timeline.h"
#include "timeline_fixture.h"

namespace {

TEST(TimelineQueries, SnapPrefersEarlierCandidatesAtEqualDistance) {
    Timeline tl;
    bool snapped = false;
    // Frame 3 lies three frames from both 0 and 6, and 0 wins the tie. In the second call 5 is
    // just two away, so the nearer candidate wins.
    EXPECT_EQ(tl.snapFrame(3, 5, 0, 6, 0, &snapped), 0);
    EXPECT_TRUE(snapped);
    EXPECT_EQ(tl.snapFrame(3, 5, 0, 5, 0, &snapped), 5);
}

TEST(TimelineQueries, SnapFallsBackToTheGrid) {
    Timeline tl;
    // The marker is six frames from 100, beyond the reach of 4, so the grid decides. Grid snapping
    // ignores that reach: 1005 lies halfway and goes up five frames to 1010. Grid 0 switches it
    // off, while grid 1 keeps the frame and still reports a snap.
    tl.markers.push_back({94, "m", 0});
    struct Case {
        int64_t frame, grid, expected;
        bool snapped;
    } cases[] = {{100, 10, 100, true}, {1004, 10, 1000, true}, {1005, 10, 1010, true}, {1007, 1, 1007, true},
                 {1007, 0, 1007, false}, {1003, 2, 1004, true}};
    for (const Case& c : cases) {
        // Starts as the opposite of the expected answer, so the check fails if snapFrame does not
        // write it.
        bool snapped = !c.snapped;
        EXPECT_EQ(tl.snapFrame(c.frame, 4, c.grid, 5000, 0, &snapped), c.expected) << c.frame << " grid " << c.grid;
        EXPECT_EQ(snapped, c.snapped) << c.frame << " grid " << c.grid;
    }
}

TEST(TimelineQueries, SnapCandidates) {
    Timeline tl;
    tl.addTrack("", kTrackVideo);
    const int32_t dragged = place(tl, 0, 200, 50);
    place(tl, 0, 300, 20);
    tl.markers.push_back({400, "m", 0});
    tl.in = 500;
    tl.out = -1;
    struct Case {
        // Frames 203 and 248 are close to the edges of the dragged clip, 200 and 250, but stay put
        // because that clip is excluded from the candidates.
        int64_t frame, expected;
    } cases[] = {{297, 300}, {318, 320}, {402, 400}, {498, 500}, {203, 203}, {248, 248}};
    for (const Case& c : cases) EXPECT_EQ(tl.snapFrame(c.frame, 5, 0, 10000, dragged), c.expected) << c.frame;
    EXPECT_EQ(tl.snapFrame(203, 5, 0, 10000, 0), 200) << "without exclusion the clip's own edge attracts";
    EXPECT_EQ(tl.snapFrame(310, 10, 0, 10000, 0), 300) << "a start before an end at the same distance";
}

TEST(TimelineQueries, LookupsAndEditPoints) {
    Timeline tl;
    tl.addTrack("", kTrackAudio);
    tl.addTrack("", kTrackAudio);
    tl.addTrack("", kTrackVideo);
    // Two audio tracks exist, at 0 and 1, and the later one is returned.
    EXPECT_EQ(tl.trackOfKind(kTrackAudio), 1);
    EXPECT_EQ(tl.trackOfKind(kTrackVideo), 2);
    EXPECT_EQ(tl.trackOfKind(kTrackCaptions), -1);
    EXPECT_TRUE(tl.isEmpty());
    const int32_t a = place(tl, 2, 0, 10);
    const int32_t b = place(tl, 2, 10, 15);
    EXPECT_FALSE(tl.isEmpty());
    // Frame 10 ends one clip and starts the next, but is listed once.
    EXPECT_EQ(tl.editPoints(), (std::vector<int64_t>{0, 10, 25}));
    int32_t ti = -1;
    ASSERT_EQ(tl.findClip(b, &ti)->id, b);
    EXPECT_EQ(ti, 2);
    EXPECT_EQ(tl.findClip(999, &ti), nullptr);
    EXPECT_EQ(ti, 2) << "written only when found";
    EXPECT_EQ(tl.findTrack(tl.tracks[1].id), &tl.tracks[1]);
    EXPECT_EQ(tl.trackIndex(tl.tracks[1].id), 1);
    EXPECT_EQ(tl.trackIndex(a), -1) << "a clip id is no track";
    EXPECT_EQ(tl.findTrack(12345), nullptr);
}

TEST(TimelineQueries, Duration) {
    Timeline tl;
    tl.addTrack("", kTrackVideo);
    tl.addTrack("", kTrackVideo);
    place(tl, 0, 20, 100);
    place(tl, 1, 200, 50);
    // With length 0 the latest clip end counts, 200 + 50. A length that is set takes over, even
    // when it is shorter than the clips, as 100 is below.
    EXPECT_EQ(tl.duration(), 250);
    tl.length = 300;
    EXPECT_EQ(tl.duration(), 300);
    tl.length = 100;
    EXPECT_EQ(tl.duration(), 100);
}

TEST(TimelineQueries, AdjustmentClips) {
    Timeline tl;
    tl.addTrack("", kTrackVideo);
    EXPECT_FALSE(tl.hasAdjustmentClip(tl.tracks[0]));
    place(tl, 0, 0, 10);
    Clip adj = mediaClip(20);
    adj.adjustment = true;
    const int32_t id = tl.addClip(0, adj, 10);
    EXPECT_TRUE(tl.hasAdjustmentClip(tl.tracks[0]));
    // Frame 5 is covered by an ordinary clip, which does not count. The adjustment clip spans 10
    // to 29.
    EXPECT_EQ(tl.adjustmentClipAt(tl.tracks[0], 5), nullptr);
    EXPECT_EQ(tl.adjustmentClipAt(tl.tracks[0], 10)->id, id);
    EXPECT_EQ(tl.adjustmentClipAt(tl.tracks[0], 29)->id, id);
    EXPECT_EQ(tl.adjustmentClipAt(tl.tracks[0], 30), nullptr) << "the end frame is outside";
}

} // namespace
