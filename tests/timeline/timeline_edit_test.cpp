/*
 * Checks the editing calls of Timeline: adding, moving and removing tracks and clips, ripple moves
 * that push clips aside, and the ids they hand out. Tracks stand in one list as audio, then video,
 * then captions, so adding or removing one shifts the indexes after it, while ids stay the same.
 * Calls that refuse an edit return 0 or false and fill in an error text. The helpers place, clipOf
 * and mediaClip come from the fixture header.
 */
#include <gtest/gtest.h>

#include "timeline/timeline.h"
#include "timeline/timeline_json.h"
#include "timeline_fixture.h"

namespace {

std::vector<std::string> trackNames(const Timeline& tl) {
    std::vector<std::string> names;
    for (const Track& t : tl.tracks) names.push_back(t.name);
    return names;
}

// A1, V1, C1 at indexes 0, 1, 2.
Timeline avc() {
    Timeline tl;
    // Video is added first on purpose: the audio track still ends up at index 0, so the order
    // comes from the kind and not from the calls.
    tl.addTrack("", kTrackVideo);
    tl.addTrack("", kTrackAudio);
    tl.addTrack("", kTrackCaptions);
    return tl;
}

TEST(TimelineEdit, TracksStandAudioVideoCaptions) {
    Timeline tl = avc();
    EXPECT_EQ(trackNames(tl), (std::vector<std::string>{"A1", "V1", "C1"}));
    // addTrack returns the index of the new track. A video track goes above the other video
    // tracks, at 2 below C1, whereas a new audio track goes in at 0 and pushes the older ones up.
    EXPECT_EQ(tl.addTrack("", kTrackVideo), 2);
    EXPECT_EQ(trackNames(tl), (std::vector<std::string>{"A1", "V1", "V2", "C1"}));
    EXPECT_EQ(tl.addTrack("", kTrackAudio), 0);
    EXPECT_EQ(tl.addTrack("Subs", kTrackCaptions), 5);
    EXPECT_EQ(trackNames(tl), (std::vector<std::string>{"A2", "A1", "V1", "V2", "C1", "Subs"}));

    Timeline names;
    names.addTrack("", kTrackVideo);
    names.addTrack("", kTrackVideo);
    // Removing V1 leaves one video track, so the next is numbered 2 again although a V2 is
    // present.
    names.removeTrack(0);
    names.addTrack("", kTrackVideo);
    EXPECT_EQ(trackNames(names), (std::vector<std::string>{"V2", "V2"})) << "names are not made unique";

    Timeline onlyCaptions;
    onlyCaptions.addTrack("", kTrackCaptions);
    // With no audio or video yet, the new video track goes below the captions, at index 0.
    EXPECT_EQ(onlyCaptions.addTrack("", kTrackVideo), 0);
}

TEST(TimelineEdit, AddClipMessages) {
    Timeline tl = avc();
    std::string error;
    // Index 3 is one past the end, so a video track is added first. It goes in at 2 and pushes C1
    // to 3, which is where the clip then tries to land.
    EXPECT_EQ(place(tl, 3, 0, 10, &error), 0);
    EXPECT_EQ(error, "C1 is a Captions layer");
    EXPECT_EQ(trackNames(tl), (std::vector<std::string>{"A1", "V1", "V2", "C1"})) << "the added V2 remains";

    EXPECT_EQ(place(tl, -1, 0, 10, &error), 0);
    EXPECT_EQ(error, "invalid track");
    EXPECT_EQ(place(tl, 1, 0, 0, &error), 0);
    EXPECT_EQ(error, "clip has no length");

    const int32_t first = place(tl, 1, 0, 10);
    EXPECT_GT(first, 0);
    // A clip covers start up to but not including start + length, so 0 to 10 leaves frame 10 free.
    // Frame 14 below is the last one of the clip at 10 with length 5, so that placement is
    // refused.
    EXPECT_GT(place(tl, 1, 10, 5), 0) << "touching is free";
    EXPECT_EQ(place(tl, 1, 14, 5, &error), 0);
    EXPECT_EQ(error, "not enough room on V1");
    EXPECT_EQ(place(tl, 1, -3, 2, &error), 0);

    Clip sound = mediaClip(10);
    sound.audio = true;
    // A clip has to match the kind of its track: the sound clip is refused on V1 and accepted on
    // A1 at the same frame.
    EXPECT_EQ(tl.addClip(1, sound, 40, &error), 0);
    EXPECT_EQ(error, "V1 is a Video layer");
    EXPECT_GT(tl.addClip(0, sound, 40, &error), 0);
}

TEST(TimelineEdit, NewIdsNeverRepeatPresentIds) {
    Timeline tl;
    tl.addTrack("", kTrackVideo);
    const int32_t a = place(tl, 0, 0, 10);
    // Tracks and clips draw from one counter: the track took 1, so the clip gets 2.
    EXPECT_EQ(a, 2);
    EXPECT_EQ(tl.nextId, 3);
    // A document whose counter fell behind its ids, as it reaches the program:
    // stored and read back through the JSON reader.
    tl.tracks[0].clips[0].id = 40;
    tl.nextId = 5;
    ASSERT_TRUE(timelineFromJson(timelineToJson(tl), tl));
    // Id 40 is present while the counter says 5. The next id has to be above both, so it is 41,
    // and the track added afterwards gets 42.
    EXPECT_EQ(place(tl, 0, 10, 10), 41);
    EXPECT_EQ(tl.nextId, 42);
    EXPECT_EQ(tl.addTrack("", kTrackVideo), 1);
    EXPECT_EQ(tl.tracks[1].id, 42);
    // A consistent timeline just takes nextId.
    tl.nextId = 100;
    EXPECT_EQ(place(tl, 0, 30, 5), 100);
}

TEST(TimelineEdit, MoveClip) {
    Timeline tl = avc();
    const int32_t a = place(tl, 1, 0, 10);
    const int32_t b = place(tl, 1, 20, 10);
    std::string error;
    // The clip must be left out of its own overlap test, or a move by less than its length, here
    // from 0 to 5, would be refused.
    EXPECT_TRUE(tl.moveClip(a, 1, 5, &error)) << "overlapping only its own old span";
    EXPECT_EQ(clipOf(tl, a).start, 5);
    EXPECT_FALSE(tl.moveClip(a, 1, -1, &error));
    EXPECT_EQ(error, "would overlap another clip");
    // Frames 15 to 25 would run into the clip at 20. A negative start, as above, is refused with
    // the same message.
    EXPECT_FALSE(tl.moveClip(a, 1, 15, &error));
    EXPECT_EQ(error, "would overlap another clip");
    EXPECT_FALSE(tl.moveClip(a, 0, 0, &error));
    EXPECT_EQ(error, "A1 is a Audio layer");
    EXPECT_FALSE(tl.moveClip(999, 1, 0, &error));

    tl.tracks[1].locked = true;
    EXPECT_FALSE(tl.moveClip(b, 1, 40, &error));
    EXPECT_EQ(error, "V1 is locked");
    tl.tracks[1].locked = false;

    // Onto a track that does not exist yet: V2 is made below C1, so the move lands on C1.
    EXPECT_FALSE(tl.moveClip(b, 3, 0, &error));
    // The refused move still leaves V2 behind at index 2. The next call depends on that: it moves
    // the clip to index 2, which is now V2.
    EXPECT_EQ(error, "C1 is a Captions layer");
    EXPECT_TRUE(tl.moveClip(b, 2, 3, &error));
    int32_t ti = -1;
    EXPECT_EQ(tl.findClip(b, &ti)->start, 3);
    EXPECT_EQ(ti, 2);
}

// One ripple move of the first clip on track 0, with the state expected on both tracks afterwards.
struct RippleCase {
    const char* name;
    int32_t targetTrack;
    int64_t frame;
    bool result;
    std::vector<std::pair<int64_t, int64_t>> track0; // (start, length) after the move
    std::vector<std::pair<int64_t, int64_t>> track1;
};

// Reduces a track to (start, length) pairs in stored order, so the expected layout can be compared
// in one step. Ids are not included.
std::vector<std::pair<int64_t, int64_t>> spans(const Track& t) {
    std::vector<std::pair<int64_t, int64_t>> s;
    for (const Clip& c : t.clips) s.emplace_back(c.start, c.length);
    return s;
}

TEST(TimelineEdit, RippleMoves) {
    // Track 0: clips at 0, 10, 20 (length 10); track 1: a clip at 8 (length 4). The first clip of
    // track 0 has length 10 except in the cross-track case, where a clip of length 6 is moved.
    const RippleCase cases[] = {
        {"drop inside the third clip, nearer its end", 0, 26, true, {{0, 10}, {10, 10}, {20, 10}}, {{8, 4}}},
        {"drop exactly in the middle goes to the end", 0, 25, true, {{0, 10}, {10, 10}, {20, 10}}, {{8, 4}}},
        {"drop nearer the start", 0, 21, true, {{0, 10}, {10, 10}, {20, 10}}, {{8, 4}}},
        {"drop inside the clip itself", 0, 4, false, {{0, 10}, {10, 10}, {20, 10}}, {{8, 4}}},
        {"to another track at 5", 1, 5, true, {{0, 10}, {10, 10}}, {{5, 10}, {15, 4}}},
        {"negative frames drop at 0", 1, -7, true, {{0, 10}, {10, 10}}, {{0, 10}, {10, 4}}},
    };
    for (const RippleCase& c : cases) {
        Timeline tl;
        tl.addTrack("", kTrackVideo);
        tl.addTrack("", kTrackVideo);
        // The timeline is built anew for each case, since the move changes both tracks.
        const int32_t first = place(tl, 0, 0, 10);
        place(tl, 0, 10, 10);
        place(tl, 0, 20, 10);
        place(tl, 1, 8, 4);
        EXPECT_EQ(tl.rippleMoveClip(first, c.targetTrack, c.frame), c.result) << c.name;
        EXPECT_EQ(spans(tl.tracks[0]), c.track0) << c.name;
        EXPECT_EQ(spans(tl.tracks[1]), c.track1) << c.name;
    }

    // The worked example: length 6 moved onto a track with a clip at 8 (length 4).
    Timeline tl;
    tl.addTrack("", kTrackVideo);
    tl.addTrack("", kTrackVideo);
    const int32_t moved = place(tl, 0, 0, 6);
    const int32_t other = place(tl, 1, 8, 4);
    EXPECT_TRUE(tl.rippleMoveClip(moved, 1, 5));
    EXPECT_EQ(clipOf(tl, moved).start, 5);
    // 5 + 6 = 11: the other clip starts where the moved one ends.
    EXPECT_EQ(clipOf(tl, other).start, 11);
}

TEST(TimelineEdit, RippleMoveRefusals) {
    Timeline tl = avc();
    const int32_t a = place(tl, 1, 0, 10);
    std::string error;
    // Unlike place and moveClip, a ripple move does not create a missing target track, so the
    // count stays at 3.
    EXPECT_FALSE(tl.rippleMoveClip(a, 5, 0, &error));
    EXPECT_EQ(error, "invalid track");
    EXPECT_EQ(tl.tracks.size(), 3u) << "no tracks are made";
    EXPECT_FALSE(tl.rippleMoveClip(a, 2, 0, &error));
    EXPECT_EQ(error, "C1 is a Captions layer");
    tl.tracks[1].locked = true;
    EXPECT_FALSE(tl.rippleMoveClip(a, 1, 30, &error));
    EXPECT_EQ(error, "layer is locked");
}

TEST(TimelineEdit, MoveTrackStaysInItsKind) {
    Timeline tl = avc();
    tl.addTrack("", kTrackVideo); // A1, V1, V2, C1
    EXPECT_FALSE(tl.moveTrack(1, 0)) << "a video track never goes below the audio tracks";
    EXPECT_FALSE(tl.moveTrack(2, 3)) << "nor above the captions";
    EXPECT_FALSE(tl.moveTrack(1, 1));
    EXPECT_FALSE(tl.moveTrack(9, 0));
    // The target is held within the video tracks, so 3 becomes 2 and V1 moves above V2. The same
    // limit explains the refusals above: there the track is already at that end, and nothing would
    // move.
    EXPECT_TRUE(tl.moveTrack(1, 3));
    EXPECT_EQ(trackNames(tl), (std::vector<std::string>{"A1", "V2", "V1", "C1"}));
}

TEST(TimelineEdit, RemoveClipAndTrack) {
    Timeline tl;
    tl.addTrack("", kTrackVideo);
    tl.addTrack("", kTrackVideo);
    const int32_t a = place(tl, 0, 0, 10);
    const int32_t b = place(tl, 0, 10, 10);
    const int32_t c = place(tl, 0, 30, 10);
    const int32_t x = place(tl, 1, 20, 10);
    const int32_t y = place(tl, 1, 30, 10);
    ASSERT_GT(tl.addTransition(a, b, 0, 6), 0);
    ASSERT_GT(tl.addTransition(x, y, 0, 6), 0);
    // The second argument closes the gap: later clips on the same track move back by the removed
    // length, so c goes from 30 to 20. The empty 10 frames that were in front of it remain. The
    // transition between a and b goes with b.
    tl.removeClip(b, true);
    EXPECT_EQ(clipOf(tl, c).start, 20);
    EXPECT_EQ(clipOf(tl, x).start, 20) << "other tracks stay";
    ASSERT_EQ(tl.transitions.size(), 1u);
    EXPECT_EQ(tl.transitions[0].a, x);
    // An unknown id is ignored, as is the track index 7 further down.
    tl.removeClip(12345, true);
    EXPECT_EQ(tl.isEmpty(), false);

    // parent holds a track id, not an index, so it has to be cleared once that track is gone; 0
    // means no parent.
    tl.tracks[0].parent = tl.tracks[1].id;
    tl.removeTrack(1);
    EXPECT_EQ(tl.tracks.size(), 1u);
    EXPECT_EQ(tl.tracks[0].parent, 0) << "links to the removed track are cleared";
    EXPECT_TRUE(tl.transitions.empty());
    tl.removeTrack(7);
    EXPECT_EQ(tl.tracks.size(), 1u);
}

TEST(TimelineEdit, RoomAfter) {
    Timeline tl;
    tl.addTrack("", kTrackVideo);
    const int32_t a = place(tl, 0, 0, 10);
    const int32_t b = place(tl, 0, 90, 10);
    // Room runs from the end of the clip to the start of the next: 90 - 10 = 80. After the last
    // clip it runs to kUnlimitedFrames, less its end at 100. An unknown clip or track has no room,
    // so 0.
    EXPECT_EQ(tl.roomAfter(0, a), 80);
    EXPECT_EQ(tl.roomAfter(0, b), kUnlimitedFrames - 100);
    EXPECT_EQ(tl.roomAfter(0, 999), 0);
    EXPECT_EQ(tl.roomAfter(3, a), 0);
}

} // namespace
