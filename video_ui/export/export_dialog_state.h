// What the "Export video" and "FFmpeg needed" dialogs hold between frames:
// the form (target, settings, output path, metadata, range, the caption and
// metadata switches), the user's presets with the chosen one, and the ffmpeg
// folder with the answer of its last availability check.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "media/export_presets.h"
#include "media/export_settings.h"

struct ExportDialogState {
    int exportTarget = 0;  // 0 "Main timeline", 1 "This composition"
    ExportSettings exportSettings;
    std::vector<ExportPreset> userPresets;  // the user's own presets, in file order
    bool userPresetsLoaded = false;
    std::string exportPath;                                             // the output path as typed
    std::array<std::string, 14> exportMetadata;                         // in the order of metadataKeys()
    std::vector<std::pair<std::string, std::string>> exportCustomMeta;  // further key, value rows
    int exportRange = 0;                                                // 0 "Whole timeline", 1 "In / Out range"
    bool burnCaptions = false;
    bool writeSrtBeside = false;
    bool copySourceMetadata = false;

    int selectedExportPreset = -1;          // built-ins 0..n-1, then the user's presets; -1 none
    std::string exportPresetName;           // the "Preset name" field
    float exportDialogContentHeight = 300;  // the settings content's height in the last frame

    bool showFfmpegDialog = false;
    char ffmpegDirText[1024] = {};
    std::string ffmpegCheckedFolder;  // the folder text of the last availability check
    bool ffmpegChecked = false;
    bool ffmpegFound = false;
    std::string ffmpegVersionLine;
};
