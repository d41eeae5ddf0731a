// Putting an animation preset onto a clip, and capturing a clip's animation as
// a new user preset. Key times of presets are milliseconds; clip keys are
// clip-local frames.
#pragma once

#include <cstdint>
#include <string>

#include "graphics/anim_presets.h"
#include "timeline/clip.h"

// What captureAnimPreset takes from a clip.
struct PresetParts {
    bool animators = true;
    bool highlights = true;
    bool transform = true;
};

// Puts the preset onto the clip over `seconds` (Whole clip presets span the
// clip) and returns a message, empty when all of it applied. The work is done
// on a copy: damaged preset data leaves the clip as it was and returns
// "Preset data is damaged: " with the JSON library's message.
std::string applyAnimPreset(Clip& clip, const AnimPreset& preset, float seconds, bool replace, double fps,
                            int32_t width, int32_t height);

// A user preset made from the clip's keys; the clip is not changed.
AnimPreset captureAnimPreset(const Clip& clip, const std::string& name, const std::string& category,
                             int32_t anchor, const PresetParts& parts, double fps, int32_t width, int32_t height);
