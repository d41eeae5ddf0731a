// The user's presets live in a process-wide list read once per run; every test
// here has a private preference folder and leaves the list unread as it found
// it, so the tests pass each in a process of its own and all in one.
#include <cstdlib>
#include <filesystem>
#include <iterator>

#include <csignal>

#include <sys/resource.h>

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"
#include "timeline/keys/ease_presets.h"
#include "platform/pref_file_path.h"

using test_support::readTextFile;
using test_support::ScopedDataHome;
using test_support::TempFolder;
using test_support::writeTextFile;

namespace {

// Creates the folder as well as naming the file, so a test can write the list before the code
// under test has saved anything. The two folder names must match what prefFilePath builds, which
// the user list test checks.
std::filesystem::path settingsFile(const ScopedDataHome& home) {
    std::filesystem::path folder = home.path() / "Oxtaline" / "Oxtaline";
    std::filesystem::create_directories(folder);
    return folder / "ease_presets.json";
}

}  // namespace

// Each test starts with the list not yet read and leaves it so.
class EasePresets : public ::testing::Test {
protected:
    // Clearing on both sides matters: the list is read on first use, so presets left from one
    // test's folder would otherwise show up in the next test. The destructor runs after the test
    // body's locals, when the private folder object is already gone.
    EasePresets() { forgetUserEasePresets(); }
    ~EasePresets() override { forgetUserEasePresets(); }
};

TEST_F(EasePresets, BuiltInList) {
    const auto& list = builtinEasePresets();
    // The 46 entries are 14 custom curves and 32 presets of other kinds. Their order is checked by
    // index below, so inserting a preset shifts the expected positions.
    ASSERT_EQ(list.size(), 46u);
    EXPECT_EQ(list[0].name, "Linear");
    EXPECT_EQ(list[1].ease, 4);
    // The named curves, each under its name alone.
    const struct {
        const char* name;
        Bezier bezier;
    } curves[] = {{"Easy ease", {0.333f, 0.0f, 0.667f, 1.0f}},
                  {"Easy ease in", {0.333f, 0.0f, 1.0f, 1.0f}},
                  {"Easy ease out", {0.0f, 0.0f, 0.667f, 1.0f}},
                  {"CSS ease", {0.25f, 0.1f, 0.25f, 1.0f}},
                  {"CSS ease-in", {0.42f, 0.0f, 1.0f, 1.0f}},
                  {"CSS ease-out", {0.0f, 0.0f, 0.58f, 1.0f}},
                  {"CSS ease-in-out", {0.42f, 0.0f, 0.58f, 1.0f}},
                  {"Snappy", {0.2f, 0.9f, 0.1f, 1.0f}},
                  {"Gentle", {0.45f, 0.05f, 0.55f, 0.95f}},
                  {"Fast out, slow in", {0.4f, 0.0f, 0.2f, 1.0f}},
                  {"Strong ease out", {0.16f, 1.0f, 0.3f, 1.0f}},
                  {"Anticipate", {0.36f, -0.4f, 0.6f, 1.0f}},
                  {"Overshoot", {0.34f, 1.56f, 0.64f, 1.0f}},
                  {"Anticipate + overshoot", {0.68f, -0.55f, 0.27f, 1.55f}}};
    // The curves sit after Linear and Hold, at indexes 2 to 15; the last row, i = 13, is list[15].
    for (size_t i = 0; i < std::size(curves); ++i) {
        EXPECT_EQ(list[2 + i].name, curves[i].name);
        EXPECT_EQ(list[2 + i].ease, kEaseCustom) << curves[i].name;
        EXPECT_EQ(list[2 + i].bezier, curves[i].bezier) << curves[i].name;
    }
    EXPECT_EQ(list[1].name, "Hold");
    EXPECT_EQ(list[16].name, "Ease in");
    EXPECT_EQ(list[17].name, "Ease out");
    EXPECT_EQ(list[15].name, "Anticipate + overshoot");
    EXPECT_EQ(list[15].bezier, (Bezier{0.68f, -0.55f, 0.27f, 1.55f}));
    EXPECT_EQ(list[18].name, "Ease in-out");
    EXPECT_EQ(list[18].ease, 3);
    EXPECT_EQ(list[19].name, "Sine in");
    EXPECT_EQ(list[45].name, "Bounce in-out");
    int custom = 0;
    for (const EasePreset& p : list) {
        EXPECT_FALSE(p.user);
        if (p.ease == kEaseCustom) ++custom;
        else EXPECT_EQ(p.bezier, kDefaultBezier) << p.name;
    }
    // Equal to the number of rows in the table above, so no preset outside that block is a custom
    // curve.
    EXPECT_EQ(custom, 14);
}

TEST_F(EasePresets, PresetJsonRules) {
    EasePreset p;
    // A preset needs a name. Without one, or when the value is no object at all, the reader
    // returns false instead of throwing.
    EXPECT_FALSE(easePresetFromJson(nlohmann::json::parse(R"({"ease": 2})"), p));
    EXPECT_FALSE(easePresetFromJson(3, p));
    EXPECT_TRUE(easePresetFromJson(nlohmann::json::parse(R"({"name": "A"})"), p));
    EXPECT_EQ(p.name, "A");
    // A missing ease reads as 0, and a preset read from JSON is marked as the user's.
    EXPECT_EQ(p.ease, 0);
    EXPECT_TRUE(p.user);
    EasePreset q;
    EXPECT_TRUE(easePresetFromJson(nlohmann::json::parse(R"({"name": "B", "ease": 99})"), q));
    // Kinds above the range are clamped to the last one, so 99 becomes 32 and the preset is kept.
    EXPECT_EQ(q.ease, 32);
    EasePreset r;
    EXPECT_TRUE(easePresetFromJson(nlohmann::json::parse(R"({"name": "C", "ease": 5, "bezier": [0.1, 0.2]})"), r));
    // Two of the four numbers are not enough for a curve, so the default is used whole rather than
    // mixed with 0.1 and 0.2.
    EXPECT_EQ(r.bezier, kDefaultBezier);
    // A name of the wrong type is not treated like a missing one: the JSON library's exception
    // reaches the caller.
    EXPECT_THROW(easePresetFromJson(nlohmann::json::parse(R"({"name": 4})"), r), nlohmann::json::type_error);

    // The curve is written only for kind 5; for kind 3 it would have no effect.
    EXPECT_FALSE(easePresetToJson(EasePreset{"K", 3, kDefaultBezier, true}).contains("bezier"));
    nlohmann::json c = easePresetToJson(EasePreset{"K", 5, {0.1f, 0.2f, 0.3f, 0.4f}, true});
    ASSERT_EQ(c["bezier"].size(), 4u);
    // The float is widened to double, not rounded to a short decimal, so the stored number equals
    // 0.4f exactly and differs slightly from the double 0.4.
    EXPECT_EQ(c["bezier"][3].get<double>(), static_cast<double>(0.4f));
}

TEST_F(EasePresets, UserListIsReadFromThePreferenceFolder) {
    // Has to exist before the first userEasePresets() call, because that call reads whatever
    // preference folder is in force at the time.
    ScopedDataHome home;
    EXPECT_EQ(prefFilePath("ease_presets.json"), settingsFile(home).string());
    writeTextFile(settingsFile(home), R"([{"name": "Mine"}, {"ease": 3}, 5, "x", {"name": "Curve", "ease": 5,
        "bezier": [0.2, 0.3, 0.4, 0.5]}])");
    auto& user = userEasePresets();
    // Five entries give two presets: the nameless object, the 5 and the "x" are skipped without
    // spoiling their neighbours.
    ASSERT_EQ(user.size(), 2u);
    EXPECT_EQ(user[0].name, "Mine");
    EXPECT_EQ(user[0].ease, 0);
    EXPECT_EQ(user[0].bezier, kDefaultBezier);
    EXPECT_EQ(user[1].bezier, (Bezier{0.2f, 0.3f, 0.4f, 0.5f}));
}

TEST_F(EasePresets, CorruptSettingsFileStartsEmptyAndIsRewritten) {
    ScopedDataHome home;
    writeTextFile(settingsFile(home), R"([{"name": "Kept"}, {"name": )");
    // The first entry is complete, but the text breaks off in the second. Parsing fails as a
    // whole, so "Kept" is not rescued.
    EXPECT_TRUE(userEasePresets().empty());
    userEasePresets().push_back(EasePreset{"New", 2, kDefaultBezier, true});
    ASSERT_TRUE(saveUserEasePresets());
    auto saved = nlohmann::json::parse(readTextFile(settingsFile(home)));
    ASSERT_TRUE(saved.is_array());
    EXPECT_EQ(saved[0]["name"], "New");
    // The object opens with "ease" because names are sorted and kind 2 stores no "bezier", which
    // would come first.
    EXPECT_NE(readTextFile(settingsFile(home)).find("[\n {\n  \"ease\""), std::string::npos);  // one-space indent
}

TEST_F(EasePresets, SaveReplacesTheFileWholeAndLeavesNoTemporaryFile) {
    ScopedDataHome home;
    writeTextFile(settingsFile(home), R"([{"name": "Old"}])");
    auto& user = userEasePresets();
    ASSERT_EQ(user.size(), 1u);
    // The remainder runs through the kinds 0 to 32. With the preset read from the file, the list
    // then holds 201 entries.
    for (int i = 0; i < 200; ++i) user.push_back(EasePreset{"P" + std::to_string(i), i % 33, kDefaultBezier, true});
    ASSERT_TRUE(saveUserEasePresets());
    EXPECT_EQ(nlohmann::json::parse(readTextFile(settingsFile(home))).size(), 201u);
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(settingsFile(home).parent_path())) {
        (void)e;
        ++files;
    }
    // Only the list itself may remain in the folder; a leftover temporary file would make this 2.
    EXPECT_EQ(files, 1);
}

// A file-size limit makes writes fail part-way, as a full disk does.
class FileSizeLimit {
public:
    // Lowers the soft limit alone. The hard limit stays as it was, which lets the destructor raise
    // the soft limit again without special rights.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &previous);
        // Writing past the limit raises SIGXFSZ, which ends the process by default. With the
        // signal ignored, the write call fails with EFBIG and the code under test can report it.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit applies to the whole process, so it has to be lifted before anything else writes a
    // larger file.
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &previous); }

private:
    // The limits found on construction, kept for the destructor to put back.
    rlimit previous{};
};

TEST_F(EasePresets, AWriteThatFailsPartWayKeepsTheOldFile) {
    ScopedDataHome home;
    TempFolder files;
    const std::string old = R"([{"name": "Old"}])";
    writeTextFile(settingsFile(home), old);
    writeTextFile(files.file("mine.oxease"), old);
    auto& user = userEasePresets();
    ASSERT_EQ(user.size(), 1u);
    // A hundred more presets make the text far longer than the 256 bytes allowed below, so writing
    // fails after it has begun.
    for (int i = 0; i < 100; ++i) user.push_back(EasePreset{"Preset " + std::to_string(i), 5, kDefaultBezier, true});
    bool saved = true, exported = true;
    std::string message;
    {
        // Confined to this block so that only the save and the export run under the limit; the
        // results are checked once it is lifted.
        FileSizeLimit limit(256);
        saved = saveUserEasePresets();
        exported = exportEasePresets(files.file("mine.oxease").string(), user, &message);
    }
    EXPECT_FALSE(saved);
    EXPECT_FALSE(exported);
    // The end of the message is the system's text for EFBIG.
    EXPECT_EQ(message, "Cannot write " + files.file("mine.oxease").string() + ": File too large");
    // Both old files must survive byte for byte, which rules out truncating the target before the
    // new text is completely written.
    EXPECT_EQ(readTextFile(settingsFile(home)), old);
    EXPECT_EQ(readTextFile(files.file("mine.oxease")), old);
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(settingsFile(home).parent_path())) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1);  // no temporary file left behind
}

TEST_F(EasePresets, ExportAndImport) {
    ScopedDataHome home;
    TempFolder files;
    const std::string path = files.file("my easing.oxease").string();
    std::vector<EasePreset> out = {{"Soft", 3, kDefaultBezier, true}, {"Pop", 5, {0.3f, 1.5f, 0.6f, 1.0f}, true}};
    // Exporting writes the list it is given and does not add it to the user's presets; the import
    // below finds an empty list and ends with two.
    ASSERT_TRUE(exportEasePresets(path, out));
    auto doc = nlohmann::json::parse(readTextFile(path));
    EXPECT_EQ(doc["type"], "Oxtaline easing presets");
    EXPECT_EQ(doc["easing"].size(), 2u);
    EXPECT_FALSE(doc["easing"][0].contains("bezier"));

    std::string message = "untouched";
    ASSERT_TRUE(importEasePresets(path, &message));
    // On success the message is left alone, so callers must go by the return value and not by
    // whether the string is empty.
    EXPECT_EQ(message, "untouched");
    auto& user = userEasePresets();
    ASSERT_EQ(user.size(), 2u);
    EXPECT_EQ(user[1].name, "Pop");
    EXPECT_EQ(user[1].bezier, (Bezier{0.3f, 1.5f, 0.6f, 1.0f}));
    EXPECT_TRUE(user[1].user);
    // The import saved the user list.
    EXPECT_EQ(nlohmann::json::parse(readTextFile(settingsFile(home))).size(), 2u);

    writeTextFile(files.file("other.json"), R"({"type": "anything", "easing": [{"name": "Third"}]})");
    // The "type" text is not checked on import: an object with an "easing" array is enough.
    EXPECT_TRUE(importEasePresets(files.file("other.json").string(), &message));
    // Imports append to what is there, 2 + 1 = 3, and the reference taken before the second import
    // still shows the live list.
    EXPECT_EQ(user.size(), 3u);
}

TEST_F(EasePresets, ImportFailuresExplainThemselves) {
    ScopedDataHome home;
    TempFolder files;
    struct Case { const char* name; const char* text; const char* message; };
    // A bare array is accepted as a preset file but must yield at least one preset, so [] and [1,
    // 2] share a message. An object without "easing" is refused as the wrong sort of file.
    const Case cases[] = {
        {"empty.oxease", "[]", "No easing presets in the file"},
        {"noeasing.oxease", R"({"type": "Oxtaline easing presets"})", "Not an easing preset file"},
        {"numbers.oxease", "[1, 2]", "No easing presets in the file"},
    };
    for (const Case& c : cases) {
        writeTextFile(files.file(c.name), c.text);
        std::string message;
        EXPECT_FALSE(importEasePresets(files.file(c.name).string(), &message)) << c.name;
        EXPECT_EQ(message, c.message) << c.name;
    }
    writeTextFile(files.file("broken.oxease"), "not json");
    std::string message;
    EXPECT_FALSE(importEasePresets(files.file("broken.oxease").string(), &message));
    // The JSON library's own wording is passed on, so only a fragment is compared.
    EXPECT_NE(message.find("parse error"), std::string::npos) << message;

    const std::string missing = files.file("missing.oxease").string();
    EXPECT_FALSE(importEasePresets(missing, &message));
    EXPECT_EQ(message, "Cannot open " + missing);

    const std::string unwritable = (files.path() / "no-such-folder" / "x.oxease").string();
    // The parent folder does not exist and export does not create it, so the system's reason ends
    // the message.
    EXPECT_FALSE(exportEasePresets(unwritable, builtinEasePresets(), &message));
    EXPECT_EQ(message, "Cannot write " + unwritable + ": No such file or directory");
    EXPECT_TRUE(importEasePresets(missing) == false);  // no message asked for
}

TEST_F(EasePresets, ASaveOrImportThatCannotWriteTheListSaysSo) {
    ScopedDataHome home;
    TempFolder files;
    // A folder where the list file belongs: nothing can be written there.
    const std::filesystem::path list = settingsFile(home);
    // Makes a folder with the list's own name. Reading it yields no presets, and the later count
    // of 2 relies on that empty start.
    std::filesystem::create_directories(list);
    userEasePresets().push_back(EasePreset{"Mine", 2, kDefaultBezier, true});
    std::string error;
    EXPECT_FALSE(saveUserEasePresets(&error));
    EXPECT_EQ(error, "Cannot write " + list.string() + ": Is a directory");
    EXPECT_FALSE(saveUserEasePresets());

    ASSERT_TRUE(exportEasePresets(files.file("one.oxease").string(), {{"Soft", 3, kDefaultBezier, true}}));
    std::string message;
    // The file itself reads well; false here reports that the enlarged list could not be saved.
    EXPECT_FALSE(importEasePresets(files.file("one.oxease").string(), &message));
    EXPECT_EQ(message, "Cannot write " + list.string() + ": Is a directory");
    // Presets are added before the save and are not taken back when it fails, so "Soft" follows
    // "Mine" in memory.
    ASSERT_EQ(userEasePresets().size(), 2u);
    EXPECT_EQ(userEasePresets()[1].name, "Soft");  // for this run
}

TEST_F(EasePresets, WithoutAPreferenceFolderTheFileIsInTheWorkingFolder) {
    TempFolder work;
    // Without a preference folder the path is relative, so the working folder is moved to a
    // temporary one to keep the saved file out of the real one.
    test_support::ScopedWorkingFolder here(work.path());
    // Copied into strings before unsetenv, since pointers from getenv may not outlive a change to
    // the environment. An unset variable is held as an empty string.
    std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    std::string data = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    unsetenv("HOME");
    unsetenv("XDG_DATA_HOME");
    std::string path = prefFilePath("ease_presets.json");
    userEasePresets().push_back(EasePreset{"Here", 1, kDefaultBezier, true});
    // The path lookup, the first read of the list and the save must all run while both variables
    // are unset.
    bool saved = saveUserEasePresets();
    // Put back before the expectations, so that a failing check cannot leave the process without
    // its variables.
    if (!home.empty()) setenv("HOME", home.c_str(), 1);
    if (!data.empty()) setenv("XDG_DATA_HOME", data.c_str(), 1);
    EXPECT_EQ(path, "ease_presets.json");
    EXPECT_TRUE(saved);
    EXPECT_TRUE(std::filesystem::exists(work.path() / "ease_presets.json"));
}
