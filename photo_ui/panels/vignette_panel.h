// The VIGNETTE panel: the main vignette and up to seven added ones, listed
// with their switches, added, duplicated and deleted here, and the sliders of
// the selected one. While open it raises the viewer's vignette handles.
#pragma once

#include "grade/records/grade_state.h"
#include "photo_ui/panels/grade_panel_state.h"

bool drawVignettePanel(GradePanelState& state, GradeState& grade);

// The vignette appended by "+ ADD VIGNETTE" when `addedBefore` are already there
// (its centre steps right and repeats every five).
Vignette addedVignette(int addedBefore);
// Removes added vignette `index` (0-based); the selection keeps its index,
// limited to the vignettes left.
void deleteAddedVignette(GradeState& grade, int index);
