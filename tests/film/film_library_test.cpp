// The film library: folder scans, the built-in pack, load errors and the
// generation counter, and the combined start-up load.
#include <filesystem>

#include <gtest/gtest.h>

#include "film/film_library.h"
#include "film/film_pack.h"
#include "tests/support/temp_folder.h"

using test_support::TempFolder;
using test_support::writeTextFile;

namespace {

// Builds a small valid LUT profile: 2 x 2 x 2 grid points, each mapped to its own colour with red
// changing fastest. The name goes in unescaped, so it must hold no quote or backslash. Tests use
// it to tell which of two copies with one id was kept.
std::string profile(const std::string& name) {
    return R"({"format": "oxtaline-filmstock", "type": "lut", "name": ")" + name +
           R"(", "lut": {"size": 2, "data": [0,0,0, 1,0,0, 0,1,0, 1,1,0, 0,0,1, 1,0,1, 0,1,1, 1,1,1]}})";
}

std::vector<std::string> ids(const FilmLibrary& lib) {
    std::vector<std::string> out;
    for (const FilmStock& s : lib.stocks) out.push_back(s.id);
    return out;
}

}  // namespace

TEST(FilmLibrary, ScansFoldersInOrderAndTheFirstIdWins) {
    TempFolder a, b;
    writeTextFile(a.file("portra.json"), profile("from a"));
    writeTextFile(b.file("portra.json"), profile("from b"));
    writeTextFile(b.file("b.json"), profile("b"));
    writeTextFile(b.file("A.json"), profile("A"));
    writeTextFile(b.file("a.JSON"), profile("upper-case extension"));
    std::filesystem::create_directory(b.file("sub.json"));
    FilmLibrary lib;
    lib.scanFolders({a.path().string(), "/no/such/folder", b.path().string()});
    // The folder order comes first, then the order inside a folder: "A" precedes "b" although
    // b.json was written earlier. The second portra, the .JSON file and the directory called
    // sub.json add no stock.
    EXPECT_EQ(ids(lib), (std::vector<std::string>{"portra", "A", "b"}));
    EXPECT_EQ(lib.stocks[0].name, "from a");
    // A duplicate id and a folder that does not exist are passed over without an error line.
    EXPECT_TRUE(lib.loadErrors.empty());
    // The missing folder stays in the list, and the scan of all three counts as one generation.
    EXPECT_EQ(lib.folders.size(), 3u);
    EXPECT_EQ(lib.generation, 1);
    EXPECT_EQ(lib.indexOf("b"), 2);
    EXPECT_EQ(lib.indexOf("B"), -1);
    EXPECT_EQ(lib.stocks[0].sourcePath, a.file("portra.json").string());
}

TEST(FilmLibrary, FailedFilesBecomeErrorLines) {
    TempFolder f;
    writeTextFile(f.file("broken.json"), "{");
    writeTextFile(f.file("x.json"), R"({"format": "other"})");
    writeTextFile(f.file("ok.json"), profile("ok"));
    FilmLibrary lib;
    lib.scanFolders({f.path().string()});
    EXPECT_EQ(ids(lib), (std::vector<std::string>{"ok"}));
    // ASSERT stops the test here, because the lines below index into loadErrors.
    ASSERT_EQ(lib.loadErrors.size(), 2u);
    // rfind with position 0 can match at the start alone, so this is a prefix test that leaves the
    // rest of the parser's wording free. Column 2 is where input ends after the single "{".
    EXPECT_EQ(lib.loadErrors[0].rfind("broken.json: [json.exception.parse_error.101] parse error at line 1, column 2", 0), 0u)
        << lib.loadErrors[0];
    EXPECT_EQ(lib.loadErrors[1], "x.json: not a oxtaline-filmstock file");

    FilmStock stock;
    std::string error;
    // Called directly, the loader reports the bare reason; the file name in front of the lines
    // above is not part of it.
    EXPECT_FALSE(loadFilmStockFile(f.file("missing.json").string(), stock, error));
    EXPECT_EQ(error, "cannot open");
}

TEST(FilmLibrary, RescanForgetsDeletedProfiles) {
    TempFolder f;
    writeTextFile(f.file("gone.json"), profile("gone"));
    FilmLibrary lib;
    lib.scanFolders({f.path().string()});
    ASSERT_EQ(lib.indexOf("gone"), 0);
    std::filesystem::remove(f.file("gone.json"));
    // The argument is the library's own list, so a scan that resets its folders must not lose the
    // paths it is about to read.
    lib.scanFolders(lib.folders);
    EXPECT_EQ(lib.indexOf("gone"), -1);
    EXPECT_EQ(lib.generation, 2);
    EXPECT_EQ(lib.folders, (std::vector<std::string>{f.path().string()}));
}

TEST(FilmLibrary, UserFolderIsTheFirstThatExists) {
    TempFolder f;
    std::filesystem::create_directory(f.file("second"));
    FilmLibrary lib;
    lib.folders = {f.file("first").string(), f.file("second").string()};
    EXPECT_EQ(lib.userFolder(), f.file("second").string());
    // Neither folder exists now, so the first is chosen and created, including its missing parent
    // "one".
    lib.folders = {f.file("one/deep").string(), f.file("two").string()};
    EXPECT_EQ(lib.userFolder(), f.file("one/deep").string());
    EXPECT_TRUE(std::filesystem::is_directory(f.file("one/deep")));
}

TEST(FilmLibrary, PackLayoutAndItsDefects) {
    FilmLibrary lib;
    std::string error;
    const std::vector<uint8_t> empty = buildFilmPack({});
    // A pack without entries is just the 10-byte header, so the 9 bytes tried below are one too
    // few.
    ASSERT_EQ(empty.size(), 10u);
    EXPECT_TRUE(lib.loadPack(empty.data(), empty.size(), error));
    EXPECT_TRUE(lib.stocks.empty());

    EXPECT_FALSE(lib.loadPack(empty.data(), 9, error));
    EXPECT_EQ(error, "corrupt film container");
    std::vector<uint8_t> wrongMagic = empty;
    wrongMagic[0] = 'X';
    // Cleared because the previous failure left the same text, which would satisfy the next check
    // by itself.
    error.clear();
    EXPECT_FALSE(lib.loadPack(wrongMagic.data(), wrongMagic.size(), error));
    EXPECT_EQ(error, "corrupt film container");

    // A profile that does not parse costs one error line and does not stop the entries after it; a
    // repeated id keeps the first copy and adds no line.
    const std::vector<uint8_t> pack =
        buildFilmPack({{"one", profile("1")}, {"bad", "{"}, {"one", profile("duplicate")}, {"two", profile("2")}});
    error.clear();
    EXPECT_TRUE(lib.loadPack(pack.data(), pack.size(), error));
    EXPECT_EQ(error, "");
    EXPECT_EQ(ids(lib), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(lib.stocks[0].name, "1");
    EXPECT_EQ(lib.stocks[1].sourcePath, "enc:two");
    ASSERT_EQ(lib.loadErrors.size(), 1u);
    EXPECT_EQ(lib.loadErrors[0].rfind("bad: [json.exception.parse_error.101]", 0), 0u) << lib.loadErrors[0];
    EXPECT_TRUE(lib.folders.empty());

    // Cut inside every part of the last entry: its length field, name, data length and data.
    const std::vector<uint8_t> two = buildFilmPack({{"first", profile("1")}, {"second", profile("2")}});
    // Header 10, name length 4, "first" 5, data length 4, then the data. From there, +2 falls
    // inside the name length, +6 after two letters of "second", and +12 halfway through the data
    // length.
    const size_t secondStart = 10 + 4 + 5 + 4 + profile("1").size();
    for (size_t cut : {secondStart + 2, secondStart + 6, secondStart + 4 + 6 + 2, two.size() - 1}) {
        FilmLibrary cutLib;
        error.clear();
        // A cut pack still counts as loaded: the result is true, the whole entries before the cut
        // stay, and the error text tells of the loss.
        EXPECT_TRUE(cutLib.loadPack(two.data(), cut, error)) << cut;
        EXPECT_EQ(error, "truncated film container") << cut;
        EXPECT_EQ(ids(cutLib), (std::vector<std::string>{"first"})) << cut;
        EXPECT_EQ(cutLib.loadErrors, (std::vector<std::string>{"filmstocks.enc: truncated film container"})) << cut;
    }
    // A length field that claims more than the whole pack.
    std::vector<uint8_t> huge = buildFilmPack({{"x", profile("x")}});
    // Bytes 10 to 13 are the first name length, now 4294967295. In 32 bits, 14 plus that wraps to
    // 13 and would look in range, so the bounds check must not wrap.
    huge[10] = huge[11] = huge[12] = huge[13] = 0xff;
    FilmLibrary hugeLib;
    EXPECT_TRUE(hugeLib.loadPack(huge.data(), huge.size(), error));
    EXPECT_EQ(error, "truncated film container");
    EXPECT_TRUE(hugeLib.stocks.empty());
}

TEST(FilmLibrary, BuiltInPackHoldsTheDemoStocks) {
    FilmLibrary lib;
    const std::vector<uint8_t> bytes = test_support::readFile(OXTALINE_BUILT_PACK);
    std::string error;
    ASSERT_TRUE(lib.loadPack(bytes.data(), bytes.size(), error)) << error;
    EXPECT_TRUE(lib.loadErrors.empty());
    ASSERT_EQ(lib.stocks.size(), 5u);
    int types[5] = {};
    for (const FilmStock& s : lib.stocks) {
        EXPECT_TRUE(s.synthetic) << s.id;
        EXPECT_EQ(s.sourcePath, "enc:" + s.id);
        // The enum value is the index, so it has to lie in 0 to 4. Five stocks with a count of 1
        // in each slot means one stock per type.
        types[static_cast<int>(s.type)]++;
    }
    for (int t = 0; t < 5; ++t) EXPECT_EQ(types[t], 1) << "type " << t;
}

TEST(FilmLibrary, ReloadJoinsFoldersAndPackWithOneGeneration) {
    TempFolder user, data;
    writeTextFile(user.file("shared.json"), profile("user copy"));
    writeTextFile(user.file("broken.json"), "[");
    const std::vector<uint8_t> pack =
        buildFilmPack({{"shared", profile("pack copy")}, {"packed", profile("p")}, {"cut", profile("c")}});
    // Dropping 3 bytes cuts into the data of the last entry, so "cut" is lost while "packed"
    // before it survives.
    test_support::writeFile(data.file("filmstocks.enc"), std::vector<uint8_t>(pack.begin(), pack.end() - 3));

    FilmLibrary lib;
    // Starting from 7 shows that a reload counts on from the current value, and that folders and
    // pack together add one, not two.
    lib.generation = 7;
    const std::vector<std::string> folders = {user.path().string()};
    reloadFilmLibrary(lib, folders, data.file("filmstocks.enc").string());
    EXPECT_EQ(ids(lib), (std::vector<std::string>{"shared", "packed"}));
    EXPECT_EQ(lib.stocks[0].name, "user copy");  // a user profile shadows the pack's
    EXPECT_EQ(lib.folders, folders);
    EXPECT_EQ(lib.generation, 8);
    ASSERT_EQ(lib.loadErrors.size(), 2u);
    // Folder errors come before pack errors in the joined list.
    EXPECT_EQ(lib.loadErrors[0].rfind("broken.json: ", 0), 0u);
    EXPECT_EQ(lib.loadErrors[1], "filmstocks.enc: truncated film container");

    // The menu's rescan passes the library's own folder list.
    reloadFilmLibrary(lib, lib.folders, data.file("filmstocks.enc").string());
    // Here the folders argument was lib.folders itself, so the list must survive being both input
    // and output.
    EXPECT_EQ(lib.folders, folders);
    EXPECT_EQ(lib.generation, 9);

    // Without a readable pack the user's stocks still load, "packed" from the earlier reload is
    // gone, and the failure becomes the last error line.
    reloadFilmLibrary(lib, folders, data.file("none.enc").string());
    EXPECT_EQ(ids(lib), (std::vector<std::string>{"shared"}));
    EXPECT_EQ(lib.loadErrors.back(), "cannot read filmstocks.enc");
}
