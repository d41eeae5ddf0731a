/*
 * Runs one frame of crop editing: it brings the crop into range, fits the view around the frame,
 * applies a running drag, tests for a new one, then draws picture, darkening, guides, handles and
 * tool bar. The drag lives in PreviewState between frames, and each frame computes the crop anew
 * from the crop and mouse position stored at the press, using the arithmetic of crop_frame_math.
 * Guide settings and the apply and cancel requests pass through the shared CanvasToolState. The
 * guide lines read the file-wide guideFrame, which has to be filled before they are drawn.
 */
#include "photo_ui/preview/crop_editor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "photo_ui/panels/open_popups.h"
#include "photo_ui/panels/panel_widgets.h"
#include "photo_ui/preview/canvas_tool_state.h"
#include "photo_ui/preview/crop_frame_math.h"

namespace {

// The frame the guides of this frame are drawn across.
struct GuideFrame {
    // Null until drawCropEditor first fills it; the list belongs to ImGui and is meant for the
    // frame that stored it.
    ImDrawList* list = nullptr;
    ImVec2 min, max;
} guideFrame;

// Marks the handle under the mouse, or the dragged one.
constexpr ImU32 hot = IM_COL32(255, 200, 60, 255);

ImTextureID texId(unsigned tex) { return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(tex)); }

void drawGuides(int kind, bool dragging) {
    // With guides switched off, a drag still shows the thirds as an aid; they vanish again on
    // release.
    if (kind == 4 && dragging) kind = 0;
    switch (kind) {
        case 0:
            for (float f : {1.0f / 3, 2.0f / 3}) cropGuideV(f), cropGuideH(f);
            break;
        case 1:
            // The golden section from either side: 0.618034 and 1 - 0.618034 = 0.381966.
            for (float f : {0.381966f, 0.618034f}) cropGuideV(f), cropGuideH(f);
            break;
        case 2:
            // Seven lines each way split the frame into 8 x 8 cells.
            for (int i = 1; i <= 7; ++i) cropGuideV(i / 8.0f), cropGuideH(i / 8.0f);
            break;
        case 3: {
            const ImVec2 a = guideFrame.min, b = guideFrame.max;
            guideFrame.list->AddLine(a, b, IM_COL32(255, 255, 255, 90), 1);
            guideFrame.list->AddLine(ImVec2(b.x, a.y), ImVec2(a.x, b.y), IM_COL32(255, 255, 255, 90), 1);
            cropGuideV(0.5f);
            cropGuideH(0.5f);
            break;
        }
        // Kind 4 without a drag ends here and draws nothing, as does a value out of range.
        default: break;
    }
}

// A corner as an L: arms from 2 pixels outside the corner 16 pixels into the frame.
void drawCorner(ImDrawList* dl, ImVec2 c, float sx, float sy, ImU32 colour) {
    // sx and sy are 1 or -1 and point from the corner into the frame, so subtracting them moves
    // the elbow outwards.
    const ImVec2 o(c.x - 2 * sx, c.y - 2 * sy);
    const ImVec2 pts[3] = {ImVec2(c.x + 16 * sx, o.y), o, ImVec2(o.x, c.y + 16 * sy)};
    dl->AddPolyline(pts, 3, IM_COL32(0, 0, 0, 160), 0, 5);
    dl->AddPolyline(pts, 3, colour, 0, 3);
}

// A 24-pixel bar centred on c and lying along its edge. The dark 6-pixel line goes down first and
// leaves a rim around the 3-pixel coloured one, which keeps it visible on bright pictures.
void drawEdge(ImDrawList* dl, ImVec2 c, bool horizontal, ImU32 colour) {
    const ImVec2 a = horizontal ? ImVec2(c.x - 12, c.y) : ImVec2(c.x, c.y - 12);
    const ImVec2 b = horizontal ? ImVec2(c.x + 12, c.y) : ImVec2(c.x, c.y + 12);
    dl->AddLine(a, b, IM_COL32(0, 0, 0, 160), 6);
    dl->AddLine(a, b, colour, 3);
}

// Opposite corners share a cursor because they resize along the same diagonal.
ImGuiMouseCursor cursorFor(int handle) {
    switch (handle) {
        case CropMove: return ImGuiMouseCursor_ResizeAll;
        case CropTopLeft:
        case CropBottomRight: return ImGuiMouseCursor_ResizeNWSE;
        case CropTopRight:
        case CropBottomLeft: return ImGuiMouseCursor_ResizeNESW;
        case CropTop:
        case CropBottom: return ImGuiMouseCursor_ResizeNS;
        case CropLeft:
        case CropRight: return ImGuiMouseCursor_ResizeEW;
        default: return ImGuiMouseCursor_Arrow;
    }
}

}  // namespace

// Needs guideFrame from drawCropEditor: the draw list and both corners come from there. A frame
// from x = 100 to 700 puts fraction 0.25 at x = 250.
void cropGuideV(float fraction) {
    const float x = guideFrame.min.x + (guideFrame.max.x - guideFrame.min.x) * fraction;
    guideFrame.list->AddLine(ImVec2(x, guideFrame.min.y), ImVec2(x, guideFrame.max.y), IM_COL32(255, 255, 255, 90), 1);
}

void cropGuideH(float fraction) {
    const float y = guideFrame.min.y + (guideFrame.max.y - guideFrame.min.y) * fraction;
    guideFrame.list->AddLine(ImVec2(guideFrame.min.x, y), ImVec2(guideFrame.max.x, y), IM_COL32(255, 255, 255, 90), 1);
}

bool drawCropEditor(PreviewState& view, GradeState& grade, unsigned texture, int imageW, int imageH, ImVec2 position,
                    ImVec2 size) {
    // Leaves before the crop is touched; the picture sizes are divisors further down.
    if (imageW < 1 || imageH < 1) return false;
    CanvasToolState& tools = canvasToolState();
    CropSettings& crop = grade.crop;
    // Copied before the repairs below, so switching the crop on or pulling it into range also
    // counts as a change.
    const CropSettings before = crop;
    crop.active = true;
    // Sizes come before positions because the upper limit of x and y depends on them: with w =
    // 0.4, an x of 0.8 becomes 0.6.
    crop.w = std::clamp(crop.w, 0.01f, 1.0f);
    crop.h = std::clamp(crop.h, 0.01f, 1.0f);
    crop.x = std::clamp(crop.x, 0.0f, 1.0f - crop.w);
    crop.y = std::clamp(crop.y, 0.0f, 1.0f - crop.h);
    const float W = static_cast<float>(imageW), H = static_cast<float>(imageH);
    const ImVec2 area(position.x, position.y + 34);
    // At least 1 pixel high, since InvisibleButton does not accept a zero size and the fit scale
    // has to stay above zero.
    const ImVec2 areaSize(size.x, std::max(1.0f, size.y - 34));
    ImGuiIO& io = ImGui::GetIO();
    ImDrawList* dl = ImGui::GetWindowDrawList();

    // Puts the middle of the crop in the middle of the area, with the frame filling at most 78 %
    // of either direction. For a 1000-pixel area at x = 0, a 4000-pixel picture, crop x 0.25, w
    // 0.5 and scale 0.39, the picture starts at 500 - 2000 * 0.39 = -280 and the frame spans 110
    // to 890.
    auto fitView = [&](bool keepScale) {
        if (!keepScale)
            view.cropViewScale =
                std::min(areaSize.y * 0.78f / (H * crop.h), areaSize.x * 0.78f / (W * crop.w));
        view.cropViewX = area.x + areaSize.x / 2 - (W * crop.x + W * crop.w / 2) * view.cropViewScale;
        view.cropViewY = area.y + areaSize.y / 2 - (H * crop.y + H * crop.h / 2) * view.cropViewScale;
    };
    // The scale is frozen while a drag runs; refitting then would change how many picture pixels
    // one mouse pixel stands for.
    if (view.cropDrag == CropNone) fitView(false);

    // The picture area takes the mouse first; the tool bar items sit over it.
    ImGui::SetCursorScreenPos(area);
    ImGui::InvisibleButton("##cropArea", areaSize);
    const bool areaHovered = ImGui::IsItemHovered();

    // The running drag follows the mouse; it ends on the first frame with the button up.
    if (view.cropDrag != CropNone && !ImGui::IsMouseDown(ImGuiMouseButton_Left)) view.cropDrag = CropNone;
    if (view.cropDrag == CropMove) {
        // Mouse travel is divided by the scale to get picture pixels. Starting from the stored
        // crop instead of last frame's means a drag past the border and back returns to the same
        // place.
        crop = cropMoved(view.cropAtDragStart, (io.MousePos.x - view.cropDragMouseX) / view.cropViewScale,
                         (io.MousePos.y - view.cropDragMouseY) / view.cropViewScale, imageW, imageH);
        // Recentres at the old scale, so the frame stays still on screen and the picture slides
        // beneath it.
        fitView(true);
    } else if (view.cropDrag != CropNone) {
        // Alt inverts the check box: the two values differ when exactly one of them is on.
        const bool centred = tools.cropFromCentre != io.KeyAlt;
        // Taken from the crop at the press, so the shape held by Shift cannot drift during the
        // drag.
        const float ratio = cropWorkingRatio(view.cropAtDragStart, imageW, imageH, io.KeyShift);
        crop = cropResized(view.cropAtDragStart, view.cropDrag,
                           (io.MousePos.x - view.cropDragMouseX) / view.cropViewScale,
                           (io.MousePos.y - view.cropDragMouseY) / view.cropViewScale, ratio, centred, imageW, imageH);
        crop.active = true;
    }

    // Read after the drag has been applied, so the frame drawn and hit-tested below matches the
    // new crop. A resize does not refit the view, which leaves the picture still while the edges
    // follow the mouse.
    const float scale = view.cropViewScale;
    const ImVec2 f0(view.cropViewX + crop.x * W * scale, view.cropViewY + crop.y * H * scale);
    const ImVec2 f1(f0.x + crop.w * W * scale, f0.y + crop.h * H * scale);
    // A dragged handle stays highlighted even when the mouse is no longer over it.
    int hovered = view.cropDrag;
    if (view.cropDrag == CropNone && areaHovered) {
        hovered = cropHitTest(f0.x, f0.y, f1.x - f0.x, f1.y - f0.y, io.MousePos.x, io.MousePos.y);
        if (hovered != CropNone && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
            view.cropDrag = hovered;
            // The press records the starting point; the crop first moves in the next frame.
            view.cropAtDragStart = crop;
            view.cropDragMouseX = io.MousePos.x;
            view.cropDragMouseY = io.MousePos.y;
        }
        if (hovered != CropNone) ImGui::SetMouseCursor(cursorFor(hovered));
    } else if (view.cropDrag != CropNone) {
        ImGui::SetMouseCursor(cursorFor(view.cropDrag));
    }

    // Left out during a drag, which rebuilds the crop from its start and would discard the zoom.
    // The frame corners are already computed, so the outline follows in the next frame.
    if (areaHovered && view.cropDrag == CropNone && io.MouseWheel != 0) cropWheelZoom(crop, io.MouseWheel, imageW, imageH);

    // Drawing, clipped to the picture area.
    const ImVec2 areaEnd(area.x + areaSize.x, area.y + areaSize.y);
    dl->PushClipRect(area, areaEnd, true);
    dl->AddRectFilled(area, areaEnd, IM_COL32(12, 12, 12, 255));
    // v runs from 1 down to 0, which flips the texture vertically on screen.
    dl->AddImage(texId(texture), ImVec2(view.cropViewX, view.cropViewY),
                 ImVec2(view.cropViewX + W * scale, view.cropViewY + H * scale), ImVec2(0, 1), ImVec2(1, 0));
    const ImU32 dim = IM_COL32(0, 0, 0, static_cast<int>(std::clamp(tools.cropDim, 0.0f, 1.0f) * 255));
    // The top and bottom strips span the full width and the side strips fit between them;
    // overlapping strips would darken the corners twice.
    dl->AddRectFilled(area, ImVec2(areaEnd.x, f0.y), dim);
    dl->AddRectFilled(ImVec2(area.x, f1.y), areaEnd, dim);
    dl->AddRectFilled(ImVec2(area.x, f0.y), ImVec2(f0.x, f1.y), dim);
    dl->AddRectFilled(ImVec2(f1.x, f0.y), ImVec2(areaEnd.x, f1.y), dim);
    // Has to precede drawGuides, whose lines take their list and corners from here.
    guideFrame = {dl, f0, f1};
    drawGuides(tools.cropGrid, view.cropDrag != CropNone);
    dl->AddRect(f0, f1, IM_COL32(0, 0, 0, 160), 0, 0, 3);
    dl->AddRect(f0, f1, IM_COL32(255, 255, 255, 235), 0, 0, 1.2f);
    auto colourOf = [&](int handle) { return hovered == handle ? hot : IM_COL32(255, 255, 255, 255); };
    drawCorner(dl, f0, 1, 1, colourOf(CropTopLeft));
    drawCorner(dl, ImVec2(f1.x, f0.y), -1, 1, colourOf(CropTopRight));
    drawCorner(dl, f1, -1, -1, colourOf(CropBottomRight));
    drawCorner(dl, ImVec2(f0.x, f1.y), 1, -1, colourOf(CropBottomLeft));
    // The same edge midpoints that cropHitTest uses, so the bars lie where they can be grabbed.
    const float mx = (f0.x + f1.x) / 2, my = (f0.y + f1.y) / 2;
    drawEdge(dl, ImVec2(mx, f0.y), true, colourOf(CropTop));
    drawEdge(dl, ImVec2(f1.x, my), false, colourOf(CropRight));
    drawEdge(dl, ImVec2(mx, f1.y), true, colourOf(CropBottom));
    drawEdge(dl, ImVec2(f0.x, my), false, colourOf(CropLeft));
    char sizeText[48];
    // The size in whole picture pixels: 6000 wide at w = 0.333 reads 1998.
    std::snprintf(sizeText, sizeof sizeText, "%d x %d", static_cast<int>(std::lround(W * crop.w)),
                  static_cast<int>(std::lround(H * crop.h)));
    const ImVec2 ts = ImGui::CalcTextSize(sizeText);
    const ImVec2 t0(mx - ts.x / 2, f1.y + 8);
    dl->AddRectFilled(ImVec2(t0.x - 6, t0.y - 2), ImVec2(t0.x + ts.x + 6, t0.y + ts.y + 2), IM_COL32(0, 0, 0, 170), 3);
    dl->AddText(t0, IM_COL32(230, 230, 230, 255), sizeText);
    dl->PopClipRect();

    // The tool bar.
    dl->AddRectFilled(position, ImVec2(position.x + size.x, position.y + 34), IM_COL32(30, 30, 30, 255));
    ImGui::SetCursorScreenPos(ImVec2(position.x + 10, position.y + 5));
    ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.06f, 0.38f, 0.99f, 1));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.2f, 0.5f, 1, 1));
    // Buttons and keys just raise a request flag; the crop is neither applied nor restored in this
    // function.
    if (capsButton("APPLY CROP  (Enter)", ImVec2(ImGui::CalcTextSize("APPLY CROP  (Enter)").x + 20, 24)))
        tools.cropApplyRequested = true;
    ImGui::PopStyleColor(2);
    ImGui::SameLine();
    // One pushed colour serves both CANCEL and RESET and is popped after them.
    ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.18f, 0.18f, 0.18f, 1));
    if (capsButton("CANCEL  (Esc)", ImVec2(ImGui::CalcTextSize("CANCEL  (Esc)").x + 20, 24)))
        tools.cropCancelRequested = true;
    ImGui::SameLine();
    // Passes keepShape as false: a free crop goes back to the whole picture, a fixed ratio to its
    // largest centred frame.
    if (capsButton("RESET", ImVec2(ImGui::CalcTextSize("RESET").x + 20, 24)))
        cropResetFrame(crop, cropWorkingRatio(crop, imageW, imageH, false), imageW, imageH);
    ImGui::PopStyleColor();
    ImGui::SameLine(0, 14);
    ImGui::SetNextItemWidth(130);
    static const char* guides[] = {"Thirds", "Golden ratio", "Grid", "Diagonals", "No guides"};
    // Keeps the index within the five names before the combo looks one up.
    tools.cropGrid = std::clamp(tools.cropGrid, 0, 4);
    ImGui::Combo("##cgrid", &tools.cropGrid, guides, 5);
    ImGui::SameLine(0, 10);
    ImGui::Checkbox("From the centre", &tools.cropFromCentre);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Resizing keeps the frame centred (hold Alt for the other way)");
    ImGui::SameLine(0, 10);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Dim");
    ImGui::SameLine(0, 10);
    ImGui::SetNextItemWidth(80);
    ImGui::SliderFloat("##cdim", &tools.cropDim, 0.0f, 1.0f, "%.2f");
    ImGui::SameLine(0, 10);
    ImGui::TextDisabled("Drag the picture to move it  |  wheel: zoom  |  Shift: keep shape");
    // The keys count only while keysHeldByOpenWindow returns false. The false argument turns off
    // key repeat, so holding Enter gives one request.
    if (!keysHeldByOpenWindow()) {
        if (ImGui::IsKeyPressed(ImGuiKey_Enter, false) || ImGui::IsKeyPressed(ImGuiKey_KeypadEnter, false))
            tools.cropApplyRequested = true;
        if (ImGui::IsKeyPressed(ImGuiKey_Escape, false)) tools.cropCancelRequested = true;
    }
    // Compares the frame and its active flag; changes to the guide, dim and centre settings are
    // not reported.
    return crop.x != before.x || crop.y != before.y || crop.w != before.w || crop.h != before.h ||
           crop.active != before.active;
}
