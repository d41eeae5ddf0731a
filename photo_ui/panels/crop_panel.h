// The "CROP & RESIZE" panel: the crop switch, the editor on the picture, the
// aspect list, a custom ratio and the frame typed in one of five units.
#pragma once

#include <array>
#include <string>

#include "grade/records/grade_state.h"
#include "photo_ui/panels/grade_panel_state.h"

struct CropAspect {
    const char* text;  // "--" starts a heading that cannot be chosen
    float aspW, aspH;
};
const std::array<CropAspect, 59>& cropAspects();

// Process-wide settings of the panel, shared by every grade.
struct CropPanelSettings {
    int cropUnit = 0;  // 0 "%", 1 "PX", 2 "MM", 3 "IN", 4 "PT"
    float customAspect[2] = {3.0f, 2.0f};
    int pictureW = 0, pictureH = 0;  // the picture the conversions refer to
};
CropPanelSettings& cropPanelSettings();

// Stores the ratio and refits the frame: the pixel area and the centre are
// kept and the frame is scaled down until it fits the picture.
void setCropAspect(CropSettings& crop, float aspW, float aspH, int width, int height);
// A crop fraction of the picture width (isWidth) or height in the current unit and back.
float cropToUnit(float fraction, bool isWidth);
float cropFromUnit(float value, bool isWidth);
// The display format of the current unit.
const char* cropUnitFormat();
// One line of two typed fields (position and size) with their sliders under them.
bool cropRow(const char* positionLabel, const char* positionInput, const char* positionSlider, const char* sizeLabel,
             const char* sizeInput, const char* sizeSlider, float& position, float& size, bool isWidth,
             float positionMax, float sizeMax);
// The combo's preview text of a ratio.
std::string cropAspectText(float aspW, float aspH);

bool drawCropPanel(GradePanelState& state, GradeState& grade, int width, int height);
