// The grading column: every grading panel in its fixed order.
#pragma once

#include <deque>
#include <string>

#include "grade/records/grade_state.h"
#include "photo_ui/panels/grade_panel_state.h"

class Pipeline;

// Draws the panels into the current window ("Controls"); true when any panel
// changed the grade. Nothing is drawn without a picture. The history is the
// App's undo history with its current index (for the history panel).
bool drawGradingControls(GradePanelState& state, GradeState& grade, std::deque<GradeState>& history,
                         int& historyIndex, Pipeline& pipeline, bool hasPicture, const std::string& title,
                         int width, int height);
