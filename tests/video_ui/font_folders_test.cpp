/*
 * Checks which folders registerProgramFontFolders() hands to the text engine, using real folder
 * trees on disk. A folder counts only when it holds a file named kProgramFontMarker, so the tests
 * plant or leave out that file, move the working folder into the tree, register, and read back the
 * engine's folder list and default font. The last two tests go through VideoMode, which does the
 * registration once and remembers that in captionWindows.fontsRegistered.
 */
#include "video_ui/captions/font_folders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <unistd.h>

#include "render/text/font_cache.h"
#include "tests/support/temp_folder.h"
#include "video_ui/video_mode.h"

namespace fs = std::filesystem;

namespace {

// Compares whole strings, so the trailing slash is part of the match: "fonts/" does not match
// "fonts".
bool registered(const std::string& folder) {
    const auto folders = tyv::registeredFontFolders();
    return std::find(folders.begin(), folders.end(), folder) != folders.end();
}

// The working folder moved into `folder` while the object lives.
class ScopedWorkingFolder {
public:
    // The initialiser list saves the old folder before the body changes it. Declare the object
    // after its TempFolder: it is then destroyed first, and the process has left the folder before
    // the TempFolder goes.
    explicit ScopedWorkingFolder(const fs::path& folder) : previous(fs::current_path()) { fs::current_path(folder); }
    ~ScopedWorkingFolder() { fs::current_path(previous); }

private:
    fs::path previous;
};

void writeMarker(const fs::path& folder) {
    fs::create_directories(folder);
    test_support::writeTextFile(folder / kProgramFontMarker, "marker");
}

}  // namespace

// The engine's default font and folder list are process-wide: each case
// starts with no default and the folders registered before it, and puts both
// back as it found them, so the cases pass alone and together.
class ProgramFontFolders : public ::testing::Test {
protected:
    // Members are initialised before this body runs, so defaultPath already holds the old default
    // when it is cleared here.
    ProgramFontFolders() { tyv::setDefaultFontPath(""); }
    ~ProgramFontFolders() override {
        tyv::setDefaultFontPath(defaultPath);
        tyv::setFontFolders(folders);
    }

private:
    std::string defaultPath = tyv::defaultFontPath();
    std::vector<std::string> folders = tyv::registeredFontFolders();
};

TEST_F(ProgramFontFolders, BesideTheProgramAndUnderTheWorkingFolder) {
    test_support::TempFolder t;
    const fs::path exe = t.path() / "exe";
    const fs::path work = t.path() / "work";
    writeMarker(exe / "fonts");
    // The program folder has a marker too, yet the default must come from its fonts subfolder.
    writeMarker(exe);
    fs::create_directories(exe / "assets" / "fonts");  // no marker: not added
    writeMarker(work / "fonts");
    writeMarker(work / "assets" / "fonts");
    ASSERT_TRUE(tyv::defaultFontPath().empty());
    ScopedWorkingFolder inWork(work);
    const std::string base = exe.string() + "/";
    registerProgramFontFolders(base);
    EXPECT_EQ(tyv::defaultFontPath(), base + "fonts/" + kProgramFontMarker);
    EXPECT_TRUE(registered(base + "fonts/"));
    EXPECT_TRUE(registered(base));
    EXPECT_FALSE(registered(base + "assets/fonts/"));
    EXPECT_TRUE(registered("fonts/"));
    EXPECT_TRUE(registered("assets/fonts/"));
}

TEST_F(ProgramFontFolders, AConfiguredDefaultIsNeverReplaced) {
    test_support::TempFolder t;
    writeMarker(t.path() / "fonts");
    ScopedWorkingFolder inWork(t.path());
    tyv::setDefaultFontPath("/configured/Face.ttf");
    registerProgramFontFolders("");
    EXPECT_EQ(tyv::defaultFontPath(), "/configured/Face.ttf");
    EXPECT_TRUE(registered("fonts/"));
}

TEST_F(ProgramFontFolders, NothingWithoutAMarkerAndOncePerRun) {
    test_support::TempFolder t;
    fs::create_directories(t.path() / "fonts");
    ScopedWorkingFolder inWork(t.path());
    const size_t before = tyv::registeredFontFolders().size();
    registerProgramFontFolders("");
    EXPECT_EQ(tyv::registeredFontFolders().size(), before);
    EXPECT_TRUE(tyv::defaultFontPath().empty());

    VideoMode vm;
    EXPECT_FALSE(vm.captionWindows.fontsRegistered);
    // The flag, not the number of folders found, marks the run as done.
    vm.registerFontFolders();
    EXPECT_TRUE(vm.captionWindows.fontsRegistered);
    // A marker that appears later is not seen: the registration ran.
    writeMarker(t.path() / "fonts");
    vm.registerFontFolders();
    EXPECT_FALSE(registered("fonts/"));
}

TEST_F(ProgramFontFolders, EnteringTheVideoModeRegistersThem) {
    test_support::ScopedDataHome home;
    VideoMode vm;
    vm.setActive(true);
    EXPECT_TRUE(vm.captionWindows.fontsRegistered);
}
