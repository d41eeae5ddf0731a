// The JavaScript engine of one composition: a QuickJS runtime and context
// with the memory, stack and time limits every composition script runs in,
// loaded with the layer API prelude and then the composition's script. The
// runtime has the console functions and print, nothing that reaches files,
// processes or modules. Main thread only.
#pragma once

#include <cstddef>
#include <string>

#include <quickjs.h>

constexpr size_t kJsMemoryLimit = 268435456;  // 256 MiB
constexpr size_t kJsStackLimit = 524288;      // 512 KiB
constexpr double kJsLoadSeconds = 2.0;        // for each of the prelude and the script
constexpr double kJsFrameSeconds = 0.5;
constexpr size_t kJsConsoleLimit = 20000;     // characters of console output per load and per frame

struct JsState {
    JSRuntime* rt = nullptr;
    JSContext* ctx = nullptr;             // its opaque pointer is this record
    double deadline = 0.0;                // steady-clock seconds; running code is interrupted after it
    std::string* consoleOut = nullptr;    // where console output goes while inside the engine
    bool interrupted = false;             // the interrupt handler stopped code since this was cleared
    bool outOfMemory = false;             // an allocation was refused since this was cleared
    double frameSeconds = kJsFrameSeconds;  // the time limit of each frame
};

// The built-in prelude, run under the file name "<prelude>".
const char* jsPreludeText();

// Seconds of the steady clock, the clock of every script deadline and wait.
double steadySeconds();

// Makes an engine with its limits and console and runs the prelude and then
// the script ("composition.js"), each within kJsLoadSeconds; never null. When
// the engine could not be made or a text threw, loadError is set and
// `messages` starts with one "JavaScript: " message (with the stack); console
// lines the load wrote follow.
JsState* loadJsState(const std::string& script, bool& loadError, std::string& messages);

// Stores replacement in *slot and frees what the slot held (context, runtime, record).
void resetJsState(JsState** slot, JsState* replacement);

// Takes the pending exception: its text ("TypeError: ...") and, when it has
// one, a newline and its stack. The engine throws null when it has no memory
// left even for its error: after a refused allocation that reads "out of
// memory".
std::string jsExceptionText(JSContext* ctx);

// The text of a value; false, dropping the conversion's exception, when it has none.
bool jsValueText(JSContext* ctx, JSValueConst value, std::string& text);

// Interrupts running code once the steady clock passes the JsState's deadline.
int jsInterruptHandler(JSRuntime* rt, void* opaque);

// console.log, console.warn, console.error and print: the arguments joined by
// single spaces as one "console: " line, while the console text is short enough.
JSValue jsConsole(JSContext* ctx, JSValueConst thisValue, int argc, JSValueConst* argv);
