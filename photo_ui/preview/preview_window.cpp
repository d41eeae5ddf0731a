/*
 * Draws the preview window anew on each call: the tool bar first, then the picture area in the
 * layout chosen by `compareMode`, or the crop editor in its place. Drawing and mouse handling
 * share one pass, so the order of calls decides which tool gets a press. Zoom, pan, picker and
 * drag state live in `PreviewState` between calls. The helpers turn a screen rectangle and a
 * texture window into an image, a pan or a picked point, and the cursor is set once at the end.
 */
#include "photo_ui/preview/preview_window.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "photo_ui/panels/panel_widgets.h"
#include "photo_ui/preview/canvas_gizmos.h"
#include "photo_ui/preview/canvas_tool_state.h"
#include "photo_ui/preview/lens_guides.h"
#include "photo_ui/preview/crop_editor.h"

namespace {

// Widened to pointer size first, because the texture number is narrower than the pointer-like
// ImTextureID on 64-bit builds.
ImTextureID texId(unsigned tex) { return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(tex)); }

// Picture rectangle plus the part of the picture it shows.
struct DrawnPicture {
    FitRect rect;
    // Can reach past 0..1: at zoom 0.5 without pan or crop it runs from -0.5 to 1.5, so code that
    // turns it into picture points has to clamp.
    TexWindow window;
};

void drawPicture(ImDrawList* dl, unsigned tex, const DrawnPicture& p) {
    // Textures hold rows bottom first: v = 1 - y.
    dl->AddImage(texId(tex), ImVec2(p.rect.x, p.rect.y), ImVec2(p.rect.x + p.rect.w, p.rect.y + p.rect.h),
                 ImVec2(p.window.u0, 1 - p.window.v0), ImVec2(p.window.u1, 1 - p.window.v1));
}

// The right and bottom edges are outside, so the mouse's fraction across the rectangle stays below
// 1.
bool mouseOver(const FitRect& r) {
    const ImVec2 m = ImGui::GetIO().MousePos;
    return m.x >= r.x && m.x < r.x + r.w && m.y >= r.y && m.y < r.y + r.h;
}

// Wheel zoom and drag pan of one drawn picture.
void handleZoomPan(float& zoom, float& panX, float& panY, PreviewState& view, const FitRect& r, bool busy) {
    // Returns without touching `panning`, so a drag that leaves the window carries on from its
    // stored start if it comes back with the button still down.
    if (!ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows | ImGuiHoveredFlags_AllowWhenBlockedByActiveItem))
        return;
    const ImGuiIO& io = ImGui::GetIO();
    // While another tool is busy the plain wheel is left to it, and zooming needs Ctrl.
    if (mouseOver(r) && io.MouseWheel != 0 && (!busy || io.KeyCtrl)) {
        const float newZoom = wheelZoom(zoom, io.MouseWheel);
        // Both pans need the old zoom, so `zoom` is overwritten only after them. The distance is
        // measured from the picture's centre because pan 0 means centred.
        panX = panAfterZoom(panX, io.MousePos.x - (r.x + r.w / 2), zoom, newZoom, r.w);
        panY = panAfterZoom(panY, io.MousePos.y - (r.y + r.h / 2), zoom, newZoom, r.h);
        zoom = newZoom;
    }
    const bool space = ImGui::IsKeyDown(ImGuiKey_Space);
    // The middle button pans at any time; the left one pans only with Space held or when no other
    // tool is busy.
    const bool dragButtons = io.MouseDown[2] || (io.MouseDown[0] && (space || !busy));
    if (!dragButtons) {
        view.panning = false;
        return;
    }
    // A pan starts only on a fresh press inside the picture, so a button pressed elsewhere and
    // dragged in does nothing. The start is recorded here and movement begins with the next call.
    if (!view.panning) {
        const bool pressed = ImGui::IsMouseClicked(ImGuiMouseButton_Middle) || ImGui::IsMouseClicked(ImGuiMouseButton_Left);
        if (pressed && mouseOver(r)) {
            view.panning = true;
            view.panStartMouseX = io.MousePos.x, view.panStartMouseY = io.MousePos.y;
            view.panStartX = panX, view.panStartY = panY;
        }
        return;
    }
    const float lx = panLimit(zoom, r.w), ly = panLimit(zoom, r.h);
    // Computed from the start of the drag rather than added up step by step. The side-by-side view
    // calls this twice in a frame for two rectangles of equal size, and the second call gives the
    // same pan instead of doubling it.
    panX = std::clamp(view.panStartX + io.MousePos.x - view.panStartMouseX, -lx, lx);
    panY = std::clamp(view.panStartY + io.MousePos.y - view.panStartMouseY, -ly, ly);
    ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
}

// The white-balance picker over one drawn picture; true when it asks for its cursor.
bool handlePick(PreviewState& view, const DrawnPicture& p) {
    if (!view.pickActive || !mouseOver(p.rect)) return false;
    // The flag keeps the picker working while some other item is active, which would otherwise
    // make the window count as not hovered.
    if (!ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem)) return false;
    const ImVec2 m = ImGui::GetIO().MousePos;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImU32 col = IM_COL32(255, 220, 0, 110);
    dl->AddLine(ImVec2(p.rect.x, m.y), ImVec2(p.rect.x + p.rect.w, m.y), col);
    dl->AddLine(ImVec2(m.x, p.rect.y), ImVec2(m.x, p.rect.y + p.rect.h), col);
    if (ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
        const float fx = (m.x - p.rect.x) / p.rect.w, fy = (m.y - p.rect.y) / p.rect.h;
        // Maps the click through the visible window to normalised picture coordinates. With a
        // window of 0.25..0.75, a click 20% across gives 0.25 + 0.2 * 0.5 = 0.35. The clamp
        // handles clicks on the empty margin shown when zoomed out.
        view.pickX = std::clamp(p.window.u0 + fx * (p.window.u1 - p.window.u0), 0.0f, 1.0f);
        view.pickY = std::clamp(p.window.v0 + fy * (p.window.v1 - p.window.v0), 0.0f, 1.0f);
        view.pickDone = true;
        // Marks this press as used, so that holding the button after the pick neither pans nor
        // moves the split line, even if `pickActive` is switched off meanwhile. It is cleared once
        // the button is up.
        view.pickHeld = true;
    }
    return true;
}

void setCursor(PreviewState& view, bool wanted) {
    ImGuiIO& io = ImGui::GetIO();
    if (wanted) {
        // Created at most once and kept for later calls, and only when no cursor of the view's own
        // is set.
        static SDL_Cursor* crosshair = nullptr;
        if (!view.pickCursor && !crosshair) crosshair = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_CROSSHAIR);
        SDL_SetCursor(view.pickCursor ? view.pickCursor : crosshair);
        // Keeps ImGui's platform backend from replacing the SDL cursor with its own choice on the
        // next frame.
        io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
        view.cursorOverridden = true;
    } else if (view.cursorOverridden) {
        // Undone only if this function set it, so the flag and the cursor are left alone on
        // ordinary frames.
        io.ConfigFlags &= ~ImGuiConfigFlags_NoMouseCursorChange;
        SDL_SetCursor(SDL_GetDefaultCursor());
        view.cursorOverridden = false;
    }
}

}  // namespace

std::string zoomButtonText(float zoom, float panX, float panY) {
    // The exact comparison works because the reset stores exactly 1 and 0. Wheel steps need not
    // return there: one up and one down give 1.12 * 0.88 = 0.9856, shown as "99%". Zoom 1 with a
    // pan shows "100%".
    if (zoom == 1 && panX == 0 && panY == 0) return "FIT";
    char text[32];
    std::snprintf(text, sizeof text, "%.0f%%", zoom * 100);
    return text;
}

void viewModeButton(GradeState& grade, const char* label, int mode) {
    // Read before the click is handled, so a newly chosen mode recolours its button on the next
    // frame.
    const bool active = grade.compareMode == mode;
    ImGui::PushStyleColor(ImGuiCol_Button, active ? grey(255) : ImVec4(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, active ? grey(255) : grey(57));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, active ? grey(255) : grey(57));
    ImGui::PushStyleColor(ImGuiCol_Text, active ? grey(0) : grey(141));
    ImGui::PushStyleColor(ImGuiCol_Border, grey(82));
    if (capsButton(label, ImVec2(ImGui::CalcTextSize(label).x + 24, 24))) grade.compareMode = mode;
    ImGui::PopStyleColor(5);
}

bool drawPreviewWindow(PreviewState& view, GradeState& grade, unsigned before, unsigned after, int imageW,
                       int imageH, bool hasImage, const std::string& info) {
    // Collects changes from the clip buttons, crop editor, on-picture handles and lens guides.
    // Zoom and pan belong to the view and do not count.
    bool changed = false;
    // Has to be pushed before Begin, which reads the padding, and is popped right after it so that
    // nothing drawn inside inherits it.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    // The black background is the frame's own: the window stays behind every
    // other one and the frame is cleared to black before the interface is drawn,
    // so a black fill of its own would only paint the same pixels again (on a
    // software rasteriser a fifth of a slider-drag frame).
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                   ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar |
                                   ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoCollapse |
                                   ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoBackground;
    ImGui::Begin("Preview", nullptr, flags);
    ImGui::PopStyleVar();
    const ImVec2 wp = ImGui::GetWindowPos(), ws = ImGui::GetWindowSize();
    const float x = wp.x, y = wp.y, W = ws.x, H = ws.y;
    ImDrawList* dl = ImGui::GetWindowDrawList();

    // Tool bar.
    dl->AddRectFilled(ImVec2(x, y), ImVec2(x + W, y + 36), IM_COL32(38, 38, 38, 255));
    dl->AddLine(ImVec2(x, y + 35.5f), ImVec2(x + W, y + 35.5f), IM_COL32(57, 57, 57, 255));
    ImGui::SetCursorScreenPos(ImVec2(x + 12, y + 6));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(12, 4));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 0.0f);
    viewModeButton(grade, "SIDE BY SIDE", 1);
    ImGui::SameLine();
    viewModeButton(grade, "SINGLE", 0);
    ImGui::SameLine();
    viewModeButton(grade, "SPLIT LINE", 2);
    ImGui::SameLine(0, 16);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 2.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4, 0));
    auto clipButton = [&](const char* label, bool& flag, ImVec4 on) {
        ImGui::PushStyleColor(ImGuiCol_Button, flag ? on : ImVec4(0, 0, 0, 0));
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, flag ? on : grey(57));
        ImGui::PushStyleColor(ImGuiCol_ButtonActive, flag ? on : grey(57));
        ImGui::PushStyleColor(ImGuiCol_Text, flag ? grey(0) : grey(141));
        ImGui::PushStyleColor(ImGuiCol_Border, grey(82));
        // ImGui does not show what follows "##", so only the text before it is measured; otherwise
        // the button would be too wide. Without a "##" the pointer is null and the whole label is
        // measured.
        const char* end = std::strstr(label, "##");
        const float tw = ImGui::CalcTextSize(label, end).x;
        if (capsButton(label, ImVec2(tw + 16, 24))) {
            flag = !flag;
            changed = true;
        }
        ImGui::PopStyleColor(5);
    };
    clipButton("HI CLIP##pv", grade.highClip, ImVec4(1, 0.31f, 0, 1));
    ImGui::SameLine();
    clipButton("SH CLIP##pv", grade.shadClip, ImVec4(0, 0.53f, 1, 1));
    ImGui::PopStyleVar();
    ImGui::SameLine(0, 16);
    {
        const std::string text = zoomButtonText(view.zoom, view.panX, view.panY);
        const bool fit = text == "FIT";
        ImGui::PushStyleColor(ImGuiCol_Button, fit ? ImVec4(0, 0, 0, 0) : grey(57));
        ImGui::PushStyleColor(ImGuiCol_Text, fit ? grey(57) : grey(200));
        ImGui::PushStyleColor(ImGuiCol_Border, grey(82));
        // Sized for "999%" whatever the text is, so the button keeps its width while the zoom
        // changes.
        if (capsButton((text + "##zoom").c_str(), ImVec2(ImGui::CalcTextSize("999%").x + 16, 24))) {
            view.zoom = 1, view.panX = view.panY = 0;
            // The split view keeps a separate zoom and pan for its before half, so both sets are
            // reset together.
            view.beforeZoom = 1, view.beforePanX = view.beforePanY = 0;
        }
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("Reset zoom & pan");
        ImGui::PopStyleColor(3);
    }
    // Six style variables were pushed in all. The narrow item spacing was popped after the clip
    // buttons, which leaves these five; a push added above needs a matching pop.
    ImGui::PopStyleVar(5);
    if (!info.empty()) {
        const ImVec2 ts = ImGui::CalcTextSize(info.c_str());
        dl->AddText(ImVec2(x + W - 14 - ts.x, y + (36 - ts.y) / 2), IM_COL32(82, 82, 82, 255), info.c_str());
    }

    // At least one pixel high, so a window shorter than the tool bar does not give a negative
    // area.
    const float areaY = y + 36, areaH = std::max(1.0f, H - 36);
    if (!hasImage) {
        const float cx = x + W / 2, cy = areaY + areaH / 2;
        dl->AddText(ImVec2(cx - 90, cy - 10), IM_COL32(141, 141, 141, 255), "Drop an image to get started");
        dl->AddText(ImVec2(cx - 60, cy + 8), ImGui::GetColorU32(ImGuiCol_TextDisabled), "JPG  PNG  TIFF  BMP  TGA");
        // Every return after Begin needs its own End. A clip button pressed in this frame is still
        // reported through `changed`.
        ImGui::End();
        return changed;
    }

    // Aspect and base window; a crop shows only its rectangle.
    float aspect = imageW < 1 ? 1.0f : static_cast<float>(imageW) / std::max(1, imageH);
    TexWindow base;
    if (grade.crop.active) {
        // The minimum keeps an empty crop from dividing by zero in the aspect below and from
        // giving a window without size.
        const float cw = std::max(0.01f, grade.crop.w), ch = std::max(0.01f, grade.crop.h);
        base = {grade.crop.x, grade.crop.y, grade.crop.x + cw, grade.crop.y + ch};
        // The crop's aspect in pixels, not in fractions: a 6000 x 4000 picture cropped to 0.5 x 1
        // gives 3000 / 4000 = 0.75.
        aspect = (std::max(1, imageW) * cw) / (std::max(1, imageH) * ch);
    }

    CanvasToolState& tools = canvasToolState();
    // The editor takes over the whole area below the tool bar, and the return keeps the picker,
    // pan, handles and guides from reacting to the same mouse.
    if (tools.cropEditing) {
        changed |= drawCropEditor(view, grade, after, imageW, imageH, ImVec2(x, areaY), ImVec2(W, areaH));
        ImGui::End();
        return changed;
    }
    dl->AddText(ImVec2(x + W - 200, y + H - 14), IM_COL32(50, 50, 50, 255), "Scroll zoom \xC2\xB7 MMB/Space+drag pan");
    if (view.pickActive && ImGui::IsWindowHovered() && ImGui::IsMouseClicked(ImGuiMouseButton_Right))
        view.pickCancelled = true;
    // Runs before `pickBusy` is worked out, so panning is free again on the first frame with the
    // button up.
    if (!ImGui::IsMouseDown(ImGuiMouseButton_Left)) view.pickHeld = false;

    bool wantCursor = false;
    const bool pickBusy = view.pickActive || view.pickHeld;
    if (grade.compareMode == 1) {
        // Two halves with a gap of 8: a width of 1008 gives 500 each, the second starting 508 from
        // the left.
        const float half = (W - 8) / 2;
        for (int side = 0; side < 2; ++side) {
            const float hx = x + side * (half + 8);
            dl->AddRectFilled(ImVec2(hx, areaY), ImVec2(hx + half, areaY + 30), IM_COL32(22, 22, 22, 255));
            dl->AddLine(ImVec2(hx, areaY + 29.5f), ImVec2(hx + half, areaY + 29.5f), IM_COL32(57, 57, 57, 255));
            const char* label = side == 0 ? "BEFORE" : "AFTER";
            dl->AddText(ImVec2(hx + 14, areaY + (30 - ImGui::GetTextLineHeight()) / 2), IM_COL32(141, 141, 141, 255),
                        label);
            DrawnPicture p;
            p.rect = fitPicture(hx, areaY + 30, half, areaH - 30, aspect);
            // Both sides use the same zoom and pan, so they show the same part of the picture and
            // move together.
            p.window = visibleWindow(base, view.zoom, view.panX, view.panY, p.rect.w, p.rect.h);
            drawPicture(dl, side == 0 ? before : after, p);
            handleZoomPan(view.zoom, view.panX, view.panY, view, p.rect, pickBusy);
            wantCursor |= handlePick(view, p);
            if (view.guidesHook) {
                dl->PushClipRect(ImVec2(p.rect.x, p.rect.y), ImVec2(p.rect.x + p.rect.w, p.rect.y + p.rect.h), true);
                view.guidesHook(dl, ImVec2(p.rect.x, p.rect.y), ImVec2(p.rect.w, p.rect.h),
                                ImVec2(p.window.u0, p.window.v0), ImVec2(p.window.u1, p.window.v1));
                dl->PopClipRect();
            }
        }
    } else if (grade.compareMode == 2) {
        const FitRect r = fitPicture(x, areaY, W, areaH, aspect);
        DrawnPicture afterPic{r, visibleWindow(base, view.zoom, view.panX, view.panY, r.w, r.h)};
        DrawnPicture beforePic{r, visibleWindow(base, view.beforeZoom, view.beforePanX, view.beforePanY, r.w, r.h)};
        const float S = r.x + r.w * grade.splitPosition;
        // Both pictures are laid over the full rectangle and clipped at the split, so moving the
        // line uncovers one or the other without shifting either.
        dl->PushClipRect(ImVec2(r.x, r.y), ImVec2(S, r.y + r.h), true);
        drawPicture(dl, before, beforePic);
        dl->PopClipRect();
        dl->PushClipRect(ImVec2(S, r.y), ImVec2(r.x + r.w, r.y + r.h), true);
        drawPicture(dl, after, afterPic);
        dl->PopClipRect();
        dl->AddLine(ImVec2(S, r.y), ImVec2(S, r.y + r.h), IM_COL32(255, 255, 255, 220), 2);
        dl->AddCircleFilled(ImVec2(S, r.y + r.h / 2), 10, IM_COL32(255, 255, 255, 200));
        dl->AddText(ImVec2(r.x + 8, r.y + 8), IM_COL32(141, 141, 141, 180), "BEFORE");
        dl->AddText(ImVec2(S + 8, r.y + 8), IM_COL32(141, 141, 141, 180), "AFTER");
        const bool leftOfSplit = ImGui::GetIO().MousePos.x < S;
        // The halves can show different windows, so the pick is mapped through the one under the
        // mouse.
        wantCursor |= handlePick(view, leftOfSplit ? beforePic : afterPic);
        if (view.guidesHook)
            view.guidesHook(dl, ImVec2(r.x, r.y), ImVec2(r.w, r.h), ImVec2(afterPic.window.u0, afterPic.window.v0),
                            ImVec2(afterPic.window.u1, afterPic.window.v1));
        ImGui::SetCursorScreenPos(ImVec2(r.x, r.y));
        // Covers the whole picture, so the line can be dragged from anywhere on it. It comes after
        // `handlePick`, so a press that has just picked a point is already marked as held and does
        // not move the line.
        ImGui::InvisibleButton("##split", ImVec2(r.w, r.h));
        if (ImGui::IsItemActive() && !view.pickActive && !view.pickHeld)
            grade.splitPosition = std::clamp((ImGui::GetIO().MousePos.x - r.x) / r.w, 0.05f, 0.95f);
    } else {
        DrawnPicture p;
        p.rect = fitPicture(x, areaY, W, areaH, aspect);
        p.window = visibleWindow(base, view.zoom, view.panX, view.panY, p.rect.w, p.rect.h);
        drawPicture(dl, after, p);
        bool overlayTook = false;
        const ImVec2 pos(p.rect.x, p.rect.y), size(p.rect.w, p.rect.h);
        const ImVec2 uv0(p.window.u0, p.window.v0), uv1(p.window.u1, p.window.v1);
        // With the picker active neither the handles nor the overlay hook run, so its click cannot
        // also start a drag there. The guides hook still draws.
        if (view.pickActive) {
            if (view.guidesHook) view.guidesHook(dl, pos, size, uv0, uv1);
        } else if (!view.overlayDragging) {
            // The on-picture handles of the open panels, in the clip's frame when
            // the video side shows the picture through a transform.
            GradeState& handleGrade = view.gizmoGrade ? *view.gizmoGrade : grade;
            bool handlesTook = false;
            float clipT[6];
            int32_t clipW = 0, clipH = 0;
            // `clipT`, `clipW` and `clipH` are used only when the hook returns true; otherwise the
            // handles are placed from the view window and image size.
            if (view.clipTransformHook && view.clipTransformHook(pos, size, uv0, uv1, clipT, clipW, clipH))
                changed |= drawCanvasGizmos(handleGrade, dl, clipT, pos, size, clipW, clipH, handlesTook);
            else
                changed |= drawCanvasGizmosInView(handleGrade, dl, pos, size, uv0.x, uv0.y, uv1.x, uv1.y, imageW,
                                                  imageH, handlesTook);
            overlayTook = handlesTook;
            // The handles come first: the overlay hook gets its turn only when they did not take
            // the mouse. Otherwise the guides hook is called in its place.
            if (handlesTook || !view.overlayHook) {
                if (view.guidesHook) view.guidesHook(dl, pos, size, uv0, uv1);
                view.overlayDragging = false;
            } else {
                overlayTook = view.overlayHook(dl, pos, size, uv0, uv1);
                // Latches the drag, so the following frames go straight to the overlay hook and a
                // handle passed on the way cannot take it over.
                if (overlayTook && ImGui::IsMouseDown(ImGuiMouseButton_Left)) view.overlayDragging = true;
            }
        } else {
            overlayTook = view.overlayHook && view.overlayHook(dl, pos, size, uv0, uv1);
            // Checked after the hook has run, so the hook still gets the frame in which the button
            // is released.
            if (!ImGui::IsMouseDown(ImGuiMouseButton_Left)) view.overlayDragging = false;
        }
        if (!(view.guidesEnabled && grade.dist.drawingGuides)) {
            // `guideHovered` is read before the lens guides run below, so it carries the value
            // from the previous frame. While new guides are being drawn, zoom and pan are skipped
            // altogether.
            const bool busy = pickBusy || overlayTook || view.guideHovered;
            handleZoomPan(view.zoom, view.panX, view.panY, view, p.rect, busy);
        }
        if (grade.dist.showGrid) {
            // Needed because grid lines outside the visible window land outside the picture's
            // rectangle.
            dl->PushClipRect(pos, ImVec2(pos.x + size.x, pos.y + size.y), true);
            const TexWindow& w = p.window;
            for (int i = 1; i <= 9; ++i) {
                // The reverse of the picker's mapping, from picture fraction to screen, so the
                // grid moves with zoom and pan. With a window of 0.25..0.75 the line at 0.5 falls
                // in the middle, and the one at 0.1 at -0.3 of the width, where it is clipped.
                const float gx = p.rect.x + (i / 10.0f - w.u0) / (w.u1 - w.u0) * p.rect.w;
                dl->AddLine(ImVec2(gx, p.rect.y), ImVec2(gx, p.rect.y + p.rect.h), IM_COL32(255, 255, 255, 40));
            }
            for (int j = 1; j <= 6; ++j) {
                const float gy = p.rect.y + (j / 7.0f - w.v0) / (w.v1 - w.v0) * p.rect.h;
                dl->AddLine(ImVec2(p.rect.x, gy), ImVec2(p.rect.x + p.rect.w, gy), IM_COL32(255, 255, 255, 40));
            }
            dl->PopClipRect();
        }
        if (view.guidesEnabled) {
            bool wantCrosshair = false;
            changed |= drawLensGuides(view, grade.dist, dl, p.rect, p.window, imageW, imageH, wantCrosshair);
            wantCursor |= wantCrosshair;
        } else {
            // A hover left over from when the guides were on would go on blocking the left-button
            // pan and the plain wheel.
            view.guideHovered = false;
        }
        // Comes after the grid and guides so that the picker's cross lines are drawn over them.
        wantCursor |= handlePick(view, p);
        // Stores the picture as drawn in this frame; a wheel step handled above shows here only in
        // the next one.
        view.picX = p.rect.x, view.picY = p.rect.y, view.picW = p.rect.w, view.picH = p.rect.h;
        view.viewX0 = p.window.u0, view.viewY0 = p.window.v0, view.viewX1 = p.window.u1, view.viewY1 = p.window.v1;
    }
    // Called once with all requests combined. A call per picture would let the side without the
    // mouse take back the cursor that the other had just set.
    setCursor(view, wantCursor);
    if (view.zoom != 1 && grade.compareMode != 1) {
        char text[32];
        std::snprintf(text, sizeof text, "%.0f%%", view.zoom * 100);
        dl->AddText(ImVec2(x + W - 50, y + 44), IM_COL32(82, 82, 82, 255), text);
    }
    ImGui::End();
    return changed;
}
