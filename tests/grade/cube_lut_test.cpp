// .cube files: what the reader skips, accepts and refuses, the writer's exact
// form, and write failures that keep the old file.
#include "grade/cube_lut.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/grade/file_limit.h"
#include "tests/support/temp_folder.h"

using test_support::TempFolder;

namespace {

// The columns repeat after 7, 5 and 3 rows, so neighbouring rows differ. The factors are binary
// fractions and print exactly: row 0 is all zeros, row 1 is 0.125 0.25 0.5.
std::string triplets(int count, const char* lineEnd = "\n") {
    std::ostringstream out;
    for (int i = 0; i < count; ++i) out << (i % 7) * 0.125 << " " << (i % 5) * 0.25 << " " << (i % 3) * 0.5 << lineEnd;
    return out.str();
}

struct Read {
    bool ok;
    CubeTable table;
    std::string error;
};

// Rewrites the same t.cube on each call but reads into a fresh table, so nothing from an earlier
// case can show up in a later result.
Read readText(const TempFolder& folder, const std::string& text) {
    const auto path = folder.file("t.cube");
    test_support::writeTextFile(path, text);
    Read r;
    r.ok = readCubeFile(path.string(), r.table, r.error);
    return r;
}

}  // namespace

TEST(CubeLut, ReadsTablesAndSkipsWhatItDoesNotUse) {
    TempFolder folder;
    const std::string plain = "LUT_3D_SIZE 2\n" + triplets(8);
    const Read a = readText(folder, plain);
    ASSERT_TRUE(a.ok) << a.error;
    EXPECT_EQ(a.table.size, 2);
    // 2^3 grid points times three channels give 24 values; index 3 is therefore the first number
    // of row 1, 1 * 0.125.
    ASSERT_EQ(a.table.values.size(), 24u);
    EXPECT_FLOAT_EQ(a.table.values[3], 0.125f);

    const Read b = readText(folder, "# made by hand\nTITLE \"Film\"\nDOMAIN_MIN 0 0 0\nDOMAIN_MAX 2 2 2\n  \t\nLUT_3D_SIZE 2\n" + triplets(8));
    ASSERT_TRUE(b.ok) << b.error;
    EXPECT_EQ(b.table.values, a.table.values);  // the domain is not applied

    const Read crlf = readText(folder, "LUT_3D_SIZE 17\r\n" + triplets(4913, "\r\n"));
    ASSERT_TRUE(crlf.ok) << crlf.error;
    EXPECT_EQ(crlf.table.values.size(), 4913u * 3);

    // With no size line a side of 33 is assumed, and 33^3 = 35937 rows fill it exactly; one row
    // fewer is refused in the next test.
    const Read noSize = readText(folder, triplets(35937));
    ASSERT_TRUE(noSize.ok) << noSize.error;
    EXPECT_EQ(noSize.table.size, 33);

    const Read comment = readText(folder, "LUT_3D_SIZE 33 # thirty-three\n" + triplets(35937));
    ASSERT_TRUE(comment.ok);
    EXPECT_EQ(comment.table.size, 33);

    // Two numbers are skipped, four give their first three; extra triplets are dropped.
    const Read mixed = readText(folder, "LUT_3D_SIZE 2\n0.5 0.5\n1 2 3 4\n" + triplets(8));
    ASSERT_TRUE(mixed.ok);
    // The 1 shows that the two-number row gave nothing and that 1 2 3 became the first triplet.
    // With the eight generated rows that makes nine triplets for eight places, so the last is
    // dropped.
    EXPECT_EQ(mixed.table.values[0], 1.0f);
    EXPECT_EQ(mixed.table.values.size(), 24u);
}

TEST(CubeLut, RefusedFilesAndTheirMessages) {
    TempFolder folder;
    struct Case {
        std::string text, error;
    };
    // 257 parses and fails the range check, while 99999999999999 does not fit a 32-bit int and
    // gets the message for an unreadable number. Size 1 is refused even with its single row
    // present. In the last case the skipped row leaves 7 of the 8 needed.
    const Case cases[] = {
        {triplets(35936), "Incomplete LUT data"},
        {"LUT_3D_SIZE 1\n" + triplets(1), "Unsupported LUT size"},
        {"LUT_3D_SIZE 257\n", "Unsupported LUT size"},
        {"LUT_3D_SIZE big\n", "Bad LUT_3D_SIZE"},
        {"LUT_3D_SIZE 99999999999999\n", "Bad LUT_3D_SIZE"},
        {"LUT_1D_SIZE 1024\n", "1D LUTs are not supported"},
        {"LUT_3D_SIZE 2\n.5 .5 .5\n" + triplets(7), "Incomplete LUT data"},  // no leading zero: skipped
    };
    for (const auto& c : cases) {
        const Read r = readText(folder, c.text);
        EXPECT_FALSE(r.ok) << c.error;
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.table.size, 0);
    }
    CubeTable table;
    std::string error;
    EXPECT_FALSE(readCubeFile(folder.file("missing.cube").string(), table, error));
    EXPECT_EQ(error, "Cannot open file");
}

TEST(CubeLut, GradeBlockTakesTheTableOnlyOnSuccess) {
    TempFolder folder;
    const auto path = folder.file("looks/Film.cube");
    test_support::writeTextFile(path, "LUT_3D_SIZE 2\n" + triplets(8));
    LutSettings lut;
    // Set away from 1 so that the check below can tell that loading resets the strength.
    lut.strength = 0.3f;
    std::string error;
    ASSERT_TRUE(readLutFile(path.string(), lut, error));
    EXPECT_TRUE(lut.active);
    EXPECT_EQ(lut.strength, 1.0f);
    EXPECT_EQ(lut.name, "Film.cube");
    EXPECT_EQ(lut.path, path.string());
    EXPECT_EQ(lut.size, 2);

    // The same path now holds 7 of 8 rows, so the failed load meets a block that is already filled
    // and must keep its table and name.
    test_support::writeTextFile(path, "LUT_3D_SIZE 2\n" + triplets(7));
    const LutSettings before = lut;
    EXPECT_FALSE(readLutFile(path.string(), lut, error));
    EXPECT_EQ(error, "Incomplete LUT data");
    EXPECT_EQ(lut.table, before.table);
    EXPECT_EQ(lut.name, before.name);
    EXPECT_EQ(lutDisplayName("C:\\luts\\a.cube"), "a.cube");
}

TEST(CubeLut, WritesTheHeaderAndReadsBackToSixDigits) {
    TempFolder folder;
    LutSettings lut;
    lut.size = 2;
    lut.table = {0.5f, 1.0f, 0.0392157f, 1e-05f, 0.333333333f, 0, 0, 0, 0, 0, 0, 0,
                 0,    0,    0,          0,      0,            0, 0, 0, 0, 1, 1, 1};
    const std::string path = folder.file("out.cube").string();
    std::string error;
    ASSERT_TRUE(writeLutFile(path, lut, error)) << error;
    const std::string text = test_support::readTextFile(path);
    EXPECT_EQ(text.substr(0, 38), "# Oxtaline LUT export\nLUT_3D_SIZE 2\n\n0");
    EXPECT_NE(text.find("\n0.5 1 0.0392157\n1e-05 0.333333 0\n"), std::string::npos) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3 + 8);
    LutSettings back;
    ASSERT_TRUE(readLutFile(path, back, error));
    ASSERT_EQ(back.table.size(), lut.table.size());
    // Rounding to six digits costs 0.333333333 about 3.3e-7, inside the 1e-6 allowed; above 1 the
    // allowance grows with the value.
    for (size_t i = 0; i < lut.table.size(); ++i) EXPECT_NEAR(back.table[i], lut.table[i], 1e-6f * std::max(1.0f, lut.table[i]));
}

TEST(CubeLut, WriteFailuresAreReportedAndKeepTheOldFile) {
    TempFolder folder;
    LutSettings lut;
    std::string error;
    EXPECT_FALSE(writeLutFile(folder.file("a.cube").string(), lut, error));
    EXPECT_EQ(error, "No LUT data");
    lut.size = 3;
    lut.table.assign(24, 0.5f);  // not 3^3 triplets
    EXPECT_FALSE(writeLutFile(folder.file("a.cube").string(), lut, error));
    EXPECT_EQ(error, "No LUT data");

    lut.size = 17;
    // 14739 values match size 17, so the table check passes and the failure comes from opening the
    // file. As text each value takes at least five characters, over 70,000 bytes in all, far past
    // the limit of 1000 used below.
    lut.table.assign(size_t(17) * 17 * 17 * 3, 0.25f);
    EXPECT_FALSE(writeLutFile(folder.path().string() + "/no/such/folder/a.cube", lut, error));
    EXPECT_EQ(error, "Cannot write file: No such file or directory");

    const std::string path = folder.file("keep.cube").string();
    test_support::writeTextFile(path, "old");
    {
        ScopedFileSizeLimit limit(1000);  // the disk fills during the write
        EXPECT_FALSE(writeLutFile(path, lut, error));
    }
    EXPECT_EQ(error, "Cannot write file: File too large");
    EXPECT_EQ(test_support::readTextFile(path), "old");
}
