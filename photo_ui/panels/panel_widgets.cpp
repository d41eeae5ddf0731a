/*
 * Draws the panel controls in immediate mode: a call lays out and paints its item and reports this
 * frame's input, and the one value kept here between calls is the shared margin. Colours and style
 * values are pushed just before an item and must be popped by the same count after it. A slider
 * row is a bracket: panelLabel places the texts and pushes an item width, the slider uses it, and
 * endPanelRow or keyframeSlider pops it. fieldRow chooses between the plain and the keyframed row,
 * and both write the caller's float in place.
 */
#include "photo_ui/panels/panel_widgets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "imgui_internal.h"
#include "timeline/param_path.h"

// Hands out a reference to one static, so assigning through it moves the margin for whatever reads
// it afterwards.
float& panelMargin() {
    static float margin = 16.0f;
    return margin;
}

ImVec4 grey(int level) {
    const float v = level / 255.0f;
    return ImVec4(v, v, v, 1.0f);
}

ImVec4 rgb8(int r, int g, int b, int a) { return ImVec4(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f); }

namespace {

ImU32 greyU32(int level, int alpha = 255) { return IM_COL32(level, level, level, alpha); }

// A one-pixel grey-57 line across the window at the cursor's screen y.
void ruleAcrossWindow() {
    const ImVec2 pos = ImGui::GetWindowPos();
    // The draw list works in screen coordinates and does not move the layout cursor, so the line
    // spans the window without regard to its padding and takes up no height.
    const float y = ImGui::GetCursorScreenPos().y;
    ImGui::GetWindowDrawList()->AddLine(ImVec2(pos.x, y), ImVec2(pos.x + ImGui::GetWindowWidth(), y),
                                        greyU32(57), 1.0f);
}

}  // namespace

bool panelHeader(const char* title, bool openByDefault) {
    ImGui::PushStyleColor(ImGuiCol_Header, grey(38));
    ImGui::PushStyleColor(ImGuiCol_HeaderHovered, grey(57));
    ImGui::PushStyleColor(ImGuiCol_HeaderActive, grey(57));
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(16, 10));
    // ImGui remembers whether the header is open under the title's ID; the flag decides only the
    // first state.
    const bool open = ImGui::CollapsingHeader(title, openByDefault ? ImGuiTreeNodeFlags_DefaultOpen : 0);
    ImGui::PopStyleVar();
    ImGui::PopStyleColor(3);
    ruleAcrossWindow();
    return open;
}

void startPanelBody() {
    ImGui::SetCursorPosX(0);
    ImGui::Dummy(ImVec2(0, 16));
}

void panelLabel(const char* caption, const std::string& valueText) {
    const float margin = panelMargin();
    const float width = ImGui::GetWindowWidth();
    ImGui::SetCursorPosX(margin);
    const float lineStart = ImGui::GetCursorPosX();
    ImGui::TextColored(grey(141), "%s", caption);
    // Right-aligns the value 16 pixels from the window's edge: in a window 300 wide, a text of 40
    // starts at 244. When the window is too narrow for that, the value is left out.
    const float valueX = width - ImGui::CalcTextSize(valueText.c_str()).x - 16.0f;
    if (valueX > lineStart + 4.0f) {
        ImGui::SameLine(valueX);
        ImGui::TextColored(grey(198), "%s", valueText.c_str());
    }
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 2.0f);
    ImGui::SetCursorPosX(margin);
    // ImGui reads a negative item width as a distance from the right edge, so the floor of 60 also
    // keeps a very narrow window from changing the meaning of the number.
    ImGui::PushItemWidth(std::max(60.0f, width - 2.0f * margin));
}

bool panelSlider(const char* id, float* v, float min, float max) {
    ImGui::PushStyleVar(ImGuiStyleVar_GrabRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 0.0f);
    ImGui::PushStyleColor(ImGuiCol_FrameBg, grey(57));
    ImGui::PushStyleColor(ImGuiCol_SliderGrab, grey(255));
    ImGui::PushStyleColor(ImGuiCol_SliderGrabActive, grey(255));
    // The empty format keeps ImGui from printing the number on the slider; the row's label shows
    // it instead.
    const bool changed = ImGui::SliderFloat(id, v, min, max, "", 0);
    ImGui::PopStyleColor(3);
    ImGui::PopStyleVar(2);
    return changed;
}

void panelSeparator() {
    ImGui::Dummy(ImVec2(0, 16));
    ruleAcrossWindow();
}

float capsLabelFontSize(float fontSize, float textWidth, float buttonWidth) {
    // One pixel of room on either side, as a label that fits keeps.
    const float room = buttonWidth - 2.0f;
    if (textWidth <= room || textWidth <= 0) return fontSize;
    // Text width grows in step with font size: a text 120 wide at size 16 in a button of 82 has 80
    // pixels of room and is drawn at 16 x 80 / 120 = 10.7. The floor of 1 keeps the size above
    // zero when a button has no room at all.
    return std::max(1.0f, fontSize * std::max(room, 0.0f) / textWidth);
}

bool capsButton(const char* label, ImVec2 size) {
    const char* end = std::strstr(label, "##");
    const std::string visible = end ? std::string(label, end) : std::string(label);
    // Starting the label with "##" stops ImGui from drawing text of its own, while the whole label
    // still feeds the ID, so "RESET##wb" and "RESET##exp" remain two buttons.
    const std::string id = std::string("##") + label;
    const bool pressed = ImGui::Button(id.c_str(), size);
    const ImVec2 r0 = ImGui::GetItemRectMin(), r1 = ImGui::GetItemRectMax();
    if (!visible.empty()) {
        ImFont* font = ImGui::GetFont();
        // Glyph offsets are stored for the font's own size; this converts them to the size in use.
        const float scale = ImGui::GetFontSize() / font->FontSize;
        // Ink span of the visible glyphs, so capitals sit optically centred.
        float top = 1e9f, bottom = -1e9f;
        for (const char* c = visible.c_str(); *c;) {
            unsigned int cp = 0;
            c += ImTextCharFromUtf8(&cp, c, nullptr);
            // Missing glyphs and invisible ones such as the space have no ink and must not widen
            // the span.
            const ImFontGlyph* g = font->FindGlyphNoFallback(static_cast<ImWchar>(cp));
            if (!g || !g->Visible) continue;
            top = std::min(top, g->Y0);
            bottom = std::max(bottom, g->Y1);
        }
        // Without any visible glyph the span is still inverted, so the full line height stands in
        // for it.
        if (top > bottom) top = 0, bottom = font->FontSize;
        // A text wider than its button is drawn at the largest size that fits.
        const float fullWidth = ImGui::CalcTextSize(visible.c_str()).x;
        const float size = capsLabelFontSize(ImGui::GetFontSize(), fullWidth, r1.x - r0.x);
        const float shrink = size / ImGui::GetFontSize();
        // Brings the ink span to the drawn size: offsets 3 and 13 halved become 1.5 and 6.5, so
        // the ink's middle lies 4 pixels below the text origin, and y is set back by that much
        // from the button's middle.
        top *= scale * shrink, bottom *= scale * shrink;
        const float x = (r0.x + r1.x) * 0.5f - fullWidth * shrink * 0.5f;
        const float y = (r0.y + r1.y) * 0.5f - (top + bottom) * 0.5f;
        ImDrawList* dl = ImGui::GetWindowDrawList();
        dl->PushClipRect(r0, r1, true);
        // Whole-pixel positions keep the letters sharp, and the text never starts left of the
        // button's first inner pixel.
        dl->AddText(font, size, ImVec2(std::floor(std::max(x, r0.x + 1.0f)), std::floor(y)),
                    ImGui::GetColorU32(ImGuiCol_Text), visible.c_str());
        dl->PopClipRect();
    }
    return pressed;
}

bool toggleButton(const char* label, float width, bool selected) {
    ImGui::PushStyleColor(ImGuiCol_Button, grey(selected ? 82 : 38));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, grey(57));
    ImGui::PushStyleColor(ImGuiCol_Text, grey(selected ? 244 : 198));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 0.0f);
    const bool pressed = capsButton(label, ImVec2(width, 24));
    ImGui::PopStyleVar();
    ImGui::PopStyleColor(3);
    return pressed;
}

// Differs from toggleButton in that ImGui draws the label itself: it is centred by line height
// rather than by ink, and one that is too wide is clipped, not shrunk. The text colour is the same
// in both states.
bool choiceButton(const char* label, float width, bool selected) {
    ImGui::PushStyleColor(ImGuiCol_Button, grey(selected ? 70 : 38));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, grey(57));
    ImGui::PushStyleColor(ImGuiCol_Text, grey(198));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 0.0f);
    const bool pressed = ImGui::Button(label, ImVec2(width, 24));
    ImGui::PopStyleVar();
    ImGui::PopStyleColor(3);
    return pressed;
}

bool wideButton(const char* label) {
    const float margin = panelMargin();
    ImGui::SetCursorPosX(margin);
    ImGui::PushStyleColor(ImGuiCol_Button, grey(38));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, grey(57));
    ImGui::PushStyleColor(ImGuiCol_Text, grey(141));
    const bool pressed = capsButton(label, ImVec2(ImGui::GetWindowWidth() - 2.0f * margin, 22));
    ImGui::PopStyleColor(3);
    return pressed;
}

// Lays out the label row, steps back up to put the diamond beside the value, then returns below
// for the slider. The result is true for a click on the diamond as well as for an edit, but
// valueChanged is called only for an edit or a reset. An empty path gives a row without a diamond
// that reports to no hook.
bool keyframeSlider(const char* sliderId, const std::string& path, const char* caption,
                    const std::string& valueText, float* v, float min, float max, float resetValue) {
    GradeKeyHooks* hooks = *gradeKeyHooks();
    bool changed = false;
    const float rowY = ImGui::GetCursorPosY();
    panelLabel(caption, valueText);
    if (hooks && !path.empty() && hooks->keyState) {
        const int state = hooks->keyState(path);
        // Saved below the label row, since the diamond moves the cursor up; without restoring it
        // the slider would not land under its caption.
        const ImVec2 saved = ImGui::GetCursorPos();
        // The diamond starts 22 pixels left of the value: in a window 300 wide with a text of 40
        // it covers x 222 to 236, which leaves 8 pixels before the value at 244.
        ImGui::SetCursorPos(
            ImVec2(ImGui::GetWindowWidth() - 16.0f - ImGui::CalcTextSize(valueText.c_str()).x - 22.0f, rowY));
        // The button's own ID is the same in every row, so the path has to tell the rows apart.
        ImGui::PushID(path.c_str());
        if (ImGui::InvisibleButton("##kf", ImVec2(14, 14))) {
            if (hooks->toggleKey) hooks->toggleKey(path, *v);
            changed = true;
        }
        const bool hovered = ImGui::IsItemHovered();
        const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
        const ImVec2 c((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
        const float h = 4.5f;
        const ImVec2 p1(c.x, c.y - h), p2(c.x + h, c.y), p3(c.x, c.y + h), p4(c.x - h, c.y);
        ImDrawList* dl = ImGui::GetWindowDrawList();
        // `state` was read before the button, so a click shows its effect on the diamond from the
        // next frame on.
        if (state == 2)
            dl->AddQuadFilled(p1, p2, p3, p4, IM_COL32(255, 190, 40, 255));
        else if (state == 1)
            dl->AddQuad(p1, p2, p3, p4, IM_COL32(255, 190, 40, 200), 1.3f);
        else
            dl->AddQuad(p1, p2, p3, p4, greyU32(hovered ? 200 : 90), 1.3f);
        if (hovered)
            ImGui::SetTooltip("%s", state == 2   ? "Remove the keyframe at the playhead"
                                    : state == 1 ? "Add a keyframe at the playhead (animated)"
                                                 : "Animate: add a keyframe at the playhead");
        ImGui::PopID();
        ImGui::SetCursorPos(saved);
    }
    bool edited = panelSlider(sliderId, v, min, max);
    // This and the hover test below ask about the last item submitted, so no other widget may come
    // between them and the slider.
    if (ImGui::IsItemClicked(ImGuiMouseButton_Right)) {
        *v = resetValue;
        edited = true;
    }
    if (ImGui::IsItemHovered() && !ImGui::IsItemActive()) ImGui::SetTooltip("Right-click: reset");
    if (edited) {
        // A reset passes through here too, so the hooks hear of it just as they hear of a drag.
        if (hooks && !path.empty() && hooks->valueChanged) hooks->valueChanged(path, *v);
        changed = true;
    }
    ImGui::PopItemWidth();
    ImGui::Dummy(ImVec2(0, 12));
    return changed;
}

void endPanelRow() {
    ImGui::PopItemWidth();
    ImGui::Dummy(ImVec2(0, 12));
}

int stringResizeCallback(ImGuiInputTextCallbackData* data) {
    if (data->EventFlag != ImGuiInputTextFlags_CallbackResize) return 0;
    auto* text = static_cast<std::string*>(data->UserData);
    text->resize(static_cast<size_t>(data->BufTextLen));
    // The resize may have moved the characters, so the field must be given the new address before
    // it writes again.
    data->Buf = text->data();
    return 0;
}

bool sliderRow(const char* caption, const char* id, const std::string& valueText, float* v, float min,
               float max) {
    panelLabel(caption, valueText);
    const bool changed = panelSlider(id, v, min, max);
    endPanelRow();
    return changed;
}

std::string formatFixed1(float x) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", x);
    return text;
}

std::string formatFixed2(float x) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", x);
    return text;
}

std::string formatPercent(float x) {
    char text[32];
    // Adding 0.5 before the cut rounds to the nearest whole percent: 0.256 becomes 26.1 and prints
    // as "26%".
    std::snprintf(text, sizeof text, "%d%%", static_cast<int>(x * 100.0f + 0.5f));
    return text;
}

std::string formatInt(float x) {
    char text[32];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(x));
    return text;
}

std::string formatValue(ValueText kind, float x) {
    char text[32];
    switch (kind) {
    case ValueText::kPercent: return formatPercent(x);
    case ValueText::kFixed1: return formatFixed1(x);
    case ValueText::kFixed2: return formatFixed2(x);
    case ValueText::kInt: return formatInt(x);
    // The plus flag writes the sign of positive numbers and of zero too, so 3 prints as "+3" and 0
    // as "+0".
    case ValueText::kSigned0: std::snprintf(text, sizeof text, "%+.0f", static_cast<double>(x)); return text;
    case ValueText::kSignedEv: std::snprintf(text, sizeof text, "%+.2f EV", static_cast<double>(x)); return text;
    }
    return {};
}

bool fieldRow(const FloatField& field, float& v, const std::string& pathPrefix) {
    // Formatted before the slider runs, so the text shows the value from the start of the frame
    // and follows a drag one frame later.
    const std::string text = formatValue(field.text, v);
    if (field.animatable)
        return keyframeSlider(field.id, pathPrefix + field.key, field.label, text, &v, field.min, field.max,
                              field.reset);
    return sliderRow(field.label, field.id, text, &v, field.min, field.max);
}

// Builds the colour from its chroma `c`, the second-strongest channel `x` and an offset `m` that
// lifts all three to the lightness. Hue 30 at full saturation and lightness 0.5 gives c = 1, hp =
// 0.5, x = 0.5 and m = 0, which is (1, 0.5, 0), an orange. The hue is expected to be zero or more;
// 360 wraps round to sector 0 and gives the same red as 0.
ImVec4 hslToRgb(float h, float s, float l) {
    const float c = (1.0f - std::fabs(2.0f * l - 1.0f)) * s;
    const float hp = h / 60.0f;
    const float x = c * (1.0f - std::fabs(std::fmod(hp, 2.0f) - 1.0f));
    float r = 0, g = 0, b = 0;
    switch (static_cast<int>(hp) % 6) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
    }
    const float m = l - c / 2.0f;
    return ImVec4(r + m, g + m, b + m, 1.0f);
}

bool eyeToggle(const char* id, bool on) {
    const bool clicked = ImGui::InvisibleButton(id, ImVec2(20, 18));
    const bool hovered = ImGui::IsItemHovered();
    const ImVec2 corner = ImGui::GetItemRectMin();
    const ImVec2 c(corner.x + 10, corner.y + 9);
    const ImU32 colour = hovered ? greyU32(255) : greyU32(on ? 200 : 90);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // A quadratic curve reaches only half way to its control point, so control points 8 pixels
    // above and below draw an eye 8 pixels high in all, within the button's 18.
    dl->AddBezierQuadratic(ImVec2(c.x - 8, c.y), ImVec2(c.x, c.y - 8), ImVec2(c.x + 8, c.y), colour, 1.3f);
    dl->AddBezierQuadratic(ImVec2(c.x - 8, c.y), ImVec2(c.x, c.y + 8), ImVec2(c.x + 8, c.y), colour, 1.3f);
    if (on)
        dl->AddCircleFilled(c, 2.6f, colour);
    else
        dl->AddLine(ImVec2(c.x - 7, c.y + 6), ImVec2(c.x + 7, c.y - 6), colour, 1.5f);
    if (hovered) ImGui::SetTooltip("%s", on ? "Hide (switch off)" : "Show (switch on)");
    return clicked;
}

void itemTooltip(const char* text) {
    if (text && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", text);
}

void panelNote(const char* text, ImVec4 colour) {
    const float margin = panelMargin();
    ImGui::SetCursorPosX(margin);
    // The wrap position is an x inside the window, not a width, so only the right margin is
    // subtracted.
    ImGui::PushTextWrapPos(ImGui::GetWindowWidth() - margin);
    ImGui::TextColored(colour, "%s", text);
    ImGui::PopTextWrapPos();
}

void panelGap() { startPanelBody(); }

ImVec4 rgba255(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { return rgb8(r, g, b, a); }
