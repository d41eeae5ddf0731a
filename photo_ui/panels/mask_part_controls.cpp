/*
 * Draws the controls of the selected mask part, then the amount and adjustments of its mask,
 * writing straight into the GradeState. Rows common to all parts come first, and a switch on the
 * part's type adds the rest, mostly from tables that pair a label with a pointer to a MaskPart
 * member. Keyed rows also carry a path built from the mask and part positions, which ties a value
 * to its keyframes. Results are gathered with |=, which still runs the right-hand side, so every
 * row is drawn even after one has changed. Brush settings and the pending pick live in the shared
 * CanvasToolState and do not count as grade changes.
 */
#include "photo_ui/panels/mask_part_controls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "imgui.h"
#include "photo_ui/panels/adj_presets.h"
#include "photo_ui/panels/panel_widgets.h"
#include "photo_ui/preview/brush_paint.h"
#include "photo_ui/preview/canvas_tool_state.h"
#include "pipeline/mask_raster.h"
#include "pipeline/sky_detect.h"
#include "timeline/param_path.h"

namespace {

using Format = std::string (*)(float);

void down(float pixels) { ImGui::Dummy(ImVec2(0, pixels)); }

void note(const char* text) { panelNote(text, grey(100)); }

// A keyed row of a part value.
struct PartRow {
    const char* label;
    const char* id;
    // Last piece of the keyframe path; partPath puts the mask and part positions in front of it.
    const char* key;
    // A pointer to member, so one constant table serves whichever part is selected.
    float MaskPart::*field;
    Format format;
    // The slider's limits, and the value handed to keyframeSlider as its reset value.
    float min, max, reset;
};

// A plain row of a part value (not keyed).
struct PlainPartRow {
    const char* label;
    const char* id;
    // There is no key or format here: plainPercentRows shows these values as percentages and
    // builds no keyframe path for them.
    float MaskPart::*field;
    float min, max;
};

// The limits reach half a unit beyond 0 to 1 on both sides, so a gradient can start or end outside
// that span.
constexpr PartRow kLinearRows[] = {
    {"START X", "##lx1", "x1", &MaskPart::x1, formatFixed2, -0.5f, 1.5f, 0.5f},
    {"START Y", "##ly1", "y1", &MaskPart::y1, formatFixed2, -0.5f, 1.5f, 0.15f},
    {"END X", "##lx2", "x2", &MaskPart::x2, formatFixed2, -0.5f, 1.5f, 0.5f},
    {"END Y", "##ly2", "y2", &MaskPart::y2, formatFixed2, -0.5f, 1.5f, 0.55f},
};
// WIDTH and HEIGHT stop at 0.005 instead of 0, so these sliders cannot make an ellipse without any
// extent.
constexpr PartRow kRadialRows[] = {
    {"CENTRE X", "##rcx", "cx", &MaskPart::cx, formatFixed2, -0.5f, 1.5f, 0.5f},
    {"CENTRE Y", "##rcy", "cy", &MaskPart::cy, formatFixed2, -0.5f, 1.5f, 0.5f},
    {"WIDTH", "##rrx", "rx", &MaskPart::rx, formatFixed2, 0.005f, 2.0f, 0.3f},
    {"HEIGHT", "##rry", "ry", &MaskPart::ry, formatFixed2, 0.005f, 2.0f, 0.22f},
    {"ROTATION", "##rang", "angle", &MaskPart::angle, formatFixed1, -180.0f, 180.0f, 0.0f},
    {"FEATHER", "##rfe", "feather", &MaskPart::feather, formatPercent, 0.0f, 1.0f, 0.5f},
};
constexpr PartRow kLuminanceRows[] = {
    {"FROM", "##llo", "lumLo", &MaskPart::lumLo, formatPercent, 0.0f, 1.0f, 0.6f},
    {"TO", "##lhi", "lumHi", &MaskPart::lumHi, formatPercent, 0.0f, 1.0f, 1.0f},
};
constexpr PlainPartRow kLuminancePlainRows[] = {
    {"SOFT (DARK SIDE)", "##lsl", &MaskPart::lumSoftLo, 0.0f, 0.5f},
    {"SOFT (BRIGHT SIDE)", "##lsh", &MaskPart::lumSoftHi, 0.0f, 0.5f},
};
// Both values are in degrees; a width of 360 covers the whole hue circle.
constexpr PartRow kColourRows[] = {
    {"HUE", "##chu", "hue", &MaskPart::hue, formatFixed1, 0.0f, 360.0f, 30.0f},
    {"HUE WIDTH", "##chw", "hueWidth", &MaskPart::hueWidth, formatFixed1, 2.0f, 360.0f, 40.0f},
};
constexpr PlainPartRow kColourPercentRows[] = {
    {"SATURATION FROM", "##csl", &MaskPart::satLo, 0.0f, 1.0f},
    {"SATURATION TO", "##csh", &MaskPart::satHi, 0.0f, 1.0f},
    {"BRIGHTNESS FROM", "##cll", &MaskPart::clLumLo, 0.0f, 1.0f},
    {"BRIGHTNESS TO", "##clh", &MaskPart::clLumHi, 0.0f, 1.0f},
};
constexpr PartRow kDepthRows[] = {
    {"NEAR LIMIT", "##dlo", "depLo", &MaskPart::depLo, formatPercent, 0.0f, 1.0f, 0.0f},
    {"FAR LIMIT", "##dhi", "depHi", &MaskPart::depHi, formatPercent, 0.0f, 1.0f, 0.35f},
};

// maskPath(2, "amount") gives "mask.2.amount". An empty key gives "mask.2.", the prefix
// drawMaskAdjustments passes on to its field rows.
std::string maskPath(int m, const char* key) { return "mask." + std::to_string(m) + "." + key; }
// partPath(0, 1, "x1") gives "mask.0.c1.x1". Both numbers are positions in the lists, so moving,
// inserting or removing a mask or part must remap the paths, or keys would follow the wrong item.
std::string partPath(int m, int p, const std::string& key) {
    return "mask." + std::to_string(m) + ".c" + std::to_string(p) + "." + key;
}

// Draws a whole table of keyed rows; N is taken from the array, so a row added to a table needs no
// other change. The slider gets the address of the member itself and writes into the part
// directly.
template <size_t N>
bool keyedRows(const PartRow (&rows)[N], MaskPart& part, int m, int p) {
    bool changed = false;
    for (const PartRow& r : rows) {
        float& v = part.*r.field;
        changed |= keyframeSlider(r.id, partPath(m, p, r.key), r.label, r.format(v), &v, r.min, r.max, r.reset);
    }
    return changed;
}

// The same walk for rows without keyframes. Only values from 0 to 1 that read well as a percentage
// belong in these tables.
template <size_t N>
bool plainPercentRows(const PlainPartRow (&rows)[N], MaskPart& part) {
    bool changed = false;
    for (const PlainPartRow& r : rows) {
        float& v = part.*r.field;
        changed |= sliderRow(r.label, r.id, formatPercent(v), &v, r.min, r.max);
    }
    return changed;
}

// The button that makes the part wait for a click on the picture.
void pickButton(const char* idleLabel, int selectedPart, float W) {
    CanvasToolState& tools = canvasToolState();
    // pickPart holds the index of the part waiting for a click, or -1 when none is waiting.
    const bool picking = tools.pickPart == selectedPart;
    ImGui::SetCursorPosX(panelMargin());
    // A second press on the active button cancels the wait. Neither press alters the grade, so
    // nothing is returned.
    if (choiceButton(picking ? "CLICK THE PICTURE..." : idleLabel, W, picking))
        tools.pickPart = picking ? -1 : selectedPart;
}

bool rangeSourceBox(const char* label, MaskPart& part) {
    ImGui::SetCursorPosX(panelMargin());
    // rangeSource is 1 for the original picture and 0 for the picture as graded so far. It is
    // written only when the box is toggled, so merely drawing the box leaves the part untouched.
    bool original = part.rangeSource == 1;
    if (!ImGui::Checkbox(label, &original)) return false;
    part.rangeSource = original ? 1 : 0;
    return true;
}

// A hue strip W x 10 with markers at the hue and at the two edges of its width.
void hueStrip(const MaskPart& part, float W) {
    ImGui::SetCursorPosX(panelMargin());
    const ImVec2 a = ImGui::GetCursorScreenPos();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // The 36 pieces cover 10 degrees each. Every piece blends from its left hue to its right hue,
    // and the right hue is the left hue of the next one, so the strip shows no steps.
    for (int s = 0; s < 36; ++s) {
        const ImU32 c0 = ImGui::ColorConvertFloat4ToU32(hslToRgb(10.0f * s, 1.0f, 0.5f));
        const ImU32 c1 = ImGui::ColorConvertFloat4ToU32(hslToRgb(10.0f * s + 10.0f, 1.0f, 0.5f));
        const float x0 = a.x + W * s / 36.0f, x1 = a.x + W * (s + 1) / 36.0f;
        dl->AddRectFilledMultiColor(ImVec2(x0, a.y), ImVec2(x1, a.y + 10), c0, c1, c1, c0);
    }
    const auto marker = [&](float hue, ImU32 colour) {
        // Wraps the hue into 0 to 360 before scaling. Hue 10 with width 40 has its lower edge at
        // -10: -10 + 720 = 710, modulo 360 is 350, so that marker sits near the right end. The
        // added 720 is needed because fmod keeps the sign of a negative argument.
        const float x = a.x + std::fmod(hue + 720.0f, 360.0f) / 360.0f * W;
        dl->AddLine(ImVec2(x, a.y - 2), ImVec2(x, a.y + 12), colour, 2.0f);
    };
    marker(part.hue, IM_COL32(255, 255, 255, 255));
    marker(part.hue - part.hueWidth / 2, IM_COL32(0, 0, 0, 220));
    marker(part.hue + part.hueWidth / 2, IM_COL32(0, 0, 0, 220));
    // Draw list calls do not move the layout cursor, so this reserves the strip's space; without
    // it the next row would be drawn over the strip.
    ImGui::Dummy(ImVec2(W, 16));
}

// Height of a 480-wide grab with the picture's proportions. A 6000 x 4000 picture gives 320; a
// 4000 x 100 panorama gives 12, raised to 16. A width of 0 is counted as 1 to avoid dividing by
// zero.
int skyGrabHeight(int pictureWidth, int pictureHeight) {
    return std::max(16, static_cast<int>(std::lround(480.0 * pictureHeight / std::max(pictureWidth, 1))));
}

// Only FILL, CLEAR and RESET MOVEMENT report a change here. The results of the sliders and boxes
// are dropped because they edit the tool, not the part.
bool brushControls(MaskPart& part, const GradeState& grade, int m, int p, int pictureWidth, int pictureHeight,
                   float W) {
    CanvasToolState& tools = canvasToolState();
    bool changed = false;
    note("Paint in the viewer.  Alt (or ERASE) removes.  AUTO MASK keeps the stroke on similar colours (stops at "
         "edges).");
    // Tool settings: shared by every brush, not part of the grade.
    sliderRow("SIZE", "##bsz", formatInt(tools.brushSize), &tools.brushSize, 2, 1500);
    sliderRow("FEATHER", "##bfe", formatPercent(tools.brushFeather), &tools.brushFeather, 0, 1);
    sliderRow("FLOW", "##bfl", formatPercent(tools.brushFlow), &tools.brushFlow, 0.01f, 1);
    sliderRow("DENSITY", "##bde", formatPercent(tools.brushDensity), &tools.brushDensity, 0.05f, 1);
    ImGui::SetCursorPosX(panelMargin());
    ImGui::Checkbox("Auto mask", &tools.brushAutoMask);
    ImGui::SameLine();
    ImGui::Checkbox("Erase", &tools.brushErase);
    ImGui::SetCursorPosX(panelMargin());
    // Two buttons of W / 2 - 2 and the gap of 4 add up to exactly W.
    if (choiceButton("FILL", W / 2 - 2, false)) changed |= fillBrushPart(part, pictureWidth, pictureHeight);
    ImGui::SameLine(0, 4);
    if (choiceButton("CLEAR", W / 2 - 2, false)) changed |= clearBrushPart(part);
    if (maskPartHasWarp(part)) {
        note("This painting moves with a track (keyframed warp).  New strokes are placed on the moved picture.");
        ImGui::SetCursorPosX(panelMargin());
        if (choiceButton("RESET MOVEMENT", W, false)) {
            // The first eight entries of a 3 x 3 identity matrix read row by row.
            static constexpr float kIdentity[8] = {1, 0, 0, 0, 1, 0, 0, 0};
            std::copy_n(kIdentity, 8, part.warp.begin());
            // The hooks pointer and its functions can be unset. In that case only the stored warp
            // is reset and no keys are touched.
            if (GradeKeyHooks* hooks = *gradeKeyHooks(); hooks && hooks->keyState && hooks->toggleKey)
                for (int k = 0; k < 8; ++k) {
                    const std::string path = partPath(m, p, "h" + std::to_string(k));
                    // The paths end in h0 to h7, one for each warp value. Only those whose
                    // keyState is 2 are toggled, with the identity value handed along; the others
                    // stay as they are.
                    if (hooks->keyState(path) == 2) hooks->toggleKey(path, kIdentity[k]);
                }
            changed = true;
        }
    }
    if (grade.compareMode != 0) note("Switch the viewer to SINGLE to paint.");
    return changed;
}

bool skyControls(GradePanelState& ps, MaskPart& part, int pictureWidth, int pictureHeight, float W) {
    CanvasToolState& tools = canvasToolState();
    bool changed = false;
    note("Found from colour, smoothness and position (no AI).  Paint on it to refine (Alt erases), or add a Brush / "
         "Subtract part.");
    // Detection settings: they act when the sky is found again, not on the picture.
    panelLabel("TAKE IN MORE", formatPercent(part.skySens));
    // The slider results in this block are dropped: a new setting has no effect on the mask until
    // FIND THE SKY AGAIN runs.
    panelSlider("##sks", &part.skySens, 0, 1);
    itemTooltip("More: also takes in hazier, more textured or less sky-coloured areas");
    endPanelRow();
    sliderRow("EDGE SOFTNESS", "##skf", formatPercent(part.skySoft), &part.skySoft, 0, 1);
    ImGui::SetCursorPosX(panelMargin());
    if (choiceButton("FIND THE SKY AGAIN", W, false)) {
        const int h = skyGrabHeight(pictureWidth, pictureHeight);
        std::vector<uint8_t> pixels;
        // The grab needs its hook and must succeed before detection runs. If any of the three
        // steps fails, the status text is set and no change is reported.
        if (tools.grabPicture && tools.grabPicture(pixels, 480, h) &&
            detectSky(part, pixels, 480, h, pictureWidth, pictureHeight)) {
            ps.maskStatus.clear();
            changed = true;
        } else {
            ps.maskStatus = "No sky found with these settings.";
        }
    }
    itemTooltip("Runs the detection with the settings above (strokes painted on it are replaced)");
    // These edit the same tool values as the brush part's rows. The ids differ through the text
    // after ##, which ImGui does not display.
    sliderRow("BRUSH SIZE", "##bsz2", formatInt(tools.brushSize), &tools.brushSize, 2, 1500);
    ImGui::SetCursorPosX(panelMargin());
    ImGui::Checkbox("Erase##sky", &tools.brushErase);
    ImGui::SameLine();
    ImGui::Checkbox("Auto mask##sky", &tools.brushAutoMask);
    return changed;
}

// The depth file and its inversion are stored in LocalAdjustments, not in the part, so changing
// them here affects every depth part of the grade. The limits and the softness belong to this part
// alone.
bool depthControls(GradePanelState& ps, LocalAdjustments& local, MaskPart& part, int m, int p, float W) {
    const CanvasToolState& tools = canvasToolState();
    bool changed = false;
    note(tools.hasDepth ? tools.depthInfo.c_str()
                        : "No depth map: this photo has none stored (phones save one in portrait / depth mode). "
                          "Load one made elsewhere below.");
    // Picking reads a depth from the picture, so the button appears only when there is a map.
    if (tools.hasDepth) pickButton("PICK DEPTH FROM PICTURE", p, W);
    changed |= keyedRows(kDepthRows, part, m, p);
    changed |= sliderRow("SOFTNESS", "##dso", formatPercent(part.depSoft), &part.depSoft, 0, 0.5f);
    ImGui::SetCursorPosX(panelMargin());
    // The App opens the dialog between frames and stores the chosen file in the grade.
    if (choiceButton("LOAD DEPTH MAP FILE...", 0.68f * W, false) && ps.chooseDepthMapFile) ps.chooseDepthMapFile();
    itemTooltip("A greyscale picture of the same scene, e.g. from a depth-estimation tool.\nBlack = near, white = far "
                "(tick Invert if yours is the other way)");
    ImGui::SameLine(0, 4);
    // An empty depthFile means no file is chosen, so pressing EMBEDDED then reports no change. The
    // button stands first in the condition so that it is drawn in either case.
    if (choiceButton("EMBEDDED", 0.32f * W - 4, false) && !local.depthFile.empty()) {
        local.depthFile.clear();
        changed = true;
    }
    ImGui::SetCursorPosX(panelMargin());
    changed |= ImGui::Checkbox("Invert depth (white = near)", &local.depthInvert);
    return changed;
}

}  // namespace

// Both FILL and CLEAR write to the bitmap in place, so each first makes sure that this part is its
// only holder.
bool fillBrushPart(MaskPart& part, int pictureWidth, int pictureHeight) {
    if (!part.brush)
        part.brush = makeBrushData();
    else if (part.brush.use_count() > 1)
        part.brush = cloneBrushData(*part.brush);  // grade copies and duplicates keep theirs
    // Taken only after the pointer may have been replaced; an earlier reference would still mean
    // the shared bitmap.
    BrushData& b = *part.brush;
    // A bitmap that already has pixels keeps its own size; the picture's size matters only for the
    // first allocation.
    if (b.pixels.empty()) {
        brushBitmapSize(pictureWidth, pictureHeight, b.w, b.h);
        b.pixels.resize(static_cast<size_t>(b.w) * b.h);
    }
    std::fill(b.pixels.begin(), b.pixels.end(), uint8_t{255});
    // Raised with every rewrite, so the data carries a sign that its pixels differ from before.
    ++b.serial;
    return true;
}

bool clearBrushPart(MaskPart& part) {
    if (!part.brush) return false;
    // Without this copy, clearing one part would also empty a duplicated mask that still points to
    // the same bitmap.
    if (part.brush.use_count() > 1) part.brush = cloneBrushData(*part.brush);
    std::fill(part.brush->pixels.begin(), part.brush->pixels.end(), uint8_t{0});
    ++part.brush->serial;
    return true;
}

// selectedMask and selectedPart are used as indices unchecked, so the caller has to test both
// against their lists first, as drawMasksPanel does.
bool drawMaskPartControls(GradePanelState& ps, GradeState& grade, int pictureWidth, int pictureHeight) {
    LocalAdjustments& local = grade.effects.local;
    const int m = local.selectedMask, p = local.selectedPart;
    // A reference into the list; it holds for the whole call because no control below inserts or
    // erases a part.
    MaskPart& part = local.masks[static_cast<size_t>(m)].comps[static_cast<size_t>(p)];
    CanvasToolState& tools = canvasToolState();
    const float margin = panelMargin();
    const float W = ImGui::GetWindowWidth() - 2 * margin;
    bool changed = false;

    down(8);
    ImGui::SetCursorPosX(margin);
    ImGui::TextColored(grey(141), "%s", maskPartKindName(part.type));
    if (tools.placingGradient && part.type == kMaskRadial)
        panelNote("Drag on the picture from the centre outwards to draw it (Shift: a circle).  Esc keeps it as it is.",
                  rgb8(255, 200, 60));
    else if (tools.placingGradient && part.type == kMaskLinear)
        panelNote("Drag on the picture from where the effect is full to where it ends.  Esc keeps it as it is.",
                  rgb8(255, 200, 60));
    ImGui::SetCursorPosX(margin);
    changed |= ImGui::Checkbox("Invert##ci", &part.invert);
    changed |= keyframeSlider("##camt", partPath(m, p, "amount"), "PART OPACITY", formatPercent(part.amount),
                              &part.amount, 0, 1, 1);

    switch (part.type) {
    case kMaskLinear:
        note("Drag the dots in the viewer: full effect at the first line, none after the last. Centre: move (Shift: "
             "rotate).");
        changed |= keyedRows(kLinearRows, part, m, p);
        break;
    case kMaskRadial: {
        note("Viewer: drag the centre, the edge dots (Shift keeps the shape), the rotation knob and the feather "
             "square.");
        ImGui::SetCursorPosX(margin);
        // The box shows the opposite of part.inside, so the value is inverted on the way in and
        // again on the way out.
        bool outside = !part.inside;
        if (ImGui::Checkbox("Effect outside the ellipse", &outside)) {
            part.inside = !outside;
            changed = true;
        }
        changed |= keyedRows(kRadialRows, part, m, p);
        break;
    }
    case kMaskBrush: changed |= brushControls(part, grade, m, p, pictureWidth, pictureHeight, W); break;
    case kMaskLuminance:
        pickButton("PICK FROM PICTURE", p, W);
        changed |= keyedRows(kLuminanceRows, part, m, p);
        changed |= plainPercentRows(kLuminancePlainRows, part);
        changed |= rangeSourceBox("Measure the original picture", part);
        itemTooltip("Off: the picture as graded so far");
        break;
    case kMaskColour:
        pickButton("PICK COLOUR FROM PICTURE", p, W);
        // Drawn before its sliders, so during a drag the markers trail the new values by one
        // frame.
        hueStrip(part, W);
        changed |= keyedRows(kColourRows, part, m, p);
        // In degrees, unlike the other softness rows, which are fractions shown as percentages.
        changed |= sliderRow("HUE SOFTNESS", "##chs", formatFixed1(part.hueSoft), &part.hueSoft, 0, 90);
        changed |= plainPercentRows(kColourPercentRows, part);
        if (sliderRow("SOFTNESS", "##css", formatPercent(part.satSoft), &part.satSoft, 0, 0.5f)) {
            part.clLumSoft = part.satSoft;  // one softness for both ranges once the user sets it
            changed = true;
        }
        changed |= rangeSourceBox("Measure the original picture##co", part);
        break;
    case kMaskDepth: changed |= depthControls(ps, local, part, m, p, W); break;
    case kMaskWhole:
        note("The whole picture.  Useful with Subtract / Intersect parts, or alone for a second grade layer.");
        break;
    case kMaskSky: changed |= skyControls(ps, part, pictureWidth, pictureHeight, W); break;
    // A part of an unknown kind still gets the shared invert and opacity rows above.
    default: break;
    }
    return changed;
}

// Reads selectedMask without a check, so it must be a valid index. No part is needed: a mask with
// an empty part list still gets its adjustments.
bool drawMaskAdjustments(GradePanelState&, GradeState& grade) {
    LocalAdjustments& local = grade.effects.local;
    const int m = local.selectedMask;
    Mask& mask = local.masks[static_cast<size_t>(m)];
    const float margin = panelMargin();
    const float W = ImGui::GetWindowWidth() - 2 * margin;
    bool changed = false;

    down(10);
    ImGui::SetCursorPosX(margin);
    ImGui::TextColored(grey(141), "ADJUSTMENTS");
    ImGui::SetCursorPosX(margin);
    ImGui::SetNextItemWidth(W);
    // BeginCombo returns true only while the list is open, and EndCombo may be called only then.
    if (ImGui::BeginCombo("##adjpreset", "Effect presets...")) {
        for (const AdjPreset& preset : adjPresets())
            if (ImGui::Selectable(preset.name, false)) {
                mask.adj = preset.values;  // all 18 values; the mask's amount stays
                changed = true;
            }
        ImGui::EndCombo();
    }
    down(4);
    // The amount runs to 2, so the mask's adjustments can be set to 200%; 1 is the neutral reset
    // value.
    changed |= keyframeSlider("##mamt", maskPath(m, "amount"), "AMOUNT", formatPercent(mask.amount), &mask.amount, 0,
                              2, 1);
    // Ends with a dot, for example "mask.0.", ready for the field's own name.
    const std::string prefix = maskPath(m, "");
    // The lambda runs for each adjustment field and gathers the results in the captured flag.
    localAdjustFields(mask.adj, [&](const FloatField& field, float& v) { changed |= fieldRow(field, v, prefix); });
    down(4);
    if (wideButton("RESET ADJUSTMENTS##lm")) {
        // Unlike a preset, the reset also puts the amount back to 1.
        mask.adj = LocalAdjust{};
        mask.amount = 1.0f;
        changed = true;
    }
    return changed;
}
