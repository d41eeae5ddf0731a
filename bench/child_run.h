// A benchmark's child process, timed and measured from the outside: wall time
// from the start to the end and the child's peak resident memory (wait4).
#pragma once

#include <string>
#include <vector>

struct ChildRun {
    double seconds = 0;
    double peakMiB = 0;
    int exitCode = -1;
};

// Runs args[0] (looked up on PATH) with its standard output sent to /dev/null.
ChildRun runMeasured(const std::vector<std::string>& args);

// The same with its standard output read through a pipe to the end and thrown
// away, as `program | cat` makes it write every byte through a pipe.
ChildRun runMeasuredThroughPipe(const std::vector<std::string>& args);

// Runs a program with its standard output and errors sent to /dev/null; its
// exit code, -1 when it could not start or did not exit.
int runQuietly(const std::vector<std::string>& args);

// A program that lies beside the benchmark runner.
std::string besideThisProgram(const char* name);
