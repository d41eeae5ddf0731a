/*
 * Settles which font bytes may reach the glyph library, mostly by breaking one thing at a time in
 * a font that passes. Real and generated fonts are first shown to be accepted; a damage case then
 * copies such a font, patches it through the byte helpers and expects a refusal, for the table
 * cases also from loadFont on a written file. The helpers before the tests follow the font's own
 * offsets to the field to patch, so they need a font that is intact along that path. The last test
 * covers the earlier step of reading the file.
 */
#include "render/text/font_guard.h"

#include <gtest/gtest.h>

#include "render/text/system_fonts.h"
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "render/text/font_cache.h"
#include "render/text/font_file.h"
#include "tests/render/text/font_fixtures.h"
#include "tests/support/temp_folder.h"

using namespace font_fixtures;
using test_support::TempFolder;
namespace fs = std::filesystem;

namespace {

bool glyphLibraryAccepts(const std::vector<uint8_t>& bytes) {
    stbtt_fontinfo info;
    return tyv::initGlyphLibrary(info, bytes.data(), bytes.size());
}

bool directoryFits(const std::vector<uint8_t>& bytes) {
    uint32_t face = 0;
    return tyv::sniffFontFile(bytes.data(), bytes.size(), face) && tyv::fontDirectoryFits(bytes.data(), bytes.size(), face);
}

// The cmap subtable the glyph library reads (the last Unicode record).
size_t cmapSubtable(const std::vector<uint8_t>& font) {
    const uint32_t cmap = tableOffset(font, "cmap");
    const uint32_t records = getU16(font, cmap + 2);
    size_t chosen = 0;
    // A record is 8 bytes: platform, encoding, then a 32-bit offset counted from the start of
    // cmap. Platform 0 (Unicode) or 3 (Windows) matches whatever the encoding, and a later match
    // replaces an earlier one. Without a match the result stays 0.
    for (uint32_t i = 0; i < records; ++i) {
        const size_t r = cmap + 4 + 8 * i;
        if (getU16(font, r) == 0 || getU16(font, r) == 3) chosen = cmap + getU32(font, r + 4);
    }
    return chosen;
}

// The first lookup subtable of the fixture's GPOS (a pair adjustment).
size_t gposPairSubtable(const std::vector<uint8_t>& font) {
    const uint32_t gpos = tableOffset(font, "GPOS");
    // Each offset counts from the structure that holds it, not from the start of the file: the
    // lookup list from GPOS, the lookup from the list, the subtable from the lookup.
    const size_t list = gpos + getU16(font, gpos + 8);
    const size_t lookup = list + getU16(font, list + 2);
    return lookup + getU16(font, lookup + 6);
}

// The CFF table's top DICT INDEX data start and the charstrings INDEX.
size_t cffIndexAfter(const std::vector<uint8_t>& font, size_t at) {
    // Gives the position just past the INDEX at `at`. An empty INDEX is its 2-byte count alone;
    // otherwise come the count, one byte for the offset size, count + 1 offsets and the data.
    // Offsets start at 1, hence the - 1: with count 1, offset size 1 and offsets 1 and 8, the
    // result is at + 3 + 2 + 8 - 1 = at + 12.
    const uint32_t count = getU16(font, at);
    if (count == 0) return at + 2;
    const uint32_t offSize = font.at(at + 2);
    uint32_t last = 0;
    for (uint32_t b = 0; b < offSize; ++b) last = last << 8 | font.at(at + 3 + count * offSize + b);
    return at + 3 + (count + 1) * offSize + last - 1;
}

// Where glyph g's outline data begins in the file, and how long it is.
std::pair<size_t, size_t> glyphData(const std::vector<uint8_t>& font, uint32_t g) {
    const size_t loca = tableOffset(font, "loca"), glyf = tableOffset(font, "glyf");
    const bool longOffsets = getU16(font, tableOffset(font, "head") + 50) == 1;
    // Short loca entries hold half the offset, so a stored 16 means byte 32 of glyf. The length is
    // the gap to the next entry, which works for the last glyph because loca has one entry more
    // than there are glyphs.
    const auto entry = [&](uint32_t i) -> size_t {
        return longOffsets ? getU32(font, loca + 4 * i) : 2 * size_t(getU16(font, loca + 2 * i));
    };
    return {glyf + entry(g), entry(g + 1) - entry(g)};
}

// The first glyph with data whose contour count says `composite` or not.
size_t firstGlyph(const std::vector<uint8_t>& font, bool composite) {
    const uint32_t glyphs = getU16(font, tableOffset(font, "maxp") + 4);
    for (uint32_t g = 0; g < glyphs; ++g) {
        const auto [at, length] = glyphData(font, g);
        // A contour count of -1, read unsigned as 0xFFFF, marks a composite. The length is tested
        // first because a glyph without an outline, such as the space, has no contour count of its
        // own: its position is where the next glyph begins.
        if (length > 0 && (getU16(font, at) == 0xFFFF) == composite) return at;
    }
    return 0;
}

}  // namespace

TEST(FontGuard, RealFontsAndEveryFixtureKindPass) {
    std::vector<std::string> real = {dejaVuSans(), dejaVuSansMono(), ibmPlexSans(),
                                     std::string(OXTALINE_FONTS_DIR) + "/IBMPlexMono-Regular.ttf"};
    // The machine's fonts as the program's own scan lists them (other files
    // in the font folders, Type 1 outlines, encodings, indexes, are no fonts).
    for (const tyv::SystemFont& font : tyv::scanSystemFonts(true)) real.push_back(font.path);
    for (const auto& path : real) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(tyv::readFontFileBytes(path, bytes)) << path;
        EXPECT_TRUE(glyphLibraryAccepts(bytes)) << path;
    }

    TempFolder t;
    json ttf = fontRecipe(t.file("a.ttf")), otf = fontRecipe(t.file("b.otf")), kern = fontRecipe(t.file("k.ttf")),
         gpos = fontRecipe(t.file("g.ttf"));
    otf["cff"] = true;
    kern["glyphs"]["A"] = {0, 700};
    kern["glyphs"]["V"] = {0, 700};
    kern["kern"] = {{"A", "V", -50}};
    gpos["glyphs"] = kern["glyphs"];
    // One rule for a single pair and one for two classes, so both kinds of pair subtable go
    // through the check.
    gpos["gpos"] = "feature kern { pos A V -50; pos [H E] [x o] -20; } kern;";
    const std::string ttc = t.file("c.ttc").string();
    buildFonts({ttf, otf, kern, gpos, {{"path", ttc}, {"collection", {otf["path"], ttf["path"]}}}});
    for (const std::string& path : {ttf["path"].get<std::string>(), otf["path"].get<std::string>(),
                                    kern["path"].get<std::string>(), gpos["path"].get<std::string>(), ttc})
        EXPECT_TRUE(glyphLibraryAccepts(test_support::readFile(path))) << path;
}

TEST(FontGuard, HeaderTableCountAndEveryRecordMustFitTheFile) {
    const std::string hostile = OXTALINE_HOSTILE_FONTS;
    for (const char* name : {"one-byte-font.ttf", "table-directory-overread.ttf"}) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(tyv::readFontFileBytes(hostile + "/" + name, bytes)) << name;
        EXPECT_FALSE(glyphLibraryAccepts(bytes)) << name;
        EXPECT_FALSE(tyv::loadFont(hostile + "/" + name)) << name;
    }

    TempFolder t;
    const auto good = buildFont(fontRecipe(t.file("a.ttf")));
    // Without this, a fixture refused for some other reason would make the cases below pass for
    // nothing.
    ASSERT_TRUE(directoryFits(good));
    const uint32_t tables = getU16(good, 4);
    // A directory is a 12-byte header and 16 bytes a table, with the offset at byte 8 and the
    // length at byte 12 of a record. With 10 tables it would end at 172, and the cut to 167 leaves
    // 11 bytes of the last record.
    const struct {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    } cases[] = {
        {"one byte", [](auto& f) { f.resize(1); }},
        {"header only", [](auto& f) { f.resize(12); }},
        {"table directory cut short", [&](auto& f) { f.resize(12 + 16 * tables - 5); }},
        {"table count past the directory", [](auto& f) { putU16(f, 4, 4000); }},
        {"a record's offset past the end",
         [](auto& f) { putU32(f, tableRecordAt(f, "post") + 8, uint32_t(f.size()) + 1); }},
        {"a record's length past the end", [](auto& f) { putU32(f, tableRecordAt(f, "name") + 12, 0xFFFFFF00); }},
        {"a record's offset and length wrapping round", [](auto& f) {
             // Added in 32 bits, 0xFFFFFFF0 + 0x20 wraps to 0x10, an end that looks well inside
             // the file. Only a check that does not overflow refuses it.
             putU32(f, tableRecordAt(f, "name") + 8, 0xFFFFFFF0);
             putU32(f, tableRecordAt(f, "name") + 12, 0x20);
         }},
    };
    for (const auto& c : cases) {
        auto bytes = good;
        c.damage(bytes);
        EXPECT_FALSE(directoryFits(bytes)) << c.what;
        EXPECT_FALSE(glyphLibraryAccepts(bytes)) << c.what;
    }
}

TEST(FontGuard, DamagedTablesTheGlyphLibraryReadsRefuseTheFont) {
    TempFolder t;
    json ttfSpec = fontRecipe(t.file("a.ttf")), otfSpec = fontRecipe(t.file("b.otf")), kernSpec = fontRecipe(t.file("k.ttf")),
         gposSpec = fontRecipe(t.file("g.ttf"));
    otfSpec["cff"] = true;
    kernSpec["kern"] = {{"H", "E", -50}};
    gposSpec["gpos"] = "feature kern { pos H E -50; } kern;";
    buildFonts({ttfSpec, otfSpec, kernSpec, gposSpec});
    const auto ttf = test_support::readFile(ttfSpec["path"].get<std::string>());
    const auto otf = test_support::readFile(otfSpec["path"].get<std::string>());
    const auto kern = test_support::readFile(kernSpec["path"].get<std::string>());
    const auto gpos = test_support::readFile(gposSpec["path"].get<std::string>());
    const auto mono = test_support::readFile(dejaVuSansMono());  // has composite glyphs
    for (const auto* font : {&ttf, &otf, &kern, &gpos, &mono}) ASSERT_TRUE(glyphLibraryAccepts(*font));

    using Damage = std::function<void(std::vector<uint8_t>&)>;
    // Shortening a length in the directory keeps the record inside the file, so the directory
    // still fits and a check on the table itself has to refuse. The first cuts end before a field
    // that is read: head's loca format at byte 50 needs 52 bytes, hhea's metric count at byte 34
    // needs 36, maxp's glyph count at byte 4 needs 6.
    const struct {
        const char* what;
        const std::vector<uint8_t>* font;
        Damage damage;
    } cases[] = {
        {"head cut short", &ttf, [](auto& f) { putU32(f, tableRecordAt(f, "head") + 12, 50); }},
        {"hhea cut short", &ttf, [](auto& f) { putU32(f, tableRecordAt(f, "hhea") + 12, 34); }},
        {"maxp cut short", &ttf, [](auto& f) { putU32(f, tableRecordAt(f, "maxp") + 12, 5); }},
        {"no long horizontal metric", &ttf, [](auto& f) { putU16(f, tableOffset(f, "hhea") + 34, 0); }},
        {"more horizontal metrics than hmtx holds", &ttf,
         [](auto& f) { putU16(f, tableOffset(f, "hhea") + 34, 0xFFFF); }},
        {"hmtx cut short", &ttf, [](auto& f) { putU32(f, tableRecordAt(f, "hmtx") + 12, 6); }},
        {"a huge glyph count for loca", &ttf, [](auto& f) { putU16(f, tableOffset(f, "maxp") + 4, 0xFFFF); }},
        {"loca cut short", &ttf, [](auto& f) { putU32(f, tableRecordAt(f, "loca") + 12, 4); }},
        {"loca beyond glyf", &ttf, [](auto& f) {
             // The fixture's loca is in the short format, so the last entry is 2 bytes and adding
             // 100 moves the end of the last glyph 200 bytes on.
             const size_t last = tableOffset(f, "loca") + tableLength(f, "loca") - 2;
             putU16(f, last, getU16(f, last) + 100);
         }},
        {"loca going backwards", &ttf, [](auto& f) { putU16(f, tableOffset(f, "loca") + 2, 0x7FFF); }},
        {"glyf cut short", &ttf, [](auto& f) { putU32(f, tableRecordAt(f, "glyf") + 12, 12); }},
        {"a glyph's instructions running past its data", &ttf, [](auto& f) {
             const size_t g = firstGlyph(f, false);
             // A simple glyph has a 10-byte header, a 2-byte end point for each contour and then
             // the instruction length, so with one contour that length is at g + 12.
             putU16(f, g + 10 + 2 * getU16(f, g), 0xFFF0);
         }},
        {"a glyph with more points than its data holds", &ttf, [](auto& f) {
             const size_t g = firstGlyph(f, false);
             // The last contour's end point is the number of the last point, so 0x7FFF claims
             // 32768 points.
             putU16(f, g + 10 + 2 * (getU16(f, g) - 1), 0x7FFF);
         }},
        {"a glyph box upside down", &ttf, [](auto& f) { putU16(f, firstGlyph(f, false) + 8, 0x8000); }},
        {"a composite placed by matching points", &mono, [](auto& f) {
             const size_t g = firstGlyph(f, true);
             // Flag bit 1 says the part's two arguments are x and y distances; cleared, they are
             // point numbers to match.
             putU16(f, g + 10, getU16(f, g + 10) & ~2u);
         }},
        {"a composite made of itself", &mono, [](auto& f) {
             const size_t g = firstGlyph(f, true);
             const size_t glyf = tableOffset(f, "glyf"), loca = tableOffset(f, "loca");
             const bool longOffsets = getU16(f, tableOffset(f, "head") + 50) == 1;
             // firstGlyph gives a position, not an index, so loca is searched for the entry with
             // that offset. The loop has no other end and needs an offset that came from loca, as
             // this one did.
             uint32_t self = 0;
             while ((longOffsets ? getU32(f, loca + 4 * self) : 2 * getU16(f, loca + 2 * self)) != g - glyf) ++self;
             putU16(f, g + 12, self);
         }},
        {"a composite's parts running past its data", &mono, [](auto& f) {
             const size_t g = firstGlyph(f, true);
             putU16(f, g + 10, getU16(f, g + 10) | 0x20 | 0x80);  // more parts, each with a 2 x 2 matrix
         }},
        {"no cmap", &ttf, [](auto& f) { f[tableRecordAt(f, "cmap")] = 'X'; }},
        {"cmap cut short", &ttf, [](auto& f) { putU32(f, tableRecordAt(f, "cmap") + 12, 2); }},
        {"cmap records past the table", &ttf, [](auto& f) { putU16(f, tableOffset(f, "cmap") + 2, 900); }},
        {"cmap subtable offset past the table", &ttf, [](auto& f) {
             const uint32_t cmap = tableOffset(f, "cmap");
             // Patching the offset in every record means the damage is met whichever record is
             // picked.
             for (uint32_t i = 0; i < getU16(f, cmap + 2); ++i) putU32(f, cmap + 4 + 8 * i + 4, 0x00FFFFFF);
         }},
        {"cmap format 2, which stops the glyph library", &ttf, [](auto& f) { putU16(f, cmapSubtable(f), 2); }},
        {"cmap format 4 with a huge segment count", &ttf, [](auto& f) { putU16(f, cmapSubtable(f) + 6, 0xFFFE); }},
        {"cmap format 4 search range past the segments", &ttf,
         [](auto& f) { putU16(f, cmapSubtable(f) + 12, 0xFFFE); }},
        {"cmap format 4 with a long binary search", &ttf, [](auto& f) {
             putU16(f, cmapSubtable(f) + 8, 0x8000);
             putU16(f, cmapSubtable(f) + 10, 15);
         }},
        {"cmap mapping past the last glyph", &ttf, [](auto& f) {
             // Every segment's delta moves its characters past the glyphs there are.
             const size_t s = cmapSubtable(f);
             // The header stores twice the segment count. The deltas start at 16 + 4 * segments
             // and the range offsets at 16 + 6 * segments: bytes 28 and 34 for three segments. A
             // range offset of 0 makes the glyph character + delta, so H (0x48) maps to 0x4048,
             // glyph 16456.
             const uint32_t segments = getU16(f, s + 6) >> 1;
             for (uint32_t i = 0; i < segments; ++i) {
                 putU16(f, s + 16 + 4 * segments + 2 * i, 0x4000);
                 putU16(f, s + 16 + 6 * segments + 2 * i, 0);
             }
         }},
        {"cmap glyph array past the table", &ttf, [](auto& f) {
             const size_t s = cmapSubtable(f);
             const uint32_t segments = getU16(f, s + 6) >> 1;
             // A range offset counts from its own position, so this one points 65520 bytes further
             // on.
             putU16(f, s + 16 + 6 * segments, 0xFFF0);  // the first segment's range offset
         }},
        {"kern pairs past the table", &kern, [](auto& f) { putU16(f, tableOffset(f, "kern") + 10, 0xFFFF); }},
        {"kern cut short", &kern, [](auto& f) { putU32(f, tableRecordAt(f, "kern") + 12, 3); }},
        {"GPOS lookup list past the table", &gpos, [](auto& f) { putU16(f, tableOffset(f, "GPOS") + 8, 0xFFF0); }},
        {"GPOS lookup count past the list", &gpos, [](auto& f) {
             const uint32_t g = tableOffset(f, "GPOS");
             putU16(f, g + getU16(f, g + 8), 0x7FFF);
         }},
        {"GPOS pair sets past the table", &gpos, [](auto& f) { putU16(f, gposPairSubtable(f) + 8, 0x7FFF); }},
        {"GPOS coverage past the table", &gpos, [](auto& f) { putU16(f, gposPairSubtable(f) + 2, 0xFFF0); }},
        {"no CFF table", &otf, [](auto& f) { f[tableRecordAt(f, "CFF ")] = 'X'; }},
        {"CFF cut short", &otf, [](auto& f) { putU32(f, tableRecordAt(f, "CFF ") + 12, 3); }},
        {"CFF header size past the table", &otf, [](auto& f) { f[tableOffset(f, "CFF ") + 2] = 0xFF; }},
        {"CFF name INDEX with an offset size of 5", &otf, [](auto& f) {
             const size_t cff = tableOffset(f, "CFF ");
             // The name INDEX starts where the header ends, at the size held in byte 2 of the
             // table. Its third byte is the offset size, which may be 1 to 4.
             f[cff + f[cff + 2] + 2] = 5;
         }},
        {"CFF top DICT INDEX running past the table", &otf, [](auto& f) {
             const size_t cff = tableOffset(f, "CFF ");
             const size_t top = cffIndexAfter(f, cff + f[cff + 2]);
             putU16(f, top, 0x7FFF);
         }},
        {"CFF charstrings INDEX with fewer glyphs than maxp", &otf,
         [](auto& f) { putU16(f, tableOffset(f, "maxp") + 4, 200); }},
        {"CFF table shortened to its header and names", &otf, [](auto& f) {
             const size_t cff = tableOffset(f, "CFF ");
             // The 4 bytes kept after the names hold the top DICT INDEX's count, its offset size
             // and one byte of its offsets, so the table ends inside that INDEX.
             putU32(f, tableRecordAt(f, "CFF ") + 12, uint32_t(cffIndexAfter(f, cff + f[cff + 2]) - cff + 4));
         }},
    };
    for (const auto& c : cases) {
        auto bytes = *c.font;
        c.damage(bytes);
        EXPECT_FALSE(glyphLibraryAccepts(bytes)) << c.what;
        const fs::path file = t.file(std::string(c.what) + ".ttf");
        test_support::writeFile(file, bytes);
        EXPECT_FALSE(tyv::loadFont(file.string())) << c.what;
    }
}

// The library reads the Private DICT named by the top DICT before it looks
// at the charstrings: a top DICT without charstrings whose Private operands
// start with a real number stopped the library on its own assertion.
TEST(FontGuard, ThePrivateDictIsCheckedEvenWithoutCharstrings) {
    const std::string path =
        std::string(OXTALINE_TEST_FIXTURES) + "/hostile/font_face/cff-private-real-operand-without-charstrings.otf";
    const std::vector<uint8_t> bytes = test_support::readFile(path);
    // The fixture must have been read: an empty buffer would be refused as well and prove nothing.
    ASSERT_FALSE(bytes.empty());
    EXPECT_FALSE(glyphLibraryAccepts(bytes));
    EXPECT_FALSE(tyv::loadFont(path));
}

TEST(FontGuard, OnlyRegularFilesUpTo256MiBAreRead) {
    TempFolder t;
    std::vector<uint8_t> bytes = {1, 2, 3};
    test_support::writeFile(t.file("three"), {7, 8, 9});
    EXPECT_TRUE(tyv::readFontFileBytes(t.file("three").string(), bytes));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{7, 8, 9}));

    // A pipe gives false at once instead of waiting for a writer.
    const fs::path fifo = t.file("pipe.ttf");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(tyv::readFontFileBytes(fifo.string(), bytes));
    // A failed read also empties the buffer, so the 7, 8, 9 of the last good read cannot be taken
    // for this file's content.
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(tyv::loadFont(fifo.string()));

    fs::create_directories(t.file("folder.ttf"));
    EXPECT_FALSE(tyv::readFontFileBytes(t.file("folder.ttf").string(), bytes));
    // A device that never reaches an end, so it has to be refused by its kind and not by its size.
    EXPECT_FALSE(tyv::readFontFileBytes("/dev/zero", bytes));
    EXPECT_FALSE(tyv::readFontFileBytes(t.file("missing.ttf").string(), bytes));

    // A sparse file one byte over the limit is refused before anything is read.
    const fs::path huge = t.file("huge.ttf");
    // These four bytes are the version tag of a TrueType font, so the start of the file gives no
    // cause to refuse it; growing it then fills the rest with zeros.
    test_support::writeFile(huge, {0, 1, 0, 0});
    fs::resize_file(huge, tyv::kMaxFontFileBytes + 1);
    EXPECT_FALSE(tyv::readFontFileBytes(huge.string(), bytes));
    EXPECT_FALSE(tyv::loadFont(huge.string()));
}
