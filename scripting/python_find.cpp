// Interpreter discovery for the Python runner, with a time limit on each probe.
#include "scripting/python_find.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "media/process.h"
#include "platform/text_trim.h"
#include "scripting/python_path.h"

namespace {

// Runs `program --version` and collects its answer; false when it cannot be
// started, does not end within the probe time (it is killed) or exits with a
// code other than 0.
bool askVersion(const std::string& program, std::string& answer, const std::atomic<bool>* cancel) {
    const std::string errPath = tempFilePath("python_version.txt");
    Process child;
    std::string error;
    if (errPath.empty() || !child.start({program, "--version"}, false, true, errPath, error)) {
        if (!errPath.empty()) ::unlink(errPath.c_str());
        return false;
    }
    // Standard output is read until it ends and then the exit is awaited,
    // both within the probe time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kPythonProbeSeconds);
    const auto goOn = [&] { return std::chrono::steady_clock::now() < deadline && !(cancel && *cancel); };
    std::string out;
    fcntl(child.stdoutRead, F_SETFL, fcntl(child.stdoutRead, F_GETFL) | O_NONBLOCK);
    for (bool ended = false; !ended && goOn();) {
        pollfd ready{child.stdoutRead, POLLIN, 0};
        ::poll(&ready, 1, 20);
        char block[4096];
        const ssize_t got = ::read(child.stdoutRead, block, sizeof block);
        if (got > 0) {
            out.append(block, static_cast<size_t>(got));
        } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
            ended = true;
        }
    }
    int code = -1;
    bool exited = false;
    while (!(exited = child.poll(code)) && goOn()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!exited) {
        child.kill();
        ::unlink(errPath.c_str());
        return false;
    }
    const std::string err = readPrivateFile(errPath);
    ::unlink(errPath.c_str());
    if (code != 0) return false;
    answer = trimWhitespace(out.empty() ? err : out);
    return true;
}

}  // namespace

std::vector<std::string> pythonCandidates() {
    std::vector<std::string> candidates;
    const std::string configured = pythonPath();
    if (!configured.empty()) candidates.push_back(configured);
    for (const char* name : {"python", "py", "python3"}) candidates.push_back(name);
    return candidates;
}

std::string findPython(std::string* version, const std::atomic<bool>* cancel) {
    for (const std::string& candidate : pythonCandidates()) {
        if (cancel && *cancel) return {};
        std::string answer;
        if (!askVersion(candidate, answer, cancel)) continue;
        if (answer.size() > 7 && answer.find("Python 3") != std::string::npos) {
            if (version) *version = answer;
            return candidate;
        }
    }
    return {};
}
