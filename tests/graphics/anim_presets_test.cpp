// The user's presets live in a process-wide list read once per run; every test
// here has a private preference folder and leaves the list unread as it found
// it, so the tests pass each in a process of its own and all in one.
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "graphics/anim_presets.h"
#include "tests/support/temp_folder.h"

using nlohmann::json;
using test_support::readTextFile;
using test_support::ScopedDataHome;
using test_support::TempFolder;
using test_support::writeTextFile;

namespace {

// Creates the folder as well, so that a test can plant a preset file before the list is first
// read.
std::filesystem::path userFile(const ScopedDataHome& home) {
    std::filesystem::path folder = home.path() / "Oxtaline" / "Oxtaline";
    std::filesystem::create_directories(folder);
    return folder / "animation_presets.json";
}

// Category, description and duration differ from what the reader fills in for missing fields ("My
// presets", empty, 1.0), so a field lost on the way through JSON shows up in a comparison.
AnimPreset samplePreset(const std::string& name) {
    AnimPreset p;
    p.name = name;
    p.category = "Mine";
    p.description = "d";
    p.anchor = kPresetOut;
    p.duration = 0.7f;
    p.data = json::parse(R"({"transform": {"opacity": {"v": 0, "k": [[0, 0, 3], [700, 1, 3]]}}})");
    return p;
}

// Each test starts with the list not yet read and leaves it so.
class AnimPresets : public ::testing::Test {
protected:
    // The fixture is built before the test body and destroyed after it. The list is therefore
    // forgotten before a test sets up its private folder, and again once that folder object is
    // gone, so no entries leak into the next test.
    AnimPresets() { forgetUserAnimPresets(); }
    ~AnimPresets() override { forgetUserAnimPresets(); }
};

TEST_F(AnimPresets, JsonFormAndReaderRules) {
    AnimPreset p = samplePreset("A");
    json j = animPresetToJson(p);
    // The JSON library sorts object keys, which puts anchor first; kPresetOut is stored as the
    // number 1.
    EXPECT_EQ(j.dump().substr(0, 12), R"({"anchor":1,)");
    AnimPreset back;
    ASSERT_TRUE(animPresetFromJson(j, back));
    // Whatever the reader accepts is marked as the user's. The flag is reset before the preset is
    // written again, so the comparison is about the stored fields.
    EXPECT_TRUE(back.user);
    back.user = false;
    EXPECT_EQ(animPresetToJson(back), j);

    AnimPreset q;
    // A name and data are both required, and the value must be an object. These cases return false
    // and do not throw, which lets a list reader skip such an entry and go on.
    EXPECT_FALSE(animPresetFromJson(json::parse(R"({"name": "x"})"), q));
    EXPECT_FALSE(animPresetFromJson(json::parse(R"({"data": {}})"), q));
    EXPECT_FALSE(animPresetFromJson(json(4), q));
    // Numbers out of range are pulled in, not refused: anchor 7 becomes 2 and a duration of 0.001
    // becomes 0.05. The data is taken as it is, even when it is a bare number.
    ASSERT_TRUE(animPresetFromJson(json::parse(R"({"name": "n", "data": 3, "anchor": 7, "duration": 0.001})"), q));
    EXPECT_EQ(q.category, "My presets");
    EXPECT_EQ(q.description, "");
    EXPECT_EQ(q.anchor, 2);
    EXPECT_FLOAT_EQ(q.duration, 0.05f);
    EXPECT_EQ(q.data, json(3));
    // Converting -1e300 straight to an int is undefined in C++, so the anchor has to be bounded
    // while it is still a floating-point number. It ends at 0, and the missing duration reads as
    // 1.
    ASSERT_TRUE(animPresetFromJson(json::parse(R"({"name": "n", "data": {}, "anchor": -1e300})"), q));
    EXPECT_EQ(q.anchor, 0);
    EXPECT_FLOAT_EQ(q.duration, 1.0f);
    // A field that is present with the wrong type throws, unlike a missing one. Callers that read
    // lists have to catch this themselves.
    EXPECT_THROW(animPresetFromJson(json::parse(R"({"name": 4, "data": {}})"), q), json::type_error);
    EXPECT_THROW(animPresetFromJson(json::parse(R"({"name": "n", "data": {}, "duration": "1"})"), q),
                 json::type_error);

    EXPECT_STREQ(animPresetAnchorName(0), "In (start of the clip)");
    EXPECT_STREQ(animPresetAnchorName(1), "Out (end of the clip)");
    EXPECT_STREQ(animPresetAnchorName(9), "Whole clip");
    EXPECT_FALSE(samplePreset("x").animatesText());
    // The presence of the key decides, so even an empty highlights list counts as animating text,
    // while the sample's transform does not.
    q.data = json::parse(R"({"highlights": []})");
    EXPECT_TRUE(q.animatesText());
}

TEST_F(AnimPresets, UserFileIsReadOnceAndSavedWhole) {
    ScopedDataHome home;
    // Of the four entries, the one without data and the bare 5 are skipped, which leaves One and
    // Two.
    writeTextFile(userFile(home), R"({"type": "x", "presets": [{"name": "One", "data": {}}, {"name": "NoData"}, 5,
        {"name": "Two", "data": {"animators": []}}]})");
    // This is a reference to the live list: the push below changes what saveUserAnimPresets
    // writes.
    auto& user = userAnimPresets();
    ASSERT_EQ(user.size(), 2u);
    EXPECT_EQ(user[1].name, "Two");
    user.push_back(samplePreset("Three"));
    ASSERT_TRUE(saveUserAnimPresets());
    const std::string text = readTextFile(userFile(home));
    // The file is indented by one space, and presets sorts before type. The type "x" that was read
    // is not carried over; saving puts in our own.
    EXPECT_EQ(text.substr(0, 16), "{\n \"presets\": [\n");
    json saved = json::parse(text);
    EXPECT_EQ(saved["type"], "Oxtaline animation presets");
    EXPECT_EQ(saved["presets"].size(), 3u);
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(userFile(home).parent_path())) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1);  // no temporary file left behind
}

TEST_F(AnimPresets, DamagedUserFileKeepsWhatWasReadBefore) {
    ScopedDataHome home;
    // A bare array is accepted in place of an object with presets. The numeric name in the second
    // entry throws inside the reader, and the first read must swallow that and keep the entry
    // before it.
    writeTextFile(userFile(home), R"([{"name": "Kept", "data": {}}, {"name": 3, "data": {}}])");
    ASSERT_EQ(userAnimPresets().size(), 1u);
    EXPECT_EQ(userAnimPresets()[0].name, "Kept");
}

TEST_F(AnimPresets, ExportImportRoundTrip) {
    ScopedDataHome home;
    TempFolder files;
    const std::string path = files.file("two.oxpreset").string();
    ASSERT_TRUE(exportAnimPresets(path, {samplePreset("A"), samplePreset("B")}));
    std::string error;
    ASSERT_TRUE(importAnimPresets(path, &error)) << error;
    // The user file did not exist, so the list holds just the two imported presets, in the order
    // of the export.
    ASSERT_EQ(userAnimPresets().size(), 2u);
    EXPECT_EQ(animPresetToJson(userAnimPresets()[1]), animPresetToJson(samplePreset("B")));
    // The import was saved to the user file.
    EXPECT_EQ(json::parse(readTextFile(userFile(home)))["presets"].size(), 2u);

    // A file may also hold one preset by itself, without a list around it. It is added to the end
    // of the presets already there.
    writeTextFile(files.file("bare.oxpreset"), R"({"name": "Bare", "data": {}})");
    ASSERT_TRUE(importAnimPresets(files.file("bare.oxpreset").string()));
    EXPECT_EQ(userAnimPresets().back().name, "Bare");
}

TEST_F(AnimPresets, ImportFailures) {
    ScopedDataHome home;
    TempFolder files;
    std::string error;
    EXPECT_FALSE(importAnimPresets(files.file("missing.oxpreset").string(), &error));
    EXPECT_EQ(error, "Cannot open " + files.file("missing.oxpreset").string());

    // Both entries lack data and are skipped. An import that adds nothing is a failure with its
    // own message, yet the list is saved all the same.
    writeTextFile(files.file("none.oxpreset"), R"({"presets": [{"name": "a"}, {"name": "b"}]})");
    EXPECT_FALSE(importAnimPresets(files.file("none.oxpreset").string(), &error));
    EXPECT_EQ(error, "No animation presets in the file");
    EXPECT_TRUE(std::filesystem::exists(userFile(home)));  // still rewritten

    // An import is not all or nothing: the first entry is already in the list when the array given
    // as duration throws in the second.
    writeTextFile(files.file("bad.oxpreset"), R"([{"name": "ok", "data": {}}, {"name": "x", "data": {}, "duration": []}])");
    EXPECT_FALSE(importAnimPresets(files.file("bad.oxpreset").string(), &error));
    EXPECT_NE(error.find("type must be number, but is array"), std::string::npos);
    EXPECT_EQ(userAnimPresets().back().name, "ok");  // kept for the next save

    // Text that ends too early makes the JSON parser throw; the import has to turn that into false
    // and a message.
    writeTextFile(files.file("cut.oxpreset"), R"({"presets": [)");
    EXPECT_FALSE(importAnimPresets(files.file("cut.oxpreset").string(), &error));
    EXPECT_NE(error.find("parse error"), std::string::npos);

    // Export does not create missing folders. Just the beginning of the message is compared.
    EXPECT_FALSE(exportAnimPresets(files.file("no/such/dir/x.oxpreset").string() + "/", {}, &error));
    EXPECT_EQ(error.rfind("Cannot write ", 0), 0u);
}

TEST_F(AnimPresets, AnImportWhoseListCannotBeSavedSaysSo) {
    ScopedDataHome home;
    TempFolder files;
    // A folder where the list file belongs: nothing can be written there.
    const std::filesystem::path list = userFile(home);
    std::filesystem::create_directories(list);
    ASSERT_TRUE(exportAnimPresets(files.file("one.oxpreset").string(), {samplePreset("Kept")}));
    std::string error;
    EXPECT_FALSE(importAnimPresets(files.file("one.oxpreset").string(), &error));
    // The system's own reason is appended after the path, so the whole text can be compared here.
    EXPECT_EQ(error, "Cannot write " + list.string() + ": Is a directory");
    ASSERT_EQ(userAnimPresets().size(), 1u);
    EXPECT_EQ(userAnimPresets()[0].name, "Kept");  // for this run
    EXPECT_FALSE(importAnimPresets(files.file("one.oxpreset").string()));  // no text asked for
}

TEST_F(AnimPresets, InvalidUtf8IsReportedNotThrown) {
    ScopedDataHome home;
    TempFolder files;
    // The byte 0xff never occurs in valid UTF-8, and the JSON library throws when asked to write
    // it. Export and save both have to catch that and return false, and a failed export must leave
    // no file.
    AnimPreset p = samplePreset(std::string("bad \xff name"));
    std::string error;
    EXPECT_FALSE(exportAnimPresets(files.file("x.oxpreset").string(), {p}, &error));
    EXPECT_NE(error.find("invalid UTF-8"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(files.file("x.oxpreset")));
    userAnimPresets().push_back(p);
    EXPECT_FALSE(saveUserAnimPresets(&error));
}

// The built-in list needs neither the fixture nor a private folder. Its order matters here,
// because the later checks pick presets by index; inserting one in the middle shifts them.
TEST(BuiltinAnimPresets, Catalogue) {
    const auto& list = builtinAnimPresets();
    ASSERT_EQ(list.size(), 46u);
    EXPECT_EQ(list.front().name, "Fade in");
    EXPECT_EQ(list.back().name, "Highlight fade in");
    // Each preset's data has exactly one key and the three counts add up to the whole list (19 +
    // 22 + 5 = 46), so every preset belongs to exactly one of the groups.
    int transform = 0, text = 0, highlight = 0;
    std::set<std::string> names;
    for (const AnimPreset& p : list) {
        EXPECT_FALSE(p.user);
        names.insert(p.name);
        ASSERT_TRUE(p.data.is_object());
        EXPECT_EQ(p.data.size(), 1u) << p.name;
        if (p.data.contains("transform")) ++transform;
        if (p.data.contains("animators")) {
            ++text;
            EXPECT_EQ(p.data["animators"].size(), 1u);
        }
        if (p.data.contains("highlights")) ++highlight;
        if (p.category == "Text: in") {
            EXPECT_EQ(p.anchor, kPresetIn) << p.name;
        }
        if (p.category == "Text: out") {
            EXPECT_EQ(p.anchor, kPresetOut) << p.name;
        }
    }
    // A set drops duplicates, so 46 names for 46 presets means that no name is used twice.
    EXPECT_EQ(names.size(), 46u);
    EXPECT_EQ(transform, 19);
    EXPECT_EQ(text, 22);
    EXPECT_EQ(highlight, 5);

    json fade = animPresetToJson(list[0]);
    // Comparing the text also tells 0.0 from 0, which JSON values compare as equal. The times are
    // whole numbers, the values floating-point.
    EXPECT_EQ(fade["data"].dump(), R"({"transform":{"opacity":{"k":[[0,0.0,3],[600,1.0,3]],"v":0.0}}})");
    // Bezier keys carry ease 5 and the curve.
    json dy = list[2].data["transform"]["dy"]["k"];
    ASSERT_EQ(dy.size(), 2u);
    // Seven entries are the time, the value, the ease and four numbers for the curve.
    EXPECT_EQ(dy[0].size(), 7u);
    EXPECT_EQ(dy[0][2], 5);
    // The curve is kept in single precision, and 0.16f widened to double is not 0.16, so the
    // expected number is widened in the same way.
    EXPECT_DOUBLE_EQ(dy[1][3].get<double>(), static_cast<double>(0.16f));
    // Wave and Jitter run over the whole clip on Wiggly selectors without keys.
    for (int i : {38, 39}) {
        EXPECT_EQ(list[i].anchor, kPresetWhole);
        json a = list[i].data["animators"][0];
        EXPECT_EQ(a["selectors"][0]["type"], 1);
        // Searching the written text finds a key list at any depth of the animator.
        EXPECT_EQ(a.dump().find("\"k\""), std::string::npos) << list[i].name;
    }
    // A sweep selector: ramp, window and travelling offset.
    json sel = list[20].data["animators"][0]["selectors"][0];
    EXPECT_EQ(list[20].data["animators"][0]["props"], 34);
    EXPECT_EQ(sel["shape"], 1);
    EXPECT_EQ(sel["a"]["end"]["v"], 30.0);
    EXPECT_EQ(sel["a"]["offset"]["k"].dump(), "[[0,-30.0,10],[1400,100.0,10]]");
    json marker = list[41].data["highlights"][0];
    EXPECT_EQ(marker["name"], "Marker");
    EXPECT_DOUBLE_EQ(marker["a"]["skew"]["v"].get<double>(), -8.0);
    EXPECT_EQ(marker["a"]["progress"]["k"].dump(), "[[0,0.0,11],[1400,1.0,11]]");
}

}  // namespace
