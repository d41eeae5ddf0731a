// The JavaScript steps of the script runner. This build has no JavaScript
// engine yet, so JavaScript never counts as active and these steps do nothing.
#include "scripting/script_runner.h"

struct JsState {};

bool ScriptRunner::javaScriptBuilt() { return false; }

void resetJsState(JsState** slot, JsState* replacement) {
    delete *slot;
    *slot = replacement;
}

void ScriptRunner::loadJavaScript(const Timeline& /*tl*/) {}

void ScriptRunner::runJavaScript(const Timeline& /*tl*/, int64_t /*frame*/, const LayerOverridesMap& /*css*/,
                                 LayerOverridesMap& /*js*/) {}
