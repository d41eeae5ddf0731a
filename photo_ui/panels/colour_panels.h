// The colour panels: HSL (hue, saturation and luminance of seven hue bands
// and a custom band) and SPLIT TONING (two tint hues with a balance).
#pragma once

#include "grade/records/grade_state.h"
#include "photo_ui/panels/grade_panel_state.h"

bool drawHslPanel(GradePanelState& state, GradeState& grade);
bool drawSplitTonePanel(GradePanelState& state, GradeState& grade);
