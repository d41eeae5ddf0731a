// The program as a process: exit codes, console messages and threads.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <signal.h>

#include <cstdlib>
#include <filesystem>

#include "app/app.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

using namespace test_support;

namespace {

int threadCount() {
    int n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
}

}  // namespace

TEST(Program, FailedStartPrintsInitFailedAndExitsWithOne) {
    ScopedDataHome home;
    ChildOptions options;
    options.setEnv = {{"SDL_VIDEODRIVER", "no-such-driver"}};
    const ChildResult r = runChild({OXTALINE_PROGRAM}, options);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.rfind("SDL: ", 0), 0u) << r.err;
    EXPECT_EQ(r.err.substr(r.err.size() - 12), "Init failed\n") << r.err;
}

TEST(Program, FailedStartLeavesNoThreadBehind) {
    const int before = threadCount();
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    {
        App app;
        EXPECT_FALSE(app.init());
    }
    unsetenv("SDL_VIDEODRIVER");
    // A thread joined a moment ago may still be listed while the kernel
    // reaps it: a thread left running stays listed through the whole wait.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (threadCount() != before && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(threadCount(), before);
}

TEST(Program, ClosingExitsWithZero) {
    ScopedDataHome home;
    ChildOptions options;
    options.setEnv = {{"XDG_DATA_HOME", home.path().string()}};
    // Once the window is up, ask the program to quit as the desktop does on logout.
    options.onOutput = [](const std::string& out) { return out.find("DPI scale") != std::string::npos ? SIGTERM : 0; };
    const ChildResult r = runChild({OXTALINE_PROGRAM}, options);
    EXPECT_FALSE(r.timedOut) << r.err;
    EXPECT_EQ(r.signal, 0) << r.err;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("OpenGL "), std::string::npos) << r.out;
}
