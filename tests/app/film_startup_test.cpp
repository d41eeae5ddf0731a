// Start-up fills the film library from the profile folders and the built-in
// pack together; "Rescan Film Profiles" reloads both.
#include <filesystem>

#include <gtest/gtest.h>

#include "film/film_library.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/ui_driver.h"

using test_support::ScopedWorkingFolder;
using test_support::TempFolder;

TEST(FilmStartup, FoldersAndPackLoadTogetherAndUserProfilesShadowThePack) {
    TempFolder t;
    std::filesystem::copy_file(OXTALINE_BUILT_PACK, t.file("filmstocks.enc"));
    test_support::writeTextFile(t.file("filmstocks/demo_reversal.json"),
                                R"({"format": "oxtaline-filmstock", "type": "lut", "name": "Mine",
                                    "lut": {"size": 2, "data": [0,0,0,1,0,0,0,1,0,1,1,0,0,0,1,1,0,1,0,1,1,1,1,1]}})");
    ScopedWorkingFolder cwd(t.path());
    // The library is process-wide: App sessions of earlier tests in this
    // process have loaded it already; this start-up loads it once more.
    const int before = FilmLibrary::instance().generation;
    ui_test::AppSession session;
    ASSERT_TRUE(session.started);
    const FilmLibrary& library = FilmLibrary::instance();
    EXPECT_EQ(library.generation, before + 1);
    EXPECT_TRUE(library.loadErrors.empty()) << library.loadErrors.front();
    ASSERT_EQ(library.stocks.size(), 5u);
    EXPECT_EQ(library.stocks[0].name, "Mine");  // the folder's profile comes first and shadows the pack's
    EXPECT_EQ(library.indexOf("demo_colour_negative") >= 0, true);
    ASSERT_EQ(library.folders.size(), 3u);
    EXPECT_EQ(library.folders.back(), "filmstocks");

    std::filesystem::remove(t.file("filmstocks/demo_reversal.json"));
    session.app.rescanFilmProfiles();
    EXPECT_EQ(library.generation, before + 2);
    ASSERT_GE(library.indexOf("demo_reversal"), 0);
    EXPECT_EQ(library.stocks[static_cast<size_t>(library.indexOf("demo_reversal"))].sourcePath, "enc:demo_reversal");
}
