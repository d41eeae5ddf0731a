// The Python runner's exchange files, progress lines and job.
#include "scripting/python_runner.h"

#include <unistd.h>

#include <cstdio>

#include "oxtaline_scripting_texts.h"

namespace {

bool isProgressLine(const std::string& line) { return line.size() > 8 && line.compare(0, 9, "PROGRESS ") == 0; }

// Calls fn for every line of text (without its newline; a last line without one counts).
template <class Fn>
void forEachLine(const std::string& text, Fn fn) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        fn(text.substr(start, end - start));
        start = end + 1;
    }
}

}  // namespace

const char* pythonRunnerText() { return scripting_texts::python_runner_py; }

PythonRunFiles pythonRunFiles(const std::string& base) {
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
    if (last.empty() || std::sscanf(last.c_str(), "PROGRESS %d %d", &i, &n) != 2 || n <= 0) return false;
    progress = static_cast<float>(i) / static_cast<float>(n);
    return true;
}
