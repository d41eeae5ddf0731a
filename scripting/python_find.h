// Finding the Python 3 interpreter of the script runners: the configured path
// first, then "python", "py" and "python3" on the search path, each asked for
// its version. Any thread; each candidate's answer is awaited at most
// kPythonProbeSeconds, so a hanging interpreter never holds the caller longer.
#pragma once

#include <atomic>
#include <string>
#include <vector>

constexpr double kPythonProbeSeconds = 5.0;

// The candidates in the order they are tried.
std::vector<std::string> pythonCandidates();

// The first candidate whose "--version" exits with 0 and answers (standard
// output, else standard error, trimmed) with more than 7 characters holding
// "Python 3"; empty when none. The answer goes to version when given. When
// cancel is given and set, the probe in progress is ended and none is found.
std::string findPython(std::string* version = nullptr, const std::atomic<bool>* cancel = nullptr);
