// The scope panels: the docked strip and the floating scope windows, their
// headers with the kind buttons and dock controls, when a new image is asked
// of the scope worker, how finished images come back as textures with their
// labels, and zoom, pan and scrollbars on the image.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include <glad/gl.h>

#include "app/app.h"
#include "imgui.h"
#include "photo_ui/scopes/scope_render.h"
#include "pipeline/gl_texture.h"

namespace {

// The header and strip are taken off the panel's height to get the image area. The scrollbars are
// not: they lie over the image's right and bottom edges.
constexpr float kHeaderHeight = 36, kStripHeight = 24, kScrollbarSize = 10;

ImU32 grey(int level, float alpha = 1) { return IM_COL32(level, level, level, static_cast<int>(alpha * 255 + 0.5f)); }
ImVec4 greyVec(int level, float alpha = 1) { return ImGui::ColorConvertU32ToFloat4(grey(level, alpha)); }

// At zoom z the visible range is 1/z of the axis, so its centre can move at most 0.5 - 0.5/z from
// the middle. Zoom 4 allows 0.375 either way, which just reaches the end of the axis; zoom 1
// forces both pans to 0.
void clampPans(ScopePanel& p) {
    const float limit = 0.5f - 0.5f / std::max(1.0f, p.zoom);
    p.panX = std::clamp(p.panX, -limit, limit);
    p.panY = std::clamp(p.panY, -limit, limit);
}

// The pan that keeps `value` (0..1 along an axis) under the pointer at
// `fraction` of the visible range after zooming to `zoom`.
float panKeeping(float value, float fraction, float zoom) {
    // A pan is the offset of the visible range's centre from 0.5. Value 0.5 at fraction 0.25 and
    // zoom 2 gives a span of 0.5, a lower edge of 0.375, a centre of 0.625 and so a pan of 0.125.
    // The result can lie past the limit, so callers run clampPans afterwards.
    const float span = 1 / zoom;
    return value - fraction * span + span / 2 - 0.5f;
}

// A header button: label width plus 16, 24 high, bordered, drawn pressed when `pressed`.
bool headerButton(const char* label, ImVec2 at, bool pressed) {
    ImGui::SetCursorScreenPos(at);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(8, 3));
    ImGui::PushStyleColor(ImGuiCol_Border, greyVec(57));
    ImGui::PushStyleColor(ImGuiCol_Button, pressed ? greyVec(57) : ImVec4(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, greyVec(57));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, greyVec(82));
    ImGui::PushStyleColor(ImGuiCol_Text, greyVec(pressed ? 244 : 141));
    const bool clicked = ImGui::Button(label, ImVec2(ImGui::CalcTextSize(label).x + 16, 24));
    // These counts must match the five colours and two style variables pushed above, or the styles
    // leak into whatever is drawn next.
    ImGui::PopStyleColor(5);
    ImGui::PopStyleVar(2);
    return clicked;
}

// headerRightEnd uses this to test the fit before it draws, so it must stay the same formula as
// the width inside headerButton.
float headerButtonWidth(const char* label) { return ImGui::CalcTextSize(label).x + 16; }

struct LegendRow {
    ImU32 swatch;
    const char* text;
};
// The bands run from the brightest down and share their limits, so together they cover 0 to 100%
// without a gap.
const LegendRow kLegend[7] = {
    {IM_COL32(220, 0, 0, 255), "Clipped   85-100%"},  {IM_COL32(220, 120, 0, 255), "Near Clip  70-85%"},
    {IM_COL32(180, 180, 0, 255), "High Mids  55-70%"}, {IM_COL32(0, 140, 0, 255), "Good       38-55%"},
    {IM_COL32(30, 30, 30, 255), "Low Mids   12-38%"},  {IM_COL32(75, 0, 130, 255), "Underexp    4-12%"},
    {IM_COL32(0, 0, 160, 255), "Crushed     0-4%"},
};

void drawLegend(const ScopePanel& panel, float right, float headerBottom) {
    char name[32];
    // The panel's id in the name gives each panel a legend window of its own when several show one
    // at once.
    std::snprintf(name, sizeof name, "##fcInfo%d", panel.id);
    // 192 is the window's width of 186 plus a gap of 6 to the panel's right edge. The height of 0
    // below lets ImGui fit the window to its rows.
    ImGui::SetNextWindowPos(ImVec2(right - 192, headerBottom + 6));
    ImGui::SetNextWindowSize(ImVec2(186, 0));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImGui::ColorConvertU32ToFloat4(IM_COL32(18, 18, 18, 240)));
    ImGui::PushStyleColor(ImGuiCol_Border, greyVec(82));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(12, 10));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6, 6));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                   ImGuiWindowFlags_NoNav;
    if (ImGui::Begin(name, nullptr, flags)) {
        ImGui::TextColored(greyVec(141), "FALSE COLOR LEGEND");
        ImGui::Separator();
        for (const LegendRow& row : kLegend) {
            const ImVec2 at = ImGui::GetCursorScreenPos();
            ImGui::GetWindowDrawList()->AddRectFilled(at, ImVec2(at.x + 14, at.y + 12), row.swatch);
            ImGui::Dummy(ImVec2(14, 12));
            ImGui::SameLine(0, 20);
            ImGui::TextColored(greyVec(198), "%s", row.text);
        }
    }
    // ImGui wants End for each Begin, also when Begin returned false, so this stays outside the
    // if.
    ImGui::End();
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor(2);
}

// The area under the header where the scope image is drawn, in screen points.
struct ScopeArea {
    float x, y, w, h;
};

// Header: the kind buttons from the left; the x where they end.
float kindButtons(App& app, ScopePanel& panel, ImDrawList* draw, float x, float y, float w, bool docked) {
    static const struct {
        const char* label;
        int kind;
    } kKindButtons[6] = {{"LUMA", kScopeLumaWaveform},   {"RGB", kScopeRgbWaveform},
                         {"PARADE", kScopeRgbParade},    {"VECTOR", kScopeVectorscope},
                         {"HISTOGRAM", kScopeHistogram}, {"FALSE COLOR", kScopeFalseColor}};
    const float padding = w < 620 ? 14 : 28;
    float buttonX = x;
    ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, greyVec(57));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, greyVec(57));
    for (const auto& b : kKindButtons) {
        const bool current = panel.kind == b.kind;
        const float bw = ImGui::CalcTextSize(b.label).x + padding;
        ImGui::SetCursorScreenPos(ImVec2(buttonX, y));
        ImGui::PushStyleColor(ImGuiCol_Text, greyVec(current ? 244 : 141));
        if (ImGui::Button(b.label, ImVec2(bw, kHeaderHeight))) {
            // The zoom and pans carry over to the new kind; only the image has to be made again.
            if (!current) panel.kind = b.kind, panel.dirty = true;
            // A click on the current kind counts too, so any kind button unfolds a collapsed
            // strip.
            if (docked) app.dockedScopesCollapsed = false;
        }
        ImGui::PopStyleColor();
        if (current) draw->AddLine(ImVec2(buttonX, y + 34), ImVec2(buttonX + bw, y + 34), IM_COL32_WHITE, 2);
        buttonX += bw;
    }
    ImGui::PopStyleColor(3);
    return buttonX;
}

// Header, right end: collapse (docked), DETACH or DOCK, INFO (false colour).
void headerRightEnd(App& app, ScopePanel& panel, ImDrawList* draw, float x, float y, float w, float kindsEnd,
                    bool docked) {
    // `right` is the free edge and moves left as buttons are placed. A button that would run into
    // the kind buttons is left out, so a narrow panel loses INFO or DETACH instead of overlapping
    // them. With `right` at 656 and a button 60 wide, the dock button appears only while kindsEnd
    // is at most 592.
    float right = x + w - 8;
    if (docked) {
        const ImVec2 at(right - 30, y + 6);
        ImGui::SetCursorScreenPos(at);
        if (ImGui::InvisibleButton("##collapse", ImVec2(30, 24)))
            app.dockedScopesCollapsed = !app.dockedScopesCollapsed;
        const bool hovered = ImGui::IsItemHovered();
        const ImU32 colour = hovered ? IM_COL32_WHITE : grey(170);
        const float cx = at.x + 15, cy = at.y + 12;
        if (app.dockedScopesCollapsed)
            draw->AddTriangleFilled(ImVec2(cx - 5, cy + 3), ImVec2(cx + 5, cy + 3), ImVec2(cx, cy - 3), colour);
        else
            draw->AddTriangleFilled(ImVec2(cx - 5, cy - 3), ImVec2(cx + 5, cy - 3), ImVec2(cx, cy + 3), colour);
        if (hovered)
            ImGui::SetTooltip(app.dockedScopesCollapsed ? "Show the scopes"
                                                        : "Collapse the scopes (more room for the picture)");
        right -= 36;
    }
    const char* dockLabel = docked ? "DETACH" : "DOCK";
    if (right - headerButtonWidth(dockLabel) >= kindsEnd + 4) {
        const float bw = headerButtonWidth(dockLabel);
        if (headerButton(dockLabel, ImVec2(right - bw, y + 6), false)) {
            if (docked) {
                // addFloatingScope pushes onto scopePanels, which can move the panels in memory
                // while `panel` is still being drawn. The call therefore goes through post, and
                // the lambda takes the kind by value instead of holding the panel's reference.
                const int kind = panel.kind;
                app.post([&app, kind] { app.addFloatingScope(kind); });
            } else {
                // Docking hands the kind and the view to the first panel and merely clears `open`
                // here. The floating panel must outlive the rest of its own drawing;
                // drawFloatingScopes erases it after its drawing loop.
                ScopePanel& target = app.scopePanels.front();
                target.kind = panel.kind;
                target.zoom = panel.zoom, target.panX = panel.panX, target.panY = panel.panY;
                target.heightZoom = panel.heightZoom;
                target.dirty = true;
                app.showDockedScopes = true;
                app.dockedScopesCollapsed = false;
                panel.open = false;
            }
        }
        if (ImGui::IsItemHovered()) {
            // Without platform windows a floating scope cannot leave the program window.
            if (!docked) ImGui::SetTooltip("Return this scope to the docked panel");
            else if (app.viewportsEnabled)
                ImGui::SetTooltip("Open this scope in a floating window\n(drag it anywhere, even to another monitor)");
            else ImGui::SetTooltip("Open this scope in a floating window\n(drag it anywhere)");
        }
        right -= bw + 6;
    }
    if (panel.kind == kScopeFalseColor && right - headerButtonWidth("INFO") >= kindsEnd) {
        if (headerButton("INFO", ImVec2(right - headerButtonWidth("INFO"), y + 6), panel.showLegend))
            panel.showLegend = !panel.showLegend;
    }
}

// Asks for a new image when anything that changes it changed.
void askForImage(App& app, ScopePanel& panel, const ScopeArea& area) {
    // The area is in points and the image in pixels: 560 points at a dpiScale of 2 ask for 1120
    // pixels. The lower bound of 1 keeps a tiny area from asking for an empty image.
    const int outW = std::max(1, static_cast<int>(area.w * app.dpiScale));
    const int outH = std::max(1, static_cast<int>(area.h * app.dpiScale));
    const float view[4] = {panel.zoom, panel.panX, panel.panY, panel.heightZoom};
    // The comparison is with what was last posted, not with what has come back, so one change
    // posts one job and the frames drawn while waiting for it post none.
    if (panel.dirty || outW != panel.postedWidth || outH != panel.postedHeight || panel.kind != panel.postedKind ||
        !std::equal(view, view + 4, panel.postedView)) {
        ScopeJob job;
        job.id = panel.id;
        // Serials count up per panel. collectScopeResults uses them to ignore an image older than
        // the one shown, and scopesAwaitingImages to see whether one is still due.
        job.serial = ++panel.serial;
        job.kind = panel.kind;
        std::copy(view, view + 4, job.view);
        // These grade values are not part of the test above, so a change in them alone posts no
        // job until something sets `dirty`, as markScopesDirty does.
        job.zones[0] = app.grade.shadThresh, job.zones[1] = app.grade.highThresh, job.zones[2] = app.grade.feather;
        job.width = outW;
        job.height = outH;
        job.scale = app.dpiScale;
        job.pixels = app.scopePicture;
        job.srcWidth = app.scopePictureWidth;
        job.srcHeight = app.scopePictureHeight;
        app.scopeWorker.post(std::move(job));
        panel.dirty = false;
        panel.postedWidth = outW, panel.postedHeight = outH, panel.postedKind = panel.kind;
        std::copy(view, view + 4, panel.postedView);
    }
}

// The axis labels that came with the image, over it.
void drawAxisLabels(App& app, const ScopePanel& panel, ImDrawList* draw, const ScopeArea& area) {
    const ImVec2 areaMin(area.x, area.y), areaMax(area.x + area.w, area.y + area.h);
    ImFont* font = app.monoFont ? app.monoFont : ImGui::GetFont();
    const float fontSize = ImGui::GetFontSize();
    draw->PushClipRect(areaMin, areaMax, true);
    for (const ScopeLabel& label : panel.axisLabels) {
        const ImVec2 textSize = font->CalcTextSizeA(fontSize, FLT_MAX, 0, label.text.c_str());
        // Label positions are in pixels of the image they came with. With an image 1120 wide in an
        // area of 560 points, a label at 92 is drawn 46 points in. Scaling this way also keeps
        // labels on their image while a resized panel waits for a new one. The caller has checked
        // that the texture size is not 0.
        float lx = area.x + label.x * area.w / panel.texWidth;
        // Alignment 1 ends the text at the position, 2 centres it there, and other values start it
        // there.
        if (label.align == 1) lx -= textSize.x;
        else if (label.align == 2) lx -= textSize.x / 2;
        float ly = area.y + label.y * area.h / panel.texHeight - textSize.y / 2;
        // Labels at the very top or bottom are pushed inside by 1 point. The inner max keeps the
        // upper bound from falling below the lower one when the text is taller than the area,
        // which std::clamp does not allow.
        ly = std::clamp(ly, area.y + 1, std::max(area.y + 1, area.y + area.h - 1 - textSize.y));
        draw->AddText(font, fontSize, ImVec2(lx + 1, ly + 1), IM_COL32(0, 0, 0, 199), label.text.c_str());
        draw->AddText(font, fontSize, ImVec2(lx, ly), label.colour, label.text.c_str());
    }
    draw->PopClipRect();
}

// Scrollbars, only while zoomed.
void scrollbars(ScopePanel& panel, ImDrawList* draw, const ScopeArea& area, bool hovered) {
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    // Both bars stop short of the bottom right corner, so a click there belongs to neither and the
    // two tests below cannot both hold.
    const ImVec2 vMin(area.x + area.w - kScrollbarSize, area.y),
        vMax(area.x + area.w, area.y + area.h - kScrollbarSize);
    const ImVec2 hMin(area.x, area.y + area.h - kScrollbarSize),
        hMax(area.x + area.w - kScrollbarSize, area.y + area.h);
    const auto inside = [&](ImVec2 a, ImVec2 b) {
        return mouse.x >= a.x && mouse.x < b.x && mouse.y >= a.y && mouse.y < b.y;
    };
    const bool zoomed = panel.zoom > 1.001f;
    // A reset of the zoom in mid-drag must end the drag, or it would resume from an old start when
    // the panel is zoomed again.
    if (!zoomed) panel.scrollDrag = 0;
    if (zoomed) {
        const float vLen = vMax.y - vMin.y, hLen = hMax.x - hMin.x;
        if (hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
            if (inside(vMin, vMax)) {
                // Positive panY looks higher up the scale while screen y grows downwards, hence
                // the minus: panY 0.25 puts the thumb's middle a quarter of the way down the bar.
                const float thumbMid = vMin.y + (0.5f - panel.panY) * vLen;
                // A press on the thumb leaves the pan alone, so the image does not jump. A press
                // on the track beside it first centres the thumb on the pointer, and the drag then
                // goes on from there.
                if (std::fabs(mouse.y - thumbMid) > vLen / panel.zoom / 2)
                    panel.panY = 0.5f - (mouse.y - vMin.y) / vLen;
                // Clamping comes before the pan is stored as the drag's start; otherwise a press
                // near the end of the track would start from a pan that cannot be reached.
                clampPans(panel);
                panel.scrollDrag = 1, panel.dragStart = mouse.y, panel.dragStartPan = panel.panY;
            } else if (inside(hMin, hMax)) {
                const float thumbMid = hMin.x + (panel.panX + 0.5f) * hLen;
                if (std::fabs(mouse.x - thumbMid) > hLen / panel.zoom / 2)
                    panel.panX = (mouse.x - hMin.x) / hLen - 0.5f;
                clampPans(panel);
                panel.scrollDrag = 2, panel.dragStart = mouse.x, panel.dragStartPan = panel.panX;
            }
        }
        // The test is on the button, not on hovering, so a drag goes on when the pointer slips off
        // the bar.
        if (panel.scrollDrag != 0 && !ImGui::IsMouseDown(ImGuiMouseButton_Left)) panel.scrollDrag = 0;
        // The pan is worked out from the drag's start, not added up from frame to frame. Overshoot
        // past the end is clamped but not remembered, so the thumb meets the pointer again on the
        // way back.
        if (panel.scrollDrag == 1) panel.panY = panel.dragStartPan - (mouse.y - panel.dragStart) / vLen;
        if (panel.scrollDrag == 2) panel.panX = panel.dragStartPan + (mouse.x - panel.dragStart) / hLen;
        clampPans(panel);

        const auto bar = [&](ImVec2 a, ImVec2 b, bool vertical, int dragId) {
            draw->AddRectFilled(a, b, grey(20, 0.86f));
            const float len = vertical ? b.y - a.y : b.x - a.x;
            const float mid = vertical ? (0.5f - panel.panY) * len : (panel.panX + 0.5f) * len;
            const float half = len / panel.zoom / 2;
            const ImVec2 t0 = vertical ? ImVec2(a.x, a.y + mid - half) : ImVec2(a.x + mid - half, a.y);
            const ImVec2 t1 = vertical ? ImVec2(b.x, a.y + mid + half) : ImVec2(a.x + mid + half, b.y);
            const bool lit = panel.scrollDrag == dragId ||
                             (mouse.x >= t0.x && mouse.x < t1.x && mouse.y >= t0.y && mouse.y < t1.y);
            draw->AddRectFilled(t0, t1, lit ? grey(200, 0.9f) : grey(120, 0.78f));
        };
        bar(vMin, vMax, true, 1);
        bar(hMin, hMax, false, 2);
    }
}

// Waveforms and the vectorscope: the wheel zooms about the pointer, a drag pans.
void zoomAndPanWaveform(ScopePanel& panel, const ScopeArea& area, bool hovered, bool imageActive, float dpiScale) {
    const ImGuiIO& io = ImGui::GetIO();
    const ImVec2 mouse = io.MousePos;
    const float wheel = io.MouseWheel;
    if (hovered && wheel != 0) {
        // Each wheel step multiplies the zoom, so a step in and a step out cancel: 1, 1.18, 1.39
        // and back, within 1 to 40.
        const float zoom = std::clamp(panel.zoom * std::pow(1.18f, wheel), 1.0f, 40.0f);
        if (zoom <= 1.001f) {
            panel.resetView();
        } else if (panel.kind == kScopeVectorscope) {
            // The chroma point under the pointer keeps its place about the area's centre.
            const float diameter = 2 * (std::min(area.w, area.h) / 2 - 6 / dpiScale);
            const float dx = mouse.x - (area.x + area.w / 2), dy = mouse.y - (area.y + area.h / 2);
            // The chroma under the pointer sits at pan + d / zoom, with d the distance from the
            // centre in diameters. Keeping that equal gives this difference: a quarter diameter to
            // the right, going from zoom 1 to 2, adds 0.25 * (1 - 0.5) = 0.125. The y line
            // subtracts because screen y runs downwards.
            panel.panX += dx / diameter * (1 / panel.zoom - 1 / zoom);
            panel.panY -= dy / diameter * (1 / panel.zoom - 1 / zoom);
            panel.zoom = zoom;
        } else {
            // The plot is counted from 46 points inside the left edge, and a pointer left of that
            // acts as if on the plot's first column. The drag code below takes off the same 46.
            float fx = std::clamp((mouse.x - (area.x + 46)) / std::max(1.0f, area.w - 46), 0.0f, 1.0f);
            // The parade has three plots side by side with one shared view, so the fraction is
            // taken within the third under the pointer: 0.5 becomes 1.5 and then 0.5, the middle
            // of the second plot.
            if (panel.kind == kScopeRgbParade) fx = 3 * fx - std::floor(3 * fx);
            const float fy = std::clamp((mouse.y - area.y) / area.h, 0.0f, 1.0f);
            // The ranges must be read with the old zoom and pans, so this comes before the new
            // zoom is stored.
            const float viewNow[4] = {panel.zoom, panel.panX, panel.panY, panel.heightZoom};
            const ScopeRange rx = scopeViewRangeX(viewNow), ry = scopeViewRangeY(viewNow);
            const float valueX = rx.lo + fx * (rx.hi - rx.lo);
            const float level = ry.hi - fy * (ry.hi - ry.lo);  // the top shows the highest level
            panel.zoom = zoom;
            panel.panX = panKeeping(valueX, fx, zoom);
            panel.panY = panKeeping(level, 1 - fy, zoom);
        }
        clampPans(panel);
    }
    // The scrollbars lie on top of the image button, so without the scrollDrag test a drag on a
    // bar would also pan the image, the opposite way.
    if (imageActive && panel.scrollDrag == 0 && panel.zoom > 1.001f &&
        ImGui::IsMouseDragging(ImGuiMouseButton_Left, 2)) {
        // Dividing by the plot's width and the zoom makes the image follow the pointer. At zoom 4,
        // dragging across half the plot moves the pan by 0.5 / 4 = 0.125.
        float reference = panel.kind == kScopeVectorscope ? area.w : area.w - 46;
        if (panel.kind == kScopeRgbParade) reference /= 3;
        panel.panX -= io.MouseDelta.x / std::max(1.0f, reference) / panel.zoom;
        panel.panY += io.MouseDelta.y / area.h / panel.zoom;
        clampPans(panel);
    }
}

// Bottom strip: RESET ZOOM and the view's text.
void bottomStrip(ScopePanel& panel, ImDrawList* draw, const ScopeArea& area) {
    // This picks only the colours. The button works at 1:1 as well, where it can still reset a
    // height zoom left over from the histogram.
    const bool zoomedNow = panel.zoom > 1.001f;
    ImGui::SetCursorScreenPos(ImVec2(area.x + 4, area.y + area.h + 3));
    ImGui::PushStyleColor(ImGuiCol_Button, greyVec(zoomedNow ? 57 : 22));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, greyVec(82));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, greyVec(82));
    ImGui::PushStyleColor(ImGuiCol_Text, greyVec(zoomedNow ? 244 : 90));
    if (ImGui::Button("RESET ZOOM", ImVec2(90, 18))) panel.resetView();
    ImGui::PopStyleColor(4);
    const float textY = area.y + area.h + 3 + (18 - ImGui::GetFontSize()) / 2;
    draw->AddText(ImVec2(area.x + 4 + 90 + 8, textY), grey(120), scopeStripText(panel).c_str());
}

// The histogram and false colour: the wheel zooms (Ctrl / Shift: the
// histogram's height), a drag pans, a double click resets.
void zoomAndPanFlat(ScopePanel& panel, ImDrawList* draw, const ScopeArea& area, bool hovered, bool imageActive) {
    const ImGuiIO& io = ImGui::GetIO();
    const ImVec2 mouse = io.MousePos;
    const float wheel = io.MouseWheel;
    const bool histogram = panel.kind == kScopeHistogram;
    if (hovered && wheel != 0) {
        if (histogram && (io.KeyCtrl || io.KeyShift)) {
            panel.heightZoom = std::clamp(panel.heightZoom * std::pow(1.25f, wheel), 1.0f, 200.0f);
        } else {
            const float zoom = std::clamp(panel.zoom * std::pow(1.18f, wheel), 1.0f, histogram ? 32.0f : 40.0f);
            if (zoom <= 1.001f) {
                // The height zoom is kept here, unlike in resetView: zooming the tones out fully
                // leaves the histogram's height as it was set. A double click resets both.
                panel.zoom = 1, panel.panX = 0, panel.panY = 0;
            } else {
                // The histogram's plot lies 12 points inside the area on either side.
                const float inset = histogram ? 12 : 0;
                const float fx =
                    std::clamp((mouse.x - area.x - inset) / std::max(1.0f, area.w - 2 * inset), 0.0f, 1.0f);
                const float fy = std::clamp((mouse.y - area.y) / area.h, 0.0f, 1.0f);
                const float viewNow[4] = {panel.zoom, panel.panX, panel.panY, panel.heightZoom};
                const ScopeRange rx = scopeViewRangeX(viewNow), ry = scopeViewRangeY(viewNow);
                // No turning over here, unlike for the waveforms: the vertical position counts
                // downwards from the top, which is also why the drag below subtracts the y
                // movement.
                const float valueX = rx.lo + fx * (rx.hi - rx.lo), valueY = ry.lo + fy * (ry.hi - ry.lo);
                panel.zoom = zoom;
                panel.panX = panKeeping(valueX, fx, zoom);
                if (!histogram) panel.panY = panKeeping(valueY, fy, zoom);
            }
        }
    }
    if (imageActive && panel.zoom > 1.001f && ImGui::IsMouseDragging(ImGuiMouseButton_Left, 2)) {
        panel.panX -= io.MouseDelta.x / area.w / panel.zoom;
        if (!histogram) panel.panY -= io.MouseDelta.y / area.h / panel.zoom;
    }
    // IsItemHovered means the last item submitted, which is the image's invisible button in
    // drawScopePanel. An item added between that button and this call would take its place.
    if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) panel.resetView();
    clampPans(panel);
    // The histogram has no vertical pan, so one left by another kind is dropped before it can
    // reach the next job.
    if (histogram) panel.panY = 0;
    if (ImGui::IsItemHovered() && !ImGui::IsMouseDown(ImGuiMouseButton_Left) && wheel == 0)
        ImGui::SetTooltip(histogram
                              ? "Wheel: zoom the tones (Ctrl / Shift + wheel: height), drag: pan, double-click: reset"
                              : "Wheel: zoom, drag: pan, double-click: reset");
    // A raised height alone also brings up the text, so the hint on how to reset is there for
    // either zoom.
    if (panel.zoom > 1.001f || panel.heightZoom > 1.001f) {
        char text[64];
        std::snprintf(text, sizeof text, "%.1fx  (double-click: reset)", static_cast<double>(panel.zoom));
        draw->AddText(ImVec2(area.x + 8, area.y + 4), grey(150, 0.86f), text);
    }
}

}  // namespace

const char* scopeKindName(int kind) {
    switch (kind) {
    case kScopeHistogram: return "Histogram";
    case kScopeLumaWaveform: return "Luma Waveform";
    case kScopeRgbWaveform: return "RGB Waveform";
    case kScopeRgbParade: return "RGB Parade";
    case kScopeVectorscope: return "Vectorscope";
    case kScopeFalseColor: return "False Color";
    default: return "Scope";
    }
}

const char* scopePanelMessage(bool hasScopePicture, bool pictureLoaded, float areaWidth, float areaHeight) {
    // drawScopePanel stops when it gets a message, so this is also what keeps an empty or negative
    // area away from the job and from the divisions by the area's size further on.
    if (hasScopePicture && areaWidth >= 8 && areaHeight >= 8) return nullptr;
    return pictureLoaded ? "Waiting for scope data..." : "No image loaded";
}

std::string scopeStripText(const ScopePanel& panel) {
    char text[96];
    if (panel.zoom <= 1.001f) return "1:1   scroll to zoom";
    // The waveforms have a level axis, so their text gives the visible range in percent; the
    // vectorscope plots chroma and gets a hint instead.
    if (panel.kind == kScopeVectorscope) {
        std::snprintf(text, sizeof text, "%.1fx   drag / scrollbars to pan", static_cast<double>(panel.zoom));
    } else {
        const float view[4] = {panel.zoom, panel.panX, panel.panY, panel.heightZoom};
        const ScopeRange r = scopeViewRangeY(view);
        std::snprintf(text, sizeof text, "%.1fx   %.1f - %.1f %%", static_cast<double>(panel.zoom),
                      static_cast<double>(r.lo * 100), static_cast<double>(r.hi * 100));
    }
    return text;
}

void App::drawScopePanel(ScopePanel& panel, ImVec2 position, ImVec2 size) {
    // The id scope lets panels reuse the same button labels. Both early returns below have to undo
    // it and the two style variables, just as the end does.
    ImGui::PushID(panel.id);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 0.0f);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const float x = position.x, y = position.y, w = size.x, h = size.y;
    const bool docked = !panel.floating;

    // Header: the kind buttons from the left, then the right end's buttons.
    draw->AddRectFilled(ImVec2(x, y), ImVec2(x + w, y + kHeaderHeight), grey(22));
    draw->AddLine(ImVec2(x, y + kHeaderHeight - 0.5f), ImVec2(x + w, y + kHeaderHeight - 0.5f), grey(57), 1);
    const float kindsEnd = kindButtons(*this, panel, draw, x, y, w, docked);
    headerRightEnd(*this, panel, draw, x, y, w, kindsEnd, docked);

    // Body.
    const bool zoomable = isWaveformKind(panel.kind) || panel.kind == kScopeVectorscope;
    const float strip = zoomable ? kStripHeight : 0;
    const ScopeArea area{x, y + kHeaderHeight, w, h - kHeaderHeight - strip};
    // The test follows the header so that its buttons remain usable for unfolding the strip.
    // Nothing is asked of the worker while collapsed, and `dirty` stays set until the panel is
    // shown again.
    if (docked && dockedScopesCollapsed) {
        ImGui::PopStyleVar(2);
        ImGui::PopID();
        return;
    }
    if (const char* message = scopePanelMessage(scopePicture != nullptr, pictureLoaded(), area.w, area.h)) {
        draw->AddText(ImVec2(x + 12, y + kHeaderHeight + 8), ImGui::GetColorU32(ImGuiCol_Text), message);
        ImGui::PopStyleVar(2);
        ImGui::PopID();
        return;
    }
    // The header has already run, so a new kind is asked for in this same frame. The wheel, drags
    // and scrollbars are handled further down, so their changes are posted in the next one.
    askForImage(*this, panel, area);

    const ImVec2 areaMin(area.x, area.y), areaMax(area.x + area.w, area.y + area.h);
    // An image of another kind is not shown while the new one is being made. One of the same kind
    // is, stretched to the area, so zooming and resizing do not blank the panel.
    const bool shown = panel.texture != 0 && panel.texKind == panel.kind;
    if (shown)
        draw->AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(panel.texture)), areaMin, areaMax);
    ImGui::SetCursorScreenPos(areaMin);
    // The button claims the mouse over the image; without it, ImGui would take a drag there as
    // moving the floating window.
    ImGui::InvisibleButton("##scopeimg", ImVec2(area.w, area.h));
    // While the button is held the area counts as hovered, even with the pointer outside it.
    const bool hovered = ImGui::IsItemHovered() || ImGui::IsItemActive();
    const bool imageActive = ImGui::IsItemActive();
    if (shown && panel.texWidth > 0 && panel.texHeight > 0) drawAxisLabels(*this, panel, draw, area);

    if (zoomable) {
        // The scrollbars go first because they set scrollDrag, which zoomAndPanWaveform reads to
        // leave a drag on a bar alone.
        scrollbars(panel, draw, area, hovered);
        zoomAndPanWaveform(panel, area, hovered, imageActive, dpiScale);
        bottomStrip(panel, draw, area);
    } else {
        zoomAndPanFlat(panel, draw, area, hovered, imageActive);
    }

    if (panel.kind == kScopeFalseColor && panel.showLegend) drawLegend(panel, x + w, y + kHeaderHeight);
    ImGui::PopStyleVar(2);
    ImGui::PopID();
}

// Works in two passes, drawing all the floating panels and then erasing the closed ones, because
// an erase during drawing would shift the panels and leave references to the wrong one. Index 0 is
// the docked strip and is skipped by both.
void App::drawFloatingScopes() {
    for (size_t i = 1; i < scopePanels.size(); ++i) {
        ScopePanel& panel = scopePanels[i];
        if (!panel.placed) {
            ImGui::SetNextWindowPos(ImVec2(panel.placementX, panel.placementY));
            ImGui::SetNextWindowSize(ImVec2(560, 340));
            panel.placed = true;
        }
        ImGui::SetNextWindowSizeConstraints(ImVec2(260, 160), ImVec2(FLT_MAX, FLT_MAX));
        char title[64];
        // ImGui takes the window's identity from the part after ###, so the title can follow the
        // kind without the window losing its place and size.
        std::snprintf(title, sizeof title, "%s###scope%d", scopeKindName(panel.kind), panel.id);
        ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0, 0, 0, 1));
        ImGui::PushStyleColor(ImGuiCol_TitleBg, greyVec(38));
        ImGui::PushStyleColor(ImGuiCol_TitleBgActive, greyVec(57));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.0f);
        bool open = true;
        const ImGuiWindowFlags flags = ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoScrollbar |
                                       ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoSavedSettings;
        if (ImGui::Begin(title, &open, flags))
            drawScopePanel(panel, ImGui::GetCursorScreenPos(), ImGui::GetContentRegionAvail());
        ImGui::End();
        ImGui::PopStyleVar(2);
        ImGui::PopStyleColor(3);
        // The window's close button ends up in the same flag that DOCK clears, so both ways out
        // meet in the loop below.
        if (!open) panel.open = false;
    }
    // Counting down keeps the indexes still to be visited valid after an erase. With three panels
    // it visits 2 and then 1, and with none it does not start.
    for (size_t i = scopePanels.size(); i-- > 1;) {
        ScopePanel& panel = scopePanels[i];
        if (panel.open) continue;
        // A result that still arrives for this id finds no panel in collectScopeResults and is
        // ignored.
        scopeWorker.dropPending(panel.id);
        if (panel.texture) glDeleteTextures(1, &panel.texture);
        scopePanels.erase(scopePanels.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void App::addFloatingScope(int kind) {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    // Each floating panel already there shifts the new one by 28 points, so they do not cover each
    // other exactly: with two open it opens 56 points further right and down. The empty test keeps
    // the unsigned subtraction from wrapping.
    const float n = static_cast<float>(scopePanels.empty() ? 0 : scopePanels.size() - 1);
    ScopePanel panel;
    panel.id = nextScopePanelId++;
    panel.floating = true;
    panel.kind = kind;
    panel.placementX = viewport->Pos.x + 0.35f * viewport->Size.x + 28 * n;
    panel.placementY = viewport->Pos.y + 0.25f * viewport->Size.y + 28 * n;
    scopePanels.push_back(std::move(panel));
}

void App::resetScopeLayout() {
    for (size_t i = 1; i < scopePanels.size(); ++i) {
        scopeWorker.dropPending(scopePanels[i].id);
        // newProject can get here without a GL context, and then no GL call may be made.
        if (scopePanels[i].texture && glContext) glDeleteTextures(1, &scopePanels[i].texture);
    }
    // The list may be empty, and front() below needs an element, so the docked panel is made
    // first. An existing one keeps its kind and its texture.
    if (scopePanels.empty()) scopePanels.emplace_back();
    scopePanels.resize(1);
    ScopePanel& docked = scopePanels.front();
    docked.resetView();
    docked.showLegend = false;
    docked.dirty = true;
    showDockedScopes = true;
}

bool App::scopesShown() const {
    if (showDockedScopes && !dockedScopesCollapsed) return true;
    for (size_t i = 1; i < scopePanels.size(); ++i)
        if (scopePanels[i].open) return true;
    return false;
}

void App::readBackPreviewForScopes(unsigned framebuffer, int width, int height) {
    // With no scope in view the read-back is skipped and scopePicture stays older than the
    // preview, which is what the flag records.
    scopePictureBehind = !scopesShown();
    if (scopePictureBehind) return;
    // Each side is capped on its own, so the proportions can change: limits of 1000 by 600 turn
    // 4000 by 500 into 1000 by 500.
    pipeline.startReadback(framebuffer, width, height, std::min(width, readbackMaxWidth),
                           std::min(height, readbackMaxHeight));
}

void App::markScopesDirty() {
    // This only sets flags. Each panel posts its job when it is next drawn, so several calls in
    // between still cost one image.
    for (ScopePanel& panel : scopePanels) panel.dirty = true;
}

bool App::collectScopeResults() {
    bool arrived = false;
    // Without an ImGui context, or before it has a font size, the labels are laid out for a size
    // of 13.
    const float fontSize = ImGui::GetCurrentContext() && ImGui::GetFontSize() > 0 ? ImGui::GetFontSize() : 13;
    for (ScopeResult& result : scopeWorker.takeResults()) {
        for (ScopePanel& panel : scopePanels) {
            // An image older than the one shown would turn the view back, so it is dropped, as is
            // an empty one. The panel then keeps its texture, labels and shownSerial.
            if (panel.id != result.id || result.serial < panel.shownSerial || result.pixels.empty()) continue;
            uploadTexture(panel.texture, GL_RGBA8, GL_RGBA, result.width, result.height, result.pixels.data());
            panel.texWidth = result.width;
            panel.texHeight = result.height;
            panel.texKind = result.kind;
            std::copy(result.view, result.view + 4, panel.texView);
            panel.shownSerial = result.serial;
            // The labels are built from the size and view the image was made with, not the panel's
            // present ones, so they fit the image even if the user has zoomed on since. They are
            // in image pixels, hence the scaled font size.
            panel.axisLabels =
                buildScopeAxisLabels(result.kind, result.width, result.height, dpiScale, result.view, fontSize * dpiScale);
            arrived = true;
        }
    }
    return arrived;
}

bool App::scopesAwaitingImages() const {
    // A worker that is not running delivers nothing, so a panel with a job outstanding does not
    // count as waiting.
    if (!scopeWorker.running()) return false;
    for (const ScopePanel& panel : scopePanels)
        if (panel.serial > panel.shownSerial) return true;
    return false;
}
