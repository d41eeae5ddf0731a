// Child processes on Linux: vfork and exec with close-on-exec pipe ends,
// waitpid and SIGKILL. Every descriptor made here is close-on-exec, and starts
// are serialised, so a child never inherits a pipe end or log file of another.
// Every child ends with the program, however the program ends.
#include "media/process.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

std::mutex spawnMutex;
std::atomic<int32_t> tempFileCounter{0};

constexpr size_t kMaxTransfer = 16u << 20;  // one system read or write moves at most 16 MiB
constexpr int kPipeBytes = 1 << 20;         // lets a decoder run a frame or so ahead of its reader

void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// The exit code of a reaped child: its own code, 1 when we killed it, else 128
// plus the signal that ended it (the shell's convention).
int exitCodeOf(int status, bool killedByUs) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) {
        if (killedByUs && WTERMSIG(status) == SIGKILL) return 1;
        return 128 + WTERMSIG(status);
    }
    return -1;
}

// Waits until the child has ended without reaping it, so its pid cannot be
// reused while terminate() may still signal it.
bool hasEnded(pid_t pid, bool block) {
    for (;;) {
        siginfo_t info{};
        const int rc = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT | (block ? 0 : WNOHANG));
        if (rc == 0) return info.si_pid == pid;
        if (errno == EINTR) continue;
        return true;  // no such child any more (ECHILD): nothing to wait for
    }
}

// The per-process private folder for temporary files; removed at exit.
struct PrivateTempFolder {
    std::string path;  // ends in "/"; empty when it could not be made
    PrivateTempFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = (base && *base) ? base : "/tmp";
        if (pattern.back() != '/') pattern += '/';
        pattern += "oxtaline-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data())) {
            path = std::string(buffer.data()) + "/";
        } else {
            std::fprintf(stderr, "[media] cannot make a temporary folder in %s: %s\n", pattern.c_str(),
                         std::strerror(errno));
        }
    }
    ~PrivateTempFolder() {
        if (path.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// Every child is started from one thread that lives as long as the process.
// A child's parent-death signal belongs to the thread that started it, so a
// child started on a worker thread would die with that worker; a thread of
// our own that never ends makes the signal fire with the process alone. The
// thread holds every signal blocked, so none sent to the process runs on it
// (nor, through it, in a child that shares its memory until exec).
class StartingThread {
public:
    StartingThread() : owner(getpid()) {
        sigset_t all, before;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &before);
        std::thread([this] { serve(); }).detach();
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
    }
    // Runs `work` there and waits for it.
    void run(const std::function<void()>& work) {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return pending == nullptr; });
        bool finished = false;
        pending = &work;
        pendingFinished = &finished;
        changed.notify_all();
        changed.wait(lock, [&] { return finished; });
    }
    const pid_t owner;  // the process it belongs to

private:
    void serve() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return pending != nullptr; });
            const std::function<void()>* work = pending;
            bool* finished = pendingFinished;
            lock.unlock();
            (*work)();
            lock.lock();
            *finished = true;
            pending = nullptr;
            changed.notify_all();
        }
    }
    std::mutex mutex;
    std::condition_variable changed;
    const std::function<void()>* pending = nullptr;
    bool* pendingFinished = nullptr;
};

void onStartingThread(const std::function<void()>& work) {
    static std::mutex guard;
    // Never destroyed: a child may be started until the very end of the program.
    static StartingThread* current = nullptr;
    StartingThread* thread = nullptr;
    {
        std::lock_guard<std::mutex> lock(guard);
        // A copy of the program made by fork has no such thread of its own yet.
        if (!current || current->owner != getpid()) current = new StartingThread();
        thread = current;
    }
    thread->run(work);
}

// What a new child needs between vfork and exec, all made beforehand: there
// the child makes system calls only.
struct ChildStart {
    char* const* argv;
    std::vector<std::string> programs;  // the paths to try: argv[0] itself, or it in each search-path folder
    int streams[3];                     // become standard input, output and error
    pid_t parent;                       // this process
};

// A program named with a '/' is that file; a bare name is looked up in each
// folder of the search path in turn (the system's default path when none is
// set; an empty entry is the current folder), as the shell does.
std::vector<std::string> programCandidates(const std::string& program) {
    if (program.find('/') != std::string::npos) return {program};
    const char* variable = std::getenv("PATH");
    const std::string search = variable ? variable : "/bin:/usr/bin";
    std::vector<std::string> paths;
    size_t from = 0;
    for (;;) {
        const size_t colon = search.find(':', from);
        const std::string folder = search.substr(from, colon == std::string::npos ? std::string::npos : colon - from);
        paths.push_back(folder.empty() ? program : folder + "/" + program);
        if (colon == std::string::npos) break;
        from = colon + 1;
    }
    return paths;
}

// An error of execve that only says the program is not in that place.
bool notThere(int error) {
    return error == ENOENT || error == ENOTDIR || error == ESTALE || error == ENODEV || error == ETIMEDOUT ||
           error == EACCES;
}

// A child that could not become its program says why and ends.
[[noreturn]] void giveUp(volatile int* startError, int error) {
    *startError = error;
    _exit(127);
}

// The child's side, until exec. It ends with the program however the program
// ends: SIGKILL when its starting thread (which lives as long as the process)
// is gone; a parent that died before that was set is seen in getppid.
[[noreturn]] void becomeChild(const ChildStart& start, volatile int* startError) {
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) giveUp(startError, errno);
    if (getppid() != start.parent) _exit(127);
    for (int target = 0; target < 3; ++target) {
        const int source = start.streams[target];
        // A descriptor already in its place only loses its close-on-exec flag.
        if ((source == target ? fcntl(source, F_SETFD, 0) : dup2(source, target)) < 0) giveUp(startError, errno);
    }
    // No handler of the program may run in the child (it shares the
    // program's memory until exec). SIGPIPE, ignored by the program, gets the
    // default handling, so the child behaves as if started from a shell.
    for (int sig = 1; sig < NSIG; ++sig) {
        struct sigaction action {};
        if (sig == SIGKILL || sig == SIGSTOP || sigaction(sig, nullptr, &action) != 0) continue;
        const bool handled =
            (action.sa_flags & SA_SIGINFO) != 0 || (action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN);
        if (!handled && sig != SIGPIPE) continue;
        struct sigaction byDefault {};
        byDefault.sa_handler = SIG_DFL;
        sigaction(sig, &byDefault, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    bool denied = false;
    for (const std::string& program : start.programs) {
        execve(program.c_str(), start.argv, environ);
        if (!notThere(errno)) giveUp(startError, errno);
        denied = denied || errno == EACCES;
    }
    giveUp(startError, denied ? EACCES : ENOENT);
}

// Starts the child with vfork: this thread waits while the child, sharing
// its memory, sets itself up and execs, so no page of a large program is
// copied. 0, or the error that kept the child from starting (it is then reaped).
int startChild(const ChildStart& start, pid_t& pid) {
    volatile int startError = 0;
    const pid_t child = vfork();
    if (child == 0) becomeChild(start, &startError);
    if (child < 0) return errno;
    if (startError != 0) {
        int status = 0;
        waitpid(child, &status, 0);
        return startError;
    }
    pid = child;
    return 0;
}

}  // namespace

void ignoreBrokenPipeSignal() {
    static std::once_flag once;
    std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
}

Process::~Process() {
    closePipes();
}

void Process::closePipes() {
    closeFd(stdinWrite);
    closeFd(stdoutRead);
}

bool Process::start(const std::vector<std::string>& argv, bool pipeStdin, bool pipeStdout,
                    const std::string& stderrPath, std::string& error) {
    if (process != 0 || stdinWrite >= 0 || stdoutRead >= 0) kill();
    running = false;
    if (argv.empty() || argv[0].empty()) {
        error = "cannot start an empty command";
        return false;
    }
    ignoreBrokenPipeSignal();

    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    std::lock_guard<std::mutex> spawnLock(spawnMutex);
    int nullFd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    int errFd = stderrPath.empty() ? -1 : openPrivateFileForWriting(stderrPath);
    int inPipe[2] = {-1, -1}, outPipe[2] = {-1, -1};
    auto closeAll = [&] {
        closeFd(inPipe[0]);
        closeFd(inPipe[1]);
        closeFd(outPipe[0]);
        closeFd(outPipe[1]);
        closeFd(errFd);
        closeFd(nullFd);
    };
    if ((pipeStdin && pipe2(inPipe, O_CLOEXEC) != 0) || (pipeStdout && pipe2(outPipe, O_CLOEXEC) != 0)) {
        error = "pipe failed (error " + std::to_string(errno) + ")";
        closeAll();
        return false;
    }
    if (pipeStdin) fcntl(inPipe[1], F_SETPIPE_SZ, kPipeBytes);  // a smaller pipe still works
    if (pipeStdout) fcntl(outPipe[0], F_SETPIPE_SZ, kPipeBytes);

    const int childIn = pipeStdin ? inPipe[0] : nullFd;
    const int childOut = pipeStdout ? outPipe[1] : nullFd;
    const int childErr = errFd >= 0 ? errFd : nullFd;

    const ChildStart child{args.data(), programCandidates(argv[0]), {childIn, childOut, childErr}, getpid()};
    pid_t pid = 0;
    int rc = nullFd < 0 ? errno : 0;
    if (rc == 0) onStartingThread([&] { rc = startChild(child, pid); });

    if (rc != 0) {
        error = "cannot start " + argv[0] + " (error " + std::to_string(rc) + ")";
        closeAll();
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(signalMutex);
        process = pid;
        killedByUs = false;
    }
    closeFd(inPipe[0]);
    closeFd(outPipe[1]);
    stdinWrite = inPipe[1];
    stdoutRead = outPipe[0];
    inPipe[1] = outPipe[0] = -1;
    closeFd(errFd);
    closeFd(nullFd);
    running = true;
    return true;
}

size_t Process::read(void* destination, size_t n) {
    if (stdoutRead < 0) return 0;
    auto* bytes = static_cast<uint8_t*>(destination);
    size_t done = 0;
    while (done < n) {
        const ssize_t got = ::read(stdoutRead, bytes + done, std::min(n - done, kMaxTransfer));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    return done;
}

bool Process::write(const void* data, size_t n) {
    if (stdinWrite < 0) return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    size_t done = 0;
    while (done < n) {
        const ssize_t put = ::write(stdinWrite, bytes + done, std::min(n - done, kMaxTransfer));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;  // EPIPE once the child has gone (SIGPIPE is ignored)
        done += static_cast<size_t>(put);
    }
    return true;
}

int Process::reapLocked(int status) {
    process = 0;
    return exitCodeOf(status, killedByUs);
}

bool Process::poll(int& exitCode) {
    if (process == 0) {
        exitCode = -1;
        return true;
    }
    if (!hasEnded(process, false)) return false;
    exitCode = wait();
    return true;
}

int Process::wait() {
    closeFd(stdinWrite);
    if (process == 0) return -1;
    hasEnded(process, true);
    int code = -1;
    {
        std::lock_guard<std::mutex> lock(signalMutex);
        int status = 0;
        const pid_t got = waitpid(process, &status, 0);
        code = got == process ? reapLocked(status) : (process = 0, -1);
    }
    closeFd(stdoutRead);
    running = false;
    return code;
}

void Process::terminate() {
    std::lock_guard<std::mutex> lock(signalMutex);
    if (process > 0) {
        killedByUs = true;
        ::kill(process, SIGKILL);
    }
}

void Process::kill() {
    if (process != 0) {
        terminate();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(2000);
        bool ended = hasEnded(process, false);
        while (!ended && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            ended = hasEnded(process, false);
        }
        std::lock_guard<std::mutex> lock(signalMutex);
        if (ended) {
            int status = 0;
            waitpid(process, &status, 0);
        } else {
            // Stuck in the kernel: reap it whenever it goes, so no zombie stays.
            const pid_t pid = process;
            std::thread([pid] {
                int status = 0;
                waitpid(pid, &status, 0);
            }).detach();
        }
        process = 0;
    }
    closePipes();
    running = false;
}

bool Process::waitCancellable(const std::atomic<bool>& cancel, int& exitCode) {
    for (;;) {
        if (poll(exitCode)) return !cancel.load();
        if (cancel.load()) {
            kill();
            exitCode = 1;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
    }
}

int runCapture(const std::vector<std::string>& argv, std::string& stdoutText, std::string* stderrText) {
    std::string startError;
    const std::string errPath = stderrText ? tempFilePath("run_err.txt") : std::string();
    Process proc;
    if (!proc.start(argv, false, true, errPath, startError)) {
        if (stderrText) *stderrText = startError;
        if (!errPath.empty()) ::unlink(errPath.c_str());
        return -1;
    }
    stdoutText.clear();
    std::vector<char> block(65536);
    for (;;) {
        const size_t got = proc.read(block.data(), block.size());
        stdoutText.append(block.data(), got);
        if (got < block.size()) break;
    }
    const int code = proc.wait();
    if (stderrText) {
        *stderrText = errPath.empty() ? std::string() : readPrivateFile(errPath);
        if (!errPath.empty()) ::unlink(errPath.c_str());
    }
    return code;
}

std::string privateTempFolder() {
    static PrivateTempFolder folder;
    return folder.path;
}

std::string tempFilePath(const std::string& name) {
    const std::string folder = privateTempFolder();
    if (folder.empty()) return {};
    const int32_t n = tempFileCounter.fetch_add(1);
    return folder + "oxtaline_" + std::to_string(static_cast<long long>(getpid())) + "_" + std::to_string(n) + "_" +
           name;
}

int openPrivateFileForWriting(const std::string& path) {
    // O_NOFOLLOW refuses a planted link; O_NONBLOCK keeps a planted pipe from
    // blocking the open, and the type check below refuses it.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ftruncate(fd, 0) != 0) {
        ::close(fd);
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

std::string readPrivateFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return {};
    std::string text;
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        char buffer[65536];
        for (;;) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            text.append(buffer, static_cast<size_t>(got));
        }
    }
    ::close(fd);
    return text;
}

std::u16string utf8ToWide(const std::string& text) {
    std::u16string out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        uint32_t cp = 0xFFFD;
        size_t len = 1;
        size_t need = 0;
        uint32_t min = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            need = 1, cp = c & 0x1F, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            need = 2, cp = c & 0x0F, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            need = 3, cp = c & 0x07, min = 0x10000;
        }
        if (c >= 0x80) {
            bool ok = need > 0 && i + need < n + 1;
            for (size_t k = 1; ok && k <= need; ++k) {
                if (i + k >= n || (s[i + k] & 0xC0) != 0x80) {
                    ok = false;
                    break;
                }
                cp = (cp << 6) | (s[i + k] & 0x3F);
            }
            if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
            if (ok) {
                len = need + 1;
            } else {
                cp = 0xFFFD;
                // Skip the continuation bytes that belong to this broken sequence.
                while (i + len < n && len <= need && (s[i + len] & 0xC0) == 0x80) ++len;
            }
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return out;
}

void appendQuotedArg(std::u16string& commandLine, const std::u16string& argument) {
    if (!argument.empty() && argument.find_first_of(u" \t\n\v\"") == std::u16string::npos) {
        commandLine += argument;
        return;
    }
    commandLine += u'"';
    size_t backslashes = 0;
    for (const char16_t ch : argument) {
        if (ch == u'\\') {
            ++backslashes;
            continue;
        }
        if (ch == u'"') {
            commandLine.append(2 * backslashes + 1, u'\\');
        } else {
            commandLine.append(backslashes, u'\\');
        }
        commandLine += ch;
        backslashes = 0;
    }
    commandLine.append(2 * backslashes, u'\\');
    commandLine += u'"';
}

std::u16string buildCommandLine(const std::vector<std::string>& argv) {
    std::u16string line;
    for (size_t i = 0; i < argv.size(); ++i) {
        if (i > 0) line += u' ';
        appendQuotedArg(line, utf8ToWide(argv[i]));
    }
    return line;
}
