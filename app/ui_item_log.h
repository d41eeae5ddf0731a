// A log of the interface items drawn in each frame: id, window, label and
// rectangle. The user-interface library reports every item through its item
// hooks; recording is switched on per context (ImGuiContext::TestEngineHookItems),
// which only the interface test driver does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ui_log {

struct Item {
    unsigned id = 0;
    std::string window;      // full name of the window the item was drawn in
    std::string label;       // full label as passed to the widget, "##" part included
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // rectangle in logical pixels
    int statusFlags = 0;     // ImGuiItemStatusFlags of the item in that frame
};

// Items of the newest frame that reported any, in drawing order.
const std::vector<Item>& lastFrameItems();
// Frame number (ImGui::GetFrameCount) of those items; -1 before any frame.
int lastFrameNumber();
void clear();

// With capture on, the text every window rendered (captions, value texts,
// combo previews, tooltips) is kept per frame through the library's text log,
// started again at the first item of each window (the log ends with every
// window). Switch it on once the interface context exists.
void captureText(bool on);
// The text of the newest complete frame, one rendered line a line.
const std::string& lastFrameText();

}  // namespace ui_log
