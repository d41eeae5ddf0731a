// The rope of a link being dragged in the track headers: a chain of 23
// points and 22 segments stepped by position-based (Verlet) integration,
// hanging between an anchor and the mouse with some slack, or falling free
// from the anchor once released.
#pragma once

#include <vector>

#include <imgui.h>

constexpr int kRopePoints = 23;

// One frame of the rope over its points, their positions one step earlier
// and its rest length, from anchor a to end b (held unless freeEnd), for a
// frame time dt in seconds. The first call (or any with another point count)
// lays the rope straight from a to b at rest, its length the distance.
void stepRopePoints(std::vector<ImVec2>& points, std::vector<ImVec2>& previous, float& length, ImVec2 a, ImVec2 b,
                    bool freeEnd, float dt);
