// The LENS FLARE & STREAKS panel: the flare block's presets, the list of
// lights (the main light and up to seven more) with DETECT LIGHTS, the
// selected light's values, the lens shared by every light, and the flares made
// from the picture's own highlights. While open it raises the viewer's light
// handles.
#pragma once

#include <cstdint>
#include <vector>

#include "grade/records/grade_state.h"
#include "photo_ui/panels/grade_panel_state.h"

bool drawLensFlarePanel(GradePanelState& state, GradeState& grade, int pictureWidth, int pictureHeight);

// Preset 0 to 5: the default block, on, keeping the main light's position, the
// lights and the selection, then the preset's values. Other numbers change nothing.
void applyFlarePreset(LensFlare& flare, int preset);
constexpr int kFlarePresetCount = 6;
const char* flarePresetName(int preset);

// Puts lights on the brightest spots of the picture that the canvas tool
// state's `grabPicture` renders (analysed 320 columns wide); returns how many,
// 0 when none was found or no picture could be grabbed (the block is then
// unchanged).
int detectLights(LensFlare& flare, int pictureWidth, int pictureHeight, const CropSettings& crop);
// The same on analysis pixels of the test's or the caller's own.
int detectLightsInPixels(LensFlare& flare, const std::vector<uint8_t>& rgba, int width, int height,
                         const CropSettings& crop);

// The status line of DETECT LIGHTS after it found `count` lights.
std::string lightsFoundText(int count);

// "+ ADD LIGHT": a light beside the main one, selected. Nothing at eight lights.
void addFlareLight(LensFlare& flare);
// Removes extra light `index` (0-based) with its keyframe paths.
void removeFlareLight(LensFlare& flare, int index);
// RESET: the default block; the keyframe paths of the removed lights go too.
void resetFlare(LensFlare& flare);
constexpr int kMaxExtraFlareLights = 7;
