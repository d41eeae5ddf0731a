/*
 * Pins how a font's heights, line metrics, decoration and style values are chosen from its tables
 * and its measured outlines. The first tests run the bare rules on plain numbers; the next build
 * fixture fonts in a temp folder, load them and compare the metrics as fractions of the em; the
 * last holds real fonts against what fontTools reads. Where a value can come from several places
 * its source text is compared too, so a right number reached by the wrong rule still fails. For
 * states a loaded font cannot have, the test opens the font itself, changes its face information
 * and then resolves the metrics.
 */
#include "render/text/font_metrics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "render/text/font.h"
#include "render/text/font_cache.h"
#include "render/text/font_guard.h"
#include "tests/render/text/font_fixtures.h"
#include "tests/support/temp_folder.h"

using namespace font_fixtures;
using test_support::TempFolder;

namespace {

// A font opened the way loadFont opens it, but owned by the test, so a case
// can change its face information before the metrics are resolved.
std::unique_ptr<tyv::Font> openFont(const std::string& path) {
    // The glyph library's info points into font->bytes, so the bytes are read first and must not
    // be resized or replaced afterwards. The checks do not stop on failure, so a font is returned
    // even then. Its metrics are left unresolved: the case changes font->face and then calls
    // resolveFontMetrics.
    auto font = std::make_unique<tyv::Font>();
    font->path = path;
    EXPECT_TRUE(tyv::readFontFileBytes(path, font->bytes)) << path;
    EXPECT_TRUE(tyv::readFontFaceInfo(font->bytes.data(), font->bytes.size(), font->face)) << path;
    EXPECT_TRUE(tyv::initGlyphLibrary(font->info, font->bytes.data(), font->bytes.size())) << path;
    font->loaded = true;
    return font;
}

}  // namespace

TEST(FontMetrics, DeclaredValuesAreCheckedAgainstTheOutlines) {
    // The difference is divided by the larger of the two numbers, but by at least 1, and up to
    // 0.15 the declared value stands. 300 against 520 gives 0.42, so the outline wins; 849 against
    // 1000 gives 0.151 and loses too. For 0.5 against 0.4, dividing by 0.5 would give 0.2 and
    // override, while dividing by 1 gives 0.1 and confirms.
    const struct {
        bool hasDeclared;
        float declared;
        // A found outline of height 0 still counts as measured and overrides a declared 1000; only
        // `found` being false leaves the declared value unchecked.
        bool found;
        float measured;
        uint32_t unitsPerEm;
        float expected;
        const char* source;
    } cases[] = {
        {true, 700, true, 720, 1000, 700, "declared+outline-confirmed"},   // 20 / 720
        {true, 300, true, 520, 1000, 520, "declared+outline-OVERRIDDEN"},  // 220 / 520
        {true, 850, true, 1000, 1000, 850, "declared+outline-confirmed"},  // exactly 0.15
        {true, 849, true, 1000, 1000, 1000, "declared+outline-OVERRIDDEN"},
        {true, 1000, true, 0, 1000, 0, "declared+outline-OVERRIDDEN"},
        {true, 0.5f, true, 0.4f, 1000, 0.5f, "declared+outline-confirmed"},  // divided by at least 1
        {false, 0, true, 1450, 2048, 1450, "outline-only"},
        {true, 1400, false, 0, 2048, 1400, "declared-only"},
        {false, 0, false, 0, 2048, 0.7f * 2048, "ratio-guess"},
    };
    for (const auto& c : cases) {
        // Starts with other text, so a branch that did not set the source would show.
        std::string source = "stale";
        const float value = tyv::pickMetricSource(c.hasDeclared, c.declared, c.found, c.measured, 0.7f, c.unitsPerEm, source);
        EXPECT_FLOAT_EQ(value, c.expected) << c.declared << " " << c.measured;
        EXPECT_EQ(source, c.source) << c.declared << " " << c.measured;
    }
}

TEST(FontMetrics, SizeForHeightReferenceAndReferenceLineOffsets) {
    tyv::FontFileMetrics m;
    m.capHeight = 0.7f;
    m.xHeight = 0.5f;
    m.ascender = 0.95f;
    m.descender = 0.25f;
    m.lineAscent = 0.9f;
    m.lineDescent = 0.3f;
    // The size is divided by the metric it refers to: 30 / 0.5 = 60 for the x-height, 19 / 0.95 =
    // 20 for the ascender and 60 / (0.9 + 0.3) = 50 for the leading. The numbers 7 and -1 name no
    // reference and leave the size as it is, as kHeightEm does.
    const struct {
        int32_t reference;
        float size, expected;
    } sizes[] = {
        {kHeightEm, 46, 46}, {kHeightCap, 46, 46 / 0.7f}, {kHeightX, 30, 60}, {kHeightAscender, 19, 20},
        {kHeightLeading, 60, 50}, {7, 46, 46}, {-1, 46, 46},
    };
    for (const auto& c : sizes) EXPECT_FLOAT_EQ(tyv::sizeForHeightReference(c.size, m, c.reference), c.expected) << c.reference;
    EXPECT_NEAR(tyv::sizeForHeightReference(46, m, kHeightCap), 65.7f, 0.05f);

    // A metric of 0 or below never divides.
    tyv::FontFileMetrics flat = m;
    flat.capHeight = 0;
    flat.xHeight = -0.5f;
    // Neither value is zero on its own, but leading divides by their sum, 0.3 - 0.3 = 0, so the
    // size must come back unchanged.
    flat.lineAscent = 0.3f;
    flat.lineDescent = -0.3f;
    for (int32_t reference : {kHeightCap, kHeightX, kHeightLeading})
        EXPECT_FLOAT_EQ(tyv::sizeForHeightReference(40, flat, reference), 40) << reference;

    // Offsets are positive above the baseline. `bottom` matters for kLineEm, which is the line
    // ascent at the top (0.9 * 100 = 90) and the line descent at the bottom (-30); ascender,
    // baseline and descender give the same with either value. Line numbers 6 and -3 fall back to
    // 0, the baseline.
    const struct {
        int32_t line;
        bool bottom;
        float expected;  // at size 100
    } lines[] = {
        {kLineEm, false, 90},        {kLineEm, true, -30},         {kLineAscender, false, 95},
        {kLineAscender, true, 95},   {kLineCapHeight, false, 70},  {kLineXHeight, true, 50},
        {kLineBaseline, false, 0},   {kLineBaseline, true, 0},     {kLineDescender, false, -25},
        {kLineDescender, true, -25}, {6, false, 0},                {-3, true, 0},
    };
    for (const auto& c : lines)
        EXPECT_FLOAT_EQ(m.referenceLineOffset(c.line, 100, c.bottom), c.expected) << c.line << " " << c.bottom;
    EXPECT_FLOAT_EQ(m.referenceLineOffset(kLineBaseline, 1234, false), 0);
    EXPECT_LT(m.referenceLineOffset(kLineDescender, 12, false), 0);
}

TEST(FontMetrics, FixturesResolveByTheirOwnNumbers) {
    TempFolder t;
    struct Case {
        const char* what;
        json change;
        float upm;
        float capHeight;
        const char* capSource;
        float xHeight;
        const char* xSource;
        float lineAscent, lineDescent, lineGap;
        const char* lineSource;
        float ascender;
    };
    // The default fixture: H and E reach 700, x 500 and o 510; hhea 800 / -200;
    // OS/2 typo 800 / -200 without USE_TYPO_METRICS and no declared heights.
    const std::vector<Case> cases = {
        {"outlines only", json::object(), 1000, 700, "outline-only", 510, "outline-only", 800, 200, 0, "hhea", 800},
        {"declared cap height confirmed, x-height overridden",
         {{"glyphs", {{"H", {0, 720}}, {"x", {0, 520}}, {"o", {0, 500}}}}, {"os2", {{"capHeight", 700}, {"xHeight", 300}}}},
         1000, 700, "declared+outline-confirmed", 520, "declared+outline-OVERRIDDEN", 800, 200, 0, "hhea", 800},
        {"OS/2 version 1 with an H", {{"os2", {{"version", 1}, {"capHeight", 650}}}}, 1000, 700, "outline-only", 510,
         "outline-only", 800, 200, 0, "hhea", 800},
        {"symbol font without cap or small letters",
         {{"glyphs", {{"1", {0, 650}}, {"*", {300, 700}}}}, {"empty", json::array()}}, 1000, 700, "ratio-guess", 500,
         "ratio-guess", 800, 200, 0, "hhea", 800},
        {"declared only", {{"glyphs", {{"1", {0, 650}}}}, {"os2", {{"capHeight", 640}, {"xHeight", 420}}}}, 1000, 640,
         "declared-only", 420, "declared-only", 800, 200, 0, "hhea", 800},
        {"USE_TYPO_METRICS: line metrics from sTypo, the ascender from hhea",
         {{"hhea", {{"ascender", 900}, {"descender", -300}, {"lineGap", 40}}},
          {"os2", {{"fsSelection", 0x80}, {"typoAscender", 750}, {"typoDescender", -250}, {"typoLineGap", 90}}}},
         1000, 700, "outline-only", 510, "outline-only", 750, 250, 90, "sTypo (font sets USE_TYPO_METRICS)", 900},
        {"hhea line gap without USE_TYPO_METRICS",
         {{"hhea", {{"ascender", 900}, {"descender", -300}, {"lineGap", 40}}}, {"os2", {{"typoLineGap", 90}}}}, 1000,
         700, "outline-only", 510, "outline-only", 900, 300, 40, "hhea", 900},
        {"2048 units per em",
         {{"upm", 2048}, {"glyphs", {{"H", {0, 1434}}, {"x", {0, 1024}}}}, {"hhea", {{"ascender", 1900}, {"descender", -500}}}},
         2048, 1434, "outline-only", 1024, "outline-only", 1900, 500, 0, "hhea", 1900},
        {"CFF outlines are measured by their charstrings", {{"cff", true}}, 1000, 700, "outline-only", 510,
         "outline-only", 800, 200, 0, "hhea", 800},
    };
    json recipes = json::array();
    for (size_t i = 0; i < cases.size(); ++i) {
        json recipe = fontRecipe(t.file("m" + std::to_string(i) + (cases[i].change.contains("cff") ? ".otf" : ".ttf")));
        recipe.merge_patch(cases[i].change);
        // A merge would keep the default letters: the symbol font would still have its H and x,
        // and its heights would be measured instead of guessed.
        if (cases[i].change.contains("glyphs")) recipe["glyphs"] = cases[i].change["glyphs"];  // replaced, not merged
        recipes.push_back(recipe);
    }
    buildFonts(recipes);
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const auto font = tyv::loadFont(recipes[i]["path"].get<std::string>());
        ASSERT_TRUE(font);
        const tyv::FontFileMetrics& m = font->metrics;
        EXPECT_EQ(font->unitsPerEm, int32_t(c.upm));
        EXPECT_EQ(m.unitsPerEm, uint32_t(c.upm));
        EXPECT_FLOAT_EQ(m.capHeight, c.capHeight / c.upm);
        EXPECT_EQ(m.capHeightSource, c.capSource);
        EXPECT_FLOAT_EQ(m.xHeight, c.xHeight / c.upm);
        EXPECT_EQ(m.xHeightSource, c.xSource);
        EXPECT_FLOAT_EQ(m.lineAscent, c.lineAscent / c.upm);
        EXPECT_FLOAT_EQ(m.lineDescent, c.lineDescent / c.upm);
        EXPECT_FLOAT_EQ(m.lineGap, c.lineGap / c.upm);
        EXPECT_EQ(m.lineSource, c.lineSource);
        EXPECT_FLOAT_EQ(m.ascender, c.ascender / c.upm);
        // The descender follows the chosen line descent while the ascender stays with hhea: under
        // USE_TYPO_METRICS the fixture has descender 0.25, not hhea's 0.3, but ascender 0.9, not
        // 0.75.
        EXPECT_FLOAT_EQ(m.descender, c.lineDescent / c.upm);
        EXPECT_FLOAT_EQ(m.hheaAscender, float(recipes[i]["hhea"]["ascender"].get<int>()) / c.upm);
        EXPECT_EQ(m.family, "Fixture");
        EXPECT_EQ(m.subfamily, "Regular");
        EXPECT_EQ(m.weight, 400);
        EXPECT_FALSE(m.italic);
        EXPECT_FALSE(m.variable);
        EXPECT_FALSE(m.hasKerning);
    }
}

TEST(FontMetrics, DecorationStyleAndTableFlagsFollowTheFace) {
    TempFolder t;
    json plain = fontRecipe(t.file("plain.ttf"));
    json decorated = fontRecipe(t.file("decorated.ttf"));
    // With an em of 2000, a value divided by a fixed 1000 would come out twice as large and fail.
    decorated["upm"] = 2000;
    decorated["os2"] = {{"strikeoutSize", 100}, {"strikeoutPosition", 560}, {"weight", 7}, {"winAscent", 2100},
                        {"winDescent", 500}, {"typoAscender", 1500}, {"typoDescender", -480}};
    decorated["post"] = {{"underlinePosition", -300}, {"underlineThickness", 90}};
    json italicBit = fontRecipe(t.file("fs-italic.ttf"));
    // Three marks of an italic, one to a font, so each has to be enough alone: bit 0 of
    // fsSelection, bit 1 of macStyle (value 2) and an italic angle other than 0.
    italicBit["os2"] = {{"fsSelection", 1}};
    json macItalic = fontRecipe(t.file("mac-italic.ttf"));
    macItalic["macStyle"] = 2;
    json slanted = fontRecipe(t.file("slanted.ttf"));
    slanted["post"] = {{"italicAngle", -11}};
    json kern = fontRecipe(t.file("kern.ttf"));
    kern["kern"] = {{"H", "E", -40}};
    json gpos = fontRecipe(t.file("gpos.ttf"));
    gpos["gpos"] = "feature kern { pos H E -40; } kern;";
    buildFonts({plain, decorated, italicBit, macItalic, slanted, kern, gpos});

    const auto d = tyv::loadFont(decorated["path"]);
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->metrics.hasUnderline);
    EXPECT_FLOAT_EQ(d->metrics.underlinePosition, -300 / 2000.0f);
    EXPECT_FLOAT_EQ(d->metrics.underlineThickness, 90 / 2000.0f);
    EXPECT_TRUE(d->metrics.hasStrikeout);
    EXPECT_FLOAT_EQ(d->metrics.strikeoutThickness, 100 / 2000.0f);
    EXPECT_FLOAT_EQ(d->metrics.strikeoutPosition, 560 / 2000.0f);
    // The file holds 7; a weight on the one-digit scale is taken times 100.
    EXPECT_EQ(d->metrics.weight, 700);
    EXPECT_FLOAT_EQ(d->metrics.winAscent, 2100 / 2000.0f);
    EXPECT_FLOAT_EQ(d->metrics.winDescent, 500 / 2000.0f);
    EXPECT_FLOAT_EQ(d->metrics.typoAscender, 1500 / 2000.0f);
    EXPECT_FLOAT_EQ(d->metrics.typoDescender, -480 / 2000.0f);

    const auto p = tyv::loadFont(plain["path"]);
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->metrics.hasStrikeout);  // a strikeout size of 0
    EXPECT_TRUE(p->metrics.hasUnderline);
    EXPECT_FALSE(p->metrics.italic);
    for (const json* recipe : {&italicBit, &macItalic, &slanted}) {
        const auto f = tyv::loadFont((*recipe)["path"]);
        ASSERT_TRUE(f);
        EXPECT_TRUE(f->metrics.italic) << (*recipe)["path"];
    }
    for (const json* recipe : {&kern, &gpos}) {
        const auto f = tyv::loadFont((*recipe)["path"]);
        ASSERT_TRUE(f);
        EXPECT_TRUE(f->metrics.hasKerning) << (*recipe)["path"];
    }

    // A variable font is one whose directory lists an fvar table that fits.
    auto bytes = test_support::readFile(kern["path"].get<std::string>());
    // Only the tag of the record changes, so its offset and length still fit the file. The same
    // edit takes the kern table out of the directory, which is why hasKerning is false below.
    std::copy_n("fvar", 4, bytes.begin() + tableRecordAt(bytes, "kern"));
    test_support::writeFile(t.file("variable.ttf"), bytes);
    const auto v = tyv::loadFont(t.file("variable.ttf").string());
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->metrics.variable);
    EXPECT_FALSE(v->metrics.hasKerning);
}

// The glyph library needs hhea, so faces without it never load; the rules for
// them still decide when the face information says the table is missing.
TEST(FontMetrics, LineMetricsWithoutHheaFallBackToSTypoThenToTheLetters) {
    TempFolder t;
    json withDescender = fontRecipe(t.file("desc.ttf"));
    withDescender["glyphs"]["b"] = {0, 760};
    withDescender["glyphs"]["g"] = {-230, 500};
    json noDescender = fontRecipe(t.file("nodesc.ttf"));
    noDescender["glyphs"] = {{"H", {0, 700}}, {"x", {0, 500}}};
    json upm2048 = fontRecipe(t.file("big.ttf"));
    upm2048["upm"] = 2048;
    upm2048["glyphs"] = {{"H", {0, 1400}}};
    buildFonts({withDescender, noDescender, upm2048});

    // A real face without hhea: its information reads, the glyph library refuses it.
    auto bytes = test_support::readFile(withDescender["path"].get<std::string>());
    // The tag becomes hhex, so no table named hhea is found though its bytes are still there.
    bytes[tableRecordAt(bytes, "hhea") + 3] = 'x';
    test_support::writeFile(t.file("no-hhea.ttf"), bytes);
    tyv::FontFaceInfo face;
    ASSERT_TRUE(tyv::readFontFaceInfo(bytes.data(), bytes.size(), face));
    EXPECT_FALSE(face.hasHhea);
    EXPECT_TRUE(face.hasOs2);
    EXPECT_EQ(tyv::loadFont(t.file("no-hhea.ttf").string()), nullptr);

    auto typo = openFont(withDescender["path"]);
    typo->face.hasHhea = false;
    // A gap of 70 is set so that the 0 expected below shows it is ignored, not just absent.
    typo->face.typoLineGap = 70;
    tyv::resolveFontMetrics(*typo);
    EXPECT_EQ(typo->metrics.lineSource, "sTypo (hhea missing)");
    EXPECT_FLOAT_EQ(typo->metrics.lineAscent, 0.8f);
    EXPECT_FLOAT_EQ(typo->metrics.lineDescent, 0.2f);
    EXPECT_FLOAT_EQ(typo->metrics.ascender, 0.8f);  // the chosen ascent without hhea
    EXPECT_FLOAT_EQ(typo->metrics.lineGap, 0);      // no line gap from this rule

    auto letters = openFont(withDescender["path"]);
    // Without either table the letters' own reach decides: b at 760 and g at -230 in an em of
    // 1000.
    letters->face.hasHhea = letters->face.hasOs2 = false;
    tyv::resolveFontMetrics(*letters);
    EXPECT_EQ(letters->metrics.lineSource, "none declared");
    EXPECT_FLOAT_EQ(letters->metrics.lineAscent, 0.76f);   // the b
    EXPECT_FLOAT_EQ(letters->metrics.lineDescent, 0.23f);  // the g, deeper than the p
    EXPECT_FLOAT_EQ(letters->metrics.descender, 0.23f);
    EXPECT_FALSE(letters->metrics.hasStrikeout);

    // With only H and x in the font, the H's 700 is not taken as the ascent; the line gets fixed
    // shares of the em, 0.8 above and 0.2 below the baseline.
    auto bare = openFont(noDescender["path"]);
    bare->face.hasHhea = bare->face.hasOs2 = false;
    tyv::resolveFontMetrics(*bare);
    EXPECT_EQ(bare->metrics.lineSource, "none declared");
    EXPECT_FLOAT_EQ(bare->metrics.lineAscent, 0.8f);
    EXPECT_FLOAT_EQ(bare->metrics.lineDescent, 0.2f);

    // The shares scale with the em, so 2048 units give the same 0.8 and 0.2, while the cap height
    // is still measured, 1400 / 2048 = 0.684. The font has no small letter, so the x-height is the
    // guess.
    auto big = openFont(upm2048["path"]);
    big->face.hasHhea = big->face.hasOs2 = false;
    tyv::resolveFontMetrics(*big);
    EXPECT_FLOAT_EQ(big->metrics.lineAscent, 0.8f);
    EXPECT_FLOAT_EQ(big->metrics.lineDescent, 0.2f);
    EXPECT_FLOAT_EQ(big->metrics.capHeight, 1400 / 2048.0f);
    EXPECT_FLOAT_EQ(big->metrics.xHeight, 0.5f);
    EXPECT_EQ(big->metrics.xHeightSource, "ratio-guess");
}

TEST(FontMetrics, RealFontsAgreeWithFontTools) {
    const std::string caps = "HBDEFIKLMNOPRSTUVWXYZ", small = "acemnorsuvwxz";
    for (const std::string& path : {dejaVuSans(), dejaVuSansMono(), ibmPlexSans()}) {
        SCOPED_TRACE(path);
        const json ft = readWithFontTools(path, caps + small);
        const auto font = tyv::loadFont(path);
        ASSERT_TRUE(font);
        const tyv::FontFileMetrics& m = font->metrics;
        const float upm = ft["unitsPerEm"].get<float>();
        EXPECT_EQ(m.unitsPerEm, ft["unitsPerEm"].get<uint32_t>());
        EXPECT_EQ(font->name, ft["fullName"].get<std::string>());

        const json& os2 = ft["os2"];
        EXPECT_EQ(m.weight, os2["weight"].get<int>());
        EXPECT_FLOAT_EQ(m.typoAscender, os2["typo"][0].get<float>() / upm);
        EXPECT_FLOAT_EQ(m.typoDescender, os2["typo"][1].get<float>() / upm);
        EXPECT_FLOAT_EQ(m.winAscent, os2["win"][0].get<float>() / upm);
        EXPECT_FLOAT_EQ(m.winDescent, os2["win"][1].get<float>() / upm);
        EXPECT_FLOAT_EQ(m.strikeoutThickness, os2["strikeout"][0].get<float>() / upm);
        EXPECT_FLOAT_EQ(m.strikeoutPosition, os2["strikeout"][1].get<float>() / upm);
        EXPECT_FLOAT_EQ(m.hheaAscender, ft["hhea"][0].get<float>() / upm);
        EXPECT_FLOAT_EQ(m.hheaDescender, ft["hhea"][1].get<float>() / upm);
        EXPECT_FLOAT_EQ(m.underlinePosition, ft["post"][1].get<float>() / upm);
        EXPECT_FLOAT_EQ(m.underlineThickness, ft["post"][2].get<float>() / upm);
        EXPECT_EQ(m.italic, ft["post"][0].get<double>() != 0 || (os2["fsSelection"].get<int>() & 1));

        const bool useTypo = os2["fsSelection"].get<int>() & 0x80;
        // Both arrays hold ascender, descender and line gap in that order, so the same index works
        // for either. The file's descender is negative and the metric positive, hence the fabs
        // below.
        const json& line = useTypo ? os2["typo"] : ft["hhea"];
        EXPECT_FLOAT_EQ(m.lineAscent, line[0].get<float>() / upm);
        EXPECT_FLOAT_EQ(m.lineDescent, std::fabs(line[1].get<float>()) / upm);
        EXPECT_FLOAT_EQ(m.lineGap, line[2].get<float>() / upm);
        EXPECT_EQ(m.lineSource, useTypo ? "sTypo (font sets USE_TYPO_METRICS)" : "hhea");

        // Cap and x height: the tallest letter fontTools finds, against the
        // declared value where the table has one.
        const auto tallest = [&](const std::string& letters) {
            // Starts far below any real outline, so a font with none of the letters would give a
            // height that no metric matches. Letters missing from the bounds are skipped; element
            // 1 is the top.
            float top = -1e9f;
            for (char c : letters)
                if (ft["bounds"].contains(std::string(1, c))) top = std::max(top, ft["bounds"][std::string(1, c)][1].get<float>());
            return top;
        };
        const auto expectHeight = [&](float resolved, const std::string& source, float measured, float declared) {
            // A declared height of 0 or less counts as not declared. The calls below also pass 0
            // for OS/2 before version 2, which has no such fields.
            if (declared <= 0) {
                EXPECT_EQ(source, "outline-only");
                EXPECT_FLOAT_EQ(resolved, measured / upm);
                return;
            }
            // Works out the expected source by the rule of the first test: a difference of up to
            // 0.15 of the larger number keeps the declared value. The source text and the number
            // are both held to it.
            const bool close = std::fabs(declared - measured) / std::max({declared, measured, 1.0f}) <= 0.15f;
            EXPECT_EQ(source, close ? "declared+outline-confirmed" : "declared+outline-OVERRIDDEN");
            EXPECT_FLOAT_EQ(resolved, (close ? declared : measured) / upm);
        };
        const bool hasHeights = os2["version"].get<int>() >= 2;
        expectHeight(m.capHeight, m.capHeightSource, tallest(caps), hasHeights ? os2["capHeight"].get<float>() : 0);
        expectHeight(m.xHeight, m.xHeightSource, tallest(small), hasHeights ? os2["xHeight"].get<float>() : 0);
        const auto& tables = ft["tables"];
        const auto listed = [&](const char* tag) { return std::find(tables.begin(), tables.end(), tag) != tables.end(); };
        // The flag is expected from the table being listed, without looking for kerning pairs in
        // it.
        EXPECT_EQ(m.hasKerning, listed("GPOS") || listed("kern"));
        EXPECT_EQ(m.variable, listed("fvar"));
    }
}
