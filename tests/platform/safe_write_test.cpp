/*
 * Saves through writeFileReplacing into a temporary folder and checks which names are left there.
 * One test plants names built from a target, a process id and a number, then expects a save to
 * delete those of an ended process and keep the others. The other test kills a forked child during
 * a large save, and expects the next save to leave a single file with the new text.
 */
#include "platform/safe_write.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/temp_folder.h"

using test_support::readTextFile;
using test_support::TempFolder;
using test_support::writeTextFile;

namespace {

// The id of a process that has ended.
pid_t endedProcess() {
    const pid_t child = fork();
    // _exit ends the child here; a plain return would run the rest of the test a second time in
    // the child.
    if (child == 0) _exit(0);
    int status = 0;
    // Until it is waited for, an ended child stays a zombie whose id still counts as existing.
    waitpid(child, &status, 0);
    return child;
}

}  // namespace

TEST(SafeWrite, LeftoversOfWritersThatNoLongerRunAreRemovedOnTheNextSave) {
    TempFolder dir;
    const std::filesystem::path target = dir.file("work.oxproj");
    const std::string dead = std::to_string(endedProcess());
    const std::string alive = std::to_string(getppid());
    const std::string self = std::to_string(getpid());
    const std::vector<std::string> removed = {"work.oxproj.tmp-" + dead + "-0", "work.oxproj.tmp-" + dead + "-17"};
    const std::vector<std::string> kept = {
        "work.oxproj.tmp-" + alive + "-0",    // a save still running elsewhere
        "work.oxproj.tmp-" + self + "-99",    // one of our own threads' saves
        "other.oxproj.tmp-" + dead + "-0",    // another target's
        "work.oxproj.tmp-" + dead + "-x",     // not a name we make
        "work.oxproj.tmp-" + dead,
        "work.oxproj.bak",
    };
    for (const auto& name : removed) writeTextFile(dir.file(name), "half");
    for (const auto& name : kept) writeTextFile(dir.file(name), "keep");

    std::string reason;
    ASSERT_EQ(writeFileReplacing(target.string(), "new", &reason), WriteResult::kWritten) << reason;
    EXPECT_EQ(readTextFile(target), "new");
    for (const auto& name : removed) EXPECT_FALSE(std::filesystem::exists(dir.file(name))) << name;
    for (const auto& name : kept) EXPECT_TRUE(std::filesystem::exists(dir.file(name))) << name;
}

TEST(SafeWrite, ASaveKilledHalfwayLeavesTheOldFileAndItsTemporaryGoesAtTheNextSave) {
    TempFolder dir;
    const std::string target = dir.file("big.json").string();
    ASSERT_EQ(writeFileReplacing(target, "old"), WriteResult::kWritten);
    // A child saving 64 MiB is killed while it writes.
    const pid_t child = fork();
    if (child == 0) {
        writeFileReplacing(target, std::string(64u << 20, 'x'));
        _exit(0);
    }
    // Polls up to 2,000 times with 1 ms pauses, about 2 s, so that the kill comes after the
    // temporary appears.
    for (int i = 0; i < 2000; ++i) {
        bool started = false;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            started = started || entry.path().filename().string().find(".tmp-") != std::string::npos;
        if (started) break;
        usleep(1000);
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    if (readTextFile(target) != "old") GTEST_SKIP() << "the child finished before it was killed";
    ASSERT_EQ(writeFileReplacing(target, "next"), WriteResult::kWritten);
    EXPECT_EQ(readTextFile(target), "next");
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) files += entry.is_regular_file();
    // The target alone; the killed child's temporary would make it 2.
    EXPECT_EQ(files, 1u);
}
