// The Timeline tab's presets and typed-value rules.
#include "video_ui/inspector/timeline_settings.h"

#include <algorithm>

// Supplies the menu presets for picture size and frame rate and brings typed numbers into range.
// The preset lists are built at the first call and then shared, so the returned references stay
// valid.
const std::vector<ResolutionPreset>& resolutionPresets() {
    static const std::vector<ResolutionPreset> presets = {
        {"3840 x 2160 (UHD)", 3840, 2160},      {"2560 x 1440", 2560, 1440},
        {"1920 x 1080 (HD)", 1920, 1080},       {"1280 x 720", 1280, 720},
        {"1080 x 1920 (vertical)", 1080, 1920}, {"1080 x 1350 (4:5)", 1080, 1350},
        {"1080 x 1080 (square)", 1080, 1080},   {"4096 x 2160 (DCI 4K)", 4096, 2160},
    };
    return presets;
}

const std::vector<FrameRatePreset>& frameRatePresets() {
    static const std::vector<FrameRatePreset> presets = {
        {"23.976", 24000, 1001}, {"24", 24, 1}, {"25", 25, 1}, {"29.97", 30000, 1001},
        {"30", 30, 1},           {"50", 50, 1}, {"59.94", 60000, 1001}, {"60", 60, 1},
    };
    return presets;
}

// Clearing the lowest bit rounds down to even: 1081 becomes 1080. Both limits are even, so the
// clamp cannot make the result odd again.
int32_t customSizeSide(int32_t typed) { return std::clamp(typed & ~int32_t(1), 16, 8192); }

// A negative entry becomes 0.
int32_t clampGridFrames(int32_t frames) { return std::clamp(frames, 0, 100000); }

double frameRateValue(int32_t num, int32_t den) {
    return den == 0 ? 25.0 : static_cast<double>(num) / static_cast<double>(den);
}
