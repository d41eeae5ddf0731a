// Animation presets: ready-made motion for clips (transform keys, text
// animators, text highlights) with key times in milliseconds, their JSON form,
// the user's list kept in "animation_presets.json" in the preference folder,
// and .oxpreset files for export and import. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// Where a preset goes on a clip.
enum AnimPresetAnchor : int32_t { kPresetIn = 0, kPresetOut = 1, kPresetWhole = 2 };

struct AnimPreset {
    std::string name;
    std::string category;
    std::string description;
    int32_t anchor = kPresetIn;
    float duration = 1.0f;  // seconds
    // {"transform": {...}, "animators": [...], "highlights": [...]}, each optional.
    nlohmann::json data;
    bool user = false;  // from a file or captured, never written

    bool animatesText() const;
};

const char* animPresetAnchorName(int32_t anchor);

nlohmann::json animPresetToJson(const AnimPreset& preset);
// False (preset untouched) for a value that is not an object or lacks "name"
// or "data"; wrongly typed members raise the JSON library's type error.
bool animPresetFromJson(const nlohmann::json& j, AnimPreset& preset);

// The user's presets, read from the settings file on the first call; callers
// change the list and then call saveUserAnimPresets.
std::vector<AnimPreset>& userAnimPresets();
// Empties the list and forgets that it was read, so the next userAnimPresets()
// reads the file again: for a run whose preference folder changes (the tests,
// each with a folder of its own, put the list back as they found it).
void forgetUserAnimPresets();
// Writes the user list through a temporary file renamed over the old one, so
// a crash or a full disk never leaves it cut short. False when it failed.
bool saveUserAnimPresets(std::string* error = nullptr);
bool exportAnimPresets(const std::string& path, const std::vector<AnimPreset>& presets,
                       std::string* error = nullptr);
// Appends the valid presets of a file to the user list and saves it. False
// with a message when the file holds none or the list could not be saved
// (the presets then stay in the list for this run).
bool importAnimPresets(const std::string& path, std::string* error = nullptr);

// The 46 built-in presets, built on the first call.
const std::vector<AnimPreset>& builtinAnimPresets();
