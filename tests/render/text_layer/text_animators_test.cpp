/*
 * Checks the path from a selector to a moved glyph. Selectors turn a unit's index into a share, an
 * animator's selectors are combined into one share, and animateGlyphs uses that share to blend
 * property values into each glyph's state and transform. The tests mostly call one stage directly
 * and compare it with a formula or a hand-worked table, then some repeat the check through
 * laid-out text. A layout has to exist before the glyphs can be animated, and the helpers below
 * build the layouts and the simple selectors that the tests share.
 */
#include "render/text_layer/text_animators.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "render/text_layer/text_layer.h"
#include "render/vector/outline_modifiers.h"
#include "tests/render/text_layer/text_layer_fixtures.h"

using text_layer_test::textLayer;

namespace {

// Smoothness is set to 0, so a unit's share in a square range is how much of the unit the range
// covers. Tests that want soft edges set it again themselves.
TextSelector range(float start, float end, int32_t units = kUnitsPercentage) {
    TextSelector s;
    s.start = KeyTrack(start);
    s.end = KeyTrack(end);
    s.units = units;
    s.smoothness = KeyTrack(0.0f);
    return s;
}

// A selector that gives every unit the same share.
TextSelector everywhere(float share, int32_t mode = kSelectAdd) {
    // The range covers every unit in full, so the amount alone decides the share. Amount is in
    // percent, hence the factor of 100: a share of 0.3 becomes an amount of 30.
    TextSelector s = range(0, 100);
    s.amount = KeyTrack(share * 100.0f);
    s.mode = mode;
    return s;
}

std::vector<float> rangeShares(const TextSelector& s, int32_t count, double frame = 0) {
    std::vector<float> out;
    for (int32_t i = 0; i < count; ++i) out.push_back(selectorShare(s, i, count, frame, 30, 0, nullptr));
    return out;
}

// A failed layout is reported with EXPECT, since gtest's ASSERT macros need a function that
// returns void. The test then goes on with whatever layout there is.
tyv::TextLayout laidOut(const GfxText& text) {
    tyv::TextLayout L;
    EXPECT_TRUE(layoutTextClip(text, 0, L));
    return L;
}

}  // namespace

TEST(TextSelectors, SquareRangesInPercentAndIndexUnits) {
    struct Case {
        TextSelector selector;
        std::vector<float> shares;
    };
    // A smoothness of 100 averages over one unit's width, which gives the same shares as 0. At 300
    // the window is three units wide. The range ends at 4.5 units, so unit 0 sees -1 to 2 and gets
    // 2/3, unit 3 sees 2 to 5 and gets 2.5/3 = 5/6, and unit 5 sees 4 to 7 and gets 0.5/3 = 1/6.
    TextSelector soft = range(0, 45);
    soft.smoothness = KeyTrack(100.0f);
    TextSelector softer = range(0, 45);
    softer.smoothness = KeyTrack(300.0f);
    // The offset moves both ends: 0 to 20 percent becomes 30 to 50, which is units 3 and 4 of ten.
    TextSelector shifted = range(0, 20);
    shifted.offset = KeyTrack(30.0f);
    // A start beyond the end selects the same units as the two swapped, here 0 to 50 percent.
    TextSelector reversed = range(50, 0);
    TextSelector half = range(0, 100);
    half.amount = KeyTrack(50.0f);
    Case cases[] = {
        {range(0, 50), {1, 1, 1, 1, 1, 0, 0, 0, 0, 0}},
        {range(0, 45), {1, 1, 1, 1, 0.5f, 0, 0, 0, 0, 0}},
        {soft, {1, 1, 1, 1, 0.5f, 0, 0, 0, 0, 0}},
        {softer, {2.0f / 3, 1, 1, 5.0f / 6, 0.5f, 1.0f / 6, 0, 0, 0, 0}},
        {shifted, {0, 0, 0, 1, 1, 0, 0, 0, 0, 0}},
        {reversed, {1, 1, 1, 1, 1, 0, 0, 0, 0, 0}},
        {range(2, 5, kUnitsIndex), {0, 0, 1, 1, 1, 0, 0, 0, 0, 0}},
        {range(2.5f, 4, kUnitsIndex), {0, 0, 0.5f, 1, 0, 0, 0, 0, 0, 0}},
        {half, {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f}},
    };
    for (size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(testing::Message() << "case " << k);
        std::vector<float> got = rangeShares(cases[k].selector, 10);
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], cases[k].shares[i], 1e-5) << "unit " << i;
    }
    // An index of -1 gets no share, even from a range that covers the whole text.
    EXPECT_EQ(selectorShare(range(0, 100), -1, 10, 0, 30, 0, nullptr), 0.0f);
}

TEST(TextSelectors, AnimatedOffsetSweepsTheRangeAcrossTheText) {
    TextSelector s = range(0, 20);
    s.offset.keys.push_back({0, -100.0f});
    s.offset.keys.push_back({100, 100.0f});
    // Linear easing makes the offset at frame f exactly -100 + 2f, the value the loop below works
    // out for itself.
    for (auto& key : s.offset.keys) key.ease = kEaseLinear;
    for (double f : {0.0, 25.0, 50.0, 75.0, 100.0}) {
        float off = static_cast<float>(-100.0 + 2.0 * f);
        std::vector<float> got = rangeShares(s, 10, f);
        for (int32_t i = 0; i < 10; ++i) {
            // The range in units, ten percent to a unit. At frame 75 the offset is 50, so it runs
            // from 5 to 7 and units 5 and 6 get 1. At frames 0 and 100 it lies wholly outside the
            // text.
            float lo = off / 10.0f, hi = (off + 20.0f) / 10.0f;
            // The overlap of the unit's span, i to i + 1, with the range. It goes negative when
            // the two do not touch, so it is clamped to 0.
            float want = std::clamp(std::min(hi, i + 1.0f) - std::max(lo, static_cast<float>(i)), 0.0f, 1.0f);
            EXPECT_NEAR(got[static_cast<size_t>(i)], want, 1e-5) << "frame " << f << " unit " << i;
        }
    }
}

TEST(TextSelectors, RangeShapes) {
    // Positions and bounds are in units. Round is a half circle: 2.5 in 0 to 10 lies half a radius
    // from the middle, so it gives sqrt(1 - 0.25). An empty range, 4 to 4, makes a ramp a step:
    // ramp up is 0 at 3 and 1 at 4, ramp down is still 1 at 3. A shape number outside the known
    // ones, 9, gives 0.
    struct Case {
        int32_t shape;
        float pos, lo, hi, want;
    } cases[] = {
        {kShapeRampUp, 2.5f, 0, 10, 0.25f},    {kShapeRampUp, 12, 0, 10, 1},      {kShapeRampUp, -1, 0, 10, 0},
        {kShapeRampDown, 2.5f, 0, 10, 0.75f},  {kShapeRampDown, 12, 0, 10, 0},    {kShapeTriangle, 2.5f, 0, 10, 0.5f},
        {kShapeTriangle, 5, 0, 10, 1},         {kShapeTriangle, 11, 0, 10, 0},    {kShapeRound, 5, 0, 10, 1},
        {kShapeRound, 2.5f, 0, 10, std::sqrt(0.75f)},                             {kShapeRound, -1, 0, 10, 0},
        {kShapeSmooth, 2.5f, 0, 10, 0.5f},     {kShapeSmooth, 5, 0, 10, 1},       {kShapeSmooth, 10.5f, 0, 10, 0},
        {kShapeRampUp, 3, 4, 4, 0},            {kShapeRampUp, 4, 4, 4, 1},        {kShapeRampDown, 3, 4, 4, 1},
        {9, 5, 0, 10, 0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(rangeShape(c.shape, c.pos, c.lo, c.hi, 100), c.want, 1e-5)
            << "shape " << c.shape << " at " << c.pos;
    }
}

TEST(TextSelectors, EaseHighAndLow) {
    // All cases start from a plain ramp value of 0.5. Low 100 squares it and low -100 takes its
    // root, while high 100 gives 1 - 0.5 * 0.5. In the last case the low ease acts first, halfway
    // from 0.5 to 0.25, which is 0.375. The high ease then goes halfway from there to 1 - 0.625 *
    // 0.625, about 0.492.
    struct Case {
        float low, high, want;
    } cases[] = {
        {0, 0, 0.5f},
        {100, 0, 0.25f},
        {-100, 0, std::sqrt(0.5f)},
        {0, 100, 0.75f},
        {0, -100, 0.25f},
        {50, 50, 0.375f + (1 - 0.625f * 0.625f - 0.375f) * 0.5f},
    };
    for (const Case& c : cases) {
        TextSelector s = range(0, 9, kUnitsIndex);
        s.shape = kShapeRampUp;
        s.easeLow = KeyTrack(c.low);
        s.easeHigh = KeyTrack(c.high);
        // Unit 4 sits at 4.5, halfway up a ramp from 0 to 9.
        EXPECT_NEAR(selectorShare(s, 4, 10, 0, 30, 0, nullptr), c.want, 1e-5) << c.low << " " << c.high;
    }
}

TEST(TextSelectors, ShuffledOrderIsAFixedXorshiftPermutation) {
    // The reference shuffle, written out for seed 0 and seed 7.
    for (int32_t seed : {0, 7, -3}) {
        std::vector<int32_t> want(12);
        for (int32_t i = 0; i < 12; ++i) want[static_cast<size_t>(i)] = i;
        // The seed is multiplied as an unsigned number, so a negative seed such as -3 wraps in a
        // defined way. Seed 0 starts from 12345 and not from 0, a state xorshift could not leave.
        uint32_t h = 12345u + static_cast<uint32_t>(seed) * 2654435761u;
        // Slots are filled from the last down, each swapped with one at or below it. The state
        // moves on before each draw, so changing the order of the shifts or the direction of the
        // loop would change the permutation. Stopping at 1 also keeps the unsigned counter from
        // wrapping.
        for (uint32_t i = 11; i >= 1; --i) {
            h ^= h << 13;
            h ^= h >> 17;
            h ^= h << 5;
            std::swap(want[i], want[h % (i + 1)]);
        }
        EXPECT_EQ(shuffledOrder(12, seed), want) << "seed " << seed;
        // Repeated calls agree, so a shuffle cannot depend on earlier ones and glyphs keep their
        // places from frame to frame.
        EXPECT_EQ(shuffledOrder(12, seed), shuffledOrder(12, seed));
    }
    EXPECT_NE(shuffledOrder(12, 1), shuffledOrder(12, 2));
    EXPECT_EQ(shuffledOrder(1, 5), std::vector<int32_t>{0});
    EXPECT_TRUE(shuffledOrder(0, 5).empty());
}

TEST(TextSelectors, RandomisedRangesFollowTheOrder) {
    TextAnimator a;
    TextSelector s = range(0, 30);
    s.randomize = true;
    s.seed = 9;
    a.selectors = {s};
    UnitIndexes counts;
    counts.of[kBasedOnCharacters] = 10;
    std::vector<int32_t> order = shuffledOrder(10, 9);
    for (int32_t i = 0; i < 10; ++i) {
        UnitIndexes at;
        at.of[kBasedOnCharacters] = i;
        // The range is tested against the unit's place in the shuffled order, not its index. 30
        // percent of ten units covers places 0 to 2, so exactly three characters get 1, wherever
        // they stand in the text.
        float want = order[static_cast<size_t>(i)] < 3 ? 1.0f : 0.0f;
        EXPECT_FLOAT_EQ(animatorShare(a, at, counts, 0, 30, 0), want) << i;
    }
}

TEST(TextSelectors, WigglyWithAndWithoutLockedDimensions) {
    TextSelector w;
    w.type = kSelectorWiggly;
    w.seed = 4;
    w.correlation = KeyTrack(20.0f);
    w.spatialPhase = KeyTrack(90.0f);
    w.temporalPhase = KeyTrack(45.0f);
    w.minAmount = KeyTrack(-50.0f);
    w.maxAmount = KeyTrack(80.0f);
    for (bool lock : {false, true}) {
        w.lockDims = lock;
        for (int32_t index : {0, 3}) {
            for (int32_t dim : {0, 1}) {
                const double frame = 17, fps = 24;
                // The spatial phase is in degrees, with a full turn worth 4 noise cells, so 90
                // adds 1. Correlation shrinks the step between units: at 20 percent, unit 3 sits
                // at 1 + 0.8 * 3 * 0.9 = 3.16.
                float x = 90.0f / 360.0f * 4.0f + (1.0f - 0.2f) * index * 0.9f;
                // Time runs at two noise cells a second whatever the frame rate. Frame 17 at 24
                // fps is about 1.417, and the phase of 45 degrees adds 0.125.
                float y = static_cast<float>(2.0 * frame / fps) + 45.0f / 360.0f;
                // Each dimension has its own noise through the 101 step: 3921 for dimension 0 and
                // 4022 for dimension 1. Locking drops the step, so both read the same value.
                int32_t seed = (lock ? 0 : dim * 101) + 4 * 977 + 13;
                // Noise of -1 maps to the minimum amount, -0.5, and 1 to the maximum, 0.8. Noise
                // of 0 gives 0.15.
                float want = (0.8f + 0.5f) * (valueNoise2D(seed, x, y) + 1) / 2 - 0.5f;
                EXPECT_NEAR(selectorShare(w, index, 10, frame, fps, dim, nullptr), want, 1e-5);
            }
        }
    }
    // Through the glyphs: locked, every glyph moves along the diagonal.
    Graphics g = textLayer("wiggle");
    TextAnimator a;
    a.props = 1u << kAnimPosition;
    a.posX = KeyTrack(100.0f);
    a.posY = KeyTrack(100.0f);
    a.selectors = {w};
    for (bool lock : {true, false}) {
        // The animator is copied into the layer on the next line, so the flag has to be set before
        // that.
        a.selectors[0].lockDims = lock;
        g.text.animators = {a};
        tyv::TextLayout L = laidOut(g.text);
        std::vector<AnimatedGlyph> out = animateGlyphs(g.text, L, 17, 24);
        bool apart = false;
        for (const AnimatedGlyph& glyph : out) {
            if (lock) EXPECT_FLOAT_EQ(glyph.state.offsetX, glyph.state.offsetY);
            // One glyph with different offsets is enough to show that the axes are unlocked, as a
            // single glyph might get nearly equal values by chance.
            apart = apart || std::fabs(glyph.state.offsetX - glyph.state.offsetY) > 1e-3f;
        }
        EXPECT_EQ(apart, !lock);
    }
}

TEST(TextSelectors, CombineModesInSequence) {
    // The first mode picks the starting value: 0 for add, max and difference, 1 for subtract,
    // intersect and min. That is why a lone subtract of 0.3 gives 0.7. The total may go below 0
    // and is held to -1 to 1: three subtracts of 0.5, 0.9 and 0.9 go 0.5, -0.4, then -1.3 held at
    // -1. With no selectors the share is 1.
    struct Case {
        std::vector<std::pair<int32_t, float>> selectors;  // mode, share
        float want;
    } cases[] = {
        {{{kSelectAdd, 0.6f}, {kSelectSubtract, 1.0f}}, -0.4f},
        {{{kSelectIntersect, 0.3f}}, 0.3f},
        {{{kSelectSubtract, 0.3f}}, 0.7f},
        {{{kSelectMin, 0.3f}}, 0.3f},
        {{{kSelectMax, 0.3f}}, 0.3f},
        {{{kSelectDifference, 0.3f}}, 0.3f},
        {{{kSelectAdd, 0.6f}, {kSelectIntersect, 0.5f}}, 0.3f},
        {{{kSelectAdd, 0.6f}, {kSelectMin, 0.2f}}, 0.2f},
        {{{kSelectAdd, 0.2f}, {kSelectMax, 0.6f}}, 0.6f},
        {{{kSelectAdd, 0.6f}, {kSelectDifference, 0.9f}}, 0.3f},
        {{{kSelectAdd, 0.8f}, {kSelectAdd, 0.8f}}, 1.0f},
        {{{kSelectSubtract, 0.5f}, {kSelectSubtract, 0.9f}, {kSelectSubtract, 0.9f}}, -1.0f},
        {{}, 1.0f},
    };
    UnitIndexes at, counts;
    // Every basis gets ten units, so the count is usable whichever one a selector reads.
    for (int32_t& c : counts.of) c = 10;
    for (const Case& c : cases) {
        TextAnimator a;
        for (const auto& [mode, share] : c.selectors) a.selectors.push_back(everywhere(share, mode));
        EXPECT_NEAR(animatorShare(a, at, counts, 0, 30, 0), c.want, 1e-5) << "first mode "
                                                                          << (c.selectors.empty() ? -1 : c.selectors[0].first);
    }
    // Selectors that are off are passed over; the first one on decides the start.
    TextAnimator a;
    // Had the switched-off add been counted, the result would be 0.9 * 0.3 = 0.27 instead of 0.3.
    a.selectors = {everywhere(0.9f), everywhere(0.3f, kSelectIntersect)};
    a.selectors[0].on = false;
    EXPECT_NEAR(animatorShare(a, at, counts, 0, 30, 0), 0.3f, 1e-6);
    a.selectors[1].on = false;
    // With all its selectors off, an animator acts in full, as it does with none.
    EXPECT_EQ(animatorShare(a, at, counts, 0, 30, 0), 1.0f);
}

TEST(TextAnimators, UnitIndexesPerBasis) {
    Graphics g = textLayer("ab  cd\nef");
    tyv::TextLayout L = laidOut(g.text);
    std::vector<UnitIndexes> idx;
    UnitIndexes counts;
    glyphUnitIndexes(L, idx, counts);
    ASSERT_EQ(idx.size(), 8u);
    // The newline has no glyph but still takes character index 6, so the second line starts at 7
    // and the count is 9 for eight glyphs.
    const int32_t chars[] = {0, 1, 2, 3, 4, 5, 7, 8};
    // A space shares the index of the last visible character before it, and in the word table
    // below it counts with the word before it.
    const int32_t noSpaces[] = {0, 1, 1, 1, 2, 3, 4, 5};
    const int32_t words[] = {0, 0, 0, 0, 1, 1, 2, 2};
    const int32_t lines[] = {0, 0, 0, 0, 0, 0, 1, 1};
    for (size_t i = 0; i < idx.size(); ++i) {
        EXPECT_EQ(idx[i].of[kBasedOnCharacters], chars[i]) << i;
        EXPECT_EQ(idx[i].of[kBasedOnCharactersNoSpaces], noSpaces[i]) << i;
        EXPECT_EQ(idx[i].of[kBasedOnWords], words[i]) << i;
        EXPECT_EQ(idx[i].of[kBasedOnLines], lines[i]) << i;
    }
    EXPECT_EQ(counts.of[kBasedOnCharacters], 9);
    EXPECT_EQ(counts.of[kBasedOnCharactersNoSpaces], 6);
    EXPECT_EQ(counts.of[kBasedOnWords], 3);
    EXPECT_EQ(counts.of[kBasedOnLines], 2);
    // A text of spaces only still counts one word.
    glyphUnitIndexes(laidOut(textLayer("   ").text), idx, counts);
    EXPECT_EQ(counts.of[kBasedOnWords], 1);
    EXPECT_EQ(idx[2].of[kBasedOnWords], 0);
}

TEST(TextAnimators, EveryPropertyAtHalfShare) {
    Graphics g = textLayer("AB\nC");
    g.text.strokeWidth = KeyTrack(2.0f);
    g.text.fill = RgbaTracks(0.2f, 0.4f, 0.6f, 1.0f);
    g.text.stroke = RgbaTracks(0.0f, 0.0f, 0.0f, 1.0f);
    tyv::TextLayout L = laidOut(g.text);
    // Each property has a value here, and the loop below turns on one bit at a time. The bits must
    // be tried apart because position and line spacing both write offsetY.
    TextAnimator base;
    base.anchorX = KeyTrack(10.0f);
    base.anchorY = KeyTrack(-6.0f);
    base.posX = KeyTrack(20.0f);
    base.posY = KeyTrack(-8.0f);
    base.scaleX = KeyTrack(3.0f);
    base.scaleY = KeyTrack(0.0f);
    base.skew = KeyTrack(30.0f);
    base.skewAxis = KeyTrack(40.0f);
    base.rotation = KeyTrack(90.0f);
    base.rotX = KeyTrack(60.0f);
    base.rotY = KeyTrack(120.0f);
    base.opacity = KeyTrack(0.0f);
    base.fill = RgbaTracks(1.0f, 0.0f, 0.0f, 0.5f);
    base.fillHue = KeyTrack(50.0f);
    base.fillSat = KeyTrack(40.0f);
    base.fillBright = KeyTrack(-20.0f);
    base.fillOpacity = KeyTrack(0.5f);
    base.stroke = RgbaTracks(1.0f, 1.0f, 1.0f, 1.0f);
    base.strokeWidth = KeyTrack(6.0f);
    base.strokeOpacity = KeyTrack(3.0f);
    base.tracking = KeyTrack(0.2f);
    base.lineSpacing = KeyTrack(12.0f);
    base.charOffset = KeyTrack(5.0f);
    base.blur = KeyTrack(8.0f);
    // At half share, scale and the opacities move halfway from 1 to their value: scale 3 gives 2,
    // and stroke opacity 3 gives 2 without being held to 1. Stroke width is added to the layer's
    // own, 2 + 0.5 * 6 = 5, not blended towards 6.
    base.selectors = {everywhere(0.5f)};
    using Check = std::function<void(const GlyphAnimState&, int32_t line)>;
    const float em = L.em;
    struct Case {
        int32_t bit;
        Check check;
    } cases[] = {
        {kAnimAnchor, [](const GlyphAnimState& s, int32_t) { EXPECT_FLOAT_EQ(s.anchorX, 5); EXPECT_FLOAT_EQ(s.anchorY, -3); }},
        {kAnimPosition, [](const GlyphAnimState& s, int32_t) { EXPECT_FLOAT_EQ(s.offsetX, 10); EXPECT_FLOAT_EQ(s.offsetY, -4); }},
        {kAnimScale, [](const GlyphAnimState& s, int32_t) { EXPECT_FLOAT_EQ(s.scaleX, 2); EXPECT_FLOAT_EQ(s.scaleY, 0.5f); }},
        {kAnimSkew, [](const GlyphAnimState& s, int32_t) { EXPECT_FLOAT_EQ(s.skew, 15); EXPECT_FLOAT_EQ(s.skewAxis, 20); }},
        {kAnimRotation, [](const GlyphAnimState& s, int32_t) { EXPECT_FLOAT_EQ(s.rotation, 45); }},
        {kAnimOpacity, [](const GlyphAnimState& s, int32_t) { EXPECT_FLOAT_EQ(s.opacity, 0.5f); }},
        {kAnimFillColour, [](const GlyphAnimState& s, int32_t) {
             // The colour's own alpha scales the share: 0.5 * 0.5 = 0.25, so red goes from 0.2 to
             // 0.4 and green from 0.4 to 0.3. The glyph's alpha stays as it was.
             EXPECT_FLOAT_EQ(s.fill.r, 0.2f + 0.8f * 0.25f);
             EXPECT_FLOAT_EQ(s.fill.g, 0.4f - 0.4f * 0.25f);
             EXPECT_FLOAT_EQ(s.fill.a, 1.0f);
         }},
        {kAnimFillHue, [](const GlyphAnimState& s, int32_t) { EXPECT_FLOAT_EQ(s.hueShift, 25); }},
        {kAnimFillSaturation, [](const GlyphAnimState& s, int32_t) { EXPECT_FLOAT_EQ(s.satShift, 0.2f); }},
        {kAnimFillBrightness, [](const GlyphAnimState& s, int32_t) { EXPECT_FLOAT_EQ(s.brightShift, -0.1f); }},
        {kAnimFillOpacity, [](const GlyphAnimState& s, int32_t) { EXPECT_FLOAT_EQ(s.fillOpacity, 0.75f); }},
        {kAnimStrokeColour, [](const GlyphAnimState& s, int32_t) { EXPECT_FLOAT_EQ(s.stroke.r, 0.5f); }},
        {kAnimStrokeWidth, [](const GlyphAnimState& s, int32_t) { EXPECT_FLOAT_EQ(s.strokeWidth, 5); }},
        {kAnimStrokeOpacity, [](const GlyphAnimState& s, int32_t) { EXPECT_FLOAT_EQ(s.strokeOpacity, 2); }},
        {kAnimTracking, [em](const GlyphAnimState& s, int32_t) { EXPECT_FLOAT_EQ(s.tracking, 0.1f * em); }},
        {kAnimLineSpacing, [](const GlyphAnimState& s, int32_t line) { EXPECT_FLOAT_EQ(s.offsetY, 6.0f * line); }},
        {kAnimCharOffset, [](const GlyphAnimState& s, int32_t) { EXPECT_EQ(s.charOffset, 3); }},  // 2.5 rounds to 3
        {kAnimBlur, [](const GlyphAnimState& s, int32_t) { EXPECT_FLOAT_EQ(s.blur, 4); }},
        {kAnimRotation3D, [](const GlyphAnimState& s, int32_t) { EXPECT_FLOAT_EQ(s.rotX, 30); EXPECT_FLOAT_EQ(s.rotY, 60); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "property " << c.bit);
        TextAnimator a = base;
        a.props = 1u << c.bit;
        g.text.animators = {a};
        std::vector<AnimatedGlyph> out = animateGlyphs(g.text, L, 0, 30);
        // Three glyphs for "AB\nC", as the newline makes none.
        ASSERT_EQ(out.size(), 3u);
        for (size_t i = 0; i < out.size(); ++i) c.check(out[i].state, L.glyphs[i].line);
    }
    // Shares act in table order on one animator: the fill colour first, then
    // the hue shift of the recoloured fill at the end.
    TextAnimator both = base;
    both.props = (1u << kAnimFillColour) | (1u << kAnimFillHue);
    both.selectors = {};
    both.fill = RgbaTracks(1.0f, 0.0f, 0.0f, 1.0f);
    both.fillHue = KeyTrack(120.0f);
    g.text.animators = {both};
    // Red turned by 120 degrees is green. With the hue shift first, the fill colour would cover it
    // and leave red.
    Rgba fill = animateGlyphs(g.text, L, 0, 30)[0].state.fill;
    EXPECT_NEAR(fill.r, 0.0f, 1e-5);
    EXPECT_NEAR(fill.g, 1.0f, 1e-5);
    EXPECT_NEAR(fill.b, 0.0f, 1e-5);
}

TEST(TextAnimators, SwitchedOffEmptyAndSelectorlessAnimators) {
    Graphics g = textLayer("Off");
    tyv::TextLayout L = laidOut(g.text);
    TextAnimator a;
    a.props = 1u << kAnimPosition;
    a.posX = KeyTrack(50.0f);
    a.selectors = {range(0, 100)};
    TextAnimator off = a;
    off.on = false;
    TextAnimator empty = a;
    empty.props = 0;
    // An animator that is off and one with no property bits must both leave the glyph's transform
    // as the identity, although position values and a full-range selector are set.
    for (const TextAnimator& none : {off, empty}) {
        g.text.animators = {none};
        for (const AnimatedGlyph& glyph : animateGlyphs(g.text, L, 0, 30)) {
            EXPECT_EQ(glyph.state.offsetX, 0.0f);
            EXPECT_EQ(glyph.transform.tx, 0.0f);
            EXPECT_EQ(glyph.transform.a, 1.0f);
        }
    }
    TextAnimator bare = a;
    bare.selectors.clear();
    g.text.animators = {bare};
    for (const AnimatedGlyph& glyph : animateGlyphs(g.text, L, 0, 30)) {
        EXPECT_FLOAT_EQ(glyph.state.offsetX, 50.0f);
        EXPECT_NEAR(glyph.transform.tx, 50.0f, 1e-4);
    }
}

TEST(TextAnimators, TrackingShiftsAboutTheLineAnchor) {
    // Without the anchor property the alignment gives the anchor: 0 and 3 hold the line's start, 1
    // its middle and 2 its end. With the property set, its percentage takes over and is held to 0
    // to 100, so 250 acts as 1 and -10 as 0.
    struct Case {
        int32_t alignment;
        bool anchorProp;
        float lineAnchor, anchor;
    } cases[] = {
        {0, false, 0, 0.0f}, {3, false, 0, 0.0f}, {1, false, 0, 0.5f}, {2, false, 0, 1.0f},
        {0, true, 50, 0.5f}, {1, true, 250, 1.0f}, {2, true, -10, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "alignment " << c.alignment << " anchor " << c.anchor);
        Graphics g = textLayer("abcd\nxy");
        g.text.style.alignment = c.alignment;
        TextAnimator a;
        a.props = 1u << kAnimTracking;
        if (c.anchorProp) a.props |= 1u << kAnimLineAnchor;
        a.lineAnchor = KeyTrack(c.lineAnchor);
        a.tracking = KeyTrack(0.1f);
        g.text.animators = {a};
        tyv::TextLayout L = laidOut(g.text);
        std::vector<AnimatedGlyph> out = animateGlyphs(g.text, L, 0, 30);
        const float t = 0.1f * L.em;
        for (const tyv::TextLine& line : L.lines) {
            for (int32_t k = 0; k < line.glyphCount; ++k) {
                // Glyph k moves by k steps, less the anchor's part of the line's growth. Only the
                // gaps between glyphs count, hence glyphCount - 1: "abcd" about its middle moves
                // by -1.5t, -0.5t, 0.5t and 1.5t. Each line is worked out alone, so "xy" moves by
                // -0.5t and 0.5t.
                const float want = k * t - c.anchor * (line.glyphCount - 1) * t;
                EXPECT_NEAR(out[static_cast<size_t>(line.firstGlyph + k)].transform.tx, want, 1e-3) << k;
            }
        }
        if (c.anchor == 0.5f) {
            // The middle of each line stays in place.
            EXPECT_NEAR(out[0].transform.tx, -out[3].transform.tx, 1e-4);
        }
    }
}

TEST(TextAnimators, GroupAnchorsForEachGrouping) {
    Graphics g = textLayer("ab cd\nefg");
    g.text.groupAlignX = KeyTrack(50.0f);  // right edge of the group
    g.text.groupAlignY = KeyTrack(-100.0f);  // cap height above the baseline
    TextAnimator a;
    a.props = 1u << kAnimScale;
    a.scaleX = KeyTrack(2.0f);
    a.scaleY = KeyTrack(2.0f);
    g.text.animators = {a};
    tyv::TextLayout L = laidOut(g.text);
    // A group's extent ends at the glyph's advance, not at the edge of its outline.
    auto right = [&](size_t i) { return L.glyphs[i].x + L.glyphs[i].advance; };
    // The group of all the text has no single baseline, so its anchor uses the point midway
    // between the first and the last.
    const float all = (L.lines.front().baseline + L.lines.back().baseline) / 2;
    struct Case {
        int32_t grouping;
        std::vector<float> ax;
        std::vector<float> baseline;
    };
    const float b0 = L.lines[0].baseline, b1 = L.lines[1].baseline;
    Case cases[] = {
        {kGroupCharacter, {right(0), right(1), right(2), right(3), right(4), right(5), right(6), right(7)},
         {b0, b0, b0, b0, b0, b1, b1, b1}},
        // The space belongs to no word and keeps its own extent.
        {kGroupWord, {right(1), right(1), right(2), right(4), right(4), right(7), right(7), right(7)},
         {b0, b0, b0, b0, b0, b1, b1, b1}},
        {kGroupLine, {right(4), right(4), right(4), right(4), right(4), right(7), right(7), right(7)},
         {b0, b0, b0, b0, b0, b1, b1, b1}},
        {kGroupAll, std::vector<float>(8, std::max(right(4), right(7))), std::vector<float>(8, all)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "grouping " << c.grouping);
        g.text.grouping = c.grouping;
        std::vector<AnimatedGlyph> out = animateGlyphs(g.text, L, 0, 30);
        ASSERT_EQ(out.size(), 8u);
        for (size_t i = 0; i < out.size(); ++i) {
            // Scaling by 2 about (ax, ay) leaves tx = -ax, ty = -ay.
            EXPECT_NEAR(-out[i].transform.tx, c.ax[i], 1e-3) << i;
            // Y grows downwards, so a point one cap height above the baseline is the baseline
            // minus the cap height.
            EXPECT_NEAR(-out[i].transform.ty, c.baseline[i] - L.capHeightPx, 1e-3) << i;
        }
    }
}

TEST(TextAnimators, CharacterOffsetsWrapInTheirRanges) {
    // Letters wrap within their own case and digits within 0 to 9, and other characters stay put.
    // Negative offsets need a remainder that is not negative: '0' moved by -25 is -25 mod 10 = 5,
    // and 'm', the letter at 12, moved by -27 is -15 mod 26 = 11, which is 'l'.
    struct Case {
        char from;
        int64_t offset;
        char to;
    } cases[] = {
        {'y', 3, 'b'}, {'8', 3, '1'}, {'A', -1, 'Z'}, {'a', 26, 'a'}, {'0', -25, '5'},
        {'Z', 1, 'A'}, {'!', 4, '!'}, {' ', 7, ' '},  {'m', -27, 'l'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(offsetCharacter(static_cast<uint32_t>(c.from), c.offset), static_cast<uint32_t>(c.to))
            << c.from << " " << c.offset;
    }
    EXPECT_EQ(offsetCharacter(0xE9, 3), 0xE9u);  // only ASCII letters and digits move
    // Values from a file: rounded half away from 0, held to the int range,
    // nothing for a value that is not a number.
    EXPECT_EQ(charOffsetStep(0.5f, 5.0f), 3);
    EXPECT_EQ(charOffsetStep(0.5f, -5.0f), -3);
    // The product is held to the int range before it becomes an integer, as converting a float
    // that does not fit is undefined in C++.
    EXPECT_EQ(charOffsetStep(1.0f, 1e30f), INT32_MAX);
    EXPECT_EQ(charOffsetStep(-1.0f, 1e30f), INT32_MIN);
    EXPECT_EQ(charOffsetStep(1.0f, NAN), 0);
    // Infinity counts as not a usable number and gives 0, unlike the finite 1e30, which gives the
    // limit.
    EXPECT_EQ(charOffsetStep(1.0f, INFINITY), 0);
    const uint32_t far = offsetCharacter('a', INT32_MAX);
    // INT32_MAX leaves 23 when divided by 26, so 'a' becomes 'x'.
    EXPECT_EQ(far, 'a' + static_cast<uint32_t>(INT32_MAX % 26));

    // Through the glyphs: the replacement is the glyph of the moved character.
    Graphics g = textLayer("y8A.");
    TextAnimator a;
    a.props = 1u << kAnimCharOffset;
    a.charOffset = KeyTrack(3.0f);
    // The offsets of several animators are summed before the character is moved, so the glyph is
    // looked up once for the total.
    g.text.animators = {a, a};
    g.text.animators[1].charOffset = KeyTrack(-4.0f);  // together -1
    tyv::TextLayout L = laidOut(g.text);
    std::vector<AnimatedGlyph> out = animateGlyphs(g.text, L, 0, 30);
    const tyv::Font* font = L.glyphs[0].font;
    EXPECT_EQ(out[0].replacement, tyv::glyphIndexOf(font, 'x'));
    EXPECT_EQ(out[1].replacement, tyv::glyphIndexOf(font, '7'));
    EXPECT_EQ(out[2].replacement, tyv::glyphIndexOf(font, 'Z'));
    EXPECT_EQ(out[3].replacement, -1);  // punctuation unchanged
    // Two huge offsets add up without overflowing.
    g.text.animators[0].charOffset = KeyTrack(3e9f);
    g.text.animators[1].charOffset = KeyTrack(3e9f);
    out = animateGlyphs(g.text, L, 0, 30);
    // Each offset is already above the int range and is held to INT32_MAX, and the sum of the two
    // is held there again.
    EXPECT_EQ(out[0].state.charOffset, INT32_MAX);
    EXPECT_EQ(out[0].replacement, tyv::glyphIndexOf(font, offsetCharacter('y', INT32_MAX)));
}

TEST(TextAnimators, ColourShifts) {
    // Hue is in degrees, while saturation and brightness are added as fractions in HSV and held to
    // 0 to 1. Taking all saturation from pure red gives white, since its brightness stays 1.
    // Raising brightness keeps the ratios, so 0.5, 0.25, 0 becomes 1, 0.5, 0. A hue shift of 720
    // is two whole turns and changes nothing.
    struct Case {
        Rgba in;
        float hue, sat, bright;
        Rgba want;
    } cases[] = {
        {{1, 0, 0, 0.7f}, 120, 0, 0, {0, 1, 0, 0.7f}},
        {{1, 0, 0, 1}, -120, 0, 0, {0, 0, 1, 1}},
        {{1, 0, 0, 1}, 60, 0, 0, {1, 1, 0, 1}},
        {{1, 0, 0, 1}, 0, -1, 0, {1, 1, 1, 1}},
        {{1, 0, 0, 1}, 0, 0, -0.5f, {0.5f, 0, 0, 1}},
        {{0.2f, 0.2f, 0.2f, 1}, 0, 1, 0, {0.2f, 0, 0, 1}},   // grey has hue 0
        {{0.5f, 0.25f, 0, 1}, 0, 0, 0.5f, {1, 0.5f, 0, 1}},
        {{0, 0, 0, 1}, 90, 0.5f, 0, {0, 0, 0, 1}},            // black stays black
        {{0.1f, 0.6f, 0.3f, 1}, 720, 0, 0, {0.1f, 0.6f, 0.3f, 1}},
    };
    for (const Case& c : cases) {
        Rgba got = shiftFillColour(c.in, c.hue, c.sat, c.bright);
        EXPECT_NEAR(got.r, c.want.r, 1e-5);
        EXPECT_NEAR(got.g, c.want.g, 1e-5);
        EXPECT_NEAR(got.b, c.want.b, 1e-5);
        // Alpha is compared exactly because it must pass through untouched, while the other
        // channels go through HSV and back and may pick up rounding.
        EXPECT_EQ(got.a, c.want.a);
    }
}
