// The LENS CORRECTION panel: the lensfun profile (database, AUTO FROM PHOTO,
// the lens list), manual distortion and fisheye, chromatic aberration with its
// measurement and defringe, lens vignetting, the upright modes with guides,
// the transform rows, and for video clips the anamorphic squeeze.
#pragma once

#include "grade/records/grade_state.h"
#include "photo_ui/panels/grade_panel_state.h"

// Edits grade.dist in place; true when the grade changed this frame.
bool drawLensCorrectionPanel(GradePanelState& state, GradeState& grade);
