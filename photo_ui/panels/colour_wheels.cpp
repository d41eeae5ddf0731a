/*
 * Draws tone wheel panels and turns mouse drags into the hue, saturation and gain of ZoneAdjust
 * records. drawToneWheelPanel lays out one large wheel and three small ones, each paired with a
 * gainStepper that edits the same gain as the wheel's rim. A wheel handles input first and paints
 * afterwards, so the picture shows this frame's values. What a drag has grabbed and its last angle
 * live in ImGui's per-window storage between frames, under keys made from the wheel's id, so ids
 * must differ within a panel.
 */
#include "photo_ui/panels/colour_wheels.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "imgui.h"
#include "photo_ui/panels/hue_wheel.h"
#include "photo_ui/panels/panel_widgets.h"

namespace {
constexpr float kPi = 3.14159265358979f;
}

// One correction is enough, because two atan2 results differ by at most a full turn. Going from
// 170 to -170 degrees gives -340, which becomes +20, so a drag across the left side of the wheel
// does not jump.
float wrapAngleDelta(float delta) {
    if (delta > kPi) delta -= 2 * kPi;
    else if (delta <= -kPi) delta += 2 * kPi;
    return delta;
}

bool colourWheel(const char* id, ZoneAdjust& z, float S) {
    // The rim is 8.5 percent of the size but at least 5 pixels, so that small wheels can still be
    // grabbed. For S = 78, c is 7, the rim runs from 31.5 to 38.5 and the disc radius rd is 31.
    const float c = std::max(5.0f, std::round(0.085f * S));
    const float R = S / 2 - 0.5f, ri = R - c;
    const float d = S - 2 * c - 2, rd = d / 2;
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const ImVec2 centre(origin.x + S / 2, origin.y + S / 2);
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    const float dx = mouse.x - centre.x, dy = mouse.y - centre.y;
    const float p = std::sqrt(dx * dx + dy * dy);
    const bool overRim = p >= ri - 1 && p <= R + 2;
    ImGuiStorage* storage = ImGui::GetStateStorage();
    const ImGuiID modeId = ImGui::GetID((std::string(id) + "##rimmode").c_str());
    const ImGuiID angleId = ImGui::GetID((std::string(id) + "##rimang").c_str());
    int mode = storage->GetInt(modeId, 0);
    const bool windowHovered = ImGui::IsWindowHovered();

    ImGui::InvisibleButton(id, ImVec2(S, S));
    const bool active = ImGui::IsItemActive();
    bool changed = false;
    if (ImGui::IsItemActivated()) {
        // The mode is fixed at the press: 2 for the rim, 1 for the disc. A drag keeps its meaning
        // even when the pointer crosses into the other area.
        mode = p >= ri - 1 ? 2 : 1;
        storage->SetFloat(angleId, std::atan2(dy, dx));
    }
    // Tested before the drag branches, because the second press of a double-click also activates
    // the item and would otherwise count as a drag.
    if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left) && p >= ri - 1) {
        if (z.gain != 1) changed = true;
        z.gain = 1;
    } else if (active && mode == 2) {
        const float angle = std::atan2(dy, dx);
        // Works from the change since the last frame, not from the absolute angle, so pressing the
        // rim does not make the gain jump.
        const float delta = wrapAngleDelta(angle - storage->GetFloat(angleId, angle));
        storage->SetFloat(angleId, angle);
        const float f = ImGui::GetIO().KeyShift ? 0.25f : 1.0f;
        // Screen y points down, so clockwise movement gives a positive delta. A full turn adds 1:
        // a quarter turn raises the gain by 0.25, or by 0.0625 with Shift.
        z.gain = std::clamp(z.gain + delta / (2 * kPi) * f, 0.0f, 4.0f);
        if (delta != 0) changed = true;
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    } else if (active && mode == 1) {
        // Hue 0 is at the top and grows counter-clockwise: left is 90, bottom 180, right 270. The
        // added 360 keeps fmod's input positive. The puck position below is the inverse and has to
        // change along with this formula.
        z.hue = std::fmod(std::atan2(dy, -dx) * 180 / kPi + 90 + 360, 360.0f);
        // For a 78-pixel wheel rd - 1 is 30, so a pointer 15 pixels from the centre gives 0.5.
        // Beyond 30 pixels the saturation stays at 1 while the hue still follows the pointer.
        z.sat = std::min(1.0f, p / (rd - 1));
        changed = true;
    }
    // Cleared once the button is released, so the next press chooses afresh.
    if (!active) mode = 0;
    storage->SetInt(modeId, mode);

    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float rimR = (ri + R) / 2;
    const int rimGrey = ((overRim && windowHovered) || mode == 2) ? 70 : 44;
    dl->AddCircle(centre, rimR, IM_COL32(rimGrey, rimGrey, rimGrey, 255), 64, c);
    // The arc shows the distance from a gain of 1, measured from the top: 1.25 is a quarter turn
    // clockwise, and 0.5 is half a turn the other way in blue.
    const float a = std::clamp(z.gain - 1, -1.0f, 3.0f) * 2 * kPi;
    if (std::fabs(a) > 0.01f) {
        dl->PathClear();
        if (a >= 0) {
            // Above a gain of 2 the arc stays at one turn, while the tick, which uses the uncut
            // angle, goes on round: at 2.25 it stands a quarter past the top.
            dl->PathArcTo(centre, rimR, -kPi / 2, std::min(a, 6.2831f) - kPi / 2, 48);
            dl->PathStroke(IM_COL32(230, 230, 230, 255), 0, 0.55f * c);
        } else {
            dl->PathArcTo(centre, rimR, a - kPi / 2, -kPi / 2, 48);
            dl->PathStroke(IM_COL32(120, 150, 255, 255), 0, 0.55f * c);
        }
    }
    const float ta = a - kPi / 2;
    dl->AddLine(ImVec2(centre.x + std::cos(ta) * ri, centre.y + std::sin(ta) * ri),
                ImVec2(centre.x + std::cos(ta) * R, centre.y + std::sin(ta) * R), IM_COL32(255, 255, 255, 255), 2);
    dl->AddLine(ImVec2(centre.x, centre.y - ri), ImVec2(centre.x, centre.y - R), IM_COL32(150, 150, 150, 255), 1);
    const float scale = ImGui::GetIO().DisplayFramebufferScale.x;
    // The texture is requested in framebuffer pixels so that it stays sharp on scaled displays: 62
    // points at scale 2 ask for 124. With a result of 0 the disc picture is left out.
    if (const unsigned tex = hueWheelTexture(static_cast<int>(d * scale)))
        dl->AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(tex)), ImVec2(centre.x - rd, centre.y - rd),
                     ImVec2(centre.x + rd, centre.y + rd));
    dl->AddCircleFilled(centre, 0.09f * d, IM_COL32(18, 18, 18, 210));
    const float t = (z.hue - 90) * kPi / 180;
    const float reach = std::min(1.0f, z.sat) * (rd - 1);
    const ImVec2 puck(centre.x - std::cos(t) * reach, centre.y + std::sin(t) * reach);
    dl->AddCircleFilled(puck, 4.5f, IM_COL32(255, 255, 255, 230), 12);
    dl->AddCircle(puck, 4.5f, IM_COL32(0, 0, 0, 180), 12, 1.5f);

    if (overRim && windowHovered && !active)
        ImGui::SetTooltip("Level %.2f: drag around the rim (clockwise brighter, Shift: fine), double-click: reset",
                          z.gain);
    return changed;
}

bool gainStepper(const char* id, float* level, float width) {
    bool changed = false;
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(2, 0));
    ImGui::PushStyleColor(ImGuiCol_Button, grey(38));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, grey(57));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, grey(82));
    if (capsButton((std::string("-##m") + id).c_str(), ImVec2(22, 22))) {
        *level = std::clamp(*level - 0.1f, 0.0f, 4.0f);
        changed = true;
    }
    ImGui::SameLine();
    // The 48 pixels are the two 22-pixel buttons and the two 2-pixel gaps set by ItemSpacing
    // above.
    ImGui::PushItemWidth(width - 48);
    ImGui::PushStyleColor(ImGuiCol_FrameBg, grey(22));
    ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, grey(38));
    ImGui::PushStyleColor(ImGuiCol_FrameBgActive, grey(57));
    // Numbers typed into a DragFloat are not held to its range by default, so the next line lifts
    // a negative entry to 0.
    if (ImGui::DragFloat((std::string("##dg") + id).c_str(), level, 0.01f, 0.0f, 4.0f, "%.2f")) changed = true;
    *level = std::max(*level, 0.0f);
    ImGui::PopStyleColor(3);
    ImGui::PopItemWidth();
    ImGui::SameLine();
    if (capsButton((std::string("+##p") + id).c_str(), ImVec2(22, 22))) {
        *level = std::clamp(*level + 0.1f, 0.0f, 4.0f);
        changed = true;
    }
    ImGui::PopStyleColor(3);
    ImGui::PopStyleVar();
    return changed;
}

// sub must point to three records, in the order dark, mid, bright, matching id0 to id2.
bool drawToneWheelPanel(const char* title, ZoneAdjust& primary, ZoneAdjust* sub, const char* id,
                        const char* id0, const char* id1, const char* id2) {
    ImGui::PushStyleColor(ImGuiCol_Header, grey(38));
    ImGui::PushStyleColor(ImGuiCol_HeaderHovered, grey(57));
    ImGui::PushStyleColor(ImGuiCol_HeaderActive, grey(57));
    ImGui::PushStyleColor(ImGuiCol_Text, grey(198));
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(16, 10));
    const bool open = ImGui::CollapsingHeader(title, ImGuiTreeNodeFlags_DefaultOpen);
    ImGui::PopStyleVar();
    ImGui::PopStyleColor(4);
    const ImVec2 win = ImGui::GetWindowPos();
    const float W = ImGui::GetWindowWidth();
    {
        // Uses the rectangle of the header just drawn, so no other widget may come in between.
        const float y = ImGui::GetItemRectMax().y;
        ImGui::GetWindowDrawList()->AddLine(ImVec2(win.x, y), ImVec2(win.x + W, y), IM_COL32(57, 57, 57, 255));
    }
    // Leaves before PushID, so the ID stack stays balanced for a closed panel.
    if (!open) return false;
    const float margin = panelMargin();
    bool changed = false;
    ImGui::PushID(id);
    ImGui::Dummy(ImVec2(0, 8 - ImGui::GetStyle().ItemSpacing.y));
    ImGui::SetCursorPosX((W - 78) / 2);
    changed |= colourWheel(id, primary, 78);
    ImGui::Dummy(ImVec2(0, 8 - ImGui::GetStyle().ItemSpacing.y));
    ImGui::SetCursorPosX(margin);
    ImGui::TextColored(grey(141), "GAIN  (drag or double-click to type)");
    ImGui::SetCursorPosX(margin);
    // The "pg" prefix sets the large stepper's widget ids apart from those of the small ones.
    changed |= gainStepper((std::string("pg") + id).c_str(), &primary.gain, W - 2 * margin);
    // Three columns with two gaps of 4 pixels: an inner width of 218 gives 70 each.
    const float m = std::floor((W - 2 * margin - 8) / 3);
    const char* ids[3] = {id0, id1, id2};
    const char* words[3] = {"DARK", "MID", "BRIGHT"};
    ImGui::Dummy(ImVec2(0, 6));
    const float wordsY = ImGui::GetCursorPosY();
    for (int k = 0; k < 3; ++k) {
        ImGui::SetCursorPos(ImVec2(margin + k * (m + 4), wordsY));
        ImGui::TextColored(grey(82), "%s", words[k]);
    }
    // Rows are placed at fixed positions instead of by ImGui's flow, so the three columns share
    // the same tops.
    const float wheelsY = wordsY + ImGui::GetTextLineHeight() + 3;
    for (int k = 0; k < 3; ++k) {
        ImGui::SetCursorPos(ImVec2(margin + k * (m + 4), wheelsY));
        changed |= colourWheel(ids[k], sub[k], m);
    }
    for (int k = 0; k < 3; ++k) {
        ImGui::SetCursorPos(ImVec2(margin + k * (m + 4), wheelsY + m + 4));
        changed |= gainStepper(ids[k], &sub[k].gain, m);
    }
    ImGui::Dummy(ImVec2(0, 12));
    ImGui::SetCursorPosX(margin);
    ImGui::PushStyleColor(ImGuiCol_Button, grey(38));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, grey(57));
    ImGui::PushStyleColor(ImGuiCol_Text, grey(141));
    if (capsButton((std::string("RESET##") + id).c_str(), ImVec2(W - 2 * margin, 22))) {
        primary = ZoneAdjust{};
        for (int k = 0; k < 3; ++k) sub[k] = ZoneAdjust{};
        changed = true;
    }
    ImGui::PopStyleColor(3);
    ImGui::Dummy(ImVec2(0, 12));
    const float y = ImGui::GetCursorScreenPos().y;
    ImGui::GetWindowDrawList()->AddLine(ImVec2(win.x, y), ImVec2(win.x + W, y), IM_COL32(57, 57, 57, 255));
    ImGui::Dummy(ImVec2(0, 1));
    ImGui::PopID();
    return changed;
}
