// The SHADOWS, MIDTONES and HIGHLIGHTS wheel panels: one large wheel for the
// whole range and three small ones for its dark, middle and bright part.
#pragma once

#include "grade/records/grade_state.h"

// One wheel panel; true when any value changed.
bool drawToneWheelPanel(const char* title, ZoneAdjust& primary, ZoneAdjust* subZones, const char* id,
                        const char* id0, const char* id1, const char* id2);
// The wheel control at the cursor in a size x size square: puck for hue and
// amount, rim drag for the level.
bool colourWheel(const char* id, ZoneAdjust& zone, float size);
// "-" button, drag field, "+" button for a level 0..4.
bool gainStepper(const char* id, float* level, float width);
// The rim-drag angle change brought into (-pi, pi].
float wrapAngleDelta(float delta);
