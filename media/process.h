// Child processes: the one way the program starts an external tool and talks to
// it through pipes. Children always get an argument list, never a shell line,
// and end with the program, however it ends (they get SIGKILL when it dies).
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// Ignores SIGPIPE for the whole process, so writing to a child that has gone
// away fails with an error instead of ending the program. Called once at
// start-up; Process::start makes sure of it as well.
void ignoreBrokenPipeSignal();

// One running child with the parent's ends of its pipes. The owner makes every
// call from one thread; only terminate() may come from another thread.
struct Process {
    bool running = false;  // from a successful start until wait, kill or a poll that collects the exit code
    pid_t process = 0;     // the child; 0 when there is none
    int stdinWrite = -1;   // parent's end of the child's standard input; -1 when not piped or closed
    int stdoutRead = -1;   // parent's end of the child's standard output; -1 when not piped

    Process() = default;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    // Closes what is still open; the child itself is ended by the owner's kill().
    ~Process();

    // argv[0] is the program (a path or a bare name looked up on the search
    // path). stderrPath empty sends standard error to /dev/null. A child still
    // held is killed first. On failure `error` gets "cannot start <program>
    // (error <errno>)" and nothing stays open.
    bool start(const std::vector<std::string>& argv, bool pipeStdin, bool pipeStdout, const std::string& stderrPath,
               std::string& error);
    // Reads up to n bytes; a short count means the stream ended or failed.
    size_t read(void* destination, size_t n);
    // True when all n bytes were written (also for n = 0 with an input pipe).
    bool write(const void* data, size_t n);
    // False while the child runs; true with its exit code once it has ended,
    // or with -1 when there is no child.
    bool poll(int& exitCode);
    // Closes standard input, waits for the end and returns the exit code (-1 without a child).
    int wait();
    // Ends the child (exit code 1), waits at most 2 s for it, closes every pipe end.
    void kill();
    // Polls every 80 ms; kills the child and returns false as soon as `cancel` is set.
    bool waitCancellable(const std::atomic<bool>& cancel, int& exitCode);
    // Sends the child SIGKILL and nothing else: no pipe is closed, so a reader
    // blocked on another thread sees the end of its stream. Safe from any thread.
    void terminate();

private:
    int reapLocked(int status);
    void closePipes();
    std::mutex signalMutex;         // guards `process` against reaping while terminate() signals it
    std::atomic<bool> killedByUs{false};
};

// Runs a program to its end; returns its exit code, or -1 when it cannot be
// started (then `stderrText`, when given, holds the start error).
int runCapture(const std::vector<std::string>& argv, std::string& stdoutText, std::string* stderrText = nullptr);

// A unique path for a temporary file: the process's private temporary folder,
// then "oxtaline_<pid>_<counter>_<name>". The file is not created. Empty when
// the private folder cannot be made.
std::string tempFilePath(const std::string& name);

// The private temporary folder of this process (made on first use, mode 0700,
// removed with its contents at exit); empty when it cannot be made.
std::string privateTempFolder();

// Creates or truncates a file for writing without following a planted link and
// only when it is a regular file; -1 on failure. The descriptor is close-on-exec.
int openPrivateFileForWriting(const std::string& path);

// Reads a whole file (not through a link); empty when it cannot be read.
std::string readPrivateFile(const std::string& path);

// UTF-8 to UTF-16; invalid sequences become U+FFFD.
std::u16string utf8ToWide(const std::string& text);

// Appends one argument to a command line so that the standard command-line
// splitting rule gives it back unchanged.
void appendQuotedArg(std::u16string& commandLine, const std::u16string& argument);

// The whole command line of an argument list, arguments separated by one space.
std::u16string buildCommandLine(const std::vector<std::string>& argv);
