// The QuickJS engine of a composition: limits, console, exception text and loading.
#include "scripting/js_engine.h"

#include <malloc.h>

#include <chrono>
#include <cstdlib>

#include "oxtaline_scripting_texts.h"

namespace {

// Runs one text as a global script within the load time limit.
bool runGlobalText(JsState& js, const std::string& text, const char* fileName, std::string& error) {
    // Set anew on each call, so the prelude's running time is not taken from the script's.
    // Clearing outOfMemory keeps an earlier refusal from being blamed for this text's exception.
    js.deadline = steadySeconds() + kJsLoadSeconds;
    js.outOfMemory = false;
    // QuickJS measures stack use from a recorded top, which has to match the stack this call runs
    // on for the stack limit to hold.
    JS_UpdateStackTop(js.rt);
    JSValue result = JS_Eval(js.ctx, text.c_str(), text.size(), fileName, JS_EVAL_TYPE_GLOBAL);
    const bool ok = !JS_IsException(result);
    if (!ok) error = "JavaScript: " + jsExceptionText(js.ctx);
    JS_FreeValue(js.ctx, result);
    return ok;
}

// The engine's allocator: the C library's, counted against the memory limit
// as the engine's own does, and noting every refused request in the JsState
// (the state's opaque value), so running out of memory can be told apart from
// a script that throws null.
constexpr size_t kAllocationOverhead = 8;  // malloc's bookkeeping, as the engine counts it

void noteRefusal(JSMallocState* s) {
    if (s->opaque) static_cast<JsState*>(s->opaque)->outOfMemory = true;
}

size_t usableSize(const void* p) { return malloc_usable_size(const_cast<void*>(p)); }

void* engineMalloc(JSMallocState* s, size_t size) {
    // The limit is tested before allocating, against the size asked for; the count then grows by
    // the usable size, which may be larger.
    void* p = s->malloc_size + size > s->malloc_limit ? nullptr : std::malloc(size);
    if (!p) {
        noteRefusal(s);
        return nullptr;
    }
    ++s->malloc_count;
    // Counts the usable size because engineFree gets just the pointer and must subtract the same
    // amount. A block with 104 usable bytes adds 112 here and takes off 112 there.
    s->malloc_size += usableSize(p) + kAllocationOverhead;
    return p;
}

void engineFree(JSMallocState* s, void* p) {
    if (!p) return;
    --s->malloc_count;
    // The size has to be read while the block is still allocated.
    s->malloc_size -= usableSize(p) + kAllocationOverhead;
    std::free(p);
}

void* engineRealloc(JSMallocState* s, void* p, size_t size) {
    if (!p) return size == 0 ? nullptr : engineMalloc(s, size);
    if (size == 0) {
        engineFree(s, p);
        return nullptr;
    }
    // Read before realloc, after which p may no longer be valid.
    const size_t old = usableSize(p);
    void* moved = s->malloc_size + size - old > s->malloc_limit ? nullptr : std::realloc(p, size);
    // A refused realloc leaves the old block allocated and counted, and the engine still owns it.
    if (!moved) {
        noteRefusal(s);
        return nullptr;
    }
    // Still one block, so the count and the overhead stay. When it shrinks, the unsigned
    // difference wraps and the addition wraps back to the right total.
    s->malloc_size += usableSize(moved) - old;
    return moved;
}

const JSMallocFunctions kEngineAllocator = {engineMalloc, engineFree, engineRealloc, usableSize};

void addFunction(JSContext* ctx, JSValueConst object, const char* name) {
    // JS_SetPropertyStr takes over the function value, so it is not freed here.
    JS_SetPropertyStr(ctx, object, name, JS_NewCFunction2(ctx, jsConsole, name, 1, JS_CFUNC_generic, 0));
}

}  // namespace

bool jsValueText(JSContext* ctx, JSValueConst value, std::string& text) {
    size_t length = 0;
    const char* chars = JS_ToCStringLen(ctx, &length, value);
    if (!chars) {
        // The failed conversion left an exception pending; taking and freeing it keeps it from
        // surfacing in a later call.
        JS_FreeValue(ctx, JS_GetException(ctx));
        return false;
    }
    // Copied by length, so zero characters inside the text survive.
    text.assign(chars, length);
    JS_FreeCString(ctx, chars);
    return true;
}

const char* jsPreludeText() { return scripting_texts::js_prelude_js; }

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

JsState* loadJsState(const std::string& script, bool& loadError, std::string& messages) {
    auto* js = new JsState;
    // True from the start, so the early returns below report failure. They return a record whose
    // null ctx or rt resetJsState and runJsFrame check for.
    loadError = true;
    js->rt = JS_NewRuntime2(&kEngineAllocator, js);
    if (!js->rt) {
        messages = "JavaScript: the engine could not be started\n";
        return js;
    }
    JS_SetMemoryLimit(js->rt, kJsMemoryLimit);
    JS_SetMaxStackSize(js->rt, kJsStackLimit);
    JS_SetInterruptHandler(js->rt, jsInterruptHandler, js);
    js->ctx = JS_NewContext(js->rt);
    if (!js->ctx) {
        messages = "JavaScript: the engine could not be started\n";
        return js;
    }
    // Must precede any script, because jsConsole and jsExceptionText find the JsState through the
    // context.
    JS_SetContextOpaque(js->ctx, js);

    JSValue global = JS_GetGlobalObject(js->ctx);
    JSValue console = JS_NewObject(js->ctx);
    addFunction(js->ctx, console, "log");
    addFunction(js->ctx, console, "warn");
    addFunction(js->ctx, console, "error");
    // The global object now owns console, so global is the one value left to free.
    JS_SetPropertyStr(js->ctx, global, "console", console);
    addFunction(js->ctx, global, "print");
    JS_FreeValue(js->ctx, global);

    std::string consoleText;
    std::string error;
    js->consoleOut = &consoleText;
    // A prelude that fails stops the load and the script is not run.
    loadError = !runGlobalText(*js, jsPreludeText(), "<prelude>", error) ||
                !runGlobalText(*js, script, "composition.js", error);
    // consoleText is local to this function, so the pointer must not outlive it.
    js->consoleOut = nullptr;
    messages.clear();
    if (!error.empty()) messages = error + "\n";
    messages += consoleText;
    return js;
}

void resetJsState(JsState** slot, JsState* replacement) {
    JsState* old = *slot;
    *slot = replacement;
    if (!old) return;
    // The context goes before its runtime, and the record last, since the runtime's allocator and
    // interrupt handler hold a pointer to it.
    if (old->ctx) JS_FreeContext(old->ctx);
    if (old->rt) JS_FreeRuntime(old->rt);
    delete old;
}

std::string jsExceptionText(JSContext* ctx) {
    // Taking the exception clears it from the context and makes this function its owner until the
    // free at the end.
    JSValue exception = JS_GetException(ctx);
    const auto* js = static_cast<const JsState*>(JS_GetContextOpaque(ctx));
    std::string text;
    if (JS_IsNull(exception) && js && js->outOfMemory) text = "out of memory";
    else if (!jsValueText(ctx, exception, text)) text = "an exception that cannot be shown as text";
    if (JS_IsObject(exception)) {
        JSValue stack = JS_GetPropertyStr(ctx, exception, "stack");
        std::string stackText;
        // Reading "stack" can run a getter that throws; that second exception is dropped and the
        // first text kept.
        if (JS_IsException(stack)) {
            JS_FreeValue(ctx, JS_GetException(ctx));
        } else if (!JS_IsUndefined(stack) && jsValueText(ctx, stack, stackText) && !stackText.empty()) {
            text += "\n" + stackText;
        }
        JS_FreeValue(ctx, stack);
    }
    JS_FreeValue(ctx, exception);
    return text;
}

int jsInterruptHandler(JSRuntime*, void* opaque) {
    auto* js = static_cast<JsState*>(opaque);
    if (!js || steadySeconds() <= js->deadline) return 0;
    js->interrupted = true;
    // A nonzero return makes QuickJS abort the running code with an error that the script's own
    // try/catch cannot catch.
    return 1;
}

JSValue jsConsole(JSContext* ctx, JSValueConst, int argc, JSValueConst* argv) {
    std::string line;
    for (int i = 0; i < argc; ++i) {
        std::string part;
        if (!jsValueText(ctx, argv[i], part)) continue;
        if (i > 0) line += ' ';
        line += part;
    }
    auto* js = static_cast<JsState*>(JS_GetContextOpaque(ctx));
    // Tested before the line is added, so the last line goes in whole and may carry the text past
    // the limit.
    if (js && js->consoleOut && js->consoleOut->size() < kJsConsoleLimit) {
        *js->consoleOut += "console: " + line + "\n";
    }
    return JS_UNDEFINED;
}
