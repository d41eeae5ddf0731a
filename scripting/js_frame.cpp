// The layer JSON of a frame and one call of the prelude's __run.
#include "scripting/js_frame.h"

#include <algorithm>
#include <exception>

#include "graphics/graphics_records.h"
#include "timeline/clip_properties.h"

using nlohmann::json;

namespace {

// The text a script sees on a text or caption layer: its own, replaced by the
// CSS and then the JavaScript entry when those carry text.
std::string layerText(const Clip& clip, const LayerOverridesMap* css, const LayerOverridesMap* js) {
    std::string text = clip.gfx->kind == kGraphicsText ? clip.gfx->text.text : clip.text;
    // CSS first, then JavaScript, so the later text wins; an entry without text leaves the earlier
    // one.
    for (const LayerOverridesMap* m : {css, js}) {
        if (!m) continue;
        const auto it = m->find(clip.id);
        if (it != m->end() && it->second.hasText) text = it->second.text;
    }
    return text;
}

}  // namespace

json clipToScriptJson(const Timeline& tl, const Clip& clip, int trackIndex, int64_t frame,
                      const LayerOverridesMap* css, const LayerOverridesMap* js) {
    const double fps = tl.fps();
    json values = json::object();
    // Properties are sampled within the clip: with start 100 and length 50, frame 90 samples 0 and
    // frame 200 samples 49. The inner max keeps the clamp's bounds in order for a clip of length
    // 0. "local" below is not clamped.
    const double sample =
        static_cast<double>(std::clamp<int64_t>(frame - clip.start, 0, std::max<int64_t>(clip.length - 1, 0)));
    for (const std::string& name : baseClipPropertyNames()) {
        bool found = false;
        const float value = scriptPropertyValue(tl, clip, name, sample, css, js, &found);
        // A property the clip does not have is left out of "v" rather than sent as 0.
        if (found) values[name] = value;
    }
    if (clip.gfx->kind == kGraphicsText || clip.caption) values["text"] = layerText(clip, css, js);
    // Times are frames divided by fps, and "end" is the first moment after the clip: start 30 and
    // length 60 at 30 fps give 1 and 3.
    return {{"id", clip.id},
            {"name", clip.name},
            {"type", clipTypeName(clip)},
            {"classes", clip.classes},
            {"cssId", cssIdOf(clip)},
            {"index", trackIndex + 1},
            {"start", static_cast<double>(clip.start) / fps},
            {"end", static_cast<double>(clip.start + clip.length) / fps},
            {"local", static_cast<double>(frame - clip.start) / fps},
            {"v", std::move(values)}};
}

json scriptLayersJson(const Timeline& tl, int64_t frame, const LayerOverridesMap* css, const LayerOverridesMap* js) {
    json layers = json::array();
    // The counter is signed so that it can pass 0 and end the loop; an unsigned one would wrap.
    for (int t = static_cast<int>(tl.tracks.size()) - 1; t >= 0; --t) {
        for (const Clip& clip : tl.tracks[t].clips) {
            // The end frame is exclusive: start 10 and length 5 are active on frames 10 to 14.
            if (clip.audio || frame < clip.start || frame >= clip.start + clip.length) continue;
            layers.push_back(clipToScriptJson(tl, clip, t, frame, css, js));
        }
    }
    return layers;
}

json jsFrameInput(const Timeline& tl, int64_t frame, const LayerOverridesMap* css) {
    const double fps = tl.fps();
    // The layers get no JavaScript overrides, so the script sees the state after CSS and before
    // its own changes.
    return {{"time", static_cast<double>(frame) / fps},
            {"frame", frame},
            {"fps", fps},
            {"width", tl.width},
            {"height", tl.height},
            {"duration", static_cast<double>(tl.duration()) / fps},
            {"comp", tl.name},
            {"layers", scriptLayersJson(tl, frame, css, nullptr)}};
}

// With the library's default handler, dump would throw on invalid UTF-8, and runJsFrame calls this
// outside its try block.
std::string scriptJsonText(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

bool runJsFrame(JsState* js, const Timeline& tl, int64_t frame, const LayerOverridesMap* css, LayerOverridesMap* out,
                std::string& error, std::string& console) {
    if (!js || !js->ctx) return false;
    // Built before the deadline is set, so collecting the layers does not use up the script's
    // time.
    const std::string input = scriptJsonText(jsFrameInput(tl, frame, css));
    JSContext* ctx = js->ctx;
    js->deadline = steadySeconds() + js->frameSeconds;
    js->interrupted = false;
    js->outOfMemory = false;
    // Points at the caller's string for this call only and is cleared before returning; jsConsole
    // drops its output while it is null.
    js->consoleOut = &console;
    JS_UpdateStackTop(js->rt);

    JSValue global = JS_GetGlobalObject(ctx);
    // If the prelude's function is gone this is undefined, and the call below throws an ordinary
    // exception that is reported like any other.
    JSValue run = JS_GetPropertyStr(ctx, global, "__run");
    JSValue argument = JS_NewStringLen(ctx, input.data(), input.size());
    JSValue result = JS_Call(ctx, run, global, 1, &argument);
    bool ok = false;
    const std::string framePrefix = "JavaScript (frame " + std::to_string(frame) + "): ";
    // Reading the result counts in the frame's time too: it stops at every
    // step once the time is up, as the parse does within its text.
    const std::string tooLate = std::string("JavaScript result: ") + kScriptResultTooLate;
    const char* chars = nullptr;
    size_t length = 0;
    // Exceptions come first, which includes code stopped by the interrupt handler; the later
    // branches deal with a result that was returned.
    if (JS_IsException(result)) {
        error = framePrefix + jsExceptionText(ctx);
    } else if (steadySeconds() > js->deadline) {
        error = tooLate;
    } else if (chars = JS_ToCStringLen(ctx, &length, result); !chars) {
        // Converting an object can run the script's own toString and throw; the exception is
        // dropped so that it does not stay pending for the next frame.
        JS_FreeValue(ctx, JS_GetException(ctx));
        error = framePrefix + (js->outOfMemory ? "out of memory" : "the result cannot be read as text");
    } else if (steadySeconds() > js->deadline || length > kScriptResultBytes) {
        // One message serves both a result read too late and one longer than kScriptResultBytes.
        error = tooLate;
    } else {
        try {
            // Without an out map the result is still parsed and read, so a malformed one fails the
            // call all the same.
            LayerOverridesMap empty;
            // Parsing finishes before anything is written, so a text that does not parse leaves
            // out as it was. The view points into chars, which must stay alive until this is done.
            readScriptResults(parseScriptResult(std::string_view(chars, length), kScriptResultValues, js->deadline),
                              out ? *out : empty);
            ok = true;
        } catch (const std::exception& e) {
            error = std::string("JavaScript result: ") + e.what();
        }
    }
    // Null when the result was never converted or the conversion failed. Each value obtained above
    // is freed here on success and failure alike, as JS_Call does not take over its arguments.
    if (chars) JS_FreeCString(ctx, chars);
    JS_FreeValue(ctx, result);
    JS_FreeValue(ctx, argument);
    JS_FreeValue(ctx, run);
    JS_FreeValue(ctx, global);
    js->consoleOut = nullptr;
    return ok;
}
