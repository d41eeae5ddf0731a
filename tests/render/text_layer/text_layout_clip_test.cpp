/*
 * Checks where layoutTextClip puts a text: line breaks, box, origin, anchors, keyed size and
 * tracking, and the search for a fitting scale. The box is in layer coordinates with the anchor
 * point at zero, while lines and glyphs stay in layout coordinates and originX and originY lead
 * from one to the other. Where a plain layout is needed for comparison, the tests call
 * tyv::layoutText directly with the style, wrap width and scale written out.
 */
#include "render/text_layer/text_layer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/render/text_layer/text_layer_fixtures.h"

using text_layer_test::textLayer;

namespace {

tyv::TextLayout placed(const GfxText& text) {
    tyv::TextLayout layout;
    EXPECT_TRUE(layoutTextClip(text, 0, layout));
    return layout;
}

// The layout's height leaves out the extra line spacing, which lies between lines only: three
// lines with 6 extra pixels add 12. Holding the count to at least 1 keeps the unsigned subtraction
// from wrapping round when there are no lines.
float blockHeight(const tyv::TextLayout& L) {
    return static_cast<float>(std::max<size_t>(L.lines.size(), 1) - 1) * L.lineSpacingAdd + L.height;
}

// The same rule the fit search is held to: the height has no tolerance, the width has half a
// pixel, and the side padding counts twice.
bool fits(const tyv::TextLayout& L, float w, float h) {
    float widest = 0;
    for (const tyv::TextLine& line : L.lines) widest = std::max(widest, line.width);
    return h >= blockHeight(L) && 2 * L.padX + widest <= w + 0.5f;
}

}  // namespace

TEST(TextLayoutClip, PointTextNeverWrapsAndIsItsOwnBox) {
    Graphics g = textLayer("a long line of point text that would wrap anywhere else");
    // Far narrower than the text; point text has to ignore it.
    g.text.boxW = KeyTrack(50.0f);
    tyv::TextLayout L = placed(g.text);
    ASSERT_EQ(L.lines.size(), 1u);
    EXPECT_FLOAT_EQ(L.boxRight - L.boxLeft, L.width);
    EXPECT_FLOAT_EQ(L.boxBottom - L.boxTop, L.height);
    // The centre anchor puts the layout's centre on the anchor point.
    EXPECT_FLOAT_EQ(L.boxLeft, -L.width / 2);
    EXPECT_FLOAT_EQ(L.boxTop, -L.height / 2);
    EXPECT_FLOAT_EQ(L.originX, L.boxLeft);
    EXPECT_FLOAT_EQ(L.originY, L.boxTop);
}

TEST(TextLayoutClip, BoxModesAndVerticalAlignments) {
    struct Case {
        int32_t mode, vAlign, alignment;
    } cases[] = {
        {kBoxParagraph, 0, 0}, {kBoxParagraph, 2, 1}, {kBoxParagraph, 1, 2}, {kBoxFixed, 0, 0},
        {kBoxFixed, 1, 1},     {kBoxFixed, 2, 2},     {kBoxFit, 1, 0},       {kBoxFit, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " vAlign " << c.vAlign << " align " << c.alignment);
        Graphics g = textLayer("Some words that wrap in the box", c.mode, 30.0f);
        g.text.boxW = KeyTrack(260.0f);
        g.text.boxH = KeyTrack(300.0f);
        // Anchor 0 is the top left corner, so the box starts at zero and the origin equals the
        // shift made by the alignment.
        g.text.boxAnchor = 0;
        g.text.vAlign = c.vAlign;
        g.text.style.alignment = c.alignment;
        g.text.style.boxFitText = false;
        g.text.lineSpacingAdd = KeyTrack(6.0f);
        tyv::TextLayout L = placed(g.text);
        ASSERT_GT(L.lines.size(), 1u);
        const float D = blockHeight(L);
        // A paragraph box takes the height of its text, so nothing is left for the vertical
        // alignment to share out. The fixed and fit boxes keep the 300 pixels given.
        const float boxH = c.mode == kBoxParagraph ? D : 300.0f;
        EXPECT_FLOAT_EQ(L.boxLeft, 0);
        EXPECT_FLOAT_EQ(L.boxTop, 0);
        EXPECT_FLOAT_EQ(L.boxRight, 260);
        EXPECT_FLOAT_EQ(L.boxBottom, boxH);
        const float slack = 260.0f - L.width;
        // A layout 200 pixels wide leaves 60 of the 260, so its origin is at 0, 30 or 60 for left,
        // centre and right.
        EXPECT_FLOAT_EQ(L.originX, c.alignment == 0 ? 0.0f : (c.alignment == 1 ? slack / 2 : slack));
        const float down = boxH - D;
        EXPECT_FLOAT_EQ(L.originY, c.vAlign == 0 ? 0.0f : (c.vAlign == 1 ? down / 2 : down));
        // The extra line spacing moves every later line and its glyphs.
        tyv::TextLayout plain = tyv::layoutText(g.text.style, g.text.text, 260.0f, 1.0f);
        for (size_t j = 0; j < L.lines.size(); ++j) {
            EXPECT_FLOAT_EQ(L.lines[j].baseline, plain.lines[j].baseline + 6.0f * static_cast<float>(j));
            // Glyphs carry a baseline of their own, which has to move together with that of their
            // line.
            EXPECT_FLOAT_EQ(L.glyphs[static_cast<size_t>(L.lines[j].firstGlyph)].baseline, L.lines[j].baseline);
        }
    }
}

TEST(TextLayoutClip, BoxAnchorsAndTheFirstBaseline) {
    for (int32_t anchor = 0; anchor < 9; ++anchor) {
        for (bool firstBaseline : {false, true}) {
            Graphics g = textLayer("Anchor\nline two", kBoxFixed);
            g.text.boxW = KeyTrack(400.0f);
            g.text.boxH = KeyTrack(200.0f);
            g.text.boxAnchor = anchor;
            g.text.vAlign = firstBaseline ? 3 : 0;
            tyv::TextLayout L = placed(g.text);
            // Anchors count row by row through a grid of three by three. Anchor 5 is column 2 of
            // row 1, so a box of 400 by 200 starts at -400 and -100.
            EXPECT_FLOAT_EQ(L.boxLeft, -static_cast<float>(anchor % 3) * 200.0f);
            if (firstBaseline) {
                // The first baseline sits on the anchor whatever the row.
                EXPECT_FLOAT_EQ(L.originY + L.lines[0].baseline, 0.0f);
            } else {
                EXPECT_FLOAT_EQ(L.boxTop, -static_cast<float>(anchor / 3) * 100.0f);
            }
            // The first-baseline mode moves the box as a whole and leaves its height alone.
            EXPECT_FLOAT_EQ(L.boxBottom - L.boxTop, 200.0f);
        }
    }
}

TEST(TextLayoutClip, SizeScaleAndTrackingFollowTheTracks) {
    Graphics g = textLayer("Track", kBoxPoint, 20.0f);
    g.text.sizeScale = KeyTrack(2.5f);
    g.text.tracking = KeyTrack(0.1f);
    tyv::TextLayout L = placed(g.text);
    EXPECT_FLOAT_EQ(L.em, 50.0f);
    TextStyle style = g.text.style;
    style.size = 50.0f;
    style.charSpace = 0.1f;
    // The width of 1e7 is far too large for the text to wrap.
    EXPECT_FLOAT_EQ(L.width, tyv::layoutText(style, "Track", 1e7f, 1.0f).width);
    g.text.sizeScale = KeyTrack(0.0f);  // held to 0.01
    // A scale of 0.01 on 20 pixels would give 0.2, yet the em is 1: a lower limit of one pixel
    // applies after the scale.
    EXPECT_FLOAT_EQ(placed(g.text).em, 1.0f);
}

TEST(TextLayoutClip, FitToBox) {
    const uint64_t start = textLayoutsRun();
    // A text that fits is not scaled and laid out once.
    Graphics small = textLayer("Fits", kBoxFit, 40.0f);
    small.text.boxW = KeyTrack(900.0f);
    tyv::TextLayout L = placed(small.text);
    EXPECT_FLOAT_EQ(L.em, 40.0f);
    EXPECT_EQ(textLayoutsRun() - start, 1u);

    // Otherwise the scale fits and lies within (1 - minFit) / 4096 of the
    // largest fitting one; 14 layouts in all.
    struct Case {
        const char* text;
        float w, h, minFit;
    } cases[] = {
        {"A text far too long for its little box", 300, 120, 0.2f},
        {"Wide", 60, 300, 0.2f},
        {"Tall\nand\nnarrow\nlines", 900, 90, 0.1f},
        {"Several words to break across lines", 250, 150, 0.5f},
    };
    // The cases run into different limits. "Wide" has no place to break, so its width decides;
    // four lines at 40 pixels are too tall for 90, so there the height decides; the two sentences
    // can trade width for more lines.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Graphics g = textLayer(c.text, kBoxFit, 40.0f);
        g.text.boxW = KeyTrack(c.w);
        g.text.boxH = KeyTrack(c.h);
        g.text.minFit = c.minFit;
        const uint64_t before = textLayoutsRun();
        tyv::TextLayout fit = placed(g.text);
        EXPECT_EQ(textLayoutsRun() - before, 14u);
        const float scale = fit.em / 40.0f;
        EXPECT_LT(scale, 1.0f);
        EXPECT_TRUE(fits(fit, c.w, c.h));
        // With minFit 0.2 the tolerance is 0.8 / 4096, about 0.0002, as narrow as the range gets
        // after 12 halvings. One percent beyond it the text must no longer fit.
        const float above = scale + (1.0f - c.minFit) / 4096.0f * 1.01f;
        tyv::TextLayout bigger = tyv::layoutText(g.text.style, g.text.text, c.w, above);
        EXPECT_FALSE(fits(bigger, c.w, c.h)) << "scale " << scale;
        EXPECT_FLOAT_EQ(fit.boxBottom - fit.boxTop, c.h);
    }

    // Nothing fits: the minFit scale, overflowing the box.
    Graphics none = textLayer("Never fits in here", kBoxFit, 40.0f);
    none.text.boxW = KeyTrack(8.0f);
    none.text.boxH = KeyTrack(8.0f);
    none.text.minFit = 0.3f;
    // 40 * 0.3 = 12: the lower limit wins over the box.
    EXPECT_FLOAT_EQ(placed(none.text).em, 12.0f);
    none.text.text = "Neverfitsinhereatall";
    none.text.minFit = 0.0f;  // held to 0.02
    // 40 * 0.02 = 0.8, which the one pixel limit on the em raises to 1.
    EXPECT_FLOAT_EQ(placed(none.text).em, 1.0f);
}
