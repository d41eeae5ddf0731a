// The detail panels: FILTERS (halation, chromatic aberration, lens softness),
// NOISE ANALYSIS (the measured noise and its verdict), SHARPENING, NOISE
// REDUCTION and FILM GRAIN. Each returns true when it changed the grade;
// NOISE ANALYSIS when it asks for a new measurement.
#pragma once

#include <string>

#include "grade/records/grade_state.h"
#include "imgui.h"
#include "photo_ui/panels/grade_panel_state.h"

bool drawFiltersPanel(GradePanelState& state, GradeState& grade);
bool drawNoiseAnalysisPanel(GradePanelState& state, GradeState& grade);
bool drawSharpeningPanel(GradePanelState& state, GradeState& grade);
bool drawNoiseReductionPanel(GradePanelState& state, GradeState& grade);
bool drawFilmGrainPanel(GradePanelState& state, GradeState& grade);

// One line of the analysis: caption at the margin, "%.2f unit" ending at the right margin.
void noiseStatRow(float windowWidth, const char* caption, float value, const char* unit);

// The word of a sharpening amount ("Off" .. "Extreme").
const char* sharpenWord(float amount);
struct NoiseVerdict {
    const char* text;
    ImVec4 colour;
};
// The rating of a signal-to-noise ratio in dB; a boundary value rates better.
NoiseVerdict noiseVerdict(float snrDb);
