// The Python runner: an external Python 3 interpreter runs the built-in
// runner script over every frame of a composition in one go, reading the
// frames' layers from one exchange file and writing their changes to another.
#pragma once

#include <cstdint>
#include <string>

// The state of a composition's Python job (the runner's atomic pyState).
enum PythonState : int32_t {
    kPythonIdle = 0,     // no job: initial, Python switched off, or a job stopped
    kPythonPending = 1,  // a new input was seen; the run starts once it stays unchanged long enough
    kPythonRunning = 2,
    kPythonDone = 3,
    kPythonFailed = 4,   // the previous result stays in use
    kPythonNoPython = 5,
};

// The built-in runner script, written beside each run's other files.
const char* pythonRunnerText();

// The five exchange files of one run, all named from one base name in the
// program's private temporary folder.
struct PythonRunFiles {
    std::string composition;  // base + "_composition.py": the composition's script, byte for byte
    std::string input;        // base + "_in.json": every frame's layers
    std::string runner;       // base + "_runner.py": the runner script
    std::string output;       // base + "_out.json": written by the runner script
    std::string errors;       // base + "_err.txt": the interpreter's standard error
};
PythonRunFiles pythonRunFiles(const std::string& base);
// Deletes every file of the run that exists.
void removePythonRunFiles(const PythonRunFiles& files);

// The error output without the runner's "PROGRESS " lines, each line followed by a newline.
std::string pythonErrorText(const std::string& errorOutput);
// The progress of the last "PROGRESS <i> <n>" line (n > 0) of the error
// output as i / n; false when there is none.
bool pythonProgressOf(const std::string& errorOutput, float& progress);
