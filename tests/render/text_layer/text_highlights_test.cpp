/*
 * Checks how highlight bands are cut into segments, timed, shaped and painted. The drawing tests
 * lay out a text, paint one band through draw() into a GraphicsSample, and compare the box around
 * each painted group with edges worked out from the same layout. squareBand() sets radius, padding
 * and expansion to zero, so the painted edges equal the segment edges and line references until a
 * test changes them. The last test goes through buildTextGroups instead, since the order of the
 * style's own band and the listed bands is settled there.
 */
#include "render/text_layer/text_highlights.h"

#include <gtest/gtest.h>

#include <cmath>

#include "render/text_layer/text_animators.h"
#include "render/text_layer/text_layer.h"
#include "tests/render/text_layer/text_layer_fixtures.h"

using text_layer_test::textLayer;

namespace {

// Starts inside out, so the first point replaces all four sides. A group without points keeps r
// below l, which gives a width of -2e9 and fails the width checks.
struct Box {
    float l = 1e9f, t = 1e9f, r = -1e9f, b = -1e9f;
};

Box boxOf(const PaintGroup& group) {
    Box box;
    for (const Polyline& line : group.polylines) {
        for (const Vec2& p : line.points) {
            box.l = std::min(box.l, p.x);
            box.t = std::min(box.t, p.y);
            box.r = std::max(box.r, p.x);
            box.b = std::max(box.b, p.y);
        }
    }
    return box;
}

// A radius of zero also gives the sharp corners that the skew test looks for. Order, stagger,
// opacity and offset keep the defaults of TextHighlight, so a test that depends on one of them
// sets it itself.
TextHighlight squareBand(int32_t unit, float progress, int32_t dir = kRevealLeftToRight) {
    TextHighlight band;
    band.unit = unit;
    band.progress = KeyTrack(progress);
    band.dir = dir;
    band.radius = KeyTrack(0.0f);
    band.padX = KeyTrack(0.0f);
    band.expandTop = KeyTrack(0.0f);
    band.expandBottom = KeyTrack(0.0f);
    return band;
}

struct Drawn {
    tyv::TextLayout layout;
    GraphicsSample sample;
};

// EXPECT is used because the fatal ASSERT macros need a function returning void. The identity
// matrix leaves the painted points in layout coordinates, so tests compare them with line and
// glyph positions without adding the layout's origin.
Drawn draw(const Graphics& g, const TextHighlight& band, float opacity = 1.0f) {
    Drawn d;
    EXPECT_TRUE(layoutTextClip(g.text, 0, d.layout));
    // The target borrows the layout and the sample inside d, so it is used here and not kept past
    // the return.
    HighlightTarget target{&d.layout, &g.text.style, 0.0, opacity, Mat2D{}, &d.sample};
    drawHighlight(band, band.front, target);
    return d;
}

}  // namespace

TEST(TextHighlights, SegmentsPerUnit) {
    Graphics g = textLayer("ab cd\n\n  ef");
    g.text.style.charSpace = 0.05f;
    tyv::TextLayout L;
    ASSERT_TRUE(layoutTextClip(g.text, 0, L));
    ASSERT_EQ(L.lines.size(), 3u);
    // Letter spacing is given in ems: at an em of 40 pixels, 0.05 adds 2 pixels after a glyph.
    const float cs = 0.05f * L.em;
    // An advance includes the letter spacing that follows the glyph. A word or character segment
    // stops before it, so it is taken off the right edge.
    auto end = [&](size_t i) { return L.glyphs[i].x + L.glyphs[i].advance - cs; };
    // Glyphs: a b _ c d | (empty) | _ _ e f
    for (int32_t unit : {kHighlightWhole, kHighlightLine}) {
        // The whole text is also split by line, so both units give the same segments here.
        std::vector<HighlightSegment> s = highlightSegments(L, g.text.style, unit);
        ASSERT_EQ(s.size(), 2u);  // the empty line gives none
        EXPECT_EQ(s[0].line, 0);
        EXPECT_FLOAT_EQ(s[0].x0, L.lines[0].x);
        EXPECT_FLOAT_EQ(s[0].x1, L.lines[0].x + L.lines[0].width);
        EXPECT_EQ(s[1].line, 2);
    }
    std::vector<HighlightSegment> words = highlightSegments(L, g.text.style, kHighlightWord);
    ASSERT_EQ(words.size(), 3u);
    EXPECT_FLOAT_EQ(words[0].x0, L.glyphs[0].x);
    EXPECT_FLOAT_EQ(words[0].x1, end(1));
    // Index 3 is the c, because the space at index 2 is a glyph of its own in the layout.
    EXPECT_FLOAT_EQ(words[1].x0, L.glyphs[3].x);
    EXPECT_FLOAT_EQ(words[1].x1, end(4));
    EXPECT_EQ(words[2].line, 2);
    EXPECT_FLOAT_EQ(words[2].x1, end(L.glyphs.size() - 1));
    std::vector<HighlightSegment> chars = highlightSegments(L, g.text.style, kHighlightCharacter);
    ASSERT_EQ(chars.size(), 6u);  // spaces give none
    EXPECT_FLOAT_EQ(chars[2].x0, L.glyphs[3].x);
    EXPECT_FLOAT_EQ(chars[2].x1, end(3));
}

TEST(TextHighlights, StaggerWindowsOrdersAndProgress) {
    Graphics g = textLayer("one two six");
    // Worked for stagger 1: the three words own the windows 0 to 1/3, 1/3 to 2/3 and 2/3 to 1. At
    // progress 0.5 the first is full, the second is at (0.5 - 1/3) * 3 = 0.5 and the third has not
    // begun. Reverse order hands the same windows out from the last word.
    struct Case {
        int32_t order;
        float progress, stagger;
        std::vector<float> t;  // per word, 0 for none
    } cases[] = {
        {kOrderInOrder, 0.5f, 0.6f, {1, 0.5f, 0}},
        {kOrderReverse, 0.5f, 0.6f, {0, 0.5f, 1}},
        {kOrderInOrder, 1.0f, 0.6f, {1, 1, 1}},
        {kOrderReverse, 1.0f, 1.0f, {1, 1, 1}},
        {kOrderInOrder, 0.0f, 0.6f, {0, 0, 0}},
        {kOrderInOrder, 0.5f, 0.0f, {0.5f, 0.5f, 0.5f}},   // no stagger: together
        {kOrderInOrder, 0.5f, 1.0f, {1, 0.5f, 0}},          // one after another
        {kOrderInOrder, 2.0f, -1.0f, {1, 1, 1}},            // both held to 0..1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "order " << c.order << " progress " << c.progress << " stagger " << c.stagger);
        TextHighlight band = squareBand(kHighlightWord, c.progress);
        band.order = c.order;
        band.stagger = KeyTrack(c.stagger);
        Drawn d = draw(g, band);
        std::vector<HighlightSegment> segs = highlightSegments(d.layout, g.text.style, kHighlightWord);
        size_t drawn = 0;
        for (size_t i = 0; i < segs.size(); ++i) {
            // A word that has not begun paints no group, so the painted groups need their own
            // index. They come in reading order even when the turns run backwards: in the second
            // case the first group belongs to the second word.
            if (c.t[i] <= 0) continue;
            // Fatal on purpose of the index: a missing group ends the test here instead of reading
            // past the end of the list.
            ASSERT_LT(drawn, d.sample.under.size());
            Box box = boxOf(d.sample.under[drawn++]);
            EXPECT_NEAR(box.l, segs[i].x0, 1e-3);
            EXPECT_NEAR(box.r - box.l, (segs[i].x1 - segs[i].x0) * c.t[i], 1e-3) << "word " << i;
        }
        // Catches surplus groups too, such as one of zero width for a word that has not begun.
        EXPECT_EQ(drawn, d.sample.under.size());
    }
    // Random order: the turns are the fixed shuffle of the segments.
    TextHighlight band = squareBand(kHighlightCharacter, 0.3f);
    band.order = kOrderRandom;
    band.stagger = KeyTrack(1.0f);
    Drawn d = draw(g, band);
    // Nine is the number of letters in the text, since its two spaces give no segments.
    std::vector<int32_t> turns = shuffledOrder(9, 4242);
    std::vector<HighlightSegment> segs = highlightSegments(d.layout, g.text.style, kHighlightCharacter);
    // With stagger 1 each letter has a ninth of the progress to itself. At 0.3, which is 2.7
    // ninths, turns 0 and 1 are full, turn 2 is at 0.7 and the other six paint nothing.
    const float f = 1.0f / 9.0f;
    size_t drawn = 0;
    for (size_t i = 0; i < segs.size(); ++i) {
        // turns[i] is the turn taken by segment i, not the segment that takes turn i. Reading it
        // the other way round would expect the wrong letters.
        float t = std::clamp((0.3f - turns[i] * f) / f, 0.0f, 1.0f);
        if (t <= 0) continue;
        Box box = boxOf(d.sample.under[drawn++]);
        EXPECT_NEAR(box.r - box.l, (segs[i].x1 - segs[i].x0) * t, 1e-3) << "character " << i;
    }
    EXPECT_EQ(drawn, d.sample.under.size());
}

TEST(TextHighlights, DirectionsShapeTheBand) {
    Graphics g = textLayer("Band");
    tyv::TextLayout L;
    ASSERT_TRUE(layoutTextClip(g.text, 0, L));
    const float x0 = L.lines[0].x, x1 = x0 + L.lines[0].width, B = L.lines[0].baseline;
    const float top = B - L.capHeightPx, bottom = B;  // defaults: cap height to baseline
    const float w = x1 - x0, h = bottom - top, mid = (x0 + x1) / 2;
    // The box and the opacity factor wanted at progress 0.25. Growth from the centre spreads the
    // quarter over both sides, an eighth each. A fade keeps the full box and puts the progress
    // into the opacity, and an unknown direction such as 17 gives the full box at full strength.
    struct Case {
        int32_t dir;
        Box want;
        float opacity;
    } cases[] = {
        {kRevealLeftToRight, {x0, top, x0 + w / 4, bottom}, 1},
        {kRevealRightToLeft, {x1 - w / 4, top, x1, bottom}, 1},
        {kRevealFromCentre, {mid - w / 8, top, mid + w / 8, bottom}, 1},
        {kRevealBottomUp, {x0, bottom - h / 4, x1, bottom}, 1},
        {kRevealTopDown, {x0, top, x1, top + h / 4}, 1},
        {kRevealFade, {x0, top, x1, bottom}, 0.25f},
        {17, {x0, top, x1, bottom}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "direction " << c.dir);
        TextHighlight band = squareBand(kHighlightLine, 0.25f, c.dir);
        band.opacity = KeyTrack(0.8f);
        Drawn d = draw(g, band, 0.5f);
        ASSERT_EQ(d.sample.under.size(), 1u);
        Box box = boxOf(d.sample.under[0]);
        EXPECT_NEAR(box.l, c.want.l, 1e-3);
        EXPECT_NEAR(box.t, c.want.t, 1e-3);
        EXPECT_NEAR(box.r, c.want.r, 1e-3);
        EXPECT_NEAR(box.b, c.want.b, 1e-3);
        // The band's opacity, the layer's opacity and the fade multiply: 0.8 * 0.5 = 0.4 for the
        // directions that grow, and 0.4 * 0.25 = 0.1 for the fade.
        EXPECT_FLOAT_EQ(d.sample.under[0].opacity, 0.8f * 0.5f * c.opacity);
        EXPECT_NEAR(d.sample.minX, box.l - 2, 1e-3);  // bounds grow by 2
        EXPECT_NEAR(d.sample.maxY, box.b + 2, 1e-3);
    }
}

TEST(TextHighlights, ReferenceLinesExpansionPaddingAndOffset) {
    Graphics g = textLayer("Lines");
    TextHighlight band = squareBand(kHighlightWhole, 1.0f);
    band.top = kLineAscender;
    band.bottom = kLineDescender;
    band.expandTop = KeyTrack(3.0f);
    band.expandBottom = KeyTrack(5.0f);
    band.padX = KeyTrack(7.0f);
    band.offsetY = KeyTrack(-2.0f);
    band.color = RgbaTracks(0.1f, 0.2f, 0.3f, 0.4f);
    // Sends the group to the list painted over the text, so the list under it has to stay empty.
    band.front = true;
    Drawn d = draw(g, band);
    ASSERT_EQ(d.sample.over.size(), 1u);
    EXPECT_TRUE(d.sample.under.empty());
    const tyv::TextLayout& L = d.layout;
    const float B = L.lines[0].baseline;
    Box box = boxOf(d.sample.over[0]);
    EXPECT_NEAR(box.l, L.lines[0].x - 7, 1e-3);
    EXPECT_NEAR(box.r, L.lines[0].x + L.lines[0].width + 7, 1e-3);
    // Y grows downwards. The top goes up by 3 for the expansion and 2 for the offset, 5 in all,
    // while the bottom goes down by 5 and back up by 2, so 3 in all. The descender metric is
    // positive and is therefore added.
    EXPECT_NEAR(box.t, B - L.em * L.metrics.ascender - 3 - 2, 1e-3);
    EXPECT_NEAR(box.b, B + L.em * L.metrics.descender + 5 - 2, 1e-3);
    EXPECT_EQ(d.sample.over[0].colour0, (Rgba{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(d.sample.over[0].blur, 0.0f);
}

TEST(TextHighlights, WholeTextOnTwoLinesGrowsTogether) {
    Graphics g = textLayer("first\nsecond line");
    Drawn d = draw(g, squareBand(kHighlightWhole, 0.5f));
    ASSERT_EQ(d.sample.under.size(), 2u);
    for (size_t j = 0; j < 2; ++j) {
        Box box = boxOf(d.sample.under[j]);
        // Each line stands at half of its own width at the same moment; the second does not wait
        // for the first.
        EXPECT_NEAR(box.r - box.l, d.layout.lines[j].width * 0.5f, 1e-3);
    }
}

TEST(TextHighlights, SkewLeansAboutTheMiddleAndIsHeldTo80Degrees) {
    Graphics g = textLayer("Lean");
    TextHighlight band = squareBand(kHighlightLine, 1.0f);
    Drawn straight = draw(g, band);
    Box s = boxOf(straight.sample.under[0]);
    band.skew = KeyTrack(20.0f);
    Drawn leaned = draw(g, band);
    Box l = boxOf(leaned.sample.under[0]);
    // The lean moves a point sideways by its height above the middle times the tangent. A band 30
    // pixels high leaned by 20 degrees moves its top edge by 15 * 0.364 = 5.46 pixels to the right
    // and its bottom edge as far to the left.
    const float k = std::tan(20.0f * 3.14159265f / 180.0f), half = (s.b - s.t) / 2;
    EXPECT_NEAR(l.l, s.l - half * k, 1e-3);
    EXPECT_NEAR(l.r, s.r + half * k, 1e-3);
    EXPECT_NEAR(l.t, s.t, 1e-3);
    // The top edge moves right: the top-left corner is at x0 + half k.
    bool topLeft = false;
    // The box grows by the same amount on both sides whichever way the band leans, so only a
    // corner tells the direction.
    for (const Vec2& p : leaned.sample.under[0].polylines[0].points) {
        if (std::fabs(p.y - s.t) < 1e-3f && std::fabs(p.x - (s.l + half * k)) < 1e-3f) topLeft = true;
    }
    EXPECT_TRUE(topLeft);
    // The tangent has no finite value at 90 degrees; the limit of 80 keeps the edges finite.
    band.skew = KeyTrack(90.0f);
    Box ninety = boxOf(draw(g, band).sample.under[0]);
    band.skew = KeyTrack(80.0f);
    Box eighty = boxOf(draw(g, band).sample.under[0]);
    EXPECT_FLOAT_EQ(ninety.l, eighty.l);
    EXPECT_FLOAT_EQ(ninety.r, eighty.r);
}

TEST(TextHighlights, TheStylesOwnBand) {
    TextStyle style;
    style.highlightColor = {0.3f, 0.6f, 0.9f, 1.0f};
    style.highlightOpacity = 0.7f;
    style.highlightLevel = kLineXHeight;
    style.highlightBottomRef = kLineBaseline;
    style.highlightExpandTop = 2;
    style.highlightExpandBottom = 4;
    // The style's band is a line band behind the text with constant tracks and full progress, so
    // sampling at frame 0 is enough.
    TextHighlight band = styleHighlight(style);
    EXPECT_EQ(band.color.sampleAt(0), style.highlightColor);
    EXPECT_EQ(band.opacity.sampleAt(0), 0.7f);
    EXPECT_EQ(band.top, kLineXHeight);
    EXPECT_EQ(band.bottom, kLineBaseline);
    EXPECT_EQ(band.expandTop.sampleAt(0), 2.0f);
    EXPECT_EQ(band.expandBottom.sampleAt(0), 4.0f);
    EXPECT_EQ(band.padX.sampleAt(0), 0.0f);
    EXPECT_EQ(band.radius.sampleAt(0), 0.0f);
    EXPECT_EQ(band.unit, kHighlightLine);
    EXPECT_FALSE(band.front);
    EXPECT_EQ(band.progress.sampleAt(0), 1.0f);
    // Drawn by the layer behind the text, once per line, before the bands of
    // the list.
    Graphics g = textLayer("one\ntwo");
    g.text.style.highlight = true;
    TextHighlight listed = squareBand(kHighlightWhole, 1.0f);
    listed.color = RgbaTracks(0, 0, 0, 1);
    // Differs from the listed band only in being off; were it painted, the count below would be 6
    // instead of 4.
    TextHighlight off = listed;
    off.on = false;
    g.text.highlights = {listed, off};
    GraphicsSample sample;
    buildTextGroups(g, 0, 30, Mat2D{}, sample);
    // Two lines of the style's band, then two lines of the listed band, which is split by line
    // although its unit is the whole text.
    ASSERT_EQ(sample.under.size(), 4u);
    EXPECT_EQ(sample.under[0].colour0, g.text.style.highlightColor);
    EXPECT_EQ(sample.under[1].colour0, g.text.style.highlightColor);
    EXPECT_EQ(sample.under[2].colour0, (Rgba{0, 0, 0, 1}));
}
