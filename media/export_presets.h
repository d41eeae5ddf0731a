// Export presets: named export settings in their stored JSON form. The user's
// own presets share the record; the built-in list covers the common targets.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct ExportPreset {
    std::string name;
    std::string category;     // heading in the preset list; the user's own carry "My presets"
    nlohmann::json settings;  // exportSettingsToJson output: all 39 keys, never "path"
    bool user = false;        // true for the user's own presets
    // Extra ffmpeg options an imported preset asked for, held out of its
    // settings until the user accepts them; never written to a file.
    std::string heldExtraArgs;
};

// The 37 built-in presets, categories contiguous. Built once for the run; the
// list never changes after it is filled.
const std::vector<ExportPreset>& builtinExportPresets();
