// The plain controls of the Motion graphics window that several of its parts
// and the inspector share: the easing curve editor, the easing preset menu,
// the menu of text-animator property groups and the preset filter.
#pragma once

#include <cstdint>
#include <string>

#include "graphics/anim_presets.h"
#include "imgui.h"

// The curve of easeKind and bezier in a box of `size` at the cursor, with its
// two handles dragged by the mouse (dragHandle holds the drag: -1 none, 0
// first, 1 second).
// True in every frame a handle is dragged: the kind is then Custom curve and
// the handle's numbers follow the mouse, rounded to 0.001.
bool drawCurveEditor(int& dragHandle, int& easeKind, float bezier[4], ImVec2 size);
// Menu items of the easing presets inside a popup or menu the caller opened:
// the first built-ins at the top, the rest under "Penner functions", the
// user's under "My easing presets". True when one was chosen (copied into
// easeKind and bezier).
bool drawEasingPresetMenu(int& easeKind, float bezier[4]);
// One item per text-animator property group, checked and disabled when its
// bit of mask is set; the bits of the items clicked in this frame.
uint32_t animatorPropertyMenu(uint32_t mask);
// True for an empty filter, else when the lower-case filter occurs in the
// preset's name, category and description joined by spaces, lower-cased.
bool presetMatchesFilter(const std::string& lowerFilter, const AnimPreset& preset);
// The point of the curve editor's plot for time t and value v.
ImVec2 curvePoint(ImVec2 pos, ImVec2 size, float t, float v);
