// What the Compositions, Composition settings and Scripts windows hold between
// frames: the composition the delete confirmation names, the settings
// window's fields with the composition they were loaded from, and the Python
// tab's interpreter field.
#pragma once

#include <cstdint>

struct CompositionWindows {
    int32_t compDeleteId = 0;  // composition the delete confirmation names

    bool showCompSettings = false;
    int32_t compSettingsId = 0;  // composition the settings window edits
    char compSettingsName[128] = {};
    int32_t compSettingsSize[2] = {1920, 1080};
    int32_t compSettingsFps = 2;     // index into frameRatePresets()
    float compSettingsSeconds = 10;  // 0 or less: up to the last clip
    float compSettingsBackground[4] = {0, 0, 0, 0};
    // The composition whose values the settings fields hold; -1 once the
    // window closes, so that the next opening loads them again.
    int compSettingsLoadedId = -1;

    char pythonPathBuf[512] = {};
    bool pythonPathBufLoaded = false;  // the field was filled from the configured path
};
