// The Python steps of the script runner. This build runs no Python yet, so
// Python never counts as active and these steps do nothing.
#include "scripting/script_runner.h"

bool ScriptRunner::pythonBuilt() { return false; }

void ScriptRunner::startPython(const Timeline& /*tl*/) {}

void ScriptRunner::applyPython(const Timeline& /*tl*/, int64_t /*frame*/, Timeline& /*out*/,
                               std::string& /*frameLog*/) {}
