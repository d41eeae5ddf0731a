// The link rope's step against a reference computed here from its rules,
// and the link colours against the HSV rule.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "video_ui/timeline/link_colour.h"
#include "video_ui/timeline/link_rope.h"

namespace {

// Steps a hanging rope of 23 points through referenceStep and through stepRopePoints, and compares
// the results. Both carry state from frame to frame: the points, their places one half step
// earlier, and the rope's length. The gap between a point and its previous place acts as its
// speed, so the two lists belong together and must not be changed separately. Further tests pin
// down the length easing, the clamped frame time and slack segments, and the last one checks
// linkColour against hues converted by ImGui.
struct Rope {
    std::vector<ImVec2> points, previous;
    float length = 0;
};

// The rules of one frame, written out step by step.
void referenceStep(Rope& r, ImVec2 a, ImVec2 b, bool freeEnd, float dt) {
    const float straight = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
    // Any count but 23, an empty rope included, lays the points evenly from a to b. Copying them
    // into previous starts the rope at rest, and the length begins with no slack.
    if (r.points.size() != 23) {
        r.points.clear();
        for (int i = 0; i < 23; ++i) r.points.push_back(ImVec2(a.x + (b.x - a.x) * i / 22.0f, a.y + (b.y - a.y) * i / 22.0f));
        r.previous = r.points;
        r.length = straight;
    }
    // A free rope keeps the length it had on release, because its distance to b no longer says how
    // much slack it needs.
    if (!freeEnd) {
        const float target = straight * 1.07f + 26;
        // The cap at 1 stops a long frame from overshooting the target: at 0.1 s, 30 * dt would be
        // 3.
        const float rate = std::fmin((target <= r.length ? 8.0f : 30.0f) * dt, 1.0f);
        r.length = std::fmax(straight, r.length + (target - r.length) * rate);
    }
    // The clamp applies to the motion alone; the length easing above uses dt as it was passed in.
    const float h = std::fmin(std::fmax(dt, 1 / 240.0f), 1 / 30.0f);
    // Gravity as a distance per half step, acceleration times time squared. At 1/60 s it is
    // (1/120)² * 2600, about 0.18.
    const float g = (h / 2) * (h / 2) * 2600;
    const float s = r.length / 22;
    for (int half = 0; half < 2; ++half) {
        // Point 0 hangs on the anchor and is not integrated. Point 22 joins in when the end is
        // free.
        for (int i = 1; i <= (freeEnd ? 22 : 21); ++i) {
            // The speed must be read before previous is overwritten on the next line. The
            // corrections below move points but not previous, so they also feed into the next half
            // step's speed.
            const ImVec2 v((r.points[i].x - r.previous[i].x) * 0.991f, (r.points[i].y - r.previous[i].y) * 0.991f);
            r.previous[i] = r.points[i];
            r.points[i] = ImVec2(r.points[i].x + v.x, r.points[i].y + v.y + g);
        }
        for (int pass = 0; pass < 16; ++pass) {
            // The ends are pinned before the corrections, so that the first and last segments pull
            // towards the right places.
            r.points[0] = a;
            if (!freeEnd) r.points[22] = b;
            for (int j = 0; j < 22; ++j) {
                const ImVec2 d(r.points[j + 1].x - r.points[j].x, r.points[j + 1].y - r.points[j].y);
                const float len = std::sqrt(d.x * d.x + d.y * d.y);
                // Slack segments are left alone, as a rope pulls but does not push. The lower
                // limit keeps the division by len away from zero, and the negated test also skips
                // a NaN length.
                if (!(len > s && len >= 0.0001f)) continue;
                const float c = 1 - s / len;
                // A pinned end has weight 0, so its neighbour takes the whole correction; two
                // loose points take half each.
                const float wj = j == 0 ? 0.0f : 1.0f, wk = (!freeEnd && j + 1 == 22) ? 0.0f : 1.0f;
                if (wj + wk == 0) continue;
                const float before = len;
                r.points[j].x += d.x * c * wj / (wj + wk);
                r.points[j].y += d.y * c * wj / (wj + wk);
                r.points[j + 1].x -= d.x * c * wk / (wj + wk);
                r.points[j + 1].y -= d.y * c * wk / (wj + wk);
                const float after = std::hypot(r.points[j + 1].x - r.points[j].x, r.points[j + 1].y - r.points[j].y);
                // A correction shortens an overlong segment to the rest length.
                EXPECT_LE(after, before * (1 + 1e-6f));
                EXPECT_NEAR(after, s, 1e-3f * std::fmax(1.0f, s));
            }
        }
        r.points[0] = a;
        if (!freeEnd) r.points[22] = b;
    }
}

// The ASSERT leaves this helper alone, not the calling test, but it protects the indexing below.
// The previous lists are not compared; a difference there shows up in the points a step later.
void expectSame(const Rope& want, const Rope& got, const char* what) {
    ASSERT_EQ(got.points.size(), 23u) << what;
    EXPECT_NEAR(got.length, want.length, 1e-3f) << what;
    for (size_t i = 0; i < 23; ++i) {
        EXPECT_NEAR(got.points[i].x, want.points[i].x, 1e-2f) << what << " point " << i;
        EXPECT_NEAR(got.points[i].y, want.points[i].y, 1e-2f) << what << " point " << i;
    }
}

TEST(LinkRope, FirstSizingLaysItStraightAndTheSlackGrowsQuicklyAndShrinksSlowly) {
    Rope r;
    const ImVec2 a(100, 50), b(400, 50);
    // Free, the first call leaves the length at the distance.
    stepRopePoints(r.points, r.previous, r.length, a, b, true, 1 / 60.0f);
    ASSERT_EQ(r.points.size(), 23u);
    EXPECT_FLOAT_EQ(r.length, 300);
    EXPECT_EQ(r.points[0].x, a.x);
    EXPECT_EQ(r.points[0].y, a.y);

    // Held: towards 1.07 x distance + 26, at 30 per second while longer...
    const struct {
        float length, straight, dt, want;
    } cases[] = {
        {300, 300, 1 / 60.0f, 300 + (347 - 300) * 0.5f},      // grows at 30 dt
        {500, 300, 1 / 60.0f, 500 + (347 - 500) * (8 / 60.0f)},  // shrinks at 8 dt
        {310, 300, 0.5f, 347},                                  // the rate stops at 1
        {200, 300, 1 / 60.0f, 300},                             // never below the distance
        {400, 300, 0.0f, 400},                                  // a zero step keeps it
    };
    for (const auto& c : cases) {
        Rope held;
        // With 23 points already present the step does not lay the rope out afresh, which would
        // replace the length under test with the distance.
        held.points.assign(23, ImVec2(0, 0));
        for (int i = 0; i < 23; ++i) held.points[i] = ImVec2(100 + c.straight * i / 22, 50);
        held.previous = held.points;
        held.length = c.length;
        stepRopePoints(held.points, held.previous, held.length, ImVec2(100, 50), ImVec2(100 + c.straight, 50), false,
                       c.dt);
        EXPECT_NEAR(held.length, c.want, 1e-3f) << c.length << " " << c.dt;
        EXPECT_EQ(held.points[0].x, 100);
        EXPECT_EQ(held.points[22].x, 100 + c.straight);  // both ends pinned
        EXPECT_EQ(held.points[22].y, 50);
    }
}

// Both ropes start empty, so frame 0 covers the first sizing too. State carries over through all
// 90 frames, which lets small differences in the rules build up until they show.
TEST(LinkRope, MatchesTheReferenceHeldAndFreeOverManyFrames) {
    Rope got, want;
    ImVec2 a(200, 100), b(260, 120);
    for (int frame = 0; frame < 90; ++frame) {
        // The mouse moves away and back; the frame time varies.
        b = ImVec2(260 + 200 * std::sin(frame * 0.07f), 120 + 80 * std::cos(frame * 0.05f));
        // 0.1 s lies above the upper clamp of 1/30 s and 0.001 s below the lower one of 1/240 s,
        // so both limits are met while the rope is moving.
        const float dt = frame % 7 == 0 ? 0.1f : (frame % 5 == 0 ? 0.001f : 1 / 60.0f);
        const bool released = frame >= 60;
        // Once released, each rope is given its own last point as b, so neither steers the other.
        referenceStep(want, a, released ? want.points.back() : b, released, dt);
        stepRopePoints(got.points, got.previous, got.length, a, released ? got.points.back() : b, released, dt);
        expectSame(want, got, "frame");
        // Stops at the first differing frame, since later ones would repeat the same failure from
        // diverged state.
        if (testing::Test::HasFailure()) return;
    }
    // Released, the far end falls below the anchor.
    EXPECT_GT(got.points.back().y, a.y + 50);
}

TEST(LinkRope, TheStepIsClampedForVeryLongAndVeryShortFrames) {
    // The first call is the same for every rope, so a difference can come only from dt in the
    // second.
    const auto freeFall = [](float dt) {
        Rope r;
        stepRopePoints(r.points, r.previous, r.length, ImVec2(0, 0), ImVec2(220, 0), true, 1 / 60.0f);
        stepRopePoints(r.points, r.previous, r.length, ImVec2(0, 0), r.points.back(), true, dt);
        return r;
    };
    const Rope longest = freeFall(1 / 30.0f), shortest = freeFall(1 / 240.0f);
    expectSame(longest, freeFall(0.5f), "a half-second frame");
    expectSame(longest, freeFall(3.0f), "a three-second frame");
    expectSame(shortest, freeFall(1 / 1000.0f), "a millisecond frame");
    expectSame(shortest, freeFall(0.0f), "a zero frame");
    // Shows that the two limits give different results, without which the four comparisons above
    // would prove little.
    EXPECT_GT(longest.points.back().y, shortest.points.back().y);
}

TEST(LinkRope, SlackSegmentsAreNeverPushedApart) {
    // Every point on the anchor with a long rest length: only gravity moves
    // the free points, two half steps of it, and no segment is lengthened.
    Rope r;
    r.points.assign(23, ImVec2(50, 50));
    r.previous = r.points;
    r.length = 500;
    // The length eases from 500 towards 26 at 8/60, to about 437. That leaves nearly 20 per
    // segment, far more than gravity opens up here, so no correction applies.
    stepRopePoints(r.points, r.previous, r.length, ImVec2(50, 50), ImVec2(50, 50), false, 1 / 60.0f);
    const float g = (1 / 120.0f) * (1 / 120.0f) * 2600;
    for (int i = 1; i < 22; ++i) {
        EXPECT_FLOAT_EQ(r.points[i].x, 50) << i;
        // The first half step adds g; the second adds the damped speed 0.991 g and g again.
        // Together that is 2.991 g, about 0.54.
        EXPECT_NEAR(r.points[i].y, 50 + g + (g * 0.991f + g), 1e-4f) << i;
    }
    EXPECT_EQ(r.points[22].y, 50);
}

TEST(LinkColour, GoldenRatioHues) {
    for (int id = 0; id < 40; ++id) {
        // The hue wraps at 1: id 0 gives 0.08, id 1 about 0.698, and id 2 goes from 1.316 to
        // 0.316.
        float h = std::fmod(id * 0.618034f + 0.08f, 1.0f);
        float red = 0, green = 0, blue = 0;
        ImGui::ColorConvertHSVtoRGB(h, 0.62f, 1.0f, red, green, blue);
        const uint32_t got = linkColour(id, 77);
        // Red sits in the lowest byte and alpha in the highest. The tolerance of just over 1
        // accepts both rounding and truncation to a byte.
        EXPECT_NEAR(static_cast<int>(got & 0xFF), red * 255, 1.01) << id;
        EXPECT_NEAR(static_cast<int>((got >> 8) & 0xFF), green * 255, 1.01) << id;
        EXPECT_NEAR(static_cast<int>((got >> 16) & 0xFF), blue * 255, 1.01) << id;
        EXPECT_EQ(got >> 24, 77u) << id;
    }
}

}  // namespace
