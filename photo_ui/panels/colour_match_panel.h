// The COLOUR MATCH & TONES panel: matches the picture to a reference picture
// or a tones file, exports this picture's tones, and saves the match as a
// .cube table.
#pragma once

#include <string>
#include <vector>

#include "grade/records/grade_state.h"
#include "photo_ui/panels/grade_panel_state.h"

bool drawColourMatchPanel(GradePanelState& state, GradeState& grade, int pictureWidth, int pictureHeight);

// The caption and the three range swatches of one profile.
void drawToneSwatchRow(float width, const char* caption, const ToneProfile& profile);

// The match as a 33-point table with STRENGTH applied: each entry moved
// towards the identity by (1 - amount).
std::vector<float> matchCubeTable(const ColourMatch& match);
