/*
 * Checks how text and a style become positioned glyphs, lines and a box. Nearly all tests call
 * layoutText with a style, a text, a wrap width and a scale, then read the result, in which a line
 * is a range of indexes into the shared glyph list. A monospaced font makes widths predictable, so
 * expected positions are written as numbers of characters. Text transforms, hanging punctuation
 * and glyph outlines are also tested directly, without a layout. The fallback test builds its own
 * small fonts and changes the process's default font, which it puts back at the end.
 */
#include "render/text/text_layout.h"

#include <gtest/gtest.h>

#include <cmath>

#include "render/text/font_cache.h"
#include "tests/render/text/font_fixtures.h"
#include "tests/support/temp_folder.h"

using namespace font_fixtures;
using namespace tyv;

namespace {

// DejaVu Sans Mono: every advance is 1233 of 2048 units, so widths count characters.
constexpr float kEm = 20.0f;
// About 12.04 at this size, before the layout's scale is applied.
const float kMonoAdvance = 1233.0f / 2048.0f * kEm;

// Kerning and quote replacement are off, so that advances stay equal and code points come back as
// written. Tests that need either switch it on themselves.
TextStyle monoStyle() {
    TextStyle style;
    style.font = dejaVuSansMono();
    style.size = kEm;
    style.kerning = false;
    style.smartQuotes = false;
    return style;
}

std::vector<std::string> lineTexts(const TextLayout& layout) {
    std::vector<std::string> out;
    for (const TextLine& line : layout.lines) {
        std::string text;
        // A line owns glyphs from firstGlyph up to, but not including, firstGlyph + glyphCount.
        for (int32_t g = line.firstGlyph; g < line.firstGlyph + line.glyphCount; ++g) {
            const int32_t cp = layout.glyphs[g].codePoint;
            // The no-break space gets its own sign, so that it can be told from a normal space and
            // from other characters outside ASCII.
            text += cp == 0xA0 ? '~' : (cp < 0x80 ? static_cast<char>(cp) : '?');
        }
        out.push_back(text);
    }
    return out;
}

// Width of n monospaced characters, as a wrap width with half a character to spare.
float columns(float n) { return n * kMonoAdvance + kMonoAdvance * 0.5f; }

}  // namespace

TEST(TextLayout, BreaksAtSpacesOnly) {
    struct Case {
        std::string text;
        // Counted in characters; the helper adds half of one. A value of 7 allows 7.5 advances, so
        // seven characters fit and an eighth does not, whatever the rounding.
        float columns;
        std::vector<std::string> lines;
    } cases[] = {
        {"aaa bbb ccc", 7, {"aaa bbb", "ccc"}},
        {"aaa bbb ccc", 11, {"aaa bbb ccc"}},
        {"averyveryverylongword ab", 5, {"averyveryverylongword", "ab"}},
        {"ab averyveryverylongword", 5, {"ab", "averyveryverylongword"}},
        {"aaa   bbb", 20, {"aaa   bbb"}},
        {"aaa   bbb", 4, {"aaa", "bbb"}},
        {"  lead", 20, {"lead"}},  // wrapped lines lose leading spaces
        {"aaa&nbsp;bbb ccc", 8, {"aaa~bbb", "ccc"}},
        {"aaa\tbbb ccc", 8, {"aaa\tbbb", "ccc"}},
        {"one\ntwo", 20, {"one", "two"}},
        {"one\n", 20, {"one", ""}},
        {"one   ", 20, {"one"}},
        {"", 20, {""}},
        {"\n\n", 20, {"", "", ""}},
    };
    for (const Case& c : cases) {
        // Spaces at a break disappear whatever their number, while the same spaces inside a line
        // are kept. A word longer than the width stays whole and runs over, and a trailing newline
        // adds an empty line.
        const TextLayout layout = layoutText(monoStyle(), c.text, columns(c.columns), 1.0f);
        ASSERT_TRUE(layout.ok);
        EXPECT_EQ(lineTexts(layout), c.lines) << c.text;
    }
}

TEST(TextLayout, FirstIndentAndNoWrap) {
    TextStyle style = monoStyle();
    // The first line has 7.5 - 2 = 5.5 advances left, too few for the seven characters of "aaa
    // bbb". The second paragraph has the full 7.5 and stays on one line.
    style.firstLineIndent = 2 * kMonoAdvance;
    // The indent narrows the first line of the whole text only.
    TextLayout layout = layoutText(style, "aaa bbb\naaa bbb", columns(7), 1.0f);
    EXPECT_EQ(lineTexts(layout), (std::vector<std::string>{"aaa", "bbb", "aaa bbb"}));
    EXPECT_NEAR(layout.lines[0].x, 2 * kMonoAdvance, 1e-3);
    EXPECT_NEAR(layout.lines[2].x, 0.0f, 1e-3);
    style.alignment = 1;  // centred: no indent
    layout = layoutText(style, "aaa bbb\naaa bbb", columns(7), 1.0f);
    EXPECT_EQ(lineTexts(layout), (std::vector<std::string>{"aaa bbb", "aaa bbb"}));

    style = monoStyle();
    style.noWrap = true;
    layout = layoutText(style, "aaa bbb ccc  ", columns(3), 1.0f);
    EXPECT_EQ(lineTexts(layout), (std::vector<std::string>{"aaa bbb ccc"}));
    // Eleven characters: the two trailing spaces are not counted, and the content may be wider
    // than the wrap width of 3.5 advances.
    EXPECT_NEAR(layout.contentWidth, 11 * kMonoAdvance, 1e-3);
    layout = layoutText(style, "  a  ", columns(3), 1.0f);
    EXPECT_EQ(lineTexts(layout), (std::vector<std::string>{"  a"}));  // leading spaces stay
}

TEST(TextLayout, BoxRecordAndEmptyText) {
    TextStyle style = monoStyle();
    style.paddingX = 5;
    style.paddingY = 3;
    // The scale of 2 applies to size and padding alike: the em becomes 40, the side padding 10,
    // and top and bottom padding together 2 * 3 * 2 = 12.
    const TextLayout empty = layoutText(style, "", 400, 2.0f);
    ASSERT_TRUE(empty.ok);
    // Empty text still produces one line, which gives the box its height.
    ASSERT_EQ(empty.lines.size(), 1u);
    EXPECT_EQ(empty.wordCount, 0);
    EXPECT_NEAR(empty.em, 2 * kEm, 1e-4);
    EXPECT_NEAR(empty.padX, 10, 1e-5);
    EXPECT_NEAR(empty.height, empty.topExtent + empty.bottomExtent + 12, 1e-4);
    // The metrics are fractions of the em, so they are multiplied by the scaled size.
    EXPECT_NEAR(empty.topExtent, empty.metrics.lineAscent * 2 * kEm, 1e-3);
    EXPECT_NEAR(empty.bottomExtent, empty.metrics.lineDescent * 2 * kEm, 1e-3);

    // A word wider than the wrap width sets the content width.
    const TextLayout wide = layoutText(style, "abcdefghij", 10 + columns(4), 1.0f);
    EXPECT_NEAR(wide.contentWidth, 10 * kMonoAdvance, 1e-3);
    EXPECT_NEAR(wide.width, 10 + 10 * kMonoAdvance, 1e-3);
    // Without box fit the box keeps the wrap width.
    style.boxFitText = false;
    const TextLayout fixed = layoutText(style, "ab", 10 + 200, 1.0f);
    // The box is as wide as allowed, 210, less 10 of padding, although the text needs only two
    // characters.
    EXPECT_NEAR(fixed.contentWidth, 200, 1e-3);
    style.leading = 30;
    const TextLayout lead = layoutText(style, "a\nb\nc", 400, 1.0f);
    // Two steps of 30: leading is the distance between baselines, not an addition to the font's
    // own line height.
    EXPECT_NEAR(lead.lines[2].baseline - lead.lines[0].baseline, 60, 1e-3);
    EXPECT_NEAR(lead.height, 60 + lead.topExtent + lead.bottomExtent + 6, 1e-3);
    // Newlines count in charIndex although they have no glyph: a, b and c are characters 0, 2 and
    // 4.
    EXPECT_EQ(lead.glyphs.back().charIndex, 4);  // one extra step after each line
}

TEST(TextLayout, AlignmentJustificationAndBalancing) {
    TextStyle style = monoStyle();
    // Keeps the box at the wrap width, so that offsets are measured against a known width and not
    // against the longest line.
    style.boxFitText = false;
    const float wrap = columns(9);
    const char* text = "aa bb cc dd ee";  // "aa bb cc" / "dd ee"
    struct Case {
        int alignment;
        // The second line is 5 advances wide in a box of 9.5, so it starts at 2.25 advances when
        // centred (1) and at 4.5 when aligned right (2).
        float secondLineX;
    } cases[] = {{0, 0}, {1, (wrap - 5 * kMonoAdvance) / 2}, {2, wrap - 5 * kMonoAdvance}};
    for (const Case& c : cases) {
        style.alignment = c.alignment;
        const TextLayout layout = layoutText(style, text, wrap, 1.0f);
        ASSERT_EQ(layout.lines.size(), 2u);
        EXPECT_NEAR(layout.lines[1].x, c.secondLineX, 1e-3) << c.alignment;
    }
    style.alignment = 3;
    TextLayout justified = layoutText(style, "aa bb cc dd ee\nlast line", wrap, 1.0f);
    ASSERT_EQ(lineTexts(justified), (std::vector<std::string>{"aa bb cc", "dd ee", "last line"}));
    // The line lacks 1.5 advances, split over its two spaces. The second word therefore moves by
    // 0.75 and the third by the full 1.5.
    const float slack = wrap - 8 * kMonoAdvance;
    EXPECT_NEAR(justified.lines[0].width, wrap, 1e-3);
    EXPECT_NEAR(justified.glyphs[3].x, 3 * kMonoAdvance + slack / 2, 1e-3);  // after one space
    EXPECT_NEAR(justified.glyphs[6].x, 6 * kMonoAdvance + slack, 1e-3);
    EXPECT_NEAR(justified.lines[1].width, 5 * kMonoAdvance, 1e-3);  // paragraph end
    // This line does wrap, but it has no space to stretch, so it keeps its natural width.
    TextLayout noSpaces = layoutText(style, "abcdefgh abcdefghijk", wrap, 1.0f);
    EXPECT_NEAR(noSpaces.lines[0].width, 8 * kMonoAdvance, 1e-3);

    // Balancing shortens the first line without adding one.
    style = monoStyle();
    TextLayout plain = layoutText(style, "aaaa bbbb cccc dddd e", columns(19), 1.0f);
    EXPECT_EQ(lineTexts(plain), (std::vector<std::string>{"aaaa bbbb cccc dddd", "e"}));
    style.balance = true;
    TextLayout balanced = layoutText(style, "aaaa bbbb cccc dddd e", columns(19), 1.0f);
    // Eleven characters is the narrowest width that still gives two lines; breaking after "cccc"
    // instead would need 14.
    EXPECT_EQ(lineTexts(balanced), (std::vector<std::string>{"aaaa bbbb", "cccc dddd e"}));
    EXPECT_NEAR(balanced.contentWidth, 11 * kMonoAdvance, 1e-3);
}

TEST(TextLayout, OpticalMarginsHangPunctuation) {
    TextStyle style = monoStyle();
    style.opticalMargin = true;
    // Three lines, each for one case: punctuation at both ends, a lone character, and punctuation
    // at the start only.
    const TextLayout layout = layoutText(style, "\"ab,\n-\n.x", 400, 1.0f);
    EXPECT_NEAR(layout.lines[0].hangLeft, 0.5f * kMonoAdvance, 1e-3);
    EXPECT_NEAR(layout.lines[0].hangRight, 0.7f * kMonoAdvance, 1e-3);
    // A negative x puts the hanging part of the quote outside the left edge.
    EXPECT_NEAR(layout.lines[0].x, -0.5f * kMonoAdvance, 1e-3);
    EXPECT_NEAR(layout.lines[1].hangLeft, 0.5f * kMonoAdvance, 1e-3);
    EXPECT_EQ(layout.lines[1].hangRight, 0.0f);  // one character hangs on the left only
    EXPECT_NEAR(layout.lines[2].hangLeft, 0.7f * kMonoAdvance, 1e-3);
    // The hanging parts do not count towards the width: the four characters of the first line lose
    // 0.5 and 0.7.
    EXPECT_NEAR(layout.contentWidth, (4 - 1.2f) * kMonoAdvance, 1e-3);
    struct Case {
        uint32_t cp;
        float fraction;
    } fractions[] = {{0x22, 0.5f}, {0x27, 0.5f}, {0x2D, 0.5f}, {0x2013, 0.5f}, {0x2018, 0.5f}, {0x2019, 0.5f},
                     {0x201C, 0.5f}, {0x201D, 0.5f}, {0x2022, 0.5f}, {0x2C, 0.7f}, {0x2E, 0.7f}, {0x2014, 0.3f},
                     {'a', 0.0f}, {0x3002, 0.0f}};
    for (const Case& c : fractions) EXPECT_EQ(hangFraction(c.cp), c.fraction) << c.cp;
}

TEST(TextLayout, TextTransformsAndSmartQuotes) {
    struct Case {
        // 1 is upper case, 2 lower case, 3 capitals at word starts, 0 no change.
        int transform;
        // Each character maps to one character, so 0xDF, whose capital form is two letters, stays.
        // 0xF7 and 0xD7 are signs lying among the letters. From 0x100 on capitals are even in some
        // stretches (0x100) and odd in others (0x139), so one parity rule would not do. For
        // transform 3 a space or hyphen starts a new word, while an underscore or digit does not.
        std::vector<uint32_t> in, out;
    } cases[] = {
        {1, {'a', 'z', 0xE0, 0xF7, 0xFE, 0xFF, 0xDF, 0x131}, {'A', 'Z', 0xC0, 0xF7, 0xDE, 0x178, 0xDF, 0x131}},
        {1, {0x101, 0x100, 0x13A, 0x139, 0x148, 0x17A, 0x138, 0x149, 0x17F}, {0x100, 0x100, 0x139, 0x139, 0x147, 0x179, 0x138, 0x149, 0x17F}},
        {1, {0x3B1, 0x3C2, 0x3C9, 0x430, 0x44F, 0x450, 0x45F}, {0x391, 0x3C2, 0x3A9, 0x410, 0x42F, 0x400, 0x40F}},
        {2, {'A', 0xC0, 0xD7, 0xDE, 0x391, 0x3A9, 0x410, 0x400, 0x40F}, {'a', 0xE0, 0xD7, 0xFE, 0x3B1, 0x3C9, 0x430, 0x450, 0x45F}},
        {2, {0x100, 0x101, 0x139, 0x147, 0x179, 0x17D, 0x178, 0x130, 0x138, 0x149, 0x17F}, {0x101, 0x101, 0x13A, 0x148, 0x17A, 0x17E, 0xFF, 0x130, 0x138, 0x149, 0x17F}},
        {3, {'a', 'b', ' ', 'c', '_', 'd', '-', 'e', ' ', '9', 'f', ' ', 0xE9, 'x'}, {'A', 'b', ' ', 'C', '_', 'd', '-', 'E', ' ', '9', 'f', ' ', 0xC9, 'x'}},
        {0, {'a', 0xE9}, {'a', 0xE9}},
    };
    for (const Case& c : cases) {
        std::vector<StyledChar> chars;
        for (uint32_t cp : c.in) chars.push_back({cp, 0, -1});
        applyTextTransform(chars, c.transform);
        std::vector<uint32_t> got;
        for (const StyledChar& ch : chars) got.push_back(ch.codePoint);
        EXPECT_EQ(got, c.out) << c.transform;
    }
    TextStyle style = monoStyle();
    style.textTransform = 1;
    style.smartQuotes = true;
    // Goes through the whole layout to show that both steps take effect together. The two straight
    // quotes are the same character, and their position decides which becomes the opening one.
    const TextLayout layout = layoutText(style, "\"hi\"", 400, 1.0f);
    ASSERT_EQ(layout.glyphs.size(), 4u);
    EXPECT_EQ(layout.glyphs[0].codePoint, 0x201C);
    EXPECT_EQ(layout.glyphs[1].codePoint, 'H');
    EXPECT_EQ(layout.glyphs[3].codePoint, 0x201D);
}

TEST(TextLayout, FallbackFontMissingGlyphBoldItalicAndKerning) {
    test_support::TempFolder t;
    json kern = fontRecipe(t.file("kern.ttf"));
    // The fixture has 1000 units to the em, so at size 100 this pair moves by -4.
    kern["kern"] = {{"H", "E", -40}};
    json gpos = fontRecipe(t.file("gpos.ttf"));
    gpos["gpos"] = "feature kern { pos H E -40; } kern;";
    buildFonts({kern, gpos});
    // The default font is shared by the whole process, so the old one is kept and set again at the
    // end.
    const std::string previousDefault = defaultFontPath();
    setDefaultFontPath(dejaVuSans());

    TextStyle style;
    style.font = kern["path"];
    style.size = 100;
    style.smartQuotes = false;
    // H and E come from the fixture; A only DejaVu has; U+10FFFD no font has.
    TextLayout layout = layoutText(style, "HEA\xF4\x8F\xBF\xBD", 10000, 1.0f);
    ASSERT_TRUE(layout.ok);
    ASSERT_EQ(layout.glyphs.size(), 4u);
    const Font* fixture = layout.glyphs[0].font;
    EXPECT_EQ(fixture->path, kern["path"].get<std::string>());
    EXPECT_NE(layout.glyphs[2].font, fixture);
    EXPECT_NE(layout.glyphs[2].glyph, 0);
    // When no font has the character, the style's own font supplies glyph 0 and not the fallback.
    EXPECT_EQ(layout.glyphs[3].font, fixture);
    EXPECT_EQ(layout.glyphs[3].glyph, 0);
    EXPECT_NEAR(layout.glyphs[0].advance, 60.0f - 4.0f, 1e-3);  // kern pair H E
    EXPECT_NEAR(layout.glyphs[1].advance, 60.0f, 1e-3);          // E then a glyph of another font
    EXPECT_NEAR(layout.glyphs[0].scale, 0.1f, 1e-6);
    // Each glyph is scaled by its own font's units, 2048 here against 1000 for the fixture.
    EXPECT_NEAR(layout.glyphs[2].scale, 100.0f / 2048.0f, 1e-6);

    style.font = gpos["path"];
    layout = layoutText(style, "HE", 10000, 1.0f);
    // The same pair value taken from the GPOS table must give the same advance as the kern table
    // did.
    EXPECT_NEAR(layout.glyphs[0].advance, 56.0f, 1e-3);
    style.kerning = false;
    layout = layoutText(style, "HE", 10000, 1.0f);
    EXPECT_NEAR(layout.glyphs[0].advance, 60.0f, 1e-3);

    // Synthetic bold and italic against a regular face of weight 400.
    style.font = kern["path"];
    layout = layoutText(style, "H<b>H</b><i>H</i>", 10000, 1.0f);
    // The tag asks for 300 steps more than the face has. At size 100 that makes 2.4, and the
    // advance grows by 1.2 times as much, to 62.88.
    const float bold = 300 * 100.0f / 100.0f * 0.008f;
    EXPECT_EQ(layout.glyphs[0].bold, 0.0f);
    EXPECT_NEAR(layout.glyphs[1].bold, bold, 1e-5);
    EXPECT_NEAR(layout.glyphs[1].advance, 60.0f + 1.2f * bold, 1e-4);
    EXPECT_FALSE(layout.glyphs[1].italic);
    EXPECT_TRUE(layout.glyphs[2].italic);
    // 1000 is 600 steps above the face, which the limit cuts to 500, giving 4.0.
    style.weight = 1000;
    layout = layoutText(style, "H", 10000, 1.0f);
    EXPECT_NEAR(layout.glyphs[0].bold, 500 * 0.008f, 1e-5);  // at most 500 weight steps
    setDefaultFontPath(previousDefault);
}

TEST(TextLayout, GlyphOutlineStepCounts) {
    const std::shared_ptr<Font> font = resolveFont(dejaVuSans());
    ASSERT_TRUE(font);
    const int32_t glyph = glyphIndexOf(font.get(), 'O');
    ASSERT_NE(glyph, 0);
    EXPECT_EQ(glyphIndexOf(nullptr, 'O'), 0);
    stbtt_vertex* vertices = nullptr;
    // The library allocates the vertices, so they must be freed with stbtt_FreeShape. That happens
    // before the next ASSERT, which could leave the test early.
    const int count = stbtt_GetGlyphShape(&font->info, glyph, &vertices);
    int moves = 0, lines = 0, curves = 0;
    for (int v = 0; v < count; ++v) {
        moves += vertices[v].type == STBTT_vmove;
        lines += vertices[v].type == STBTT_vline;
        curves += vertices[v].type == STBTT_vcurve;
    }
    stbtt_FreeShape(&font->info, vertices);
    // Without a curve the coarse and fine counts would be equal and the test would prove nothing.
    ASSERT_GT(curves, 0);
    auto points = [](const GlyphContours& contours) {
        size_t n = 0;
        // A contour is a flat list of x and y values, two for each point.
        for (const auto& c : contours) n += c.size() / 2;
        return n;
    };
    GlyphContours coarse, fine, none;
    // A huge tolerance leaves one step per curve, so every move, line and curve adds exactly one
    // point.
    glyphOutlines(font.get(), glyph, {}, 1e9f, coarse);
    glyphOutlines(font.get(), glyph, {}, 0.0f, fine);  // raised to 0.05: 32 steps in font units
    EXPECT_EQ(coarse.size(), static_cast<size_t>(moves));
    EXPECT_EQ(points(coarse), static_cast<size_t>(moves + lines + curves));
    EXPECT_EQ(points(fine), static_cast<size_t>(moves + lines + 32 * curves));
    glyphOutlines(font.get(), 0, {}, 0.1f, none);
    // Glyph 0 and a null font both leave the output as it was.
    glyphOutlines(nullptr, glyph, {}, 0.1f, none);
    EXPECT_TRUE(none.empty());
    // The matrix moves every point: a pure translation shifts the first point.
    GlyphContours moved;
    // Uses the same tolerance as the coarse outline, so that the points correspond one to one.
    glyphOutlines(font.get(), glyph, {1, 0, 0, 1, 100, -50}, 1e9f, moved);
    EXPECT_FLOAT_EQ(moved[0][0], coarse[0][0] + 100);
    EXPECT_FLOAT_EQ(moved[0][1], coarse[0][1] - 50);
}

TEST(TextLayout, NoFontAtAllIsNotOk) {
    // "No font" needs a machine without fonts; the cache test covers that in a
    // child. Here: a layout moved in keeps the placement of the target.
    TextLayout target;
    target.originX = 7;
    target.boxRight = 3;
    TextLayout source = layoutText(monoStyle(), "ab", 100, 1.0f);
    // The assignment takes over text and glyphs but not originX and boxRight; a plain member by
    // member move would replace those with the source's values.
    target = std::move(source);
    EXPECT_TRUE(target.ok);
    EXPECT_EQ(target.originX, 7);
    EXPECT_EQ(target.boxRight, 3);
    EXPECT_EQ(target.glyphs.size(), 2u);
}
