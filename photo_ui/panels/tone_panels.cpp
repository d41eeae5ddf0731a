/*
 * Draws five panels that edit GradeState in place: white balance, exposure, RGB levels, curves and
 * zone thresholds. A panel whose header is closed returns false at once; an open one draws its
 * rows and returns whether a graded value changed in this frame. The curves panel does more than
 * the others: it uploads an edited curve to the pipeline itself, and it keeps the index of the
 * dragged point in the panel state from one frame to the next.
 */
#include "photo_ui/panels/tone_panels.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "imgui.h"
#include "photo_ui/panels/curve_eval.h"
#include "photo_ui/panels/panel_widgets.h"
#include "pipeline/pipeline.h"

namespace {

void down(float pixels) { ImGui::Dummy(ImVec2(0, pixels)); }

// An 8-pixel bar shading from `left` through grey 120 to `right`, with a
// white marker at `fraction` of its width.
void gradientBar(ImVec4 left, ImVec4 right, float fraction) {
    const float margin = panelMargin();
    const ImVec2 win = ImGui::GetWindowPos();
    const float x0 = win.x + margin, x1 = win.x + ImGui::GetWindowWidth() - margin;
    const float y0 = ImGui::GetCursorScreenPos().y, y1 = y0 + 8;
    // A rectangle shades only between its corner colours, so the grey centre needs two rectangles
    // that meet here.
    const float mid = (x0 + x1) * 0.5f;
    // The alpha passed in is ignored; both end colours get the 200 of the centre.
    auto col = [](ImVec4 c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.x, c.y, c.z, 200 / 255.0f)); };
    const ImU32 centre = IM_COL32(120, 120, 120, 200);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // The colours go clockwise from the upper left corner, so the first and last belong to the
    // left edge.
    dl->AddRectFilledMultiColor(ImVec2(x0, y0), ImVec2(mid, y1), col(left), centre, centre, col(left));
    dl->AddRectFilledMultiColor(ImVec2(mid, y0), ImVec2(x1, y1), centre, col(right), col(right), centre);
    const float mx = x0 + (x1 - x0) * fraction;
    dl->AddLine(ImVec2(mx, y0), ImVec2(mx, y1), IM_COL32(255, 255, 255, 200), 1.5f);
    dl->AddRect(ImVec2(x0, y0), ImVec2(x1, y1), IM_COL32(50, 50, 50, 255));
    // The draw list reserves no room, so this moves the layout past the 8-pixel bar and leaves 3
    // pixels below it.
    ImGui::Dummy(ImVec2(0, 11));
}

// Any channel other than 1 to 3 goes to the master curve, matching the choice of `points` in
// drawCurvesPanel.
void uploadCurve(Pipeline& pipeline, int channel, const Curve& points) {
    switch (channel) {
    case 1: pipeline.uploadCurveR(points); break;
    case 2: pipeline.uploadCurveG(points); break;
    case 3: pipeline.uploadCurveB(points); break;
    default: pipeline.uploadCurveMaster(points); break;
    }
}

// The stable sort keeps points with equal x in their order, so two points dragged onto one x do
// not trade indices at random.
void sortByX(Curve& points) {
    std::stable_sort(points.begin(), points.end(),
                     [](const CurvePoint& a, const CurvePoint& b) { return a.x < b.x; });
}

}  // namespace

bool drawWhiteBalancePanel(GradePanelState&, GradeState& grade) {
    if (!panelHeader("WHITE BALANCE", false)) return false;
    startPanelBody();
    bool changed = false;
    const float margin = panelMargin();
    const float width = ImGui::GetWindowWidth();
    // Maps -100..100 to 0..1 for the marker: a temperature of 50 gives 150 / 200 = 0.75, and 0
    // sits on the grey centre.
    gradientBar(rgb8(60, 100, 200), rgb8(220, 130, 40), (grade.temp + 100) / 200);
    // `|=` calls the row whatever `changed` already holds; a short-circuiting `||` would stop
    // drawing the rows after the first edit.
    changed |= sliderRow("TEMPERATURE", "##temp", formatFixed1(grade.temp), &grade.temp, -100, 100);
    gradientBar(rgb8(40, 160, 80), rgb8(200, 60, 170), (grade.tint + 100) / 200);
    changed |= sliderRow("TINT", "##tint", formatFixed1(grade.tint), &grade.tint, -100, 100);
    down(6);
    ImGui::SetCursorPosX(margin);
    // Read once, so label and colours agree in the frame of the click. The hint below reads the
    // flag itself and therefore appears in that same frame.
    const bool armed = grade.wbPicking;
    ImGui::PushStyleColor(ImGuiCol_Button, armed ? rgb8(255, 200, 50) : grey(38));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, armed ? rgb8(255, 220, 80) : grey(57));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, armed ? rgb8(255, 220, 80) : grey(57));
    ImGui::PushStyleColor(ImGuiCol_Text, armed ? grey(0) : grey(141));
    // Arming or cancelling the pick is not reported as a change, since no graded value moves.
    if (capsButton(armed ? "Cancel pick##wbpick" : "Pick white point##wbpick", ImVec2(width - 2 * margin, 26)))
        grade.wbPicking = !grade.wbPicking;
    ImGui::PopStyleColor(4);
    if (grade.wbPicking) {
        ImGui::SetCursorPosX(margin);
        ImGui::TextColored(grey(141), "Click the most neutral/white area in the image");
    }
    down(6);
    if (wideButton("RESET##wb")) {
        grade.temp = 0;
        grade.tint = 0;
        // A reset also ends a pick that is still waiting for its click.
        grade.wbPicking = false;
        changed = true;
    }
    panelSeparator();
    return changed;
}

bool drawExposurePanel(GradePanelState&, GradeState& grade) {
    if (!panelHeader("EXPOSURE", true)) return false;
    startPanelBody();
    bool changed = false;
    const float margin = panelMargin();
    const float width = ImGui::GetWindowWidth();
    // exposureFields hands over its fields one by one; with an empty prefix the path of an
    // animatable field is its bare key.
    exposureFields(grade, [&](const FloatField& field, float& v) { changed |= fieldRow(field, v, ""); });
    ImGui::SetCursorPosX(margin);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4, 0));
    // The 36 is two side margins of 16 and the gap of 4 between the buttons: a window of 300 gives
    // two buttons of 132.
    const float bw = (width - 36) / 2;
    auto clipButton = [&](const char* label, bool& flag, ImVec4 on) {
        ImGui::PushStyleColor(ImGuiCol_Button, flag ? on : grey(38));
        ImGui::PushStyleColor(ImGuiCol_Text, flag ? grey(0) : grey(141));
        const bool pressed = capsButton(label, ImVec2(bw, 28));
        ImGui::PopStyleColor(2);
        // The flag flips after the button is drawn and its colours are popped, so the new colours
        // show from the next frame.
        if (pressed) {
            flag = !flag;
            changed = true;
        }
    };
    clipButton("HI CLIP##exp", grade.highClip, rgb8(255, 80, 0));
    ImGui::SameLine();
    clipButton("SH CLIP##exp", grade.shadClip, rgb8(0, 136, 255));
    ImGui::PopStyleVar();
    down(6);
    if (wideButton("RESET##exp")) {
        // The reset walks the same field list as the rows above, so a field added to that list
        // gets its slider and its reset together.
        resetFloatFields(grade, exposureFields);
        grade.highClip = grade.shadClip = false;  // the reset also turns both clipping displays off
        changed = true;
    }
    panelSeparator();
    return changed;
}

bool drawLevelsPanel(GradePanelState&, GradeState& grade) {
    if (!panelHeader("RGB LEVELS", false)) return false;
    startPanelBody();
    bool changed = false;
    const float margin = panelMargin();
    const float width = ImGui::GetWindowWidth();
    // Pointers into the grade let one loop draw all three channels and still write the original
    // values.
    struct Channel {
        const char* caption;
        ImVec4 colour;
        std::array<float, 2>* lev;
        float* gamma;
    } channels[3] = {{"R  LO / HI", rgb8(220, 80, 80), &grade.levR, &grade.gammaR},
                     {"G  LO / HI", rgb8(80, 200, 80), &grade.levG, &grade.gammaG},
                     {"B  LO / HI", rgb8(80, 120, 220), &grade.levB, &grade.gammaB}};
    for (int c = 0; c < 3; ++c) {
        Channel& ch = channels[c];
        if (c > 0) down(12);
        ImGui::SetCursorPosX(margin);
        ImGui::TextColored(ch.colour, "%s", ch.caption);
        ImGui::SetCursorPosX(margin);
        ImGui::PushStyleColor(ImGuiCol_FrameBg, grey(57));
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4, 4));
        ImGui::PushItemWidth((width - 36) / 2);
        // The caption is part of the IDs; without it the three channels' sliders would share one
        // ID and respond together.
        const std::string lo = std::string("##lo") + ch.caption, hi = std::string("##hi") + ch.caption;
        changed |= ImGui::SliderFloat(lo.c_str(), &(*ch.lev)[0], 0, 255, "Lo %.0f");
        ImGui::SameLine();
        // The range is reversed on purpose, with 255 at the left end and 0 at the right. Dragging
        // to the right therefore narrows the range on both sliders: it raises Lo from 0 and lowers
        // Hi from 255.
        changed |= ImGui::SliderFloat(hi.c_str(), &(*ch.lev)[1], 255, 0, "Hi %.0f");
        ImGui::PopItemWidth();
        ImGui::PopStyleVar();
        ImGui::PopStyleColor();
        const std::string ga = std::string("##ga") + ch.caption;
        panelLabel("GAMMA", formatFixed2(*ch.gamma));
        changed |= panelSlider(ga.c_str(), ch.gamma, 0.1f, 3);
        // Pops the width that panelLabel pushed. endPanelRow is not used because it would add 12
        // pixels, and the loop already puts its own gap between channels.
        ImGui::PopItemWidth();
    }
    down(6);
    if (wideButton("RESET##lev")) {
        grade.levR = grade.levG = grade.levB = {0, 255};
        grade.gammaR = grade.gammaG = grade.gammaB = 1;
        changed = true;
    }
    panelSeparator();
    return changed;
}

bool drawCurvesPanel(GradePanelState& state, GradeState& grade, Pipeline& pipeline) {
    if (!panelHeader("CURVES", false)) return false;
    startPanelBody();
    bool changed = false;
    const float margin = panelMargin();
    const float width = ImGui::GetWindowWidth();

    // Channel tabs.
    static const char* const tabs[4] = {"ALL##ctab", "R##ctab", "G##ctab", "B##ctab"};
    const ImVec4 tabText[4] = {grey(198), rgb8(220, 80, 80), rgb8(80, 200, 80), rgb8(80, 120, 220)};
    ImGui::SetCursorPosX(margin);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(12, 4));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(2, 0));
    for (int t = 0; t < 4; ++t) {
        if (t > 0) ImGui::SameLine();
        const char* end = std::strstr(tabs[t], "##");
        // Each tab label must contain "##", since the end pointer is used without a null test.
        const std::string visible(tabs[t], end);
        // The width comes from the visible part alone plus 12 pixels on either side, so the ID
        // suffix does not widen the tab.
        const ImVec2 size(ImGui::CalcTextSize(visible.c_str()).x + 24, ImGui::GetFrameHeight());
        ImGui::PushStyleColor(ImGuiCol_Button, grey(grade.curveChannel == t ? 57 : 28));
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, grey(57));
        ImGui::PushStyleColor(ImGuiCol_Text, tabText[t]);
        if (capsButton(tabs[t], size)) {
            grade.curveChannel = t;
            // The index refers to the points of the previous channel, so it must not carry over to
            // the newly chosen curve.
            state.curveDragPoint = -1;
        }
        ImGui::PopStyleColor(3);
    }
    ImGui::PopStyleVar(3);
    down(6);

    const int channel = std::clamp(grade.curveChannel, 0, 3);
    // A reference, so the edits below go straight into the grade.
    Curve& points = channel == 1 ? grade.curveR : channel == 2 ? grade.curveG : channel == 3 ? grade.curveB : grade.curve;
    const ImU32 curveColour = channel == 1   ? IM_COL32(220, 80, 80, 220)
                              : channel == 2 ? IM_COL32(80, 200, 80, 220)
                              : channel == 3 ? IM_COL32(80, 120, 220, 220)
                                             : IM_COL32(255, 255, 255, 200);

    // The curve area.
    const float w = width - 32, h = 140;
    ImGui::SetCursorPosX(margin);
    // The invisible button claims the mouse for the area, so a drag that starts here moves a point
    // and not the window. It accepts the right button too, which removes points.
    ImGui::InvisibleButton("##curveArea", ImVec2(w, h), ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
    const ImVec2 a0 = ImGui::GetItemRectMin();
    const float x0 = a0.x, y0 = a0.y;
    const bool hovered = ImGui::IsItemHovered();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(ImVec2(x0, y0), ImVec2(x0 + w, y0 + h), IM_COL32(0, 0, 0, 255));
    for (int q = 1; q < 4; ++q) {
        dl->AddLine(ImVec2(x0 + w * q / 4, y0), ImVec2(x0 + w * q / 4, y0 + h), IM_COL32(30, 30, 30, 255));
        dl->AddLine(ImVec2(x0, y0 + h * q / 4), ImVec2(x0 + w, y0 + h * q / 4), IM_COL32(30, 30, 30, 255));
    }
    dl->AddLine(ImVec2(x0, y0 + h), ImVec2(x0 + w, y0), IM_COL32(45, 45, 45, 255));
    dl->AddRect(ImVec2(x0, y0), ImVec2(x0 + w, y0 + h), IM_COL32(57, 57, 57, 255));
    std::vector<ImVec2> line;
    // One vertex per pixel column: with w = 268, column 134 samples the curve at 127.5. Screen y
    // grows downwards, so an output of 255 lies on the top edge and 0 on the bottom edge.
    const int steps = static_cast<int>(w);
    line.reserve(steps + 1);
    for (int i = 0; i <= steps; ++i)
        line.emplace_back(x0 + i, y0 + (1 - evalCurve(points, i / w * 255) / 255) * h);
    dl->AddPolyline(line.data(), static_cast<int>(line.size()), curveColour, 0, 1.5f);
    for (const CurvePoint& p : points) {
        const ImVec2 c(x0 + p.x / 255 * w, y0 + (1 - p.y / 255) * h);
        dl->AddCircleFilled(c, 4, IM_COL32(255, 255, 255, 255));
        dl->AddCircle(c, 4, IM_COL32(0, 0, 0, 200));
    }

    const ImVec2 mouse = ImGui::GetIO().MousePos;
    // The inverse of the drawing above: a quarter of the way across and 35 pixels down gives x
    // 63.75 and y 191.25. Clamping holds a drag that leaves the area at 0 or 255.
    auto toCurve = [&](ImVec2 m) {
        return CurvePoint{std::clamp((m.x - x0) / w, 0.0f, 1.0f) * 255, std::clamp(1 - (m.y - y0) / h, 0.0f, 1.0f) * 255};
    };
    // Measured in pixels, not curve units, so the reach of the mouse is the same in both
    // directions although the area is not square.
    auto distanceTo = [&](const CurvePoint& p) {
        const float dx = x0 + p.x / 255 * w - mouse.x, dy = y0 + (1 - p.y / 255) * h - mouse.y;
        return std::sqrt(dx * dx + dy * dy);
    };
    // When several points lie within 10 pixels, the last in the list wins, not the nearest.
    int under = -1;
    if (hovered)
        for (size_t i = 0; i < points.size(); ++i)
            if (distanceTo(points[i]) < 10) under = static_cast<int>(i);

    // Last frame's hover is remembered so that the default cursor is put back once, as the mouse
    // leaves; doing so in every frame outside would override cursors set elsewhere.
    static bool wasHovered = false;
    if (hovered) {
        if (under < 0 && state.curveDragPoint < 0) {
            if (state.pickCursor) {
                ImGui::SetMouseCursor(ImGuiMouseCursor_None);
                SDL_SetCursor(state.pickCursor);
            } else {
                ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNESW);
            }
        } else {
            ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeAll);
        }
    } else if (wasHovered && state.pickCursor) {
        SDL_SetCursor(SDL_GetDefaultCursor());
    }
    wasHovered = hovered;

    if (hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
        // A click on free space adds a point but starts no drag: the sort may have moved the new
        // point away from the end, so its index is not known here. The next press on it picks it
        // up.
        state.curveDragPoint = -1;
        if (under >= 0) {
            state.curveDragPoint = under;
        } else {
            points.push_back(toCurve(mouse));
            sortByX(points);
            uploadCurve(pipeline, channel, points);
            changed = true;
        }
    } else if (ImGui::IsMouseDown(ImGuiMouseButton_Left) && state.curveDragPoint >= 0 &&
               state.curveDragPoint < static_cast<int>(points.size())) {
        // Hover is not required here, so a drag goes on after the mouse has left the area.
        const CurvePoint moved = toCurve(mouse);
        CurvePoint& p = points[state.curveDragPoint];
        // Sorting and uploading are skipped while the button is held without movement.
        if (moved.x != p.x || moved.y != p.y) {
            p = moved;
            sortByX(points);
            uploadCurve(pipeline, channel, points);
            changed = true;
        }
    }
    // Tested without regard to hover, so releasing the button outside the area ends the drag too.
    if (!ImGui::IsMouseDown(ImGuiMouseButton_Left)) state.curveDragPoint = -1;
    if (hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Right)) {
        // The first and last points cannot be removed: of four points only 1 and 2 are tested.
        // Writing `i + 1 < size` also holds for an empty list, where `size - 1` would wrap to a
        // huge number. The loop stops after one erase, so one click removes at most one point.
        for (size_t i = 1; i + 1 < points.size(); ++i) {
            if (distanceTo(points[i]) < 8) {
                points.erase(points.begin() + static_cast<long>(i));
                uploadCurve(pipeline, channel, points);
                changed = true;
                break;
            }
        }
    }

    down(4);
    ImGui::SetCursorPosX(margin);
    ImGui::PushStyleColor(ImGuiCol_Button, grey(38));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, grey(57));
    ImGui::PushStyleColor(ImGuiCol_Text, grey(198));
    if (capsButton("Reset curve##c", ImVec2(width - 2 * margin, 28))) {
        // Resets only the channel on show; the other three curves stay as they are.
        points = defaultCurve();
        uploadCurve(pipeline, channel, points);
        changed = true;
    }
    ImGui::PopStyleColor(3);
    panelSeparator();
    return changed;
}

bool drawZoneThresholdsPanel(GradePanelState&, GradeState& grade) {
    if (!panelHeader("ZONE THRESHOLDS", false)) return false;
    startPanelBody();
    bool changed = false;
    // The slider moves in fractions while the text cuts them off, so 84.7 is stored but shown as
    // 84.
    changed |= sliderRow("SHADOWS", "##shT", formatInt(grade.shadThresh), &grade.shadThresh, 0, 200);
    changed |= sliderRow("HIGHLIGHTS", "##hiT", formatInt(grade.highThresh), &grade.highThresh, 55, 255);
    changed |= sliderRow("FEATHER", "##feat", formatInt(grade.feather), &grade.feather, 0, 60);
    down(6);
    if (wideButton("RESET##zones")) {
        // The defaults split 0..255 into three equal zones of 85.
        grade.shadThresh = 85;
        grade.highThresh = 170;
        grade.feather = 15;
        changed = true;
    }
    panelSeparator();
    return changed;
}
