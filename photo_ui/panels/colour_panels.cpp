/*
 * Draws two colour panels and writes the user's edits straight into the GradeState passed in. Both
 * take the same path: a false result from panelHeader ends the call at once, otherwise the
 * previews and slider rows are drawn, and the return value tells the caller whether a grade value
 * was edited. In the HSL panel the hue strip and the band buttons share the stored band number,
 * which also picks the record that the sliders edit. Picking another band is not reported as an
 * edit, because it only changes what is shown.
 */
#include "photo_ui/panels/colour_panels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "imgui.h"
#include "photo_ui/panels/panel_widgets.h"

namespace {

struct HueBand {
    const char* name;
    float hue;  // centre hue in degrees; unused for the custom band
};
// The custom band is the last entry and is drawn in greys. Code that reads kBands[b].hue as a
// colour tests b < kCustomBand first.
constexpr int kCustomBand = 7;
constexpr HueBand kBands[kHslBandCount] = {{"Red", 0},     {"Orange", 25}, {"Yellow", 55},  {"Green", 120},
                                           {"Cyan", 185},  {"Blue", 225},  {"Magenta", 290}, {"Custom", 0}};

void down(float pixels) { ImGui::Dummy(ImVec2(0, pixels)); }
ImU32 u32(ImVec4 c) { return ImGui::ColorConvertFloat4ToU32(c); }
ImVec4 greyFraction(float v) { return ImVec4(v, v, v, 1.0f); }

// Display only: the flags switch off ColorButton's tooltip, picker and drag and drop, and its
// click result is dropped.
void swatch(const char* id, ImVec4 colour, ImVec2 size) {
    ImGui::ColorButton(id, colour,
                       ImGuiColorEditFlags_NoTooltip | ImGuiColorEditFlags_NoInputs | ImGuiColorEditFlags_NoPicker |
                           ImGuiColorEditFlags_NoLabel | ImGuiColorEditFlags_NoDragDrop,
                       size);
}

// The hue strip: eight segments, the shown band framed in white.
void hueStrip(int band) {
    // Measured from the window's left edge and full width, not from the cursor, so the strip
    // ignores the padding. bandButtons divides the same width by the same count, which puts each
    // button under its segment.
    const float W = ImGui::GetWindowWidth();
    const float seg = W / kHslBandCount;
    const ImVec2 origin(ImGui::GetWindowPos().x, ImGui::GetCursorScreenPos().y);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    for (int b = 0; b < kHslBandCount; ++b) {
        const ImVec2 a(origin.x + seg * b, origin.y), z(origin.x + seg * (b + 1), origin.y + 6);
        ImVec4 left, right;
        if (b < kCustomBand) {
            left = hslToRgb(kBands[b].hue, 0.85f, 0.5f);
            // A segment fades into the hue of the next band. Magenta (6) has only the custom band
            // after it, so it fades to hue 0, the red that starts the strip.
            right = hslToRgb(b + 1 < kCustomBand ? kBands[b + 1].hue : 0.0f, 0.85f, 0.5f);
        } else {
            left = greyFraction(0.3f);
            right = greyFraction(0.4f);
        }
        dl->AddRectFilledMultiColor(a, z, u32(left), u32(right), u32(right), u32(left));
        if (b == band) dl->AddRect(a, z, IM_COL32(255, 255, 255, 180), 0.0f, 0, 1.5f);
    }
    // Draw list shapes do not move the cursor, so the 6 pixels of the strip are reserved here.
    ImGui::Dummy(ImVec2(0, 6));
    down(8);
}

void bandButtons(int& band) {
    const float h = ImGui::GetWindowWidth() / kHslBandCount;
    ImGui::SetCursorPosX(0);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 0.0f);
    ImVec2 selectedMin, selectedMax;
    for (int b = 0; b < kHslBandCount; ++b) {
        // Read before the button is drawn: a click changes band in the middle of the loop, while
        // this button keeps the look it was given here.
        const bool selected = b == band;
        ImVec4 colour, hovered;
        if (b < kCustomBand) {
            colour = selected ? hslToRgb(kBands[b].hue, 0.65f, 0.3f) : hslToRgb(kBands[b].hue, 0.35f, 0.18f);
            hovered = hslToRgb(kBands[b].hue, 0.5f, 0.28f);
        } else {
            colour = greyFraction(selected ? 0.22f : 0.09f);
            hovered = greyFraction(0.22f);
        }
        ImGui::PushStyleColor(ImGuiCol_Button, colour);
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, hovered);
        ImGui::PushStyleColor(ImGuiCol_ButtonActive, hovered);
        ImGui::PushStyleColor(ImGuiCol_Text, grey(selected ? 244 : 141));
        char label[32];
        // ImGui hides the text from ## on and uses it for the widget's identity, so the band
        // number keeps the buttons distinct.
        std::snprintf(label, sizeof label, "%s##hslb%d", kBands[b].name, b);
        if (b > 0) ImGui::SameLine();
        if (capsButton(label, ImVec2(h, 24))) {
            band = b;
        }
        // The item rectangle belongs to the last widget drawn, so it has to be read straight after
        // the button.
        if (selected) selectedMin = ImGui::GetItemRectMin(), selectedMax = ImGui::GetItemRectMax();
        ImGui::PopStyleColor(4);
    }
    ImGui::PopStyleVar(2);
    ImGui::GetWindowDrawList()->AddLine(ImVec2(selectedMin.x, selectedMax.y), selectedMax,
                                        IM_COL32(255, 255, 255, 255), 2.0f);
    down(4);
}

}  // namespace

bool drawHslPanel(GradePanelState&, GradeState& grade) {
    if (!panelHeader("HSL", false)) return false;
    startPanelBody();
    // The band number indexes both kBands and grade.hsl below, so a stored value out of range is
    // pulled in first.
    grade.hslBand = std::clamp(grade.hslBand, 0, kHslBandCount - 1);
    bool changed = false;
    hueStrip(grade.hslBand);
    bandButtons(grade.hslBand);
    // Bound after bandButtons, so a click on another band already switches the swatches and
    // sliders in this frame.
    HslBand& entry = grade.hsl[static_cast<size_t>(grade.hslBand)];
    if (grade.hslBand < kCustomBand) {
        const float hue = kBands[grade.hslBand].hue;
        ImGui::SetCursorPosX(panelMargin());
        swatch("##orig", hslToRgb(hue, 0.75f, 0.5f), ImVec2(20, 14));
        ImGui::SameLine(0, 4);
        ImGui::TextColored(grey(82), "->");
        ImGui::SameLine(0, 4);
        // Adding 360 keeps the sum positive for shifts down to -180, as fmod would return a
        // negative result for a negative sum. Red (0) shifted by -30 gives 330, and Magenta (290)
        // shifted by 180 gives 110.
        const float shifted = std::fmod(hue + entry.hue + 360.0f, 360.0f);
        swatch("##shift",
               hslToRgb(shifted, std::clamp(entry.sat + 0.75f, 0.0f, 1.0f), std::clamp(0.5f * entry.lum + 0.5f, 0.0f, 1.0f)),
               ImVec2(20, 14));
        ImGui::SameLine(0, 8);
        ImGui::TextColored(grey(82), "%s band", kBands[grade.hslBand].name);
        down(2);
    }
    changed |= sliderRow("HUE SHIFT", "##hslH", formatFixed1(entry.hue), &entry.hue, -180, 180);
    changed |= sliderRow("SATURATION", "##hslS", formatFixed2(entry.sat), &entry.sat, -1, 1);
    changed |= sliderRow("LUMINANCE", "##hslL", formatFixed2(entry.lum), &entry.lum, -1, 1);
    down(6);
    if (wideButton("RESET##hsl")) {
        // Resets the shown band only; the other bands keep their values.
        entry = HslBand();
        changed = true;
    }
    panelSeparator();
    return changed;
}

bool drawSplitTonePanel(GradePanelState&, GradeState& grade) {
    if (!panelHeader("SPLIT TONING", false)) return false;
    startPanelBody();
    SplitTone& st = grade.splitTone;
    const float margin = panelMargin();
    const float W = ImGui::GetWindowWidth();
    bool changed = false;

    // The balance bar: shadow colour, grey at the split, highlight colour.
    const float x0 = ImGui::GetWindowPos().x + margin, x1 = ImGui::GetWindowPos().x + W - margin;
    const float y0 = ImGui::GetCursorScreenPos().y, y1 = y0 + 18;
    // Maps a balance of -100..100 to 0..1 along the bar: 0 lands in the middle and 50 at three
    // quarters. The limits of 0.05 and 0.95 keep a sliver of both colours visible at the extremes.
    const float split = x0 + (x1 - x0) * std::clamp((st.balance + 100.0f) / 200.0f, 0.05f, 0.95f);
    // Saturations are stored as 0..100, while hslToRgb is given fractions here, hence the division
    // by 100.
    const ImU32 shadow = u32(hslToRgb(st.shadHue, st.shadSat / 100.0f * 0.9f, 0.35f));
    const ImU32 highlight = u32(hslToRgb(st.hiHue, st.hiSat / 100.0f * 0.9f, 0.65f));
    const ImU32 mid = IM_COL32(128, 128, 128, 255);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // The corner colours go clockwise from the top left, so shadow, mid, mid, shadow makes a
    // purely horizontal fade.
    dl->AddRectFilledMultiColor(ImVec2(x0, y0), ImVec2(split, y1), shadow, mid, mid, shadow);
    dl->AddRectFilledMultiColor(ImVec2(split, y0), ImVec2(x1, y1), mid, highlight, highlight, mid);
    dl->AddRect(ImVec2(x0, y0), ImVec2(x1, y1), IM_COL32(60, 60, 60, 255));
    // Reserves the 18-pixel bar, which was only painted, and 4 pixels below it.
    ImGui::Dummy(ImVec2(0, 22));
    down(2);

    // A swatch with the hue row's label beside it (6 pixels right), then the
    // hue slider and the saturation row.
    const auto group = [&](const char* id, ImVec4 colour, const char* hueCaption, const char* hueId, float* hue,
                           const char* satCaption, const char* satId, float* sat) {
        ImGui::SetCursorPosX(margin);
        swatch(id, colour, ImVec2(14, 14));
        ImGui::SameLine(0, 6);
        ImGui::TextColored(grey(141), "%s", hueCaption);
        const std::string value = formatFixed1(*hue);
        // Right-aligns the number so that it ends 16 pixels before the window's right edge,
        // whatever its length.
        ImGui::SameLine(W - ImGui::CalcTextSize(value.c_str()).x - 16.0f);
        ImGui::TextColored(grey(198), "%s", value.c_str());
        ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 2.0f);
        ImGui::SetCursorPosX(margin);
        ImGui::PushItemWidth(std::max(60.0f, W - 2.0f * margin));
        bool moved = panelSlider(hueId, hue, 0, 360);
        ImGui::PopItemWidth();
        down(12);
        // The |= operator does not short-circuit, so the saturation row is still drawn in a frame
        // where the hue slider moved.
        moved |= sliderRow(satCaption, satId, formatFixed1(*sat), sat, 0, 100);
        down(4);
        return moved;
    };
    changed |= group("##sw_sh", hslToRgb(st.shadHue, st.shadSat / 100.0f, 0.55f), "SHADOW HUE", "##stSH",
                     &st.shadHue, "SHADOW SAT", "##stSS", &st.shadSat);
    changed |= group("##sw_hi", hslToRgb(st.hiHue, st.hiSat / 100.0f, 0.55f), "HI HUE", "##stHH", &st.hiHue,
                     "HI SAT", "##stHS", &st.hiSat);
    changed |= sliderRow("BALANCE", "##stBal", formatFixed1(st.balance), &st.balance, -100, 100);
    down(6);
    if (wideButton("RESET##st")) {
        // Clears both tints and the balance together.
        st = SplitTone();
        changed = true;
    }
    panelSeparator();
    return changed;
}
