// Widgets shared by every grading panel: header, label row, bare slider,
// separator, buttons, the keyframed slider, value formatters. All draw into
// the current window with the fixed grey palette of the grading column.
#pragma once

#include <cstdint>
#include <string>

#include "grade/records/float_field.h"
#include "imgui.h"

// Left margin of every panel (content width = window width - 2 x margin).
float& panelMargin();

// A grey level 0..255 as an opaque colour.
ImVec4 grey(int level);
ImVec4 rgb8(int r, int g, int b, int a = 255);

bool panelHeader(const char* title, bool openByDefault);
// The start of an open panel's body: cursor at x 0, 16 pixels down.
void startPanelBody();
// Caption left, value right; pushes an item width the caller pops after the slider.
void panelLabel(const char* caption, const std::string& valueText);
bool panelSlider(const char* id, float* v, float min, float max);
void panelSeparator();
// A button whose visible text (up to "##") is centred on the ink of its letters.
bool capsButton(const char* label, ImVec2 size);
// The size a button label is drawn at: the font size, or, for a label wider
// than the button, the largest size at which it fits (never cut).
float capsLabelFontSize(float fontSize, float textWidth, float buttonWidth);
bool toggleButton(const char* label, float width, bool selected);
bool choiceButton(const char* label, float width, bool selected);
// Full-width muted button, the RESET buttons of panels.
bool wideButton(const char* label);
// Label row, keyframe diamond (only with published key hooks), slider and
// right-click reset in one.
bool keyframeSlider(const char* sliderId, const std::string& path, const char* caption,
                    const std::string& valueText, float* v, float min, float max, float resetValue);
// Ends the row width that panelLabel pushed and leaves 12 pixels of space.
void endPanelRow();
// Text-field callback for a field bound to a std::string passed as user data
// with ImGuiInputTextFlags_CallbackResize: grows the string to the requested
// length and hands its buffer back to the field.
int stringResizeCallback(ImGuiInputTextCallbackData* data);
// One slider row of the panel layout: label, slider, 12 pixels of space.
bool sliderRow(const char* caption, const char* id, const std::string& valueText, float* v, float min,
               float max);

std::string formatFixed1(float x);
std::string formatFixed2(float x);
std::string formatPercent(float x);
std::string formatInt(float x);  // "%d" of the integer part
std::string formatValue(ValueText kind, float x);

// The row a block's field list describes for `v`: a keyframed slider on the
// path `pathPrefix` + key when the field is animatable, a plain slider row
// otherwise.
bool fieldRow(const FloatField& field, float& v, const std::string& pathPrefix);

ImVec4 hslToRgb(float hueDegrees, float saturation, float lightness);

// Small widgets of the list panels (masks, shaders).
// A 20 x 18 eye at the cursor, open when on; true when clicked (the caller flips the flag).
bool eyeToggle(const char* id, bool on);
// The text as the tooltip of the last item while it is hovered (percent signs stay as they
// are); no tooltip for a null text.
void itemTooltip(const char* text);
// The text at the margin in the colour, wrapped at the window width less the margin.
void panelNote(const char* text, ImVec4 colour);
// Cursor x to 0 and 16 pixels down (the start of a panel body).
void panelGap();
ImVec4 rgba255(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
