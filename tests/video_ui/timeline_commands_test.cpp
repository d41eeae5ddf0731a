// The editor's timeline commands on a real VideoMode and timeline model:
// seams near a frame, transitions and their fade fallbacks, adjustment
// layers and the frame-rate change.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"
#include "video_ui/video_mode.h"

namespace {

// Runs editing commands on a VideoMode and checks the timeline, selection, status text and undo
// history they leave behind. The fixture builds one audio and two video tracks, and the tests
// place clips made by clipOf on them and keep the returned ids. The seam tests come first, because
// adding a transition depends on finding a seam near a frame. Later tests cover the fades used
// where a clip has no neighbour, adjustment layers and the conversion of frame values to a new
// rate. Several tests call SetUp again midway to start over with an empty timeline.
Clip clipOf(int64_t length, const std::string& name = "clip") {
    Clip c;
    c.name = name;
    c.length = length;
    c.srcFps = {25, 1};
    c.srcDuration = 1000;
    return c;
}

class TimelineCommands : public ::testing::Test {
protected:
    // Replaces the timeline and history but leaves the rest of vm alone, such as the playhead,
    // zoom and selection. A test that calls it again must set those itself if they matter.
    void SetUp() override {
        vm.timeline = Timeline{};
        vm.history = TimelineHistory{};
        vm.timeline.addTrack("V1", kTrackVideo);
        vm.timeline.addTrack("V2", kTrackVideo);
        vm.timeline.addTrack("A1", kTrackAudio);  // audio goes below the video tracks
        ASSERT_EQ(vm.timeline.tracks[static_cast<size_t>(v1)].name, "V1");
        ASSERT_EQ(vm.timeline.tracks[static_cast<size_t>(v2)].name, "V2");
    }
    // Returns the new clip's id, not its position in the track.
    int add(int track, int64_t start, int64_t length) {
        return vm.timeline.addClip(track, clipOf(length), start);
    }

    // Members are constructed in this order and destroyed in reverse, so home is in place before
    // vm is created and outlives it.
    test_support::ScopedDataHome home;
    VideoMode vm;
    // Track indices, not ids. They hold only for the order in which SetUp adds the tracks: A1 goes
    // in at 0 and moves the video tracks up.
    const int a1 = 0, v1 = 1, v2 = 2;
};

TEST_F(TimelineCommands, FindSeamToleranceFollowsZoomAndRate) {
    struct Case {
        float zoom;
        FrameRate rate;
        int64_t farthestFound;  // frames from the cut
    };
    // best = max(1, lround(14 / zoom)) + lround(2 x rate); a score must be below it.
    const Case cases[] = {{4, {25, 1}, 53}, {1, {25, 1}, 63}, {0.1f, {25, 1}, 189}, {4, {30000, 1001}, 63},
                          {100, {24, 1}, 48}, {4, {25, 0}, 53}};
    for (const Case& c : cases) {
        SCOPED_TRACE("zoom " + std::to_string(c.zoom) + " rate " + std::to_string(c.rate.num) + "/" +
                     std::to_string(c.rate.den));
        SetUp();
        // Has to follow SetUp, which replaces the whole timeline and its frame rate with it.
        vm.timeline.frameRate = c.rate;
        vm.timelineWindow.zoomPxPerFrame = c.zoom;
        const int a = add(v1, 0, 100), b = add(v1, 100, 400);
        int qa = -1, qb = -1;
        int64_t from = 0, to = 0;
        // Both signs are tried because the reach is the same before and after the cut.
        for (int64_t d : {int64_t(0), int64_t(2), c.farthestFound, -c.farthestFound}) {
            ASSERT_TRUE(vm.findSeam(v1, 100 + d, qa, qb, from, to)) << d;
            EXPECT_EQ(qa, a);
            EXPECT_EQ(qb, b);
            EXPECT_EQ(from, 100);
            EXPECT_EQ(to, 100);
        }
        EXPECT_FALSE(vm.findSeam(v1, 100 + c.farthestFound + 1, qa, qb, from, to));
        EXPECT_FALSE(vm.findSeam(v1, 100 - c.farthestFound - 1, qa, qb, from, to));
        // A failed search overwrites the ids found earlier, so a caller can't mistake them for a
        // new result.
        EXPECT_EQ(qa, 0);  // cleared
    }
}

TEST_F(TimelineCommands, FindSeamOverCutsAndOverlapsOnOneOrTwoTracks) {
    // An overlap on two tracks from 80 to 120 scores the tolerance inside.
    const int a = add(v1, 0, 120), b = add(v2, 80, 100);
    int qa = 0, qb = 0;
    int64_t from = 0, to = 0;
    for (int64_t f : {80, 100, 119}) {
        ASSERT_TRUE(vm.findSeam(v2, f, qa, qb, from, to));
        // The clip that starts first is reported as the outgoing one, even though the search was
        // made from the other clip's track.
        EXPECT_EQ(qa, a);
        EXPECT_EQ(qb, b);
        EXPECT_EQ(from, 80);
        EXPECT_EQ(to, 120);
    }
    // Seen from either track; not from the audio track.
    EXPECT_TRUE(vm.findSeam(v1, 100, qa, qb, from, to));
    EXPECT_FALSE(vm.findSeam(a1, 100, qa, qb, from, to));
    // A track index past the end finds nothing.
    EXPECT_FALSE(vm.findSeam(7, 100, qa, qb, from, to));

    // A cut inside the overlap window beats it: a cut scores its distance.
    SetUp();
    add(v1, 0, 120);
    add(v2, 80, 100);
    // This clip starts at 180, where the one before it on V2 ends. Frame 178 is therefore 2 frames
    // from a cut.
    const int c = add(v2, 180, 50);
    ASSERT_TRUE(vm.findSeam(v2, 178, qa, qb, from, to));
    EXPECT_EQ(qb, c);
    EXPECT_EQ(from, 180);

    // A cut across two tracks costs one frame more than on one track: at zoom
    // 4 and 25 fps the reach is 52 frames instead of 53.
    SetUp();
    const int p = add(v1, 0, 100), q = add(v2, 100, 50);
    // 52 frames away plus 1 for the second track scores 53, below the limit of 54. One frame
    // further scores 54 and is refused.
    ASSERT_TRUE(vm.findSeam(v1, 152, qa, qb, from, to));
    EXPECT_EQ(qa, p);
    EXPECT_EQ(qb, q);
    EXPECT_EQ(from, 100);
    EXPECT_FALSE(vm.findSeam(v1, 153, qa, qb, from, to));
}

TEST_F(TimelineCommands, FindSeamTakesTheFirstOfEqualScores) {
    // The short middle clip puts two cuts 4 frames apart, at 100 and 104. Frame 102 ties between
    // them, while 103 is 3 from the first and 1 from the second.
    const int a = add(v1, 50, 50), b = add(v1, 100, 4), c = add(v1, 104, 50);
    int qa = 0, qb = 0;
    int64_t from = 0, to = 0;
    ASSERT_TRUE(vm.findSeam(v1, 102, qa, qb, from, to));  // both cuts score 2
    EXPECT_EQ(qa, a);
    EXPECT_EQ(qb, b);
    ASSERT_TRUE(vm.findSeam(v1, 103, qa, qb, from, to));
    EXPECT_EQ(qa, b);
    EXPECT_EQ(qb, c);
}

TEST_F(TimelineCommands, AddTransitionAtASeamOrSaysWhyNot) {
    const int a = add(v1, 0, 100), b = add(v1, 100, 100);
    // Selected beforehand so that the test can see the selection being emptied when the transition
    // takes its place.
    vm.selection = {a};
    std::string error;
    EXPECT_FALSE(vm.addTransitionAt(v1, 400, 2, &error));
    EXPECT_EQ(error, "No seam here: clips must touch on one layer, or touch / overlap in time on two layers");
    // A refused command must not leave an undo step that would undo nothing.
    EXPECT_TRUE(vm.history.undoStates.empty());

    ASSERT_TRUE(vm.addTransitionAt(v1, 98, 2, &error));
    ASSERT_EQ(vm.timeline.transitions.size(), 1u);
    const Transition& t = vm.timeline.transitions[0];
    EXPECT_EQ(t.a, a);
    EXPECT_EQ(t.b, b);
    EXPECT_EQ(t.type, 2);
    EXPECT_EQ(t.duration, 25);  // one second
    EXPECT_EQ(vm.selectedTransition, t.id);
    EXPECT_TRUE(vm.selection.empty());
    EXPECT_EQ(vm.inspectorState.inspectorTabRequest, 5);
    EXPECT_EQ(vm.history.undoStates.size(), 1u);

    // A default set by hand replaces the one second used above.
    vm.defaultTransitionFrames = 7;
    EXPECT_EQ(vm.defaultTransitionLength(), 7);
}

TEST_F(TimelineCommands, AddTransitionAtAClipEdgeFallsBackToFades) {
    const int a = add(v1, 0, 100), b = add(v1, 100, 10);
    const int alone = add(v2, 300, 12);

    // The start of b touches the end of a, so this edge gets a real transition and no fade.
    ASSERT_TRUE(vm.addTransitionAtClipEdge(b, true, 0));
    ASSERT_EQ(vm.timeline.transitions.size(), 1u);
    EXPECT_EQ(vm.timeline.transitions[0].a, a);
    EXPECT_EQ(vm.timeline.transitions[0].duration, 10);  // the model holds it to the shorter clip

    struct Case {
        int clip;
        bool atStart;
        int64_t fadeIn, fadeOut;
        const char* text;
    };
    // The cases build on each other: the second still sees the fade in of 12 left by the first.
    // The wanted 25 frames are cut to 12 on the 12-frame clip but fit on the 100-frame one.
    const Case cases[] = {{alone, true, 12, 0, "No clip before it: added a fade in instead"},
                          {alone, false, 12, 12, "No clip after it: added a fade out instead"},
                          {a, true, 25, 0, "No clip before it: added a fade in instead"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(vm.addTransitionAtClipEdge(c.clip, c.atStart, 0));
        const Clip* clip = vm.timeline.findClip(c.clip);
        EXPECT_EQ(clip->fadeIn, c.fadeIn);
        EXPECT_EQ(clip->fadeOut, c.fadeOut);
        EXPECT_EQ(vm.statusText, c.text);
    }
    // An existing fade of that side is replaced.
    vm.defaultTransitionFrames = 3;
    ASSERT_TRUE(vm.addTransitionAtClipEdge(alone, true, 0));
    EXPECT_EQ(vm.timeline.findClip(alone)->fadeIn, 3);
    EXPECT_FALSE(vm.addTransitionAtClipEdge(9999, true, 0));
    // One transition, three fades and one replaced fade make five steps; the unknown clip id adds
    // none.
    EXPECT_EQ(vm.history.undoStates.size(), 5u);
}

TEST_F(TimelineCommands, AddAdjustmentLayer) {
    add(v1, 0, 300);
    // Only 10 frames remain up to the end at 300, so the layer gets 125 frames instead, five
    // seconds at 25 fps, and runs past it to 415.
    vm.playhead = 290;
    // Switched on first so that the test can see the command turn it off.
    vm.gradeMaster = true;
    const size_t tracksBefore = vm.timeline.tracks.size();
    vm.addAdjustmentLayer();
    ASSERT_EQ(vm.timeline.tracks.size(), tracksBefore + 1);
    const Track& track = vm.timeline.tracks.back();
    // The number comes from the count of all tracks, audio included: with three present the new
    // one is "Adjust 4".
    EXPECT_EQ(track.name, "Adjust " + std::to_string(tracksBefore + 1));
    ASSERT_EQ(track.clips.size(), 1u);
    const Clip& clip = track.clips[0];
    EXPECT_TRUE(clip.adjustment);
    EXPECT_TRUE(clip.graded);
    EXPECT_EQ(clip.name, "Adjustment layer");
    EXPECT_EQ(clip.color, 0xff9a4a7au);
    EXPECT_EQ(clip.start, 290);
    EXPECT_EQ(clip.length, 125);
    EXPECT_EQ(vm.selection, std::vector<int>{clip.id});
    EXPECT_FALSE(vm.gradeMaster);
    EXPECT_EQ(vm.inspectorState.inspectorTabRequest, 0);
    EXPECT_EQ(vm.statusText,
              "Adjustment layer added: grade it in the sidebar. It affects all tracks below, or only tracks linked to it");
    EXPECT_EQ(vm.history.undoStates.size(), 1u);

    // Far before the end (now 415, the first layer included), the rest counts.
    vm.playhead = 10;
    vm.addAdjustmentLayer();
    // Fetched again through back(), because adding a track can move the vector's elements and
    // leave the references track and clip above dangling.
    EXPECT_EQ(vm.timeline.tracks.back().clips[0].length, 415 - 10);
}

TEST_F(TimelineCommands, RescaleFpsDoublesEveryFrameValue) {
    const int a = add(v1, 10, 40), b = add(v1, 50, 30);
    Clip* ca = vm.timeline.findClip(a);
    ca->fadeIn = 3;
    ca->fadeOut = 4;
    // Keys live in three separate places, the parameters, the pins and the grade animation. Each
    // gets its own frame number, so a place left out of the conversion shows up by name.
    ca->params[kParamOpacity].setKey(5, 0.5f, kEaseLinear);
    ca->pin[0].setKey(7, 1.0f, kEaseLinear);
    ca->gradeAnim[ParamPath("leak.amount")].setKey(9, 1.0f, kEaseLinear);
    vm.timeline.addTransition(a, b, 0, 2);
    vm.timeline.transitions[0].duration = 1;
    vm.timeline.markers.push_back(Marker{33, "m"});
    vm.timeline.in = 5;
    vm.timeline.out = 60;
    vm.playhead = 21;
    ASSERT_TRUE(vm.rescaleFps(50, 1));
    // Looked up again instead of keeping a pointer into the model across the conversion.
    ca = vm.timeline.findClip(a);
    EXPECT_EQ(ca->start, 20);
    EXPECT_EQ(ca->length, 80);
    EXPECT_EQ(ca->fadeIn, 6);
    EXPECT_EQ(ca->fadeOut, 8);
    EXPECT_EQ(ca->params[kParamOpacity].keys[0].frame, 10);
    EXPECT_EQ(ca->pin[0].keys[0].frame, 14);
    EXPECT_EQ(ca->gradeAnim[ParamPath("leak.amount")].keys[0].frame, 18);
    // Clip a now ends at 20 + 80 = 100, so the two clips still touch and the transition keeps its
    // seam.
    EXPECT_EQ(vm.timeline.findClip(b)->start, 100);
    ASSERT_EQ(vm.timeline.transitions.size(), 1u);
    EXPECT_GE(vm.timeline.transitions[0].duration, 2);
    EXPECT_EQ(vm.timeline.markers[0].f, 66);
    EXPECT_EQ(vm.timeline.in, 10);
    EXPECT_EQ(vm.timeline.out, 120);
    EXPECT_EQ(vm.playhead, 42);
    EXPECT_EQ(vm.timeline.frameRate.num, 50);
    EXPECT_EQ(vm.timeline.frameRate.den, 1);
}

TEST_F(TimelineCommands, RescaleFpsNeverLeavesClipsOverlapping) {
    // At 24000/1001 on 25 fps: clips touching at 25 meet at 24; odd lengths
    // that round up would overlap and the earlier clip is shortened.
    const int a = add(v1, 0, 25), b = add(v1, 25, 25);
    int last = b;
    int64_t at = 50;
    // The factor is about 0.959. Rounded separately, the clip at 89 with length 11 starts at 85
    // and stays 11 long, ending at 96, exactly where the next start of 100 lands.
    for (int64_t len : {13, 13, 13, 11, 13}) {
        last = add(v1, at, len);
        at += len;
    }
    vm.timeline.in = -1;
    ASSERT_TRUE(vm.rescaleFps(24000, 1001));
    EXPECT_EQ(vm.timeline.findClip(a)->end(), 24);
    EXPECT_EQ(vm.timeline.findClip(b)->start, 24);
    EXPECT_EQ(vm.timeline.in, -1);  // unset stays unset
    const Track& track = vm.timeline.tracks[static_cast<size_t>(v1)];
    // Gaps are allowed and overlaps are not. The start 63 rounds to 60 and its length 13 to 12,
    // which ends at 72, while the next clip starts at 73.
    for (size_t i = 1; i < track.clips.size(); ++i)
        EXPECT_LE(track.clips[i - 1].end(), track.clips[i].start) << i;
    (void)last;
}

TEST_F(TimelineCommands, RescaleFpsRefusesRatesThatAreNotAboveZero) {
    const int a = add(v1, 10, 40);
    // Covers a zero and a negative numerator, a zero denominator and both at zero. The timeline is
    // not rebuilt between them, as a refusal has to leave clips and rate untouched.
    for (auto [num, den] : {std::pair{0, 1}, std::pair{25, 0}, std::pair{-25, 1}, std::pair{0, 0}}) {
        EXPECT_FALSE(vm.rescaleFps(num, den));
        EXPECT_EQ(vm.timeline.findClip(a)->start, 10);
        EXPECT_EQ(vm.timeline.frameRate.num, 25);
        EXPECT_EQ(vm.timeline.frameRate.den, 1);
    }
}

}  // namespace
