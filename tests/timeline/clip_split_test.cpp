/*
 * Exercises the timeline edits that change which part of the source a clip shows: speed changes,
 * trims at either end and splits, plus the longest length a source allows. Most tests build a
 * timeline with one clip, set fields straight on the stored clip, call an edit by clip id and read
 * the clip back. Starts, lengths and keys count frames, while srcIn, rampOffset and word times are
 * seconds, so at 25 fps one frame is 0.04 s. A false result does not always mean that nothing
 * changed: setClipSpeed can store the speed and still report a length cut short.
 */
#include <gtest/gtest.h>

#include <limits>

#include "timeline/timeline.h"
#include "timeline_fixture.h"

namespace {

// Keeps the id and looks the clip up on each call, so the struct can be returned by value and
// clip() reaches the clip as it is now. clip() dereferences the result unchecked, so id must name
// a clip that is still on the timeline.
struct OneClip {
    Timeline tl;
    int32_t id = 0;
    Clip& clip() { return *tl.findClip(id); }
};

// One media clip at start on V1 of a 25 fps timeline.
OneClip oneClip(int64_t start, int64_t length, double srcIn = 0.0, double srcDuration = 1000.0) {
    OneClip o;
    o.tl.addTrack("", kTrackVideo);
    o.id = o.tl.addClip(0, mediaClip(length, srcIn, srcDuration), start);
    return o;
}

TEST(ClipSplit, MaxClipLength) {
    OneClip o = oneClip(0, 10, 2.0, 10.0);
    o.clip().speed = 2.0f;
    // 8 s of source remain after srcIn; at speed 2 they last 4 s, which is 100 frames.
    EXPECT_EQ(o.tl.maxClipLength(o.clip()), 100);
    o.clip().speed = 0.001f;
    // 8 s at speed 0.01 last 800 s, or 20000 frames.
    EXPECT_EQ(o.tl.maxClipLength(o.clip()), 20000) << "the speed counts as 0.01";
    o.clip().reverse = true;
    o.clip().speed = 1.0f;
    // All 10 s count, giving 250 frames; srcIn is not subtracted as it is for a forward clip.
    EXPECT_EQ(o.tl.maxClipLength(o.clip()), 250) << "a reversed clip counts the whole source";
    o.clip().srcDuration = 1.0e300;
    EXPECT_EQ(o.tl.maxClipLength(o.clip()), kUnlimitedFrames) << "held to the unlimited bound";
    o.clip().ramp = true;
    EXPECT_EQ(o.tl.maxClipLength(o.clip()), kUnlimitedFrames);
}

TEST(ClipSplit, SetClipSpeed) {
    OneClip o = oneClip(0, 50);
    // The speed is held to 16. The 2 s of source then last 0.125 s, or 3.125 frames, stored as 3
    // whole frames.
    EXPECT_TRUE(o.tl.setClipSpeed(o.id, 100.0f));
    EXPECT_EQ(o.clip().speed, 16.0f);
    EXPECT_EQ(o.clip().length, 3);

    OneClip slow = oneClip(0, 50);
    // Half speed needs 100 frames, but the neighbour at frame 60 leaves room for 60.
    place(slow.tl, 0, 60, 10);
    EXPECT_FALSE(slow.tl.setClipSpeed(slow.id, 0.5f)) << "the next clip cuts it short";
    EXPECT_EQ(slow.clip().length, 60);
    EXPECT_EQ(slow.clip().speed, 0.5f) << "the speed change itself is applied";

    OneClip ramped = oneClip(0, 50);
    ramped.clip().ramp = true;
    // The speed rises evenly from 1 to 3 over 2 s, an average of 2, so the clip covers 4 s of
    // source. A constant speed of 1 needs 100 frames for that.
    ramped.clip().rampPts = {{0.0, 1.0f, kEaseLinear}, {2.0, 3.0f, kEaseLinear}};
    EXPECT_TRUE(ramped.tl.setClipSpeed(ramped.id, 1.0f));
    EXPECT_FALSE(ramped.clip().ramp);
    EXPECT_EQ(ramped.clip().rampPts.size(), 2u) << "the points stay stored";
    EXPECT_EQ(ramped.clip().length, 100) << "2 s of clip covered 4 s of source";
}

TEST(ClipSplit, SetClipSpeedRefusesWhatCannotBeDividedBy) {
    OneClip o = oneClip(0, 50);
    EXPECT_FALSE(o.tl.setClipSpeed(o.id, std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE(o.tl.setClipSpeed(o.id, std::numeric_limits<float>::infinity()));
    EXPECT_EQ(o.clip().speed, 1.0f);
    EXPECT_EQ(o.clip().length, 50);
    // The rate is now 0 fps, which cannot turn source seconds into a length; the edit must stop
    // before it stores the speed.
    o.tl.frameRate = {0, 1};
    EXPECT_FALSE(o.tl.setClipSpeed(o.id, 2.0f));
    EXPECT_EQ(o.clip().speed, 1.0f);
    o.clip().still = true;
    // A usable rate is put back so that the still flag alone explains the refusal.
    o.tl.frameRate = {25, 1};
    EXPECT_FALSE(o.tl.setClipSpeed(o.id, 2.0f));
    EXPECT_FALSE(o.tl.setClipSpeed(999, 2.0f));
}

TEST(ClipSplit, TrimStartOfForwardClip) {
    OneClip o = oneClip(100, 50, 1.0);
    o.clip().params[kParamOpacity].setKey(20, 0.5f, kEaseLinear);
    o.clip().gradeAnim["leak.amount"].setKey(30, 0.1f, kEaseLinear);
    o.clip().words = {0.4f, 1.0f};
    // Ten frames go from the head, which is 0.4 s. The source start moves on by that much, and
    // clip-relative keys and word times move back: key 20 becomes 10, and the word at 1.0 s
    // becomes 0.6 s.
    ASSERT_TRUE(o.tl.trimStart(o.id, 110));
    EXPECT_EQ(o.clip().start, 110);
    EXPECT_EQ(o.clip().length, 40);
    EXPECT_NEAR(o.clip().srcIn, 1.4, 1e-12);
    EXPECT_EQ(o.clip().params[kParamOpacity].keys[0].frame, 10) << "keys stay on their timeline frames";
    EXPECT_EQ(o.clip().gradeAnim["leak.amount"].keys[0].frame, 20);
    EXPECT_NEAR(o.clip().words[0], 0.0f, 1e-6);
    EXPECT_NEAR(o.clip().words[1], 0.6f, 1e-6);

    EXPECT_TRUE(o.tl.trimStart(o.id, 110)) << "no change is accepted";
    // With srcIn at 1.4 s there are 35 frames of spare source before the head, so 110 - 35 = 75 is
    // the earliest start the source allows.
    EXPECT_FALSE(o.tl.trimStart(o.id, 60)) << "srcIn would fall below 0";
    EXPECT_TRUE(o.tl.trimStart(o.id, 75));
    EXPECT_NEAR(o.clip().srcIn, 0.0, 1e-9);
    // A start on the clip's end would leave no frames.
    EXPECT_FALSE(o.tl.trimStart(o.id, o.clip().end()));
    EXPECT_FALSE(o.tl.trimStart(o.id, -1));

    OneClip blocked = oneClip(100, 50, 5.0);
    // The neighbour fills frames 90 to 99. With 5 s of source before the head, only the neighbour
    // stands in the way of a start at 95.
    place(blocked.tl, 0, 90, 10);
    EXPECT_FALSE(blocked.tl.trimStart(blocked.id, 95));
    EXPECT_EQ(blocked.clip().start, 100);
}

TEST(ClipSplit, TrimStartOfReversedAndRampedClips) {
    OneClip rev = oneClip(0, 50, 0.0, 10.0);
    rev.clip().reverse = true;
    // A reversed clip begins at the top of its source window and ends at srcIn. Cutting the head
    // lowers the top from 2 s to 1.6 s and leaves srcIn alone.
    ASSERT_TRUE(rev.tl.trimStart(rev.id, 10));
    EXPECT_EQ(rev.clip().srcIn, 0.0) << "the top of the window moves with the length";
    EXPECT_FALSE(rev.tl.trimStart(rev.id, -5));

    OneClip tight = oneClip(10, 50, 0.0, 2.0);
    tight.clip().reverse = true;
    // 55 frames need 2.2 s of source, and only 2 s exist.
    EXPECT_FALSE(tight.tl.trimStart(tight.id, 5)) << "the window's top would pass the source end";

    OneClip ramp = oneClip(0, 100, 0.0);
    ramp.clip().ramp = true;
    ramp.clip().rampPts = {{0.0, 2.0f, kEaseLinear}, {4.0, 2.0f, kEaseLinear}};
    // At speed 2 the 25 frames cut are 1 s of clip time but 2 s of source. rampOffset advances by
    // the first and srcIn by the second.
    ASSERT_TRUE(ramp.tl.trimStart(ramp.id, 25));
    EXPECT_NEAR(ramp.clip().srcIn, 2.0, 1e-9);
    EXPECT_NEAR(ramp.clip().rampOffset, 1.0, 1e-12);
    ASSERT_TRUE(ramp.tl.trimStart(ramp.id, 0)) << "growing the head back at the starting speed";
    EXPECT_NEAR(ramp.clip().srcIn, 0.0, 1e-9);
    EXPECT_NEAR(ramp.clip().rampOffset, 0.0, 1e-12);
    ASSERT_TRUE(ramp.tl.trimStart(ramp.id, 50));
    ramp.clip().srcIn = 3.0; // less than the 4 s the head consumed
    EXPECT_FALSE(ramp.tl.trimStart(ramp.id, 0)) << "srcIn would fall below 0";
}

TEST(ClipSplit, TrimEnd) {
    OneClip grow = oneClip(0, 50);
    place(grow.tl, 0, 53, 10);
    // Growing into a neighbour is shortened and still succeeds, whereas trimStart refuses such a
    // request outright.
    ASSERT_TRUE(grow.tl.trimEnd(grow.id, 80));
    EXPECT_EQ(grow.clip().length, 53) << "grows by the room after it at most";
    ASSERT_TRUE(grow.tl.trimEnd(grow.id, 20));
    EXPECT_EQ(grow.clip().length, 20);
    EXPECT_FALSE(grow.tl.trimEnd(grow.id, 0));

    OneClip rev = oneClip(0, 50, 0.2, 10.0);
    rev.clip().reverse = true;
    // The tail of a reversed clip shows srcIn, so growing it lowers srcIn. The 0.2 s available
    // give 5 more frames.
    ASSERT_TRUE(rev.tl.trimEnd(rev.id, 100));
    EXPECT_EQ(rev.clip().length, 55) << "0.2 s of source below srcIn at 25 fps";
    EXPECT_NEAR(rev.clip().srcIn, 0.0, 1e-12);
    // Going from 55 to 45 frames gives back 10 frames, or 0.4 s.
    ASSERT_TRUE(rev.tl.trimEnd(rev.id, 45));
    EXPECT_NEAR(rev.clip().srcIn, 0.4, 1e-12) << "shrinking a reversed clip raises srcIn";

    OneClip limited = oneClip(0, 50, 0.0, 3.0);
    ASSERT_TRUE(limited.tl.trimEnd(limited.id, 500));
    EXPECT_EQ(limited.clip().length, 75) << "the source runs out";
}

TEST(ClipSplit, SplitForwardClip) {
    OneClip o = oneClip(100, 100, 1.0);
    // This reference is used only until place adds another clip; after the split both parts are
    // looked up by id.
    Clip& c = o.clip();
    c.fadeIn = 5;
    c.fadeOut = 7;
    c.params[kParamScale].setKey(60, 2.0f, kEaseLinear);
    c.masks.emplace_back();
    c.masks[0].feather.setKey(10, 1.0f, kEaseLinear);
    c.words = {0.0f, 2.0f};
    const int32_t next = place(o.tl, 0, 200, 10);
    ASSERT_GT(o.tl.addTransition(o.id, next, 0, 6), 0);
    // The left part keeps the old id and the right part takes the next free one, so it must be
    // read before the split.
    const int32_t expectedRight = o.tl.nextId;

    ASSERT_TRUE(o.tl.splitClip(o.id, 140));
    const Clip& left = clipOf(o.tl, o.id);
    const Clip& right = clipOf(o.tl, expectedRight);
    EXPECT_EQ(left.length, 40);
    EXPECT_EQ(left.fadeOut, 0);
    EXPECT_EQ(left.fadeIn, 5);
    EXPECT_EQ(left.srcIn, 1.0);
    EXPECT_EQ(left.params[kParamScale].keys[0].frame, 60) << "the left part keeps its keys";
    EXPECT_EQ(right.start, 140);
    EXPECT_EQ(right.length, 60);
    EXPECT_EQ(right.fadeIn, 0);
    EXPECT_EQ(right.fadeOut, 7);
    // The cut lies 40 frames, or 1.6 s, into the clip. The right part starts at 1.0 + 1.6 s of
    // source, its key 60 becomes 20, and its word at 2.0 s becomes 0.4 s.
    EXPECT_NEAR(right.srcIn, 2.6, 1e-12);
    EXPECT_EQ(right.params[kParamScale].keys[0].frame, 20);
    EXPECT_EQ(right.masks[0].feather.keys[0].frame, -30) << "keys before the cut stay at negative frames";
    EXPECT_NEAR(right.words[1], 0.4f, 1e-6);
    EXPECT_EQ(o.tl.transitions[0].a, expectedRight) << "the outgoing transition leaves the right part";
    EXPECT_EQ(o.tl.tracks[0].clips[1].id, expectedRight) << "the track stays sorted";

    // A cut on the first frame or on the end would leave one part empty.
    EXPECT_FALSE(o.tl.splitClip(o.id, 100)) << "the first frame";
    EXPECT_FALSE(o.tl.splitClip(o.id, 140)) << "its end";
}

TEST(ClipSplit, SplitReversedAndRampedClips) {
    OneClip rev = oneClip(0, 100, 1.0);
    rev.clip().reverse = true;
    const int32_t right = rev.tl.nextId;
    // The window runs from 1 s to 5 s and plays downwards. The first 25 frames show 5 s to 4 s,
    // and the other 75 show 4 s to 1 s.
    ASSERT_TRUE(rev.tl.splitClip(rev.id, 25));
    EXPECT_NEAR(clipOf(rev.tl, rev.id).srcIn, 4.0, 1e-12) << "the left part shows the top of the window";
    EXPECT_EQ(clipOf(rev.tl, right).srcIn, 1.0);
    // The picture at every frame is what it was before the cut.
    OneClip before = oneClip(0, 100, 1.0);
    before.clip().reverse = true;
    // These are the two ends of the clip and the two frames on either side of the cut.
    for (int64_t f : {0, 24, 25, 99})
        EXPECT_EQ(clipOf(before.tl, before.id).sourceFrameAt(f, 25.0),
                  clipOf(rev.tl, f < 25 ? rev.id : right).sourceFrameAt(f, 25.0))
            << f;

    OneClip ramp = oneClip(0, 100);
    ramp.clip().ramp = true;
    ramp.clip().rampPts = {{0.0, 1.0f, kEaseLinear}, {4.0, 3.0f, kEaseLinear}};
    const int32_t rr = ramp.tl.nextId;
    // Taken before the split, since that shortens this clip. Frame 60 lies 2.4 s in, where the
    // ramp has covered 3.84 s; the same picture is later frame 10 of the right part.
    const double sourceAt60 = clipOf(ramp.tl, ramp.id).sourceTimeAt(60 / 25.0, 25.0);
    ASSERT_TRUE(ramp.tl.splitClip(ramp.id, 50));
    const Clip& r = clipOf(ramp.tl, rr);
    EXPECT_NEAR(r.rampOffset, 2.0, 1e-12);
    EXPECT_NEAR(r.sourceTimeAt(10 / 25.0, 25.0), sourceAt60, 1e-6) << "the ramp stays with the source";
}

TEST(ClipSplit, SplitClipsAt) {
    Timeline tl;
    tl.addTrack("", kTrackVideo);
    tl.addTrack("", kTrackVideo);
    tl.addTrack("", kTrackVideo);
    const int32_t a = place(tl, 0, 0, 50);
    const int32_t b = place(tl, 1, 0, 50);
    place(tl, 2, 0, 50);
    tl.tracks[2].locked = true;
    EXPECT_FALSE(tl.splitClipsAt(50, -1, false, {})) << "a frame on a cut splits nothing";
    // With the third argument true only the listed clips are cut, so a stays whole although frame
    // 20 lies inside it.
    EXPECT_TRUE(tl.splitClipsAt(20, -1, true, {b}));
    EXPECT_EQ(tl.tracks[0].clips.size(), 1u);
    EXPECT_EQ(tl.tracks[1].clips.size(), 2u);
    EXPECT_EQ(tl.tracks[2].clips.size(), 1u) << "locked tracks are skipped";
    // Track 0 alone is named here, so the right part of b stays whole although frame 30 lies
    // inside it.
    EXPECT_TRUE(tl.splitClipsAt(30, 0, false, {}));
    EXPECT_EQ(clipOf(tl, a).length, 30);
    EXPECT_EQ(tl.tracks[1].clips.size(), 2u);
}

TEST(ClipSplit, EditsRefuseAnUnusableFrameRate) {
    for (FrameRate rate : {FrameRate{0, 1}, FrameRate{-25, 1}}) {
        OneClip o = oneClip(100, 100, 5.0);
        o.tl.frameRate = rate;
        EXPECT_FALSE(o.tl.splitClip(o.id, 150));
        EXPECT_FALSE(o.tl.splitClipsAt(150, -1, false, {}));
        EXPECT_FALSE(o.tl.trimStart(o.id, 120));
        EXPECT_FALSE(o.tl.trimEnd(o.id, 250));
        EXPECT_EQ(o.tl.tracks[0].clips.size(), 1u);
        EXPECT_EQ(o.clip().start, 100);
        EXPECT_EQ(o.clip().length, 100);
        EXPECT_EQ(o.clip().srcIn, 5.0);
        EXPECT_EQ(o.clip().sourceTimeAt(1.0, o.tl.fps()), 6.0) << "no time for the clip's length";
        // The 50 frames since the start count as no time at this rate, leaving srcIn: 5 s at 25
        // source frames per second is 125.
        EXPECT_EQ(o.clip().sourceFrameAt(150, o.tl.fps()), 125);
    }
}

} // namespace
