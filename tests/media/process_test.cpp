#include "media/process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/media/media_fixtures.h"
#include "tests/support/temp_folder.h"

namespace {

using media_test::openDescriptors;
using media_test::reapOrphan;
using media_test::ScopedSubreaper;
using media_test::zombieChildren;

std::string narrow(const std::u16string& wide) {
    std::string out;
    for (char16_t c : wide) out.push_back(c < 128 ? static_cast<char>(c) : '?');
    return out;
}


// Sets TMPDIR while it lives and puts back the value it found, so the tests
// after it in the same process see the suite's own temporary folder.
class ScopedTmpdir {
public:
    explicit ScopedTmpdir(const std::filesystem::path& folder) {
        if (const char* now = std::getenv("TMPDIR")) previous = now;
        setenv("TMPDIR", folder.c_str(), 1);
    }
    ~ScopedTmpdir() {
        if (previous) setenv("TMPDIR", previous->c_str(), 1);
        else unsetenv("TMPDIR");
    }

private:
    std::optional<std::string> previous;
};

}  // namespace

TEST(CommandLine, QuotesEachArgumentSoItSplitsBackUnchanged) {
    struct Case {
        std::vector<std::string> args;
        const char* line;
    } cases[] = {
        {{"ffmpeg"}, "ffmpeg"},
        {{"prog", "C:\\my dir\\"}, "prog \"C:\\my dir\\\\\""},
        {{"prog", "say \"hi\""}, "prog \"say \\\"hi\\\"\""},
        {{"prog", "a\\\\\"b"}, "prog \"a\\\\\\\\\\\"b\""},  // two backslashes and a quote: five and the quote
        {{"prog", "C:\\path\\file"}, "prog C:\\path\\file"},
        {{"prog", ""}, "prog \"\""},
        {{"prog", "\r"}, "prog \r"},
        {{"prog", "tab\there", "new\nline", "v\vt"}, "prog \"tab\there\" \"new\nline\" \"v\vt\""},
    };
    for (const auto& c : cases) EXPECT_EQ(narrow(buildCommandLine(c.args)), c.line) << c.line;
}

TEST(CommandLine, Utf8ToUtf16) {
    EXPECT_EQ(utf8ToWide(""), u"");
    EXPECT_EQ(utf8ToWide("abc"), u"abc");
    EXPECT_EQ(utf8ToWide("caf\xC3\xA9"), u"caf\u00E9");
    EXPECT_EQ(utf8ToWide("\xE2\x82\xAC"), u"\u20AC");
    EXPECT_EQ(utf8ToWide("\xF0\x9F\x8E\xAC"), u"\U0001F3AC");  // a surrogate pair
    EXPECT_EQ(utf8ToWide("a\xFF" "b"), u"a\uFFFD" "b");
    EXPECT_EQ(utf8ToWide("\xC3"), u"\uFFFD");  // cut short at the end
    EXPECT_EQ(utf8ToWide("\xED\xA0\x80x"), u"\uFFFDx");  // an encoded surrogate is invalid
}

TEST(Process, PipesBothWaysAndReportsTheExitCode) {
    Process proc;
    std::string error = "untouched";
    ASSERT_TRUE(proc.start({"sh", "-c", "tr a-z A-Z; exit 3"}, true, true, "", error));
    EXPECT_EQ(error, "untouched");  // only a failure writes the error text
    EXPECT_TRUE(proc.running);
    const std::string text = "hello child";
    ASSERT_TRUE(proc.write(text.data(), text.size()));
    EXPECT_TRUE(proc.write(text.data(), 0));
    ::close(proc.stdinWrite);  // end of input, so tr finishes
    proc.stdinWrite = -1;
    char buffer[64] = {};
    EXPECT_EQ(proc.read(buffer, sizeof buffer), text.size());  // short count: the stream ended
    EXPECT_EQ(std::string(buffer), "HELLO CHILD");
    EXPECT_EQ(proc.wait(), 3);
    EXPECT_FALSE(proc.running);
    EXPECT_EQ(proc.wait(), -1);
    int code = 0;
    EXPECT_TRUE(proc.poll(code));
    EXPECT_EQ(code, -1);
    EXPECT_FALSE(proc.write(text.data(), 0));  // no input pipe any more
    EXPECT_EQ(proc.read(buffer, 1), 0u);
}

TEST(Process, ExitCodesOfSignalsAndKills) {
    Process proc;
    std::string error;
    ASSERT_TRUE(proc.start({"sh", "-c", "kill -TERM $$"}, false, false, "", error));
    EXPECT_EQ(proc.wait(), 128 + SIGTERM);

    ASSERT_TRUE(proc.start({"sleep", "30"}, false, false, "", error));
    int code = 0;
    EXPECT_FALSE(proc.poll(code));
    proc.terminate();
    EXPECT_EQ(proc.wait(), 1);  // killed by us

    // A second start on a record that still runs a child ends the first.
    ASSERT_TRUE(proc.start({"sleep", "30"}, false, true, "", error));
    const pid_t first = proc.process;
    ASSERT_TRUE(proc.start({"true"}, false, false, "", error));
    EXPECT_NE(proc.process, first);
    EXPECT_NE(::kill(first, 0), 0);  // gone and reaped
    EXPECT_EQ(proc.wait(), 0);
    EXPECT_EQ(zombieChildren(), 0);
}

TEST(Process, StartFailureNamesTheProgramAndErrno) {
    const int before = openDescriptors();
    Process proc;
    std::string error;
    EXPECT_FALSE(proc.start({"/no/such/program-here", "x"}, true, true, "", error));
    EXPECT_EQ(error, "cannot start /no/such/program-here (error " + std::to_string(ENOENT) + ")");
    EXPECT_FALSE(proc.running);
    EXPECT_FALSE(proc.start({}, false, false, "", error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(openDescriptors(), before);  // nothing left open

    std::string out, err;
    EXPECT_EQ(runCapture({"no-such-program-anywhere"}, out, &err), -1);
    EXPECT_EQ(err, "cannot start no-such-program-anywhere (error " + std::to_string(ENOENT) + ")");
}

TEST(Process, WritingToAChildThatExitedFails) {
    ignoreBrokenPipeSignal();
    Process proc;
    std::string error;
    ASSERT_TRUE(proc.start({"true"}, true, false, "", error));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::vector<char> block(4 << 20, 'x');  // more than any pipe holds
    EXPECT_FALSE(proc.write(block.data(), block.size()));
    EXPECT_EQ(proc.wait(), 0);
}

TEST(Process, ChildrenStartWithDefaultSigpipe) {
    // The parent ignores SIGPIPE; a child writing into a closed pipe still
    // ends the way it would from a shell.
    ignoreBrokenPipeSignal();
    Process proc;
    std::string error;
    ASSERT_TRUE(proc.start({"sh", "-c", "while true; do echo data; done"}, false, true, "", error));
    char buffer[16];
    EXPECT_EQ(proc.read(buffer, sizeof buffer), sizeof buffer);
    ::close(proc.stdoutRead);
    proc.stdoutRead = -1;
    EXPECT_EQ(proc.wait(), 128 + SIGPIPE);
}

TEST(Process, TerminateFromAnotherThreadEndsABlockedRead) {
    const int before = openDescriptors();
    Process proc;
    std::string error;
    ASSERT_TRUE(proc.start({"sleep", "30"}, false, true, "", error));
    std::thread reader([&] {
        char buffer[16];
        EXPECT_EQ(proc.read(buffer, sizeof buffer), 0u);
        // The pipe end stays open until the owning thread closes it.
        EXPECT_GE(proc.stdoutRead, 0);
        proc.kill();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto t0 = std::chrono::steady_clock::now();
    proc.terminate();
    reader.join();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
    EXPECT_EQ(proc.stdoutRead, -1);
    EXPECT_EQ(openDescriptors(), before);
    EXPECT_EQ(zombieChildren(), 0);
    proc.terminate();  // harmless on an empty record
}

TEST(Process, WaitCancellable) {
    std::atomic<bool> cancel{true};
    Process proc;
    std::string error;
    int code = 7;
    ASSERT_TRUE(proc.start({"sleep", "30"}, false, false, "", error));
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(proc.waitCancellable(cancel, code));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
    EXPECT_FALSE(proc.running);

    cancel = false;
    ASSERT_TRUE(proc.start({"sh", "-c", "sleep 0.1; exit 4"}, false, false, "", error));
    EXPECT_TRUE(proc.waitCancellable(cancel, code));
    EXPECT_EQ(code, 4);
    EXPECT_EQ(zombieChildren(), 0);
}

// The thread that starts a child may end long before the child does (a
// worker that hands the child on): the child lives on. `cat` answering after
// the thread has gone shows it still runs.
TEST(Process, AChildOutlivesTheThreadThatStartedIt) {
    Process proc;
    std::string error;
    pid_t starter = 0;
    std::thread([&] {
        starter = static_cast<pid_t>(gettid());
        EXPECT_TRUE(proc.start({"cat"}, true, true, "", error)) << error;
    }).join();
    ASSERT_TRUE(proc.running);
    // Gone from the thread list only once its whole exit (and any parent-death signal it sends) is done.
    const std::string task = "/proc/self/task/" + std::to_string(starter);
    for (int i = 0; i < 2000 && std::filesystem::exists(task); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_FALSE(std::filesystem::exists(task));
    ASSERT_TRUE(proc.write("ping\n", 5));
    char answer[5] = {};
    EXPECT_EQ(proc.read(answer, sizeof answer), sizeof answer) << "the child died with the thread";
    EXPECT_EQ(std::string(answer, sizeof answer), "ping\n");
    EXPECT_EQ(proc.wait(), 0);
}

// A copy of this test program starts children from its main thread and from
// a worker thread that has ended, then is killed or exits without ending
// them: each child ends with it, by SIGKILL. Adopted by this process as
// their reaper, the children's ends can be waited for.
TEST(Process, ChildrenEndWithTheProgramHoweverItEnds) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    for (const int how : {SIGKILL, SIGTERM, 0}) {
        SCOPED_TRACE(how == 0 ? "exits" : strsignal(how));
        const ScopedSubreaper reaper;
        Process program;
        std::string error;
        setenv("OXTALINE_CHILDREN_HELPER", how == 0 ? "exit" : "wait", 1);
        ASSERT_TRUE(program.start({self, "--gtest_filter=Process.HelperStartsChildren"}, false, true, "", error));
        unsetenv("OXTALINE_CHILDREN_HELPER");
        std::string out;
        char c = 0;
        while (out.find("children ") == std::string::npos || out.back() != '\n') {
            if (program.read(&c, 1) != 1) break;
            out += c;
        }
        const size_t at = out.find("children ");
        ASSERT_NE(at, std::string::npos) << out;
        pid_t first = 0, second = 0;
        ASSERT_EQ(std::sscanf(out.c_str() + at, "children %d %d", &first, &second), 2) << out;
        if (how != 0) ::kill(program.process, how);
        program.wait();
        for (const pid_t child : {first, second}) {
            int status = 0;
            ASSERT_TRUE(reapOrphan(child, status)) << "child " << child << " outlived the program";
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        }
    }
    EXPECT_EQ(zombieChildren(), 0);
}

TEST(Process, HelperStartsChildren) {
    const char* mode = std::getenv("OXTALINE_CHILDREN_HELPER");
    if (!mode) GTEST_SKIP() << "runs only as the child of ChildrenEndWithTheProgramHoweverItEnds";
    static Process fromMain, fromWorker;  // never ended here
    std::string error;
    ASSERT_TRUE(fromMain.start({"sleep", "1000"}, false, false, "", error)) << error;
    std::thread([&] { ASSERT_TRUE(fromWorker.start({"sleep", "1000"}, false, false, "", error)) << error; }).join();
    std::printf("children %d %d\n", static_cast<int>(fromMain.process), static_cast<int>(fromWorker.process));
    std::fflush(stdout);
    if (std::string(mode) == "exit") _exit(0);
    for (;;) pause();
}

TEST(RunCapture, CollectsAllOutputAndStandardError) {
    std::string out = "old", err;
    EXPECT_EQ(runCapture({"sh", "-c", "head -c 200000 /dev/zero | tr '\\0' x; echo oops >&2; exit 2"}, out, &err), 2);
    EXPECT_EQ(out, std::string(200000, 'x'));
    EXPECT_EQ(err, "oops\n");
    EXPECT_EQ(runCapture({"true"}, out), 0);
    EXPECT_EQ(out, "");
    // The error file is gone afterwards; nothing else is left in the private folder.
    const std::string folder = privateTempFolder();
    ASSERT_FALSE(folder.empty());
    std::string left;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) left += entry.path().filename().string() + " ";
    EXPECT_EQ(left, "");
}

// The private folder is made once a process, at its first use, in the
// temporary folder of the run ($TMPDIR, which the suite gives each run, else
// /tmp); a child with a TMPDIR of its own makes it there
// (ThePrivateFolderIsRemovedAtExit).
TEST(TempFiles, NamesLiveInAPrivateFolder) {
    const char* tmpdir = std::getenv("TMPDIR");
    const std::filesystem::path base = tmpdir && *tmpdir ? tmpdir : std::filesystem::temp_directory_path();
    const std::string first = tempFilePath("dec_err.txt");
    const std::string second = tempFilePath("dec_err.txt");
    const std::string folder = privateTempFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(std::filesystem::path(folder).parent_path().parent_path(), base);
    struct stat st {};
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    const std::string pid = std::to_string(getpid());
    EXPECT_EQ(first.substr(0, folder.size()), folder);
    const std::string name1 = first.substr(folder.size()), name2 = second.substr(folder.size());
    ASSERT_EQ(name1.rfind("oxtaline_" + pid + "_", 0), 0u) << name1;
    const int n1 = std::stoi(name1.substr(10 + pid.size()));
    EXPECT_EQ(name2, "oxtaline_" + pid + "_" + std::to_string(n1 + 1) + "_dec_err.txt");
    EXPECT_FALSE(std::filesystem::exists(first));  // names only
}

TEST(TempFiles, APlantedLinkDoesNotRedirectTheLog) {
    test_support::TempFolder elsewhere;
    const auto victim = elsewhere.file("victim.txt");
    test_support::writeTextFile(victim, "precious");
    const std::string log = tempFilePath("run_err.txt");
    std::filesystem::create_symlink(victim, log);

    Process proc;
    std::string error;
    ASSERT_TRUE(proc.start({"sh", "-c", "echo overwritten >&2"}, false, false, log, error));
    EXPECT_EQ(proc.wait(), 0);
    EXPECT_EQ(test_support::readTextFile(victim), "precious");
    EXPECT_EQ(readPrivateFile(log), "");  // not read through the link either
    EXPECT_EQ(openPrivateFileForWriting(log), -1);
    std::filesystem::remove(log);

    // An ordinary log is created, truncated on reuse, and read back.
    ASSERT_TRUE(proc.start({"sh", "-c", "echo first >&2"}, false, false, log, error));
    proc.wait();
    ASSERT_TRUE(proc.start({"sh", "-c", "echo again >&2"}, false, false, log, error));
    proc.wait();
    EXPECT_EQ(readPrivateFile(log), "again\n");
    std::filesystem::remove(log);  // the private folder is the whole program's
}

TEST(TempFiles, ThePrivateFolderIsRemovedAtExit) {
    // A child copy of this test program makes a temporary name and exits.
    test_support::TempFolder base;
    Process proc;
    std::string error;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const ScopedTmpdir tmpdir(base.path());
    setenv("OXTALINE_MAKE_TEMP_NAME", "1", 1);
    ASSERT_TRUE(proc.start({self, "--gtest_filter=TempFiles.HelperMakesAName"}, false, true, "", error));
    std::string out;
    char buffer[4096];
    for (size_t got; (got = proc.read(buffer, sizeof buffer)) > 0;) out.append(buffer, got);
    EXPECT_EQ(proc.wait(), 0) << out;
    unsetenv("OXTALINE_MAKE_TEMP_NAME");
    EXPECT_NE(out.find("made " + base.path().string()), std::string::npos) << out;
    EXPECT_TRUE(std::filesystem::is_empty(base.path()));
}

TEST(TempFiles, HelperMakesAName) {
    if (!std::getenv("OXTALINE_MAKE_TEMP_NAME")) GTEST_SKIP() << "runs only as the child of ThePrivateFolderIsRemovedAtExit";
    const std::string path = tempFilePath("x.txt");
    test_support::writeTextFile(path, "x");
    std::printf("made %s\n", path.c_str());
}
