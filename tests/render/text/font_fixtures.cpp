/*
 * Makes test fonts by handing JSON recipes to a Python script in a child process, and gives the
 * tests means to inspect and patch the resulting bytes. A recipe starts in fontRecipe, is changed
 * by the test and goes through buildFonts, which has the font written to the path named in the
 * recipe. The byte helpers use the high-byte-first order of font files, and the table helpers find
 * a table's directory record before reading its offset or length.
 */
#include "tests/render/text/font_fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace font_fixtures {

namespace fs = std::filesystem;

json fontRecipe(const fs::path& path) {
    return {
        {"path", path.string()},
        {"upm", 1000},
        {"glyphs", {{"H", {0, 700}}, {"E", {0, 700}}, {"x", {0, 500}}, {"o", {-10, 510}}, {"p", {-200, 500}}}},
        {"empty", {" "}},
        {"hhea", {{"ascender", 800}, {"descender", -200}, {"lineGap", 0}}},
        {"os2", json::object()},
        {"post", json::object()},
        {"names", {nameRecord(3, 1, 0x409, 1, utf16Hex("Fixture")), nameRecord(3, 1, 0x409, 2, utf16Hex("Regular"))}},
    };
}

// Returns nothing because ASSERT_EQ needs a void function. A failed build ends this function but
// not its caller.
void buildFonts(const json& recipes) {
    for (const auto& recipe : recipes) fs::create_directories(fs::path(recipe["path"].get<std::string>()).parent_path());
    // Holds the recipe file and must outlive the child process that reads it.
    test_support::TempFolder scratch;
    const fs::path recipeFile = scratch.file("recipe.json");
    test_support::writeTextFile(recipeFile, recipes.dump());
    const auto result = test_support::runChild(
        {OXTALINE_FONTTOOLS_PYTHON, OXTALINE_MAKE_FONTS, "build", recipeFile.string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
}

std::vector<uint8_t> buildFont(const json& recipe) {
    buildFonts(json::array({recipe}));
    return test_support::readFile(recipe["path"].get<std::string>());
}

json readWithFontTools(const std::string& path, const std::string& letters) {
    const auto result = test_support::runChild({OXTALINE_FONTTOOLS_PYTHON, OXTALINE_MAKE_FONTS, "read", path, letters});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // After a failure the output may not be JSON, so an empty object is returned instead of
    // parsing it.
    return result.exitCode == 0 ? json::parse(result.out) : json::object();
}

void writeFileMakingFolders(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    test_support::writeFile(path, bytes);
}

// Writes four digits for each character, the first two always zero: "A" becomes 0041.
std::string utf16Hex(const std::string& ascii) {
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : ascii) {
        hex += "00";
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

json nameRecord(int platform, int encoding, int language, int nameId, const std::string& hex) {
    return json::array({platform, encoding, language, nameId, hex});
}

// at() throws when the position is outside the font, so a wrong offset ends the test instead of
// touching other memory.
uint32_t getU16(const std::vector<uint8_t>& b, size_t at) { return uint32_t(b.at(at)) << 8 | b.at(at + 1); }
uint32_t getU32(const std::vector<uint8_t>& b, size_t at) { return getU16(b, at) << 16 | getU16(b, at + 2); }
void putU16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b.at(at) = uint8_t(v >> 8);
    b.at(at + 1) = uint8_t(v);
}
void putU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    putU16(b, at, v >> 16);
    putU16(b, at + 2, v & 0xFFFF);
}

// Records start at byte 12 and take 16 bytes each. The tag has to exist: an absent one gives 0,
// the start of the file.
size_t tableRecordAt(const std::vector<uint8_t>& font, const char* tag) {
    const uint32_t count = getU16(font, 4);
    for (uint32_t i = 0; i < count; ++i) {
        const size_t at = 12 + 16 * size_t(i);
        if (std::string(font.begin() + at, font.begin() + at + 4) == tag) return at;
    }
    return 0;
}
uint32_t tableOffset(const std::vector<uint8_t>& font, const char* tag) {
    return getU32(font, tableRecordAt(font, tag) + 8);
}
uint32_t tableLength(const std::vector<uint8_t>& font, const char* tag) {
    return getU32(font, tableRecordAt(font, tag) + 12);
}

ScopedHome::ScopedHome() {
    if (const char* old = std::getenv("HOME")) {
        previous = old;
        // Kept apart from the text, so an empty HOME is later restored as empty and an unset one
        // as unset.
        hadHome = true;
    }
    setenv("HOME", folder.path().c_str(), 1);
}

ScopedHome::~ScopedHome() {
    if (hadHome) setenv("HOME", previous.c_str(), 1);
    else unsetenv("HOME");
}

std::string dejaVuSans() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }
std::string dejaVuSansMono() { return "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"; }
std::string ibmPlexSans() { return std::string(OXTALINE_FONTS_DIR) + "/IBMPlexSans-Regular.ttf"; }

}  // namespace font_fixtures
