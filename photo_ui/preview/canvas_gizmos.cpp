/*
 * Draws draggable handles over the picture and writes their moves into the GradeState. Each frame,
 * drawCanvasGizmos builds a Frame with the transforms and the mouse and passes it through the
 * groups of handles whose panels are open. A group applies a running drag, draws itself and tests
 * the mouse; the first handle hit wins, so the order of the calls sets the priority. The handle
 * being held lives in one process-wide state and is cleared once the button is up. The result
 * tells the caller that the grade was edited or a drag is running, and consumed that the mouse is
 * taken.
 */
#include "photo_ui/preview/canvas_gizmos.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "photo_ui/panels/open_popups.h"
#include "photo_ui/preview/brush_paint.h"
#include "photo_ui/preview/canvas_tool_state.h"
#include "timeline/param_path.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr ImU32 kShadow = IM_COL32(0, 0, 0, 140);
constexpr ImU32 kHot = IM_COL32(255, 200, 60, 255);
ImU32 white(int alpha) { return IM_COL32(255, 255, 255, alpha); }

// Handle identities: a group and an index within it.
enum HandleKind : int {
    kNoHandle = 0,
    kLeakGenerator,
    kVignetteCentre,
    kVignetteWidth,
    kVignetteHeight,
    kVignetteKnob,
    kFlareLight,
    kMaskPin,
    kOtherPart,
    kLinearStart,
    kLinearEnd,
    kLinearMiddle,
    // radialPart tests for its handles with a range from kRadialWidthRight to kRadialCentre, so
    // these seven must stay together and in between those two.
    kRadialWidthRight,
    kRadialWidthLeft,
    kRadialHeightBottom,
    kRadialHeightTop,
    kRadialKnob,
    kRadialFeather,
    kRadialCentre,
    // Not a real handle: it holds the rest of a press that selected something, so the same press
    // can't also start a drag on a handle lying under the mouse.
    kSelecting,
    kPlacing,
};

struct Handle {
    int kind = kNoHandle;
    // Which item of the kind is meant: the generator, vignette, light, mask or part number. Linear
    // and radial handles leave it 0 because just one part is edited at a time.
    int index = 0;
    bool operator==(const Handle&) const = default;
};

// The canvas state kept between frames.
struct CanvasState {
    Handle active;
    // Usually the handle's position minus the mouse at the press. For kLinearMiddle and kPlacing
    // it holds the mouse position itself at the press, in the output frame.
    float dragOffsetX = 0, dragOffsetY = 0;
    bool shaderMouseDragging = false;
    // The part as it was when the drag began. Drags that move, turn or scale compute from this
    // copy, so rounding and clamping don't build up from frame to frame.
    MaskPart partBackup;
    float placeStartX = 0, placeStartY = 0;  // screen point where a new gradient began
} canvas;

// The frame being drawn: the transforms, the mouse and the hover of this frame.
struct Frame {
    ImDrawList* dl = nullptr;
    // T takes the full picture (0 to 1) to the screen, and M takes the cropped output frame to the
    // screen. Gradients, vignettes, leaks and lights use M; brush bitmaps, picking and the shader
    // mouse use T.
    float M[6] = {}, Minv[6] = {}, T[6] = {}, Tinv[6] = {};
    // Output width divided by height. Horizontal offsets are multiplied by it before angles and
    // radii are computed, so both axes are in units of the output height and circles stay round.
    float aspect = 1;
    ImVec2 mouse;
    float mouseU = 0, mouseV = 0;  // the mouse in the output frame
    bool overPicture = false, clicked = false;
    Handle hovered;
    bool anyHovered = false;
    int imageW = 1, imageH = 1;
    float outputW = 1;  // output width in pixels
};

// m holds the two rows of an affine transform, with the translation in m[2] and m[5].
ImVec2 apply(const float m[6], float u, float v) { return ImVec2(m[0] * u + m[1] * v + m[2], m[3] * u + m[4] * v + m[5]); }

// Hover test of one handle in drawing order; a click starts its drag with the offset given.
bool hoverHandle(Frame& f, Handle h, ImVec2 at, float radius) {
    // Nothing new can be hovered while a handle is held or after an earlier one was hit this
    // frame. The function only records the hover; the caller checks f.clicked and starts the drag.
    if (canvas.active.kind != kNoHandle || !f.overPicture || f.anyHovered) return false;
    const float dx = f.mouse.x - at.x, dy = f.mouse.y - at.y;
    if (dx * dx + dy * dy > radius * radius) return false;
    f.anyHovered = true;
    f.hovered = h;
    return true;
}

// The held handle is tested separately because hoverHandle records no hover during a drag, and the
// mouse may run ahead of the handle.
bool isHot(const Frame& f, Handle h) { return canvas.active == h || (f.anyHovered && f.hovered == h); }

// Keeps a handle from jumping to the mouse. With the handle at 0.50 and the press at 0.49 the
// offset is 0.01, so moving the mouse to 0.60 puts the handle at 0.61.
void startDrag(Frame& f, Handle h, float u, float v) {
    canvas.active = h;
    canvas.dragOffsetX = u - f.mouseU;
    canvas.dragOffsetY = v - f.mouseV;
}

void reportValue(const std::string& path, float value) {
    // The hooks pointer can be null, which is how the photo side is recognised further down, and
    // the callback itself is optional too.
    GradeKeyHooks* hooks = *gradeKeyHooks();
    if (hooks && hooks->valueChanged) hooks->valueChanged(path, value);
}

void leakHandles(Frame& f, GradeState& grade, bool& changed) {
    LightLeak& leak = grade.effects.leak;
    for (int k = 0; k < kLeakGenerators; ++k) {
        LeakGenerator& g = leak.gen[static_cast<size_t>(k)];
        // A generator that is switched off is neither drawn nor grabbed.
        if (!g.on) continue;
        const Handle h{kLeakGenerator, k};
        const ImVec2 p = apply(f.M, g.x, g.y);
        if (hoverHandle(f, h, p, 10) && f.clicked) startDrag(f, h, g.x, g.y);
        // Also true in the frame of the press, where mouse plus offset gives the old position
        // back.
        if (canvas.active == h) {
            g.x = f.mouseU + canvas.dragOffsetX;
            g.y = f.mouseV + canvas.dragOffsetY;
            changed = true;
        }
        // Mapped again because the drag above may have moved the generator since p was computed.
        const ImVec2 q = apply(f.M, g.x, g.y);
        const ImU32 colour = isHot(f, h) ? kHot : white(210);
        f.dl->AddRectFilled(ImVec2(q.x - 8, q.y - 8), ImVec2(q.x + 8, q.y + 8), kShadow, 3);
        f.dl->AddRect(ImVec2(q.x - 8, q.y - 8), ImVec2(q.x + 8, q.y + 8), colour, 3, 0, 1.5f);
        char text[16];
        std::snprintf(text, sizeof text, "%d", k + 1);
        f.dl->AddText(ImVec2(q.x - 3, q.y - 7), colour, text);
    }
}

// A point of vignette v's own frame (lx along its width, ly along its height) in the output frame.
ImVec2 vignettePoint(const Vignette& v, float A, float lx, float ly) {
    // A positive angle turns the frame counter-clockwise where y runs down. At 90 degrees the
    // point (0.3, 0) lands 0.3 above the centre. The division by A turns units of height back into
    // a fraction of the width.
    const float a = v.angle * kPi / 180;
    return ImVec2(v.cx + (lx * std::cos(a) + ly * std::sin(a)) / A, v.cy - lx * std::sin(a) + ly * std::cos(a));
}

void vignetteHandles(Frame& f, GradeState& grade, bool& changed) {
    const int count = 1 + static_cast<int>(grade.vignettes.size());
    const float A = f.aspect;
    for (int i = 0; i < count; ++i) {
        Vignette& v = i == 0 ? grade.vignette : grade.vignettes[static_cast<size_t>(i - 1)];
        if (!v.on) continue;
        const bool selected = grade.vignetteSel == i;
        // Half the outline's width as a fraction of the output width; a larger midpoint shrinks
        // it. Midpoint 0.35 and ratio 0.8 give 0.65 * 0.8 * 0.5 = 0.26. The floor keeps the shape
        // from collapsing at midpoint 1.
        const float rx = std::max((1 - v.midpoint) * v.ratioX * 0.5f, 0.001f);
        const float ry = std::max((1 - v.midpoint) * v.ratioY * 0.5f, 0.001f);
        const Handle centre{kVignetteCentre, i}, width{kVignetteWidth, i}, height{kVignetteHeight, i},
            knob{kVignetteKnob, i};
        // The drag of this vignette, from last frame's handles.
        if (canvas.active == centre) {
            v.cx = f.mouseU + canvas.dragOffsetX;
            v.cy = f.mouseV + canvas.dragOffsetY;
            changed = true;
        } else if (canvas.active.index == i &&
                   (canvas.active.kind == kVignetteWidth || canvas.active.kind == kVignetteHeight ||
                    canvas.active.kind == kVignetteKnob)) {
            // The mouse relative to the centre, in units of the output height, ready to be turned
            // back into the vignette's own axes.
            const float X = (f.mouseU - v.cx) * A, Y = f.mouseV - v.cy;
            const float a = v.angle * kPi / 180, m = std::max(1 - v.midpoint, 0.02f);
            // Inverts the radius formula above. At angle 0 with aspect 1.5 and midpoint 0.35, a
            // mouse 0.39 to the side gives 0.39 * 2 / 1.5 / 0.65 = 0.8. The absolute value lets
            // the mouse cross the centre without a negative ratio.
            if (canvas.active.kind == kVignetteWidth)
                v.ratioX = std::clamp(std::fabs(X * std::cos(a) - Y * std::sin(a)) * 2 / A / m, 0.05f, 3.0f);
            else if (canvas.active.kind == kVignetteHeight)
                v.ratioY = std::clamp(std::fabs(X * std::sin(a) + Y * std::cos(a)) * 2 / m, 0.05f, 3.0f);
            else {
                // Zero means the knob straight above the centre, and a mouse to the left gives 90,
                // matching vignettePoint. The result lies within -180 to 180, the range of the
                // panel's slider.
                float degrees = std::atan2(-X, -Y) * 180 / kPi;
                if (ImGui::GetIO().KeyShift) degrees = std::round(degrees / 15) * 15;
                v.angle = degrees;
            }
            changed = true;
        }
        const ImU32 outline = selected ? IM_COL32(120, 190, 255, 230) : white(120);
        ImVec2 points[64];
        // The exponent of a superellipse: roundness 1 gives 1, a plain ellipse, and roundness 0
        // gives 1/6, close to a rectangle.
        const float p = 2 / ((1 - v.roundness) * 10 + 2);
        for (int k = 0; k < 64; ++k) {
            const float t = static_cast<float>(k) / 64 * 2 * kPi;
            const float c = std::cos(t), s = std::sin(t);
            // The power is taken of the absolute value and the sign put back, because a negative
            // base with a fractional exponent gives NaN.
            const float px = std::copysign(std::pow(std::fabs(c), p), c) * rx * A;
            const float py = std::copysign(std::pow(std::fabs(s), p), s) * ry;
            const ImVec2 o = vignettePoint(v, A, px, py);
            points[k] = apply(f.M, o.x, o.y);
        }
        f.dl->AddPolyline(points, 64, kShadow, ImDrawFlags_Closed, selected ? 3.0f : 2.5f);
        f.dl->AddPolyline(points, 64, outline, ImDrawFlags_Closed, selected ? 1.5f : 1.0f);

        const ImVec2 c = apply(f.M, v.cx, v.cy);
        // Each vignette that is on offers its centre, selected or not, so a click here also
        // selects it. Overlapping centres go to the lower number, which is tested first.
        if (hoverHandle(f, centre, c, 10)) {
            if (canvas.active.kind == kNoHandle) ImGui::SetTooltip("Vignette %d: drag to move", i + 1);
            if (f.clicked) {
                grade.vignetteSel = i;
                startDrag(f, centre, v.cx, v.cy);
                changed = true;
            }
        }
        f.dl->AddCircleFilled(c, 7, kShadow);
        f.dl->AddCircle(c, 6, isHot(f, centre) ? kHot : outline, 0, 2);
        char label[16];
        std::snprintf(label, sizeof label, "V%d", i + 1);
        f.dl->AddText(ImVec2(c.x + 9, c.y - 16), outline, label);
        // The size and rotation handles belong to the selected vignette alone, which keeps several
        // overlapping ones usable.
        if (!selected) continue;

        // The width handle sits on the right, the height handle at the top, and the knob 0.06 of
        // the output height beyond it, as seen at angle 0.
        const ImVec2 ow = vignettePoint(v, A, rx * A, 0), oh = vignettePoint(v, A, 0, -ry),
                     ok = vignettePoint(v, A, 0, -ry - 0.06f);
        const ImVec2 pw = apply(f.M, ow.x, ow.y), ph = apply(f.M, oh.x, oh.y), pk = apply(f.M, ok.x, ok.y);
        const struct {
            Handle h;
            ImVec2 at;
            const char* tip;
        } handles[] = {{width, pw, "Width"}, {height, ph, "Height"}, {knob, pk, "Rotate (Shift: 15 degree steps)"}};
        for (const auto& hd : handles)
            if (hoverHandle(f, hd.h, hd.at, 9)) {
                if (canvas.active.kind == kNoHandle) ImGui::SetTooltip("%s", hd.tip);
                // The offsets stay 0 since these three drags work from the mouse position
                // directly. The drag code ran earlier in this pass, so the first change comes in
                // the next frame.
                if (f.clicked) startDrag(f, hd.h, 0, 0);
            }
        f.dl->AddLine(ph, pk, kShadow, 3);
        f.dl->AddLine(ph, pk, white(210), 1);
        for (const auto& hd : {handles[0], handles[1]}) {
            f.dl->AddCircleFilled(hd.at, 6.5f, kShadow);
            f.dl->AddCircleFilled(hd.at, 5, isHot(f, hd.h) ? kHot : white(240));
        }
        f.dl->AddCircleFilled(pk, 6, kShadow);
        f.dl->AddCircle(pk, 5, isHot(f, knob) ? kHot : white(210), 0, 2);
    }
}

void flareHandles(Frame& f, GradeState& grade, bool& changed) {
    LensFlare& flare = grade.effects.flare;
    const int count = 1 + static_cast<int>(flare.lights.size());
    for (int i = 0; i < count; ++i) {
        // Light 0 is the flare's own position, and light i is flare.lights[i - 1].
        float& x = i == 0 ? flare.x : flare.lights[static_cast<size_t>(i - 1)].x;
        float& y = i == 0 ? flare.y : flare.lights[static_cast<size_t>(i - 1)].y;
        // The main light counts as on here, since flareHandles is called only when the flare
        // itself is on.
        const bool on = i == 0 || flare.lights[static_cast<size_t>(i - 1)].on;
        const Handle h{kFlareLight, i};
        const bool selected = flare.selectedLight == i;
        const float r = selected ? 11.0f : 8.0f;
        if (hoverHandle(f, h, apply(f.M, x, y), 12)) {
            if (canvas.active.kind == kNoHandle) {
                if (i == 0)
                    ImGui::SetTooltip("Main light: drag it (it may sit outside the frame)");
                else
                    ImGui::SetTooltip("Light %d: drag it (it may sit outside the frame)", i + 1);
            }
            // Unlike the vignette handles, lights are tested before the drag code, so a press is
            // applied and reported in the same frame.
            if (f.clicked) {
                flare.selectedLight = i;
                startDrag(f, h, x, y);
                changed = true;
            }
        }
        if (canvas.active == h) {
            x = f.mouseU + canvas.dragOffsetX;
            y = f.mouseV + canvas.dragOffsetY;
            // Path numbers count the extra lights from 0: the light labelled 2 on screen has i = 1
            // and reports "flare.L0.x" and "flare.L0.y".
            const std::string prefix = i == 0 ? "flare." : "flare.L" + std::to_string(i - 1) + ".";
            reportValue(prefix + "x", x);
            reportValue(prefix + "y", y);
            changed = true;
        }
        const ImVec2 c = apply(f.M, x, y);
        // The first match wins: hot beats off, and off beats selected, so a selected light that is
        // switched off is still grey.
        const ImU32 colour = isHot(f, h)  ? kHot
                             : !on        ? IM_COL32(150, 150, 150, 160)
                             : selected   ? IM_COL32(60, 150, 255, 255)
                                          : white(210);
        f.dl->AddCircle(c, r, kShadow, 0, 3.5f);
        f.dl->AddCircle(c, r, colour, 0, 1.5f);
        // Four short ticks, left, right, up and down, each running from 5 pixels inside the ring
        // to 7 outside.
        for (int d = 0; d < 4; ++d) {
            const float dx = d == 0 ? -1.0f : d == 1 ? 1.0f : 0.0f, dy = d == 2 ? -1.0f : d == 3 ? 1.0f : 0.0f;
            f.dl->AddLine(ImVec2(c.x + dx * (r - 5), c.y + dy * (r - 5)), ImVec2(c.x + dx * (r + 7), c.y + dy * (r + 7)),
                          colour, 1.5f);
        }
        char text[12];
        std::snprintf(text, sizeof text, "%d", i + 1);
        f.dl->AddText(ImVec2(c.x + r + 3, c.y - r - 12), colour, text);
    }
}

// The whole picture is the shader's mouse pad; positions in the picture frame, y counted upwards.
void shaderMouse(Frame& f, GradeState& grade, CanvasToolState& tools, bool& changed, bool& consumed) {
    auto& shaders = grade.effects.shaders;
    // The index may be out of date after shaders were removed, so it is checked on each call.
    if (tools.mouseShader < 0 || tools.mouseShader >= static_cast<int>(shaders.size())) return;
    ShaderEffect& shader = shaders[static_cast<size_t>(tools.mouseShader)];
    const bool dragging = canvas.shaderMouseDragging;
    // A new press needs a free mouse, a shader that is on and a source containing the text iMouse.
    // A running drag skips these tests so that its release is still handled below.
    if (!dragging && (canvas.active.kind != kNoHandle || !shader.on ||
                      shader.joinedSource().find("iMouse") == std::string::npos))
        return;
    const ImVec2 m = f.mouse;
    // The inverse of T, not M: the shader's position refers to the whole picture, even when a crop
    // is active.
    const float x = f.Tinv[0] * m.x + f.Tinv[1] * m.y + f.Tinv[2];
    const float y = f.Tinv[3] * m.x + f.Tinv[4] * m.y + f.Tinv[5];
    if (dragging) {
        if (ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
            // mouse[0] and mouse[1] follow the drag and are limited to the picture, while mouse[2]
            // and mouse[3] keep the point of the press. Both flip y: 0.2 from the top is stored as
            // 0.8.
            shader.mouse[0] = std::clamp(x, 0.0f, 1.0f);
            shader.mouse[1] = std::clamp(1 - y, 0.0f, 1.0f);
        } else {
            // On release the last position stays, and it is reported once more in this frame.
            shader.mouseDown = false;
            canvas.shaderMouseDragging = false;
        }
        const std::string path = "shader." + std::to_string(tools.mouseShader) + ".mouse.";
        reportValue(path + "0", shader.mouse[0]);
        reportValue(path + "1", shader.mouse[1]);
        changed = true;
        consumed = true;
    } else if (f.overPicture && !f.anyHovered) {
        // Reached only when none of the handles handled earlier in the frame is under the mouse,
        // so those can still be grabbed on top of the mouse pad.
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        consumed = true;
        if (f.clicked) {
            shader.mouse[2] = x;
            shader.mouse[3] = 1 - y;
            shader.mouseDown = true;
            canvas.shaderMouseDragging = true;
            changed = true;
        }
    }
    // Flips y back, as T expects it counted downwards.
    const ImVec2 marker = apply(f.T, shader.mouse[0], 1 - shader.mouse[1]);
    f.dl->AddCircle(marker, 8, IM_COL32(0, 0, 0, 180), 20, 3);
    f.dl->AddCircle(marker, 8, shader.mouseDown ? kHot : IM_COL32(120, 220, 255, 255), 20, 1.5f);
}

void maskPins(Frame& f, GradeState& grade, CanvasToolState& tools, bool& changed) {
    LocalAdjustments& local = grade.effects.local;
    const int count = static_cast<int>(local.masks.size());
    // Mode 2 hides the pins, mode 1 shows the selected mask's pin alone, and other values show
    // them all.
    if (tools.pinsMode == 2) return;
    bool placing = false;
    // While a gradient is waiting to be drawn, pins are shown but don't react; otherwise a drag
    // that starts on a pin would select that mask instead.
    if (local.selectedMask >= 0 && local.selectedMask < count && tools.placingGradient) {
        const Mask& selected = local.masks[static_cast<size_t>(local.selectedMask)];
        const int j = local.selectedPart;
        placing = j >= 0 && j < static_cast<int>(selected.comps.size()) &&
                  (selected.comps[static_cast<size_t>(j)].type == kMaskLinear ||
                   selected.comps[static_cast<size_t>(j)].type == kMaskRadial);
    }
    for (int k = 0; k < count; ++k) {
        if (tools.pinsMode == 1 && k != local.selectedMask) continue;
        const Mask& mask = local.masks[static_cast<size_t>(k)];
        const MaskPin pin = maskPinPosition(mask, grade.crop);
        // Masks without a placeable part, such as one made of a luminance range alone, have no
        // pin.
        if (!pin.found) continue;
        const bool selected = k == local.selectedMask;
        // The selected gradient has its own handle at this very point, the middle of a line or the
        // centre of an ellipse. A pin would cover it and, being tested first, would take its
        // clicks.
        if (selected && pin.part == local.selectedPart) {
            const int kind = mask.comps[static_cast<size_t>(pin.part)].type;
            if (kind == kMaskLinear || kind == kMaskRadial) continue;
        }
        const Handle h{kMaskPin, k};
        const ImVec2 c = apply(f.M, pin.x, pin.y);
        if (!placing && hoverHandle(f, h, c, 9)) {
            tools.hoverMask = k;
            if (canvas.active.kind == kNoHandle) ImGui::SetTooltip("%s - click to edit this mask", mask.name.c_str());
            if (f.clicked) {
                local.selectedMask = k;
                // The click selects the part the pin stands for, not simply the first one in the
                // mask.
                local.selectedPart = pin.part;
                tools.placingGradient = false;
                // selectedMaskParts runs later in this frame with the new selection. Holding
                // kSelecting keeps this press from grabbing one of its handles or starting a brush
                // stroke.
                canvas.active = {kSelecting, 0};
                changed = true;
            }
        }
        const ImU32 fill = selected  ? IM_COL32(60, 150, 255, 255)
                           : mask.on ? IM_COL32(235, 235, 235, 240)
                                     : IM_COL32(110, 110, 110, 230);
        f.dl->AddCircleFilled(c, 8.5f, kShadow);
        f.dl->AddCircleFilled(c, 7, fill);
        f.dl->AddCircle(c, 7, isHot(f, h) ? kHot : white(255), 0, 1.5f);
        if (selected) f.dl->AddCircleFilled(c, 2.5f, white(255));
    }
}

void dot(ImDrawList* dl, ImVec2 c, float r, ImU32 colour) {
    dl->AddCircleFilled(c, r + 1.5f, kShadow);
    dl->AddCircleFilled(c, r, colour);
}

const char* opWord(int op) { return op == kMaskSubtract ? "subtracts" : op == kMaskIntersect ? "intersects" : "adds"; }

// A point of a radial part's own frame in the output frame.
ImVec2 radialPoint(const MaskPart& p, float A, float lx, float ly) {
    // The sine has the opposite sign to vignettePoint, so a positive angle turns a radial part
    // clockwise where y runs down. rx and ry are both in units of the output height.
    const float a = p.angle * kPi / 180;
    return ImVec2(p.cx + (lx * std::cos(a) - ly * std::sin(a)) / A, p.cy + lx * std::sin(a) + ly * std::cos(a));
}

// Scale 1 draws the edge of the ellipse; radialPart passes a smaller one for the border of the
// feather.
void radialOutline(Frame& f, const MaskPart& p, float scale, ImU32 colour, float shadowWidth, float width) {
    ImVec2 points[72];
    for (int k = 0; k < 72; ++k) {
        const float t = static_cast<float>(k) / 72 * 2 * kPi;
        const ImVec2 o = radialPoint(p, f.aspect, p.rx * scale * std::cos(t), p.ry * scale * std::sin(t));
        points[k] = apply(f.M, o.x, o.y);
    }
    f.dl->AddPolyline(points, 72, kShadow, ImDrawFlags_Closed, shadowWidth);
    f.dl->AddPolyline(points, 72, colour, ImDrawFlags_Closed, width);
}

// The shapes of the selected mask's other parts; a click on one's handle selects it.
void otherParts(Frame& f, LocalAdjustments& local, bool hitTest, bool& changed) {
    // Relies on the caller having checked selectedMask, since the index is used here without a
    // test.
    Mask& mask = local.masks[static_cast<size_t>(local.selectedMask)];
    for (size_t j = 0; j < mask.comps.size(); ++j) {
        if (static_cast<int>(j) == local.selectedPart) continue;
        const MaskPart& p = mask.comps[j];
        if (p.type != kMaskLinear && p.type != kMaskRadial) continue;
        const ImU32 colour = p.on ? white(120) : white(50);
        ImVec2 handle;
        if (p.type == kMaskRadial) {
            radialOutline(f, p, 1, colour, 3, 1);
            handle = apply(f.M, p.cx, p.cy);
        } else {
            const ImVec2 a = apply(f.M, p.x1, p.y1), b = apply(f.M, p.x2, p.y2);
            // At least one pixel, so that two ends on the same spot don't cause a division by
            // zero.
            const float len = std::max(std::hypot(b.x - a.x, b.y - a.y), 1.0f);
            // A vector square to the line and 60 pixels long. For a line straight down from (100,
            // 100) to (100, 200) it is (-60, 0), so the marks run from x 40 to x 160.
            const ImVec2 n((a.y - b.y) / len * 60, (b.x - a.x) / len * 60);
            f.dl->AddLine(a, b, colour, 1);
            f.dl->AddLine(ImVec2(a.x - n.x, a.y - n.y), ImVec2(a.x + n.x, a.y + n.y), colour, 1);
            f.dl->AddLine(ImVec2(b.x - n.x, b.y - n.y), ImVec2(b.x + n.x, b.y + n.y), colour, 1);
            handle = ImVec2((a.x + b.x) / 2, (a.y + b.y) / 2);
        }
        const Handle h{kOtherPart, static_cast<int>(j)};
        // The caller passes hitTest as false while a gradient is being placed, so the shapes stay
        // visible but don't catch the press.
        if (hitTest && hoverHandle(f, h, handle, 8)) {
            if (canvas.active.kind == kNoHandle) ImGui::SetTooltip("Click to edit this shape (%s)", opWord(p.op));
            if (f.clicked) {
                local.selectedPart = static_cast<int>(j);
                // Holds the press so that the newly selected part can't be dragged by the same
                // click.
                canvas.active = {kSelecting, 0};
                changed = true;
            }
        }
        f.dl->AddCircleFilled(handle, 5, kShadow);
        f.dl->AddCircle(handle, 4, isHot(f, h) ? kHot : colour, 0, 1.5f);
    }
}

void startPartDrag(Frame& f, Handle h, const MaskPart& p, float offsetU, float offsetV) {
    startDrag(f, h, offsetU, offsetV);
    canvas.partBackup = p;
}

void linearPart(Frame& f, MaskPart& p, ImVec2 pictureSize, bool& changed) {
    const float A = f.aspect;
    const bool shift = ImGui::GetIO().KeyShift;
    const MaskPart& b = canvas.partBackup;
    switch (canvas.active.kind) {
        // The two ends go straight to the mouse and need no offset.
        case kLinearStart: p.x1 = f.mouseU, p.y1 = f.mouseV, changed = true; break;
        case kLinearEnd: p.x2 = f.mouseU, p.y2 = f.mouseV, changed = true; break;
        case kLinearMiddle: {
            // dragOffset holds the mouse when the drag began.
            const float sx = canvas.dragOffsetX, sy = canvas.dragOffsetY;
            // Without Shift both ends move by the distance covered since the press, measured from
            // the backup, so the line keeps its length and direction.
            if (!shift) {
                const float dx = f.mouseU - sx, dy = f.mouseV - sy;
                p.x1 = b.x1 + dx, p.y1 = b.y1 + dy, p.x2 = b.x2 + dx, p.y2 = b.y2 + dy;
            } else {
                const float mx = (b.x1 + b.x2) / 2, my = (b.y1 + b.y2) / 2;
                // The turn is the mouse's angle around the midpoint now minus its angle at the
                // press. Multiplying x by A makes it a true rotation on a picture that isn't
                // square.
                const float turn = std::atan2(f.mouseV - my, (f.mouseU - mx) * A) - std::atan2(sy - my, (sx - mx) * A);
                const float c = std::cos(turn), s = std::sin(turn);
                auto rotate = [&](float x, float y, float& ox, float& oy) {
                    const float lx = (x - mx) * A, ly = y - my;
                    ox = mx + (lx * c - ly * s) / A;
                    oy = my + lx * s + ly * c;
                };
                // Both ends are rotated from the backup around its midpoint, so that midpoint
                // stays put. Shift may be pressed or released during the drag, as either branch
                // starts from the same copy.
                rotate(b.x1, b.y1, p.x1, p.y1);
                rotate(b.x2, b.y2, p.x2, p.y2);
            }
            changed = true;
            break;
        }
        default: break;
    }
    const ImVec2 P1 = apply(f.M, p.x1, p.y1), P2 = apply(f.M, p.x2, p.y2);
    const ImVec2 Pm((P1.x + P2.x) / 2, (P1.y + P2.y) / 2);
    const float len = std::max(std::hypot(P2.x - P1.x, P2.y - P1.y), 1.0f);
    // Width plus height is at least the diagonal, so the lines drawn across cover the picture from
    // a point inside it, whatever their direction.
    const float reach = pictureSize.x + pictureSize.y;
    const ImVec2 n((P1.y - P2.y) / len * reach, (P2.x - P1.x) / len * reach);
    auto across = [&](ImVec2 at, ImU32 colour, float width) {
        f.dl->AddLine(ImVec2(at.x - n.x, at.y - n.y), ImVec2(at.x + n.x, at.y + n.y), kShadow, width + 2);
        f.dl->AddLine(ImVec2(at.x - n.x, at.y - n.y), ImVec2(at.x + n.x, at.y + n.y), colour, width);
    };
    across(P1, white(210), 1.5f);
    across(Pm, white(120), 1);
    across(P2, white(170), 1);
    f.dl->AddLine(P1, P2, white(120), 1);
    const Handle start{kLinearStart, 0}, end{kLinearEnd, 0}, middle{kLinearMiddle, 0};
    const struct {
        Handle h;
        ImVec2 at;
        float radius;
        const char* tip;
    } handles[] = {{start, P1, 9, "Full effect starts here"},
                   {end, P2, 9, "No effect from here"},
                   {middle, Pm, 11, "Move (Shift: rotate)"}};
    // The ends are tested before the middle, so on a very short gradient they can still be pulled
    // apart.
    for (const auto& hd : handles)
        if (hoverHandle(f, hd.h, hd.at, hd.radius)) {
            if (canvas.active.kind == kNoHandle) ImGui::SetTooltip("%s", hd.tip);
            if (f.clicked) {
                startPartDrag(f, hd.h, p, 0, 0);
                // Replaces the offsets just set by startPartDrag: the middle handle needs the
                // mouse position at the press, and the two ends don't use them.
                canvas.dragOffsetX = f.mouseU, canvas.dragOffsetY = f.mouseV;
            }
        }
    dot(f.dl, P1, 5, isHot(f, start) ? kHot : white(240));
    dot(f.dl, P2, 4, isHot(f, end) ? kHot : white(240));
    f.dl->AddCircleFilled(Pm, 7, kShadow);
    f.dl->AddCircle(Pm, 6, isHot(f, middle) ? kHot : white(210), 0, 2);
}

void radialPart(Frame& f, MaskPart& p, bool& changed) {
    const float A = f.aspect;
    const bool shift = ImGui::GetIO().KeyShift;
    const MaskPart& b = canvas.partBackup;
    const int kind = canvas.active.kind;
    if (kind >= kRadialWidthRight && kind <= kRadialCentre) {
        // Measured from the backup's centre and angle, so the part being changed doesn't feed back
        // into its own drag.
        const float X = (f.mouseU - b.cx) * A, Y = f.mouseV - b.cy;
        const float ba = b.angle * kPi / 180;
        // The inverse of the rotation in radialPoint: u runs along the ellipse's width and v along
        // its height.
        const float u = X * std::cos(ba) + Y * std::sin(ba), v = Y * std::cos(ba) - X * std::sin(ba);
        switch (kind) {
            case kRadialCentre:
                p.cx = f.mouseU + canvas.dragOffsetX;
                p.cy = f.mouseV + canvas.dragOffsetY;
                break;
            case kRadialWidthRight:
            case kRadialWidthLeft:
                // The absolute value makes the left and right handles behave alike; either one
                // resizes both sides around a fixed centre. The floor keeps the ellipse from
                // vanishing.
                p.rx = std::max(std::fabs(u), 0.005f);
                // Shift keeps the proportions from the start of the drag: from rx 0.3 and ry 0.22,
                // pulling rx to 0.6 sets ry to 0.44.
                if (shift) p.ry = p.rx * b.ry / std::max(b.rx, 1e-4f);
                break;
            case kRadialHeightBottom:
            case kRadialHeightTop:
                p.ry = std::max(std::fabs(v), 0.005f);
                if (shift) p.rx = p.ry * b.rx / std::max(b.ry, 1e-4f);
                break;
            case kRadialKnob: {
                // Zero means the knob straight above the centre, and a mouse to the right gives
                // 90, which fits the clockwise turn of radialPoint.
                float degrees = std::atan2(X, -Y) * 180 / kPi;
                if (shift) degrees = std::round(degrees / 15) * 15;
                while (degrees > 180) degrees -= 360;
                while (degrees < -180) degrees += 360;
                p.angle = degrees;
                break;
            }
            case kRadialFeather: {
                // The mouse distance as a fraction of the ellipse's radius. Halfway to the edge
                // gives feather 0.5, and at the edge or beyond it gives 0.
                const float nu = u / std::max(b.rx, 1e-4f), nv = v / std::max(b.ry, 1e-4f);
                p.feather = std::clamp(1 - std::sqrt(nv * nv + nu * nu), 0.0f, 1.0f);
                break;
            }
            default: break;
        }
        changed = true;
    }
    radialOutline(f, p, 1, white(210), 3.5f, 1.5f);
    const float d = 1 - std::clamp(p.feather, 0.0f, 1.0f);
    // Close to full feather the inner outline would shrink to a dot under the centre handle, so it
    // is left out.
    if (d > 0.02f) radialOutline(f, p, d, white(110), 3, 1);
    auto at = [&](float lx, float ly) {
        const ImVec2 o = radialPoint(p, A, lx, ly);
        return apply(f.M, o.x, o.y);
    };
    // The order matters twice: the drawing code below picks entries by number, and earlier entries
    // win the hover, so the centre comes last and doesn't block the size handles of a small
    // ellipse.
    const struct {
        Handle h;
        ImVec2 at;
        float radius;
        const char* tip;
    } handles[] = {
        {{kRadialWidthRight, 0}, at(p.rx, 0), 9, "Width (Shift: keep the shape)"},
        {{kRadialWidthLeft, 0}, at(-p.rx, 0), 9, "Width (Shift: keep the shape)"},
        {{kRadialHeightBottom, 0}, at(0, p.ry), 9, "Height (Shift: keep the shape)"},
        {{kRadialHeightTop, 0}, at(0, -p.ry), 9, "Height (Shift: keep the shape)"},
        {{kRadialKnob, 0}, at(0, -1.25f * p.ry - 0.03f), 9, "Rotate (Shift: 15 degree steps)"},
        {{kRadialFeather, 0}, at(0.7071f * d * p.rx, -0.7071f * d * p.ry), 9, "Feather"},
        {{kRadialCentre, 0}, apply(f.M, p.cx, p.cy), 11, "Move"},
    };
    for (const auto& hd : handles)
        if (hoverHandle(f, hd.h, hd.at, hd.radius)) {
            if (canvas.active.kind == kNoHandle) ImGui::SetTooltip("%s", hd.tip);
            // The centre is passed as the handle position for each handle, but only kRadialCentre
            // reads the resulting offset; the others work from the mouse and the backup.
            if (f.clicked) startPartDrag(f, hd.h, p, p.cx, p.cy);
        }
    // The stem joins the top height handle, entry 3, to the rotation knob, entry 4.
    f.dl->AddLine(handles[3].at, handles[4].at, kShadow, 3);
    f.dl->AddLine(handles[3].at, handles[4].at, white(210), 1);
    for (int i = 0; i < 4; ++i) dot(f.dl, handles[i].at, 5, isHot(f, handles[i].h) ? kHot : white(240));
    f.dl->AddCircleFilled(handles[4].at, 6, kShadow);
    f.dl->AddCircle(handles[4].at, 5, isHot(f, handles[4].h) ? kHot : white(210), 0, 2);
    const ImVec2 q = handles[5].at;
    f.dl->AddRectFilled(ImVec2(q.x - 4, q.y - 4), ImVec2(q.x + 4, q.y + 4),
                        isHot(f, handles[5].h) ? kHot : IM_COL32(200, 200, 200, 230));
    const ImVec2 c = handles[6].at;
    const ImU32 cc = isHot(f, handles[6].h) ? kHot : white(210);
    f.dl->AddCircleFilled(c, 7, kShadow);
    f.dl->AddCircle(c, 6, cc, 0, 2);
    f.dl->AddCircleFilled(c, 2.5f, cc);
}

// Painting a Brush or Sky part: the brush cursor, then strokes of dabs.
void brushPart(Frame& f, MaskPart& part, const CanvasToolState& tools, bool& changed, bool& consumed) {
    const ImGuiIO& io = ImGui::GetIO();
    // Holding Alt erases for as long as it is down, without changing the tool's own setting.
    const bool erase = tools.brushErase || io.KeyAlt;
    // Screen pixels per output pixel. With the output 4000 pixels wide and shown over 1000, k is
    // 0.25, and a brush of size 100 gets a circle of radius 12.5.
    const float k = std::hypot(f.M[0], f.M[3]) / std::max(f.outputW, 1.0f);
    const float R = tools.brushSize * 0.5f * k;
    BrushStroke& stroke = brushStroke();
    if (f.overPicture) {
        ImDrawList* fg = ImGui::GetForegroundDrawList();
        fg->AddCircle(f.mouse, R, erase ? IM_COL32(255, 120, 120, 220) : IM_COL32(255, 255, 255, 220), 48, 1.5f);
        // Uses the same feather limits as stampDab, so the inner circle marks where the dab has
        // full weight.
        const float inner = (1 - std::clamp(tools.brushFeather, 0.0f, 0.98f)) * R;
        if (inner > 2) fg->AddCircle(f.mouse, inner, white(90), 48, 1);
        if (erase)
            fg->AddLine(ImVec2(f.mouse.x - 4, f.mouse.y), ImVec2(f.mouse.x + 4, f.mouse.y), IM_COL32(255, 120, 120, 255), 2);
        ImGui::SetMouseCursor(ImGuiMouseCursor_None);
        consumed = true;
    }
    // A handle under the mouse or a held press goes before painting, so clicking a pin doesn't
    // leave a dab as well.
    if (canvas.active.kind != kNoHandle || f.anyHovered) return;
    const float x = f.Tinv[0] * f.mouse.x + f.Tinv[1] * f.mouse.y + f.Tinv[2];
    const float y = f.Tinv[3] * f.mouse.x + f.Tinv[4] * f.mouse.y + f.Tinv[5];
    float u = 0, v = 0;
    // Goes from the screen to the full picture and then back through the part's warp, because dabs
    // are stored in the unwarped bitmap.
    pictureToBitmap(part, x, y, u, v);
    if (f.clicked) {
        startBrushStroke(part, u, v, tools, f.imageW, f.imageH, erase);
        changed = true;
    } else if (stroke.strokeActive && ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
        // Reports a change only when at least one dab was laid, so holding the mouse still doesn't
        // count as one.
        changed |= continueBrushStroke(part, u, v, tools, f.imageW, erase);
    }
    // Keeps the mouse taken when the stroke runs off the picture. The reference also sees a stroke
    // started a few lines above.
    if (stroke.strokeActive) consumed = true;
}

// Drawing a new Linear or Radial gradient with one drag.
void placeGradient(Frame& f, MaskPart& part, CanvasToolState& tools, bool& changed, bool& consumed) {
    if (ImGui::IsKeyPressed(ImGuiKey_Escape, false)) {
        // Leaves placing mode and keeps the part's present values; the normal handles take over in
        // the next frame.
        tools.placingGradient = false;
        return;
    }
    const bool radial = part.type == kMaskRadial;
    if (f.overPicture) {
        ImGui::SetMouseCursor(ImGuiMouseCursor_None);
        const ImVec2 m = f.mouse;
        f.dl->AddLine(ImVec2(m.x - 9, m.y), ImVec2(m.x + 9, m.y), IM_COL32(0, 0, 0, 200), 3);
        f.dl->AddLine(ImVec2(m.x, m.y - 9), ImVec2(m.x, m.y + 9), IM_COL32(0, 0, 0, 200), 3);
        f.dl->AddLine(ImVec2(m.x - 8, m.y), ImVec2(m.x + 8, m.y), white(255), 1);
        f.dl->AddLine(ImVec2(m.x, m.y - 8), ImVec2(m.x, m.y + 8), white(255), 1);
        consumed = true;
        if (canvas.active.kind == kNoHandle)
            ImGui::SetTooltip(radial ? "Drag from the centre outwards to draw the radial gradient (Esc: keep it as it is)"
                                     : "Drag from where the effect is full to where it ends (Esc: keep it as it is)");
        if (f.clicked && canvas.active.kind == kNoHandle) {
            canvas.active = {kPlacing, 0};
            // The start is kept twice: in the output frame for the gradient's geometry and in
            // screen pixels to tell a click from a drag at any zoom.
            canvas.partBackup = part;
            canvas.dragOffsetX = f.mouseU, canvas.dragOffsetY = f.mouseV;  // the start in the output frame
            canvas.placeStartX = f.mouse.x, canvas.placeStartY = f.mouse.y;
        }
    }
    // Outside the test for the picture, so a drag goes on past its edge.
    if (canvas.active.kind == kPlacing) {
        const MaskPart& b = canvas.partBackup;
        const float su = canvas.dragOffsetX, sv = canvas.dragOffsetY;
        // Up to 4 pixels counts as a click, which moves the existing shape to that point without
        // resizing it.
        const bool isShort = std::hypot(f.mouse.x - canvas.placeStartX, f.mouse.y - canvas.placeStartY) <= 4;
        if (radial) {
            part.cx = su, part.cy = sv;
            if (!isShort) {
                // Width is converted to units of the height: with aspect 1.5, a drag of 0.2
                // sideways gives rx 0.3.
                part.rx = std::max(std::fabs(f.mouseU - su) * f.aspect, 0.01f);
                part.ry = std::max(std::fabs(f.mouseV - sv), 0.01f);
                part.angle = 0;
                // Equal radii in units of the height make a true circle, sized by the longer of
                // the two directions.
                if (ImGui::GetIO().KeyShift) part.rx = part.ry = std::max(part.rx, part.ry);
            } else {
                part.rx = b.rx, part.ry = b.ry;
            }
        } else if (isShort) {
            // Moves the old gradient so that its midpoint lands on the click. If the midpoint was
            // at y 0.35 and the click is at 0.5, both ends move down by 0.15.
            const float du = su - (b.x1 + b.x2) / 2, dv = sv - (b.y1 + b.y2) / 2;
            part.x1 = b.x1 + du, part.y1 = b.y1 + dv, part.x2 = b.x2 + du, part.y2 = b.y2 + dv;
        } else {
            part.x1 = su, part.y1 = sv, part.x2 = f.mouseU, part.y2 = f.mouseV;
        }
        changed = true;
    }
    if (radial) {
        radialOutline(f, part, 1, white(210), 3.5f, 1.5f);
    } else {
        const ImVec2 a = apply(f.M, part.x1, part.y1), c = apply(f.M, part.x2, part.y2);
        f.dl->AddLine(a, c, kShadow, 3);
        f.dl->AddLine(a, c, white(210), 1.5f);
    }
}

// A luminance, colour or depth range picked from the picture for part pickPart.
void pickFromPicture(Frame& f, MaskPart& part, CanvasToolState& tools, bool& changed, bool& consumed) {
    if (!f.overPicture) return;
    ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    f.dl->AddCircle(f.mouse, 7, IM_COL32(0, 0, 0, 200), 0, 3);
    f.dl->AddCircle(f.mouse, 7, white(255), 0, 1.5f);
    ImGui::SetTooltip("Click the part of the picture to select");
    consumed = true;
    if (!f.clicked) return;
    // Picking ends with this one click, even if the sampling below fails and the part stays
    // unchanged.
    tools.pickPart = -1;
    const float x = f.Tinv[0] * f.mouse.x + f.Tinv[1] * f.mouse.y + f.Tinv[2];
    const float y = f.Tinv[3] * f.mouse.x + f.Tinv[4] * f.mouse.y + f.Tinv[5];
    if (part.type == kMaskDepth) {
        // A negative value stands for no depth, also when there is no sampler, and leaves the part
        // as it was.
        const float d = tools.sampleDepth ? tools.sampleDepth(x, y) : -1.0f;
        if (d >= 0) {
            // The range reaches 0.08 to each side, cut to 0 to 1: a depth of 0.05 selects 0 to
            // 0.13.
            part.depLo = std::max(d - 0.08f, 0.0f);
            part.depHi = std::min(d + 0.08f, 1.0f);
            changed = true;
        }
        return;
    }
    const int gw = 384;
    // A small copy is enough for one sample. The height follows the picture's shape, so 6000 x
    // 4000 is read as 384 x 256.
    const int gh = std::max(8, static_cast<int>(std::lround(static_cast<double>(f.imageH) * gw / f.imageW)));
    std::vector<uint8_t> rgba;
    if (!tools.grabPicture || !tools.grabPicture(rgba, gw, gh) || rgba.size() < static_cast<size_t>(gw) * gh * 4)
        return;
    const int px = static_cast<int>(x * gw), py = static_cast<int>(y * gh);
    double sum[3] = {0, 0, 0};
    int count = 0;
    // Averages a block of 5 x 5 pixels, so a single noisy pixel doesn't decide the range. Pixels
    // past the border are left out, and count holds how many were used.
    for (int yy = py - 2; yy <= py + 2; ++yy)
        for (int xx = px - 2; xx <= px + 2; ++xx) {
            if (xx < 0 || yy < 0 || xx >= gw || yy >= gh) continue;
            const uint8_t* p = &rgba[(static_cast<size_t>(yy) * gw + xx) * 4];
            for (int c = 0; c < 3; ++c) sum[c] += p[c];
            ++count;
        }
    if (count == 0) return;
    const float r = static_cast<float>(sum[0] / count / 255), g = static_cast<float>(sum[1] / count / 255),
                b = static_cast<float>(sum[2] / count / 255);
    // The Rec. 709 weights for red, green and blue, applied to the values as grabbed.
    const float L = 0.2126f * r + 0.7152f * g + 0.0722f * b;
    if (part.type == kMaskLuminance) {
        part.lumLo = std::max(L - 0.12f, 0.0f);
        part.lumHi = std::min(L + 0.12f, 1.0f);
        part.lumSoftLo = part.lumSoftHi = 0.08f;
    } else {
        // The usual hue and saturation from the largest and smallest channel. For (0.8, 0.4, 0.2)
        // the range is 0.6, the hue 60 * 0.2 / 0.6 = 20 and the saturation 0.75, so satLo becomes
        // 0.45.
        const float mx = std::max({r, g, b}), mn = std::min({r, g, b}), range = mx - mn;
        float hue = 0;
        // Greys have no hue and would divide by almost zero, so the hue stays 0.
        if (range > 1e-5f) {
            if (mx == r)
                hue = 60 * std::fmod((g - b) / range, 6.0f);
            else if (mx == g)
                hue = 60 * ((b - r) / range + 2);
            else
                hue = 60 * ((r - g) / range + 4);
            // Reds with more blue than green come out negative: -20 becomes 340.
            if (hue < 0) hue += 360;
        }
        part.hue = hue;
        part.hueWidth = 36;
        part.hueSoft = 20;
        // Black has no saturation to divide for, so its lower limit is 0.
        part.satLo = mx > 0 ? std::max(range / mx - 0.3f, 0.0f) : 0.0f;
        part.satHi = 1;
        part.satSoft = 0.1f;
        part.clLumLo = std::max(L - 0.35f, 0.0f);
        part.clLumHi = std::min(L + 0.35f, 1.0f);
        part.clLumSoft = 0.1f;
    }
    changed = true;
}

void selectedMaskParts(Frame& f, GradeState& grade, ImVec2 pictureSize, bool& changed, bool& consumed) {
    LocalAdjustments& local = grade.effects.local;
    if (local.selectedMask < 0 || local.selectedMask >= static_cast<int>(local.masks.size())) return;
    Mask& mask = local.masks[static_cast<size_t>(local.selectedMask)];
    if (mask.comps.empty()) return;
    // The clamped value is written back to the grade, so a selection left over from a mask with
    // more parts becomes valid for the calls below.
    local.selectedPart = std::clamp(local.selectedPart, 0, static_cast<int>(mask.comps.size()) - 1);
    MaskPart& part = mask.comps[static_cast<size_t>(local.selectedPart)];
    CanvasToolState& tools = canvasToolState();
    const bool placing = tools.placingGradient && (part.type == kMaskLinear || part.type == kMaskRadial);
    // The other parts come before the selected one's handles, so where they overlap the other part
    // takes the click.
    otherParts(f, local, !placing, changed);
    if (placing) {
        placeGradient(f, part, tools, changed, consumed);
        return;
    }
    if (part.type == kMaskLinear) linearPart(f, part, pictureSize, changed);
    if (part.type == kMaskRadial) radialPart(f, part, changed);
    // Linear and radial parts have handles and brush and sky parts are painted; the remaining
    // types have nothing to draw here.
    if (part.type == kMaskBrush || part.type == kMaskSky) brushPart(f, part, canvasToolState(), changed, consumed);
}

}  // namespace

// Inverts the 2 x 2 part and then the translation: a scale of 2 with offset 10 becomes 0.5 and -5.
// When there is no inverse the result is zeros, which sends each point to (0, 0).
void invertAffine(const float m[6], float out[6]) {
    const float det = m[0] * m[4] - m[1] * m[3];
    if (std::fabs(det) < 1e-12f) {
        std::fill(out, out + 6, 0.0f);
        return;
    }
    out[0] = m[4] / det;
    out[1] = -m[1] / det;
    out[3] = -m[3] / det;
    out[4] = m[0] / det;
    // Must follow the four lines above, as it uses the inverted entries. m and out must be
    // different arrays for the same reason.
    out[2] = -(out[0] * m[2] + out[1] * m[5]);
    out[5] = -(out[3] * m[2] + out[4] * m[5]);
}

MaskPart makeMaskPart(int kind, int op) {
    MaskPart p;
    p.type = kind;
    p.op = op;
    // Only the fields named here are set, and a kind without a line of its own keeps the defaults
    // of MaskPart.
    if (kind == kMaskLinear) p.y1 = 0.15f, p.y2 = 0.55f;
    if (kind == kMaskRadial) p.rx = 0.3f, p.ry = 0.22f;
    if (kind == kMaskLuminance) p.lumLo = 0.6f, p.lumHi = 1.0f;
    if (kind == kMaskDepth) p.depLo = 0.0f, p.depHi = 0.35f;
    return p;
}

namespace {

// The weighted centroid of a bitmap's pixels above 8 in the picture frame,
// cached for the bitmap last measured until its change counter moves.
struct Centroid {
    bool any = false;
    float x = 0, y = 0;
};

Centroid bitmapCentroid(const BrushData& b) {
    // One entry for the whole process, keyed by the bitmap's id and serial. Code that changes
    // pixels must step the serial or the pin stays at its old place. With two painted masks on
    // show, the calls replace each other's entry and measure again.
    static uint64_t cachedId = 0;
    static int64_t cachedSerial = -1;
    static Centroid cached;
    if (b.id.value == cachedId && b.serial == cachedSerial) return cached;
    Centroid c;
    double sum = 0, sx = 0, sy = 0;
    // Limits the work on big bitmaps: 2048 x 1365 is read at each eighth pixel, about 256 x 171
    // samples. Very thin strokes may fall between them.
    const int step = std::max(1, std::max(b.w, b.h) / 256);
    if (b.w > 0 && b.h > 0 && b.pixels.size() >= static_cast<size_t>(b.w) * b.h)
        for (int y = 0; y < b.h; y += step)
            for (int x = 0; x < b.w; x += step) {
                const uint8_t v = b.pixels[static_cast<size_t>(y) * b.w + x];
                if (v <= 8) continue;
                sum += v;
                // Half a pixel is added to use the pixel's centre, and the value is the weight, so
                // densely painted areas pull the pin towards them.
                sx += v * (x + 0.5) / b.w;
                sy += v * (y + 0.5) / b.h;
            }
    if (sum > 0) c = {true, static_cast<float>(sx / sum), static_cast<float>(sy / sum)};
    cachedId = b.id.value;
    cachedSerial = b.serial;
    cached = c;
    return c;
}

}  // namespace

// Returns the first part that gives a position, in list order. Brush and sky parts without paint
// are passed over, as are types with no place in the picture; if none is left, the default MaskPin
// comes back.
MaskPin maskPinPosition(const Mask& mask, const CropSettings& crop) {
    MaskPin pin;
    for (size_t j = 0; j < mask.comps.size(); ++j) {
        const MaskPart& p = mask.comps[j];
        if ((p.type == kMaskBrush || p.type == kMaskSky) && p.brush) {
            const Centroid c = bitmapCentroid(*p.brush);
            if (!c.any) continue;
            float x = c.x, y = c.y;
            if (crop.active) {
                // The centroid is in the full picture, while pins are drawn in the output frame.
                // With crop.x 0.25 and crop.w 0.5, 0.6 becomes 0.7. Paint outside the crop gives
                // values below 0 or above 1.
                x = (x - crop.x) / std::max(0.01f, crop.w);
                y = (y - crop.y) / std::max(0.01f, crop.h);
            }
            pin = {true, static_cast<int>(j), x, y};
            return pin;
        }
        if (p.type == kMaskLinear) {
            pin = {true, static_cast<int>(j), (p.x1 + p.x2) / 2, (p.y1 + p.y2) / 2};
            return pin;
        }
        if (p.type == kMaskRadial) {
            pin = {true, static_cast<int>(j), p.cx, p.cy};
            return pin;
        }
    }
    return pin;
}

bool drawCanvasGizmos(GradeState& grade, ImDrawList* drawList, const float T[6], ImVec2 picturePos,
                      ImVec2 pictureSize, int imageW, int imageH, bool& consumed) {
    consumed = false;
    CanvasToolState& tools = canvasToolState();
    if (!tools.handlesEnabled || imageW < 1 || imageH < 1) {
        // Drops a running drag or stroke, so it doesn't resume when the handles come back.
        canvas.active = {};
        canvas.shaderMouseDragging = false;
        brushStroke() = BrushStroke{};
        return false;
    }
    Frame f;
    f.dl = drawList;
    const CropSettings& crop = grade.crop;
    float cx0 = 0, cy0 = 0, cw = 1, ch = 1;
    // The floor of 0.01 keeps M invertible and the aspect finite for an empty crop.
    if (crop.active) cx0 = crop.x, cy0 = crop.y, cw = std::max(0.01f, crop.w), ch = std::max(0.01f, crop.h);
    std::copy(T, T + 6, f.T);
    // M = T after (u, v) -> (cx0 + cw u, cy0 + ch v).
    f.M[0] = T[0] * cw, f.M[1] = T[1] * ch, f.M[2] = T[0] * cx0 + T[1] * cy0 + T[2];
    // With T scaling x by 1000, crop.x 0.2 and crop.w 0.5 give M a scale of 500 and an offset of
    // 200, so the right edge of the output lies at 700.
    f.M[3] = T[3] * cw, f.M[4] = T[4] * ch, f.M[5] = T[3] * cx0 + T[4] * cy0 + T[5];
    invertAffine(f.M, f.Minv);
    invertAffine(f.T, f.Tinv);
    f.imageW = imageW, f.imageH = imageH;
    f.outputW = std::max(1.0f, std::round(cw * static_cast<float>(imageW)));
    f.aspect = (static_cast<float>(imageW) * cw) / std::max(static_cast<float>(imageH) * ch, 1e-6f);
    const ImGuiIO& io = ImGui::GetIO();
    f.mouse = io.MousePos;
    f.mouseU = f.Minv[0] * f.mouse.x + f.Minv[1] * f.mouse.y + f.Minv[2];
    f.mouseV = f.Minv[3] * f.mouse.x + f.Minv[4] * f.mouse.y + f.Minv[5];
    // The flag keeps the window counted as hovered while an ImGui item is being held, which would
    // otherwise block it.
    const bool hovered = ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
    f.overPicture = hovered && f.mouse.x >= picturePos.x && f.mouse.y >= picturePos.y &&
                    f.mouse.x < picturePos.x + pictureSize.x && f.mouse.y < picturePos.y + pictureSize.y;
    f.clicked = f.overPicture && ImGui::IsMouseClicked(ImGuiMouseButton_Left);
    bool changed = false;
    const bool buttonUp = !ImGui::IsMouseDown(ImGuiMouseButton_Left);
    // Must come before canvas.active is cleared below, because that is what shows that a gradient
    // has just been drawn.
    if (buttonUp && canvas.active.kind == kPlacing) tools.placingGradient = false;
    // The release is reported as a change, so the caller gets a last true even if the mouse didn't
    // move in this frame.
    if (buttonUp && canvas.active.kind != kNoHandle) changed = true;  // a drag ended this frame
    if (buttonUp && brushStroke().strokeActive) {
        // Resetting the stroke also lets go of the auto-mask snapshot.
        brushStroke() = BrushStroke{};
        changed = true;
    }
    // The handles below then see a free mouse and can show their hover again in the same frame.
    if (buttonUp) canvas.active = {};

    if (tools.leaksPanelOpen && grade.effects.leak.on) leakHandles(f, grade, changed);
    if (tools.vignettePanelOpen) vignetteHandles(f, grade, changed);
    const LensFlare& flare = grade.effects.flare;
    if (tools.flarePanelOpen && flare.on && flare.source) flareHandles(f, grade, changed);
    if (tools.shadersPanelOpen) shaderMouse(f, grade, tools, changed, consumed);
    LocalAdjustments& local = grade.effects.local;
    if (tools.pickPart >= 0) {
        // A right click gives up picking without touching the part.
        if (ImGui::IsMouseClicked(ImGuiMouseButton_Right)) {
            tools.pickPart = -1;
        } else if (tools.masksPanelOpen && local.selectedMask >= 0 &&
                   local.selectedMask < static_cast<int>(local.masks.size())) {
            Mask& mask = local.masks[static_cast<size_t>(local.selectedMask)];
            // The part may have been deleted since picking began, so the index is checked before
            // use.
            if (tools.pickPart < static_cast<int>(mask.comps.size()))
                pickFromPicture(f, mask.comps[static_cast<size_t>(tools.pickPart)], tools, changed, consumed);
        }
    }
    if (tools.masksPanelOpen && !local.masks.empty()) {
        maskPins(f, grade, tools, changed);
        selectedMaskParts(f, grade, pictureSize, changed, consumed);
    }

    // Delete removes the selected mask, on the photo side only.
    const bool photoSide = *gradeKeyHooks() == nullptr;
    // The mouse must be over the picture and free, and no open window may claim the keys, so that
    // Delete pressed for something else doesn't remove a mask.
    if (photoSide && f.overPicture && canvas.active.kind == kNoHandle && !keysHeldByOpenWindow() &&
        local.selectedMask >= 0 && local.selectedMask < static_cast<int>(local.masks.size()) &&
        (ImGui::IsKeyPressed(ImGuiKey_Delete, false) || ImGui::IsKeyPressed(ImGuiKey_Backspace, false))) {
        local.masks.erase(local.masks.begin() + local.selectedMask);
        // Selects the mask that moved into the gap, or the new last one: deleting number 2 of 0 to
        // 2 selects 1. Deleting the sole mask gives -1, which means none.
        local.selectedMask = std::min(local.selectedMask, static_cast<int>(local.masks.size()) - 1);
        local.selectedPart = 0;
        changed = true;
    }
    if (f.anyHovered || canvas.active.kind != kNoHandle) consumed = true;
    // A held handle counts as a change in each frame, even when the mouse rests. A press that just
    // selected something was already reported at the click.
    if (canvas.active.kind != kNoHandle && canvas.active.kind != kSelecting) changed = true;
    return changed;
}

// For a view that shows only the part x0 to x1, y0 to y1 of the picture: builds the matching
// transform and hands over to drawCanvasGizmos.
bool drawCanvasGizmosInView(GradeState& grade, ImDrawList* drawList, ImVec2 picturePos, ImVec2 pictureSize, float x0,
                            float y0, float x1, float y1, int imageW, int imageH, bool& consumed) {
    const float sx = pictureSize.x / std::max(x1 - x0, 1e-6f), sy = pictureSize.y / std::max(y1 - y0, 1e-6f);
    // With x0 0.25, x1 0.75 and a width of 800, sx is 1600 and the offset is 400 left of
    // picturePos.x, so picture x 0.25 lands on the left edge.
    const float T[6] = {sx, 0, picturePos.x - x0 * sx, 0, sy, picturePos.y - y0 * sy};
    return drawCanvasGizmos(grade, drawList, T, picturePos, pictureSize, imageW, imageH, consumed);
}
