/*
 * Draws the masks panel: the overlay options, the grid for new masks, a row for each mask and,
 * under the selected mask, its parts. Simple switches write to the grade at once, while moves,
 * copies and deletions are noted in a MaskListEdits and applied after the rows are drawn, so no
 * list changes while it is being walked. Thumbnails are rasterised each frame from a small picture
 * sample and pass through the texture cache. Keyframe paths contain list positions, so each edit
 * remaps them together with the list. The selected part's controls and the mask's adjustments come
 * last, after the selection is checked again.
 */
#include "photo_ui/panels/masks_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "imgui.h"
#include "photo_ui/panels/mask_part_controls.h"
#include "photo_ui/panels/mask_thumbs.h"
#include "photo_ui/panels/open_popups.h"
#include "photo_ui/panels/panel_widgets.h"
#include "photo_ui/preview/canvas_gizmos.h"
#include "photo_ui/preview/canvas_tool_state.h"
#include "pipeline/mask_raster.h"
#include "pipeline/sky_detect.h"
#include "timeline/param_path.h"

namespace {

// Display order of the kinds, shared by the creation grid and the add popup. It is not the numeric
// order, so a position in it must be translated to a kind before use.
constexpr int kToolOrder[8] = {kMaskSky, kMaskBrush, kMaskLinear, kMaskRadial,
                               kMaskColour, kMaskLuminance, kMaskDepth, kMaskWhole};

constexpr const char* kNoSkyMessage =
    "No sky found: it needs a smooth, sky-coloured area touching the top of the picture.";

void down(float pixels) { ImGui::Dummy(ImVec2(0, pixels)); }

ImU32 greyU32(int level, int alpha = 255) { return IM_COL32(level, level, level, alpha); }

// Replaces the alpha bits and leaves the colour bits as they are. The old alpha is discarded, not
// multiplied.
ImU32 withAlpha(ImU32 colour, int alpha) {
    return (colour & ~IM_COL32_A_MASK) | (static_cast<ImU32>(alpha) << IM_COL32_A_SHIFT);
}

// Goes through intptr_t so that the number has pointer width before it is cast.
ImTextureID texId(unsigned tex) { return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(tex)); }

// Sky has no case of its own: it takes the default text, as any unknown kind would.
const char* toolTooltip(int kind) {
    switch (kind) {
    case kMaskLinear: return "Linear gradient: drag on the picture from where the effect is full to where it ends";
    case kMaskRadial: return "Radial gradient: drag on the picture from the centre outwards";
    case kMaskBrush: return "Brush: paint the area on the picture";
    case kMaskLuminance: return "Luminance range: a range of brightness";
    case kMaskColour: return "Colour range: click a colour in the picture";
    case kMaskDepth: return "Depth range: near or far parts (the depth map phones store in portrait photos)";
    case kMaskWhole: return "Whole image";
    default:
        return "Select Sky: finds the sky from its colour, smoothness and position (no AI).  Refine it with a brush "
               "part.";
    }
}

const char* opTooltip(int op) {
    switch (op) {
    case kMaskSubtract: return "Subtracts from the mask (click: change)";
    case kMaskIntersect: return "Intersects: keeps only where it overlaps (click: change)";
    default: return "Adds to the mask (click: change)";
    }
}

// The operation the add popup uses when none was chosen in this frame, for the process.
int& rememberedAddOp() {
    // Static because the button press and the choice of a kind happen in different frames. By the
    // time a kind is picked, the local choice in partRows is -1 again.
    static int op = kMaskAdd;
    return op;
}

// The rename field asked for keyboard focus for this mask (so it asks once).
int& renameFocusAsked() {
    // Holds the mask index whose field has already been focused, or -1 for none.
    static int mask = -1;
    return mask;
}

struct ThumbGeometry {
    // H is the height of the 52-wide mask thumbnail, h that of the 26-wide part thumbnail.
    int H = 20, h = 10;
    // Width over height of the visible area in picture pixels, not of the thumbnail.
    float aspect = 1;
    // The visible area as x, y, width and height in fractions of the picture; the default is the
    // whole picture.
    float window[4] = {0, 0, 1, 1};
};

ThumbGeometry thumbGeometry(const GradeState& grade, int pictureWidth, int pictureHeight) {
    ThumbGeometry g;
    // A 6000 x 4000 picture gives 52 * 4000 / 6000 = 34.7, so H is 35 and h is 17. A 4000 x 6000
    // portrait gives 78, cut to 52, and a 6000 x 1000 panorama gives 9, raised to 20. The limits
    // keep the rows at a usable height.
    g.H = std::clamp(static_cast<int>(std::lround(52.0 * pictureHeight / std::max(pictureWidth, 1))), 20, 52);
    g.h = std::max(g.H / 2, 10);
    if (grade.crop.active) {
        g.window[0] = grade.crop.x;
        g.window[1] = grade.crop.y;
        // The floor of 0.01 keeps the crop's height from being a zero divisor in the aspect below.
        g.window[2] = std::max(grade.crop.w, 0.01f);
        g.window[3] = std::max(grade.crop.h, 0.01f);
    }
    // With 6000 x 4000 and a crop of half the width and the full height, this is 3000 / 4000 =
    // 0.75.
    g.aspect = pictureHeight < 1 ? 1.0f
                                 : static_cast<float>(pictureWidth) * g.window[2] /
                                       (static_cast<float>(pictureHeight) * g.window[3]);
    return g;
}

// Luminance and colour ranges are the kinds for which a picture sample is fetched. Without either,
// refreshPictureSample skips the grab.
bool needsPictureColours(const LocalAdjustments& local) {
    for (const Mask& m : local.masks)
        for (const MaskPart& p : m.comps)
            if (p.type == kMaskLuminance || p.type == kMaskColour) return true;
    return false;
}

// Grabs the 52 x H picture sample again when its key, age or size asks for it.
void refreshPictureSample(GradePanelState& ps, const LocalAdjustments& local, int pictureWidth, int pictureHeight,
                          int H) {
    CanvasToolState& tools = canvasToolState();
    if (!needsPictureColours(local) || !tools.grabPicture) return;
    // The key changes with the picture's size or camera model, which forces a new grab before the
    // two seconds are over.
    const std::string key = std::to_string(pictureWidth) + "x" + std::to_string(pictureHeight) +
                            ps.picture.cameraModel;
    const double now = ImGui::GetTime();
    // The sample may be up to two seconds old, so range thumbnails can trail a grade change by
    // that long. In return the picture is not read back every frame.
    if (key == ps.thumbKey && now - ps.thumbTime <= 2.0 && ps.thumbW == 52 && ps.thumbH == H) return;
    std::vector<uint8_t> pixels;
    // The size test demands four bytes for each of the 52 x H pixels, since partSample indexes the
    // buffer on that basis. A failed or short grab leaves the earlier sample in place.
    if (tools.grabPicture(pixels, 52, H) && pixels.size() == static_cast<size_t>(52) * H * 4) {
        ps.thumbPixels = std::move(pixels);
        ps.thumbW = 52;
        ps.thumbH = H;
    }
    // Stamped after a failed grab too, so while a sample of the right size is held, the next try
    // waits out the two seconds.
    ps.thumbTime = now;
    ps.thumbKey = key;
}

// The 26 x h part sample: every other column and the matching rows of the mask sample.
std::vector<uint8_t> partSample(const std::vector<uint8_t>& maskSample, int H, int h) {
    std::vector<uint8_t> out;
    // An empty mask sample gives an empty part sample, so the copy below never indexes into
    // nothing.
    if (maskSample.empty()) return out;
    out.resize(static_cast<size_t>(26) * h * 4);
    for (int r = 0; r < h; ++r)
        for (int k = 0; k < 26; ++k)
            std::copy_n(&maskSample[(static_cast<size_t>(H * r / h) * 52 + 2 * k) * 4], 4,
                        &out[(static_cast<size_t>(r) * 26 + k) * 4]);
    return out;
}

void overlayAndPinsRows(GradePanelState& ps, float W) {
    CanvasToolState& tools = canvasToolState();
    const float margin = panelMargin();
    const ImGuiIO& io = ImGui::GetIO();
    // The O shortcut is handled here only when no key hooks are installed, no open window holds
    // the keyboard and Ctrl is up. The false argument ignores key repeat, so holding O toggles
    // once.
    if (!*gradeKeyHooks() && !keysHeldByOpenWindow() && !io.KeyCtrl && ImGui::IsKeyPressed(ImGuiKey_O, false)) {
        if (io.KeyShift)
            stepOverlayColour(tools.overlayColour);
        else
            tools.overlayOn = !tools.overlayOn;
    }

    ImGui::SetCursorPosX(margin);
    ImGui::Checkbox("Overlay", &tools.overlayOn);
    itemTooltip("Shows the selected mask on the picture (O; Shift+O: next colour)");
    ImGui::SameLine(0, 6);
    // Edits only red, green and blue. The fourth component is the opacity, which has its own
    // slider below.
    ImGui::ColorEdit3("##ovcol", tools.overlayColour, ImGuiColorEditFlags_NoInputs | ImGuiColorEditFlags_NoLabel);
    itemTooltip("Overlay colour");
    ImGui::SameLine(0, 6);
    // Takes what is left of the row, but at least 40 pixels, so the combo keeps a usable width in
    // a narrow panel.
    ImGui::SetNextItemWidth(std::max(40.0f, margin + W - ImGui::GetCursorPosX()));
    static const char* const modes[] = {"Colour overlay", "Colour on B&W", "Image on black", "Image on white",
                                        "White on black"};
    ImGui::Combo("##ovmode", &tools.overlayMode, modes, 5);
    // The opacity row belongs to the two colour modes at the start of the list; reordering the
    // modes would need this test changed as well.
    if (tools.overlayMode == 0 || tools.overlayMode == 1) {
        char text[16];
        std::snprintf(text, sizeof text, "%d%%", static_cast<int>(std::lround(tools.overlayColour[3] * 100.0f)));
        sliderRow("OVERLAY OPACITY", "##ovop", text, &tools.overlayColour[3], 0.05f, 1.0f);
    }

    ImGui::SetCursorPosX(margin);
    ImGui::SetNextItemWidth(0.55f * W);
    static const char* const pins[] = {"Pins: all masks", "Pins: selected mask", "Pins: hidden"};
    ImGui::Combo("##pins", &tools.pinsMode, pins, 3);
    if (ps.picture.videoMode && ps.picture.clipSelected) {
        ImGui::SameLine();
        ImGui::Checkbox("Clip alone", &ps.clipAlone);
        itemTooltip("Shows the edited clip alone in the viewer");
    }
}

// Renaming, copying, moving and deleting are only requested here, because the caller is still
// walking the masks and holds a reference to this one. Switches and the reset touch only this
// mask's own fields, so they take effect at once.
void maskMenu(GradePanelState& ps, Mask& mask, int i, int count, MaskListEdits& edits, bool& changed) {
    if (!ImGui::BeginPopup("##maskmenu")) return;
    if (ImGui::MenuItem("Rename")) {
        // Opens the text field that maskRow draws in place of the name, filled with the present
        // name.
        ps.renamingMask = i;
        ps.renameText = mask.name;
    }
    if (ImGui::MenuItem("Duplicate")) edits.duplicate = i, edits.duplicateInverted = false;
    if (ImGui::MenuItem("Duplicate and invert")) edits.duplicate = i, edits.duplicateInverted = true;
    if (ImGui::MenuItem("Invert mask", nullptr, mask.invert)) {
        mask.invert = !mask.invert;
        changed = true;
    }
    if (ImGui::MenuItem(mask.on ? "Hide (switch off)" : "Show (switch on)")) {
        mask.on = !mask.on;
        changed = true;
    }
    if (ImGui::MenuItem("Reset adjustments")) {
        mask.adj = LocalAdjust{};
        mask.amount = 1.0f;
        changed = true;
    }
    ImGui::Separator();
    // The first mask cannot move up nor the last one down, so the target index stays within the
    // list.
    if (ImGui::MenuItem("Move up", nullptr, false, i > 0)) edits.moveFrom = i, edits.moveTo = i - 1;
    if (ImGui::MenuItem("Move down", nullptr, false, i + 1 < count)) edits.moveFrom = i, edits.moveTo = i + 1;
    ImGui::Separator();
    if (ImGui::MenuItem("Delete mask")) edits.maskDelete = i;
    ImGui::EndPopup();
}

void maskRow(GradePanelState& ps, LocalAdjustments& local, int i, const ThumbGeometry& g,
             const std::vector<uint8_t>& maskSample, float W, MaskListEdits& edits, bool& changed) {
    CanvasToolState& tools = canvasToolState();
    Mask& mask = local.masks[static_cast<size_t>(i)];
    // The thumbnail height with 4 pixels above and 4 below.
    const float R = static_cast<float>(g.H + 8);
    const bool selected = i == local.selectedMask;
    // Scopes every id in the row to this mask. The popup must be opened and drawn within the same
    // scope, or OpenPopup and BeginPopup would not meet on one id.
    ImGui::PushID(i);
    ImGui::SetCursorPosX(panelMargin());
    const ImVec2 corner = ImGui::GetCursorPos();
    const ImVec2 screen = ImGui::GetCursorScreenPos();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    if (selected) dl->AddRectFilled(screen, ImVec2(screen.x + W, screen.y + R), IM_COL32(45, 70, 110, 255), 3.0f);

    std::vector<uint8_t> coverage;
    // Runs every frame for every mask; the cache then skips the upload when the bytes are the same
    // as before.
    rasterizeMask(mask, maskSample, 52, g.H, g.aspect, coverage, g.window);
    // The key is the mask's position. After a reorder the stored bytes no longer match, so the
    // texture is uploaded anew.
    const unsigned tex = ps.maskThumbTexture("m" + std::to_string(i), coverage, 52, g.H);
    const ImVec2 t0(screen.x + 4, screen.y + 4), t1(screen.x + 56, screen.y + 4 + g.H);
    if (tex) dl->AddImage(texId(tex), t0, t1);
    dl->AddRect(ImVec2(t0.x - 1, t0.y - 1), ImVec2(t1.x + 1, t1.y + 1),
                selected ? IM_COL32(120, 170, 255, 255) : greyU32(70), 0.0f, 0, 1.0f);

    if (ps.renamingMask == i) {
        ImGui::SetCursorPos(ImVec2(corner.x + 64, corner.y + (R - ImGui::GetFrameHeight()) * 0.5f));
        ImGui::SetNextItemWidth(W - 112);
        // Focus is requested once per rename. Asking every frame would take it back whenever the
        // user clicks elsewhere, and the field would not close.
        if (renameFocusAsked() != i) {
            ImGui::SetKeyboardFocusHere();
            renameFocusAsked() = i;
        }
        // ImGui edits the string's own buffer, so it is given the capacity plus the terminating
        // zero; the resize callback enlarges the string when the text outgrows it.
        ImGui::InputText("##rn", ps.renameText.data(), ps.renameText.capacity() + 1,
                         ImGuiInputTextFlags_CallbackResize, stringResizeCallback, &ps.renameText);
        if (ImGui::IsItemDeactivated()) {
            // Built from c_str(), so the name ends at the first zero byte whatever length the
            // buffer has.
            const std::string name = ps.renameText.c_str();
            // An empty or unchanged name is dropped, so the mask keeps its old one and no change
            // is reported.
            if (!name.empty() && name != mask.name) {
                mask.name = name;
                changed = true;
            }
            // Closes the field and clears the focus marker, so that a later rename of the same
            // mask asks for focus again.
            ps.renamingMask = -1;
            renameFocusAsked() = -1;
        }
    } else {
        ImGui::SetCursorPos(ImVec2(corner.x + 64, corner.y + (R - ImGui::GetTextLineHeight()) * 0.5f));
        ImGui::TextColored(grey(mask.on ? 230 : 110), "%s", mask.name.c_str());
    }

    ImGui::SetCursorPos(ImVec2(corner.x + W - 44, corner.y + (R - 18) * 0.5f));
    if (eyeToggle("##eye", mask.on)) {
        mask.on = !mask.on;
        changed = true;
    }
    ImGui::SetCursorPos(ImVec2(corner.x + W - 22, corner.y + (R - 22) * 0.5f));
    if (choiceButton("...##mm", 20, false)) ImGui::OpenPopup("##maskmenu");

    // Goes back to the corner to lay an invisible button over the row. It ends at W - 48, short of
    // the eye at W - 44 and the menu button at W - 22, so those keep their own clicks.
    ImGui::SetCursorPos(corner);
    ImGui::SetNextItemAllowOverlap();
    if (ImGui::InvisibleButton("##row", ImVec2(W - 48, R))) {
        // Another mask starts with its first part selected; a click on the mask already selected
        // keeps the chosen part.
        if (i != local.selectedMask) {
            local.selectedMask = i;
            local.selectedPart = 0;
        }
        tools.placingGradient = false;
    }
    // The hover, right-click, drag and drop calls below all refer to the last item, the row
    // button, so no other item may be placed between them.
    if (ImGui::IsItemHovered()) {
        tools.hoverMask = i;
        if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
            ps.renamingMask = i;
            ps.renameText = mask.name;
        }
    }
    if (ImGui::IsItemClicked(ImGuiMouseButton_Right)) ImGui::OpenPopup("##maskmenu");
    if (ImGui::BeginDragDropSource()) {
        // ImGui copies the payload bytes, so a local variable is enough. The fixed 32-bit type
        // matches the cast at the drop.
        const int32_t index = i;
        ImGui::SetDragDropPayload("OX_MASK", &index, sizeof index);
        ImGui::Text("Move %s", mask.name.c_str());
        ImGui::EndDragDropSource();
    }
    if (ImGui::BeginDragDropTarget()) {
        // Without extra flags this returns a payload only when the mouse is released over the row.
        // A drop on the row's own mask gives equal indices, which applyMaskListEdits ignores.
        if (const ImGuiPayload* payload = ImGui::AcceptDragDropPayload("OX_MASK")) {
            edits.moveFrom = *static_cast<const int32_t*>(payload->Data);
            edits.moveTo = i;
        }
        ImGui::EndDragDropTarget();
    }
    maskMenu(ps, mask, i, static_cast<int>(local.masks.size()), edits, changed);

    // The overlaid items moved the cursor about, so it is set below the row by hand, and the empty
    // item makes the layout count that space.
    ImGui::SetCursorPos(ImVec2(corner.x, corner.y + R + 2));
    ImGui::Dummy(ImVec2(W, 0));
    ImGui::PopID();
}

void partRows(GradePanelState& ps, LocalAdjustments& local, int i, const ThumbGeometry& g,
              const std::vector<uint8_t>& sample, float W, int pictureWidth, int pictureHeight, MaskListEdits& edits,
              bool& changed) {
    CanvasToolState& tools = canvasToolState();
    // Part rows are indented by 14 pixels and narrower by the same amount, so their right edge
    // lines up with the mask row.
    const float Wp = W - 14;
    const float left = panelMargin() + 14;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    Mask& mask = local.masks[static_cast<size_t>(i)];
    for (int p = 0; p < static_cast<int>(mask.comps.size()); ++p) {
        MaskPart& part = mask.comps[static_cast<size_t>(p)];
        // The offset keeps part ids apart from the plain mask index that is pushed for the add
        // buttons below.
        ImGui::PushID(p + 1000);
        ImGui::SetCursorPosX(left);
        const ImVec2 corner = ImGui::GetCursorPos();
        const ImVec2 screen = ImGui::GetCursorScreenPos();
        if (p == local.selectedPart)
            dl->AddRectFilled(screen, ImVec2(screen.x + Wp, screen.y + 28), greyU32(52), 3.0f);

        ImGui::SetCursorPos(ImVec2(corner.x + 2, corner.y + 3));
        static const char* const opLabels[3] = {"+", "-", "x"};
        // The clamp protects the label table from an operation outside 0 to 2. A click steps from
        // + to - to x and back to +.
        if (choiceButton(opLabels[std::clamp(part.op, 0, 2)], 20, false)) {
            part.op = (part.op + 1) % 3;
            changed = true;
        }
        itemTooltip(opTooltip(part.op));

        std::vector<uint8_t> coverage;
        // Shows this part alone, at half the mask thumbnail's width, whereas the mask row shows
        // the combined result.
        evalMaskPart(part, sample, 26, g.h, g.aspect, coverage, g.window);
        // Mask 0, part 2 gives "m0c2", which cannot collide with the mask's own key "m0".
        const std::string key = "m" + std::to_string(i) + "c" + std::to_string(p);
        if (const unsigned tex = ps.maskThumbTexture(key, coverage, 26, g.h)) {
            const ImVec2 t0(screen.x + 26, screen.y + (28 - g.h) / 2);
            dl->AddImage(texId(tex), t0, ImVec2(t0.x + 26, t0.y + g.h));
        }
        drawMaskKindIcon(dl, ImVec2(screen.x + 64, screen.y + 14), 7, part.type, greyU32(170));
        ImGui::SetCursorPos(ImVec2(corner.x + 76, corner.y + (28 - ImGui::GetTextLineHeight()) * 0.5f));
        ImGui::TextColored(grey(part.on ? 210 : 110), "%s%s", maskPartKindName(part.type),
                           part.invert ? " (inverted)" : "");

        ImGui::SetCursorPos(ImVec2(corner.x + Wp - 44, corner.y + 5));
        if (eyeToggle("##peye", part.on)) {
            part.on = !part.on;
            changed = true;
        }
        ImGui::SetCursorPos(ImVec2(corner.x + Wp - 22, corner.y + 3));
        // Only noted: erasing here would invalidate the part reference that the rest of this row
        // still uses.
        if (choiceButton("x##pdel", 20, false)) edits.partDelete = p;
        itemTooltip("Delete this part");

        ImGui::SetCursorPos(ImVec2(corner.x + 24, corner.y));
        ImGui::SetNextItemAllowOverlap();
        // Starts after the operation button and ends at Wp - 46, just before the eye at Wp - 44.
        // The minimum of 1 is there because ImGui does not accept an invisible button of zero
        // width.
        if (ImGui::InvisibleButton("##prow", ImVec2(std::max(Wp - 70, 1.0f), 28))) {
            local.selectedPart = p;
            tools.placingGradient = false;
        }
        if (ImGui::BeginDragDropSource()) {
            const int32_t index = p;
            ImGui::SetDragDropPayload("OX_PART", &index, sizeof index);
            ImGui::Text("Move %s", maskPartKindName(part.type));
            ImGui::EndDragDropSource();
        }
        if (ImGui::BeginDragDropTarget()) {
            if (const ImGuiPayload* payload = ImGui::AcceptDragDropPayload("OX_PART")) {
                // Both indices refer to the selected mask, the only one whose parts are drawn.
                edits.partMoveFrom = *static_cast<const int32_t*>(payload->Data);
                edits.partMoveTo = p;
            }
            ImGui::EndDragDropTarget();
        }
        ImGui::SetCursorPos(ImVec2(corner.x, corner.y + 30));
        ImGui::Dummy(ImVec2(Wp, 0));
        ImGui::PopID();
    }

    // The add buttons and their popup of kinds.
    ImGui::PushID(i);
    ImGui::SetCursorPosX(left);
    // Three buttons and two gaps of 2 fill Wp; the gap is set by the style pushed below, so the
    // two numbers have to change together.
    const float bw = (Wp - 4) / 3;
    int chosen = -1;
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(2, ImGui::GetStyle().ItemSpacing.y));
    if (choiceButton("+ ADD", bw, false)) chosen = kMaskAdd;
    ImGui::SameLine();
    if (choiceButton("- SUBTRACT", bw, false)) chosen = kMaskSubtract;
    ImGui::SameLine();
    if (choiceButton("x INTERSECT", bw, false)) chosen = kMaskIntersect;
    ImGui::PopStyleVar();
    if (chosen >= 0) {
        rememberedAddOp() = chosen;
        ImGui::OpenPopup("##addtool");
    }
    if (ImGui::BeginPopup("##addtool")) {
        // Read from the remembered value because the popup stays open for many frames after the
        // button was pressed.
        const int op = rememberedAddOp();
        ImGui::TextDisabled("%s", op == kMaskSubtract    ? "Subtract from the mask"
                                  : op == kMaskIntersect ? "Intersect with the mask"
                                                         : "Add to the mask");
        for (int kind : kToolOrder) {
            // The leading spaces leave room for the icon, which is drawn over the start of the
            // item afterwards.
            const std::string label = std::string("      ") + maskPartKindName(kind);
            const bool picked = ImGui::Selectable(label.c_str(), false, 0, ImVec2(190, 22));
            const ImVec2 at = ImGui::GetItemRectMin();
            drawMaskKindIcon(ImGui::GetWindowDrawList(), ImVec2(at.x + 10, at.y + 11), 7, kind, greyU32(200));
            // The loop over the parts has ended, so the list may grow here without disturbing a
            // row. For the sky kind this also runs the detection and can fail without adding
            // anything.
            if (picked) changed |= addMaskPart(ps, local, i, kind, op, pictureWidth, pictureHeight);
        }
        ImGui::EndPopup();
    }
    ImGui::PopID();
    down(6);
}

}  // namespace

// The table is indexed by the kind's number, unlike kToolOrder. The names also start the titles of
// new masks, so changing one affects the numbering in addMaskPart.
const char* maskKindShortName(int kind) {
    static const char* const names[8] = {"Linear", "Radial", "Brush", "Luminance", "Colour", "Depth", "Whole", "Sky"};
    return kind >= 0 && kind < 8 ? names[kind] : "?";
}

void stepOverlayColour(float rgba[4]) {
    static const float table[4][3] = {{1.0f, 0.18f, 0.12f}, {0.2f, 1.0f, 0.3f}, {0.25f, 0.5f, 1.0f}, {1, 1, 1}};
    int next = 0;
    for (int k = 0; k < 4; ++k)
        if (std::fabs(rgba[0] - table[k][0]) <= 0.01f && std::fabs(rgba[1] - table[k][1]) <= 0.01f) {
            next = (k + 1) % 4;
            break;
        }
    // Copies three values only, so the overlay keeps its opacity.
    std::copy_n(table[next], 3, rgba);
}

// The part is finished before any list is touched, so a failed sky detection leaves masks and
// selection as they were. An index outside the list, such as the -1 from the creation grid, makes
// a new mask; a valid one adds the part to that mask.
bool addMaskPart(GradePanelState& ps, LocalAdjustments& local, int maskIndex, int kind, int op, int pictureWidth,
                 int pictureHeight) {
    MaskPart part = makeMaskPart(kind, op);
    if (kind == kMaskSky) {
        const int h = std::max(16, static_cast<int>(std::lround(480.0 * pictureHeight / std::max(pictureWidth, 1))));
        std::vector<uint8_t> pixels;
        const auto& grab = canvasToolState().grabPicture;
        // Tested in this order: the hook must exist, the grab must succeed, and only then is there
        // a picture to search.
        if (!grab || !grab(pixels, 480, h) || !detectSky(part, pixels, 480, h, pictureWidth, pictureHeight)) {
            ps.maskStatus = kNoSkyMessage;
            return false;
        }
        ps.maskStatus.clear();
    }
    if (maskIndex < 0 || maskIndex >= static_cast<int>(local.masks.size())) {
        const std::string shortName = maskKindShortName(kind);
        int n = 1;
        // Counts the names that begin with the kind's name: with "Brush 1" and "Brush 2" present,
        // the new mask becomes "Brush 3". A mask renamed to something else no longer counts.
        for (const Mask& m : local.masks)
            if (m.name.rfind(shortName, 0) == 0) ++n;
        Mask mask;
        mask.name = shortName + " " + std::to_string(n);
        mask.comps.push_back(std::move(part));
        // A new mask shows at once: brighter, or darker for the sky.
        mask.adj.exposure = kind == kMaskSky ? -0.4f : 0.3f;
        // Growing the list can move every mask in memory, so a mask may be added only while no
        // reference into it is held. drawMasksPanel does this before it draws the rows.
        local.masks.push_back(std::move(mask));
        local.selectedMask = static_cast<int>(local.masks.size()) - 1;
        local.selectedPart = 0;
    } else {
        auto& comps = local.masks[static_cast<size_t>(maskIndex)].comps;
        comps.push_back(std::move(part));
        local.selectedMask = maskIndex;
        local.selectedPart = static_cast<int>(comps.size()) - 1;
    }
    // Linear and radial parts wait to be drawn on the picture. Any other kind ends a placement
    // that was still pending.
    canvasToolState().placingGradient = kind == kMaskLinear || kind == kMaskRadial;
    ps.newMaskMenuOpen = false;
    return true;
}

// Applies the noted edits in a fixed order: mask move, duplicate, part move, part deletion, mask
// deletion. A negative or out-of-range index skips its edit. Keyframe paths are remapped before
// the list changes, because the index maps are built from the old size.
bool applyMaskListEdits(LocalAdjustments& local, const MaskListEdits& e) {
    auto& masks = local.masks;
    // Reads the size afresh on each call, since the edits below change it.
    const auto count = [&] { return static_cast<int>(masks.size()); };
    bool changed = false;
    if (e.moveFrom >= 0 && e.moveFrom < count() && e.moveTo >= 0 && e.moveTo < count() && e.moveFrom != e.moveTo) {
        remapMaskPaths(indexMapForMove(count(), e.moveFrom, e.moveTo));
        Mask moved = std::move(masks[static_cast<size_t>(e.moveFrom)]);
        masks.erase(masks.begin() + e.moveFrom);
        // The target is the final position, in either direction. Moving A in A B C D from 0 to 2
        // first leaves B C D, and inserting at 2 gives B C A D, so no correction for the erased
        // item is needed.
        masks.insert(masks.begin() + e.moveTo, std::move(moved));
        local.selectedMask = e.moveTo;
        local.selectedPart = 0;
        changed = true;
    }
    if (e.duplicate >= 0 && e.duplicate < count()) {
        // The copy goes directly after its source, so the paths of all later masks shift up by
        // one.
        remapMaskPaths(indexMapForInsert(count(), e.duplicate + 1));
        Mask copy = masks[static_cast<size_t>(e.duplicate)];  // the parts share their brush bitmaps
        if (e.duplicateInverted) {
            copy.name += " (inverted)";
            copy.invert = !copy.invert;
        } else {
            copy.name += " copy";
        }
        masks.insert(masks.begin() + e.duplicate + 1, std::move(copy));
        local.selectedMask = e.duplicate + 1;
        local.selectedPart = 0;
        changed = true;
    }
    // Part edits carry no mask index and always apply to the selected mask.
    if (local.selectedMask >= 0 && local.selectedMask < count()) {
        auto& parts = masks[static_cast<size_t>(local.selectedMask)].comps;
        const int n = static_cast<int>(parts.size());
        if (e.partMoveFrom >= 0 && e.partMoveFrom < n && e.partMoveTo >= 0 && e.partMoveTo < n &&
            e.partMoveFrom != e.partMoveTo) {
            remapMaskPartPaths(local.selectedMask, indexMapForMove(n, e.partMoveFrom, e.partMoveTo));
            MaskPart moved = std::move(parts[static_cast<size_t>(e.partMoveFrom)]);
            parts.erase(parts.begin() + e.partMoveFrom);
            parts.insert(parts.begin() + e.partMoveTo, std::move(moved));
            local.selectedPart = e.partMoveTo;
            changed = true;
        }
        if (e.partDelete >= 0 && e.partDelete < static_cast<int>(parts.size())) {
            remapMaskPartPaths(local.selectedMask, indexMapForRemove(static_cast<int>(parts.size()), e.partDelete));
            parts.erase(parts.begin() + e.partDelete);
            // Deleting the last of three parts while it is selected gives min(2, 1) = 1. With no
            // parts left the result is 0, so users of this index must still compare it with the
            // list size.
            local.selectedPart = std::max(0, std::min(local.selectedPart, static_cast<int>(parts.size()) - 1));
            changed = true;
        }
    }
    if (e.maskDelete >= 0 && e.maskDelete < count()) {
        remapMaskPaths(indexMapForRemove(count(), e.maskDelete));
        masks.erase(masks.begin() + e.maskDelete);
        // Becomes -1 when the last mask goes, which drawMasksPanel reads as no selection.
        local.selectedMask = std::min(local.selectedMask, count() - 1);
        local.selectedPart = 0;
        changed = true;
    }
    return changed;
}

// Draws two rows of four buttons and returns the clicked kind, or 8 when nothing was clicked.
// Kinds run from 0 to 7, so the caller tests for a value below 8.
int maskToolGrid(const char* id, float width) {
    ImGui::PushID(id);
    const float margin = panelMargin();
    // Four buttons share the width left by three gaps of 4: for 300 pixels that is 288 / 4 = 72
    // each. Rounding down keeps the row within the panel.
    const float bw = std::floor((width - 12) / 4);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    int clicked = 8;
    for (int k = 0; k < 8; ++k) {
        const int kind = kToolOrder[k];
        if (k % 4 == 0)
            ImGui::SetCursorPosX(margin);
        else
            ImGui::SameLine(0, 4);
        ImGui::PushID(k);
        if (ImGui::InvisibleButton("##tool", ImVec2(bw, 50))) clicked = kind;
        const bool hovered = ImGui::IsItemHovered();
        const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
        // An invisible button draws nothing, so background, icon and name are painted on its
        // rectangle, once its hover state is known.
        dl->AddRectFilled(a, b, greyU32(hovered ? 57 : 38), 3.0f);
        const float cx = (a.x + b.x) * 0.5f;
        drawMaskKindIcon(dl, ImVec2(cx, a.y + 18), 10, kind, hovered ? greyU32(255) : greyU32(200));
        const char* name = maskKindShortName(kind);
        const float tw = ImGui::CalcTextSize(name).x;
        dl->AddText(ImVec2(std::floor(cx - tw * 0.5f), a.y + 33 - ImGui::GetTextLineHeight() * 0.5f), greyU32(170),
                    name);
        if (hovered) ImGui::SetTooltip("%s", toolTooltip(kind));
        ImGui::PopID();
    }
    ImGui::PopID();
    return clicked;
}

// Draws around the centre c with s as the half size, so the same shapes serve the grid at 10 and
// the part rows at 7. Most kinds use the given colour and vary only its alpha.
void drawMaskKindIcon(ImDrawList* dl, ImVec2 c, float s, int kind, ImU32 colour) {
    const float t = 1.4f;
    switch (kind) {
    case kMaskLinear: {
        dl->AddRect(ImVec2(c.x - s, c.y - s), ImVec2(c.x + s, c.y + s), colour, 2.0f, 0, t);
        static const int alphas[4] = {255, 200, 145, 90};
        for (int i = 0; i < 4; ++i) {
            // Four lines from 0.6 s above the centre to 0.6 s below, each fainter than the last,
            // to suggest the fall-off.
            const float y = c.y - 0.6f * s + 0.4f * s * i;
            dl->AddLine(ImVec2(c.x - 0.7f * s, y), ImVec2(c.x + 0.7f * s, y), withAlpha(colour, alphas[i]), t);
        }
        break;
    }
    case kMaskRadial:
        dl->AddEllipse(c, s, 0.7f * s, colour, 0.0f, 24, t);
        dl->AddEllipse(c, 0.5f * s, 0.35f * s, withAlpha(colour, 144), 0.0f, 18, t);
        dl->AddCircleFilled(c, 1.8f, colour);
        break;
    case kMaskBrush:
        dl->AddLine(ImVec2(c.x - 0.1f * s, c.y + 0.1f * s), ImVec2(c.x + 0.8f * s, c.y - 0.8f * s), colour, 2.24f);
        dl->AddCircleFilled(ImVec2(c.x - 0.35f * s, c.y + 0.35f * s), 0.32f * s, colour, 12);
        dl->AddBezierCubic(ImVec2(c.x - s, c.y + 0.9f * s), ImVec2(c.x - 0.6f * s, c.y + 0.5f * s),
                           ImVec2(c.x - 0.2f * s, c.y + s), ImVec2(c.x + 0.2f * s, c.y + 0.8f * s), colour, t);
        break;
    case kMaskLuminance:
        dl->AddCircle(c, 0.85f * s, colour, 24, t);
        // The arc runs from 90 to 270 degrees through the left side, so the left half of the
        // circle is filled.
        dl->PathArcTo(c, 0.85f * s, 3.14159265f * 0.5f, 3.14159265f * 1.5f, 16);
        dl->PathFillConvex(colour);
        break;
    case kMaskColour:
        // The three rings have fixed colours and ignore the one passed in.
        dl->AddCircle(ImVec2(c.x - 0.35f * s, c.y - 0.2f * s), 0.5f * s, IM_COL32(255, 110, 110, 255), 16, t);
        dl->AddCircle(ImVec2(c.x + 0.35f * s, c.y - 0.2f * s), 0.5f * s, IM_COL32(110, 220, 110, 255), 16, t);
        dl->AddCircle(ImVec2(c.x, c.y + 0.35f * s), 0.5f * s, IM_COL32(110, 160, 255, 255), 16, t);
        break;
    case kMaskDepth: {
        static const int alphas[3] = {255, 195, 135};
        for (int i = 0; i < 3; ++i) {
            // Each further sheet sits half of s higher and is 18% of the full width narrower: the
            // factors are 1, 0.82 and 0.64.
            const float y = c.y + 0.55f * s - 0.5f * s * i, f = 1.0f - 0.18f * i;
            const ImVec2 pts[4] = {ImVec2(c.x - s * f, y), ImVec2(c.x + 0.5f * s * f, y),
                                   ImVec2(c.x + s * f, y - 0.3f * s), ImVec2(c.x - 0.5f * s * f, y - 0.3f * s)};
            dl->AddPolyline(pts, 4, withAlpha(colour, alphas[i]), ImDrawFlags_Closed, t);
        }
        break;
    }
    case kMaskWhole:
        dl->AddRectFilled(ImVec2(c.x - s, c.y - 0.75f * s), ImVec2(c.x + s, c.y + 0.75f * s), withAlpha(colour, 112),
                          2.0f);
        dl->AddRect(ImVec2(c.x - s, c.y - 0.75f * s), ImVec2(c.x + s, c.y + 0.75f * s), colour, 2.0f, 0, t);
        break;
    case kMaskSky:
        dl->AddLine(ImVec2(c.x - s, c.y + 0.55f * s), ImVec2(c.x + s, c.y + 0.55f * s), colour, t);
        dl->AddCircle(ImVec2(c.x - 0.35f * s, c.y - 0.05f * s), 0.32f * s, colour, 0, t);
        dl->AddCircle(ImVec2(c.x + 0.1f * s, c.y - 0.3f * s), 0.42f * s, colour, 0, t);
        dl->AddCircle(ImVec2(c.x + 0.55f * s, c.y), 0.28f * s, colour, 0, t);
        break;
    default: break;
    }
}

// Returns true when the grade changed; overlay, pin and menu settings do not count. A collapsed
// panel returns before anything is marked, drawn or aged.
bool drawMasksPanel(GradePanelState& ps, GradeState& grade, int pictureWidth, int pictureHeight) {
    if (!panelHeader("MASKS & LOCAL ADJUSTMENTS", false)) return false;
    CanvasToolState& tools = canvasToolState();
    tools.masksPanelOpen = true;
    panelGap();
    const float margin = panelMargin();
    const float W = ImGui::GetWindowWidth() - 2 * margin;
    // Advances only while the panel is open, so thumbnails do not age while it is collapsed. It
    // comes before the rows because they stamp their textures with this number.
    ++ps.maskFrame;
    bool changed = false;
    LocalAdjustments& local = grade.effects.local;

    overlayAndPinsRows(ps, W);

    down(6);
    // Without any mask the grid is forced open again every frame, so it cannot be left closed on
    // an empty list.
    if (local.masks.empty()) ps.newMaskMenuOpen = true;
    ImGui::SetCursorPosX(margin);
    if (choiceButton(ps.newMaskMenuOpen ? "CREATE NEW MASK  -" : "+ CREATE NEW MASK", W, ps.newMaskMenuOpen))
        ps.newMaskMenuOpen = !ps.newMaskMenuOpen;
    if (ps.newMaskMenuOpen) {
        down(2);
        const int kind = maskToolGrid("##create", W);
        if (kind < 8) changed |= addMaskPart(ps, local, -1, kind, kMaskAdd, pictureWidth, pictureHeight);
    }
    if (!ps.maskStatus.empty()) panelNote(ps.maskStatus.c_str(), rgb8(214, 160, 80));

    const ThumbGeometry g = thumbGeometry(grade, pictureWidth, pictureHeight);
    refreshPictureSample(ps, local, pictureWidth, pictureHeight, g.H);
    // Static because maskSample may refer to it for the rest of the call.
    static const std::vector<uint8_t> noSample;
    // A sample of another size would be read with the wrong row count, so an empty one takes its
    // place until a matching grab arrives.
    const std::vector<uint8_t>& maskSample = ps.thumbW == 52 && ps.thumbH == g.H ? ps.thumbPixels : noSample;
    const std::vector<uint8_t> sample = partSample(maskSample, g.H, g.h);

    down(8);
    ImGui::SetCursorPosX(margin);
    ImGui::TextColored(grey(141), "MASKS");

    MaskListEdits edits;
    for (int i = 0; i < static_cast<int>(local.masks.size()); ++i) {
        maskRow(ps, local, i, g, maskSample, W, edits, changed);
        // Tested after the row is drawn, so a click on a mask further down opens its parts in the
        // same frame.
        if (i == local.selectedMask)
            partRows(ps, local, i, g, sample, W, pictureWidth, pictureHeight, edits, changed);
    }
    // Done only now that no row holds a reference into the lists any more.
    changed |= applyMaskListEdits(local, edits);
    // Runs after the rows have asked for their textures, so every thumbnail drawn in this frame
    // has a fresh stamp and stays.
    releaseStaleMaskThumbs(ps);

    const int maskCount = static_cast<int>(local.masks.size());
    // The edits may have moved or emptied the selection, and the two drawing functions index the
    // lists without a check, so the limits are tested here. Adjustments need only a mask, the part
    // controls also a part.
    if (local.selectedMask >= 0 && local.selectedMask < maskCount) {
        const Mask& mask = local.masks[static_cast<size_t>(local.selectedMask)];
        if (local.selectedPart >= 0 && local.selectedPart < static_cast<int>(mask.comps.size()))
            changed |= drawMaskPartControls(ps, grade, pictureWidth, pictureHeight);
        changed |= drawMaskAdjustments(ps, grade);
    }
    panelSeparator();
    return changed;
}
