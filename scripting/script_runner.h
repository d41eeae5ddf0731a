// The script runner of one composition: applies its CSS, then its JavaScript,
// then its Python result to a copy of the timeline at a frame, and keeps the
// composition's message log. VideoMode holds one per composition id.
// evaluate and every member without a lock belong to the main thread; the
// Python job thread writes the atomics, swaps its result in under
// `resultsMutex` and appends to the log under `logMutex`.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "scripting/css_sheet.h"
#include "scripting/layer_overrides.h"
#include "timeline/timeline.h"

// The JavaScript engine of one composition (context and runtime).
struct JsState;
// Stores replacement in *slot and frees what the slot held.
void resetJsState(JsState** slot, JsState* replacement);

// The state of a runner's Python job, held in `pyState`.
enum PythonState : int32_t {
    kPythonIdle = 0,
    kPythonPending = 1,  // a new input was noticed; the run starts after 0.7 s without change
    kPythonRunning = 2,
    kPythonDone = 3,
    kPythonFailed = 4,    // the previous result stays in use
    kPythonNoPython = 5,  // no Python 3 interpreter was found
};

// The log keeps at most this many distinct lines.
constexpr size_t kScriptLogLines = 80;

// The 64-bit hash of script texts and the Python input; never leaves memory.
uint64_t scriptTextHash(const std::string& text, uint64_t hash = 0x14650fb0739d0383ull);

class ScriptRunner {
public:
    ScriptRunner() = default;
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    // Applies the scripts of tl at composition frame `frame` (>= 0). False,
    // leaving out untouched, when no language is active; otherwise out becomes
    // a copy of tl carrying the overrides.
    bool evaluate(const Timeline& tl, int64_t frame, Timeline& out);
    // Adds the lines of text that are not empty and not in the log yet. Any thread.
    void appendLog(const std::string& text);
    void clearLog();
    // Every line followed by a newline; empty for an empty log.
    std::string logText();
    // Reads and clears `resultsChanged`.
    bool takeResultsChanged();
    // Starts the background Python run over the whole composition.
    void startPython(const Timeline& tl);
    // The input of a Python run: every frame's layers after CSS and
    // JavaScript, as JSON text (startPython's build).
    std::string buildPythonInput(const Timeline& tl);
    // Python of an opened project waits for the user's permission: while the
    // composition's Python text is the one given here, no run starts.
    void holdPython(const std::string& pyText);
    // The user allowed it: the next evaluation starts a run as after an edit.
    void allowPython();

    // ---- members, in order ----
    std::mutex logMutex;
    std::vector<std::string> logLines;  // unique non-empty lines, oldest first

    uint64_t cssHash = 0;  // of the untrimmed text the sheet was parsed from
    std::unique_ptr<CssSheet> sheet;

    uint64_t jsHash = 0;  // of the untrimmed text the engine was loaded from
    JsState* jsState = nullptr;  // owned; freed with resetJsState
    bool jsLoadError = false;    // no per-frame JavaScript until the text changes

    uint64_t pyStartedHash = 1;  // input of the last run started; 0 asks for a new run
    uint64_t pySeenHash = 0;     // the latest input noticed
    double pySeenTime = 0;       // steady-clock seconds when pySeenHash was first noticed
    std::thread pyThread;
    std::atomic<bool> pyStop{false};
    std::atomic<int32_t> pyState{kPythonIdle};
    std::atomic<float> pyProgress{0.0f};  // 0 to 1 while a run goes
    std::atomic<bool> resultsChanged{false};
    std::mutex resultsMutex;                 // guards pyResults
    std::vector<LayerOverridesMap> pyResults;  // one map per composition frame, frame 0 first
    bool pyBuilding = false;                 // startPython is building the input
    uint64_t pyHeldHash = 0;                 // hash of the Python text awaiting permission; 0 none
    bool pyHeldLogged = false;               // the waiting line is in the log

private:
    // The steps of evaluate that belong to JavaScript and Python.
    // Step 2: Python switched off stops its job and drops its result.
    void stopPythonWhenOff(bool pythonActive);
    // Step 4: (re)loads the engine when the text's hash changed.
    void loadJavaScript(const Timeline& tl);
    // Step 7: one frame of JavaScript with the CSS result as its input.
    void runJavaScript(const Timeline& tl, int64_t frame, const LayerOverridesMap& css, LayerOverridesMap& js);
    // Step 9: notices new Python input, starts the run after the wait, and
    // applies the stored result of the frame to out.
    void applyPython(const Timeline& tl, int64_t frame, Timeline& out, std::string& frameLog);
};
