/*
 * Starts child programs with posix_spawnp, waits for them to end and turns the wait status into an
 * exit code; the measured runs also fill in elapsed time, processor time and peak memory. A run
 * builds null-terminated argument and environment arrays, describes the child's redirections as
 * file actions, spawns, and then blocks until the child is reaped. When the start fails, the
 * caller gets a default ChildRun or a plain -1, so the exit code is what tells a failed start from
 * a very short run.
 */
#include "bench/child_run.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// This process's environment with `changes` (NAME=value) added or put in
// place of the entries of the same names.
std::vector<std::string> environmentWith(const std::vector<std::string>& changes) {
    std::vector<std::string> entries;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        // Names are compared whole, up to the first '=': a change PATH=/x drops PATH=/usr/bin but
        // leaves PATHEXT=1 in place.
        for (const std::string& c : changes) replaced = replaced || c.substr(0, c.find('=')) == name;
        if (!replaced) entries.push_back(entry);
    }
    entries.insert(entries.end(), changes.begin(), changes.end());
    return entries;
}

// Starts args[0] with its standard output (and, when told, its errors) sent
// to /dev/null; 0 when it could not start.
pid_t startQuiet(const std::vector<std::string>& args, bool errorsToo, const std::vector<std::string>& environment = {}) {
    // The array borrows the characters of `args`, so those strings must stay unchanged until the
    // spawn returns; `entries` below has to outlive `envp` for the same reason.
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const std::vector<std::string> entries = environmentWith(environment);
    std::vector<char*> envp;
    for (const auto& e : entries) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (errorsToo) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns an error number, and no child has process id 0, so 0 can stand for
    // failure. On success the caller must wait for the id, or the ended child stays a zombie.
    return started == 0 ? pid : 0;
}

// A child ended by a signal has no exit status and gives -1, the same value as one that never
// started.
int exitCodeOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

double cpuSecondsOf(const rusage& usage) {
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

ChildRun runMeasured(const std::vector<std::string>& args, const std::vector<std::string>& environment) {
    ChildRun run;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = startQuiet(args, false, environment);
    if (pid == 0) return run;
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this one child, so earlier children do not raise its peak as they
    // would with getrusage(RUSAGE_CHILDREN).
    wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
    run.cpuSeconds = cpuSecondsOf(usage);
    run.exitCode = exitCodeOf(status);
    return run;
}

ChildRun runMeasuredThroughPipe(const std::vector<std::string>& args) {
    ChildRun run;
    int ends[2];
    if (pipe(ends) != 0) return run;
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions run in the order they are added: the write end must become descriptor 1 before
    // the original is closed.
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    posix_spawn_file_actions_addclose(&actions, ends[1]);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end has to go, or the read loop below would never see the end
    // of the output.
    close(ends[1]);
    if (started != 0) {
        close(ends[0]);
        return run;
    }
    std::vector<char> buffer(1 << 20);
    // Draining comes before the wait because a child that fills the pipe blocks until someone
    // reads; waiting first could hang both.
    while (read(ends[0], buffer.data(), buffer.size()) > 0) {
    }
    close(ends[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    run.cpuSeconds = cpuSecondsOf(usage);
    run.exitCode = exitCodeOf(status);
    return run;
}

int runQuietly(const std::vector<std::string>& args) {
    const pid_t pid = startQuiet(args, true);
    if (pid == 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return exitCodeOf(status);
}

std::string besideThisProgram(const char* name) {
    std::error_code error;
    // If the link cannot be read, the path is empty and the result is the bare name.
    return (std::filesystem::read_symlink("/proc/self/exe", error).parent_path() / name).string();
}

bool onPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "";
    size_t start = 0;
    // With "/usr/bin::/bin" the starts are 0, 9 and 10; the empty entry at 9 is skipped, and start
    // 15 passes the length 14 and ends the loop.
    while (start <= folders.size()) {
        const size_t end = std::min(folders.find(':', start), folders.size());
        const std::string candidate = folders.substr(start, end - start) + "/" + name;
        if (end > start && access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}
