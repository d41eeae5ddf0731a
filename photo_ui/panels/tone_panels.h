// The tone panels at the top of the grading column: white balance, exposure,
// RGB levels, curves and zone thresholds. Each returns true when it changed
// the grade.
#pragma once

#include "grade/records/grade_state.h"
#include "photo_ui/panels/grade_panel_state.h"

class Pipeline;

bool drawWhiteBalancePanel(GradePanelState& state, GradeState& grade);
bool drawExposurePanel(GradePanelState& state, GradeState& grade);
bool drawLevelsPanel(GradePanelState& state, GradeState& grade);
bool drawCurvesPanel(GradePanelState& state, GradeState& grade, Pipeline& pipeline);
bool drawZoneThresholdsPanel(GradePanelState& state, GradeState& grade);
