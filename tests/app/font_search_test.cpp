#include "app/font_search.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;
using test_support::TempFolder;

TEST(FontSearch, FoldersBesideTheProgramComeBeforeTheWorkingFolder) {
    const std::vector<std::string> expected = {"/opt/ox/", "/opt/ox/fonts/", "/opt/ox/assets/fonts/",
                                               "/work/",   "/work/fonts/",   "/work/assets/fonts/"};
    EXPECT_EQ(fontSearchFolders("/opt/ox/", "/work"), expected);
    EXPECT_EQ(fontSearchFolders("/opt/ox", "/work/"), expected);
    // Without a reported program folder only the working folder is searched.
    const std::vector<std::string> relative = {"", "fonts/", "assets/fonts/"};
    EXPECT_EQ(fontSearchFolders("", ""), relative);
}

TEST(FontSearch, FirstFolderWhereTheFontLoadsWins) {
    const fs::path realFont = fs::path(OXTALINE_FONTS_DIR) / kUiFontFile;
    ASSERT_TRUE(fs::exists(realFont)) << realFont;
    TempFolder t;
    const auto folders = fontSearchFolders((t.path() / "exe").string(), (t.path() / "cwd").string());

    EXPECT_EQ(findFontFile(folders, kUiFontFile), "") << "nothing anywhere";

    fs::copy_file(realFont, t.file("cwd/assets/fonts/IBMPlexSans-Regular.ttf"));
    EXPECT_EQ(findFontFile(folders, kUiFontFile), (t.path() / "cwd/assets/fonts/IBMPlexSans-Regular.ttf").string());

    // A file that opens but is no font does not stop the search.
    test_support::writeTextFile(t.file("exe/IBMPlexSans-Regular.ttf"), "not a font");
    EXPECT_FALSE(fontFileLoads((t.path() / "exe/IBMPlexSans-Regular.ttf").string()));
    EXPECT_EQ(findFontFile(folders, kUiFontFile), (t.path() / "cwd/assets/fonts/IBMPlexSans-Regular.ttf").string());

    fs::copy_file(realFont, t.file("exe/fonts/IBMPlexSans-Regular.ttf"));
    EXPECT_EQ(findFontFile(folders, kUiFontFile), (t.path() / "exe/fonts/IBMPlexSans-Regular.ttf").string());
}

// A damaged file is not a usable font, exactly like a missing one: the font
// library never sees a file whose header, table count or table records do not
// fit it, and the search goes on to the next folder.
TEST(FontSearch, DamagedFontFilesAreSkippedLikeMissingOnes) {
    const fs::path realFont = fs::path(OXTALINE_FONTS_DIR) / kUiFontFile;
    const std::vector<uint8_t> good = test_support::readFile(realFont);
    ASSERT_GT(good.size(), 1000u);
    const auto u16 = [&](size_t at) { return uint32_t(good[at]) << 8 | good[at + 1]; };
    const uint32_t tables = u16(4);

    std::vector<std::pair<std::string, std::vector<uint8_t>>> damaged;
    damaged.push_back({"one byte", {good[0]}});
    damaged.push_back({"table directory cut short", {good.begin(), good.begin() + 12 + 16 * tables - 1}});
    auto outside = good;
    const size_t lastRecord = 12 + 16 * (tables - 1);
    outside[lastRecord + 8] = 0x7F;  // its offset now lies far past the end
    damaged.push_back({"table record pointing outside the file", outside});
    for (const char* name : {"one-byte-font.ttf", "table-directory-overread.ttf"})
        damaged.push_back({name, test_support::readFile(fs::path(OXTALINE_HOSTILE_FONTS) / name)});

    for (const auto& [what, bytes] : damaged) {
        TempFolder t;
        const auto folders = fontSearchFolders((t.path() / "exe").string(), (t.path() / "cwd").string());
        test_support::writeFile(t.file(std::string("exe/") + kUiFontFile), bytes);
        EXPECT_FALSE(fontFileLoads((t.path() / "exe" / kUiFontFile).string())) << what;
        EXPECT_EQ(findFontFile(folders, kUiFontFile), "") << what;
        fs::copy_file(realFont, t.file(std::string("cwd/fonts/") + kUiFontFile));
        EXPECT_EQ(findFontFile(folders, kUiFontFile), (t.path() / "cwd/fonts" / kUiFontFile).string()) << what;
    }
}

// Names in other European letters: the interface font's atlas holds them.
TEST(FontSearch, TheInterfaceAtlasHoldsLatinExtendedGreekAndCyrillic) {
    const fs::path realFont = fs::path(OXTALINE_FONTS_DIR) / kUiFontFile;
    ASSERT_TRUE(fs::exists(realFont)) << realFont;
    ImFontAtlas atlas;
    ImFont* font = atlas.AddFontFromFileTTF(realFont.c_str(), 16, nullptr, interfaceGlyphRanges());
    ASSERT_NE(font, nullptr);
    ASSERT_TRUE(atlas.Build());
    // "photo à l'œil", Polish, Czech, Turkish, Romanian, Greek, Cyrillic, punctuation.
    for (const ImWchar c : {ImWchar(0xE0), ImWchar(0x153), ImWchar(0x142), ImWchar(0x159), ImWchar(0x11F),
                            ImWchar(0x219), ImWchar(0x3BB), ImWchar(0x3A9), ImWchar(0x436), ImWchar(0x416),
                            ImWchar(0x2013), ImWchar(0x2026), ImWchar(0x20AC)})
        EXPECT_NE(font->FindGlyphNoFallback(c), nullptr) << std::hex << static_cast<int>(c);
}
