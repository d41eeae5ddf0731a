// The JavaScript steps of the script runner: loading the engine when the
// text changes, and one frame with the CSS result as its input.
#include "scripting/script_runner.h"

#include "scripting/js_engine.h"
#include "scripting/js_frame.h"

void ScriptRunner::loadJavaScript(const Timeline& tl) {
    const uint64_t hash = scriptTextHash(tl.js);
    if (jsState && hash == jsHash) return;
    jsHash = hash;
    resetJsState(&jsState, nullptr);
    jsLoadError = false;
    std::string messages;
    bool failed = false;
    JsState* loaded = loadJsState(tl.js, failed, messages);
    resetJsState(&jsState, loaded);
    jsLoadError = failed;
    if (!messages.empty()) appendLog(messages);
}

void ScriptRunner::runJavaScript(const Timeline& tl, int64_t frame, const LayerOverridesMap& css,
                                 LayerOverridesMap& js) {
    std::string error, console;
    if (!runJsFrame(jsState, tl, frame, &css, &js, error, console) && !error.empty()) appendLog(error);
    if (!console.empty()) appendLog(console);
}
