/*
 * Checks how a clip maps time to source seconds, source frames, the caption word being spoken and
 * keyed grade values. Clips are filled by hand without a Timeline, so the frame rate is passed in
 * where it is needed. The methods working in seconds count from the clip's start, while
 * sourceFrameAt takes a timeline frame and subtracts the start itself.
 */
#include <gtest/gtest.h>

#include "timeline/timeline.h"

namespace {

TEST(ClipTiming, StillsHaveNoSourceTime) {
    Clip c;
    c.still = true;
    c.srcIn = 4.0;
    c.length = 50;
    for (double t : {-1.0, 0.0, 3.0, 100.0}) EXPECT_EQ(c.sourceTimeAt(t, 25.0), 0.0);
}

TEST(ClipTiming, ConstantSpeedForwardAndReversed) {
    Clip c;
    c.length = 100;
    c.speed = 2.0f;
    c.srcIn = 10.0;
    // 3 s at speed 2 use 6 s of source, added to srcIn at 10 s. Times outside the clip are not
    // clamped, so -1 s gives 8 s.
    EXPECT_DOUBLE_EQ(c.sourceTimeAt(3.0, 25.0), 16.0);
    EXPECT_DOUBLE_EQ(c.sourceTimeAt(-1.0, 25.0), 8.0);
    EXPECT_DOUBLE_EQ(c.sourceTimeAt(10.0, 25.0), 30.0) << "past the end the source keeps running";
    EXPECT_DOUBLE_EQ(c.sourceSpan(25.0), 8.0);

    Clip r;
    r.length = 50;
    r.reverse = true;
    // The window is 2 s long, but its last frame begins one frame below the top, at 2 - 0.04 =
    // 1.96 s. Starting at 2 s would show the frame after the window.
    EXPECT_NEAR(r.sourceTimeAt(0.0, 25.0), 1.96, 1e-12);
    EXPECT_NEAR(r.sourceTimeAt(1.96, 25.0), 0.0, 1e-12);
}

// The speed rises from 1 to 3 during the first 2 s and stays at 3 for the rest of the 10 s clip.
// The offset is where on that curve the clip starts.
Clip rampedClip(double offset = 0.0) {
    Clip c;
    c.length = 250;
    c.ramp = true;
    c.rampOffset = offset;
    c.rampPts = {{0.0, 1.0f, kEaseLinear}, {2.0, 3.0f, kEaseLinear}};
    return c;
}

TEST(ClipTiming, SpeedRamp) {
    Clip c = rampedClip();
    EXPECT_EQ(c.speedAt(-5.0), 1.0f);
    EXPECT_FLOAT_EQ(c.speedAt(1.0), 2.0f);
    EXPECT_EQ(c.speedAt(10.0), 3.0f);
    // Source time is the area under the speed curve: an average of 2 over 2 s gives 4 s. One more
    // second at speed 3 gives 7 s.
    EXPECT_NEAR(c.rampSourceTime(2.0), 4.0, 1e-12);
    EXPECT_EQ(c.rampSourceTime(0.0), 0.0);
    EXPECT_EQ(c.rampSourceTime(-1.0), 0.0);
    EXPECT_NEAR(c.rampSourceTime(3.0), 7.0, 1e-9) << "constant after the last point";
    EXPECT_FLOAT_EQ(rampedClip(1.0).speedAt(0.0), 2.0f);

    Clip hold = rampedClip();
    // The ease of a point governs the stretch up to the next one, so the speed jumps at 2 s
    // instead of sliding.
    hold.rampPts[0].ease = kEaseHold;
    EXPECT_EQ(hold.speedAt(1.99), 1.0f);
    EXPECT_EQ(hold.speedAt(2.0), 3.0f);

    Clip same = rampedClip();
    // Two points share 1 s. Exactly there the first one's speed holds, and after it the second
    // one's.
    same.rampPts = {{1.0, 1.0f, kEaseLinear}, {1.0, 4.0f, kEaseLinear}, {3.0, 4.0f, kEaseLinear}};
    EXPECT_EQ(same.speedAt(1.0), 1.0f);
    EXPECT_EQ(same.speedAt(2.0), 4.0f) << "a zero-length segment divides by 1e-9 s, not zero";

    c.ramp = false;
    c.speed = 0.5f;
    EXPECT_EQ(c.speedAt(1.0), 0.5f);
    EXPECT_DOUBLE_EQ(c.rampSourceTime(4.0), 2.0);
}

TEST(ClipTiming, SourceFrameAt) {
    // The frame is source seconds times the source rate, rounded down. At speed 2 from 2 s, frame
    // 10 is 2.8 s, or frame 70; one second at 29.97 gives 29. Reversed, 100 frames start at 99 and
    // count down, and times before the source begins are held at 0.
    struct Case {
        const char* name;
        float speed;
        bool reverse;
        double srcIn;
        FrameRate srcFps;
        int64_t frame;
        int64_t expected;
    } cases[] = {
        {"speed 1 from 2 s", 1.0f, false, 2.0, {25, 1}, 10, 60},
        {"speed 2 from 2 s", 2.0f, false, 2.0, {25, 1}, 10, 70},
        {"reversed first frame", 1.0f, true, 0.0, {25, 1}, 0, 99},
        {"reversed frame 10", 1.0f, true, 0.0, {25, 1}, 10, 89},
        {"29.97 source one second in", 1.0f, false, 0.0, {30000, 1001}, 25, 29},
        {"denominator 0 counts as 25", 1.0f, false, 0.0, {30, 0}, 25, 25},
        {"before the clip", 1.0f, false, 0.0, {25, 1}, -10, 0},
    };
    for (const Case& c : cases) {
        Clip clip;
        clip.length = 100;
        clip.speed = c.speed;
        clip.reverse = c.reverse;
        clip.srcIn = c.srcIn;
        clip.srcFps = c.srcFps;
        EXPECT_EQ(clip.sourceFrameAt(c.frame, 25.0), c.expected) << c.name;
    }
    Clip still;
    still.still = true;
    still.srcIn = 3.0;
    EXPECT_EQ(still.sourceFrameAt(40, 25.0), 0);
    Clip text;
    text.gfx.write().kind = kGraphicsText;
    text.srcIn = 3.0;
    EXPECT_EQ(text.sourceFrameAt(40, 25.0), 0);
}

TEST(ClipTiming, SourceFrameForEverySpeedAndRamp) {
    // The source frame of each timeline frame equals the source seconds covered so far.
    for (float speed : {0.25f, 0.5f, 1.0f, 1.5f, 2.0f, 4.0f}) {
        Clip c;
        c.start = 40;
        c.length = 200;
        c.speed = speed;
        c.srcIn = 1.0;
        for (int64_t f = 40; f < 240; f += 7) {
            // The small addition below keeps a product that lands just under a whole number from
            // being rounded down to the previous frame.
            const double expected = 25.0 * (1.0 + speed * (f - 40) / 25.0);
            EXPECT_EQ(c.sourceFrameAt(f, 25.0), static_cast<int64_t>(std::floor(expected + 0.0001))) << speed << " " << f;
        }
    }
    Clip ramp = rampedClip();
    int64_t previous = -1;
    for (int64_t f = 0; f < 250; ++f) {
        const int64_t s = ramp.sourceFrameAt(f, 25.0);
        EXPECT_GE(s, previous) << "a speeding-up ramp never steps back";
        previous = s;
    }
    EXPECT_EQ(ramp.sourceFrameAt(50, 25.0), 100) << "2 s of clip time covered 4 s";
}

CaptionStyle wordStyle(float animTime) {
    CaptionStyle s;
    s.textStyle.wordFx = true;
    s.textStyle.wordAnimTime = animTime;
    return s;
}

TEST(ClipTiming, CaptionWords) {
    Clip c;
    c.caption = true;
    // The text's 1.9 s are shared by weight, 0.1 s for each unit of 19, so the words start at 0,
    // 0.7 and 1.2 s. The result pairs the word's index with how far its animation has run, from 0
    // to 1.
    c.text = "hello you there"; // weights 7, 5, 7
    EXPECT_EQ(c.captionWordAt(CaptionStyle(), 0.75, 1.9), (std::pair<int32_t, float>{-1, 1.0f})) << "word effect off";
    const CaptionStyle s = wordStyle(0.18f);
    auto at075 = c.captionWordAt(s, 0.75, 1.9);
    EXPECT_EQ(at075.first, 1);
    EXPECT_FLOAT_EQ(at075.second, 4.0f / 12.0f);
    EXPECT_EQ(c.captionWordAt(s, 1.5, 1.9), (std::pair<int32_t, float>{2, 1.0f}));
    EXPECT_EQ(c.captionWordAt(s, 0.0, 1.9), (std::pair<int32_t, float>{0, 0.0f}));

    c.words = {0.0f, 0.2f, 0.3f};
    // By weight 0.5 s would still be word 0, so a 2 shows that the stored times decide.
    EXPECT_EQ(c.captionWordAt(s, 0.5, 1.9).first, 2) << "matching word times are used";
    c.words = {0.0f, 1.5f};
    // The two stored times would give word 0 here; falling back to the weights gives word 1.
    EXPECT_EQ(c.captionWordAt(s, 0.75, 1.9).first, 1) << "a count that does not match is ignored";
    c.words = {0.5f, 0.6f, 0.7f};
    EXPECT_EQ(c.captionWordAt(s, 0.2, 1.9), (std::pair<int32_t, float>{-1, 1.0f})) << "before the first word";

    c.words.clear();
    // With no animation time a word is complete as soon as it starts.
    EXPECT_EQ(c.captionWordAt(wordStyle(0.0f), 0.71, 1.9), (std::pair<int32_t, float>{1, 1.0f}));
    c.text = "  ";
    EXPECT_EQ(c.captionWordAt(s, 0.5, 1.9).first, -1);
}

TEST(ClipTiming, KeyedGrade) {
    Clip c;
    // One mask exists, so the mask.0 key has a target and the mask.3 key below has none.
    c.grade.write().effects.local.masks.resize(1);
    c.gradeAnim["leak.amount"].setKey(10, 0.5f, kEaseLinear);
    c.gradeAnim["mask.0.exposure"].setKey(0, 0.0f, kEaseLinear);
    c.gradeAnim["mask.0.exposure"].setKey(20, 2.0f, kEaseLinear);
    c.gradeAnim["flare.intensity"].v = 9.0f; // no keys: skipped
    c.gradeAnim["exposure"].setKey(0, 4.0f, kEaseLinear); // names nothing
    c.gradeAnim["mask.3.amount"].setKey(0, 4.0f, kEaseLinear);
    for (int64_t f : {0, 10, 40}) {
        const GradeState g = c.gradeAt(f);
        EXPECT_FLOAT_EQ(g.effects.leak.amount, 0.5f) << f;
        EXPECT_FLOAT_EQ(g.effects.flare.intensity, c.grade->effects.flare.intensity);
    }
    // Frame 10 is halfway between 0 and 2. Frame 40 lies past the last key and holds its value.
    EXPECT_FLOAT_EQ(c.gradeAt(10).effects.local.masks[0].adj.exposure, 1.0f);
    EXPECT_FLOAT_EQ(c.gradeAt(40).effects.local.masks[0].adj.exposure, 2.0f);
    EXPECT_FLOAT_EQ(c.grade->effects.leak.amount, 0.8f) << "the clip's own grade is untouched";
}

} // namespace
