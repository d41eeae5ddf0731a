// The Python runner's exchange files, progress lines and job.
#include "scripting/python_runner.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <limits>
#include <stdexcept>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "media/process.h"
#include "oxtaline_scripting_texts.h"
#include "scripting/python_find.h"
#include "scripting/layer_overrides.h"
#include "scripting/script_runner.h"

namespace {

// Runs a composition's Python script in a child process and turns the file it writes into one
// override map per frame. The job picks an interpreter, starts it on the runner script, then loops
// over the stop flag, the exit check and the progress lines. After an exit with code 0 the output
// file is size checked, parsed and swapped into the runner under resultsMutex, with pyState set
// last. The child's error file carries progress and real messages together, so the line helpers
// here split the two.
bool isProgressLine(const std::string& line) { return line.size() > 8 && line.compare(0, 9, "PROGRESS ") == 0; }

// Calls fn for every line of text (without its newline; a last line without one counts).
template <class Fn>
void forEachLine(const std::string& text, Fn fn) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        fn(text.substr(start, end - start));
        // For a last line without a newline, end is the text size, so start passes it and the loop
        // stops. "a\n" gives one line, not a second empty one, and empty text gives none.
        start = end + 1;
    }
}

}  // namespace

const char* pythonMissingMessage() {
    return "Python: no Python 3 found. Install it from your system's package manager (sudo apt install python3), "
           "or set its path in the Python tab.";
}

const char* pythonRunnerText() { return scripting_texts::python_runner_py; }

PythonRunFiles pythonRunFiles(const std::string& base) {
    // The braces fill the struct in its declared order; all five members are strings, so a swapped
    // pair would still compile.
    return {base + "_composition.py", base + "_in.json", base + "_runner.py", base + "_out.json", base + "_err.txt"};
}

void removePythonRunFiles(const PythonRunFiles& files) {
    for (const std::string* path : {&files.composition, &files.input, &files.runner, &files.output, &files.errors}) {
        if (!path->empty()) ::unlink(path->c_str());
    }
}

std::string pythonErrorText(const std::string& errorOutput) {
    std::string text;
    forEachLine(errorOutput, [&](const std::string& line) {
        if (!isProgressLine(line)) text += line + "\n";
    });
    return text;
}

bool pythonProgressOf(const std::string& errorOutput, float& progress) {
    std::string last;
    forEachLine(errorOutput, [&](const std::string& line) {
        if (isProgressLine(line)) last = line;
    });
    int i = 0, n = 0;
    // Only the last progress line counts: "PROGRESS 30 120" gives 0.25, while one that does not
    // parse or has n = 0 returns false and leaves progress as it was.
    if (last.empty() || std::sscanf(last.c_str(), "PROGRESS %d %d", &i, &n) != 2 || n <= 0) return false;
    progress = static_cast<float>(i) / static_cast<float>(n);
    return true;
}

std::vector<LayerOverridesMap> readPythonOutput(const std::string& text) {
    // One map per element of the array; null and {} give none, other values
    // throw the library's error on the first element.
    const nlohmann::json output = parseScriptResult(text, std::numeric_limits<size_t>::max(), 0);
    // An array of 70000 elements gives 60000 maps; the elements after that are not read.
    std::vector<LayerOverridesMap> results(std::min<size_t>(output.size(), size_t(kPythonMaxFrames)));
    for (size_t i = 0; i < results.size(); ++i) readScriptResults(output[i], results[i]);
    return results;
}

std::vector<LayerOverridesMap> readPythonOutputFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && static_cast<uint64_t>(st.st_size) > kPythonResultBytes)
        throw std::runtime_error("the result is larger than " + std::to_string(kPythonResultBytes >> 20) + " MiB");
    return readPythonOutput(readPrivateFile(path));
}

void runPythonScript(const PythonJob& job) {
    ScriptRunner& runner = *job.runner;
    const PythonRunFiles& files = job.files;
    // Every end removes the files first, so no script or timeline stays
    // behind once the state says the run is over.
    auto end = [&](int32_t state) {
        removePythonRunFiles(files);
        runner.pyState = state;
    };

    const std::string interpreter = job.interpreter.empty() ? findPython(nullptr, &runner.pyStop) : job.interpreter;
    // An empty interpreter can mean a cancelled search as well as a fruitless one, so the stop
    // flag is tested first; otherwise a stopped run would be logged as a missing Python.
    if (runner.pyStop) {
        end(kPythonIdle);
        return;
    }
    if (interpreter.empty()) {
        runner.appendLog(pythonMissingMessage());
        end(kPythonNoPython);
        return;
    }
    Process child;
    std::string startError;
    if (!child.start({interpreter, files.runner, files.composition, files.input, files.output}, false, false,
                     files.errors, startError)) {
        runner.appendLog("Python: " + startError);
        end(kPythonFailed);
        return;
    }
    int code = -1;
    for (;;) {
        if (runner.pyStop) {
            child.kill();
            end(kPythonIdle);
            return;
        }
        if (child.poll(code)) break;
        float progress = 0.0f;
        if (pythonProgressOf(readPrivateFile(files.errors), progress)) runner.pyProgress = progress;
        std::this_thread::sleep_for(std::chrono::milliseconds(kPythonPollMilliseconds));
    }

    const std::string errorText = pythonErrorText(readPrivateFile(files.errors));
    if (code != 0) {
        runner.appendLog("Python error:\n" + errorText);
        end(kPythonFailed);
        return;
    }
    std::vector<LayerOverridesMap> results;
    try {
        // The maps are built in a local vector, so a result that fails to parse leaves the
        // runner's pyResults untouched.
        results = readPythonOutputFile(files.output);
    } catch (const std::exception& e) {
        runner.appendLog(std::string("Python result: ") + e.what());
        end(kPythonFailed);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(runner.resultsMutex);
        // Swapping keeps the lock short: the previous maps land in the local vector and are freed
        // when the function returns, after the mutex is released.
        runner.pyResults.swap(results);
    }
    if (!errorText.empty()) runner.appendLog("Python: " + errorText);
    removePythonRunFiles(files);
    runner.pyProgress = 1.0f;
    runner.resultsChanged = true;
    // Set last, so the results are in place and the files deleted before the state says done.
    runner.pyState = kPythonDone;
}
