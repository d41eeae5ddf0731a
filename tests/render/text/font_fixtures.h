// Fixture fonts for the font tests: built at test time by make_fonts.py with
// fontTools from small box outlines, and byte helpers to damage them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/temp_folder.h"

namespace font_fixtures {

using nlohmann::json;

// A recipe for one fixture font at `path`: the cap letters H and E, the small
// letters x and o and the descender p as boxes, the space without an outline,
// hhea, OS/2 version 4 and post at plain values, a Windows family "Fixture"
// and subfamily "Regular". Change or null what a case needs.
json fontRecipe(const std::filesystem::path& path);

// Builds every font of `recipes` (a JSON list); fails the test when fontTools
// cannot run.
void buildFonts(const json& recipes);
// Builds one and returns its bytes.
std::vector<uint8_t> buildFont(const json& recipe);

// What fontTools reads from a real font, with the vertical bounds of `letters`.
json readWithFontTools(const std::string& path, const std::string& letters);

// Writes a file, making its folders first.
void writeFileMakingFolders(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

// UTF-16 big-endian bytes of an ASCII text, as a hex string for "names".
std::string utf16Hex(const std::string& ascii);
// One name record for "names": platform, encoding, language, name id, hex bytes.
json nameRecord(int platform, int encoding, int language, int nameId, const std::string& hex);

// The position of a table's 16-byte record in the first face's directory, or
// 0 when the table is not listed.
size_t tableRecordAt(const std::vector<uint8_t>& font, const char* tag);
uint32_t tableOffset(const std::vector<uint8_t>& font, const char* tag);
uint32_t tableLength(const std::vector<uint8_t>& font, const char* tag);
void putU16(std::vector<uint8_t>& bytes, size_t at, uint32_t value);
void putU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value);
uint32_t getU16(const std::vector<uint8_t>& bytes, size_t at);
uint32_t getU32(const std::vector<uint8_t>& bytes, size_t at);

// HOME pointed at a private folder while the object lives, so the user's own
// font folders stay out of a scan.
class ScopedHome {
public:
    ScopedHome();
    ~ScopedHome();
    const std::filesystem::path& path() const { return folder.path(); }

private:
    test_support::TempFolder folder;
    std::string previous;
    bool hadHome = false;
};

// The real fonts every test machine has.
std::string dejaVuSans();
std::string dejaVuSansMono();
std::string ibmPlexSans();

}  // namespace font_fixtures
