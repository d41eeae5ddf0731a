/*
 * Checks which folders are searched for fonts, which files end up in the installed-font list, how
 * that list is ordered and limited, and how a font's full name is read from its file. The list,
 * the registered folders and the default font belong to the process, so the fixture resets them
 * around each test. A typical test points the user folders at private ones, writes fonts,
 * registers folders and only then calls scanSystemFonts, because the first call builds the list
 * and later calls with false return it unchanged. The machine's own fonts are in the list too, so
 * most checks filter by path or by a name prefix.
 */
#include "render/text/system_fonts.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "render/text/font_cache.h"
#include "tests/render/text/font_fixtures.h"
#include "tests/support/temp_folder.h"

using namespace font_fixtures;
using test_support::TempFolder;
namespace fs = std::filesystem;

namespace {

// HOME and XDG_DATA_HOME pointed at private folders while the object lives.
struct ScopedUserFolders {
    test_support::ScopedDataHome data;
    ScopedHome home;
    fs::path homePath() const { return home.path(); }
    fs::path dataPath() const { return data.path(); }
};

// One small font without names, so every copy is listed by its file stem.
std::vector<uint8_t> namelessFont(const TempFolder& t) {
    json recipe = fontRecipe(t.file("nameless.ttf"));
    // With no name records the scan has only the file name to go by, which lets the tests tell
    // files apart although their bytes are equal.
    recipe["names"] = json::array();
    return buildFont(recipe);
}

// The entries of the list whose path lies under `folder`, as path texts.
std::vector<std::string> pathsUnder(const std::vector<tyv::SystemFont>& list, const fs::path& folder) {
    // The match is a plain text prefix, without a check for a separator after the folder. Folders
    // passed here should not be the beginning of a sibling's name.
    std::vector<std::string> out;
    for (const auto& font : list)
        if (font.path.rfind(folder.string(), 0) == 0) out.push_back(font.path);
    // Sorted by byte value, so capitals come before small letters, and expected lists must be
    // written in that order.
    std::sort(out.begin(), out.end());
    return out;
}

// Every test starts with the font state of a fresh run (no folders, default
// or fallback, the installed list not built) and leaves it so: the state is
// the process's, and each test here expects the searches of a first call.
class SystemFonts : public ::testing::Test {
protected:
    void SetUp() override { tyv::resetFontState(); }
    void TearDown() override { tyv::resetFontState(); }
};

}  // namespace

TEST_F(SystemFonts, FoldersComeInOrderRegisteredSystemThenTheUsers) {
    ScopedUserFolders user;
    tyv::addFontFolder("/opt/fonts-a");
    tyv::addFontFolder("/opt/fonts-b");
    // Registering a folder again neither repeats it nor moves it: fonts-a keeps its first place.
    tyv::addFontFolder("/opt/fonts-a");
    const std::string home = user.homePath().string(), data = user.dataPath().string();
    EXPECT_EQ(tyv::fontScanFolders(), (std::vector<std::string>{"/opt/fonts-a", "/opt/fonts-b", "/usr/share/fonts",
                                                                 "/usr/local/share/fonts", data + "/fonts",
                                                                 home + "/.fonts"}));
    const std::string saved = data;
    // Without the variable the data folder is derived from HOME, as .local/share below it.
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(tyv::fontScanFolders(), (std::vector<std::string>{"/opt/fonts-a", "/opt/fonts-b", "/usr/share/fonts",
                                                                 "/usr/local/share/fonts", home + "/.local/share/fonts",
                                                                 home + "/.fonts"}));
    // Put back before the scoped folders are destroyed. The check above is an EXPECT, so this line
    // is reached even when it fails.
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
}

TEST_F(SystemFonts, ListsFontFilesOfAnyCaseAndSkipsOtherFormats) {
    ScopedUserFolders user;
    TempFolder t;
    const auto font = namelessFont(t);
    const fs::path fonts = user.dataPath() / "fonts";
    // Each of these files holds the same valid font, so whether it is listed depends on its name
    // alone. A file called just "ttf" has no extension and is left out.
    for (const char* name : {"Upper.TTF", "Mixed.Otf", "Pair.ttc", "deep/er/Nested.ttf", "Web.woff", "Web2.woff2",
                             "Set.otc", "Type1.pfb", "Backup.ttf.bak", "ttf", "NoDot"})
        writeFileMakingFolders(fonts / name, font);
    // A folder with a font's extension must not be taken for a font file.
    fs::create_directories(fonts / "Folder.ttf");
    writeFileMakingFolders(user.homePath() / ".fonts/Home.ttf", font);

    // Passing false still searches here, since SetUp has cleared the list.
    const auto& list = tyv::scanSystemFonts(false);
    EXPECT_EQ(pathsUnder(list, fonts),
              (std::vector<std::string>{(fonts / "Mixed.Otf").string(), (fonts / "Pair.ttc").string(),
                                        (fonts / "Upper.TTF").string(), (fonts / "deep/er/Nested.ttf").string()}));
    EXPECT_EQ(pathsUnder(list, user.homePath()), std::vector<std::string>{(user.homePath() / ".fonts/Home.ttf").string()});
    for (const auto& entry : list)
        if (entry.path == (fonts / "Upper.TTF").string()) EXPECT_EQ(entry.name, "Upper");
    // Debian's own fonts are there too, by their full names.
    EXPECT_TRUE(std::any_of(list.begin(), list.end(), [](const tyv::SystemFont& f) {
        return f.path == dejaVuSans() && f.name == "DejaVu Sans";
    }));
}

TEST_F(SystemFonts, OnePathOnceCopiesTwiceLinksNotFollowedUnreadableSkipped) {
    ScopedUserFolders user;
    TempFolder t;
    const auto font = namelessFont(t);
    const fs::path root = t.path() / "registered", outside = t.path() / "outside";
    writeFileMakingFolders(root / "sub/Twice.ttf", font);
    writeFileMakingFolders(root / "Copy.ttf", font);
    writeFileMakingFolders(user.dataPath() / "fonts/Copy.ttf", font);
    writeFileMakingFolders(outside / "Elsewhere.ttf", font);
    // This link leads back to its own parent. A scan that followed it would meet the same files
    // again under ever longer paths.
    fs::create_directory_symlink(root, root / "loop");
    fs::create_directory_symlink(outside, root / "linked");
    writeFileMakingFolders(root / "locked/Locked.ttf", font);
    ::chmod((root / "locked").c_str(), 0);

    tyv::addFontFolder((t.path() / "missing").string());
    tyv::addFontFolder((root / "Copy.ttf").string());  // a file, not a folder
    tyv::addFontFolder(root.string());
    tyv::addFontFolder((root / "sub").string());  // reaches sub/Twice.ttf a second time
    // The scan has to run while the folder is locked. The mode goes back right afterwards, because
    // an ordinary user cannot enter or empty a folder of mode 0.
    const auto& list = tyv::scanSystemFonts(false);
    ::chmod((root / "locked").c_str(), 0755);

    std::vector<std::string> expected = {(root / "Copy.ttf").string(), (root / "sub/Twice.ttf").string()};
    // Inserting at position 1 keeps the expected list in byte order: "Copy", "locked", "sub".
    if (geteuid() == 0) expected.insert(expected.begin() + 1, (root / "locked/Locked.ttf").string());  // root reads it anyway
    EXPECT_EQ(pathsUnder(list, root), expected);
    EXPECT_TRUE(pathsUnder(list, outside).empty());
    EXPECT_EQ(pathsUnder(list, user.dataPath()), std::vector<std::string>{(user.dataPath() / "fonts/Copy.ttf").string()});
    // Entries are told apart by path, not by name or content, so the copy in the registered folder
    // and the one in the user's folder both stay.
    EXPECT_EQ(std::count_if(list.begin(), list.end(), [](const tyv::SystemFont& f) { return f.name == "Copy"; }), 2);
}

TEST_F(SystemFonts, SortedCaseFoldedByteByByte) {
    ScopedUserFolders user;
    TempFolder t;
    json recipes = json::array();
    const std::vector<std::string> names = {"beta", "Zulu", "alpha2", "Alpha", "_under", "\xC3\xA9" "clair", "ALPHA1"};
    for (size_t i = 0; i < names.size(); ++i) {
        json recipe = fontRecipe(user.dataPath() / ("fonts/f" + std::to_string(i) + ".ttf"));
        // The prefix also marks the test's own fonts, so they can be picked out of the full list
        // below. Name ID 4 is the full name.
        recipe["names"] = {nameRecord(3, 1, 0x409, 4, utf16Hex("~~ " + names[i]))};  // after every installed font
        recipes.push_back(recipe);
    }
    // UTF-16 of "é" written by hand: utf16Hex takes ASCII.
    recipes[5]["names"] = {nameRecord(3, 1, 0x409, 4, utf16Hex("~~ ") + "00e9" + utf16Hex("clair"))};
    buildFonts(recipes);
    // Collected in list order and left unsorted, since the order is what is being tested.
    std::vector<std::string> got;
    for (const auto& f : tyv::scanSystemFonts(false))
        if (f.name.rfind("~~ ", 0) == 0) got.push_back(f.name.substr(3));
    // '_' (0x5F) comes first only if letters fold to lower case: it is below 'a' (0x61) but above
    // 'Z' (0x5A). The accented name comes last because its first byte, 0xC3, is compared as
    // unsigned. "Alpha" precedes "ALPHA1" as the shorter of two otherwise equal names.
    EXPECT_EQ(got, (std::vector<std::string>{"_under", "Alpha", "ALPHA1", "alpha2", "beta", "Zulu", "\xC3\xA9" "clair"}));
}

TEST_F(SystemFonts, TheScanEndsPastFourThousandAndARescanSeesNewFolders) {
    ScopedUserFolders user;
    TempFolder t;
    const auto font = namelessFont(t);
    const fs::path many = t.path() / "many";
    for (int i = 0; i < 4100; ++i) writeFileMakingFolders(many / ("f" + std::to_string(i) + ".ttf"), font);
    writeFileMakingFolders(user.dataPath() / "fonts/User.ttf", font);
    tyv::addFontFolder(many.string());

    const auto& list = tyv::scanSystemFonts(false);
    // The search stops at the first entry beyond 4000, so 99 of the 4100 files are left out and
    // the later folders are not reached.
    EXPECT_EQ(list.size(), 4001u);
    EXPECT_EQ(pathsUnder(list, many).size(), 4001u) << "the registered folder fills the list before any other";
    EXPECT_TRUE(pathsUnder(list, user.dataPath()).empty());

    // Without a rescan the list stays as built; a rescan sees what was added.
    fs::remove_all(many);
    const fs::path later = t.path() / "later";
    writeFileMakingFolders(later / "Later.ttf", font);
    tyv::addFontFolder(later.string());
    // The same address shows that registering a folder does not rebuild the list, even though the
    // files it names are gone.
    EXPECT_EQ(&tyv::scanSystemFonts(false), &list);
    EXPECT_EQ(tyv::scanSystemFonts(false).size(), 4001u);
    const auto& rescanned = tyv::scanSystemFonts(true);
    EXPECT_EQ(pathsUnder(rescanned, many).size(), 0u);
    EXPECT_EQ(pathsUnder(rescanned, later).size(), 1u);
    // With the large folder emptied the limit is no longer hit early, so the search gets as far as
    // the user's folder.
    EXPECT_EQ(pathsUnder(rescanned, user.dataPath()).size(), 1u);
}

TEST_F(SystemFonts, FullNamesComeFromTheDirectoryAndTheNameTableAlone) {
    TempFolder t;
    json full = fontRecipe(t.file("full.ttf"));
    full["names"] = {nameRecord(3, 1, 0x409, 1, utf16Hex("Family")), nameRecord(3, 1, 0x409, 4, utf16Hex("Family Full"))};
    json family = fontRecipe(t.file("family.ttf"));
    // There is no full name (ID 4) here, so the family name (ID 1) is used as it is; "Bold" (ID 2)
    // is not appended.
    family["names"] = {nameRecord(3, 1, 0x409, 1, utf16Hex("Only Family")), nameRecord(3, 1, 0x409, 2, utf16Hex("Bold"))};
    json second = fontRecipe(t.file("second.otf"));
    second["cff"] = true;
    second["names"] = {nameRecord(3, 1, 0x409, 4, utf16Hex("Second Face"))};
    const std::string ttc = t.file("pair.ttc").string();
    buildFonts({full, family, second, {{"path", ttc}, {"collection", {full["path"], second["path"]}}}});

    EXPECT_EQ(tyv::readFontFullName(full["path"]), "Family Full");
    EXPECT_EQ(tyv::readFontFullName(family["path"]), "Only Family");
    // A collection goes by the name of its first face.
    EXPECT_EQ(tyv::readFontFullName(ttc), "Family Full");
    EXPECT_EQ(tyv::readFontFullName(dejaVuSansMono()), "DejaVu Sans Mono");
    EXPECT_EQ(tyv::readFontFullName(t.file("missing.ttf").string()), "");

    // Every byte outside the directory and the name table wiped, and the file
    // cut right after the name table: the name still reads.
    const auto good = test_support::readFile(full["path"].get<std::string>());
    const uint32_t nameAt = tableOffset(good, "name"), nameLength = tableLength(good, "name");
    // The header takes 12 bytes and each table record 16, so a font with 10 tables has a directory
    // ending at byte 172.
    const size_t directoryEnd = 12 + 16 * size_t(getU16(good, 4));
    std::vector<uint8_t> wiped(good.begin(), good.begin() + nameAt + nameLength);
    std::fill(wiped.begin() + directoryEnd, wiped.begin() + nameAt, 0xEE);
    writeFileMakingFolders(t.file("wiped.ttf"), wiped);
    EXPECT_EQ(tyv::readFontFullName(t.file("wiped.ttf").string()), "Family Full");

    // A table record holds its tag at 0, its offset at 8 and its length at 12, which is where the
    // damage is written. The cut files end one byte short of the header (11) and halfway through
    // the first record (20).
    const struct {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    } refused[] = {
        {"table count 0", [](auto& f) { putU16(f, 4, 0); }},
        {"table count 401", [](auto& f) { putU16(f, 4, 401); }},
        {"name table over 1 MiB", [](auto& f) { putU32(f, tableRecordAt(f, "name") + 12, 1048577); }},
        {"name table past the end", [](auto& f) { putU32(f, tableRecordAt(f, "name") + 8, uint32_t(f.size()) - 4); }},
        {"no name table", [](auto& f) { f[tableRecordAt(f, "name")] = 'N'; }},
        {"eleven bytes", [](auto& f) { f.resize(11); }},
        {"directory cut short", [](auto& f) { f.resize(20); }},
    };
    for (const auto& c : refused) {
        // A fresh copy each time, so that a refusal comes from one kind of damage only.
        auto bytes = good;
        c.damage(bytes);
        test_support::writeFile(t.file("damaged.ttf"), bytes);
        EXPECT_EQ(tyv::readFontFullName(t.file("damaged.ttf").string()), "") << c.what;
    }
    const fs::path fifo = t.file("pipe.ttf");
    // Must be an ASSERT: without the pipe the next check would read a missing file, which also
    // gives an empty name, and would pass without testing anything.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a pipe for reading normally waits for a writer. There is none here, so a mistake
    // would show as a hang, not as a failed check.
    EXPECT_EQ(tyv::readFontFullName(fifo.string()), "") << "a pipe never blocks the scan";
}
