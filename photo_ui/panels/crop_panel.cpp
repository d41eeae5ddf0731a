/*
 * Draws the crop panel and edits a crop frame that is held as fractions (0..1) of the picture's
 * sides. The unit conversions read the picture size and the chosen unit from one shared settings
 * object, so drawCropPanel stores the size there before it draws a field. Ratio choices go through
 * setCropAspect, while edits of position and size go through cropRow and are then brought back to
 * the locked ratio. Editing on the picture itself is only started or requested here, through flags
 * and a backup in the shared canvas tool state.
 */
#include "photo_ui/panels/crop_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "imgui.h"
#include "photo_ui/panels/panel_widgets.h"
#include "photo_ui/preview/canvas_tool_state.h"

namespace {

void down(float pixels) { ImGui::Dummy(ImVec2(0, pixels)); }

void caption(const char* text) { ImGui::TextColored(grey(141), "%s", text); }

// An unknown size counts as 1 so that cropFromUnit does not divide by zero.
float pictureSide(bool isWidth) {
    const CropPanelSettings& s = cropPanelSettings();
    const int side = isWidth ? s.pictureW : s.pictureH;
    return side > 0 ? static_cast<float>(side) : 1.0f;
}

// Width over height in pixels. A negative aspW stands for the picture's own ratio; a zero aspH
// must be ruled out by the caller, as both callers do.
float ratioOf(const CropSettings& crop, int width, int height) {
    return crop.aspW < 0 ? static_cast<float>(width) / static_cast<float>(height) : crop.aspW / crop.aspH;
}

// Typed field showing a fraction in the current unit; true when edited.
bool unitField(const char* id, float& fraction, bool isWidth, float minimum, float maximum, float width) {
    // The fraction is written back only after an edit, so showing it rounded in the current unit
    // does not slowly alter it.
    float value = cropToUnit(fraction, isWidth);
    ImGui::SetNextItemWidth(width);
    if (!ImGui::InputFloat(id, &value, 0, 0, cropUnitFormat())) return false;
    // The upper limit is raised to the minimum when it falls below it, since std::clamp needs
    // ordered bounds. With a position of 0.995 only 0.005 is left for the size, and the result is
    // then 0.01.
    fraction = std::clamp(cropFromUnit(value, isWidth), minimum, std::max(minimum, maximum));
    return true;
}

}  // namespace

// Rows whose text starts with "--" are headings in the menu. They carry 0, 0 like "Free", so only
// the text tells them apart; -1 marks the picture's own ratio. The print sizes are given long side
// first, and SWAP turns them upright. The array length is part of the return type, so adding a row
// means changing 59 in the declaration as well.
const std::array<CropAspect, 59>& cropAspects() {
    static const std::array<CropAspect, 59> table = {{
        {"Free", 0, 0},
        {"Original", -1, -1},
        {"--Square & photo", 0, 0},
        {"1:1  Square", 1, 1},
        {"3:2  35mm / DSLR", 3, 2},
        {"4:3  Micro 4/3, compact", 4, 3},
        {"5:4  Large format", 5, 4},
        {"7:6  Medium format 6x7", 7, 6},
        {"4:3  Medium format 645", 4, 3},
        {"6:6  Medium format 6x6", 1, 1},
        {"17:6  Panoramic 6x17", 17, 6},
        {"1:1.414  ISO A paper (A4, A3)", 1.41421f, 1},
        {"--Prints", 0, 0},
        {"4x6 / 10x15 cm", 3, 2},
        {"5x7", 7, 5},
        {"8x10", 5, 4},
        {"8.5x11  Letter", 11, 8.5f},
        {"11x14", 14, 11},
        {"12x18", 3, 2},
        {"13x19  Super B", 19, 13},
        {"16x20", 5, 4},
        {"20x30", 3, 2},
        {"24x36  Poster", 3, 2},
        {"--Screens & video", 0, 0},
        {"16:9  HD / 4K UHD", 16, 9},
        {"16:10  Computer", 16, 10},
        {"17:9  DCI 4K", 256, 135},
        {"18:9  Phones", 2, 1},
        {"19.5:9  Phones", 19.5f, 9},
        {"21:9  Ultrawide", 64, 27},
        {"32:9  Super ultrawide", 32, 9},
        {"--Cinema", 0, 0},
        {"1.33:1  Academy (4:3)", 4, 3},
        {"1.37:1  Academy", 1.375f, 1},
        {"1.43:1  IMAX 70mm", 1.43f, 1},
        {"1.66:1  European", 1.66f, 1},
        {"1.78:1  HD", 16, 9},
        {"1.85:1  Flat widescreen", 1.85f, 1},
        {"1.90:1  IMAX digital / DCI", 1.9f, 1},
        {"2.00:1  Univisium", 2, 1},
        {"2.20:1  70mm Todd-AO", 2.2f, 1},
        {"2.35:1  Scope (old)", 2.35f, 1},
        {"2.39:1  Anamorphic scope", 2.39f, 1},
        {"2.55:1  CinemaScope 55", 2.55f, 1},
        {"2.76:1  Ultra Panavision 70", 2.76f, 1},
        {"2.71:1  Hasselblad XPan (65:24)", 65, 24},
        {"3:1  Panorama", 3, 1},
        {"4:1  Panorama", 4, 1},
        {"--Social media", 0, 0},
        {"1:1  Instagram square", 1, 1},
        {"4:5  Instagram portrait", 4, 5},
        {"1.91:1  Instagram / Facebook landscape", 1.91f, 1},
        {"9:16  Stories, Reels, TikTok, Shorts", 9, 16},
        {"3:4  Instagram portrait (new)", 3, 4},
        {"2:3  Pinterest", 2, 3},
        {"16:9  YouTube thumbnail", 16, 9},
        {"3:1  X / Twitter header", 3, 1},
        {"4:1  LinkedIn banner", 4, 1},
        {"1.91:1  Link preview (Open Graph)", 1.91f, 1},
    }};
    return table;
}

// One instance for the whole program, which lives until exit; the unit and the custom ratio are
// therefore not part of the grade.
CropPanelSettings& cropPanelSettings() {
    static CropPanelSettings settings;
    return settings;
}

// Gives the frame a new ratio while keeping its pixel area and centre as far as the picture
// allows. aspW and aspH are stored first, so a zero part (Free) or an unknown picture size records
// the choice and leaves the frame as it is.
void setCropAspect(CropSettings& crop, float aspW, float aspH, int width, int height) {
    crop.aspW = aspW;
    crop.aspH = aspH;
    if (aspW == 0 || aspH == 0 || width < 1 || height < 1) return;
    const float W = static_cast<float>(width), H = static_cast<float>(height);
    const float ratio = ratioOf(crop, width, height);
    // t and u are the new sides in pixels: t / u is the ratio and t * u is the old area.
    const float t = std::sqrt(W * crop.w * H * crop.h * ratio), u = t / ratio;
    // Shrinks both sides by one factor when either would exceed the picture. A full 4000 x 3000
    // frame set to 1:1 gives t = u = 3464, so k is 0.866 and the frame becomes 3000 x 3000, that
    // is w = 0.75 and h = 1.
    const float k = std::min({1.0f, W / t, H / u});
    const float cx = crop.x + crop.w / 2, cy = crop.y + crop.h / 2;
    crop.w = k * t / W;
    crop.h = k * u / H;
    // Keeps the old centre, then slides the frame back inside the picture if the new shape would
    // stick out.
    crop.x = std::clamp(cx - crop.w / 2, 0.0f, 1.0f - crop.w);
    crop.y = std::clamp(cy - crop.h / 2, 0.0f, 1.0f - crop.h);
}

// Lengths assume 96 pixels per inch: 960 pixels show as 10 in, 254 mm or 720 pt. Percent is the
// default case and needs no picture size.
float cropToUnit(float fraction, bool isWidth) {
    const CropPanelSettings& s = cropPanelSettings();
    const float px = static_cast<float>(isWidth ? s.pictureW : s.pictureH) * fraction;
    switch (s.cropUnit) {
        case 1: return px;
        case 2: return px / 96.0f * 25.4f;
        case 3: return px / 96.0f;
        case 4: return px / 96.0f * 72.0f;
        default: return fraction * 100.0f;
    }
}

// The inverse of cropToUnit; a change to a factor or a case has to be made in both.
float cropFromUnit(float value, bool isWidth) {
    const float S = pictureSide(isWidth);
    switch (cropPanelSettings().cropUnit) {
        case 1: return value / S;
        case 2: return value / 25.4f * 96.0f / S;
        case 3: return value * 96.0f / S;
        case 4: return value / 72.0f * 96.0f / S;
        default: return value / 100.0f;
    }
}

const char* cropUnitFormat() {
    // In the order of the unit numbers: percent, pixels, millimetres, inches, points. The unit
    // buttons in drawCropPanel use the same order.
    static const char* formats[] = {"%.2f%%", "%.1f", "%.2f", "%.4f", "%.3f"};
    return formats[std::clamp(cropPanelSettings().cropUnit, 0, 4)];
}

std::string cropAspectText(float aspW, float aspH) {
    // The zero test comes first, so the division below is not reached with a zero aspH. A ratio of
    // 3 to 2 reads "3 : 2  (1.500)".
    if (aspW == 0 || aspH == 0) return "Free";
    if (aspW < 0) return "Original";
    char text[96];
    std::snprintf(text, sizeof text, "%g : %g  (%.3f)", aspW, aspH, aspW / aspH);
    return text;
}

// Draws one axis as two columns, position on the left and size on the right, with a typed field
// above a slider for the same value. The caller passes the limits, which keep position plus size
// within the picture.
bool cropRow(const char* positionLabel, const char* positionInput, const char* positionSlider, const char* sizeLabel,
             const char* sizeInput, const char* sizeSlider, float& position, float& size, bool isWidth,
             float positionMax, float sizeMax) {
    const float margin = panelMargin();
    const float C = (ImGui::GetWindowWidth() - 2 * margin - 8) / 2;
    const float L = ImGui::CalcTextSize("W ").x;
    const float field = std::max(36.0f, C - L - 4);
    bool changed = false;
    ImGui::SetCursorPosX(margin);
    ImGui::AlignTextToFramePadding();
    caption(positionLabel);
    ImGui::SameLine(margin + L + 4);
    changed |= unitField(positionInput, position, isWidth, 0.0f, positionMax, field);
    ImGui::SameLine(margin + C + 8);
    caption(sizeLabel);
    ImGui::SameLine(margin + C + 8 + L + 4);
    changed |= unitField(sizeInput, size, isWidth, 0.01f, sizeMax, field);
    ImGui::SetCursorPosX(margin + L + 4);
    ImGui::SetNextItemWidth(field);
    // The empty format hides the slider's number, which the field above already shows. The lower
    // bound on the maximum keeps the range from turning round.
    changed |= ImGui::SliderFloat(positionSlider, &position, 0.0f, std::max(0.0f, positionMax), "");
    ImGui::SameLine(margin + C + 8 + L + 4);
    ImGui::SetNextItemWidth(field);
    changed |= ImGui::SliderFloat(sizeSlider, &size, 0.01f, std::max(0.01f, sizeMax), "");
    return changed;
}

bool drawCropPanel(GradePanelState&, GradeState& grade, int width, int height) {
    if (!panelHeader("CROP & RESIZE", false)) return false;
    startPanelBody();
    CropPanelSettings& settings = cropPanelSettings();
    // Has to come before the fields, because cropToUnit and cropFromUnit read the size from here.
    settings.pictureW = width;
    settings.pictureH = height;
    CanvasToolState& tools = canvasToolState();
    CropSettings& crop = grade.crop;
    const float margin = panelMargin();
    const float W = ImGui::GetWindowWidth();
    const bool known = width > 0 && height > 0;
    bool changed = false;

    ImGui::SetCursorPosX(margin);
    if (ImGui::Checkbox("Enable##crop", &crop.active)) {
        if (crop.active) {
            tools.cropBackup = crop;
            // The checkbox has already set crop.active, so the copy is switched off again to match
            // the state before the tick.
            tools.cropBackup.active = false;
            tools.cropEditing = true;
        } else {
            tools.cropEditing = false;
        }
        changed = true;
    }
    // Returns changed rather than false, so that switching the crop off still reaches the caller.
    if (!crop.active) return changed;
    down(6);
    ImGui::SetCursorPosX(margin);
    const ImVec4 blue = rgb8(15, 98, 254), blueHovered = rgb8(50, 130, 255);
    if (tools.cropEditing) {
        const ImVec2 half((W - 2 * margin) / 2 - 2, 28);
        ImGui::PushStyleColor(ImGuiCol_Button, blue);
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, blueHovered);
        // APPLY and CANCEL only raise a request flag; the frame and cropEditing are not touched
        // here.
        if (capsButton("APPLY", half)) tools.cropApplyRequested = true;
        ImGui::PopStyleColor(2);
        ImGui::SameLine(0, 4);
        ImGui::PushStyleColor(ImGuiCol_Button, grey(38));
        if (capsButton("CANCEL", half)) tools.cropCancelRequested = true;
        ImGui::PopStyleColor();
    } else {
        ImGui::PushStyleColor(ImGuiCol_Button, blue);
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, blueHovered);
        if (capsButton("EDIT CROP ON THE PICTURE", ImVec2(W - 2 * margin, 28))) {
            // Unlike the checkbox path, this backup stays active, because the crop was already on
            // when editing began.
            tools.cropBackup = crop;
            tools.cropEditing = true;
        }
        ImGui::PopStyleColor(2);
        if (ImGui::IsItemHovered())
            ImGui::SetTooltip("Shows the whole picture with the frame: drag the picture inside the frame,\n"
                              "resize from the handles, wheel to zoom.  Enter applies, Esc cancels.");
    }

    // Remembered ahead of the controls, so that the ratio step further down can tell which side
    // was edited.
    const float startW = crop.w, startH = crop.h;
    down(8);
    ImGui::SetCursorPosX(margin);
    caption("ASPECT RATIO");
    ImGui::SetCursorPosX(margin);
    // Leaves room for the 60-pixel SWAP button and the 4-pixel gap.
    ImGui::SetNextItemWidth(W - 2 * margin - 64);
    if (ImGui::BeginCombo("##cratio", cropAspectText(crop.aspW, crop.aspH).c_str(), ImGuiComboFlags_HeightLargest)) {
        int index = 0;
        for (const CropAspect& a : cropAspects()) {
            ImGui::PushID(index++);
            if (std::strncmp(a.text, "--", 2) == 0) {
                ImGui::SeparatorText(a.text + 2);
            } else if (ImGui::Selectable(a.text, false)) {
                setCropAspect(crop, a.aspW, a.aspH, width, height);
                changed = true;
            }
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    ImGui::SameLine(0, 4);
    ImGui::PushStyleColor(ImGuiCol_Button, grey(38));
    if (capsButton("SWAP##crs", ImVec2(60, 0))) {
        if (crop.aspW > 0 && crop.aspH > 0) {
            setCropAspect(crop, crop.aspH, crop.aspW, width, height);
        } else if (crop.aspW < 0 && known) {
            // The -1 marker cannot be swapped, so Original turns into a fixed ratio: a 6000 x 4000
            // picture gets 4000 : 6000.
            setCropAspect(crop, static_cast<float>(height), static_cast<float>(width), width, height);
        } else if (known && (crop.aspW == 0 || crop.aspH == 0)) {
            // A free frame has no ratio to swap, so its own pixel sides are exchanged and the
            // ratio is then set back to free. In a 6000 x 4000 picture, a 3000 x 2000 frame
            // becomes 2000 x 3000, that is w = 0.333 and h = 0.75.
            setCropAspect(crop, static_cast<float>(height) * crop.h, static_cast<float>(width) * crop.w, width,
                          height);
            crop.aspW = crop.aspH = 0;
        }
        changed = true;
    }
    ImGui::PopStyleColor();
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Portrait <-> landscape");

    ImGui::SetCursorPosX(margin);
    ImGui::AlignTextToFramePadding();
    caption("CUSTOM");
    ImGui::SameLine(margin + 64);
    ImGui::SetNextItemWidth(56);
    ImGui::InputFloat("##crcw", &settings.customAspect[0], 0, 0, "%g");
    ImGui::SameLine();
    ImGui::TextUnformatted(":");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(56);
    ImGui::InputFloat("##crch", &settings.customAspect[1], 0, 0, "%g");
    ImGui::SameLine();
    const float rest = std::max(24.0f, W - margin - ImGui::GetCursorPosX());
    ImGui::PushStyleColor(ImGuiCol_Button, grey(38));
    // The button is tested first, so it is drawn whatever the entries are. Zero or negative
    // entries are ignored, since setCropAspect would take them for Free or Original.
    if (capsButton("APPLY##crc", ImVec2(rest, 0)) && settings.customAspect[0] > 0 && settings.customAspect[1] > 0) {
        setCropAspect(crop, settings.customAspect[0], settings.customAspect[1], width, height);
        changed = true;
    }
    ImGui::PopStyleColor();

    down(8);
    ImGui::SetCursorPosX(margin);
    ImGui::AlignTextToFramePadding();
    caption("UNIT");
    ImGui::SameLine(0, 10);
    static const char* units[] = {"%", "PX", "MM", "IN", "PT"};
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(6, 3));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 0.0f);
    for (int u = 0; u < 5; ++u) {
        if (u > 0) ImGui::SameLine(0, 2);
        const bool current = settings.cropUnit == u;
        ImGui::PushStyleColor(ImGuiCol_Button, current ? grey(82) : grey(28));
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, grey(57));
        ImGui::PushStyleColor(ImGuiCol_Text, current ? grey(244) : grey(141));
        const ImVec2 text = ImGui::CalcTextSize(units[u]);
        // A new unit applies to the fields below in this same frame. It does not set changed,
        // because the crop itself stays the same.
        if (capsButton(units[u], ImVec2(text.x + 12, text.y + 6))) settings.cropUnit = u;
        ImGui::PopStyleColor(3);
    }
    ImGui::PopStyleVar(2);

    down(10);
    {
        // Taken after the ratio controls, so the limits fit the present frame: a width of 0.6 lets
        // X go up to 0.4.
        const float maxX = 1 - crop.w, maxW = 1 - crop.x;
        changed |= cropRow("X", "##cx", "##cxs", "W", "##cw", "##cws", crop.x, crop.w, true, maxX, maxW);
    }
    down(8);
    {
        const float maxY = 1 - crop.h, maxH = 1 - crop.y;
        changed |= cropRow("Y", "##cy", "##cys", "H", "##ch2", "##chs", crop.y, crop.h, false, maxY, maxH);
    }
    down(8);

    // Restores a locked ratio after an edit. Exact comparison works because an untouched value is
    // still the very same float. A free ratio skips this step, which also protects the division in
    // ratioOf.
    if ((crop.aspW != 0 && crop.aspH != 0) && known && (crop.w != startW || crop.h != startH)) {
        const float Wf = static_cast<float>(width), Hf = static_cast<float>(height);
        const float ratio = ratioOf(crop, width, height);
        // The edited side leads and the other follows; width wins if both differ. With 1:1 on a
        // 6000 x 4000 picture, w = 0.5 is 3000 pixels, so h becomes 0.75.
        if (crop.w != startW)
            crop.h = Wf * crop.w / ratio / Hf;
        else
            crop.w = Hf * crop.h * ratio / Wf;
        // If the following side does not fit, it is set to full and the edited side gives way: at
        // 1:1, w = 0.8 would need h = 1.2, so h becomes 1 and w 0.667.
        if (crop.h > 1) crop.h = 1, crop.w = Hf * ratio / Wf;
        // The same for width: at 3:1, h = 1 would need w = 2, so w becomes 1 and h 0.5.
        if (crop.w > 1) crop.w = 1, crop.h = Wf / ratio / Hf;
        // The sides may have grown since the position limits were worked out, so the frame is
        // moved back inside the picture.
        crop.x = std::clamp(crop.x, 0.0f, std::max(0.0f, 1 - crop.w));
        crop.y = std::clamp(crop.y, 0.0f, std::max(0.0f, 1 - crop.h));
    }

    if (known) {
        ImGui::SetCursorPosX(margin);
        ImGui::TextColored(grey(82), "%d x %d px", static_cast<int>(std::lround(width * crop.w)),
                           static_cast<int>(std::lround(height * crop.h)));
        down(6);
    }
    ImGui::SetCursorPosX(margin);
    ImGui::PushStyleColor(ImGuiCol_Button, grey(38));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, grey(57));
    ImGui::PushStyleColor(ImGuiCol_Text, grey(141));
    if (capsButton("RESET##cr", ImVec2(W - 2 * margin, 22))) {
        // Puts the whole record back to its defaults, including the ratio and the enable flag, not
        // only the frame.
        crop = CropSettings{};
        changed = true;
    }
    ImGui::PopStyleColor(3);
    return changed;
}
