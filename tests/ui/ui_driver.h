// Drives the real program window in tests: steps frames of an App, finds the
// items the interface drew by window and label, moves the mouse, clicks,
// drags, types and saves screenshots. Input goes in through the interface
// library's event queue after the platform back end has read the real pointer,
// so the driver's pointer is the only one the interface sees.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "imgui.h"
#include "app/ui_item_log.h"
#include "tests/support/temp_folder.h"

namespace ui_test {

class UiDriver {
public:
    explicit UiDriver(App& app);
    ~UiDriver();
    UiDriver(const UiDriver&) = delete;
    UiDriver& operator=(const UiDriver&) = delete;

    // Runs main-loop iterations of the App.
    void step(int frames = 1);

    // An item drawn in the last frame. `window` and `label` match either the
    // full name or the visible part before "##"; an empty window matches any.
    const ui_log::Item* find(std::string_view window, std::string_view label) const;
    // Every item of the last frame, one a line, for failure messages.
    std::string listItems() const;

    void moveTo(ImVec2 point);
    bool hover(std::string_view window, std::string_view label);
    bool click(std::string_view window, std::string_view label, int button = 0);
    // Opens a menu of the main menu bar and clicks one of its entries, then
    // runs the frames that carry the entry out.
    bool chooseMenuEntry(std::string_view menu, std::string_view entry);
    // Presses on the item's centre, moves by `delta` in `steps` frames, releases.
    bool drag(std::string_view window, std::string_view label, ImVec2 delta, int steps = 8);
    void mouseDown(int button = 0);
    void mouseUp(int button = 0);
    // One wheel movement at the current pointer (positive: away from the user).
    void wheel(float steps);
    // Types UTF-8 text into whatever field has keyboard focus.
    void type(std::string_view text);
    void pressKey(ImGuiKey key, ImGuiKeyChord modifiers = 0);
    // Holds a key (ImGuiMod_Ctrl, ImGuiMod_Shift, ...) down until keyUp.
    void keyDown(ImGuiKey key);
    void keyUp(ImGuiKey key);

    // The last frame's draw data drawn whole into a target of its own, as
    // RGBA8 rows bottom first (GL's order), with its size; empty without a frame.
    std::vector<uint8_t> drawnAfresh(int& w, int& h) const;
    // Draws the last frame again and writes it as PNG.
    bool saveScreenshot(const std::filesystem::path& png) const;

    ImVec2 mouse{-10000.0f, -10000.0f};

private:
    void queue(std::function<void(ImGuiIO&)> event);

    App& app;
    std::deque<std::function<void(ImGuiIO&)>> pending;
};

// An App started with its preference folder in a private temporary folder,
// shut down at the end of the test.
// Unless `firstStart` is asked for, the components folder holds "asked.txt"
// before start-up, so the components window never opens by itself. Each App
// starts with the canvas tools' state (canvasToolState) of a fresh run.
struct AppSession {
    explicit AppSession(bool firstStart = false);
    ~AppSession();
    test_support::ScopedDataHome home;
    App app;
    bool started = false;
};

}  // namespace ui_test
