// Small widgets the look panels share (leaks, flare, colour match, custom
// shaders), drawn in the grading column's greys.
#pragma once

#include <string>

#include "imgui.h"

// A wrapped grey-100 note at the panel margin.
void panelNote(const std::string& text);
// A button in the flat colours (grey 38, hovered 57, text 198) with its
// visible text centred on its ink; `square` drops the corner rounding.
bool flatButton(const char* label, ImVec2 size, bool square);
// A combo showing "Presets..." that lists `names`; the index picked this
// frame, or -1.
int presetsCombo(const char* id, float width, const char* const* names, int count);
