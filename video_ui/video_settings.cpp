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
#include "platform/text_trim.h"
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

namespace {

// One key of the file: absent takes the fallback, a value of the wrong kind
// keeps what the field holds, so one bad value never costs the others.
template <typename T, typename Read>
void readSetting(const nlohmann::json& j, const char* key, T& field, const T& fallback, Read read) {
    const auto it = j.find(key);
    if (it == j.end()) {
        field = fallback;
        return;
    }
    try {
        field = read(*it);
    } catch (const nlohmann::json::exception&) {
    }
}

template <typename T>
void readSetting(const nlohmann::json& j, const char* key, T& field, const T& fallback) {
    readSetting(j, key, field, fallback, [](const nlohmann::json& v) { return v.get<T>(); });
}

void readSetting(const nlohmann::json& j, const char* key, int& field, const int& fallback) {
    readSetting(j, key, field, fallback, [](const nlohmann::json& v) { return jsonInt32(v); });
}

}  // namespace

void VideoMode::loadSettings() {
    std::ifstream in(videoSettingsPath(), std::ios::binary);
    if (!in) return;
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception&) {
        return;
    }
    if (!j.is_object()) return;
    std::string dir = exportDialog.ffmpegDirText;
    readSetting(j, "ffmpeg_dir", dir, std::string());
    // A hand-made file may hold a longer folder than the field: it is cut
    // whole characters at a time, so the next save writes valid text.
    dir = utf8Prefix(dir, sizeof exportDialog.ffmpegDirText - 1);
    std::memcpy(exportDialog.ffmpegDirText, dir.c_str(), dir.size() + 1);
    setFfmpegDir(exportDialog.ffmpegDirText);
    readSetting(j, "preview_div", playback.previewDiv, 2);
    readSetting(j, "magnet", timelineWindow.magnet, true);
    readSetting(j, "grid", timelineWindow.gridFrames, 0);
    readSetting(j, "audio_preview", audioPreview, true);
    std::string python = pythonPath();
    readSetting(j, "python", python, std::string());
    setPythonPath(python);
    if (const auto layout = j.find("layout"); layout != j.end()) readGuideSettings(*layout, guides);
}

void VideoMode::saveSettings() {
    const nlohmann::json j = {{"ffmpeg_dir", std::string(exportDialog.ffmpegDirText)},
                              {"preview_div", playback.previewDiv},
                              {"magnet", timelineWindow.magnet},
                              {"grid", timelineWindow.gridFrames},
                              {"audio_preview", audioPreview},
                              {"python", pythonPath()},
                              {"layout", writeGuideSettings(guides)}};
    // A failed write keeps the old file and says why on the status line.
    saveEditorFile(videoSettingsPath(), jsonFileText(j, 1));
}

void VideoMode::loadExportPresets() {
    exportDialog.userPresetsLoaded = true;
    exportDialog.userPresets.clear();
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
            exportDialog.userPresets.push_back(std::move(preset));
        }
    } catch (const nlohmann::json::exception&) {
    }
}

void VideoMode::saveExportPresets() {
    nlohmann::json list = nlohmann::json::array();
    for (const ExportPreset& preset : exportDialog.userPresets)
        list.push_back({{"name", preset.name}, {"settings", preset.settings}});
    // A failed write keeps the old file and says why on the status line.
    saveEditorFile(exportPresetsPath(), jsonFileText(list, 1));
}
