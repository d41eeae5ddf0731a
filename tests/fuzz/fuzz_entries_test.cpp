// The fuzz entry points without the fuzzing engine: every seed of every
// reader's corpus and every hostile reproducer runs in a process of its own,
// which must end normally (refused or read, a saved document reading again)
// within a second of processor time and 200 MB. The input ends where an
// inaccessible page begins, so a read past it ends the process in any build.
#include "fuzz/fuzz_entries.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>


#include "tests/support/child_process.h"
#include "tests/support/guarded_bytes.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

const fs::path kCorpus = OXTALINE_FUZZ_CORPUS;
const fs::path kHostileCopies = fs::path(OXTALINE_TEST_FIXTURES) / "hostile";
const fs::path kHostileShared = OXTALINE_HOSTILE_INPUTS;
const fs::path kHostileSharedNew = OXTALINE_HOSTILE_INPUTS_NEW;
const fs::path kHostileShared3 = OXTALINE_HOSTILE_INPUTS_3;
const fs::path kHostileShared4 = OXTALINE_HOSTILE_INPUTS_4;
const fs::path kHostileShared5 = OXTALINE_HOSTILE_INPUTS_5;

// Readers whose hostile files another part of the program answers for.
const std::set<std::string> kCheckedElsewhere = {"font_file"};

struct Run {
    bool endedNormally = false;
    std::string how;
    double seconds = 0;  // processor time of the child
    long peakKilobytes = 0;
};

Run runInChild(const FuzzTarget& target, const std::vector<uint8_t>& bytes) {
    Run result;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        const test_support::GuardedBytes guarded = test_support::bytesBeforeGuardPage(bytes);
        target.run(guarded.data, guarded.size);
        _exit(0);
    }
    int status = 0;
    rusage usage{};
    for (;;) {
        const pid_t done = wait4(child, &status, WNOHANG, &usage);
        if (done == child) break;
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(20)) {
            kill(child, SIGKILL);
            wait4(child, &status, 0, &usage);
            result.how = "did not end within 20 s";
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Processor time, not the wall clock: the bound is on the reader's own
    // work, which a machine busy with other tests does not change.
    result.seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    result.peakKilobytes = usage.ru_maxrss;
    result.endedNormally = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    result.how = WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status))
                                     : "exit code " + std::to_string(WEXITSTATUS(status));
    return result;
}

// The unpacked bytes of a gzip file, by python3's gzip module (the stb
// inflater refuses the single-code Huffman tables a very repetitive file
// packs into). Empty when the file is not one.
std::vector<uint8_t> gunzip(const fs::path& file) {
    const test_support::ChildResult run = test_support::runChild(
        {"python3", "-c", "import gzip, sys; sys.stdout.buffer.write(gzip.open(sys.argv[1]).read())", file.string()});
    if (run.exitCode != 0) return {};
    return std::vector<uint8_t>(run.out.begin(), run.out.end());
}

// A file's bytes as its reader sees them: ".gz" files unpacked first.
std::vector<uint8_t> inputBytes(const fs::path& file) {
    if (file.extension() != ".gz") return test_support::readFile(file);
    std::vector<uint8_t> unpacked = gunzip(file);
    EXPECT_FALSE(unpacked.empty()) << file << " does not unpack";
    return unpacked;
}

void expectBounded(const FuzzTarget& target, const fs::path& file) {
    const std::vector<uint8_t> bytes = inputBytes(file);
    const Run run = runInChild(target, bytes);
    EXPECT_TRUE(run.endedNormally) << target.name << " on " << file << ": " << run.how;
    EXPECT_LT(run.seconds, 1.0) << target.name << " on " << file;
    EXPECT_LT(run.peakKilobytes, 200 * 1024) << target.name << " on " << file;
}

std::vector<fs::path> filesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Runs every file of a folder through one reader's entry; the number of
// files run.
size_t runFilesThrough(const fs::path& folder, const std::string& reader) {
    const FuzzTarget* target = findFuzzTarget(reader);
    EXPECT_NE(target, nullptr) << "no fuzz entry for the hostile folder " << reader;
    if (!target) return 0;
    const std::vector<fs::path> files = filesIn(folder);
    for (const fs::path& file : files) expectBounded(*target, file);
    return files.size();
}

// Runs every file of one reader's hostile folder through its entry.
size_t runHostileReader(const fs::path& folder) { return runFilesThrough(folder, folder.filename().string()); }

// Runs every file of a hostile-inputs folder through the entry its
// sub-folder names.
void runHostileFolder(const fs::path& root) {
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(root)) {
        if (!entry.is_directory()) continue;
        const std::string reader = entry.path().filename().string();
        if (kCheckedElsewhere.count(reader) != 0) continue;
        files += runHostileReader(entry.path());
    }
    EXPECT_GT(files, 0u);
}

}  // namespace

TEST(FuzzEntries, EveryReaderHasASeedCorpusThatRunsClean) {
    for (const FuzzTarget& target : fuzzTargets()) {
        const fs::path folder = kCorpus / target.name;
        ASSERT_TRUE(fs::is_directory(folder)) << "no seed corpus for " << target.name;
        EXPECT_EQ(findFuzzTarget(target.name), &target);
        const std::vector<fs::path> seeds = filesIn(folder);
        EXPECT_FALSE(seeds.empty()) << target.name;
        for (const fs::path& seed : seeds) expectBounded(target, seed);
    }
}

TEST(FuzzEntries, HostileCopiesKeptWithTheTestsStayFixed) { runHostileFolder(kHostileCopies); }

TEST(FuzzEntries, EverySharedHostileInputStaysFixed) {
    if (!fs::is_directory(kHostileShared))
        GTEST_SKIP() << "no hostile-inputs folder at " << kHostileShared << " (set OXTALINE_HOSTILE_INPUTS)";
    runHostileFolder(kHostileShared);
}

TEST(FuzzEntries, EveryNewSharedHostileInputStaysFixed) {
    if (!fs::is_directory(kHostileSharedNew))
        GTEST_SKIP() << "no hostile-inputs folder at " << kHostileSharedNew << " (set OXTALINE_HOSTILE_INPUTS_NEW)";
    runHostileFolder(kHostileSharedNew);
}

TEST(FuzzEntries, ThirdSharedHostileInputsStayFixed) {
    if (!fs::is_directory(kHostileShared3))
        GTEST_SKIP() << "no hostile-inputs folder at " << kHostileShared3 << " (set OXTALINE_HOSTILE_INPUTS_3)";
    runHostileFolder(kHostileShared3);
}

// A reader that reads one byte past its input is stopped in any build, not
// only under the address sanitizer; reading up to the last byte is fine.
TEST(FuzzEntries, AReadPastTheInputEndsTheRun) {
    const FuzzTarget upToTheEnd{"last-byte", [](const uint8_t* data, size_t size) {
        volatile uint8_t sum = 0;
        for (size_t i = 0; i < size; ++i) sum = uint8_t(sum + data[i]);
    }};
    const FuzzTarget pastTheEnd{"one-past", [](const uint8_t* data, size_t size) {
        volatile uint8_t byte = data[size];
        (void)byte;
    }};
    for (size_t size : {size_t(0), size_t(1), size_t(4095), size_t(4096), size_t(10000)}) {
        const std::vector<uint8_t> bytes(size, 7);
        EXPECT_TRUE(runInChild(upToTheEnd, bytes).endedNormally) << size;
        const ::Run over = runInChild(pastTheEnd, bytes);
        EXPECT_FALSE(over.endedNormally) << size;
        EXPECT_EQ(over.how, "ended by signal " + std::to_string(SIGSEGV)) << size;
    }
}

// The fourth set holds reproducers of whole roads through the program too
// (tested where those roads are); its picture files replay here.
TEST(FuzzEntries, FourthSharedPictureInputsStayFixed) {
    if (!fs::is_directory(kHostileShared4))
        GTEST_SKIP() << "no hostile-inputs folder at " << kHostileShared4 << " (set OXTALINE_HOSTILE_INPUTS_4)";
    EXPECT_EQ(runHostileReader(kHostileShared4 / "decode_stb"), 3u);
}

// The fifth set's pictures with components no scan writes, and the sound
// files of the same shapes, go through the picture and depth map entries.
TEST(FuzzEntries, FifthSharedPictureInputsStayFixed) {
    if (!fs::is_directory(kHostileShared5))
        GTEST_SKIP() << "no hostile-inputs folder at " << kHostileShared5 << " (set OXTALINE_HOSTILE_INPUTS_5)";
    for (const char* reader : {"decode_stb", "depth_map"}) {
        EXPECT_EQ(runFilesThrough(kHostileShared5 / "decode_unwritten", reader), 7u) << reader;
        EXPECT_EQ(runFilesThrough(kHostileShared5 / "controls", reader), 3u) << reader;
    }
}

TEST(FuzzEntries, PackedInputsAreUnpacked) {
    const std::vector<uint8_t> xml = gunzip(kHostileCopies / "lens_database/deep-nesting-400000.xml.gz");
    ASSERT_GT(xml.size(), 1000000u);
    EXPECT_EQ(std::string(xml.begin(), xml.begin() + 14), "<lensdatabase>");
    test_support::TempFolder folder;
    test_support::writeTextFile(folder.file("cut.gz"), "\x1f\x8b\x08");
    EXPECT_TRUE(gunzip(folder.file("cut.gz")).empty());
}
