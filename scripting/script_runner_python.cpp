// The Python steps of the script runner: noticing a new input, starting the
// background run once the input has stayed unchanged for a while, building
// the input of every frame, and applying the stored result of a frame.
#include "scripting/script_runner.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

#include "media/process.h"
#include "platform/text_trim.h"
#include "platform/thread_start.h"
#include "scripting/js_engine.h"
#include "scripting/js_frame.h"
#include "scripting/python_runner.h"
#include "timeline/timeline_json.h"

namespace {

constexpr double kPythonQuietSeconds = 0.7;

bool scriptOn(bool on, const std::string& text) { return on && !trimWhitespace(text).empty(); }

// Writes a whole exchange file (a fresh private file, never through a link);
// false with the system's reason in error.
bool writeRunFile(const std::string& path, const std::string& bytes, std::string& error) {
    const int fd = openPrivateFileForWriting(path);
    if (fd < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            error = "cannot write " + path + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        done += static_cast<size_t>(put);
    }
    if (::close(fd) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace

const char* pythonHeldMessage() {
    return "Python: scripts of an opened project run only after you allow them in the Scripts window";
}

uint64_t pythonInputHash(const Timeline& tl) {
    return scriptTextHash(tl.py, scriptTextHash(scriptJsonText(timelineToJson(tl))));
}

void ScriptRunner::holdPython(const std::string& pyText) {
    pyHeldHash = scriptTextHash(pyText);
    pyHeldLogged = false;
}

void ScriptRunner::allowPython() {
    pyHeldHash = 0;
    pyStartedHash = 0;
}

void ScriptRunner::applyPython(const Timeline& tl, int64_t frame, Timeline& out, std::string& frameLog) {
    // Held until the user allows it: an edit of a held script is still the
    // opened project's code, so it does not lift the hold.
    if (pyHeldHash != 0) {
        if (!pyHeldLogged) appendLog(pythonHeldMessage());
        pyHeldLogged = true;
        return;
    }
    const uint64_t hash = pythonInputHash(tl);
    if (hash != pyStartedHash) {
        if (hash == pySeenHash) {
            if (steadySeconds() - pySeenTime > kPythonQuietSeconds && pyState.load() != kPythonRunning) {
                pyStartedHash = hash;
                startPython(tl);
            }
        } else {
            pySeenHash = hash;
            pySeenTime = steadySeconds();
            if (pyState.load() != kPythonRunning) pyState = kPythonPending;
        }
    }
    std::lock_guard<std::mutex> lock(resultsMutex);
    if (frame >= 0 && frame < static_cast<int64_t>(pyResults.size()))
        applyLayerOverrides(out, frame, pyResults[static_cast<size_t>(frame)], &frameLog);
}

std::string ScriptRunner::buildPythonInput(const Timeline& tl) {
    const bool css = scriptOn(tl.cssOn, tl.css) && sheet;
    bool js = scriptOn(tl.jsOn, tl.js) && jsState && !jsLoadError;
    const int64_t frames = std::clamp<int64_t>(tl.duration(), 1, kPythonMaxFrames);
    const double fps = tl.fps();
    nlohmann::json head = {{"fps", fps},
                           {"width", tl.width},
                           {"height", tl.height},
                           {"duration", static_cast<double>(frames) / fps},
                           {"comp", tl.name}};
    // The frames are written one by one instead of as one tree, so a long
    // composition never holds every frame's layers twice.
    std::string text = scriptJsonText(head);
    text.pop_back();
    text += ",\"frames\":[";
    for (int64_t i = 0; i < frames; ++i) {
        LayerOverridesMap cssMap, jsMap;
        if (css) cssMap = sheet->evaluate(tl, i, nullptr);
        if (js) {
            std::string error, console;
            runJsFrame(jsState, tl, i, &cssMap, &jsMap, error, console);
            // A script that ran out of time on one frame would do so on every
            // frame: the rest of the build goes without it.
            if (jsState->interrupted) js = false;
        }
        if (i > 0) text += ',';
        text += scriptJsonText({{"time", static_cast<double>(i) / fps},
                                {"frame", i},
                                {"layers", scriptLayersJson(tl, i, &cssMap, &jsMap)}});
    }
    text += "]}";
    return text;
}

void ScriptRunner::startPython(const Timeline& tl) {
    pyStop = true;
    if (pyThread.joinable()) pyThread.join();
    pyStop = false;

    pyBuilding = true;
    const std::string input = buildPythonInput(tl);
    pyBuilding = false;

    const std::string base = tempFilePath("py");
    if (base.empty()) {
        appendLog("Python: the temporary folder cannot be made");
        pyState = kPythonFailed;
        return;
    }
    // The interpreter is looked for on the job thread, so one that hangs
    // when asked its version never holds up the editor.
    PythonJob job{this, std::string(), pythonRunFiles(base)};
    std::string error;
    // The interpreter only ever runs a complete set of files.
    if (!writeRunFile(job.files.composition, tl.py, error) || !writeRunFile(job.files.input, input, error) ||
        !writeRunFile(job.files.runner, pythonRunnerText(), error)) {
        removePythonRunFiles(job.files);
        appendLog("Python: " + error);
        pyState = kPythonFailed;
        return;
    }
    pyState = kPythonRunning;
    pyProgress = 0.0f;
    if (!startThread(pyThread, [job] { runPythonScript(job); }, error)) {
        removePythonRunFiles(job.files);
        appendLog("Python: " + error);
        pyState = kPythonFailed;
    }
}
