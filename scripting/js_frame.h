// One frame of a composition's JavaScript: the layers active at the frame as
// JSON (also the per-frame layer input of the Python runner), the frame input
// handed to the prelude's __run, and reading back what the script changed.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "scripting/js_engine.h"
#include "scripting/layer_overrides.h"
#include "timeline/timeline.h"

// The clips active at frame (tracks from the last to the first, clips in
// stored order, audio left out), each as clipToScriptJson gives it.
nlohmann::json scriptLayersJson(const Timeline& tl, int64_t frame, const LayerOverridesMap* css,
                                const LayerOverridesMap* js);

// One layer: id, name, type, classes, cssId, index (track position + 1),
// start, end and local in seconds, and "v": the base values the clip has
// (and the text of text and caption layers) as a script sees them with the
// given overrides applied.
nlohmann::json clipToScriptJson(const Timeline& tl, const Clip& clip, int trackIndex, int64_t frame,
                                const LayerOverridesMap* css, const LayerOverridesMap* js);

// The frame input: time, frame, fps, width, height, duration, comp and the
// layers after CSS.
nlohmann::json jsFrameInput(const Timeline& tl, int64_t frame, const LayerOverridesMap* css);

// Compact JSON text of our own documents for the scripts; bytes that are not
// UTF-8 (a clip named after a file) are replaced instead of refused.
std::string scriptJsonText(const nlohmann::json& j);

// Runs one frame within the engine's frameSeconds (kJsFrameSeconds) and adds the script's changes to out.
// False with a "JavaScript (frame N): " or "JavaScript result: " message in
// error when the script threw, ran out of time, memory or stack, or returned
// something unreadable (error stays empty without an engine). Console lines
// go to console.
bool runJsFrame(JsState* js, const Timeline& tl, int64_t frame, const LayerOverridesMap* css, LayerOverridesMap* out,
                std::string& error, std::string& console);
