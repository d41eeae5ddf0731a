// The easing curve editor with its two draggable handles, the easing preset
// menu, the text-animator property menu and the preset filter.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "graphics/animated_tracks.h"
#include "timeline/keys/ease_presets.h"
#include "video_ui/motion/motion_controls.h"

namespace {

// Room above and below the values 0 and 1 for curves that overshoot.
float curvePad(ImVec2 size) { return 0.22f * size.y; }

float roundedToThousandths(float x) { return std::round(x * 1000.0f) / 1000.0f; }

// Built-in entries shown at the top level of the preset menu: Linear, Hold,
// the named curves, Ease in and Ease out.
constexpr size_t kTopLevelEasePresets = 18;

}  // namespace

ImVec2 curvePoint(ImVec2 pos, ImVec2 size, float t, float v) {
    const float pad = curvePad(size);
    return ImVec2(pos.x + 8 + (size.x - 16) * t, pos.y + size.y - pad - (size.y - 2 * pad) * v);
}

// dragHandle belongs to the caller and must persist between frames: -1 for no drag, otherwise 0 or
// 1 for the handle held. Returns true in each frame a handle is held, even when the mouse has not
// moved.
bool drawCurveEditor(int& dragHandle, int& easeKind, float bezier[4], ImVec2 size) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 pos = ImGui::GetCursorScreenPos();
    ImGui::InvisibleButton("##curve", size);
    const bool hovered = ImGui::IsItemHovered();

    // The same 8 pixel margins as in curvePoint; the drag code below inverts that mapping with
    // these values, so both must change together.
    const float left = pos.x + 8, width = size.x - 16;
    const float y0 = curvePoint(pos, size, 0, 0).y, y1 = curvePoint(pos, size, 0, 1).y;
    dl->AddRectFilled(pos, ImVec2(pos.x + size.x, pos.y + size.y), IM_COL32(18, 18, 18, 255), 4);
    dl->AddLine(ImVec2(left, y0), ImVec2(left + width, y0), IM_COL32(60, 60, 60, 255), 1);
    dl->AddLine(ImVec2(left, y1), ImVec2(left + width, y1), IM_COL32(60, 60, 60, 255), 1);
    dl->AddLine(curvePoint(pos, size, 0, 0), curvePoint(pos, size, 1, 1), IM_COL32(45, 45, 45, 255), 1);

    // Copied before the drag is handled, so the numbers a drag writes below appear in the curve
    // one frame later.
    const Bezier numbers{bezier[0], bezier[1], bezier[2], bezier[3]};
    ImVec2 samples[81];
    for (int i = 0; i <= 80; ++i) {
        const float t = static_cast<float>(i) / 80.0f;
        samples[i] = curvePoint(pos, size, t, applyEase(easeKind, numbers, t));
    }
    dl->AddPolyline(samples, 81, IM_COL32(90, 200, 255, 255), ImDrawFlags_None, 2);

    const bool custom = easeKind == kEaseCustom;
    const ImVec2 handles[2] = {curvePoint(pos, size, bezier[0], bezier[1]), curvePoint(pos, size, bezier[2], bezier[3])};
    if (custom) {
        dl->AddLine(curvePoint(pos, size, 0, 0), handles[0], IM_COL32(255, 200, 80, 200), 1.5f);
        dl->AddLine(curvePoint(pos, size, 1, 1), handles[1], IM_COL32(255, 200, 80, 200), 1.5f);
    }
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    for (int h = 0; h < 2; ++h) {
        const float dx = mouse.x - handles[h].x, dy = mouse.y - handles[h].y;
        const bool near = std::sqrt(dx * dx + dy * dy) < 9.0f;
        const float radius = near || dragHandle == h ? 6.0f : 4.5f;
        dl->AddCircleFilled(handles[h], radius, custom ? IM_COL32(255, 200, 80, 255) : IM_COL32(120, 120, 120, 200));
        // Both in reach: the second handle, checked last, wins.
        if (hovered && near && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) dragHandle = h;
    }

    if (dragHandle < 0) return false;
    // Tested on the button rather than on hover, so a drag goes on when the mouse leaves the box
    // and ends only on release.
    if (!ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
        dragHandle = -1;
        return false;
    }
    // Grabbing a grey handle of another ease turns it into a custom curve that starts from the
    // numbers already in bezier.
    easeKind = kEaseCustom;
    const float t = std::clamp((mouse.x - left) / width, 0.0f, 1.0f);
    // Inverse of curvePoint, with room for overshoot: in a box 220 high, a mouse 61.6 pixels above
    // y0 gives 61.6 / 123.2 = 0.5.
    const float v = std::clamp((y0 - mouse.y) / (y0 - y1), -1.0f, 2.0f);
    bezier[dragHandle * 2] = roundedToThousandths(t);
    bezier[dragHandle * 2 + 1] = roundedToThousandths(v);
    return true;
}

bool drawEasingPresetMenu(int& easeKind, float bezier[4]) {
    bool chosen = false;
    auto item = [&](const EasePreset& p, int id) {
        const bool sameNumbers =
            p.bezier[0] == bezier[0] && p.bezier[1] == bezier[1] && p.bezier[2] == bezier[2] && p.bezier[3] == bezier[3];
        // Other kinds match by kind alone; custom entries share one kind, so their four numbers
        // must match too.
        const bool current = p.ease == easeKind && (p.ease != kEaseCustom || sameNumbers);
        ImGui::PushID(id);
        if (ImGui::MenuItem(p.name.c_str(), nullptr, current)) {
            easeKind = p.ease;
            std::copy(p.bezier.begin(), p.bezier.end(), bezier);
            chosen = true;
        }
        ImGui::PopID();
    };
    const std::vector<EasePreset>& builtin = builtinEasePresets();
    for (size_t i = 0; i < std::min(kTopLevelEasePresets, builtin.size()); ++i) item(builtin[i], static_cast<int>(i));
    if (ImGui::BeginMenu("Penner functions")) {
        for (size_t i = kTopLevelEasePresets; i < builtin.size(); ++i) item(builtin[i], static_cast<int>(i));
        ImGui::EndMenu();
    }
    const std::vector<EasePreset>& user = userEasePresets();
    if (!user.empty() && ImGui::BeginMenu("My easing presets")) {
        for (size_t i = 0; i < user.size(); ++i) item(user[i], 1000 + static_cast<int>(i));
        ImGui::EndMenu();
    }
    return chosen;
}

// Bit i stands for property i. Properties already in the mask are ticked and disabled, so with
// mask 5 a click on entry 1 returns 2. The caller merges the result; 0 means no click.
uint32_t animatorPropertyMenu(uint32_t mask) {
    uint32_t clicked = 0;
    for (int i = 0; i < 20; ++i) {
        const bool present = (mask >> i) & 1u;
        if (ImGui::MenuItem(animatorPropertyName(i), nullptr, present, !present)) clicked |= 1u << i;
    }
    return clicked;
}

// The caller must pass the filter in lower case, since only the preset's text is lowered here. The
// fields are joined by spaces, so a match may run from the name into the category.
bool presetMatchesFilter(const std::string& lowerFilter, const AnimPreset& preset) {
    if (lowerFilter.empty()) return true;
    std::string text = preset.name + " " + preset.category + " " + preset.description;
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text.find(lowerFilter) != std::string::npos;
}
