// "video_settings.json": the FFmpeg folder, preview divisor, snapping, preview
// sound, the Python interpreter and the layout guides, kept between runs; and
// "export_presets.json", the user's own export presets.
#include <cstring>
#include <fstream>

#include <nlohmann/json.hpp>

#include "media/tool_discovery.h"
#include "platform/json_numbers.h"
#include "platform/pref_file_path.h"
#include "platform/safe_write.h"
#include "scripting/python_path.h"
#include "video_ui/video_mode.h"

std::string videoSettingsPath() { return prefFilePath("video_settings.json"); }

std::string exportPresetsPath() { return prefFilePath("export_presets.json"); }

bool VideoMode::saveEditorFile(const std::string& path, const std::string& text) {
    std::string reason;
    if (writeFileReplacing(path, text, &reason) == WriteResult::kWritten) return true;
    statusText = "Cannot write " + path + ": " + reason;
    return false;
}

void VideoMode::loadSettings() {
    std::ifstream in(videoSettingsPath(), std::ios::binary);
    if (!in) return;
    // The keys are read in a fixed order; the first parse or type error ends
    // the reading and what was read before it stays.
    try {
        const nlohmann::json j = nlohmann::json::parse(in);
        const std::string dir = j.value("ffmpeg_dir", std::string());
        const size_t kept = std::min(dir.size(), sizeof ffmpegDirText - 1);
        std::memcpy(ffmpegDirText, dir.data(), kept);
        ffmpegDirText[kept] = '\0';
        setFfmpegDir(ffmpegDirText);
        auto intKey = [&j](const char* key, int fallback) {
            const auto it = j.find(key);
            return it == j.end() ? fallback : jsonInt32(*it);
        };
        previewDiv = intKey("preview_div", 2);
        magnet = j.value("magnet", true);
        gridFrames = intKey("grid", 0);
        audioPreview = j.value("audio_preview", true);
        setPythonPath(j.value("python", std::string()));
        if (j.is_object() && j.contains("layout")) readGuideSettings(j["layout"], guides);
    } catch (const nlohmann::json::exception&) {
    }
}

void VideoMode::saveSettings() {
    const nlohmann::json j = {{"ffmpeg_dir", std::string(ffmpegDirText)},
                              {"preview_div", previewDiv},
                              {"magnet", magnet},
                              {"grid", gridFrames},
                              {"audio_preview", audioPreview},
                              {"python", pythonPath()},
                              {"layout", writeGuideSettings(guides)}};
    // A failed write keeps the old file and says why on the status line.
    saveEditorFile(videoSettingsPath(), jsonFileText(j, 1));
}

void VideoMode::loadExportPresets() {
    userPresetsLoaded = true;
    userPresets.clear();
    std::ifstream in(exportPresetsPath(), std::ios::binary);
    if (!in) return;
    // Elements without settings are skipped; a type error (a name that is not
    // text) ends the reading and the presets read before it stay.
    try {
        const nlohmann::json j = nlohmann::json::parse(in);
        if (!j.is_array() && !j.is_object()) return;
        for (const nlohmann::json& element : j) {
            if (!element.is_object() || !element.contains("settings")) continue;
            ExportPreset preset;
            preset.name = element.value("name", std::string("Preset"));
            preset.category = "My presets";
            preset.settings = element["settings"];
            preset.user = true;
            userPresets.push_back(std::move(preset));
        }
    } catch (const nlohmann::json::exception&) {
    }
}

void VideoMode::saveExportPresets() {
    nlohmann::json list = nlohmann::json::array();
    for (const ExportPreset& preset : userPresets) list.push_back({{"name", preset.name}, {"settings", preset.settings}});
    // A failed write keeps the old file and says why on the status line.
    saveEditorFile(exportPresetsPath(), jsonFileText(list, 1));
}
