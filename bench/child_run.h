// A benchmark's child process, timed and measured from the outside: wall time
// from the start to the end and the child's peak resident memory (wait4).
#pragma once

#include <string>
#include <vector>

struct ChildRun {
    double seconds = 0;
    double cpuSeconds = 0;  // user and system time of the child and its own children
    double peakMiB = 0;
    int exitCode = -1;
};

// Runs args[0] (looked up on PATH) with its standard output sent to /dev/null.
// `environment` holds NAME=value entries that are added to this process's
// environment, or replace an entry of the same name, for the child only.
ChildRun runMeasured(const std::vector<std::string>& args, const std::vector<std::string>& environment = {});

// The same with its standard output read through a pipe to the end and thrown
// away, as `program | cat` makes it write every byte through a pipe.
ChildRun runMeasuredThroughPipe(const std::vector<std::string>& args);

// Runs a program with its standard output and errors sent to /dev/null; its
// exit code, -1 when it could not start or did not exit.
int runQuietly(const std::vector<std::string>& args);

// Whether a program of that name is an executable file in a folder of PATH.
bool onPath(const std::string& name);

// A program that lies beside the benchmark runner.
std::string besideThisProgram(const char* name);
