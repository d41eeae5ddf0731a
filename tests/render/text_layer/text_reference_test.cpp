/*
 * Checks the box that textReferenceBounds gives for a text layer under each choice of horizontal,
 * top and bottom reference, along with its fallbacks and the cache of glyph ink. Expected edges
 * come from the layout of layoutTextClip and, for ink, from outlines walked here by inkOf, both
 * moved by the layout's origin into layer coordinates. The ink counters run on from test to test,
 * so only differences are compared.
 */
#include "render/text_layer/text_reference.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "render/text_layer/text_layer.h"
#include "tests/render/text_layer/text_layer_fixtures.h"

using text_layer_test::textLayer;

namespace {

struct Box {
    float l = 0, t = 0, r = 0, b = 0;
};

Box referenceBox(const Graphics& g, TextReferences refs) {
    Box box;
    EXPECT_TRUE(textReferenceBounds(g, 0, refs, box.l, box.t, box.r, box.b));
    return box;
}

// The glyph ink in layout coordinates, measured here from the outlines.
Box inkOf(const tyv::TextLayout& layout) {
    // Starts inside out so that the first outline point sets all four sides; a text without ink
    // leaves it that way.
    Box ink{1e9f, 1e9f, -1e9f, -1e9f};
    for (const tyv::PositionedGlyph& g : layout.glyphs) {
        // Glyph 0 is the font's sign for a missing character, and like a space it does not count
        // as ink.
        if (g.space || g.glyph == 0) continue;
        tyv::GlyphContours contours;
        // Font outlines have y pointing up, so the negative scale turns them over onto the
        // baseline. Italic is a slant of 0.2: a point 100 units above the baseline moves 20 units
        // to the right, before scaling.
        tyv::glyphOutlines(g.font, g.glyph, {g.scale, 0, g.italic ? 0.2f * g.scale : 0.0f, -g.scale, g.x, g.baseline},
                           0.5f, contours);
        for (const auto& c : contours) {
            // A contour is a flat list of x and y in turn, hence the step of two.
            for (size_t k = 0; k + 1 < c.size(); k += 2) {
                // Bold thickens the outline by this amount on each side, so it widens the ink in
                // all four directions.
                ink.l = std::min(ink.l, c[k] - g.bold);
                ink.r = std::max(ink.r, c[k] + g.bold);
                ink.t = std::min(ink.t, c[k + 1] - g.bold);
                ink.b = std::max(ink.b, c[k + 1] + g.bold);
            }
        }
    }
    return ink;
}

}  // namespace

TEST(TextReference, NamesOfEveryKind) {
    EXPECT_STREQ(textHName(kTextEdgeHBox), "Text box");
    EXPECT_STREQ(textHName(kTextEdgeHLineExtents), "Line extents (advance widths)");
    EXPECT_STREQ(textHName(kTextEdgeHGlyphInk), "Glyph ink (outline edges)");
    EXPECT_STREQ(textHName(3), "");
    // The order is that of the reference values, the same one the arrays of expected edges in the
    // next test follow. Values outside the range give an empty string, not a null pointer.
    const char* tops[] = {"Text box", "Line box (ascent)", "Ascender", "Cap height", "x-height", "Glyph ink"};
    for (int32_t v = 0; v < 6; ++v) EXPECT_STREQ(textTopName(v), tops[v]);
    EXPECT_STREQ(textTopName(6), "");
    const char* bottoms[] = {"Text box", "Line box (descent)", "Descender", "Baseline", "Glyph ink"};
    for (int32_t v = 0; v < 5; ++v) EXPECT_STREQ(textBottomName(v), bottoms[v]);
    EXPECT_STREQ(textBottomName(-1), "");
}

TEST(TextReference, EveryCombinationOnSingleAndMultiLineTexts) {
    for (const char* content : {"Hxgp", "Hxgp Tall\nsecond line y"}) {
        for (int32_t mode : {kBoxPoint, kBoxFixed}) {
            Graphics g = textLayer(content, mode);
            // Moves the second baseline, so a bottom edge taken from the first line, or without
            // the extra spacing, would show.
            g.text.lineSpacingAdd = KeyTrack(7.0f);
            tyv::TextLayout L;
            ASSERT_TRUE(layoutTextClip(g.text, 0, L));
            const Box ink = inkOf(L);
            // Top references hang on the first line and bottom references on the last; in a text
            // of one line the two baselines are the same.
            const float B = L.originY + L.lines.front().baseline;
            const float last = L.originY + L.lines.back().baseline;
            // What the line height has beyond ascent and descent is split evenly above and below.
            // With a line height of 48, ascent 37 and descent 9, the line box reaches 1 pixel past
            // each.
            const float half = (L.lineHeight - L.ascenderPx - L.descenderPx) / 2;
            float lineL = 1e9f, lineR = -1e9f;
            for (const tyv::TextLine& line : L.lines) {
                lineL = std::min(lineL, line.x);
                lineR = std::max(lineR, line.x + line.width);
            }
            // The box edges are already in layer coordinates, while line and ink positions still
            // need the origin added.
            const float hl[] = {L.boxLeft, L.originX + lineL, L.originX + ink.l};
            const float hr[] = {L.boxRight, L.originX + lineR, L.originX + ink.r};
            const float tops[] = {L.boxTop,
                                  B - L.ascenderPx - half,
                                  B - L.em * L.metrics.ascender,
                                  B - L.capHeightPx,
                                  B - L.xHeightPx,
                                  L.originY + ink.t};
            const float bottoms[] = {L.boxBottom, last + L.descenderPx + half, last + L.em * L.metrics.descender,
                                     last, L.originY + ink.b};
            for (int32_t h = 0; h < 3; ++h) {
                for (int32_t t = 0; t < 6; ++t) {
                    for (int32_t b = 0; b < 5; ++b) {
                        // The text box on all sides has a test of its own, which compares it with
                        // the graphics bounds.
                        if (h == 0 && t == 0 && b == 0) continue;
                        SCOPED_TRACE(testing::Message() << content << " mode " << mode << " refs " << h << t << b);
                        Box box = referenceBox(g, {h, t, b});
                        EXPECT_NEAR(box.l, hl[h], 1e-3);
                        EXPECT_NEAR(box.r, hr[h], 1e-3);
                        EXPECT_NEAR(box.t, tops[t], 1e-3);
                        // The bottom is kept at least one pixel under the top: with a top at 30
                        // and a bottom at 12, the box ends at 31.
                        EXPECT_NEAR(box.b, std::max(bottoms[b], tops[t] + 1.0f), 1e-3);
                    }
                }
            }
        }
    }
}

TEST(TextReference, TextBoxEverywhereIsTheGraphicsBounds) {
    for (int32_t mode : {kBoxPoint, kBoxParagraph, kBoxFixed, kBoxFit}) {
        Graphics g = textLayer("Two words\nand more", mode);
        g.text.boxAnchor = mode * 2;
        float x0, y0, x1, y1;
        ASSERT_TRUE(graphicsBounds(g, 0, x0, y0, x1, y1, textLayerHooks()));
        // Default references mean the text box on every side. The comparison is exact, because
        // both calls must report the same floats.
        Box box = referenceBox(g, {});
        EXPECT_EQ(box.l, x0);
        EXPECT_EQ(box.t, y0);
        EXPECT_EQ(box.r, x1);
        EXPECT_EQ(box.b, y1);
        tyv::TextLayout L;
        ASSERT_TRUE(layoutTextClip(g.text, 0, L));
        EXPECT_EQ(x0, L.boxLeft);
        EXPECT_EQ(y1, L.boxBottom);
    }
}

TEST(TextReference, BottomAboveTopAndEmptyLinesStayOnePixelApart) {
    // Only spaces: no ink, no line width; the reference falls back and the
    // bottom never rises above the top.
    Graphics g = textLayer("   ");
    Box box = referenceBox(g, {kTextEdgeHGlyphInk, kTextEdgeTopGlyphInk, kTextEdgeBottomGlyphInk});
    tyv::TextLayout L;
    ASSERT_TRUE(layoutTextClip(g.text, 0, L));
    // Without ink the sides fall back to the text box, the top to the cap height and the bottom to
    // the baseline.
    EXPECT_EQ(box.l, L.boxLeft);
    EXPECT_EQ(box.r, std::max(L.boxRight, L.boxLeft + 1.0f));
    EXPECT_NEAR(box.t, L.originY + L.lines[0].baseline - L.capHeightPx, 1e-3);
    EXPECT_NEAR(box.b, L.originY + L.lines[0].baseline, 1e-3);
    // A text box reference on the top with the baseline of a one-line text
    // whose box top lies under it.
    Graphics low = textLayer("x");
    low.text.vAlign = 3;  // first baseline on the anchor: box top at -baseline
    Box flat = referenceBox(low, {kTextEdgeHBox, kTextEdgeTopXHeight, kTextEdgeBottomBaseline});
    EXPECT_GT(flat.b, flat.t);
}

TEST(TextReference, OtherLayersAndUnusableFontsUseThePlainBounds) {
    Graphics null;
    null.kind = kGraphicsNull;
    // A null layer has no text to refer to, so the ink references are ignored and its plain box
    // from -50 to 50 comes back.
    Box box = referenceBox(null, {kTextEdgeHGlyphInk, kTextEdgeTopGlyphInk, kTextEdgeBottomGlyphInk});
    EXPECT_EQ(box.l, -50);
    EXPECT_EQ(box.b, 50);
    Graphics shape;
    shape.kind = kGraphicsShape;
    float l, t, r, b;
    // Called directly, because referenceBox expects success and this shape has no bounds to give.
    EXPECT_FALSE(textReferenceBounds(shape, 0, {1, 1, 1}, l, t, r, b));
}

TEST(TextReference, GlyphInkIsMeasuredOncePerFrameAndSettings) {
    Graphics g = textLayer("Cached ink");
    // Ink is asked for on the sides only; one such reference is enough to cause a measurement.
    const TextReferences ink{kTextEdgeHGlyphInk, kTextEdgeTopBox, kTextEdgeBottomBox};
    const uint64_t before = glyphInkMeasurements();
    Box first = referenceBox(g, ink);
    EXPECT_EQ(glyphInkMeasurements(), before + 1);
    Box again = referenceBox(g, ink);
    EXPECT_EQ(glyphInkMeasurements(), before + 1);
    EXPECT_EQ(first.l, again.l);
    EXPECT_EQ(first.r, again.r);
    // Another size, tracking or text is another entry.
    g.text.sizeScale = KeyTrack(1.5f);
    referenceBox(g, ink);
    EXPECT_EQ(glyphInkMeasurements(), before + 2);
    g.text.text = "Other ink";
    referenceBox(g, ink);
    EXPECT_EQ(glyphInkMeasurements(), before + 3);
    // Only references that ask for ink measure it.
    referenceBox(g, {kTextEdgeHLineExtents, kTextEdgeTopCapHeight, kTextEdgeBottomBaseline});
    EXPECT_EQ(glyphInkMeasurements(), before + 3);
}

TEST(TextReference, InkCacheEmptiesPastFiveHundredTwelveEntries) {
    Graphics g = textLayer("n", kBoxPoint, 10.0f);
    const TextReferences ink{kTextEdgeHGlyphInk, kTextEdgeTopGlyphInk, kTextEdgeBottomGlyphInk};
    size_t largest = 0;
    bool emptied = false;
    // From an empty cache the 514th width is the one that empties it, so 600 are enough. Entries
    // left by earlier tests only bring that moment forward.
    for (int i = 0; i < 600; ++i) {
        // Point text does not wrap at this width and its ink stays the same, but each width still
        // counts as a new entry.
        g.text.boxW = KeyTrack(100.0f + static_cast<float>(i));
        size_t was = glyphInkCacheSize();
        referenceBox(g, ink);
        largest = std::max(largest, glyphInkCacheSize());
        if (glyphInkCacheSize() < was) {
            emptied = true;
            // The limit is tested before an entry is added, so the cache can reach 513. The next
            // new entry then clears it completely and remains as the only one.
            EXPECT_EQ(was, 513u);
            EXPECT_EQ(glyphInkCacheSize(), 1u);
        }
    }
    EXPECT_TRUE(emptied);
    EXPECT_EQ(largest, 513u);
}
