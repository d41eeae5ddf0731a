/*
 * Exercises the rules for transitions between two clips: which pairs are accepted, what duration
 * and frame span result, and how later clip edits affect them. Tests lay clips on an in-memory
 * Timeline with place(), then query it through the clip ids this returns. addTransition answers
 * with a positive id, or 0 when it refuses the pair. Clip edits alone must keep the transitions
 * list up to date, as no test calls a separate update.
 */
#include <gtest/gtest.h>

#include "timeline/timeline.h"
#include "timeline_fixture.h"

namespace {

struct TwoClips {
    Timeline tl;
    int32_t a = 0, b = 0;
};

// Two touching clips on one track, a of lengthA frames from 0, then b.
TwoClips atCut(int64_t lengthA, int64_t lengthB) {
    TwoClips t;
    t.tl.addTrack("", kTrackVideo);
    t.a = place(t.tl, 0, 0, lengthA);
    t.b = place(t.tl, 0, lengthA, lengthB);
    return t;
}

TEST(Transitions, CutDurationIsClampedToTheShorterClip) {
    struct Case {
        // The result is the asked length capped by the shorter clip, with a floor of 2 that wins
        // over the cap: clips of 1 and 50 asked for 20 still give 2.
        int64_t a, b, asked, duration;
    } cases[] = {{30, 8, 20, 8}, {30, 8, 1, 2}, {1, 50, 20, 2}, {30, 40, 12, 12}, {10, 10, 100, 10}};
    for (const Case& c : cases) {
        TwoClips t = atCut(c.a, c.b);
        const int32_t id = t.tl.addTransition(t.a, t.b, kTransitionWipe, c.asked);
        ASSERT_GT(id, 0);
        EXPECT_EQ(t.tl.findTransition(id)->duration, c.duration) << c.a << " " << c.b << " " << c.asked;
        EXPECT_EQ(t.tl.findTransition(id)->type, kTransitionWipe);
    }
}

TEST(Transitions, SpanIsCentredOnTheCut) {
    TwoClips t = atCut(5, 30);
    // Built by hand and never added, so no clamping to the 5-frame clip applies. The cut is at 5
    // and the default span 12 long: 5 - 6 = -1, which is not cut off at 0.
    Transition tr;
    tr.a = t.a;
    tr.b = t.b;
    int64_t from = 0, to = 0;
    int32_t ta = -1, tb = -1;
    ASSERT_TRUE(t.tl.transitionSpan(tr, from, to, &ta, &tb));
    EXPECT_EQ(from, -1);
    EXPECT_EQ(to, 11);
    EXPECT_EQ(ta, 0);
    EXPECT_EQ(tb, 0);
    // An odd length puts its extra frame after the cut: 13 / 2 = 6 before it, 7 after.
    tr.duration = 13;
    ASSERT_TRUE(t.tl.transitionSpan(tr, from, to));
    EXPECT_EQ(from, -1);
    EXPECT_EQ(to, 12);
}

TEST(Transitions, OverlapOnTwoLayers) {
    Timeline tl;
    tl.addTrack("", kTrackVideo);
    tl.addTrack("", kTrackVideo);
    const int32_t a = place(tl, 0, 0, 100);
    // b starts at 90 while a ends at 100, so they share 10 frames and the 30 asked for is not
    // used.
    const int32_t b = place(tl, 1, 90, 50);
    const int32_t id = tl.addTransition(a, b, 0, 30);
    ASSERT_GT(id, 0);
    EXPECT_EQ(tl.findTransition(id)->duration, 10) << "an overlap takes the overlap's length";
    int64_t from = 0, to = 0;
    ASSERT_TRUE(tl.transitionSpan(*tl.findTransition(id), from, to));
    EXPECT_EQ(from, 90);
    EXPECT_EQ(to, 100);
    EXPECT_FALSE(tl.canTransition(b, a));

    Timeline one;
    one.addTrack("", kTrackVideo);
    one.addTrack("", kTrackVideo);
    const int32_t p = place(one, 0, 0, 100);
    const int32_t q = place(one, 1, 99, 50);
    EXPECT_FALSE(one.canTransition(p, q)) << "one frame of overlap is not enough";
    const int32_t inside = place(one, 1, 10, 20);
    EXPECT_FALSE(one.canTransition(p, inside)) << "b must end after a";
}

TEST(Transitions, RefusedPairs) {
    TwoClips t = atCut(30, 30);
    EXPECT_FALSE(t.tl.canTransition(t.b, t.a)) << "incoming clip first";
    EXPECT_FALSE(t.tl.canTransition(t.a, t.a));
    EXPECT_FALSE(t.tl.canTransition(t.a, 999));
    for (int kind = 0; kind < 4; ++kind) {
        // A fresh pair for each kind, so that just one property can cause the refusal.
        TwoClips u = atCut(30, 30);
        Clip& b = *u.tl.findClip(u.b);
        if (kind == 0) b.adjustment = true;
        if (kind == 1) b.audio = true;
        if (kind == 2) b.caption = true;
        if (kind == 3) b.gfx.write().kind = kGraphicsNull;
        EXPECT_EQ(u.tl.addTransition(u.a, u.b, 0, 12), 0) << kind;
    }
}

TEST(Transitions, AddingAgainReusesAndOnlyChangesType) {
    TwoClips t = atCut(30, 30);
    const int32_t id = t.tl.addTransition(t.a, t.b, kTransitionDissolve, 10);
    t.tl.findTransition(id)->softness = 0.7f;
    // 20 would fit these 30-frame clips, so a duration still at 10 shows that the request was
    // ignored, not clamped.
    EXPECT_EQ(t.tl.addTransition(t.a, t.b, kTransitionIris, 20), id);
    ASSERT_EQ(t.tl.transitions.size(), 1u);
    EXPECT_EQ(t.tl.transitions[0].type, kTransitionIris);
    EXPECT_EQ(t.tl.transitions[0].duration, 10);
    EXPECT_FLOAT_EQ(t.tl.transitions[0].softness, 0.7f);
}

TEST(Transitions, FollowTheirClipsAndDieWhenTheyPart) {
    Timeline tl;
    tl.addTrack("", kTrackVideo);
    tl.addTrack("", kTrackVideo);
    const int32_t x = place(tl, 0, 0, 20);
    const int32_t a = place(tl, 0, 20, 30);
    const int32_t b = place(tl, 0, 50, 30);
    ASSERT_GT(tl.addTransition(a, b, 0, 12), 0);
    // A ripple move that takes x away moves a and b together: the cut stays.
    ASSERT_TRUE(tl.rippleMoveClip(x, 1, 0));
    EXPECT_EQ(clipOf(tl, a).start, 0);
    ASSERT_EQ(tl.transitions.size(), 1u);
    // Trimming a lowers the limit of the cut's duration.
    ASSERT_TRUE(tl.trimStart(a, 25));
    EXPECT_EQ(tl.transitions[0].duration, 5);
    // b one frame away from the cut.
    ASSERT_TRUE(tl.moveClip(b, 0, 31));
    EXPECT_TRUE(tl.transitions.empty());
    // An unknown id on an empty list must be tolerated.
    tl.removeTransition(12345);
}

} // namespace
