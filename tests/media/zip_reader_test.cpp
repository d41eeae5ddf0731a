// The ZIP reader on archives made by python3's zipfile and on hand-patched bytes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "media/zip_reader.h"
#include "tests/media/zip_fixtures.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace zip_test;

// Gives each test its own temporary folder: archives lie at its top and unpacked files in out, so
// the two can be listed apart.
struct ZipReaderTest : ::testing::Test {
    test_support::TempFolder folder;
    std::string dest() {
        fs::create_directories(folder.file("out"));
        // The reader joins member names straight onto this string, as its write error shows, so
        // the slash at the end is needed.
        return folder.file("out").string() + "/";
    }
    std::vector<std::string> written() {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder.file("out"))) names.push_back(entry.path().filename());
        // Directory iteration has no fixed order, so the names are sorted before tests compare
        // them with a list.
        std::sort(names.begin(), names.end());
        return names;
    }
    // Unpacks `bytes` written as an archive; returns the error (empty on success).
    std::string unpack(const std::string& bytes) {
        const auto path = folder.file("patched.zip");
        writeBytes(path, bytes);
        std::string error;
        const bool ok = unzipFfmpeg(path.string(), dest(), error);
        // Ties the two signals together: failure must come with a message, and success must leave
        // the error empty.
        EXPECT_EQ(ok, error.empty()) << error;
        return error;
    }
};

TEST_F(ZipReaderTest, WantedMembersAreWrittenFlatAndLowerCasedWithProgramsExecutable) {
    const std::string big(200000, 'x');
    // Programs are taken from whatever folder they are in, while libraries need bin/ or lib/ in
    // their path. The first and last members both become ffmpeg once flattened and lower-cased, so
    // the last one overwrites the first. Stored and deflated members are mixed to cover both ways
    // of reading.
    makeZip(folder.file("a.zip"), {{"build/Bin/FFmpeg", "program one", true},
                                   {"build/bin/ffprobe", big, false},
                                   {"lib/LIBAVCODEC.so.61", "codec", true},
                                   {"bin/libswscale.so", "scale", false},
                                   {"share/libextra.so", "skipped: not under bin/ or lib/", true},
                                   {"bin/", "", false},
                                   {"doc/readme.txt", "skipped", true},
                                   {"other/ffmpeg", "the later one wins", true}});
    std::string error;
    ASSERT_TRUE(unzipFfmpeg(folder.file("a.zip").string(), dest(), error)) << error;
    EXPECT_EQ(written(), (std::vector<std::string>{"ffmpeg", "ffprobe", "libavcodec.so.61", "libswscale.so"}));
    EXPECT_EQ(readBytes(folder.file("out/ffmpeg")), "the later one wins");
    EXPECT_EQ(readBytes(folder.file("out/ffprobe")), big);
    EXPECT_EQ(readBytes(folder.file("out/libavcodec.so.61")), "codec");
    struct stat st {};
    ASSERT_EQ(stat(folder.file("out/ffmpeg").c_str(), &st), 0);
    // The recipe given to makeZip carries no file modes, so the execute bit has to come from the
    // reader, which sets it for programs and not for libraries.
    EXPECT_TRUE(st.st_mode & S_IXUSR);
    ASSERT_EQ(stat(folder.file("out/libswscale.so").c_str(), &st), 0);
    EXPECT_FALSE(st.st_mode & S_IXUSR);
}

TEST_F(ZipReaderTest, EndRecordIsFoundUpToTheCommentLimitAndNotBeyond) {
    // The comment length is a 16-bit field, so 65535 is its maximum. With the 22 bytes of the end
    // record, the signature then lies 65557 bytes from the end of the file; one more byte puts it
    // out of the search's reach.
    makeZip(folder.file("c.zip"), {{"ffmpeg", "p", true}}, std::string(65535, 'c'));
    std::string bytes = readBytes(folder.file("c.zip"));
    EXPECT_EQ(unpack(bytes), "");
    EXPECT_EQ(unpack(bytes + "x"), "the downloaded file is not a zip");
    // 21 bytes are one short of the smallest end record. The 5000 bytes below are long enough but
    // hold no signature.
    EXPECT_EQ(unpack(std::string(21, 'P')), "the downloaded file is not a zip");
    EXPECT_EQ(unpack(std::string(5000, 'P')), "the downloaded file is not a zip");
    std::string error;
    EXPECT_FALSE(unzipFfmpeg(folder.file("missing.zip").string(), dest(), error));
    EXPECT_EQ(error, "could not open the downloaded file");
}

TEST_F(ZipReaderTest, ArchivesWithoutWantedMembersSayFfmpegIsMissing) {
    // An archive without members is still a valid zip, so the complaint is about ffmpeg and not
    // about the format.
    makeZip(folder.file("e.zip"), {});
    EXPECT_EQ(unpack(readBytes(folder.file("e.zip"))), "ffmpeg was not in the downloaded file");
    makeZip(folder.file("n.zip"), {{"readme.txt", "x", true}, {"lib/", "", false}});
    EXPECT_EQ(unpack(readBytes(folder.file("n.zip"))), "ffmpeg was not in the downloaded file");
}

TEST_F(ZipReaderTest, PatchedRecordsGiveThePartsMessages) {
    // Both members are stored, so their two sizes are equal and the data can be patched without
    // recompressing. The unwanted one comes first, so the reader has to step over it to reach
    // ffmpeg.
    makeZip(folder.file("p.zip"), {{"doc/skipped.txt", "skip me", false}, {"bin/ffmpeg", "program", false}});
    const std::string good = readBytes(folder.file("p.zip"));
    // Offsets taken from the good archive fit every patched copy, because the patches overwrite
    // bytes and never change the length.
    const size_t skipped = centralEntryOffset(good, 0), wanted = centralEntryOffset(good, 1);
    struct Case {
        const char* what;
        std::function<void(std::string&)> patch;
        std::string message;
    };
    // In a central entry the method is at 10, the compressed size at 20, the full size at 24 and
    // the local header's offset at 42. A size of 0xFFFFFFFF marks zip64, which matters just for a
    // member that is to be unpacked, hence the empty message in the first case.
    const std::vector<Case> cases = {
        {"zip64 on a skipped member", [&](std::string& b) { put32(b, skipped + 20, 0xFFFFFFFF); }, ""},
        {"zip64 on a wanted member", [&](std::string& b) { put32(b, wanted + 24, 0xFFFFFFFF); },
         "the zip uses a format that is not supported (zip64)"},
        {"another method", [&](std::string& b) { put16(b, wanted + 10, 12); },
         "the zip uses a compression that is not supported"},
        {"stored with unequal sizes", [&](std::string& b) { put32(b, wanted + 24, 3); },
         "the zip uses a compression that is not supported"},
        {"central signature", [&](std::string& b) { b[wanted] = 'X'; }, "the zip is damaged"},
        {"local header past the end", [&](std::string& b) { put32(b, wanted + 42, 0x7FFFFFF0); },
         "the zip is damaged"},
        {"local signature", [&](std::string& b) { b[size_t(b.find("bin/ffmpeg") - 30)] = 'X'; },
         "the zip is damaged"},
        {"data past the end", [&](std::string& b) {
             // Both sizes are raised together: unequal ones would be refused as an unsupported
             // compression before the missing data was noticed.
             put32(b, wanted + 20, 0x10000000);
             put32(b, wanted + 24, 0x10000000);
         }, "the zip is damaged"},
        {"entry count past the directory", [&](std::string& b) {
             // The end record holds the entry count at 10 and the directory's offset at 16. Nine
             // entries are claimed but two exist, so a third would begin where the end record
             // lies.
             put16(b, b.rfind(std::string("PK\x05\x06", 4)) + 10, 9);
         }, "the zip is damaged"},
        {"central offset past the end", [&](std::string& b) {
             put32(b, b.rfind(std::string("PK\x05\x06", 4)) + 16, 0xFFFFFFF0);
         }, "the zip is damaged"},
        {"zero entries", [&](std::string& b) { put16(b, b.rfind(std::string("PK\x05\x06", 4)) + 10, 0); },
         "ffmpeg was not in the downloaded file"},
    };
    for (const Case& c : cases) {
        std::string bytes = good;
        c.patch(bytes);
        EXPECT_EQ(unpack(bytes), c.message) << c.what;
    }
}

TEST_F(ZipReaderTest, DeflateBombsAndHugeDeclaredSizesFailWithoutLargeAllocations) {
    makeZip(folder.file("d.zip"), {{"bin/ffmpeg", std::string(100000, 'z'), true}});
    const std::string good = readBytes(folder.file("d.zip"));
    const size_t entry = centralEntryOffset(good, 0);
    std::string huge = good;
    // One below the zip64 mark, so it is treated as an ordinary size. Deflate can't expand data
    // much beyond 1000 times, which lets the reader refuse it from the sizes alone.
    put32(huge, entry + 24, 0xFFFFFFFE);  // more than the compressed data can hold
    EXPECT_EQ(unpack(huge), "the zip is damaged");
    std::string small = good;
    put32(small, entry + 24, 10);  // the data expands beyond what was declared
    EXPECT_EQ(unpack(small), "could not unpack ffmpeg");
    std::string longer = good;
    put32(longer, entry + 24, 100001);  // a byte short of the declared size
    EXPECT_EQ(unpack(longer), "could not unpack ffmpeg");
    std::string garbage = good;
    // The local header comes before the directory, so the first match is its copy of the name. The
    // 10 added are the name's length, and the compressed data follows directly.
    const size_t dataAt = good.find("bin/ffmpeg") + 10;
    // The low bits of 0xFF announce a block type that deflate reserves, so inflating fails at the
    // first block.
    for (size_t i = 0; i < 8; ++i) garbage[dataAt + i] = char(0xFF);
    EXPECT_EQ(unpack(garbage), "could not unpack ffmpeg");
}

TEST_F(ZipReaderTest, HostileNamesAreOnlyEverWrittenFlatInsideTheDestination) {
    // What follows the last slash or backslash becomes the file name. bin/.. leaves no usable name
    // and is skipped without an error, while lib/../../libup.so.1 counts as being under lib/
    // although that isn't its direct parent.
    makeZip(folder.file("h.zip"), {{"../../escape/ffmpeg", "a", true},
                                   {"/absolute/bin/libevil.so", "b", true},
                                   {"..\\..\\bin\\ffprobe", "c", true},
                                   {"bin/..", "d", true},
                                   {"lib/../../libup.so.1", "e", true}});
    std::string error;
    ASSERT_TRUE(unzipFfmpeg(folder.file("h.zip").string(), dest(), error)) << error;
    EXPECT_EQ(written(), (std::vector<std::string>{"ffmpeg", "ffprobe", "libevil.so", "libup.so.1"}));
    std::vector<std::string> all;
    // Walks the whole temporary folder, so a file written beside out would show up as well.
    for (const auto& entry : fs::recursive_directory_iterator(folder.path()))
        if (entry.is_regular_file()) all.push_back(fs::relative(entry.path(), folder.path()).string());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<std::string>{"h.zip", "out/ffmpeg", "out/ffprobe", "out/libevil.so",
                                             "out/libup.so.1"}));
}

TEST_F(ZipReaderTest, MembersReplaceOldFilesThroughPartFilesAndUnwritableTargetsAreReported) {
    makeZip(folder.file("r.zip"), {{"bin/ffmpeg", "new", true}});
    const std::string out = dest();
    writeBytes(out + "ffmpeg", "old");
    writeBytes(out + "ffmpeg.part", "left over");
    std::string error;
    ASSERT_TRUE(unzipFfmpeg(folder.file("r.zip").string(), out, error)) << error;
    EXPECT_EQ(readBytes(out + "ffmpeg"), "new");
    // The leftover part file is gone too: it was reused and then took the place of the old ffmpeg.
    EXPECT_EQ(written(), (std::vector<std::string>{"ffmpeg"}));
    // dest() isn't used here because it would create its folder; the reader doesn't create a
    // missing one and names the target it couldn't write.
    const std::string missing = folder.file("no-such-folder").string() + "/";
    EXPECT_FALSE(unzipFfmpeg(folder.file("r.zip").string(), missing, error));
    EXPECT_EQ(error, "could not write " + missing + "ffmpeg");
}

TEST(ZipMembers, WantedNameRules) {
    // Case is ignored, and a library may have a version after .so. Below, ffmpeg2 shows that
    // program names must match in full, and bin/.so that a library needs a name before its suffix.
    for (const char* name : {"ffmpeg", "bin/ffprobe", "x/FFMPEG.EXE", "bin/libavutil.so.59", "lib/libx.so",
                             "Bin/LIBA.SO"})
        EXPECT_TRUE(isWantedFfmpegMember(name)) << name;
    for (const char* name : {"ffmpeg2", "share/libx.so", "bin/.so", "bin/", "lib/..", "readme", "bin/ffplay"})
        EXPECT_FALSE(isWantedFfmpegMember(name)) << name;
}

}  // namespace
