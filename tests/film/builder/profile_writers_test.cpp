// The profile, LUT and curve writers and the stock file names.
#include "film/builder/profile_writers.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

using test_support::readTextFile;
using test_support::TempFolder;
using test_support::writeTextFile;

// Each case runs both names through one rule: ASCII letters are lowered, digits kept, a run of
// other bytes between kept ones becomes a single underscore, and none is left at either end. So "
// A  " with "b!!" gives "a_b", and the two bytes of the umlaut in front of "mber" vanish instead
// of being transliterated. When nothing usable is left, as with "---", the result is "stock", so a
// file name is never empty.
TEST(StockFileSlug, FollowsTheByteRules) {
    struct Case {
        const char* manufacturer;
        const char* name;
        const char* slug;
    } cases[] = {
        {"Acme Film", "Stock 400 (2023)", "acme_film_stock_400_2023"},
        {"", "---", "stock"},
        {"", "\xC3\x84mber 50", "mber_50"},
        {"", "", "stock"},
        {"", "Plain", "plain"},
        {"ACME", "", "acme"},
        {"  A  ", "b!!", "a_b"},
    };
    for (const Case& c : cases) EXPECT_EQ(stockFileSlug(c.manufacturer, c.name), c.slug) << c.name;
}

// The keys come out sorted because nlohmann::json keeps objects in an ordered map, whatever order
// they were written in. The accented letter must stay as raw UTF-8 bytes, not as an escape.
TEST(WriteJsonFile, OneSpaceIndentSortedKeysNoTrailingNewline) {
    TempFolder folder;
    const std::string path = folder.file("p.json").string();
    nlohmann::json doc = {{"zeta", 1}, {"alpha", {{"b", 0.5}, {"a", "\xC3\xA9"}}}, {"list", {1, 2}}};
    // A marker text, so that the check below can tell an untouched string from one that was
    // cleared.
    std::string error = "untouched";
    ASSERT_TRUE(writeJsonFile(path, doc, error));
    EXPECT_EQ(error, "untouched");
    EXPECT_EQ(readTextFile(path), "{\n \"alpha\": {\n  \"a\": \"\xC3\xA9\",\n  \"b\": 0.5\n },\n \"list\": [\n  1,\n  2\n ],\n"
                                  " \"zeta\": 1\n}");
}

TEST(WriteJsonFile, InvalidUtf8FailsAndLeavesTheOldFile) {
    TempFolder folder;
    const std::string path = folder.file("p.json").string();
    writeTextFile(path, "old");
    std::string error;
    EXPECT_FALSE(writeJsonFile(path, nlohmann::json{{"name", "bad \xFF byte"}}, error));
    EXPECT_EQ(error, "cannot write " + path);
    EXPECT_EQ(readTextFile(path), "old");
    // One entry in the folder means that the failed write left no partial or temporary file beside
    // the old one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST(ProfileWriters, MissingFolderFailsAndCreatesNothing) {
    TempFolder folder;
    const std::string path = (folder.path() / "absent" / "f.txt").string();
    std::string error;
    EXPECT_FALSE(writeJsonFile(path, nlohmann::json::object(), error));
    EXPECT_EQ(error, "cannot write " + path + ": No such file or directory");
    error.clear();
    // 24 floats are 2 x 2 x 2 entries of three channels, so the table fits its size and only the
    // folder can make the call fail.
    EXPECT_FALSE(writeCubeLut(path, std::vector<float>(24, 0.0f), 2, "t", error));
    EXPECT_EQ(error, "cannot write " + path + ": No such file or directory");
    error.clear();
    EXPECT_FALSE(writeCurveCsv(path, Trace{}, error));
    EXPECT_EQ(error, "cannot write " + path + ": No such file or directory");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "absent"));
}

TEST(WriteCubeLut, HeaderAndEntriesInTableOrder) {
    TempFolder folder;
    const std::string path = folder.file("l.cube").string();
    std::vector<float> values(24);
    // The rising ramp makes a swapped or shifted entry visible in the text.
    for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(i) / 23.0f;
    values[0] = 1.0f;
    std::string error;
    ASSERT_TRUE(writeCubeLut(path, values, 2, "Chart", error));
    const std::string text = readTextFile(path);
    EXPECT_EQ(text.substr(0, text.find('\n', text.find('\n') + 1) + 1), "TITLE \"Chart\"\nLUT_3D_SIZE 2\n");
    // Two header lines and eight entries, each ended by a newline.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 10);
    // Entry 0 is the overwritten 1, then 1/23 and 2/23, printed with six decimals.
    EXPECT_NE(text.find("LUT_3D_SIZE 2\n1.000000 0.043478 0.086957\n"), std::string::npos);
    // 27 characters are three numbers of eight, two spaces and the newline, here 21/23, 22/23 and
    // 1.
    EXPECT_EQ(text.substr(text.size() - 27), "0.913043 0.956522 1.000000\n");
}

TEST(WriteCubeLut, TitleCannotAddLines) {
    TempFolder folder;
    const std::string path = folder.file("l.cube").string();
    std::string error;
    // Double quotes become single ones, and the newline, the carriage return and the tab become
    // one space each, so the size text stays inside the quoted title.
    ASSERT_TRUE(writeCubeLut(path, std::vector<float>(3, 0.5f), 1, "My \"chart\"\nLUT_3D_SIZE 9\r\t", error));
    EXPECT_EQ(readTextFile(path), "TITLE \"My 'chart' LUT_3D_SIZE 9  \"\nLUT_3D_SIZE 1\n0.500000 0.500000 0.500000\n");
}

TEST(WriteCurveCsv, HeaderAndDefaultFloatPrinting) {
    TempFolder folder;
    const std::string path = folder.file("c.csv").string();
    std::string error;
    ASSERT_TRUE(writeCurveCsv(path, Trace{}, error));
    EXPECT_EQ(readTextFile(path), "x,y\n");
    // The default stream format keeps six significant digits, so 1234567 is written as
    // 1.23457e+06.
    ASSERT_TRUE(writeCurveCsv(path, Trace{{-2.35f, 0.15f, 100.0f}, {1e-05f, 1234567.0f, 2.0f}}, error));
    EXPECT_EQ(readTextFile(path), "x,y\n-2.35,1e-05\n0.15,1.23457e+06\n100,2\n");
}
