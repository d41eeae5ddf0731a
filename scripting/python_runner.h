// The Python runner: an external Python 3 interpreter runs the built-in
// runner script over every frame of a composition in one go, reading the
// frames' layers from one exchange file and writing their changes to another.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scripting/layer_overrides.h"
#include "timeline/timeline.h"

class ScriptRunner;

// Frames of one Python run at most; later frames get no Python overrides.
constexpr int64_t kPythonMaxFrames = 60000;
// The job looks at its stop flag and the progress this often.
constexpr int kPythonPollMilliseconds = 60;

// The input hash of a Python run: the compact timeline JSON, then the Python text.
uint64_t pythonInputHash(const Timeline& tl);

// The log line of a runner whose Python waits for the user's permission.
const char* pythonHeldMessage();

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

// What the job thread is handed and owns: its runner, the interpreter (empty:
// findPython on the job thread) and the files.
struct PythonJob {
    ScriptRunner* runner = nullptr;
    std::string interpreter;
    PythonRunFiles files;
};

// The log line when no interpreter answers.
const char* pythonMissingMessage();

// The body of the job thread: finds the interpreter when the job names none
// (none found: NoPython), starts it on the runner script
// (no shell, no standard input, standard output not read, standard error to
// the error file), reports progress, honours the runner's stop flag, reads
// the result into the runner and deletes the five files however it ends.
void runPythonScript(const PythonJob& job);

// The runner script's output file: one map per frame, frame 0 first, for at
// most kPythonMaxFrames frames. Throws the JSON library's errors, and
// parseScriptResult's for a result nested too deep.
std::vector<LayerOverridesMap> readPythonOutput(const std::string& text);

// The largest output file a run's result is read from: a script that
// returns long texts on every frame makes one larger, which is refused
// unread (the texts a frame takes are held to what a layer holds anyway).
constexpr uint64_t kPythonResultBytes = uint64_t(256) << 20;
// readPythonOutput of the output file; a file larger than
// kPythonResultBytes throws a runtime_error saying so, unread.
std::vector<LayerOverridesMap> readPythonOutputFile(const std::string& path);

// The error output without the runner's "PROGRESS " lines, each line followed by a newline.
std::string pythonErrorText(const std::string& errorOutput);
// The progress of the last "PROGRESS <i> <n>" line (n > 0) of the error
// output as i / n; false when there is none.
bool pythonProgressOf(const std::string& errorOutput, float& progress);
