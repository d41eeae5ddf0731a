// Runs a program as a child process for tests and collects what it printed.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

struct ChildResult {
    int exitCode = -1;     // -1 when it did not exit normally
    int signal = 0;        // the signal that ended it, if any
    bool timedOut = false; // killed after the time limit
    std::string out, err;
};

struct ChildOptions {
    std::vector<std::pair<std::string, std::string>> setEnv;  // added to or replacing the environment
    std::vector<std::string> unsetEnv;
    std::string workingFolder;  // empty: the test's own
    double timeoutSeconds = 30;
    // Called with the standard output seen so far, each time more arrives;
    // returning a signal number sends that signal to the child once.
    std::function<int(const std::string& outSoFar)> onOutput;
};

ChildResult runChild(const std::vector<std::string>& argv, const ChildOptions& options = {});

}  // namespace test_support
