// Component downloads with the real curl against a loopback HTTP server that
// the test starts, and file:// addresses. The real model host is never used.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "media/component_downloads.h"
#include "media/components.h"
#include "media/process.h"
#include "media/sha256.h"
#include "platform/pref_file_path.h"
#include "media/tool_discovery.h"
#include "tests/media/media_fixtures.h"
#include "tests/media/zip_fixtures.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using zip_test::readBytes;
using zip_test::writeBytes;

// Content that passes for a model: the magic number in the first four bytes, zeros after it. The
// size must be at least 4.
std::string modelBytes(size_t size) {
    std::string bytes(size, '\0');
    const char magic[4] = {'l', 'm', 'g', 'g'};  // 0x67676d6c, little-endian
    std::copy(magic, magic + 4, bytes.begin());
    return bytes;
}

// Starts a server for each test and sets up one job, index 0, which is the index the tests pass to
// the download functions. Progress is read back from that job.
struct DownloadTest : ::testing::Test {
    test_support::ScopedDataHome home;
    test_support::TempFolder served;
    Process server;
    std::string base;  // "http://127.0.0.1:<port>/"

    void SetUp() override {
        std::string error;
        ASSERT_TRUE(server.start({"python3", std::string(OXTALINE_TEST_MEDIA_DIR) + "/loopback_http_server.py",
                                  served.path().string()},
                                 true, true, "", error))
            << error;
        std::string port;
        // The server prints its port as its first line. Reading also stops when its output closes,
        // which leaves the port empty and is caught by the check below.
        char c;
        while (server.read(&c, 1) == 1 && c != '\n') port += c;
        ASSERT_FALSE(port.empty());
        base = "http://127.0.0.1:" + port + "/";
        // The flag is shared by the whole program, and the cancel test leaves it set.
        downloadCancel = false;
        // A running download updates the jobs from another thread, so the list is touched only
        // under this lock.
        std::lock_guard<std::mutex> lock(componentsMutex);
        componentJobs.assign(1, ComponentJob{});
    }
    void TearDown() override {
        server.wait();
        // The host and the archive list outlive the test, so both are put back for the ones that
        // follow.
        setSpeechModelHost("https://huggingface.co/ggerganov/whisper.cpp/resolve/main/");
        setFfmpegDownloadUrls({});
        std::lock_guard<std::mutex> lock(componentsMutex);
        componentJobs.clear();
    }
    // Returns a copy made under the lock, so a test can look at it while the download thread goes
    // on writing.
    ComponentJob job() {
        std::lock_guard<std::mutex> lock(componentsMutex);
        return componentJobs[0];
    }
    std::string serve(const std::string& name, const std::string& bytes) {
        writeBytes(served.file(name), bytes);
        return served.file(name).string();
    }
};

TEST_F(DownloadTest, SizesFollowRedirectChainsToTheLastHopAndAreZeroWithoutALength) {
    const std::string path = serve("f.bin", std::string(123457, 'f'));
    EXPECT_EQ(remoteFileSize(base + "files/f.bin"), 123457);
    // Three redirects come before the file, and the size has to be that of the file, not of a
    // redirect's own answer.
    EXPECT_EQ(remoteFileSize(base + "redirect/3/f.bin"), 123457);
    EXPECT_EQ(remoteFileSize(base + "nolength/f.bin"), 0);
    EXPECT_EQ(remoteFileSize("file://" + path), 123457);
}

TEST_F(DownloadTest, ProgressGrowsWithThePartialFileAndEndsAtItsSize) {
    const std::string content(1500000, 'p');
    serve("slow.bin", content);
    const std::string out = served.file("got.bin").string();
    std::vector<int64_t> seen;
    bool ok = false;
    std::string error;
    // curlDownload blocks until the end, so it runs on its own thread while the test samples the
    // progress.
    std::thread download([&] { ok = curlDownload(base + "slow/slow.bin", out, 0, error); });
    while (true) {
        seen.push_back(job().bytesDone);
        if (seen.back() == int64_t(content.size())) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // 400 samples 50 ms apart end the loop after about 20 s if the download fails and never
        // reaches the full size.
        if (seen.size() > 400) break;
    }
    // ok and error are written by the download thread, so they may be read only after the join.
    download.join();
    ASSERT_TRUE(ok) << error;
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // At least one value between nothing and everything shows that progress follows the partial
    // file rather than jumping at the end.
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(),
                            [&](int64_t n) { return n > 0 && n < int64_t(content.size()); }));
    EXPECT_EQ(job().bytesDone, int64_t(content.size()));
    EXPECT_EQ(job().bytesTotal, 0);  // no length: bytes without a total
    EXPECT_EQ(readBytes(out), content);
    EXPECT_FALSE(fs::exists(out + ".log"));

    // With a length the total is known; a second download adds to both counts.
    ASSERT_TRUE(curlDownload(base + "redirect/2/slow.bin", out, 0, error)) << error;
    // The first download had no length and added nothing to the total, so the job now shows
    // 3000000 bytes done of a total of 1500000.
    EXPECT_EQ(job().bytesTotal, int64_t(content.size()));
    EXPECT_EQ(job().bytesDone, 2 * int64_t(content.size()));
}

TEST_F(DownloadTest, FailuresGiveCurlsFirstLineAndLeaveNoFiles) {
    const std::string out = served.file("out.bin").string();
    struct Case {
        std::string address;
        std::string start;
    };
    const std::vector<Case> cases = {
        {base + "files/missing.bin", "the download failed: curl: (22)"},
        {"file://" + served.file("nothing-here").string(), "the download failed: curl: (37)"},
        {"http://example.com/model.bin", "only https downloads are allowed"},
        {"ftp://127.0.0.1/model.bin", "only https downloads are allowed"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(curlDownload(c.address, out, 0, error)) << c.address;
        // Only the start is compared, since the rest of curl's message differs between its
        // versions.
        EXPECT_EQ(error.rfind(c.start, 0), 0u) << c.address << " -> " << error;
        EXPECT_FALSE(fs::exists(out)) << c.address;
        EXPECT_FALSE(fs::exists(out + ".log")) << c.address;
    }
    // The host has to match as a whole: 127.0.0.1.evil merely begins like a loopback address. A
    // false result does not mean refused, as https addresses give false too.
    const std::vector<std::pair<std::string, bool>> local = {
        {"file:///tmp/x", true},         {"http://127.0.0.1:80/x", true}, {"http://localhost/x", true},
        {"http://[::1]:8080/x", true},   {"http://127.0.0.1.evil/x", false}, {"http://localhost.evil/", false},
        {"https://example.com/", false}, {"http://example.com/", false}};
    for (const auto& [address, expected] : local) EXPECT_EQ(isLocalAddress(address), expected) << address;
}

TEST_F(DownloadTest, CancelStopsWithinThePollAndRemovesThePartialFile) {
    serve("long.bin", std::string(6000000, 'l'));
    const std::string out = served.file("long.part").string();
    // Starts as true, so the false checked below must come from the download.
    bool ok = true;
    std::string error;
    std::thread download([&] { ok = curlDownload(base + "slow/long.bin", out, 0, error); });
    while (job().bytesDone == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto before = std::chrono::steady_clock::now();
    // Set only after the first bytes have arrived, so there is a partial file to remove.
    downloadCancel = true;
    download.join();
    // Well within the 9 s the whole file takes to arrive, however loaded the machine.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count(), 5.0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, "cancelled");
    EXPECT_FALSE(fs::exists(out));
    EXPECT_FALSE(fs::exists(out + ".log"));
    // Cancelling must also collect the curl process, which would otherwise remain as a zombie.
    EXPECT_EQ(media_test::zombieChildren(), 0);
}

TEST_F(DownloadTest, ModelsNeedTheSizeFloorAndTheMagicNumberAndReplaceAnOldFile) {
    setSpeechModelHost(base + "files/");
    const SpeechModelInfo tiny{"tiny", "ggml-tiny.bin", 75, ""};
    const std::string dest = whisperComponentsDir() + "ggml-tiny.bin";
    struct Case {
        std::string served;
        std::string error;
    };
    // The first has the right magic number but is one byte short of the 1000000 minimum, the
    // second is long enough but starts like a web page, and the third sits exactly on the minimum.
    // The good one must come last, because the earlier cases check that no model file exists.
    const std::vector<Case> cases = {
        {modelBytes(999999), "the downloaded model is incomplete"},
        {std::string(1200000, '<'), "the downloaded file is not a speech model"},
        {modelBytes(1000000), ""},
    };
    for (const Case& c : cases) {
        serve("ggml-tiny.bin", c.served);
        std::string error;
        // An empty error text in the table stands for an expected success.
        EXPECT_EQ(downloadSpeechModel(0, tiny, error), c.error.empty());
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(fs::exists(dest), c.error.empty());
        EXPECT_FALSE(fs::exists(dest + ".part"));
        EXPECT_FALSE(fs::exists(dest + ".part.log"));
    }
    // downloadSpeechModel leaves the job in this state even after a success; moving it on is up to
    // its caller.
    EXPECT_EQ(job().state, ComponentJobState::Downloading);
    // An existing model of the same name is replaced.
    std::string newer = modelBytes(1000001);
    // One byte longer and with a different last byte, so an old file left in place would fail the
    // comparison.
    newer.back() = 'n';
    serve("ggml-tiny.bin", newer);
    std::string error;
    ASSERT_TRUE(downloadSpeechModel(0, tiny, error)) << error;
    EXPECT_EQ(readBytes(dest), newer);
    // A server error page (404) is a failed download and leaves nothing.
    const SpeechModelInfo missing{"base", "ggml-base.bin", 142, ""};
    EXPECT_FALSE(downloadSpeechModel(0, missing, error));
    EXPECT_EQ(error.rfind("the download failed: ", 0), 0u) << error;
    EXPECT_FALSE(fs::exists(whisperComponentsDir() + "ggml-base.bin"));
}

TEST_F(DownloadTest, FfmpegFromAConfiguredArchiveRunsAndIsFoundThenAFailingSourceFallsThrough) {
    // The archive must hold a real ffmpeg, because installing ends with a check that the program
    // runs.
    const std::string ffmpeg = media_test::realFfmpeg();
    std::string ffprobe = "/usr/bin/ffprobe";
    zip_test::makeZip(served.file("ffmpeg.zip"), {{"ffmpeg-build/bin/ffmpeg", readBytes(ffmpeg), true},
                                                   {"ffmpeg-build/bin/ffprobe", readBytes(ffprobe), true},
                                                   {"ffmpeg-build/doc/readme.txt", "docs", true}});
    const std::string digest = fileSha256(served.file("ffmpeg.zip").string());
    ASSERT_EQ(digest.size(), 64u);
    // The outer list holds alternative sources tried in order, the inner lists the archives that
    // belong to one source. The first source points to a missing file, so the second has to take
    // over.
    setFfmpegDownloadUrls({{{base + "files/missing.zip", digest}}, {{base + "files/ffmpeg.zip", digest}}});
    std::string error;
    ASSERT_TRUE(installFfmpeg(0, error)) << error;
    const std::string dir = ffmpegComponentsDir();
    // The programs sit in a nested folder of the archive but must land directly in the components
    // folder, without the other contents.
    EXPECT_TRUE(fs::exists(dir + "ffmpeg"));
    EXPECT_TRUE(fs::exists(dir + "ffprobe"));
    EXPECT_FALSE(fs::exists(dir + "readme.txt"));
    EXPECT_FALSE(fs::exists(dir + "download0.zip"));
    const int64_t size = fs::file_size(served.file("ffmpeg.zip"));
    EXPECT_EQ(job().bytesTotal, size);  // counted again from 0 for the second source
    EXPECT_EQ(job().bytesDone, size);
    EXPECT_EQ(job().state, ComponentJobState::Unpacking);
    // The installed copies must be found even though the system has its own.
    EXPECT_EQ(locateTool("ffmpeg"), dir + "ffmpeg");
    EXPECT_EQ(locateTool("ffprobe"), dir + "ffprobe");
}

TEST_F(DownloadTest, FfmpegArchivesWhoseDigestDiffersAreDeletedBeforeUnpacking) {
    zip_test::makeZip(served.file("ffmpeg.zip"), {{"bin/ffmpeg", "#!/bin/sh\necho pwned\n", true}});
    const std::string wrong(64, '0');
    // Both sources fail, for different reasons, and the message joins the reasons in the order of
    // the attempts.
    setFfmpegDownloadUrls({{{base + "files/ffmpeg.zip", wrong}}, {{base + "files/missing.zip", wrong}}});
    std::string error;
    EXPECT_FALSE(installFfmpeg(0, error));
    EXPECT_EQ(error.rfind("the downloaded file does not match its checksum; the download failed: ", 0), 0u)
        << error;
    EXPECT_FALSE(fs::exists(ffmpegComponentsDir() + "ffmpeg"));
    EXPECT_FALSE(fs::exists(ffmpegComponentsDir() + "download0.zip"));
    // An archive that unpacks but holds no running ffmpeg fails its version check.
    zip_test::makeZip(served.file("broken.zip"), {{"bin/ffmpeg", "not a program", true}});
    // The digest is the right one, so this archive gets past the checksum and fails only when the
    // unpacked program is run.
    setFfmpegDownloadUrls({{{base + "files/broken.zip", fileSha256(served.file("broken.zip").string())}}});
    EXPECT_FALSE(installFfmpeg(0, error));
    EXPECT_EQ(error, "the downloaded ffmpeg does not run on this computer");
    // Without configured sources there is nothing to download.
    setFfmpegDownloadUrls({});
    EXPECT_FALSE(installFfmpeg(0, error));
    // error still held the previous message, so the empty text shows that installFfmpeg clears it.
    EXPECT_EQ(error, "");
}

TEST_F(DownloadTest, DownloadToolKindKeepsItsFirstAnswer) {
    EXPECT_EQ(downloadToolKind(), 0);
    // Copied into a string, because the pointer from getenv may no longer be valid after setenv.
    const std::string path = getenv("PATH");
    setenv("PATH", "/nonexistent", 1);
    // A new search with this PATH would find no tools, so the same answer shows that the first one
    // was kept.
    EXPECT_EQ(downloadToolKind(), 0);
    // Later tests start python3 by name and need the real PATH.
    setenv("PATH", path.c_str(), 1);
}

}  // namespace

namespace {

TEST(FileSha256, MatchesKnownDigestsAcrossBlockBoundaries) {
    test_support::TempFolder folder;
    // SHA-256 works in blocks of 64 bytes. The 56-byte text leaves no room for the padding and
    // length in its block and needs a second one; a million bytes are exactly 15625 blocks, so the
    // padding gets a block of its own.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& [text, digest] : cases) {
        writeBytes(folder.file("f"), text);
        EXPECT_EQ(fileSha256(folder.file("f").string()), digest) << text.size();
    }
    // A file that can't be read gives an empty string instead of a digest, so callers have to
    // check for it.
    EXPECT_EQ(fileSha256(folder.file("missing").string()), "");
}

}  // namespace

namespace {

TEST(ComponentSettings, TheHostAndChecksummedSourcesAreReadAndUncheckedArchivesLeftOut) {
    test_support::ScopedDataHome home;
    std::string error;
    EXPECT_TRUE(loadComponentSettings(&error));  // no file: the defaults stay
    EXPECT_EQ(speechModelHost(), "https://huggingface.co/ggerganov/whisper.cpp/resolve/main/");
    EXPECT_TRUE(ffmpegDownloadUrls().empty());
    // Only the form of a digest matters here, 64 hex digits, as nothing is downloaded.
    const std::string digest(64, 'a');
    const std::string path = prefFilePath("components.json");
    fs::create_directories(fs::path(path).parent_path());
    // Of the six entries the first and the fourth remain. The others have no digest, a digest that
    // is too short, the wrong type or no archives. A source with two archives stays together as
    // one entry.
    writeBytes(path, R"({"speechModelHost": "https://models.example/", "ffmpegSources": [
        [{"url": "https://a.example/one.zip", "sha256": ")" + digest + R"("}],
        [{"url": "https://b.example/two.zip"}],
        [{"url": "https://c.example/three.zip", "sha256": "short"}],
        [{"url": "https://d.example/x.zip", "sha256": ")" + digest + R"("},
         {"url": "https://d.example/y.zip", "sha256": ")" + digest + R"("}],
        "not a source", []]})");
    EXPECT_TRUE(loadComponentSettings(&error)) << error;
    EXPECT_EQ(speechModelHost(), "https://models.example/");
    const auto sources = ffmpegDownloadUrls();
    // An ASSERT, because the lines below index into the list.
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0][0].url, "https://a.example/one.zip");
    EXPECT_EQ(sources[1].size(), 2u);
    // Broken JSON is an error, unlike a missing file, which counts as success above.
    writeBytes(path, "[1, 2");
    EXPECT_FALSE(loadComponentSettings(&error));
    EXPECT_EQ(error, "components.json is not a settings object");
    setSpeechModelHost("https://huggingface.co/ggerganov/whisper.cpp/resolve/main/");
    setFfmpegDownloadUrls({});
}

}  // namespace

namespace {

TEST(RemoteFileSize, AServerThatNeverAnswersDoesNotHoldUpACancel) {
    // A listening socket that accepts nothing: curl waits for an answer.
    Process silent;
    std::string error;
    // The script prints its port and then waits on its input, which keeps the socket open. The
    // system completes connections to a listening socket by itself, so curl connects and then
    // waits for an answer that never comes.
    ASSERT_TRUE(silent.start({"python3", "-c",
                              "import socket, sys\n"
                              "s = socket.socket(); s.bind(('127.0.0.1', 0)); s.listen(1)\n"
                              "print(s.getsockname()[1], flush=True); sys.stdin.read()\n"},
                             true, true, "", error));
    std::string port;
    char c;
    while (silent.read(&c, 1) == 1 && c != '\n') port += c;
    downloadCancel = false;
    // Starts at -1, so the 0 expected below must have been returned by the call.
    int64_t size = -1;
    std::thread ask([&] { size = remoteFileSize("http://127.0.0.1:" + port + "/model.bin"); });
    // Lets curl connect and begin waiting before the cancel is set.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto before = std::chrono::steady_clock::now();
    downloadCancel = true;
    ask.join();
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count(), 5.0);
    // A cancelled request reports the same 0 as a file of unknown length.
    EXPECT_EQ(size, 0);
    downloadCancel = false;
    silent.wait();
}

}  // namespace
