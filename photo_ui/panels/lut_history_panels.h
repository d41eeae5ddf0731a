// LUT (.CUBE): the grade's loaded 3D LUT with its strength and REMOVE LUT.
// HISTORY: UNDO, REDO and the list of every kept grade state.
#pragma once

#include <deque>

#include "grade/records/grade_state.h"
#include "photo_ui/panels/grade_panel_state.h"

class Pipeline;

// True when the strength changed or the LUT was removed (the Pipeline then
// holds its identity table again).
bool drawLutPanel(GradePanelState& state, GradeState& grade, Pipeline& pipeline);

// Moves the current index and copies that state into the grade; the caller
// notices the moved index and renders again without recording a new state.
// Disabled while `state.historyLocked` is set.
void drawHistoryPanel(GradePanelState& state, GradeState& grade, std::deque<GradeState>& history, int& index);

// Height of the history list for n kept states: one 28-pixel row a state, at
// most 200 pixels (the list scrolls with the wheel beyond that).
float historyListHeight(int states);
