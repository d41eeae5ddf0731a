/*
 * Converts animation presets to and from JSON and keeps the user's own presets in one list that
 * lives for the whole run. The list is filled from the preference file when userAnimPresets is
 * first called; saving and importing both go through that call, so the file is read before it is
 * written. Saving and exporting share one text builder and one replacing write, and both readers
 * use animPresetFromJson, which marks each preset it accepts as the user's.
 */
#include "graphics/anim_presets.h"
#include "platform/json_numbers.h"

#include <algorithm>
#include <fstream>

#include "platform/pref_file_path.h"
#include "platform/safe_write.h"

using nlohmann::json;

namespace {

constexpr const char* kUserFile = "animation_presets.json";

// The preset file document: {"presets": [...], "type": ...}, indented by one
// space. A name or text that is not valid UTF-8 is reported, not thrown.
bool presetFileText(const std::vector<AnimPreset>& presets, std::string& text, std::string* error) {
    json list = json::array();
    for (const AnimPreset& p : presets) list.push_back(animPresetToJson(p));
    json doc = json::object();
    doc["presets"] = std::move(list);
    doc["type"] = "Oxtaline animation presets";
    try {
        text = jsonFileText(std::move(doc), 1);
    } catch (const json::exception& e) {
        if (error) *error = e.what();
        return false;
    }
    return true;
}

}  // namespace

// data is null in a fresh preset and counts as no text; a preset with only a transform gives false
// too.
bool AnimPreset::animatesText() const {
    return data.is_object() && (data.contains("animators") || data.contains("highlights"));
}

const char* animPresetAnchorName(int32_t anchor) {
    if (anchor == kPresetIn) return "In (start of the clip)";
    if (anchor == kPresetOut) return "Out (end of the clip)";
    return "Whole clip";
}

// The user flag is left out, because animPresetFromJson sets it on each preset it accepts.
json animPresetToJson(const AnimPreset& p) {
    json o = json::object();
    o["name"] = p.name;
    o["category"] = p.category;
    o["description"] = p.description;
    o["anchor"] = p.anchor;
    o["duration"] = static_cast<double>(p.duration);
    o["data"] = p.data;
    return o;
}

bool animPresetFromJson(const json& j, AnimPreset& p) {
    if (!j.is_object() || !j.contains("name") || !j.contains("data")) return false;
    // From here on a type error can leave p half filled, so the callers in this file read into a
    // fresh preset each time.
    p.name = j.at("name").get<std::string>();
    p.category = j.value("category", std::string("My presets"));
    p.description = j.value("description", std::string());
    int32_t anchor = 0;
    // A missing anchor gives 0, true gives 1, 7.9 is cut to 7 and clamped to 2, and -3 gives 0.
    // Text or null raises the type error.
    if (auto a = j.find("anchor"); a != j.end()) {
        // Clamped in 64 bits, so huge numbers cannot wrap into range.
        int64_t wide = a->is_boolean() ? (a->get<bool>() ? 1 : 0)
                       : a->is_number_float() ? static_cast<int64_t>(std::clamp(a->get<double>(), -1e9, 1e9))
                                              : a->get<int64_t>();
        anchor = static_cast<int32_t>(std::clamp<int64_t>(wide, 0, 2));
    }
    p.anchor = anchor;
    const float duration = jsonFloatOr(j, "duration", 1.0f);
    p.duration = duration >= 0.05f ? duration : 0.05f;  // NaN becomes 0.05 too
    p.data = j.at("data");
    p.user = true;
    return true;
}

namespace {

// List and flag sit in one object so that forgetting resets both with one assignment. The object
// itself stays, so a reference from userAnimPresets remains valid, though the presets in it are
// gone.
struct UserList {
    std::vector<AnimPreset> list;
    bool loaded = false;
};

UserList& userList() {
    static UserList user;
    return user;
}

}  // namespace

std::vector<AnimPreset>& userAnimPresets() {
    std::vector<AnimPreset>& list = userList().list;
    bool& loaded = userList().loaded;
    if (loaded) return list;
    loaded = true;  // before the attempt: a failed read is not repeated this run
    std::ifstream in(prefFilePath(kUserFile), std::ios::binary);
    if (!in) return list;
    try {
        json j = json::parse(in);
        // The list is copied out before j, which owns it, is overwritten. A file that is a bare
        // array skips this and is read as the list itself.
        if (j.is_object() && j.contains("presets")) j = json(j["presets"]);
        for (const json& e : j) {
            AnimPreset p;
            if (animPresetFromJson(e, p)) list.push_back(std::move(p));
        }
    } catch (const std::exception&) {
        // A damaged file leaves the presets read before the damage.
    }
    return list;
}

void forgetUserAnimPresets() {
    userList() = UserList();
}

bool saveUserAnimPresets(std::string* error) {
    std::string text;
    if (!presetFileText(userAnimPresets(), text, error)) return false;
    const std::string path = prefFilePath(kUserFile);
    std::string reason;
    if (writeFileReplacing(path, text, &reason) != WriteResult::kWritten) {
        if (error) *error = "Cannot write " + path + ": " + reason;
        return false;
    }
    return true;
}

// Takes whatever list the caller passes, built-in presets included; after an import they count as
// the user's.
bool exportAnimPresets(const std::string& path, const std::vector<AnimPreset>& presets, std::string* error) {
    std::string text;
    if (!presetFileText(presets, text, error)) return false;
    std::string reason;
    if (writeFileReplacing(path, text, &reason) != WriteResult::kWritten) {
        if (error) *error = "Cannot write " + path + ": " + reason;
        return false;
    }
    return true;
}

bool importAnimPresets(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "Cannot open " + path;
        return false;
    }
    try {
        json j = json::parse(in);
        if (j.is_object() && j.contains("presets"))
            j = json(j["presets"]);
        else if (j.is_object())
            j = json::array({std::move(j)});  // a file holding one bare preset
        // Fetched after the parse, so a malformed file fails before the user list is touched.
        // Entries are appended without comparing names, so importing a file twice doubles its
        // presets.
        std::vector<AnimPreset>& user = userAnimPresets();
        int accepted = 0;
        for (const json& e : j) {
            AnimPreset p;
            if (animPresetFromJson(e, p)) {
                user.push_back(std::move(p));
                ++accepted;
            }
        }
        std::string saveError;
        const bool saved = saveUserAnimPresets(&saveError);
        if (accepted == 0) {
            if (error) *error = "No animation presets in the file";
            return false;
        }
        if (!saved && error) *error = saveError;
        return saved;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
}
