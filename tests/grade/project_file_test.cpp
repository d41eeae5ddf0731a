/*
 * Saves and loads projects through writeProjectFile and readProjectFile, using real files in a
 * temporary folder that each test makes for itself. Most tests start from sampleProject, write it,
 * then check either the raw text on disk or the fields of a second ProjectFile read back from it.
 * Failures are checked by return value and by message, and a failed save must also leave the
 * earlier file byte for byte as it was. Whole grades are compared through gradeToJsonValue, so
 * fields without a check of their own are covered too.
 */
#include "grade/project_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <limits>

#include "grade/grade_json.h"
#include "tests/support/temp_folder.h"

using nlohmann::json;
using test_support::readTextFile;
using test_support::TempFolder;
using test_support::writeTextFile;

namespace {

// Leaves timeline empty, which the first test relies on when it expects no "timeline" key. The
// author holds non-ASCII letters so that an escaped or re-encoded save would show.
ProjectFile sampleProject() {
    ProjectFile p;
    p.imagePath = "/photos/IMG_1.CR2";
    p.grade.black = 12;
    // emplace_back returns the new mask, so it can be named in the same statement.
    p.grade.effects.local.masks.emplace_back().name = "Sky";
    setMetadataText(p.meta.title, "Fjord at dawn");
    setMetadataText(p.meta.author, "Åsa Ødegård");
    setMetadataText(p.meta.keywords, "fjord,dawn");
    return p;
}

// Counts the direct entries of the folder, subfolders included, without descending into them.
size_t filesIn(const std::filesystem::path& dir) {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()));
}

}  // namespace

TEST(ProjectFile, WritesSortedIndentedUtf8AndReadsBack) {
    TempFolder dir;
    const std::string path = dir.file("a.oxproj").string();
    std::string error;
    ASSERT_TRUE(writeProjectFile(path, sampleProject(), &error)) << error;
    const std::string text = readTextFile(path);
    EXPECT_NE(text.back(), '\n');
    // Searching backwards from position 0 can only match at the very start, so a result of 0 means
    // the text begins with this prefix, two-space indent included.
    EXPECT_EQ(text.rfind("{\n  \"grade\": {", 0), 0u);
    // With "grade" opening the file, these two comparisons complete the alphabetical key order:
    // grade, imagePath, meta, version.
    EXPECT_LT(text.find("\"imagePath\""), text.find("\"meta\""));
    EXPECT_LT(text.find("\"meta\""), text.find("\"version\": 1"));
    EXPECT_EQ(text.find("\"timeline\""), std::string::npos);
    EXPECT_NE(text.find("Åsa Ødegård"), std::string::npos);  // raw UTF-8, no escapes
    EXPECT_EQ(filesIn(dir.path()), 1u);                     // no temporary file left

    ProjectFile back;
    ASSERT_TRUE(readProjectFile(path, back, &error)) << error;
    EXPECT_EQ(back.imagePath, "/photos/IMG_1.CR2");
    // sampleProject sets no projectPath, so the reader must have filled it in from the path it was
    // given.
    EXPECT_EQ(back.projectPath, path);
    EXPECT_EQ(back.grade.black, 12);
    EXPECT_EQ(back.grade.effects.local.masks.at(0).name, "Sky");
    EXPECT_STREQ(back.meta.author, "Åsa Ødegård");
    EXPECT_STREQ(back.meta.keywords, "fjord,dawn");
    EXPECT_TRUE(back.timeline.empty());
    EXPECT_EQ(gradeToJsonValue(back.grade), gradeToJsonValue(sampleProject().grade));
}

TEST(ProjectFile, TimelineIsKeptAsJsonAndWrittenBack) {
    TempFolder dir;
    const std::string path = dir.file("v.oxproj").string();
    ProjectFile p = sampleProject();
    p.timeline = R"({ "tracks": [ {"name": "V1", "clips": []} ], "playhead": 25, "compositions": [] })";
    ASSERT_TRUE(writeProjectFile(path, p, nullptr));
    const json onDisk = json::parse(readTextFile(path));
    EXPECT_TRUE(onDisk["timeline"].is_object());
    EXPECT_EQ(onDisk["timeline"]["playhead"], 25);

    ProjectFile back;
    ASSERT_TRUE(readProjectFile(path, back, nullptr));
    // Parsed values are compared because spacing and key order may differ from the literal above.
    // The next check wants the text that was read back to be on one line.
    EXPECT_EQ(json::parse(back.timeline), json::parse(p.timeline));
    EXPECT_EQ(back.timeline.find('\n'), std::string::npos);

    // Saved again unchanged, the video side is still all there.
    ASSERT_TRUE(writeProjectFile(path, back, nullptr));
    ProjectFile again;
    ASSERT_TRUE(readProjectFile(path, again, nullptr));
    // Plain text can be compared here: back.timeline already came from the reader, so another save
    // and load must not change it.
    EXPECT_EQ(again.timeline, back.timeline);
}

TEST(ProjectFile, ReadingCases) {
    TempFolder dir;
    const std::string path = dir.file("r.oxproj").string();
    struct Case {
        std::string text;
        bool ok;
        std::string error;  // empty: any library message
    };
    // A newer version and text after the closing brace are accepted. A missing, zero or negative
    // version gives one fixed message, while wrong types, a non-object root and cut-off JSON only
    // need some message.
    const Case cases[] = {
        {R"({"version": 2, "imagePath": "x.png"})", true, ""},
        {R"({"version": 1} trailing text)", true, ""},
        {R"({"imagePath": "x.png"})", false, "Unsupported project version"},
        {R"({"version": 0})", false, "Unsupported project version"},
        {R"({"version": -4})", false, "Unsupported project version"},
        {R"({"version": "1"})", false, ""},
        {R"({"version": 1, "imagePath": 5})", false, ""},
        {R"({"version": 1, "meta": {"title": {}}})", false, ""},
        {R"({"version": 1, "grade": {"highClip": 1}})", false, ""},
        {"[1, 2]", false, ""},
        {"{\"version\": 1", false, ""},
    };
    for (const Case& c : cases) {
        writeTextFile(path, c.text);
        // A fresh project and error string for each case, so a message left by an earlier failure
        // cannot satisfy the check below.
        ProjectFile p;
        std::string error;
        EXPECT_EQ(readProjectFile(path, p, &error), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_FALSE(error.empty()) << c.text;
            if (!c.error.empty()) {
                EXPECT_EQ(error, c.error) << c.text;
            }
        }
    }
    ProjectFile p;
    std::string error;
    EXPECT_FALSE(readProjectFile(dir.file("none.oxproj").string(), p, &error));
    EXPECT_EQ(error, "Cannot open file: " + dir.file("none.oxproj").string());
    // The error pointer may be null on the failing path as well.
    EXPECT_FALSE(readProjectFile(dir.file("none.oxproj").string(), p, nullptr));
}

TEST(ProjectFile, LongMetadataIsCutAtACharacterBoundary) {
    TempFolder dir;
    const std::string path = dir.file("m.oxproj").string();
    const std::string ascii(300, 'a');
    std::string accented;
    while (accented.size() < 600) accented += "é";  // two bytes each; 255 falls inside one
    writeTextFile(path, json{{"version", 1}, {"meta", {{"title", ascii}, {"author", accented}, {"description", accented}}}}.dump());
    ProjectFile p;
    ASSERT_TRUE(readProjectFile(path, p, nullptr));
    EXPECT_EQ(std::string(p.meta.title), ascii.substr(0, 255));
    // 254 bytes are 127 whole two-byte characters; a 255th byte would be half of the next one. The
    // description has a larger limit and keeps 255 characters, 510 bytes.
    EXPECT_EQ(std::string(p.meta.author), accented.substr(0, 254));
    EXPECT_EQ(std::string(p.meta.description), accented.substr(0, 510));
    // The cut texts stay valid UTF-8, so the project saves again.
    std::string error;
    EXPECT_TRUE(writeProjectFile(path, p, &error)) << error;
}

TEST(ProjectFile, FailedSaveKeepsTheOldFileAndSaysWhy) {
    TempFolder dir;
    const std::string path = dir.file("keep.oxproj").string();
    ASSERT_TRUE(writeProjectFile(path, sampleProject(), nullptr));
    const std::string old = readTextFile(path);

    ProjectFile bad = sampleProject();
    // The timeline is parsed as JSON during the save, so broken text has to fail there with the
    // parser's own message.
    bad.timeline = "{not json";
    std::string error;
    EXPECT_FALSE(writeProjectFile(path, bad, &error));
    EXPECT_NE(error.find("parse_error"), std::string::npos) << error;

    bad = sampleProject();
    // The byte 0xFF cannot occur in UTF-8. The space after it matters: a "b" directly behind would
    // be read as a further hex digit of the escape.
    setMetadataText(bad.meta.title, "bad \xff byte");
    EXPECT_FALSE(writeProjectFile(path, bad, &error));
    EXPECT_NE(error.find("UTF-8"), std::string::npos) << error;
    // One comparison covers both failed saves above, since neither may touch the file.
    EXPECT_EQ(readTextFile(path), old);

    // A folder that cannot be written into.
    const auto locked = dir.file("locked/p.oxproj");
    ASSERT_TRUE(writeProjectFile(locked.string(), sampleProject(), nullptr));
    const std::string lockedOld = readTextFile(locked);
    // Mode 0500 still lets the folder be listed and entered but allows no new entries. The file
    // inside keeps its own mode, so the refusal comes from the folder.
    chmod(locked.parent_path().c_str(), 0500);
    const bool canStillWrite = access(locked.parent_path().c_str(), W_OK) == 0;  // running as root
    if (!canStillWrite) {
        EXPECT_FALSE(writeProjectFile(locked.string(), ProjectFile{}, &error));
        EXPECT_EQ(error, "Cannot open file for writing: " + locked.string());
        EXPECT_EQ(readTextFile(locked), lockedOld);
    }
    // Write permission is given back because deleting the file inside needs it.
    chmod(locked.parent_path().c_str(), 0700);
    const std::string nowhere = dir.path().string() + "/no/such/folder/p.oxproj";
    EXPECT_FALSE(writeProjectFile(nowhere, ProjectFile{}, &error));
    EXPECT_EQ(error, "Cannot open file for writing: " + nowhere);
}

TEST(ProjectFile, SavingKeepsThePermissionsOfTheOldFile) {
    TempFolder dir;
    const std::string path = dir.file("perm.oxproj").string();
    ASSERT_TRUE(writeProjectFile(path, sampleProject(), nullptr));
    // Under the common umask 022 a newly created file would get 0644, so 0640 after the second
    // save shows that the old mode was carried over.
    chmod(path.c_str(), 0640);
    ASSERT_TRUE(writeProjectFile(path, sampleProject(), nullptr));
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(ProjectFile, SavingThroughALinkReplacesTheLinkedFile) {
    TempFolder dir;
    const auto real = dir.file("real/p.oxproj");
    // The target starts as an empty project, so finding the sample's image path in it later proves
    // that the second save reached it.
    ASSERT_TRUE(writeProjectFile(real.string(), ProjectFile{}, nullptr));
    const auto link = dir.file("link.oxproj");
    std::filesystem::create_symlink(real, link);
    ASSERT_TRUE(writeProjectFile(link.string(), sampleProject(), nullptr));
    // is_symlink looks at the link itself; it would be false if the save had put a regular file in
    // its place.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    ProjectFile back;
    ASSERT_TRUE(readProjectFile(real.string(), back, nullptr));
    EXPECT_EQ(back.imagePath, sampleProject().imagePath);
}

// Numbers beyond float range saturate, `null` reads as the default, and what a
// computation left infinite or NaN is saved finite: the saved project opens
// again with the same values, however often it is saved.
TEST(ProjectFile, OutOfRangeAndNullNumbersOpenSaveAndOpenAgain) {
    TempFolder dir;
    const std::string path = dir.file("n.oxproj").string();
    // 1e39 is above the largest float, about 3.4e38, and -2e300 still fits a double, so the
    // numbers parse and only overflow when narrowed to float.
    writeTextFile(path, R"({"version": 1, "grade": {"black": 1e39, "white": -1e39, "gamma": null,
        "levR": [null, 3e40], "vignette": {"strength": null, "cx": -2e300}},
        "timeline": {"tracks": [{"clips": [{"length": 10, "params": {"0": 1e39}}]}]}})");
    const float kMax = std::numeric_limits<float>::max();
    const GradeState defaults;
    ProjectFile first;
    std::string error;
    ASSERT_TRUE(readProjectFile(path, first, &error)) << error;
    EXPECT_EQ(first.grade.black, kMax);
    EXPECT_EQ(first.grade.white, -kMax);
    EXPECT_EQ(first.grade.gamma, defaults.gamma);
    // A null inside an array falls back to the default of that element alone; its neighbour is
    // still read.
    EXPECT_EQ(first.grade.levR[0], defaults.levR[0]);
    EXPECT_EQ(first.grade.levR[1], kMax);
    EXPECT_EQ(first.grade.vignette.strength, defaults.vignette.strength);
    EXPECT_EQ(first.grade.vignette.cx, -kMax);

    // A computation that overflowed or divided zero by zero.
    first.grade.temp = std::numeric_limits<float>::infinity();
    first.grade.tint = std::numeric_limits<float>::quiet_NaN();
    ASSERT_TRUE(writeProjectFile(path, first, &error)) << error;
    // The JSON library writes non-finite numbers as null, so finding none shows they were replaced
    // before the text was made.
    EXPECT_EQ(readTextFile(path).find("null"), std::string::npos);

    ProjectFile second;
    ASSERT_TRUE(readProjectFile(path, second, &error)) << error;
    EXPECT_EQ(second.grade.temp, kMax);
    // NaN has no nearest finite value and is saved as 0, whereas infinity above becomes the
    // largest float.
    EXPECT_EQ(second.grade.tint, 0.0f);
    ASSERT_TRUE(writeProjectFile(path, second, &error)) << error;
    ProjectFile third;
    ASSERT_TRUE(readProjectFile(path, third, &error)) << error;
    // The second load already holds only finite values, so one more round trip must change
    // nothing.
    EXPECT_EQ(gradeToJsonValue(third.grade), gradeToJsonValue(second.grade));
    EXPECT_EQ(third.grade.black, kMax);
    EXPECT_EQ(third.grade.white, -kMax);
    EXPECT_EQ(json::parse(third.timeline), json::parse(second.timeline));
}
