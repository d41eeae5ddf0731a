/*
 * Supplies the built-in easing presets and keeps the user's own list, which is read from disk on
 * first use and then lives in memory. The settings file and exported files store a preset in one
 * JSON form, written by easePresetToJson and read back by easePresetFromJson; the settings file is
 * a bare array, while an export puts the array under "easing", and an import takes either shape.
 * Both saving and importing fetch the list through userEasePresets, so the stored presets are
 * loaded before the file is written again.
 */
#include "timeline/keys/ease_presets.h"
#include "platform/json_numbers.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "timeline/keys/key_track.h"
#include "platform/pref_file_path.h"
#include "platform/safe_write.h"

namespace {

constexpr const char* kSettingsFile = "ease_presets.json";

// The preset takes the kind's display name, so kind 0 is listed as "Linear" and kind 4 as "Hold".
// The bezier is filler here, as applyEase reads it for kind 5 alone.
void addKindEasePreset(std::vector<EasePreset>& list, EaseKind kind) {
    list.push_back(EasePreset{easeKindName(kind), kind, kDefaultBezier, false});
}

void addBezierEasePreset(std::vector<EasePreset>& list, const char* name, float x1, float y1, float x2,
                         float y2) {
    list.push_back(EasePreset{name, kEaseCustom, Bezier{x1, y1, x2, y2}, false});
}

// An object is walked by its member values and a lone value is passed as it is, so fn must check
// what it gets. A settings file holding just {"name": "A"} hands over the text "A", which
// easePresetFromJson turns down.
template <typename Fn>
void forEachElement(const nlohmann::json& j, Fn&& fn) {
    if (j.is_array() || j.is_object())
        for (const auto& e : j) fn(e);
    else
        fn(j);
}

std::string presetListText(const std::vector<EasePreset>& presets) {
    nlohmann::json arr = nlohmann::json::array();
    for (const EasePreset& p : presets) arr.push_back(easePresetToJson(p));
    return jsonFileText(std::move(arr), 1);
}

}  // namespace

// The lambda runs on the first call; later calls return the same vector, so references into it
// stay good for the rest of the run.
const std::vector<EasePreset>& builtinEasePresets() {
    static const std::vector<EasePreset> list = [] {
        std::vector<EasePreset> l;
        addKindEasePreset(l, 0);
        addKindEasePreset(l, 4);
        addBezierEasePreset(l, "Easy ease", 0.333f, 0.0f, 0.667f, 1.0f);
        addBezierEasePreset(l, "Easy ease in", 0.333f, 0.0f, 1.0f, 1.0f);
        addBezierEasePreset(l, "Easy ease out", 0.0f, 0.0f, 0.667f, 1.0f);
        addBezierEasePreset(l, "CSS ease", 0.25f, 0.1f, 0.25f, 1.0f);
        addBezierEasePreset(l, "CSS ease-in", 0.42f, 0.0f, 1.0f, 1.0f);
        addBezierEasePreset(l, "CSS ease-out", 0.0f, 0.0f, 0.58f, 1.0f);
        addBezierEasePreset(l, "CSS ease-in-out", 0.42f, 0.0f, 0.58f, 1.0f);
        addBezierEasePreset(l, "Snappy", 0.2f, 0.9f, 0.1f, 1.0f);
        addBezierEasePreset(l, "Gentle", 0.45f, 0.05f, 0.55f, 0.95f);
        addBezierEasePreset(l, "Fast out, slow in", 0.4f, 0.0f, 0.2f, 1.0f);
        addBezierEasePreset(l, "Strong ease out", 0.16f, 1.0f, 0.3f, 1.0f);
        addBezierEasePreset(l, "Anticipate", 0.36f, -0.4f, 0.6f, 1.0f);
        addBezierEasePreset(l, "Overshoot", 0.34f, 1.56f, 0.64f, 1.0f);
        addBezierEasePreset(l, "Anticipate + overshoot", 0.68f, -0.55f, 0.27f, 1.55f);
        addKindEasePreset(l, 1);
        addKindEasePreset(l, 2);
        addKindEasePreset(l, 3);
        // Adds kinds 6 to 32. Kinds 0 to 4 are already in the list, and 5, Custom curve, is left
        // out because it means nothing without control points; the bezier presets above cover it.
        for (EaseKind k = 6; k < kEaseKindCount; ++k) addKindEasePreset(l, k);
        return l;
    }();
    return list;
}

namespace {

// The list and its flag sit in one struct so that a single assignment resets both.
struct UserList {
    std::vector<EasePreset> list;
    bool loaded = false;
};

UserList& userList() {
    static UserList user;
    return user;
}

}  // namespace

std::vector<EasePreset>& userEasePresets() {
    std::vector<EasePreset>& list = userList().list;
    bool& loaded = userList().loaded;
    if (loaded) return list;
    loaded = true;  // set before the attempt: a failed read is not repeated
    std::ifstream in(prefFilePath(kSettingsFile), std::ios::binary);
    // A missing file gives an empty list and still counts as loaded.
    if (!in) return list;
    try {
        // The whole text is parsed before a preset is taken, so a syntax error adds nothing, while
        // a wrongly typed field ends the loop with the earlier presets kept.
        nlohmann::json j = nlohmann::json::parse(in);
        forEachElement(j, [&](const nlohmann::json& e) {
            EasePreset p;
            if (easePresetFromJson(e, p)) list.push_back(std::move(p));
        });
    } catch (const std::exception&) {
        // A corrupt file leaves the presets read so far; the next save rewrites it.
    }
    return list;
}

// Assigns into the same static object: a reference from userEasePresets still names the list
// afterwards, but pointers to its presets are dead.
void forgetUserEasePresets() {
    userList() = UserList();
}

bool saveUserEasePresets(std::string* error) {
    const std::string path = prefFilePath(kSettingsFile);
    std::string reason;
    if (writeFileReplacing(path, presetListText(userEasePresets()), &reason) == WriteResult::kWritten) return true;
    if (error) *error = "Cannot write " + path + ": " + reason;
    return false;
}

// Writes the presets it is given and leaves the user's list alone, so built-in presets can be
// exported too.
bool exportEasePresets(const std::string& path, const std::vector<EasePreset>& presets, std::string* message) {
    nlohmann::json arr = nlohmann::json::array();
    for (const EasePreset& p : presets) arr.push_back(easePresetToJson(p));
    // Import looks for "easing" and does not read "type".
    nlohmann::json doc = {{"type", "Oxtaline easing presets"}, {"easing", std::move(arr)}};
    std::string reason;
    if (writeFileReplacing(path, jsonFileText(doc, 1), &reason) != WriteResult::kWritten) {
        if (message) *message = "Cannot write " + path + ": " + reason;
        return false;
    }
    return true;
}

bool importEasePresets(const std::string& path, std::string* message) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (message) *message = "Cannot open " + path;
        return false;
    }
    try {
        nlohmann::json j = nlohmann::json::parse(in);
        const nlohmann::json* list = &j;
        // Points into j instead of copying. A bare array stays selected as j itself, and an object
        // without "easing" fails the array test below.
        if (j.is_object() && j.contains("easing")) list = &j["easing"];
        if (!list->is_array()) {
            if (message) *message = "Not an easing preset file";
            return false;
        }
        // Loads the settings file if that has not happened yet, so imported presets follow the
        // stored ones and the save writes both. Names are not compared: importing one file twice
        // lists its presets twice.
        std::vector<EasePreset>& user = userEasePresets();
        int added = 0;
        for (const auto& e : *list) {
            EasePreset p;
            if (easePresetFromJson(e, p)) {
                user.push_back(std::move(p));
                ++added;
            }
        }
        std::string saveError;
        const bool saved = saveUserEasePresets(&saveError);
        if (added == 0) {
            if (message) *message = "No easing presets in the file";
            return false;
        }
        if (!saved && message) *message = saveError;
        return saved;
    } catch (const std::exception& e) {
        if (message) *message = e.what();
        return false;
    }
}

// Returns false for anything but an object with a "name". A name that is not text raises the JSON
// library's type error, so callers run this inside a try block.
bool easePresetFromJson(const nlohmann::json& j, EasePreset& preset) {
    if (!j.is_object() || !j.contains("name")) return false;
    preset.name = j.at("name").get<std::string>();
    auto e = j.find("ease");
    // A missing kind means Linear; a number out of range is held to the nearest end, so 40 becomes
    // 32 and -1 becomes 0.
    preset.ease = e == j.end() ? kEaseLinear : jsonEaseKind(*e);
    // Unless there are exactly four elements the preset keeps the bezier it came with, which is
    // the default curve for a fresh one.
    if (auto b = j.find("bezier"); b != j.end() && b->is_array() && b->size() == 4)
        for (int i = 0; i < 4; ++i) readJsonFloat((*b)[i], preset.bezier[i]);
    // Set whatever the JSON says, so a built-in preset that was exported and imported again comes
    // back as a user preset.
    preset.user = true;
    return true;
}

// The user flag is not stored, since reading sets it. The curve is written for kind 5 alone, where
// it has an effect.
nlohmann::json easePresetToJson(const EasePreset& preset) {
    nlohmann::json j = {{"name", preset.name}, {"ease", preset.ease}};
    if (preset.ease == kEaseCustom)
        j["bezier"] = {static_cast<double>(preset.bezier[0]), static_cast<double>(preset.bezier[1]),
                       static_cast<double>(preset.bezier[2]), static_cast<double>(preset.bezier[3])};
    return j;
}
