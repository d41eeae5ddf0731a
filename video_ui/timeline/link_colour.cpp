#include "video_ui/timeline/link_colour.h"

#include <cmath>

#include <imgui.h>

uint32_t linkColour(int id, int alpha) {
    const double turns = static_cast<double>(id) * 0.618034 + 0.08;
    const float hue = static_cast<float>(turns - std::floor(turns));
    float r = 0, g = 0, b = 0;
    ImGui::ColorConvertHSVtoRGB(hue, 0.62f, 1.0f, r, g, b);
    return IM_COL32(static_cast<int>(r * 255.0f), static_cast<int>(g * 255.0f), static_cast<int>(b * 255.0f), alpha);
}
