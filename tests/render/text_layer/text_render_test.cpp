// Text layers drawn through renderGraphics, against pictures composed here
// from groups built from the glyph outlines, rectangles and bars directly.
#include "render/text_layer/text_layer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "render/text_layer/text_animators.h"
#include "render/text_layer/text_highlights.h"
#include "render/vector/outlines.h"
#include "render/vector/stroke.h"
#include "tests/render/text_layer/text_layer_fixtures.h"

using text_layer_test::textLayer;

namespace {

// The canvas centre is (180, 100). Clip and box checks below rely on both sizes being even, so
// that boxes around the centre have edges on whole pixels.
constexpr int32_t kW = 360, kH = 200;

// The position tracks are replaced with constants, so the layer's own origin lands on the canvas
// centre. A test that wants another placement overrides posX after this call.
Graphics centred(const std::string& text, int32_t mode = kBoxPoint, float size = 40.0f) {
    Graphics g = textLayer(text, mode, size);
    g.xf.posX = KeyTrack(kW / 2.0f);
    g.xf.posY = KeyTrack(kH / 2.0f);
    return g;
}

RgbaImage rendered(const Graphics& g) {
    RgbaImage out;
    // The 0 and 30 passed here are repeated in `composed`, `Scene` and the direct calls to
    // buildTextGroups. They have to stay equal, or the reference is placed by a different
    // transform than the rendered picture.
    renderGraphics(g, {}, 0, 30, kW, kH, 1.0f, out, {}, textLayerHooks());
    return out;
}

// Clamping comes first, because converting an out-of-range float to uint8_t is undefined. Adding
// 0.5 turns the truncating cast into rounding: 0.5 gives 127.5 + 0.5 = 128.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// The sample drawn over the whole canvas, the layer's own effects included.
RgbaImage composed(const GraphicsSample& sample, const Graphics& g) {
    RgbaPlane plane;
    EXPECT_TRUE(renderGraphicsSample(sample, g, {}, 0, graphicsTransformAt(g, 0, 30), {0, 0, kW, kH}, plane));
    RgbaImage out;
    out.width = kW;
    out.height = kH;
    out.pixels.resize(static_cast<size_t>(kW) * kH * 4);
    // Converts 360 x 200 x 4 = 288000 channel values one for one, so the plane must have the size
    // and channel order of the 8-bit image.
    for (size_t i = 0; i < out.pixels.size(); ++i) out.pixels[i] = toByte(plane.pixels[i]);
    return out;
}

int maxDifference(const RgbaImage& a, const RgbaImage& b) {
    // 999 is larger than any possible byte difference (255), so pictures of different sizes fail
    // whatever tolerance the caller allows. The check also keeps the loop from reading past the
    // shorter buffer.
    if (a.pixels.size() != b.pixels.size()) return 999;
    int most = 0;
    // The bytes are promoted to int before the subtraction, so a darker pixel gives a negative
    // number for abs and does not wrap around.
    for (size_t i = 0; i < a.pixels.size(); ++i) most = std::max(most, std::abs(a.pixels[i] - b.pixels[i]));
    return most;
}

int coveredPixels(const RgbaImage& image) {
    int n = 0;
    // Starts at byte 3 and steps by 4, so it looks at alpha alone. Opaque black counts as covered,
    // and so does a faint edge pixel with an alpha of 1.
    for (size_t i = 3; i < image.pixels.size(); i += 4) n += image.pixels[i] > 0;
    return n;
}

// Everything the test composes from, at the layer's placement.
struct Scene {
    // The scene owns its copy of the layer. Changing the caller's Graphics afterwards does not
    // update m, L or F, so a test must finish its settings before it builds the scene.
    Graphics g;
    Mat2D m;
    tyv::TextLayout L;
    // Maps layout coordinates to canvas pixels. m alone maps the layer's own coordinates, in which
    // a box is centred on its anchor; F first adds the layout's origin. Glyphs, lines and bars go
    // through F, while the whole text box given as plus or minus half its size goes through m.
    Mat2D F;
    explicit Scene(Graphics graphics) : g(std::move(graphics)) {
        // The order matters: the transform and the layout both read the moved-in g, not the
        // emptied parameter, and F needs the origin that layoutTextClip has just written to L.
        m = graphicsTransformAt(g, 0, 30);
        EXPECT_TRUE(layoutTextClip(g.text, 0, L));
        F = m * Mat2D::translation(L.originX, L.originY);
    }
};

// Takes the outlines by value, so callers can pass the same shape to several groups. Fields not
// set here, such as blur and evenOdd, keep their defaults.
PaintGroup solid(std::vector<Polyline> lines, const Rgba& colour, float opacity = 1.0f) {
    PaintGroup group;
    group.polylines = std::move(lines);
    group.colour0 = colour;
    group.opacity = opacity;
    return group;
}

std::vector<Polyline> rectangle(float x0, float y0, float x1, float y1, const Mat2D& through, float radius = 0) {
    std::vector<Polyline> out;
    flattenPath(makeRoundedRectPath(x0, y0, x1, y1, radius), through, 0.3f, out);
    return out;
}

// The outline of one glyph in canvas pixels, turned to a positive orientation,
// with its synthetic bold; `A` is its animated transform.
std::vector<Polyline> glyphShape(const Scene& s, size_t index, const Mat2D& A = Mat2D{}) {
    const tyv::PositionedGlyph& g = s.L.glyphs[index];
    const Mat2D FA = s.F * A;
    // Font outlines have y pointing up and the canvas has y pointing down, hence the negative
    // scale. Italic is a shear of 0.2 of the height: with a scale of 0.04, a point 500 units above
    // the baseline ends 20 pixels up and 0.2 x 0.04 x 500 = 4 pixels to the right, before FA is
    // applied.
    const Mat2D G = FA * Mat2D{g.scale, 0, g.italic ? 0.2f * g.scale : 0.0f, -g.scale, g.x, g.baseline};
    tyv::GlyphContours contours;
    tyv::glyphOutlines(g.font, g.glyph, {G.a, G.b, G.c, G.d, G.tx, G.ty}, 0.25f, contours);
    std::vector<Polyline> lines;
    double area = 0;
    for (const auto& c : contours) {
        // Contours hold x and y in turn, so fewer than 6 numbers means fewer than three points,
        // which enclose no area.
        if (c.size() < 6) continue;
        Polyline line;
        line.closed = true;
        for (size_t k = 0; k + 1 < c.size(); k += 2) line.points.push_back({c[k], c[k + 1]});
        // Shoelace sum, giving twice the signed area; the modulo joins the last point back to the
        // first. The sum runs over all contours of the glyph, so holes subtract from it and the
        // larger outer contours decide the sign.
        for (size_t k = 0; k < line.points.size(); ++k) {
            const Vec2& p = line.points[k];
            const Vec2& q = line.points[(k + 1) % line.points.size()];
            area += static_cast<double>(p.x) * q.y - static_cast<double>(p.y) * q.x;
        }
        lines.push_back(std::move(line));
    }
    if (area < 0) {
        // All contours are reversed together. Turning them one by one would give holes the same
        // direction as the outer contour, and a nonzero fill would then close them.
        for (Polyline& line : lines) std::reverse(line.points.begin(), line.points.end());
    }
    if (g.bold > 0.01f) {
        // The square root of the determinant is the length scale of the transform. It is taken
        // from FA rather than G because the bold amount is in layout units and must not be
        // multiplied by the font-unit scale again.
        const float u = std::sqrt(std::fabs(FA.a * FA.d - FA.b * FA.c));
        std::vector<Polyline> bold;
        // The stroke is centred on the outline, so twice the bold amount grows the glyph by that
        // amount on each side: 0.5 at a scale of 2 gives a stroke 2 pixels wide, 1 outside. It
        // goes to a separate vector because `lines` is still being read.
        strokePath(lines, 2 * g.bold * u, kCapRound, kJoinRound, 4, bold);
        // The stroke joins the glyph's own outlines so that both are painted as one fill. As two
        // groups, a partly transparent glyph would be painted twice where they overlap.
        lines.insert(lines.end(), bold.begin(), bold.end());
    }
    return lines;
}

// Every visible glyph as a fill of the layer's fill colour.
void addGlyphFills(const Scene& s, GraphicsSample& sample, float opacity = 1.0f) {
    const Rgba fill = s.g.text.fill.sampleAt(0);
    for (size_t i = 0; i < s.L.glyphs.size(); ++i) {
        if (s.L.glyphs[i].space) continue;
        std::vector<Polyline> shape = glyphShape(s, i);
        // One group per glyph, in layout order. Tests that count textFills rely on this, and a
        // glyph without outlines must not add an empty group.
        if (!shape.empty()) sample.textFills.push_back(solid(shape, fill, opacity));
    }
}

void expectSame(const Graphics& g, const GraphicsSample& reference, int tolerance = 1) {
    RgbaImage got = rendered(g);
    // Without this check two blank pictures would match and the test would pass with nothing
    // drawn.
    ASSERT_GT(coveredPixels(got), 0);
    // The default tolerance of 1 allows for one byte step of rounding in any channel of any pixel.
    EXPECT_LE(maxDifference(got, composed(reference, g)), tolerance);
}

}  // namespace

TEST(TextRender, BoxModesAlignmentsAndAnchorsPlaceTheGlyphs) {
    struct Case {
        int32_t mode, vAlign, anchor, alignment;
    } cases[] = {
        {kBoxPoint, 0, 4, 0},     {kBoxPoint, 3, 0, 0},     {kBoxParagraph, 0, 4, 1}, {kBoxParagraph, 2, 8, 2},
        {kBoxFixed, 1, 4, 0},     {kBoxFixed, 2, 2, 1},     {kBoxFixed, 3, 6, 2},     {kBoxFit, 1, 4, 1},
        {kBoxFit, 0, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " vAlign " << c.vAlign << " anchor " << c.anchor);
        Graphics g = centred("Grade the\nwhole frame", c.mode, 28.0f);
        // The fit case gets a smaller box than the other modes, so its 28-pixel text has to be
        // adapted to 120 x 50.
        g.text.boxW = KeyTrack(c.mode == kBoxFit ? 120.0f : 200.0f);
        g.text.boxH = KeyTrack(c.mode == kBoxFit ? 50.0f : 120.0f);
        g.text.vAlign = c.vAlign;
        g.text.boxAnchor = c.anchor;
        g.text.style.alignment = c.alignment;
        g.text.fill = RgbaTracks(0.9f, 0.5f, 0.2f, 1.0f);
        // Anchors with a remainder of 0 are on the left edge, so their box extends to the right
        // from x = 60, and a 200-wide box ends at 260. Anchors 2 and 8 are on the right edge and
        // extend left from 300 to 100. Left at the centre, x = 180, such a box would pass the side
        // of the canvas.
        if (c.anchor != 4) g.xf.posX = KeyTrack(c.anchor % 3 == 0 ? 60.0f : 300.0f);
        // The reference uses the same layoutTextClip as the renderer. What is compared is
        // therefore how glyphs are placed and filled from a layout, not the layout's own numbers.
        Scene s(g);
        GraphicsSample reference;
        addGlyphFills(s, reference);
        expectSame(g, reference);
    }
}

TEST(TextRender, BoxesPerLineBackgroundBorderAndBoxShadow) {
    for (bool perLine : {false, true}) {
        SCOPED_TRACE(perLine ? "per line" : "one box");
        // The blank middle line is there for the per-line case, where three lines must give two
        // boxes.
        Graphics g = centred("Boxed\n\nlines", kBoxPoint, 30.0f);
        TextStyle& st = g.text.style;
        st.boxPerLine = perLine;
        st.background = true;
        st.backgroundColor = {0.1f, 0.2f, 0.6f, 0.9f};
        st.paddingX = 6;
        st.paddingY = 4;
        st.borderWidth = 3;
        st.borderRadius = 5;
        st.borderColor = {0.9f, 0.9f, 0.1f, 1.0f};
        st.shadow = true;
        st.shadowColor = {0, 0, 0, 0.5f};
        st.shadowBlur = 6;
        st.shadowOffsetX = 5;
        st.shadowOffsetY = 7;
        st.opacity = 0.8f;
        // A scale other than 1 shows whether padding, radius, offsets and blur all follow the
        // layer's transform.
        g.xf.scaleX = KeyTrack(1.25f);
        g.xf.scaleY = KeyTrack(1.25f);
        Scene s(g);
        struct R {
            float x0, y0, x1, y1;
        };
        std::vector<R> rects;
        if (perLine) {
            for (const tyv::TextLine& line : s.L.lines) {
                if (line.glyphCount == 0) continue;  // the empty line has no box
                // A line's box spans its width without the hanging parts at either end, then grows
                // by the padding. Its height comes from the shared extents around the baseline, so
                // all lines get boxes of equal height whatever letters they hold.
                rects.push_back({line.x + line.hangLeft - s.L.padX, line.baseline - s.L.topExtent - s.L.padY,
                                 line.x + line.width - line.hangRight + s.L.padX,
                                 line.baseline + s.L.bottomExtent + s.L.padY});
            }
            ASSERT_EQ(rects.size(), 2u);
        } else {
            // In layout coordinates the single box starts at the origin, and its width and height
            // already include the padding.
            rects.push_back({0, 0, s.L.width, s.L.height});
        }
        GraphicsSample reference;
        PaintGroup shadow, back, border;
        // The offset is applied after F, in canvas pixels, so the layer's scale has to be
        // multiplied in by hand: 5 becomes 6.25 and 7 becomes 8.75.
        const float dx = 5 * 1.25f, dy = 7 * 1.25f;
        for (const R& r : rects) {
            for (Polyline line : rectangle(r.x0, r.y0, r.x1, r.y1, Mat2D::translation(dx, dy) * s.F, 5)) {
                shadow.polylines.push_back(line);
            }
            for (Polyline line : rectangle(r.x0, r.y0, r.x1, r.y1, s.F, 5)) back.polylines.push_back(line);
            for (Polyline line : rectangle(r.x0, r.y0, r.x1, r.y1, s.F, 5)) border.polylines.push_back(line);
            // The inner edge of the border is inset by the border width of 3, and its radius
            // shrinks by the same amount, 5 - 3 = 2, which keeps the ring equally thick around the
            // corners.
            for (Polyline line : rectangle(r.x0 + 3, r.y0 + 3, r.x1 - 3, r.y1 - 3, s.F, 2)) {
                border.polylines.push_back(line);
            }
        }
        shadow.colour0 = st.shadowColor;
        // The style's blur is halved and then scaled with the layer: 6 x 0.5 x 1.25 = 3.75.
        shadow.blur = 6 * 0.5f * 1.25f;
        shadow.opacity = 0.8f;
        back.colour0 = st.backgroundColor;
        back.opacity = 0.8f;
        border.colour0 = st.borderColor;
        border.opacity = 0.8f;
        // Both rectangles are wound the same way, so a nonzero fill would paint the whole box.
        // Even-odd leaves the inner one empty and only the ring is painted.
        border.evenOdd = true;
        // The groups are painted in this order, so the shadow must come first and the border last.
        // The style's opacity of 0.8 is applied to each group and to the glyphs, not once to the
        // finished picture.
        reference.under = {shadow, back, border};
        addGlyphFills(s, reference, 0.8f);
        expectSame(g, reference);
    }
    // A fixed box without fitting the text draws the whole text box.
    Graphics g = centred("Box", kBoxFixed, 30.0f);
    g.text.boxW = KeyTrack(150.0f);
    g.text.boxH = KeyTrack(90.0f);
    g.text.style.background = true;
    g.text.style.boxFitText = false;
    Scene s(g);
    GraphicsSample reference;
    // The 150 x 90 box is centred on the layer's origin, so it runs from -75 to 75 and -45 to 45
    // and goes through m; F would shift it by the layout's origin.
    reference.under.push_back(solid(rectangle(-75, -45, 75, 45, s.m), g.text.style.backgroundColor));
    addGlyphFills(s, reference);
    expectSame(g, reference);
}

TEST(TextRender, SyntheticBoldAndItalic) {
    Graphics plain = centred("Bold italic");
    const int plainPixels = coveredPixels(rendered(plain));
    Graphics g = plain;
    g.text.style.weight = 800;
    g.text.style.italic = true;
    Scene s(g);
    // These two checks make sure that the layout asks for synthetic bold and slant; otherwise
    // glyphShape would skip both branches and the comparison would prove less.
    ASSERT_GT(s.L.glyphs[0].bold, 0.01f);
    ASSERT_TRUE(s.L.glyphs[0].italic);
    GraphicsSample reference;
    addGlyphFills(s, reference);
    expectSame(g, reference);
    EXPECT_GT(coveredPixels(rendered(g)), plainPixels);
    // Markup bold on a regular style embolden only the tagged word.
    Graphics tagged = centred("<b>Bold</b> plain");
    Scene t(tagged);
    EXPECT_GT(t.L.glyphs[0].bold, 0.0f);
    // The last glyph belongs to "plain", outside the tag, and must have exactly zero bold.
    EXPECT_EQ(t.L.glyphs.back().bold, 0.0f);
    GraphicsSample taggedReference;
    addGlyphFills(t, taggedReference);
    expectSame(tagged, taggedReference);
}

TEST(TextRender, StrokesOverAndUnderFills) {
    for (bool over : {false, true}) {
        Graphics g = centred("Stroke");
        g.text.strokeWidth = KeyTrack(3.0f);
        g.text.stroke = RgbaTracks(1.0f, 0.0f, 0.0f, 1.0f);
        g.text.fill = RgbaTracks(0.0f, 0.0f, 1.0f, 1.0f);
        g.text.strokeOverFill = over;
        Scene s(g);
        GraphicsSample reference;
        reference.strokeOverFill = over;
        for (size_t i = 0; i < s.L.glyphs.size(); ++i) {
            std::vector<Polyline> shape = glyphShape(s, i);
            // The stroke group starts from a copy of the glyph itself and strokePath appends to
            // it, so red fills the interior too. With the stroke on top the blue fill is therefore
            // covered completely.
            std::vector<Polyline> stroked = shape;
            // The stroke width setting of 3 is the reach on one side of the outline, so the
            // centred stroke is 6 wide.
            strokePath(shape, 6.0f, kCapRound, kJoinRound, 4, stroked);
            reference.textStrokes.push_back(solid(stroked, {1, 0, 0, 1}));
            reference.textFills.push_back(solid(shape, {0, 0, 1, 1}));
        }
        expectSame(g, reference);
        // The middle of the S's top bar: blue under the stroke's inner half
        // only when the fills are on top.
        RgbaImage image = rendered(g);
        int red = 0, blue = 0;
        for (size_t p = 0; p < image.pixels.size(); p += 4) {
            // The thresholds count clearly red or clearly blue pixels; blended edge pixels fall
            // into neither count.
            red += image.pixels[p] > 200 && image.pixels[p + 2] < 50;
            blue += image.pixels[p + 2] > 200 && image.pixels[p] < 50;
        }
        if (over) {
            EXPECT_LT(blue, red);
        } else {
            EXPECT_GT(blue, 0);
        }
    }
    // A stroke that is transparent or thinner than 0.01 adds no group.
    Graphics faint = centred("x");
    faint.text.strokeWidth = KeyTrack(3.0f);
    faint.text.stroke = RgbaTracks(1, 0, 0, 0.001f);
    GraphicsSample sample;
    buildTextGroups(faint, 0, 30, Mat2D{}, sample);
    EXPECT_TRUE(sample.textStrokes.empty());
    EXPECT_EQ(sample.textFills.size(), 1u);
}

TEST(TextRender, UnderlinesAndStrikethrough) {
    struct Case {
        const char* text;
        bool underline, fromFont, strike, strikeAuto, colours;
    } cases[] = {
        {"Under line\nand more", true, false, false, true, false},
        {"Font underline", true, true, false, true, true},
        {"a <u>marked up</u> word", false, false, false, true, false},
        {"Struck\nthrough", false, false, true, true, false},
        {"Struck by hand", false, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Graphics g = centred(c.text, kBoxPoint, 30.0f);
        TextStyle& st = g.text.style;
        st.underline = c.underline;
        st.underlineFromFont = c.fromFont;
        st.underlineOffset = 4;
        st.underlineWidth = 2;
        st.underlineColorSet = c.colours;
        st.underlineColor = {1, 0, 1, 1};
        st.strikethrough = c.strike;
        st.strikethroughAuto = c.strikeAuto;
        st.strikethroughOffset = 9;
        st.strikethroughWidth = 3;
        st.strikethroughColorSet = c.colours;
        st.strikethroughColor = {0, 1, 1, 1};
        g.text.fill = RgbaTracks(0.8f, 0.7f, 0.6f, 1.0f);
        Scene s(g);
        ASSERT_TRUE(s.L.metrics.hasUnderline);
        GraphicsSample reference;
        addGlyphFills(s, reference);
        const Rgba c0 = {0.8f, 0.7f, 0.6f, 1.0f};
        // y is the middle of the bar: an underline at baseline + 4 with a thickness of 2 covers 3
        // to 5 below the baseline. Bars are appended after the glyph fills, so they are painted
        // over the letters.
        auto bar = [&](float x0, float x1, float y, float t, const Rgba& colour) {
            reference.textFills.push_back(solid(rectangle(x0, y - t / 2, x1, y + t / 2, s.F), colour));
        };
        // Font metrics measure upwards as a fraction of the em, while layout y grows downwards,
        // hence the minus: a position of -0.1 with an em of 30 puts the bar 3 below the baseline.
        const float fontY = -s.L.metrics.underlinePosition * s.L.em;
        const float fontT = s.L.metrics.underlineThickness * s.L.em;
        for (const tyv::TextLine& line : s.L.lines) {
            if (c.underline) {
                float y = c.fromFont ? line.baseline + fontY : line.baseline + 4;
                bar(line.x, line.x + line.width, y, c.fromFont ? fontT : 2, c.colours ? st.underlineColor : c0);
            } else if (std::string(c.text).find("<u>") != std::string::npos) {
                // "marked up" is glyphs 2..10; the markup underline is the font's.
                const tyv::PositionedGlyph& a = s.L.glyphs[2];
                const tyv::PositionedGlyph& b = s.L.glyphs[10];
                // Spaces have glyphs and tags do not: "a" is 0, the space 1, "marked up" 2 to 10,
                // and the next space 11. Editing the text moves these indices.
                ASSERT_TRUE(a.underline && b.underline && !s.L.glyphs[11].underline);
                bar(a.x, b.x + b.advance, line.baseline + fontY, fontT, c0);
            }
            if (c.strike) {
                // The offset counts upwards from the baseline, unlike the underline's, which
                // counts downwards. The automatic position is half the x-height above the
                // baseline, and the thickness stays 3 in both cases.
                float y = c.strikeAuto ? line.baseline - s.L.xHeightPx / 2 : line.baseline - 9;
                bar(line.x, line.x + line.width, y, 3, c.colours ? st.strikethroughColor : c0);
            }
        }
        expectSame(g, reference);
    }
}

TEST(TextRender, TextShadow) {
    for (float scale : {1.0f, 2.0f}) {
        Graphics g = centred("Shadow", kBoxPoint, 36.0f);
        g.xf.scaleX = KeyTrack(scale);
        g.xf.scaleY = KeyTrack(scale);
        g.text.style.textShadow = true;
        g.text.style.textShadowColor = {0.9f, 0.1f, 0.1f, 0.7f};
        g.text.style.textShadowBlur = 3;
        g.text.style.textShadowOffsetX = 4;
        g.text.style.textShadowOffsetY = 6;
        Scene s(g);
        GraphicsSample reference;
        addGlyphFills(s, reference);
        reference.textShadow = true;
        reference.shadowColour = g.text.style.textShadowColor;
        // Half the style's blur of 3, times the layer's scale: 1.5 at scale 1 and 3 at scale 2.
        // Offsets are scaled but not halved.
        reference.shadowBlur = 1.5f * scale;
        reference.shadowOffsetX = 4 * scale;
        reference.shadowOffsetY = 6 * scale;
        expectSame(g, reference);
        GraphicsSample built;
        // Checks the numbers directly as well, since a small error in offset or blur could stay
        // within the picture's tolerance.
        buildTextGroups(g, 0, 30, s.m, built);
        EXPECT_FLOAT_EQ(built.shadowOffsetX, 4 * scale);
        EXPECT_FLOAT_EQ(built.shadowOffsetY, 6 * scale);
        EXPECT_FLOAT_EQ(built.shadowBlur, 1.5f * scale);
    }
}

TEST(TextRender, ClippingToTheBox) {
    Graphics g = centred("Overflowing text in a small box", kBoxFixed, 40.0f);
    g.text.boxW = KeyTrack(140.0f);
    g.text.boxH = KeyTrack(60.0f);
    g.text.clip = true;
    Scene s(g);
    GraphicsSample reference;
    addGlyphFills(s, reference);
    reference.clipToBox = true;
    reference.clipOutline = rectangle(-70, -30, 70, 30, s.m);
    expectSame(g, reference);
    RgbaImage clipped = rendered(g);
    int outside = 0;
    for (int32_t y = 0; y < kH; ++y) {
        for (int32_t x = 0; x < kW; ++x) {
            // Columns 110 to 249 and rows 70 to 129, with the far edges excluded. The box's edges
            // lie on pixel boundaries, so no pixel outside may have even partial coverage.
            bool inBox = x >= kW / 2 - 70 && x < kW / 2 + 70 && y >= kH / 2 - 30 && y < kH / 2 + 30;
            if (!inBox) outside += clipped.pixels[(static_cast<size_t>(y) * kW + x) * 4 + 3] > 0;
        }
    }
    EXPECT_EQ(outside, 0);
    g.text.clip = false;
    // Shows that the text really overflows; if it fitted the box, the count of pixels outside
    // would be 0 without any clipping.
    EXPECT_GT(coveredPixels(rendered(g)), coveredPixels(clipped));
    // Point text is never clipped.
    Graphics point = centred("Point", kBoxPoint);
    point.text.clip = true;
    GraphicsSample sample;
    buildTextGroups(point, 0, 30, Mat2D{}, sample);
    EXPECT_FALSE(sample.clipToBox);
}

TEST(TextRender, FadedGlyphsAreSkippedAndAnimatedGlyphsMove) {
    Graphics g = centred("Fade away");
    TextAnimator fade;
    // One bit per animated property. All three act on the same glyphs, so the first word would
    // move and turn as well as fade.
    fade.props = (1u << kAnimOpacity) | (1u << kAnimRotation) | (1u << kAnimPosition);
    fade.opacity = KeyTrack(0.0f);
    fade.rotation = KeyTrack(20.0f);
    fade.posY = KeyTrack(-10.0f);
    TextSelector firstWord;
    firstWord.start = KeyTrack(0.0f);
    // With index units the range from 0 to 4 selects glyphs 0 to 3, the word "Fade". Zero
    // smoothness gives the range hard ends, so "away" keeps its full opacity.
    firstWord.end = KeyTrack(4.0f);
    firstWord.units = kUnitsIndex;
    firstWord.smoothness = KeyTrack(0.0f);
    fade.selectors = {firstWord};
    g.text.animators = {fade};
    g.text.style.opacity = 0.5f;
    Scene s(g);
    std::vector<AnimatedGlyph> anim = animateGlyphs(g.text, s.L, 0, 30);
    GraphicsSample reference;
    size_t visible = 0;
    for (size_t i = 0; i < s.L.glyphs.size(); ++i) {
        if (s.L.glyphs[i].space) continue;
        // The animated opacity is multiplied by the style's opacity of 0.5, and the product is
        // what the threshold below tests. Entries of `anim` run parallel to the layout's glyphs.
        const float alpha = std::clamp(anim[i].state.opacity, 0.0f, 1.0f) * 0.5f;
        if (alpha <= 0.002f) continue;
        ++visible;
        reference.textFills.push_back(solid(glyphShape(s, i, anim[i].transform), {1, 1, 1, 1}, alpha));
    }
    EXPECT_EQ(visible, 4u);  // "Fade" is gone, "away" is left
    GraphicsSample built;
    buildTextGroups(g, 0, 30, s.m, built);
    EXPECT_EQ(built.textFills.size(), visible);
    expectSame(g, reference);
    // A glyph at an alpha of 0.002 or less is skipped too.
    g.text.animators[0].opacity = KeyTrack(0.0039f);
    GraphicsSample faint;
    buildTextGroups(g, 0, 30, s.m, faint);
    EXPECT_EQ(faint.textFills.size(), visible);
    g.text.animators[0].opacity = KeyTrack(0.0041f);
    GraphicsSample shown;
    buildTextGroups(g, 0, 30, s.m, shown);
    EXPECT_EQ(shown.textFills.size(), visible + 4);
}

TEST(TextRender, HighlightsBehindAndInFront) {
    Graphics g = centred("Marked text");
    g.text.fill = RgbaTracks(0, 0, 0, 1);
    TextHighlight behind;
    TextHighlight front;
    front.front = true;
    front.color = RgbaTracks(0, 1, 0, 1);
    front.unit = kHighlightWord;
    g.text.highlights = {behind, front};
    Scene s(g);
    GraphicsSample reference;
    // The target holds pointers to the layout, the style and the sample, so `s`, `g` and
    // `reference` must all stay alive while highlights are drawn through it.
    HighlightTarget target{&s.L, &g.text.style, 0, 1, s.F, &reference};
    drawHighlight(behind, false, target);
    drawHighlight(front, true, target);
    ASSERT_EQ(reference.under.size(), 1u);
    // The word unit gives one group for "Marked" and one for "text"; the highlight behind, with
    // its default unit, covers the line with a single group.
    ASSERT_EQ(reference.over.size(), 2u);
    addGlyphFills(s, reference);
    expectSame(g, reference);
}

TEST(TextRender, GraphicsBoundsOfATextLayerIsItsTextBox) {
    Graphics g = centred("Bounds", kBoxFixed);
    g.text.boxW = KeyTrack(300.0f);
    g.text.boxH = KeyTrack(100.0f);
    // Anchor 0 puts the layer's origin at the box's top left corner, so the bounds run from 0 to
    // 300 and 0 to 100. They are in the layer's own coordinates; the position set by `centred`
    // does not enter.
    g.text.boxAnchor = 0;
    float x0, y0, x1, y1;
    ASSERT_TRUE(graphicsBounds(g, 0, x0, y0, x1, y1, textLayerHooks()));
    EXPECT_EQ(x0, 0);
    EXPECT_EQ(y0, 0);
    EXPECT_EQ(x1, 300);
    EXPECT_EQ(y1, 100);
}

TEST(TextRender, BlurredGlyphsAndMotionBlurSamples) {
    Graphics g = centred("Soft");
    g.xf.scaleX = KeyTrack(1.5f);
    g.xf.scaleY = KeyTrack(1.5f);
    TextAnimator soften;
    soften.props = 1u << kAnimBlur;
    soften.blur = KeyTrack(4.0f);
    g.text.animators = {soften};
    Scene s(g);
    GraphicsSample reference;
    addGlyphFills(s, reference);
    // Half the animator's blur times the layer's scale: 4 x 0.5 x 1.5 = 3.
    for (PaintGroup& group : reference.textFills) group.blur = 4.0f * 0.5f * 1.5f;
    expectSame(g, reference);
    GraphicsSample built;
    buildTextGroups(g, 0, 30, s.m, built);
    ASSERT_FALSE(built.textFills.empty());
    EXPECT_FLOAT_EQ(built.textFills[0].blur, 3.0f);
    // Margins grow the bounds by 3 blur + 2 around the outline.
    float left = 1e9f;
    for (const Polyline& line : built.textFills[0].polylines) {
        for (const Vec2& p : line.points) left = std::min(left, p.x);
    }
    // With a blur of 3 the margin is 3 x 3 + 2 = 11.
    EXPECT_FLOAT_EQ(built.minX, left - 11.0f);

    // Motion blur lays the text out for every sample at its own time.
    Graphics moving = centred("Move");
    // Keys at 0 and 2 move the layer from 100 to 260, so it travels 80 pixels per frame at a
    // steady rate and the samples land at different places.
    moving.xf.posX.setKey(0, 100.0f, kEaseLinear);
    moving.xf.posX.setKey(2, 260.0f, kEaseLinear);
    moving.fx.motionBlur = true;
    moving.fx.samples = 4;
    // The counter is cumulative, so only the difference across the single render is meaningful.
    // Nothing that lays out text may be added between the two readings.
    const uint64_t before = textLayoutsRun();
    RgbaImage blurred = rendered(moving);
    EXPECT_EQ(textLayoutsRun() - before, 4u);
    Graphics still = moving;
    still.fx.motionBlur = false;
    // The same frame without motion blur covers fewer pixels, because the samples spread the word
    // along its path.
    EXPECT_GT(coveredPixels(blurred), coveredPixels(rendered(still)));
}
