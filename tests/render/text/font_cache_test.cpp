/*
 * Checks how loaded fonts are remembered, chosen and named, mostly with fonts built into a
 * temporary folder. The font state belongs to the whole process, so the fixture class resets it
 * around each test. A typical test writes recipes, lets buildFonts turn them into files, then
 * compares pointers to show that a font was shared, or names to show which file was read. The last
 * test needs a machine without fonts and therefore works in a forked child that answers through
 * its exit code.
 */
#include "render/text/font_cache.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "render/text/system_fonts.h"
#include "tests/render/text/font_fixtures.h"
#include "tests/support/temp_folder.h"

using namespace font_fixtures;
using test_support::TempFolder;
namespace fs = std::filesystem;

namespace {

// Replaces the default family and subfamily records by one record with name id 4, the full name,
// so the font is displayed under exactly the given text.
json namedFont(const fs::path& path, const std::string& name) {
    json recipe = fontRecipe(path);
    recipe["names"] = {nameRecord(3, 1, 0x409, 4, utf16Hex(name))};
    return recipe;
}

// Every test starts with the font state of a fresh run (no folders, default
// or fallback, the installed list not built) and leaves it so: the state is
// the process's, and each test here expects the searches of a first call.
class FontCache : public ::testing::Test {
protected:
    void SetUp() override { tyv::resetFontState(); }
    void TearDown() override { tyv::resetFontState(); }
};

}  // namespace

TEST_F(FontCache, APathIsReadOnceAndAFailureStaysNullForTheRun) {
    TempFolder t;
    const fs::path path = t.file("Changing.ttf"), broken = t.file("Broken.ttf");
    buildFonts({namedFont(path, "First Name"), namedFont(t.file("second.ttf"), "Second Name")});

    // loadFont does not fall back: an empty path is null here, while resolveFont takes it as a
    // request for the default.
    EXPECT_EQ(tyv::loadFont(""), nullptr);
    const auto first = tyv::loadFont(path.string());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->path, path.string());
    EXPECT_EQ(first->name, "First Name");
    EXPECT_TRUE(first->loaded);

    // Another font written over the file is not read again in this run.
    fs::copy_file(t.file("second.ttf"), path, fs::copy_options::overwrite_existing);
    // The same pointer, not just an equal name: the file on disk now says "Second Name".
    EXPECT_EQ(tyv::loadFont(path.string()), first);
    EXPECT_EQ(tyv::loadFont(path.string())->name, "First Name");

    // A path that failed stays null even once the file is repaired.
    test_support::writeTextFile(broken, "not a font at all");
    // This failing load has to come before the repair, because it is what records the failure.
    EXPECT_EQ(tyv::loadFont(broken.string()), nullptr);
    fs::copy_file(t.file("second.ttf"), broken, fs::copy_options::overwrite_existing);
    EXPECT_EQ(tyv::loadFont(broken.string()), nullptr);
    // The name follows the remembered failure, although a usable font lies at that path by now.
    EXPECT_EQ(tyv::fontDisplayName(broken.string()), "Broken (missing)");

    // Paths compare as exact text: another spelling of the file loads afresh.
    const auto other = tyv::loadFont(t.path().string() + "/./Changing.ttf");
    ASSERT_TRUE(other);
    EXPECT_NE(other, first);
    // Also proves that the file really changed, so the checks on the first pointer did not pass by
    // accident.
    EXPECT_EQ(other->name, "Second Name");
}

TEST_F(FontCache, ResolveFallsFromThePathToTheDefaultToTheFirstInstalledFontOnce) {
    test_support::ScopedDataHome dataHome;
    // Keeps fonts in the user's own home out of the installed list, which would otherwise differ
    // between machines.
    ScopedHome home;
    TempFolder t;
    // Names that sort before every installed font; the first cannot load.
    json broken = namedFont(t.file("fonts/aaa-broken.ttf"), "  AAA Broken");
    json good = namedFont(t.file("fonts/aab-good.ttf"), "  AAB Good");
    json chosen = namedFont(t.file("chosen.ttf"), "Chosen");
    json configured = namedFont(t.file("default.ttf"), "Configured Default");
    // Sorts even before "  AAA Broken", since '0' comes before 'A'. Its folder is not registered
    // until the remembered fallback is tested.
    json later = namedFont(t.file("later/aa0-later.ttf"), "  AA0 Later");
    buildFonts({broken, good, chosen, configured, later});
    auto damaged = test_support::readFile(broken["path"].get<std::string>());
    // The patched field is the last two bytes of the 36-byte hhea table. The name table stays
    // whole, so the font is still listed by the scan but fails to load.
    putU16(damaged, tableOffset(damaged, "hhea") + 34, 0);  // no horizontal metrics: the library cannot use it
    test_support::writeFile(broken["path"].get<std::string>(), damaged);
    tyv::addFontFolder(t.file("fonts").string());

    EXPECT_EQ(tyv::resolveFont(chosen["path"])->name, "Chosen");

    // No default yet: the fallback search takes the first installed font that loads.
    const auto fallback = tyv::resolveFont(t.file("missing.ttf").string());
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->name, "  AAB Good");
    // Shows that the unusable font was in front of the one chosen, so the search did step over it.
    EXPECT_EQ(tyv::scanSystemFonts(false).front().name, "  AAA Broken");
    EXPECT_EQ(tyv::resolveFont(""), fallback);
    EXPECT_EQ(tyv::fontDisplayName(""), "Default (  AAB Good)");

    // A configured default comes before the fallback.
    tyv::setDefaultFontPath(configured["path"]);
    EXPECT_EQ(tyv::defaultFontPath(), configured["path"].get<std::string>());
    EXPECT_EQ(tyv::resolveFont("")->name, "Configured Default");
    EXPECT_EQ(tyv::resolveFont(t.file("missing.ttf").string())->name, "Configured Default");
    EXPECT_EQ(tyv::fontDisplayName(""), "Default (Configured Default)");

    // An unusable default falls through to the remembered fallback, which a
    // folder added later (even after a rescan) does not change.
    tyv::setDefaultFontPath(t.file("missing-default.ttf").string());
    tyv::addFontFolder(t.file("later").string());
    // A new search would now pick "  AA0 Later", so the next check passes only if the fallback was
    // remembered.
    EXPECT_EQ(tyv::scanSystemFonts(true).front().name, "  AA0 Later");
    EXPECT_EQ(tyv::resolveFont(""), fallback);
    fs::remove(good["path"].get<std::string>());
    EXPECT_EQ(tyv::resolveFont(""), fallback) << "cached fonts outlive their files";
}

TEST_F(FontCache, DisplayNamesAndStems) {
    TempFolder t;
    json full = namedFont(t.file("full.ttf"), "Full Name Bold");
    json familyOnly = fontRecipe(t.file("family.ttf"));
    // Without a record of id 4 the display name is joined from family (1) and subfamily (2),
    // giving "Family Italic".
    familyOnly["names"] = {nameRecord(3, 1, 0x409, 1, utf16Hex("Family")), nameRecord(3, 1, 0x409, 2, utf16Hex("Italic"))};
    json nameless = fontRecipe(t.file("Nameless Sans.v2.ttf"));
    nameless["names"] = json::array();
    buildFonts({full, familyOnly, nameless});

    // Names come from the font where it loads and from the path otherwise. The last row has an
    // empty stem, which leaves just " (missing)" with its leading space.
    const struct {
        std::string path, displayName;
    } names[] = {
        {full["path"], "Full Name Bold"},
        {familyOnly["path"], "Family Italic"},
        {nameless["path"], "Nameless Sans.v2"},
        {"/nowhere/Gone.ttf", "Gone (missing)"},
        {"Gone.ttf", "Gone (missing)"},
        {"/nowhere/.hidden", " (missing)"},
    };
    for (const auto& c : names) EXPECT_EQ(tyv::fontDisplayName(c.path), c.displayName) << c.path;

    // The stem runs from the last slash or backslash to the last dot after it.
    // "/folder.with.dots/file" keeps "file" because dots in folders do not count, and "/a/.hidden"
    // gives nothing because its only dot comes first.
    const struct {
        const char* path;
        const char* stem;
    } stems[] = {
        {"/usr/share/fonts/Inter.var.ttf", "Inter.var"},
        {"C:\\Fonts\\Arial.ttf", "Arial"},
        {"mixed/dir\\name.otf", "name"},
        {"plain", "plain"},
        {"/folder.with.dots/file", "file"},
        {".ttf", ""},
        {"/a/.hidden", ""},
        {"trailing.", "trailing"},
        {"/ends/with/slash/", ""},
        {"", ""},
        {"Caf\xC3\xA9.ttf", "Caf\xC3\xA9"},
    };
    for (const auto& c : stems) EXPECT_EQ(tyv::pathStem(c.path), c.stem) << c.path;
}

TEST_F(FontCache, MetricsPointersStayValidAsTheCacheGrows) {
    TempFolder t;
    json recipes = json::array();
    // Forty entries are enough to make a growing container move its contents, which would leave a
    // pointer into it dangling.
    for (int i = 0; i < 40; ++i) {
        json recipe = fontRecipe(t.file("f" + std::to_string(i) + ".ttf"));
        // Gives each font its own ascent: with 1000 units per em, font 0 has 0.7 and font 39 has
        // 0.739.
        recipe["hhea"]["ascender"] = 700 + i;
        recipes.push_back(recipe);
    }
    buildFonts(recipes);
    const tyv::FontFileMetrics* first = tyv::fontMetricsOf(recipes[0]["path"]);
    ASSERT_NE(first, nullptr);
    EXPECT_FLOAT_EQ(first->lineAscent, 0.7f);
    for (const auto& recipe : recipes) ASSERT_TRUE(tyv::loadFont(recipe["path"]));
    EXPECT_EQ(tyv::fontMetricsOf(recipes[0]["path"]), first);
    EXPECT_FLOAT_EQ(first->lineAscent, 0.7f);
    EXPECT_FLOAT_EQ(tyv::fontMetricsOf(recipes[39]["path"])->lineAscent, 0.739f);
}

TEST_F(FontCache, ConcurrentLoadsOfOnePathShareOneFont) {
    TempFolder t;
    json recipes = json::array();
    for (int i = 0; i < 4; ++i) recipes.push_back(namedFont(t.file("c" + std::to_string(i) + ".ttf"), "C" + std::to_string(i)));
    buildFonts(recipes);

    constexpr int kThreads = 8;
    // Sized before the threads start and not resized after, so they need no lock: each writes just
    // its own slots. Thread 2 stores font 3 in slot 2 * 4 + 3 = 11.
    std::vector<std::shared_ptr<tyv::Font>> got(kThreads * 4);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            // Each thread counts itself in and waits for the other seven, so the first loads
            // overlap instead of running one after another.
            ++ready;
            while (ready < kThreads) std::this_thread::yield();
            for (int k = 0; k < 4; ++k) {
                // Starts each thread at a different font, in turn: thread 1 loads 1, 2, 3, 0.
                // Threads 0 and 4 begin with the same one and race for it.
                const int which = (i + k) % 4;
                got[i * 4 + which] = tyv::loadFont(recipes[which]["path"]);
                // Thirty-two calls with two different names, mixed with the loads, must leave two
                // folders.
                tyv::addFontFolder("/folder/" + std::to_string(i % 2));
                tyv::setDefaultFontPath(recipes[which]["path"]);
                (void)tyv::defaultFontPath();
            }
        });
    }
    for (auto& thread : threads) thread.join();
    for (int which = 0; which < 4; ++which) {
        ASSERT_TRUE(got[which]);
        EXPECT_EQ(got[which]->name, "C" + std::to_string(which));
        for (int i = 1; i < kThreads; ++i) EXPECT_EQ(got[i * 4 + which], got[which]) << i;
    }
    auto folders = tyv::registeredFontFolders();  // each once, in whichever order the threads came
    std::sort(folders.begin(), folders.end());
    EXPECT_EQ(folders, (std::vector<std::string>{"/folder/0", "/folder/1"}));
}

// With no font anywhere (the system's font folders hidden in a mount namespace
// of a child process), nothing resolves and the names say so.
TEST_F(FontCache, WithoutAnyFontNothingResolves) {
    TempFolder empty;
    // Mounts, namespaces and environment changes end with the child, so the other tests keep their
    // fonts.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Read before unshare, because inside a new user namespace the ids are unmapped until the
        // maps are written.
        const uid_t uid = geteuid();
        const gid_t gid = getegid();
        // Root may create a mount namespace directly; another user gets that right only inside a
        // user namespace of its own. Exit code 77 tells the parent to skip.
        if (unshare(uid == 0 ? CLONE_NEWNS : CLONE_NEWNS | CLONE_NEWUSER) != 0) _exit(77);
        if (uid != 0) {
            // The kernel accepts a gid map from an unprivileged process only after setgroups is
            // denied. Each temporary stream closes at its semicolon, so the writes arrive in this
            // order.
            std::ofstream("/proc/self/setgroups") << "deny";
            std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
            std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
        }
        // Makes the mounts private first, so the bind mounts below do not spread to the system
        // outside.
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(77);
        for (const char* folder : {"/usr/share/fonts", "/usr/local/share/fonts"})
            if (fs::exists(folder) && mount(empty.path().c_str(), folder, nullptr, MS_BIND, nullptr) != 0) _exit(77);
        setenv("HOME", empty.path().c_str(), 1);
        setenv("XDG_DATA_HOME", empty.path().c_str(), 1);
        // The state was reset before the fork, so this scan is the first one and builds its list
        // from the emptied folders.
        const bool ok = tyv::scanSystemFonts(false).empty() && tyv::resolveFont("") == nullptr &&
                        tyv::resolveFont("/nowhere/Gone.ttf") == nullptr && tyv::fontDisplayName("") == "Default" &&
                        tyv::fontMetricsOf("") == nullptr &&
                        tyv::fontDisplayName("/nowhere/Gone.ttf") == "Gone (missing)";
        // _exit runs no destructors or exit handlers, so the child neither deletes the folder it
        // shares with the parent nor reports test results of its own.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit code to read, so a crash fails here.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mount namespace here to hide the system's fonts";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
