// The LIGHT LEAKS panel: the leak block's switches, presets and sliders, the
// seed with RANDOM, and the four generators behind tabs. While open it raises
// the viewer's numbered generator handles.
#pragma once

#include "grade/records/grade_state.h"
#include "photo_ui/panels/grade_panel_state.h"

bool drawLightLeaksPanel(GradePanelState& state, GradeState& grade);

// Preset 0 to 7: the default block, on, with only generator 1 on and the seed
// kept, then the preset's own values. Other numbers change nothing.
void applyLeakPreset(LightLeak& leak, int preset);
constexpr int kLeakPresetCount = 8;
const char* leakPresetName(int preset);

// One step of the classic C library generator, kept to 16 bits. The step runs
// in unsigned 32-bit arithmetic, so every typed seed (negative or large) gives
// a seed from 0 to 65535.
int nextLeakSeed(int seed);
