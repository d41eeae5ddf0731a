// "video_settings.json" and its "layout" object: reading with its defaults,
// each key on its own (a bad value keeps what the field held), writing with the library's key order and a
// one-space indent, and the guide settings' own reading rules.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "scripting/python_path.h"
#include "tests/support/temp_folder.h"
#include "video_ui/video_mode.h"

namespace {

// Checks how settings travel between the editor's fields and their JSON files: loadSettings() and
// saveSettings() for the main file, the preset calls for the export list, and readGuideSettings()
// and writeGuideSettings() for the "layout" part. Most file tests set fields to values that are
// not the defaults, write or damage a file, then read it into another editor and compare. The
// Python path is shared state outside VideoMode, so the fixture empties it around each test, and
// tests that read back reset it in between. The guide tests work on plain JSON values and need no
// folder.
class VideoSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { setPythonPath(""); }
    void TearDown() override { setPythonPath(""); }
    test_support::ScopedDataHome home;
};

// Values different from every default, so a test sees what a read changed.
void makeEverythingDifferent(VideoMode& vm) {
    // The field is a fixed character array, so the size is passed to keep the text and its closing
    // zero inside it.
    std::snprintf(vm.exportDialog.ffmpegDirText, sizeof vm.exportDialog.ffmpegDirText, "/before");
    vm.playback.previewDiv = 4;
    vm.timelineWindow.magnet = false;
    vm.timelineWindow.gridFrames = 3;
    vm.audioPreview = false;
    vm.guides.gridDiv = 20;
    setPythonPath("/before/python");
}

TEST_F(VideoSettingsTest, PathsAreInThePreferenceFolder) {
    EXPECT_EQ(std::filesystem::path(videoSettingsPath()).filename(), "video_settings.json");
    EXPECT_EQ(std::filesystem::path(exportPresetsPath()).filename(), "export_presets.json");
    // rfind with position 0 matches only at the start, so this checks that the path begins with
    // the test's own folder.
    EXPECT_EQ(videoSettingsPath().rfind(home.path().string(), 0), 0u) << videoSettingsPath();
}

TEST_F(VideoSettingsTest, ReadingTable) {
    struct Case {
        const char* name;
        // The fields after this one are the values expected once the file has been read over those
        // of makeEverythingDifferent.
        const char* file;  // null: no file
        const char* ffmpeg;
        int previewDiv;
        bool magnet;
        int grid;
        bool audio;
        const char* python;
        int gridDiv;
    };
    // There are three outcomes for a key. If the file is absent, not JSON or not an object,
    // nothing changes. In an object, a missing key takes its default, so preview_div becomes 2,
    // but a missing "layout" leaves gridDiv at 20. A key of the wrong kind keeps the earlier
    // value: the string "2" leaves 4, not the default 2. Numbers are converted, so 3.9 is read as
    // 3 and true as 1 for the grid.
    const Case cases[] = {
        {"no file: nothing changes", nullptr, "/before", 4, false, 3, false, "/before/python", 20},
        {"not JSON: nothing changes", "{ grid: 5", "/before", 4, false, 3, false, "/before/python", 20},
        {"only grid: the rest take their defaults", R"({"grid": 5})", "", 2, true, 5, true, "", 20},
        {"every key", R"({"ffmpeg_dir": "/opt/ff", "preview_div": 1, "magnet": false, "grid": 10,
                         "audio_preview": false, "python": "/usr/bin/python3", "layout": {"gridDiv": 4}})",
         "/opt/ff", 1, false, 10, false, "/usr/bin/python3", 4},
        {"a string for preview_div keeps its value and the other keys are read",
         R"({"ffmpeg_dir": "/opt/ff", "preview_div": "2", "magnet": true, "grid": 7})", "/opt/ff", 4, true, 7,
         true, "", 20},
        {"a wrong kind in the layout keeps that key only",
         R"({"grid": 6, "python": "py3", "layout": {"gridDiv": 5, "snapPx": "far"}})", "", 2, true, 6, true, "py3",
         5},
        {"an array is not a settings object", "[1, 2]", "/before", 4, false, 3, false, "/before/python", 20},
        {"numbers follow the shared rules", R"({"preview_div": 3.9, "grid": true, "layout": 5})", "", 3, true, 1,
         true, "", 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the file of the case before, so a case without a file really has none. Removing
        // a missing file is not an error.
        std::filesystem::remove(videoSettingsPath());
        if (c.file) test_support::writeTextFile(videoSettingsPath(), c.file);
        VideoMode vm;
        // Has to come before loading, since otherwise a kept value and a default could not be told
        // apart.
        makeEverythingDifferent(vm);
        vm.loadSettings();
        EXPECT_STREQ(vm.exportDialog.ffmpegDirText, c.ffmpeg);
        EXPECT_EQ(vm.playback.previewDiv, c.previewDiv);
        EXPECT_EQ(vm.timelineWindow.magnet, c.magnet);
        EXPECT_EQ(vm.timelineWindow.gridFrames, c.grid);
        EXPECT_EQ(vm.audioPreview, c.audio);
        EXPECT_EQ(pythonPath(), c.python);
        EXPECT_EQ(vm.guides.gridDiv, c.gridDiv);
    }
}

TEST_F(VideoSettingsTest, ALongFfmpegFolderIsCutAtACharacterAndSavesAgain) {
    // "/a" then two-byte characters: byte 1023 would split one.
    std::string longPath = "/a";
    while (longPath.size() < 5000) longPath += "\xc3\xa9";
    test_support::writeTextFile(videoSettingsPath(), nlohmann::json({{"ffmpeg_dir", longPath}}).dump());
    VideoMode vm;
    vm.loadSettings();
    // 2 bytes for "/a" and 510 characters of 2 bytes make 1022. The next character takes bytes
    // 1022 and 1023, so a plain cut at 1023 bytes would keep only half of it.
    EXPECT_EQ(std::string(vm.exportDialog.ffmpegDirText), longPath.substr(0, 1022));
    // The JSON library throws when it writes a string that is not valid UTF-8, so half a character
    // left by loading would show up here.
    ASSERT_NO_THROW(vm.saveSettings());
    VideoMode back;
    back.loadSettings();
    EXPECT_EQ(std::string(back.exportDialog.ffmpegDirText), longPath.substr(0, 1022));
}

// One bad value at a time, at every key of the file and of its "layout": read
// into a fresh editor and saved again, only that key differs from the file
// the good values came from.
TEST_F(VideoSettingsTest, ABadValueCostsOnlyItsOwnKey) {
    // The good values are mostly not defaults, so a key that is lost when another one is bad shows
    // up as a difference.
    VideoMode source;
    std::snprintf(source.exportDialog.ffmpegDirText, sizeof source.exportDialog.ffmpegDirText, "/opt/ff");
    source.playback.previewDiv = 1;
    source.timelineWindow.magnet = false;
    source.timelineWindow.gridFrames = 9;
    source.audioPreview = false;
    source.guides.showSafe = true;
    source.guides.custom.push_back({"Mine", 1, 2, 3, 4, false, false});
    source.guides.gridDiv = 12;
    source.guides.guideX = {10, 20};
    source.guides.distSafe = "custom:0";
    source.guides.textTop = 1;
    setPythonPath("/usr/bin/python3");
    source.saveSettings();
    const nlohmann::json good = nlohmann::json::parse(test_support::readTextFile(videoSettingsPath()));

    // One entry for a top-level key, two for a key inside "layout". The keys come from the saved
    // file, so a new setting joins the test by itself.
    std::vector<std::vector<std::string>> paths;
    for (const auto& [key, value] : good.items()) paths.push_back({key});
    for (const auto& [key, value] : good["layout"].items()) paths.push_back({"layout", key});
    // 7 keys in the file and 36 in "layout". Adding or removing a setting means changing this
    // count, and the 36 is checked again in the last guide test.
    ASSERT_EQ(paths.size(), 7u + 36u);
    for (const std::vector<std::string>& path : paths) {
        const std::string name = path.size() == 1 ? path[0] : "layout." + path[1];
        SCOPED_TRACE(name);
        nlohmann::json bad = good;
        // A reference into bad, so assigning to slot changes the document that is written below.
        nlohmann::json& slot = path.size() == 1 ? bad[path[0]] : bad["layout"][path[1]];
        // An object is the wrong kind for every key but "layout", which gets a number.
        slot = name == "layout" ? nlohmann::json(5) : nlohmann::json::object({{"x", 1}});
        test_support::writeTextFile(videoSettingsPath(), bad.dump());
        // The path is not part of the editor, so without this the value set for the source would
        // still be there and hide a failed read of "python".
        setPythonPath("");
        VideoMode fresh;
        fresh.loadSettings();
        fresh.saveSettings();
        nlohmann::json again = nlohmann::json::parse(test_support::readTextFile(videoSettingsPath()));
        // After the load and save, the key holds what the fresh editor had for it, in the right
        // kind.
        EXPECT_NE(path.size() == 1 ? again[path[0]] : again["layout"][path[1]], slot) << "the bad value is not kept";
        // Everything else came through.
        if (path.size() == 1) {
            // The damaged key is taken out of both sides, so the comparison demands that all the
            // others are exactly as saved. For "layout" itself this leaves the six other top-level
            // keys.
            again.erase(path[0]);
            nlohmann::json expected = good;
            expected.erase(path[0]);
            EXPECT_EQ(again, expected);
        } else {
            // Here only the one key inside "layout" is removed, so its other 35 keys and the whole
            // top level still have to match.
            again["layout"].erase(path[1]);
            nlohmann::json expected = good;
            expected["layout"].erase(path[1]);
            EXPECT_EQ(again, expected);
        }
    }
}

TEST_F(VideoSettingsTest, SavedFileHasSortedKeysAndAOneSpaceIndentAndReadsBack) {
    VideoMode vm;
    std::snprintf(vm.exportDialog.ffmpegDirText, sizeof vm.exportDialog.ffmpegDirText, "/opt/ffmpeg");
    vm.playback.previewDiv = 1;
    vm.timelineWindow.gridFrames = 12;
    // 250.5 has an exact binary form, so it can be compared for equality after the trip through
    // text.
    vm.guides.guideX = {100, 250.5f};
    setPythonPath("/usr/bin/python3");
    vm.saveSettings();
    const std::string text = test_support::readTextFile(videoSettingsPath());
    // Only the beginning is compared. It shows the sorted order, one space for the first level and
    // two for the keys inside "layout".
    EXPECT_EQ(text.rfind("{\n \"audio_preview\": true,\n \"ffmpeg_dir\": \"/opt/ffmpeg\",\n \"grid\": 12,\n \"layout\": {\n  ", 0),
              0u)
        << text;
    const nlohmann::json j = nlohmann::json::parse(text);
    std::vector<std::string> keys;
    for (const auto& [key, value] : j.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"audio_preview", "ffmpeg_dir", "grid", "layout", "magnet", "preview_div",
                                              "python"}));
    EXPECT_EQ(j["python"], "/usr/bin/python3");

    VideoMode back;
    // Emptied so that the path checked below can only come from the file.
    setPythonPath("");
    back.loadSettings();
    EXPECT_STREQ(back.exportDialog.ffmpegDirText, "/opt/ffmpeg");
    EXPECT_EQ(back.playback.previewDiv, 1);
    EXPECT_EQ(back.timelineWindow.gridFrames, 12);
    EXPECT_EQ(back.guides.guideX, (std::vector<float>{100, 250.5f}));
    EXPECT_EQ(pythonPath(), "/usr/bin/python3");
    // Written through a new file renamed over the old one: nothing is left beside it.
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(videoSettingsPath()).parent_path())) {
        (void)entry;
        ++files;
    }
    // A temporary file that was not renamed would make this 2.
    EXPECT_EQ(files, 1u);
}

TEST_F(VideoSettingsTest, AFailedSaveKeepsWhatIsThereAndSaysWhyOnTheStatusLine) {
    // A folder where the file should be: the rename over it fails.
    std::filesystem::create_directories(std::filesystem::path(videoSettingsPath()) / "keep");
    VideoMode vm;
    // Emptied so that the text checked below can only come from this save.
    vm.statusText = "";
    vm.saveSettings();
    EXPECT_TRUE(std::filesystem::is_directory(videoSettingsPath()));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(videoSettingsPath()) / "keep"));
    // The end of the message is the system's own text for a rename onto a folder.
    EXPECT_EQ(vm.statusText, "Cannot write " + videoSettingsPath() + ": Is a directory");
    size_t entries = 0;
    // The iterator does not go into subfolders, so "keep" is not counted and the folder in the
    // file's place is the one entry.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(videoSettingsPath()).parent_path())) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 1u);  // no temporary file left behind
}

// ---- the "layout" object ----

TEST_F(VideoSettingsTest, ExportPresetsReadBackAndDamagedFilesKeepWhatCameBefore) {
    VideoMode vm;
    vm.loadExportPresets();
    // Set even when there is no file, so an empty list can be told from one that was not read yet.
    EXPECT_TRUE(vm.exportDialog.userPresetsLoaded);
    EXPECT_TRUE(vm.exportDialog.userPresets.empty()) << "no file gives an empty list";

    ExportSettings web;
    // Makes the settings of the two presets differ, so that a mix-up between them would be
    // noticed.
    web.crf = 30;
    vm.exportDialog.userPresets = {{"Web", "My presets", exportSettingsToJson(web), true, {}},
                                   {"Archive", "My presets", exportSettingsToJson(ExportSettings()), true, {}}};
    vm.saveExportPresets();
    VideoMode again;
    again.loadExportPresets();
    ASSERT_EQ(again.exportDialog.userPresets.size(), 2u);
    EXPECT_EQ(again.exportDialog.userPresets[0].name, "Web");
    EXPECT_EQ(again.exportDialog.userPresets[0].settings, exportSettingsToJson(web));
    EXPECT_EQ(again.exportDialog.userPresets[1].name, "Archive");
    for (const ExportPreset& p : again.exportDialog.userPresets) {
        EXPECT_EQ(p.category, "My presets");
        EXPECT_TRUE(p.user);
    }

    struct Case {
        const char* text;
        std::vector<std::string> names;
    };
    // Text that is not JSON, or not a list or object, gives an empty list. Entries without
    // settings or that are not objects are skipped, and one without a name is called "Preset". An
    // object is read through its values, so the key "x" plays no part. A name of the wrong kind
    // ends the reading: A stays and C is not reached.
    const Case cases[] = {
        {"not json", {}},
        {"42", {}},
        {R"([{"name": "A", "settings": {}}, 7, {"name": "no settings"}, {"settings": {}}])", {"A", "Preset"}},
        {R"({"x": {"name": "B", "settings": {}}})", {"B"}},
        {R"([{"name": "A", "settings": {}}, {"name": 5, "settings": {}}, {"name": "C", "settings": {}}])", {"A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        test_support::writeTextFile(exportPresetsPath(), c.text);
        VideoMode reader;
        // Starts with "Web" and "Archive" in the list, so the check also shows that loading
        // replaces the list and does not add to it.
        reader.exportDialog.userPresets = again.exportDialog.userPresets;
        reader.loadExportPresets();
        std::vector<std::string> names;
        for (const ExportPreset& p : reader.exportDialog.userPresets) names.push_back(p.name);
        EXPECT_EQ(names, c.names);
    }
}

TEST(GuideSettings, AnEmptyObjectResetsEverythingButTheShownSafeAreas) {
    GuideSettings g;
    g.showSafe = true;
    g.safeOn = {"tiktok"};
    g.custom.push_back({});
    g.gridDiv = 30;
    g.mL = 1;
    g.guideX = {5};
    g.snapThirds = true;
    g.distSafe = "custom:0";
    g.textTop = 0;
    readGuideSettings(nlohmann::json::object(), g);
    GuideSettings expected;
    // safeOn is the one field that a missing key leaves alone, so it is the only one carried over
    // into the expected settings.
    expected.safeOn = {"tiktok"};
    // Compared in written form, which covers every key of the record without naming each field.
    EXPECT_EQ(writeGuideSettings(g), writeGuideSettings(expected));
}

TEST(GuideSettings, NonObjectsChangeNothing) {
    GuideSettings g;
    g.gridDiv = 30;
    // An empty array holds no keys, yet it must not act like the empty object above, which would
    // reset gridDiv.
    readGuideSettings(nlohmann::json::array(), g);
    readGuideSettings(nlohmann::json(3), g);
    EXPECT_EQ(g.gridDiv, 30);
}

TEST(GuideSettings, ClampsAfterConversion) {
    struct Case {
        const char* json;
        // Picks the field to check and turns it into a float, so whole-number and float fields fit
        // into one table.
        std::function<float(const GuideSettings&)> field;
        float expected;
    };
    // The limits seen here are 2 to 64 for gridDiv, 1 to 40 for snapPx, and an upper end of 5 for
    // textTop, 4 for textBottom and 2 for distRef. textH and distShow stop at 0. A number too big
    // for an int, such as 1e12, becomes the largest int.
    const Case cases[] = {
        {R"({"gridDiv": 100})", [](const GuideSettings& g) { return float(g.gridDiv); }, 64},
        {R"({"gridDiv": 1})", [](const GuideSettings& g) { return float(g.gridDiv); }, 2},
        {R"({"snapPx": 0.5})", [](const GuideSettings& g) { return g.snapPx; }, 1},
        {R"({"snapPx": 90})", [](const GuideSettings& g) { return g.snapPx; }, 40},
        {R"({"textTop": 9})", [](const GuideSettings& g) { return float(g.textTop); }, 5},
        {R"({"textBottom": 9})", [](const GuideSettings& g) { return float(g.textBottom); }, 4},
        {R"({"textH": -1})", [](const GuideSettings& g) { return float(g.textH); }, 0},
        {R"({"distShow": -3})", [](const GuideSettings& g) { return float(g.distShow); }, 0},
        {R"({"distRef": 7})", [](const GuideSettings& g) { return float(g.distRef); }, 2},
        {R"({"mL": -500})", [](const GuideSettings& g) { return g.mL; }, -500},  // not clamped
        {R"({"compGuides": 1e12})", [](const GuideSettings& g) { return float(g.compGuides); }, 2147483647.0f},
    };
    for (const Case& c : cases) {
        GuideSettings g;
        readGuideSettings(nlohmann::json::parse(c.json), g);
        EXPECT_EQ(c.field(g), c.expected) << c.json;
    }
}

TEST(GuideSettings, ListsKeepOnlyTheirKindOfElement) {
    GuideSettings g;
    readGuideSettings(nlohmann::json::parse(R"({"guideX": [100, "a", 250.5, true, 7], "guideY": "none",
        "safeOn": ["a", 3, "b"], "custom": [{"name": "Left", "l": 2, "percent": false}, {}]})"),
                      g);
    // true is dropped here, although a single number setting such as "grid" reads it as 1.
    EXPECT_EQ(g.guideX, (std::vector<float>{100, 250.5f, 7}));
    EXPECT_TRUE(g.guideY.empty());
    EXPECT_EQ(g.safeOn, (std::vector<std::string>{"a", "b"}));
    ASSERT_EQ(g.custom.size(), 2u);
    EXPECT_EQ(g.custom[0].name, "Left");
    EXPECT_EQ(g.custom[0].l, 2);
    // The entry gave no "t", so this is the default of a custom area, as are the name "Custom" and
    // the on flag below.
    EXPECT_EQ(g.custom[0].t, 5);
    EXPECT_FALSE(g.custom[0].percent);
    EXPECT_TRUE(g.custom[0].on);
    EXPECT_EQ(g.custom[1].name, "Custom");

    // safeOn that is not an array keeps its content.
    readGuideSettings(nlohmann::json::parse(R"({"safeOn": "x"})"), g);
    EXPECT_EQ(g.safeOn, (std::vector<std::string>{"a", "b"}));
}

TEST(GuideSettings, WrongKindsKeepTheirFieldAndTheOtherKeysAreRead) {
    GuideSettings g;
    g.snapPx = 12;
    g.labels = false;
    ASSERT_NO_THROW(readGuideSettings(nlohmann::json::parse(R"({"snapPx": "far", "labels": 1, "gridDiv": 6,
        "custom": [1, {"name": 4, "l": 3}, "x", {"name": "B"}]})"),
                                      g));
    // Both fields were set before the read, so this tells keeping the value from resetting it.
    EXPECT_EQ(g.snapPx, 12);
    // A number does not count as a bool: the 1 is not taken as true.
    EXPECT_FALSE(g.labels);
    EXPECT_EQ(g.gridDiv, 6);
    ASSERT_EQ(g.custom.size(), 2u) << "elements that are not objects are skipped";
    // The 1 at the front is skipped without leaving a gap, so the second element of the file is
    // index 0. Its bad name costs only the name, and l is still read.
    EXPECT_EQ(g.custom[0].name, "Custom");
    EXPECT_EQ(g.custom[0].l, 3);
    EXPECT_EQ(g.custom[1].name, "B");
}

TEST(GuideSettings, WriteHasEveryKeyAndReadsBackTheSame) {
    GuideSettings g;
    g.showSafe = true;
    g.safeOn = {"caption_80"};
    g.custom.push_back({"Mine", 1, 2, 3, 4, false, false});
    g.compGuides = 17;
    g.guideY = {0.25f, 1080};
    g.distSafe = "custom:0";
    g.textBottom = 1;
    const nlohmann::json j = writeGuideSettings(g);
    EXPECT_EQ(j.size(), 36u);  // every key of the record
    // Shows how the positional values of custom map to keys: name, l, t, r, b, percent, on.
    EXPECT_EQ(j["custom"][0], nlohmann::json::parse(R"({"name": "Mine", "l": 1.0, "t": 2.0, "r": 3.0, "b": 4.0,
        "percent": false, "on": false})"));
    EXPECT_TRUE(j["guideY"][0].is_number_float());
    GuideSettings back;
    readGuideSettings(j, back);
    // Reading and writing again has to give the same document, so no key may be changed by its own
    // conversion or limits.
    EXPECT_EQ(writeGuideSettings(back), j);
    // An empty list has to be written as [] and not as null, which is what a JSON value holds
    // before anything is added.
    EXPECT_EQ(floatsToJson({}), nlohmann::json::array());
}

}  // namespace
