/*
 * Draws five panels on one pattern: panelHeader decides whether the body appears, the sliders
 * write straight into the grade's records, and the results are collected in the returned flag.
 * RESET assigns a default-constructed record through the reference, so switches and values go back
 * together. The analysis panel differs: it displays figures stored in the grade and can merely ask
 * for new ones.
 */
#include "photo_ui/panels/detail_panels.h"

#include <algorithm>
#include <cstdio>

#include "photo_ui/panels/panel_widgets.h"

namespace {

void down(float pixels) { ImGui::Dummy(ImVec2(0, pixels)); }

// The format needs one floating-point placeholder; text beyond 47 characters is cut.
std::string printf1(const char* format, float v) {
    char text[48];
    std::snprintf(text, sizeof text, format, static_cast<double>(v));
    return text;
}

// A section heading with its switch: a label-less checkbox near the right edge.
bool sectionHeading(const char* heading, const char* switchId, bool& on) {
    ImGui::SetCursorPosX(panelMargin());
    ImGui::TextColored(grey(141), "%s", heading);
    ImGui::SameLine(ImGui::GetWindowWidth() - 48);
    // The switch has no visible text, so its id alone tells it apart from the other switches in
    // the window.
    return ImGui::Checkbox(switchId, &on);
}

// A bar without text, 6 pixels high across the content width.
void statBar(const char* id, float fraction, ImVec4 colour) {
    ImGui::SetCursorPosX(panelMargin());
    ImGui::PushID(id);
    ImGui::PushStyleColor(ImGuiCol_PlotHistogram, colour);
    // The clamp holds extreme readings inside the bar: a sigma of 30 DN arrives as 30 / 20 = 1.5
    // and draws a full one.
    ImGui::ProgressBar(std::clamp(fraction, 0.0f, 1.0f), ImVec2(ImGui::GetWindowWidth() - 2 * panelMargin(), 6), "");
    ImGui::PopStyleColor();
    ImGui::PopID();
}

}  // namespace

// Each bound belongs to the stronger word: 29.9 is "Subtle" and 30 is "Normal". Negative amounts
// fall under "Off".
const char* sharpenWord(float amount) {
    if (amount < 1) return "Off";
    if (amount < 30) return "Subtle";
    if (amount < 70) return "Normal";
    if (amount < 120) return "Strong";
    return "Extreme";
}

// Tested from the best rating down, so 28 dB is "Moderate noise" and 27.9 dB is "Noisy". The tests
// must keep this order, or a high ratio would stop at a lower rating. A NaN fails each comparison
// and ends as "Heavy noise".
NoiseVerdict noiseVerdict(float snr) {
    if (snr >= 40) return {"Clean", ImVec4(0.4f, 0.8f, 0.4f, 1)};
    if (snr >= 28) return {"Moderate noise", ImVec4(0.9f, 0.7f, 0.2f, 1)};
    if (snr >= 18) return {"Noisy  -  consider NR", ImVec4(0.9f, 0.4f, 0.2f, 1)};
    return {"Heavy noise", ImVec4(0.9f, 0.2f, 0.2f, 1)};
}

// The value is formatted first because its measured width sets where it starts. windowWidth is the
// full window width; the right margin is subtracted here.
void noiseStatRow(float windowWidth, const char* caption, float value, const char* unit) {
    ImGui::SetCursorPosX(panelMargin());
    ImGui::TextColored(grey(141), "%s", caption);
    char text[48];
    std::snprintf(text, sizeof text, "%.2f %s", static_cast<double>(value), unit);
    ImGui::SameLine(windowWidth - panelMargin() - ImGui::CalcTextSize(text).x);
    ImGui::TextColored(grey(244), "%s", text);
}

// The section switches neither hide nor disable their sliders, so an effect can be adjusted while
// it is off and keeps its values when switched.
bool drawFiltersPanel(GradePanelState&, GradeState& grade) {
    if (!panelHeader("FILTERS", false)) return false;
    startPanelBody();
    FilterSettings& f = grade.filters;
    bool changed = sectionHeading("HALATION", "##halOn", f.halationOn);
    changed |= sliderRow("AMOUNT", "##halA", formatPercent(f.halation), &f.halation, 0, 1);
    changed |= sliderRow("THRESHOLD", "##halT", formatFixed2(f.halThresh), &f.halThresh, 0.4f, 1);
    changed |= sliderRow("SPREAD", "##halSp", formatFixed1(f.halSpread), &f.halSpread, 2, 80);
    ImGui::SetCursorPosX(panelMargin());
    ImGui::TextColored(grey(100), "TINT");
    changed |= sliderRow("  R", "##halR", formatFixed2(f.halTintR), &f.halTintR, 0, 2);
    changed |= sliderRow("  G", "##halG", formatFixed2(f.halTintG), &f.halTintG, 0, 2);
    changed |= sliderRow("  B", "##halB", formatFixed2(f.halTintB), &f.halTintB, 0, 2);
    down(4);
    changed |= sectionHeading("CHROMATIC ABERRATION", "##caOn", f.chrAberOn);
    changed |= sliderRow("AMOUNT", "##ca", formatPercent(f.chrAber), &f.chrAber, 0, 1);
    down(4);
    changed |= sectionHeading("LENS SOFTNESS", "##lsOn", f.lsOn);
    changed |= sliderRow("AMOUNT", "##lsA", formatPercent(f.lsAmount), &f.lsAmount, 0, 1);
    down(6);
    // The part after ## is not shown but counts for the id, which keeps the RESET buttons of these
    // panels apart when they share a window.
    if (wideButton("RESET##filt")) {
        f = FilterSettings();
        changed = true;
    }
    panelSeparator();
    return changed;
}

// Shows the waiting line or the figures, depending on noiseMeasured. Nothing here computes the
// figures or sets the flag.
bool drawNoiseAnalysisPanel(GradePanelState&, GradeState& grade) {
    if (!panelHeader("NOISE ANALYSIS", false)) return false;
    startPanelBody();
    const float W = ImGui::GetWindowWidth();
    bool changed = false;
    ImGui::SetCursorPosX(panelMargin());
    ImGui::PushStyleColor(ImGuiCol_Button, grey(38));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, grey(57));
    ImGui::PushStyleColor(ImGuiCol_Text, grey(198));
    if (capsButton("ANALYSE", ImVec2(W - 2 * panelMargin(), 26))) {
        // Clearing the flag is the whole request: the old figures stay in the grade, but the test
        // below already hides them in this call.
        grade.noiseMeasured = false;
        changed = true;
    }
    // The count must match the three pushes above, or the button colours would leak into later
    // widgets.
    ImGui::PopStyleColor(3);
    if (!grade.noiseMeasured) {
        down(4);
        ImGui::SetCursorPosX(panelMargin());
        ImGui::TextColored(grey(141), "Analysing...");
    } else {
        down(6);
        noiseStatRow(W, "Luminance noise sigma", grade.noiseLumaSigma, "DN");
        // A full bar stands for 20 DN, so 5 DN fill a quarter of it.
        statBar("##lnb", grade.noiseLumaSigma / 20, ImVec4(0.788f, 0.788f, 0.788f, 1));
        down(4);
        noiseStatRow(W, "Colour noise sigma", grade.noiseChromaSigma, "DN");
        statBar("##cnb", grade.noiseChromaSigma / 20, ImVec4(0.4f, 0.7f, 0.9f, 1));
        down(4);
        noiseStatRow(W, "SNR", grade.noiseSnrDb, "dB");
        // A full bar stands for 60 dB, so 30 dB fill half; higher ratios stay at full, and
        // statBar's clamp takes care of negative ones.
        statBar("##snr", std::min(grade.noiseSnrDb, 60.0f) / 60, ImVec4(0.4f, 0.8f, 0.4f, 1));
        down(4);
        const NoiseVerdict verdict = noiseVerdict(grade.noiseSnrDb);
        ImGui::SetCursorPosX(panelMargin());
        ImGui::TextColored(verdict.colour, "%s", verdict.text);
    }
    panelSeparator();
    return changed;
}

bool drawSharpeningPanel(GradePanelState&, GradeState& grade) {
    if (!panelHeader("SHARPENING", false)) return false;
    startPanelBody();
    SharpenSettings& s = grade.sharpen;
    char amount[48];
    // The number is rounded but the word is chosen from the exact amount, so 29.6 reads "30
    // Subtle".
    std::snprintf(amount, sizeof amount, "%.0f  %s", static_cast<double>(s.amount), sharpenWord(s.amount));
    bool changed = sliderRow("AMOUNT", "##shAmt", amount, &s.amount, 0, 150);
    changed |= sliderRow("RADIUS", "##shRad", formatFixed2(s.radius), &s.radius, 0.5f, 3);
    // The text is formatted before the slider runs, so during a drag it shows the value from
    // before this frame's movement.
    changed |= sliderRow("THRESHOLD", "##shThr", printf1("%.0f", s.threshold), &s.threshold, 0, 20);
    ImGui::SetCursorPosX(panelMargin());
    ImGui::TextColored(grey(141), "Higher threshold protects smooth areas from sharpening.");
    down(6);
    if (wideButton("RESET##sharpen")) {
        s = SharpenSettings();
        changed = true;
    }
    panelSeparator();
    return changed;
}

bool drawNoiseReductionPanel(GradePanelState&, GradeState& grade) {
    if (!panelHeader("NOISE REDUCTION", false)) return false;
    startPanelBody();
    NoiseReduction& nr = grade.nr;
    // Both strengths are stored as fractions from 0 to 1; the percentage exists in the text alone.
    bool changed = sliderRow("LUMINANCE", "##nrL", formatPercent(nr.luma), &nr.luma, 0, 1);
    changed |= sliderRow("CHROMA", "##nrC", formatPercent(nr.chroma), &nr.chroma, 0, 1);
    down(6);
    if (wideButton("RESET##nr")) {
        nr = NoiseReduction();
        changed = true;
    }
    panelSeparator();
    return changed;
}

bool drawFilmGrainPanel(GradePanelState&, GradeState& grade) {
    if (!panelHeader("FILM GRAIN", false)) return false;
    startPanelBody();
    GrainSettings& g = grade.grain;
    bool changed = sliderRow("AMOUNT", "##gAmt", formatPercent(g.amount), &g.amount, 0, 1);
    // The size is kept in micrometres and shown with one decimal; SCALE below is a separate value
    // and does not alter it.
    changed |= sliderRow("SIZE (um)", "##gSz", printf1("%.1f um", g.grainSizeUM), &g.grainSizeUM, 2, 30);
    changed |= sliderRow("SCALE", "##gScale", printf1("%.2fx", g.grainScale), &g.grainScale, 0.1f, 8);
    changed |= sliderRow("ROUGHNESS", "##gRou", formatPercent(g.roughness), &g.roughness, 0, 1);
    changed |= sliderRow("SCANLINES", "##gScn", formatPercent(g.scanlines), &g.scanlines, 0, 1);
    down(6);
    if (wideButton("RESET##grain")) {
        // The defaults include the two strengths the panel does not show.
        g = GrainSettings();
        changed = true;
    }
    panelSeparator();
    return changed;
}
