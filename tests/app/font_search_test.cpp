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
