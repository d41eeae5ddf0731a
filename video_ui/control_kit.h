// The small pieces the editor's windows build their value controls from.
#pragma once

#include <algorithm>

#include "imgui.h"

// The width of the next value control whose label sits on its right: the
// room left less 150 pixels for the label, never under 60.
inline void controlWidth() { ImGui::SetNextItemWidth(std::max(60.0f, ImGui::GetContentRegionAvail().x - 150.0f)); }
