// Below the mask list: the controls of the selected part by its kind, and the
// 18 adjustments of the selected mask with the preset combo.
#pragma once

#include "grade/records/grade_state.h"
#include "photo_ui/panels/grade_panel_state.h"

// The controls of part `selectedPart` of mask `selectedMask`; true when the grade changed.
bool drawMaskPartControls(GradePanelState& ps, GradeState& grade, int pictureWidth, int pictureHeight);
// The amount and adjustments of mask `selectedMask`; true when the grade changed.
bool drawMaskAdjustments(GradePanelState& ps, GradeState& grade);

// FILL and CLEAR of a brush part: a private bitmap (made, or copied when
// shared), sized from the picture when it has no pixels, set to 255 or 0.
// CLEAR does nothing without a bitmap; true when the bitmap changed.
bool fillBrushPart(MaskPart& part, int pictureWidth, int pictureHeight);
bool clearBrushPart(MaskPart& part);
