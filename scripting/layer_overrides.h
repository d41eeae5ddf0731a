// What scripts change on the layers of a composition at one frame: one
// PropertyOverride per changed value, gathered per clip in LayerOverrides,
// and the functions that apply them to a timeline copy, show a script the
// value it would see, and read the result form that JavaScript and Python
// share. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "timeline/timeline.h"

// One change of one clip property. The path is a name of the clip property
// registry ("x", "scaleX", "text.fill.r", "mask0.feather", ...).
struct PropertyOverride {
    std::string path;
    int32_t mode = 0;  // 0 set, 1 add, any other value multiplies
    float value = 0.0f;
};

enum OverrideMode : int32_t { kOverrideSet = 0, kOverrideAdd = 1, kOverrideMultiply = 2 };

// Everything the scripts change on one clip, applied in list order.
struct LayerOverrides {
    std::vector<PropertyOverride> props;
    bool hasText = false;  // the scripts replace the clip's text
    std::string text;      // UTF-8, meaningful when hasText is set
    bool textCut = false;  // the script's text was longer than a layer holds
};

// Replaces the text of an entry, held to what a layer holds
// (kTextLayerMostChars): a longer one is cut and marked, and the frame that
// applies it says so.
void setOverrideText(LayerOverrides& entry, std::string text);

// Overrides by clip id, iterated in ascending id.
using LayerOverridesMap = std::map<int, LayerOverrides>;

// Applies m to the clips of tl at composition frame `frame`. Properties a
// clip lacks and values the clip refuses add "<name>: no property '<path>'"
// lines to log (when given) while it holds fewer than 400 characters; a text
// cut to what a layer holds adds "<name>: text " and textLayerCutMessage().
void applyLayerOverrides(Timeline& tl, int64_t frame, const LayerOverridesMap& m, std::string* log);

// The value a script sees for a clip property at a clip-local frame: the
// clip's own value with the CSS and then the JavaScript overrides of the clip
// applied ("scale" also stands for "scaleX" and "scaleY", and "scaleX" for
// "scale"). *found says whether the clip has the property.
float scriptPropertyValue(const Timeline& tl, const Clip& clip, const std::string& name, double localFrame,
                          const LayerOverridesMap* css, const LayerOverridesMap* js, bool* found);

// The deepest nesting a script's result may have (the result form itself
// needs four levels) and the most values a frame's result may hold.
constexpr int kScriptResultDepth = 64;
constexpr size_t kScriptResultValues = 1000000;
// The longest result text a frame reads: more than a slow machine parses
// within the frame's time limit, so a longer one is refused unread, as too late.
constexpr size_t kScriptResultBytes = size_t(16) << 20;

// Why a result still being read at its deadline is refused.
constexpr const char* kScriptResultTooLate = "reading the result took longer than the frame's time limit";

// Parses the text a script returned, refusing with a runtime_error (whose
// text says which bound was passed) a result nested deeper than
// kScriptResultDepth, one of more than `maxValues` values, or one still being
// read at `deadline` (steady seconds, steadySeconds(); 0 for no time bound),
// inside a long token as well. Text that is not JSON throws the JSON
// library's parse error, or a runtime_error with the start of its text when
// that is longer than 200 bytes (the library quotes the token it stopped at).
nlohmann::json parseScriptResult(std::string_view text, size_t maxValues, double deadline);

// Reads [{"id": n, "set": {path: number}, "add": {...}, "text": "..."}, ...]
// into out, adding to the entries already there. Values that are not numbers
// are skipped; an "id" of a kind that is no number throws the JSON library's
// type error, which the callers catch.
void readScriptResults(const nlohmann::json& results, LayerOverridesMap& out);
