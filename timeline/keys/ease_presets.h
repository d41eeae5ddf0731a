// Easing presets: named easings (a kind, and for Custom curve its bezier), the
// built-in list, the user's list kept in "ease_presets.json" in the preference
// folder, and .oxease files that exchange presets. Main thread only.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "timeline/keys/easing.h"

struct EasePreset {
    std::string name;
    EaseKind ease = kEaseLinear;
    Bezier bezier = kDefaultBezier;
    bool user = false;  // from a file or saved by the user, not built in
};

const std::vector<EasePreset>& builtinEasePresets();
// Read from the settings file on the first call; callers change it in place
// and call saveUserEasePresets after every change.
std::vector<EasePreset>& userEasePresets();
// Empties the list and forgets that it was read, so the next userEasePresets()
// reads the file again: for a run whose preference folder changes (the tests,
// each with a folder of its own, put the list back as they found it).
void forgetUserEasePresets();
// Writes the user list through a temporary file renamed over the old one, so
// the settings file is never left cut short. Returns false when it failed,
// with "Cannot write ", the file's path, ": " and the system's reason in error.
bool saveUserEasePresets(std::string* error = nullptr);

bool exportEasePresets(const std::string& path, const std::vector<EasePreset>& presets,
                       std::string* message = nullptr);
// Appends the presets of a file to the user list and saves it. False with a
// message when the file holds none or the list could not be saved (the
// presets then stay in the list for this run).
bool importEasePresets(const std::string& path, std::string* message = nullptr);

bool easePresetFromJson(const nlohmann::json& j, EasePreset& preset);
nlohmann::json easePresetToJson(const EasePreset& preset);
