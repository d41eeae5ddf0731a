/*
 * Checks the reader that takes names, metrics and flags out of raw font bytes. The signature and
 * name table tests work on arrays made by hand, where one detail can be wrong at a time; the tests
 * of whole faces build real files from recipes and read them back. Larger sets of cases are listed
 * with a label that is printed on failure. The damage test patches the table directory of a good
 * font and expects either no face or just the affected table left out.
 */
#include "render/text/font_file.h"

#include <gtest/gtest.h>

#include "tests/render/text/font_fixtures.h"
#include "tests/support/temp_folder.h"

using namespace font_fixtures;
using test_support::TempFolder;

namespace {

// Fills up with zeros to padTo and never shortens, so four values with padTo 12 give a bare
// 12-byte header.
std::vector<uint8_t> bytesOf(std::initializer_list<int> values, size_t padTo = 0) {
    std::vector<uint8_t> out;
    for (int v : values) out.push_back(uint8_t(v));
    if (out.size() < padTo) out.resize(padTo, 0);
    return out;
}

tyv::FontFaceInfo faceOf(const std::vector<uint8_t>& font, bool expectValid = true) {
    tyv::FontFaceInfo face;
    // A wrong answer is recorded without stopping, so the face is returned either way. Callers
    // that expect a refusal ignore it.
    EXPECT_EQ(tyv::readFontFaceInfo(font.data(), font.size(), face), expectValid);
    return face;
}

// The bytes must already be in the platform's own encoding, because nameTable copies them as they
// are.
struct NameEntry {
    int platform, encoding, language, id;
    std::vector<uint8_t> bytes;
};

// A name table as the font format lays it out: header, records, then the
// strings in record order.
std::vector<uint8_t> nameTable(const std::vector<NameEntry>& entries) {
    // Six header bytes and twelve for each record. The format field in the first two bytes stays
    // 0.
    std::vector<uint8_t> t(6 + 12 * entries.size());
    putU16(t, 2, uint32_t(entries.size()));
    // Where the strings start, so it must be taken before they are appended: two entries give 6 +
    // 24 = 30.
    putU16(t, 4, uint32_t(t.size()));
    std::vector<uint8_t> strings;
    for (size_t i = 0; i < entries.size(); ++i) {
        const NameEntry& e = entries[i];
        const size_t r = 6 + 12 * i;
        putU16(t, r, e.platform);
        putU16(t, r + 2, e.encoding);
        putU16(t, r + 4, e.language);
        putU16(t, r + 6, e.id);
        putU16(t, r + 8, uint32_t(e.bytes.size()));
        // Counted from the start of the strings, not of the table, and taken before this entry's
        // bytes are added. After a three-byte "Mac" the next record gets 3.
        putU16(t, r + 10, uint32_t(strings.size()));
        strings.insert(strings.end(), e.bytes.begin(), e.bytes.end());
    }
    t.insert(t.end(), strings.begin(), strings.end());
    return t;
}

// Takes raw code units and writes them high byte first, so a test can spell surrogates, paired or
// alone.
std::vector<uint8_t> utf16(std::initializer_list<uint16_t> units) {
    std::vector<uint8_t> out;
    for (uint16_t u : units) {
        out.push_back(uint8_t(u >> 8));
        out.push_back(uint8_t(u));
    }
    return out;
}

// Puts a zero high byte before each character, which is right for ASCII text only.
std::vector<uint8_t> utf16(const std::string& ascii) {
    std::vector<uint8_t> out;
    for (unsigned char c : ascii) {
        out.push_back(0);
        out.push_back(c);
    }
    return out;
}

std::vector<uint8_t> latin(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace

TEST(FontFile, SniffAcceptsTheFourFaceTagsAndCollectionsWithFaces) {
    // A single face needs 12 bytes and a collection 16, enough for its count at byte 8 and its
    // first face offset at byte 12. In the 31-byte row the face at 20 would need bytes up to 32.
    // The collection of two passes although its second face is all zeros, so just the first face's
    // tag is examined. Rows that are no font carry zeros as fillers, which are not compared.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        bool font;
        uint32_t faceOffset;
        int32_t faceCount;
    } cases[] = {
        {"11 bytes", bytesOf({0, 1, 0, 0}, 11), false, 0, 0},
        {"TrueType", bytesOf({0, 1, 0, 0}, 12), true, 0, 1},
        {"CFF", bytesOf({'O', 'T', 'T', 'O'}, 12), true, 0, 1},
        {"Apple true", bytesOf({'t', 'r', 'u', 'e'}, 12), true, 0, 1},
        {"Type 1 wrapper", bytesOf({'t', 'y', 'p', '1'}, 12), true, 0, 1},
        {"WOFF", bytesOf({'w', 'O', 'F', 'F'}, 40), false, 0, 0},
        {"WOFF2", bytesOf({'w', 'O', 'F', '2'}, 40), false, 0, 0},
        {"version 2.0", bytesOf({0, 2, 0, 0}, 12), false, 0, 0},
        {"collection without faces", bytesOf({'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16}, 40), false, 0, 0},
        {"collection of 15 bytes", bytesOf({'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 1}, 15), false, 0, 0},
        {"collection face past the end",
         bytesOf({'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 20}, 31), false, 0, 0},
        {"collection of two faces",
         bytesOf({'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 2, 0, 0, 0, 20, 0, 0, 0, 40, 'O', 'T', 'T', 'O'}, 60), true,
         20, 2},
        {"collection whose face is no font",
         bytesOf({'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 16, 'w', 'O', 'F', 'F'}, 40), false, 0, 0},
    };
    for (const auto& c : cases) {
        // No row expects 77, so an output left unwritten for a good font shows up as a mismatch.
        uint32_t offset = 77;
        int32_t count = 77;
        EXPECT_EQ(tyv::sniffFontFile(c.bytes.data(), c.bytes.size(), offset, &count), c.font) << c.what;
        if (c.font) {
            EXPECT_EQ(offset, c.faceOffset) << c.what;
            EXPECT_EQ(count, c.faceCount) << c.what;
        }
    }
}

TEST(FontFile, NameStringsPreferWindowsUsEnglishThenOtherWindowsAndUnicodeThenMacEnglish) {
    // The rows describe four ranks: Windows US English, then other Windows languages together with
    // Unicode, then Macintosh English, then whatever is left. Within a rank the first record with
    // text wins, so German before French gives "Deutsch".
    const struct {
        const char* what;
        std::vector<NameEntry> entries;
        std::string expected;
    } cases[] = {
        {"Windows US English beats Macintosh English",
         {{1, 0, 0, 1, latin("Mac")}, {3, 1, 0x409, 1, utf16("Windows")}}, "Windows"},
        {"order does not matter between preferences",
         {{3, 1, 0x409, 1, utf16("Windows")}, {1, 0, 0, 1, latin("Mac")}}, "Windows"},
        {"Windows German beats Macintosh English", {{1, 0, 0, 1, latin("Mac")}, {3, 1, 0x407, 1, utf16("Deutsch")}},
         "Deutsch"},
        {"Unicode beats Macintosh English", {{1, 0, 0, 1, latin("Mac")}, {0, 3, 0, 1, utf16("Unicode")}}, "Unicode"},
        {"among equal preferences the first wins",
         {{3, 1, 0x407, 1, utf16("Deutsch")}, {3, 1, 0x40C, 1, utf16("Francais")}, {0, 3, 0, 1, utf16("Unicode")}},
         "Deutsch"},
        {"Macintosh English beats Macintosh French", {{1, 0, 2, 1, latin("Francais")}, {1, 0, 0, 1, latin("English")}},
         "English"},
        {"another platform is the last resort", {{2, 0, 0, 1, latin("ISO")}}, "ISO"},
        {"Macintosh French beats nothing", {{1, 0, 2, 1, latin("Francais")}}, "Francais"},
        {"other ids are ignored", {{3, 1, 0x409, 2, utf16("Bold")}}, ""},
        {"an empty string is skipped", {{3, 1, 0x409, 1, {}}, {1, 0, 0, 1, latin("Mac")}}, "Mac"},
        {"a surrogate pair is one code point", {{3, 1, 0x409, 1, utf16({0x0041, 0xD83D, 0xDE00})}},
         "A\xF0\x9F\x98\x80"},
        {"a lone high surrogate at the end is kept as it is", {{3, 1, 0x409, 1, utf16({0x0041, 0xD83D})}},
         "A\xED\xA0\xBD"},
        {"a lone low surrogate is kept as it is", {{3, 1, 0x409, 1, utf16({0xDE00, 0x0042})}}, "\xED\xB8\x80" "B"},
        {"an odd last byte is dropped", {{3, 1, 0x409, 1, {0, 'O', 0, 'K', 0}}}, "OK"},
        {"BMP text becomes UTF-8", {{3, 1, 0x409, 1, utf16({0x00C9, 0x20AC})}}, "\xC3\x89\xE2\x82\xAC"},
        {"Macintosh bytes above 127 become ?", {{1, 0, 0, 1, {'C', 'a', 'f', 0xE9}}}, "Caf?"},
    };
    for (const auto& c : cases) {
        const auto table = nameTable(c.entries);
        // Asks for id 1, the family. In the surrogate row D83D DE00 becomes 0x10000 + (0x3D << 10)
        // + 0x200 = 0x1F600, four UTF-8 bytes. A lone D83D is written as the three bytes ED A0 BD
        // instead of being replaced. Five bytes of UTF-16 hold two whole units, so the last byte
        // goes.
        EXPECT_EQ(tyv::nameTableString(table.data(), table.size(), 1), c.expected) << c.what;
    }
}

TEST(FontFile, NameRecordsOutsideTheTableAreNotRead) {
    // Takes 46 bytes: 6 for the header, 24 for two records, 12 for "Inside" and 4 for "Full".
    auto table = nameTable({{3, 1, 0x409, 1, utf16("Inside")}, {1, 0, 0, 4, latin("Full")}});
    EXPECT_EQ(tyv::nameTableString(table.data(), 5, 1), "") << "shorter than a header";
    // A record whose string runs past the table is skipped.
    putU16(table, 6 + 8, 400);
    EXPECT_EQ(tyv::nameTableString(table.data(), table.size(), 1), "");
    // Records are read only while they fit: a count of 1000 reads the two there.
    putU16(table, 2, 1000);
    EXPECT_EQ(tyv::nameTableString(table.data(), table.size(), 4), "Full");
    // A table cut inside the second record sees only the first.
    EXPECT_EQ(tyv::nameTableString(table.data(), 6 + 12 + 11, 4), "");
}

TEST(FontFile, FaceInformationComesFromTheTablesOfTheFixture) {
    TempFolder t;
    struct Case {
        const char* what;
        json change;          // merged into the default recipe
        tyv::FontFaceInfo expected;
    };
    // What the unchanged recipe gives. The hhea numbers and names come from fontRecipe, while the
    // OS/2 and post numbers are the font builder's own defaults, because the recipe leaves those
    // objects empty. Fields not set here keep the defaults of FontFaceInfo.
    tyv::FontFaceInfo plain;
    plain.valid = true;
    plain.hasHhea = true;
    plain.hheaAscender = 800;
    plain.hheaDescender = -200;
    plain.hasOs2 = true;
    plain.os2Version = 4;
    plain.typoAscender = 800;
    plain.typoDescender = -200;
    plain.winAscent = 900;
    plain.winDescent = 250;
    plain.hasPost = true;
    plain.underlinePosition = -100;
    plain.underlineThickness = 50;
    plain.family = "Fixture";
    plain.subfamily = "Regular";
    // The recipe has no record of id 4, so the full name is joined from the others, and "Regular"
    // is left off. Any other subfamily is appended, as in "Fixture Bold" below.
    plain.fullName = "Fixture";

    std::vector<Case> cases;
    cases.push_back({"plain", json::object(), plain});
    {
        // Each block starts from a copy of plain and changes just what its recipe changes.
        // push_back copies e again, so a block may go on altering it for its next case.
        auto e = plain;
        e.subfamily = "Bold";
        e.fullName = "Fixture Bold";
        cases.push_back({"full name from family and subfamily",
                         {{"names", {nameRecord(3, 1, 0x409, 1, utf16Hex("Fixture")),
                                     nameRecord(3, 1, 0x409, 2, utf16Hex("Bold"))}}},
                         e});
    }
    {
        auto e = plain;
        e.family = "Fixture Pro";
        e.subfamily = "Light Condensed";
        // Ids 16 and 17 beat 1 and 2. The word "Full" is in neither of them, so it shows that the
        // record of id 4 was used and not a joined name.
        e.fullName = "Fixture Pro Light Condensed Full";
        cases.push_back({"typographic names and the full name win",
                         {{"names", {nameRecord(3, 1, 0x409, 1, utf16Hex("Fixture")),
                                     nameRecord(3, 1, 0x409, 2, utf16Hex("Regular")),
                                     nameRecord(3, 1, 0x409, 4, utf16Hex("Fixture Pro Light Condensed Full")),
                                     nameRecord(3, 1, 0x409, 16, utf16Hex("Fixture Pro")),
                                     nameRecord(3, 1, 0x409, 17, utf16Hex("Light Condensed"))}}},
                         e});
    }
    {
        auto e = plain;
        e.family = "Windows";
        // Each id is looked up by itself: the family has a Windows record, but the subfamily has
        // just a Macintosh one, whose byte E9 becomes "?".
        e.subfamily = "?";
        e.fullName = "Windows ?";
        cases.push_back({"Windows beats Macintosh in a real font, Mac bytes above 127",
                         {{"names", {nameRecord(1, 0, 0, 1, "4d6163e9"), nameRecord(3, 1, 0x409, 1, utf16Hex("Windows")),
                                     nameRecord(1, 0, 0, 2, "e9")}}},
                         e});
        // The hex 4d6163e9 is "Mac" followed by the byte E9.
        e.family = "Mac?";
        e.subfamily = "?";
        e.fullName = "Mac? ?";
        cases.push_back({"Macintosh names alone",
                         {{"names", {nameRecord(1, 0, 0, 1, "4d6163e9"), nameRecord(1, 0, 0, 2, "e9")}}}, e});
    }
    {
        auto e = plain;
        // A font without names is still a valid face, with empty strings.
        e.family = e.subfamily = e.fullName = "";
        cases.push_back({"no names at all", {{"names", json::array()}}, e});
    }
    // Sizes from 16 to 16384 are kept and others become 1000. The values sit on both sides of each
    // limit.
    for (const auto& [upm, expected] : std::vector<std::pair<int, uint32_t>>{
             {8, 1000}, {15, 1000}, {16, 16}, {2048, 2048}, {16384, 16384}, {16385, 1000}, {20000, 1000}}) {
        auto e = plain;
        e.unitsPerEm = expected;
        cases.push_back({"units per em", {{"upm", upm}}, e});
    }
    // Weights 1 to 9 are read as hundreds, so 6 gives 600, and 10 to 1000 are kept as they are.
    // Zero and values above 1000 become 400.
    for (const auto& [weight, expected] : std::vector<std::pair<int, uint32_t>>{
             {0, 400}, {1, 100}, {6, 600}, {9, 900}, {10, 10}, {950, 950}, {1000, 1000}, {1001, 400}, {65535, 400}}) {
        auto e = plain;
        e.weightClass = expected;
        cases.push_back({"weight class", {{"os2", {{"weight", weight}}}}, e});
    }
    {
        auto e = plain;
        e.hasOs2 = false;
        e.os2Version = 0;
        e.typoAscender = e.typoDescender = 0;
        e.winAscent = e.winDescent = 0;
        // Without OS/2 the weight comes from the style bits: bold (1) gives 700, italic (2) alone
        // stays at 400.
        e.macStyle = 1;
        e.weightClass = 700;
        cases.push_back({"no OS/2, bold style bit", {{"os2", false}, {"macStyle", 1}}, e});
        e.macStyle = 2;
        e.weightClass = 400;
        cases.push_back({"no OS/2, italic style bit", {{"os2", false}, {"macStyle", 2}}, e});
    }
    {
        auto e = plain;
        e.macStyle = 1;
        // The bold bit is still reported in macStyle; it just has no say in the weight once OS/2
        // gives one.
        e.weightClass = 300;
        cases.push_back({"OS/2 weight wins over the bold bit", {{"macStyle", 1}, {"os2", {{"weight", 300}}}}, e});
    }
    {
        auto e = plain;
        e.os2Version = 1;
        // The recipe asks for a cap height of 700, but a version 1 table has no such field, so the
        // expected value stays at its default.
        cases.push_back({"OS/2 version 1 has no cap or x height", {{"os2", {{"version", 1}, {"capHeight", 700}}}}, e});
        e.os2Version = 2;
        e.capHeight = 690;
        e.xHeight = 480;
        cases.push_back({"OS/2 version 2 has them",
                         {{"os2", {{"version", 2}, {"capHeight", 690}, {"xHeight", 480}}}}, e});
    }
    {
        auto e = plain;
        // The values in this block all differ from one another, so a field read from the wrong
        // offset cannot pass unseen.
        e.fsSelection = 0x81;
        e.widthClass = 3;
        e.typoAscender = 750;
        e.typoDescender = -250;
        e.typoLineGap = 90;
        e.winAscent = 1000;
        e.winDescent = 300;
        e.strikeoutSize = 60;
        e.strikeoutPosition = 280;
        cases.push_back({"OS/2 fields",
                         {{"os2", {{"fsSelection", 0x81}, {"width", 3}, {"typoAscender", 750}, {"typoDescender", -250},
                                   {"typoLineGap", 90}, {"winAscent", 1000}, {"winDescent", 300},
                                   {"strikeoutSize", 60}, {"strikeoutPosition", 280}}}},
                         e});
    }
    {
        auto e = plain;
        // The font stores the angle as 16.16 fixed point. A half is exact there, so the value
        // comes back without rounding.
        e.italicAngle = -12.5;
        e.underlinePosition = -150;
        // A thickness of zero is reported as read, not replaced by a default.
        e.underlineThickness = 0;
        e.fixedPitch = true;
        cases.push_back({"post fields",
                         {{"post", {{"italicAngle", -12.5}, {"underlinePosition", -150}, {"underlineThickness", 0},
                                    {"fixedPitch", 1}}}},
                         e});
        // Starts over from plain, or the slanted, fixed-pitch values of the case above would carry
        // over.
        e = plain;
        e.hasPost = false;
        e.underlinePosition = e.underlineThickness = 0;
        cases.push_back({"no post", {{"post", false}}, e});
    }
    {
        auto e = plain;
        e.hheaAscender = 950;
        e.hheaDescender = -300;
        e.hheaLineGap = 67;
        cases.push_back({"hhea fields", {{"hhea", {{"ascender", 950}, {"descender", -300}, {"lineGap", 67}}}}, e});
    }
    {
        auto e = plain;
        e.isCff = true;
        cases.push_back({"CFF outlines", {{"cff", true}}, e});
        // Resets e before each flag, so each of these cases expects exactly one of CFF, kern and
        // GPOS.
        e = plain;
        e.hasKern = true;
        // The default recipe has no A or V, so the pair needs both glyphs added before it can be
        // kerned.
        cases.push_back({"kern table only", {{"glyphs", {{"A", {0, 700}}, {"V", {0, 700}}}}, {"kern", {{"A", "V", -50}}}}, e});
        e = plain;
        e.hasGpos = true;
        cases.push_back({"GPOS only",
                         {{"glyphs", {{"A", {0, 700}}, {"V", {0, 700}}}}, {"gpos", "feature kern { pos A V -50; } kern;"}},
                         e});
    }

    json recipes = json::array();
    for (size_t i = 0; i < cases.size(); ++i) {
        json recipe = fontRecipe(t.file("case" + std::to_string(i) + ".ttf"));
        // Objects merge key by key, so a change of the OS/2 weight keeps the other entries and new
        // glyphs join the old. Arrays and plain values replace what was there: a names list drops
        // the default names, and false removes a whole table object.
        recipe.merge_patch(cases[i].change);
        recipes.push_back(recipe);
    }
    // Builds all cases in one call, because each call starts a Python process. Recipe i belongs to
    // case i from here on.
    buildFonts(recipes);
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto font = test_support::readFile(recipes[i]["path"].get<std::string>());
        const tyv::FontFaceInfo got = faceOf(font);
        const tyv::FontFaceInfo& e = cases[i].expected;
        // Adds the case's label to each failure below in this round.
        SCOPED_TRACE(cases[i].what);
        EXPECT_TRUE(got.valid);
        EXPECT_EQ(got.faceCount, 1);
        EXPECT_EQ(got.unitsPerEm, e.unitsPerEm);
        EXPECT_EQ(got.macStyle, e.macStyle);
        EXPECT_EQ(got.hasHhea, e.hasHhea);
        EXPECT_EQ(got.hheaAscender, e.hheaAscender);
        EXPECT_EQ(got.hheaDescender, e.hheaDescender);
        EXPECT_EQ(got.hheaLineGap, e.hheaLineGap);
        EXPECT_EQ(got.hasOs2, e.hasOs2);
        EXPECT_EQ(got.os2Version, e.os2Version);
        EXPECT_EQ(got.weightClass, e.weightClass);
        EXPECT_EQ(got.widthClass, e.widthClass);
        EXPECT_EQ(got.fsSelection, e.fsSelection);
        EXPECT_EQ(got.typoAscender, e.typoAscender);
        EXPECT_EQ(got.typoDescender, e.typoDescender);
        EXPECT_EQ(got.typoLineGap, e.typoLineGap);
        EXPECT_EQ(got.winAscent, e.winAscent);
        EXPECT_EQ(got.winDescent, e.winDescent);
        EXPECT_EQ(got.xHeight, e.xHeight);
        EXPECT_EQ(got.capHeight, e.capHeight);
        EXPECT_EQ(got.strikeoutSize, e.strikeoutSize);
        EXPECT_EQ(got.strikeoutPosition, e.strikeoutPosition);
        EXPECT_EQ(got.hasPost, e.hasPost);
        EXPECT_DOUBLE_EQ(got.italicAngle, e.italicAngle);
        EXPECT_EQ(got.underlinePosition, e.underlinePosition);
        EXPECT_EQ(got.underlineThickness, e.underlineThickness);
        EXPECT_EQ(got.fixedPitch, e.fixedPitch);
        // No case asks for a variable font, so this compares with the default each time.
        EXPECT_EQ(got.hasFvar, e.hasFvar);
        EXPECT_EQ(got.hasGpos, e.hasGpos);
        EXPECT_EQ(got.hasKern, e.hasKern);
        EXPECT_EQ(got.isCff, e.isCff);
        EXPECT_EQ(got.family, e.family);
        EXPECT_EQ(got.subfamily, e.subfamily);
        EXPECT_EQ(got.fullName, e.fullName);
    }
}

TEST(FontFile, ACollectionGivesItsFaceCountAndItsFirstFace) {
    TempFolder t;
    json first = fontRecipe(t.file("first.ttf"));
    first["names"] = {nameRecord(3, 1, 0x409, 1, utf16Hex("First"))};
    json second = fontRecipe(t.file("second.otf"));
    // CFF outlines and another family name set the second face apart, so a reader that took it
    // instead would fail both checks below.
    second["cff"] = true;
    second["names"] = {nameRecord(3, 1, 0x409, 1, utf16Hex("Second"))};
    const std::string ttc = t.file("pair.ttc").string();
    // The third recipe refers to the files of the first two, so it stands after them in the array.
    buildFonts({first, second, {{"path", ttc}, {"collection", {first["path"], second["path"]}}}});

    auto bytes = test_support::readFile(ttc);
    tyv::FontFaceInfo face = faceOf(bytes);
    EXPECT_EQ(face.faceCount, 2);
    EXPECT_EQ(face.family, "First");
    EXPECT_FALSE(face.isCff);

    // Bytes 8 to 11 hold the number of faces. Both the full reader and the signature check must
    // now refuse the file.
    putU32(bytes, 8, 0);  // a collection header with no faces
    faceOf(bytes, false);
    uint32_t offset = 0;
    EXPECT_FALSE(tyv::sniffFontFile(bytes.data(), bytes.size(), offset));
}

TEST(FontFile, DamagedTablesAreLeftOutOrRefuseTheFace) {
    TempFolder t;
    const auto good = buildFont(fontRecipe(t.file("good.ttf")));
    // Makes sure the table is found in the undamaged font; otherwise its absence further down
    // would prove nothing.
    ASSERT_TRUE(faceOf(good).hasOs2);

    // Without a head table, or with one shorter than 54 bytes, there is no face.
    auto noHead = good;
    // Turns the tag into "heaX", so a search for "head" finds nothing while the rest of the
    // directory stays intact.
    noHead[tableRecordAt(noHead, "head") + 3] = 'X';
    faceOf(noHead, false);
    auto shortHead = good;
    // A directory record holds tag, checksum, offset and length, four bytes each, so the length is
    // at 12 and the offset at 8. The table's own bytes are untouched.
    putU32(shortHead, tableRecordAt(shortHead, "head") + 12, 53);
    faceOf(shortHead, false);
    auto headPastEnd = good;
    // An offset equal to the file size puts the whole table behind the last byte.
    putU32(headPastEnd, tableRecordAt(headPastEnd, "head") + 8, uint32_t(good.size()));
    faceOf(headPastEnd, false);

    // Optional tables that do not fit keep their defaults.
    auto shortOs2 = good;
    // One byte less than the 78 bytes of a version 0 table. The whole table is then ignored, so
    // winAscent falls from 900 to 0.
    putU32(shortOs2, tableRecordAt(shortOs2, "OS/2") + 12, 77);
    tyv::FontFaceInfo face = faceOf(shortOs2);
    EXPECT_FALSE(face.hasOs2);
    EXPECT_EQ(face.winAscent, 0u);
    auto shortHhea = good;
    // The line gap takes bytes 8 and 9 of hhea, so nine bytes cut it in half.
    putU32(shortHhea, tableRecordAt(shortHhea, "hhea") + 12, 9);
    EXPECT_FALSE(faceOf(shortHhea).hasHhea);
    auto shortPost = good;
    // The fixed-pitch field takes bytes 12 to 15 of post, so fifteen bytes cut off its end.
    putU32(shortPost, tableRecordAt(shortPost, "post") + 12, 15);
    EXPECT_FALSE(faceOf(shortPost).hasPost);
    auto os2PastEnd = good;
    // The offset is still good, but a length as large as the file must run past its end from
    // there.
    putU32(os2PastEnd, tableRecordAt(os2PastEnd, "OS/2") + 12, uint32_t(good.size()));
    EXPECT_FALSE(faceOf(os2PastEnd).hasOs2);
    // An OS/2 version 4 table cut to 89 bytes has no cap height.
    auto capCut = buildFont([&] {
        json s = fontRecipe(t.file("cap.ttf"));
        s["os2"] = {{"capHeight", 700}};
        return s;
    }());
    // Checks the value before the cut, so the zero afterwards is known to come from the shorter
    // length.
    EXPECT_EQ(faceOf(capCut).capHeight, 700);
    // The cap height takes bytes 88 and 89, so it needs a length of 90. Only this field is
    // dropped; the table itself still counts as present.
    putU32(capCut, tableRecordAt(capCut, "OS/2") + 12, 89);
    EXPECT_EQ(faceOf(capCut).capHeight, 0);
    EXPECT_TRUE(faceOf(capCut).hasOs2);

    // The directory scan stops at the first record past the end of the file.
    const size_t head = tableRecordAt(good, "head");
    // Ends halfway through the record of head, before its offset and length, so the required table
    // cannot be located.
    auto cut = std::vector<uint8_t>(good.begin(), good.begin() + head + 8);
    faceOf(cut, false);

    // Truncated files: every length down to nothing reads or refuses, never more.
    for (size_t length = 0; length < good.size(); length += 7) {
        tyv::FontFaceInfo partial;
        // Copied to a vector of exactly this length, so a memory checker can notice a read past
        // the end. No result is compared, since a prefix may be either read or refused.
        std::vector<uint8_t> prefix(good.begin(), good.begin() + length);
        tyv::readFontFaceInfo(prefix.data(), prefix.size(), partial);
    }
}
