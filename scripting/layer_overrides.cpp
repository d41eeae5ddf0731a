// Applying script overrides to a timeline copy, the value a script sees, and
// the shared result form of JavaScript and Python.
#include "scripting/layer_overrides.h"

#include "graphics/text_length.h"
#include "scripting/js_engine.h"
#include "platform/text_trim.h"
#include "timeline/clip_properties.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <stdexcept>

namespace {

constexpr size_t kNoPropertyLogLimit = 400;

float combined(int32_t mode, float value, float current) {
    if (mode == kOverrideSet) return value;
    if (mode == kOverrideAdd) return value + current;
    return value * current;
}

// An override of path changes the value a script reads under name.
bool concerns(const std::string& path, const std::string& name) {
    if (path == name) return true;
    if (path == "scale" && (name == "scaleX" || name == "scaleY")) return true;
    return name == "scale" && path == "scaleX";
}

// A media layer has one scale for both axes, which "scaleX" and "scaleY" both
// address: a scaleY add or multiply after a scaleX one of the same mode would
// apply the factor a second time (a CSS scale(2) would give 4), so it is
// dropped and the layer takes the horizontal factor.
bool repeatsMediaScale(const Clip& clip, const std::vector<PropertyOverride>& props, size_t i) {
    const PropertyOverride& o = props[i];
    if (clip.gfx->kind != kGraphicsNone || o.mode == kOverrideSet || o.path != "scaleY") return false;
    for (size_t j = 0; j < i; ++j)
        if (props[j].path == "scaleX" && props[j].mode == o.mode) return true;
    return false;
}

// Replaces the text of a text layer or a caption; false for other clips.
bool replaceText(Clip& clip, std::string text) {
    if (clip.gfx->kind == kGraphicsText)
        clip.gfx.write().text.text = std::move(text);
    else if (clip.caption)
        clip.text = std::move(text);
    else
        return false;
    return true;
}

}  // namespace

void setOverrideText(LayerOverrides& entry, std::string text) {
    entry.hasText = true;
    entry.textCut = holdToTextLayerLength(text);
    entry.text = std::move(text);
}

void applyLayerOverrides(Timeline& tl, int64_t frame, const LayerOverridesMap& m, std::string* log) {
    for (const auto& [id, overrides] : m) {
        Clip* clip = tl.findClip(id);
        if (!clip) continue;
        const int64_t last = std::max<int64_t>(clip->length - 1, 0);
        const double local = static_cast<double>(std::clamp<int64_t>(frame - clip->start, 0, last));
        for (size_t i = 0; i < overrides.props.size(); ++i) {
            const PropertyOverride& o = overrides.props[i];
            if (repeatsMediaScale(*clip, overrides.props, i)) continue;
            bool found = true;
            float value = o.value;
            if (o.mode != kOverrideSet) value = combined(o.mode, o.value, clipPropertyValue(tl, *clip, o.path, local, &found));
            if (found && setClipPropertyValue(tl, *clip, o.path, value)) continue;
            if (log && log->size() < kNoPropertyLogLimit) *log += clip->name + ": no property '" + o.path + "'\n";
        }
        if (!overrides.hasText) continue;
        // An entry made without setOverrideText is held to the length here.
        std::string text = overrides.text;
        const bool cut = holdToTextLayerLength(text) || overrides.textCut;
        if (replaceText(*clip, std::move(text)) && cut && log)
            *log += clip->name + ": text " + textLayerCutMessage() + "\n";
    }
}

float scriptPropertyValue(const Timeline& tl, const Clip& clip, const std::string& name, double localFrame,
                          const LayerOverridesMap* css, const LayerOverridesMap* js, bool* found) {
    float value = clipPropertyValue(tl, clip, name, localFrame, found);
    for (const LayerOverridesMap* m : {css, js}) {
        if (!m) continue;
        const auto it = m->find(clip.id);
        if (it == m->end()) continue;
        for (const PropertyOverride& o : it->second.props)
            if (concerns(o.path, name)) value = combined(o.mode, o.value, value);
    }
    return value;
}

namespace {

// The id of a result element; false for a number no clip id can be.
bool resultId(const nlohmann::json& j, int& id) {
    if (j.is_number_float()) {
        const double d = j.get<double>();
        if (!std::isfinite(d) || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
            return false;
        id = static_cast<int>(d);
        return true;
    }
    if (j.is_number_unsigned()) {
        const auto u = j.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int>::max())) return false;
        id = static_cast<int>(u);
        return true;
    }
    if (j.is_number_integer()) {
        const auto i = j.get<int64_t>();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return false;
        id = static_cast<int>(i);
        return true;
    }
    id = j.get<int>();  // a boolean reads as 0 or 1; other kinds throw the type error
    return true;
}

void readOverrides(const nlohmann::json& values, int32_t mode, LayerOverrides& into) {
    if (!values.is_object()) return;
    for (const auto& [key, value] : values.items())
        if (value.is_number()) into.props.push_back({key, mode, value.get<float>()});
}

// The text's characters as the parser takes them, one at a time, looking at
// the clock at every 64 KiB boundary of the text's address: a single long
// token (a number, a key, a run of spaces) is stopped at the deadline too.
class TimedChars {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    TimedChars(const char* at, double deadline) : at_(at), deadline_(deadline) {}
    reference operator*() const { return *at_; }
    TimedChars& operator++() {
        ++at_;
        if (deadline_ > 0 && (reinterpret_cast<uintptr_t>(at_) & 0xFFFF) == 0 && steadySeconds() > deadline_)
            throw std::runtime_error(kScriptResultTooLate);
        return *this;
    }
    bool operator==(const TimedChars& other) const { return at_ == other.at_; }
    bool operator!=(const TimedChars& other) const { return at_ != other.at_; }

private:
    const char* at_;
    double deadline_;
};

// The longest error text passed on: the library quotes the token it stopped
// at, which may be the whole result.
constexpr size_t kErrorTextBytes = 200;

}  // namespace

nlohmann::json parseScriptResult(std::string_view text, size_t maxValues, double deadline) {
    size_t values = 0;
    using Event = nlohmann::json::parse_event_t;
    const auto bounded = [&](int depth, Event event, nlohmann::json&) {
        if (depth > kScriptResultDepth)
            throw std::runtime_error("the result is nested deeper than " + std::to_string(kScriptResultDepth) +
                                     " levels");
        // Every value counts once: numbers, texts and the like, and each
        // array and object as it opens.
        const bool isValue = event == Event::value || event == Event::array_start || event == Event::object_start;
        if (isValue && ++values > maxValues)
            throw std::runtime_error("the result holds more than " + std::to_string(maxValues) + " values");
        if (isValue && deadline > 0 && values % 4096 == 0 && steadySeconds() > deadline)
            throw std::runtime_error(kScriptResultTooLate);
        return true;
    };
    try {
        return nlohmann::json::parse(TimedChars(text.data(), deadline), TimedChars(text.data() + text.size(), deadline),
                                     bounded);
    } catch (const nlohmann::json::exception& e) {
        const std::string_view what = e.what();
        if (what.size() <= kErrorTextBytes) throw;
        throw std::runtime_error(utf8Prefix(what, kErrorTextBytes) + "...");
    }
}

void readScriptResults(const nlohmann::json& results, LayerOverridesMap& out) {
    if (!results.is_array()) return;
    for (const nlohmann::json& element : results) {
        if (!element.is_object() || !element.contains("id")) continue;
        int id = 0;
        if (!resultId(element["id"], id)) continue;
        LayerOverrides& entry = out[id];
        if (const auto set = element.find("set"); set != element.end()) readOverrides(*set, kOverrideSet, entry);
        if (const auto add = element.find("add"); add != element.end()) readOverrides(*add, kOverrideAdd, entry);
        if (const auto text = element.find("text"); text != element.end() && text->is_string())
            setOverrideText(entry, text->get<std::string>());
    }
}
