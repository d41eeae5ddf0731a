// The script runner's evaluation order (CSS, then JavaScript, then the Python
// result, each on what the one before produced) and its message log.
#include "scripting/script_runner.h"

#include <algorithm>

#include "graphics/content_hash.h"
#include "platform/text_trim.h"

namespace {

// A text of only spaces or line breaks counts as switched off even when its switch is on, so it
// causes no parsing and no copy of the timeline.
bool scriptActive(bool on, const std::string& text) { return on && !trimWhitespace(text).empty(); }

}  // namespace

uint64_t scriptTextHash(const std::string& text, uint64_t hash) { return contentHashBytes(text, hash); }

ScriptRunner::~ScriptRunner() {
    // The flag goes up before the join so the job can end early. The job works on this runner's
    // members, so it must have finished before they are destroyed.
    pyStop = true;
    if (pyThread.joinable()) pyThread.join();
    resetJsState(&jsState, nullptr);
}

bool ScriptRunner::evaluate(const Timeline& tl, int64_t frame, Timeline& out) {
    const bool cssActive = scriptActive(tl.cssOn, tl.css);
    const bool jsActive = scriptActive(tl.jsOn, tl.js);
    const bool pyActive = scriptActive(tl.pyOn, tl.py);

    stopPythonWhenOff(pyActive);

    if (cssActive) {
        const uint64_t hash = scriptTextHash(tl.css);
        // Hashing every call but parsing only on a change keeps frames cheap, and a text's parse
        // messages are logged once per parse. The null test makes the first call parse whatever
        // the hash is.
        if (!sheet || hash != cssHash) {
            auto parsed = std::make_unique<CssSheet>();
            parsed->parse(tl.css);
            sheet = std::move(parsed);
            cssHash = hash;
            if (!sheet->messages.empty()) appendLog(sheet->messages);
        }
    } else if (!jsActive && !pyActive) {
        return false;
    }
    if (jsActive) loadJavaScript(tl);

    std::string frameLog;
    LayerOverridesMap cssMap, jsMap;
    if (cssActive && sheet) cssMap = sheet->evaluate(tl, frame, &frameLog);
    if (jsActive && !jsLoadError) runJavaScript(tl, frame, cssMap, jsMap);

    out = tl;
    applyLayerOverrides(out, frame, cssMap, &frameLog);
    applyLayerOverrides(out, frame, jsMap, &frameLog);

    if (pyActive && !pyBuilding) applyPython(tl, frame, out, frameLog);

    if (!frameLog.empty()) appendLog(frameLog);
    return true;
}

void ScriptRunner::stopPythonWhenOff(bool pythonActive) {
    if (pythonActive || pyState.load() == kPythonIdle) return;
    pyStop = true;  // stays set; the next startPython clears it
    if (pyThread.joinable()) pyThread.join();
    pyState = kPythonIdle;
    std::lock_guard<std::mutex> lock(resultsMutex);
    pyResults.clear();
}

void ScriptRunner::appendLog(const std::string& text) {
    std::lock_guard<std::mutex> lock(logMutex);
    size_t start = 0;
    // For "a\nb" the passes start at 0 and 2, and the next start, 4, exceeds the size 3. An ending
    // newline yields one more, empty line, which is skipped below.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty() || std::find(logLines.begin(), logLines.end(), line) != logLines.end()) continue;
        logLines.push_back(std::move(line));
        // Each pass adds one line, so removing one restores the limit. A line dropped here can be
        // logged again later.
        if (logLines.size() > kScriptLogLines) logLines.erase(logLines.begin());
    }
}

void ScriptRunner::clearLog() {
    std::lock_guard<std::mutex> lock(logMutex);
    logLines.clear();
}

std::string ScriptRunner::logText() {
    std::lock_guard<std::mutex> lock(logMutex);
    std::string text;
    for (const std::string& line : logLines) text += line + "\n";
    return text;
}

// Reading and clearing are one atomic step, so a change flagged by the job thread in between is
// not lost.
bool ScriptRunner::takeResultsChanged() { return resultsChanged.exchange(false); }
