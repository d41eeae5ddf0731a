/*
 * Plays a user's hand on a running App: input calls put closures in a queue, and a hook before the
 * interface frame posts the pointer position and passes on at most one closure. Items are looked
 * up by name in the log of the last drawn frame and their rectangles become pointer targets, so a
 * frame must have been stepped before an item can be found. The input calls step the frames that
 * deliver their events before they return. Screenshots replay the last frame's draw data without
 * running a new frame.
 */
#include "tests/ui/ui_driver.h"

#include "media/component_check.h"
#include "media/tool_discovery.h"
#include "photo_ui/preview/canvas_tool_state.h"
#include "tests/support/gl_context.h"

#include <sstream>
#include <vector>

#include <glad/gl.h>

#include "imgui_impl_opengl3.h"
#include "imgui_internal.h"
#include "stb_image_write.h"

namespace ui_test {
namespace {

// Cuts at the first "##", so "Press me##press" gives "Press me", "Probe###probe" gives "Probe" and
// "##MainMenuBar" gives an empty view.
std::string_view visiblePart(std::string_view name) {
    const auto cut = name.find("##");
    return cut == std::string_view::npos ? name : name.substr(0, cut);
}

// Only the logged name is cut, never the wanted one: "Press me##other" does not match "Press
// me##press".
bool nameMatches(std::string_view full, std::string_view wanted) {
    return full == wanted || visiblePart(full) == wanted;
}

ImVec2 centre(const ui_log::Item& item) { return {(item.x0 + item.x1) * 0.5f, (item.y0 + item.y1) * 0.5f}; }

}  // namespace

UiDriver::UiDriver(App& app) : app(app) {
    // ImGui reports items to its test hooks only while this flag is set. It lives in the ImGui
    // context, which must exist before a driver is built.
    GImGui->TestEngineHookItems = true;
    // The hook captures this driver, so the destructor has to clear it while the App is still
    // alive.
    app.beforeInterfaceFrame = [this] {
        ImGuiIO& io = ImGui::GetIO();
        // One queued event a frame, so every press and release is seen as its own frame.
        io.AddMousePosEvent(mouse.x, mouse.y);
        if (!pending.empty()) {
            pending.front()(io);
            pending.pop_front();
        }
    };
}

UiDriver::~UiDriver() {
    app.beforeInterfaceFrame = nullptr;
    // An App already shut down may have taken the ImGui context with it.
    if (ImGui::GetCurrentContext()) GImGui->TestEngineHookItems = false;
}

void UiDriver::step(int frames) {
    for (int i = 0; i < frames; ++i) app.runIteration();
}

void UiDriver::queue(std::function<void(ImGuiIO&)> event) { pending.push_back(std::move(event)); }

// The first match in log order wins, so with an empty window a label used twice gives the earlier
// item. The result points into the last frame's log: take what is needed from it before stepping
// again.
const ui_log::Item* UiDriver::find(std::string_view window, std::string_view label) const {
    for (const auto& item : ui_log::lastFrameItems()) {
        if (!window.empty() && !nameMatches(item.window, window)) continue;
        if (nameMatches(item.label, label)) return &item;
    }
    return nullptr;
}

std::string UiDriver::listItems() const {
    std::ostringstream out;
    for (const auto& item : ui_log::lastFrameItems())
        out << "  [" << item.window << "] \"" << item.label << "\" (" << item.x0 << ", " << item.y0 << ") - ("
            << item.x1 << ", " << item.y1 << ")\n";
    return out.str();
}

void UiDriver::moveTo(ImVec2 point) {
    mouse = point;
    step();
}

bool UiDriver::hover(std::string_view window, std::string_view label) {
    const ui_log::Item* item = find(window, label);
    if (!item) return false;
    // The centre is worked out before the frame runs, as that frame replaces the log the item lies
    // in.
    moveTo(centre(*item));
    return true;
}

void UiDriver::mouseDown(int button) {
    queue([button](ImGuiIO& io) { io.AddMouseButtonEvent(button, true); });
    step();
}

void UiDriver::mouseUp(int button) {
    queue([button](ImGuiIO& io) { io.AddMouseButtonEvent(button, false); });
    step();
}

void UiDriver::wheel(float steps) {
    queue([steps](ImGuiIO& io) { io.AddMouseWheelEvent(0, steps); });
    // The back end's pointer position and ours both arrive every frame, so the
    // library sees the pointer move and holds a wheel event over to the next frame.
    step(2);
}

bool UiDriver::chooseMenuEntry(std::string_view menu, std::string_view entry) {
    if (!click("##MainMenuBar", menu)) return false;
    // One more frame, so that the opened menu's entries are in the log when the next click looks
    // for them.
    step();
    // The menu's popup has a window name generated by ImGui, so the entry is sought in all
    // windows.
    if (!click("", entry)) return false;
    step(3);
    return true;
}

// Takes three frames: pointer, press, release. The pointer arrives first, so the item is already
// hovered when the button goes down.
bool UiDriver::click(std::string_view window, std::string_view label, int button) {
    if (!hover(window, label)) return false;
    mouseDown(button);
    mouseUp(button);
    return true;
}

bool UiDriver::drag(std::string_view window, std::string_view label, ImVec2 delta, int steps) {
    if (!hover(window, label)) return false;
    // Copied because moveTo overwrites the stored pointer at each step.
    const ImVec2 start = mouse;
    mouseDown(0);
    // Counts from 1 to `steps` so that the last move lands exactly on the full delta: 120 pixels
    // in 8 steps go 15, 30, up to 120.
    for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / steps;
        moveTo({start.x + delta.x * t, start.y + delta.y * t});
    }
    mouseUp(0);
    return true;
}

void UiDriver::type(std::string_view text) {
    // A string_view need not end in a null character, which the event call below relies on.
    const std::string copy(text);
    queue([copy](ImGuiIO& io) { io.AddInputCharactersUTF8(copy.c_str()); });
    step();
}

void UiDriver::pressKey(ImGuiKey key, ImGuiKeyChord modifiers) {
    const auto setModifiers = [modifiers](ImGuiIO& io, bool down) {
        if (modifiers & ImGuiMod_Ctrl) io.AddKeyEvent(ImGuiMod_Ctrl, down);
        if (modifiers & ImGuiMod_Shift) io.AddKeyEvent(ImGuiMod_Shift, down);
        if (modifiers & ImGuiMod_Alt) io.AddKeyEvent(ImGuiMod_Alt, down);
    };
    // Modifiers go down before the key and come up after it, so the key press is seen as a chord.
    queue([=](ImGuiIO& io) {
        setModifiers(io, true);
        io.AddKeyEvent(key, true);
    });
    queue([=](ImGuiIO& io) {
        io.AddKeyEvent(key, false);
        setModifiers(io, false);
    });
    // Two closures are queued and each frame takes one.
    step(2);
}

void UiDriver::keyDown(ImGuiKey key) {
    queue([key](ImGuiIO& io) { io.AddKeyEvent(key, true); });
    step();
}

void UiDriver::keyUp(ImGuiKey key) {
    queue([key](ImGuiIO& io) { io.AddKeyEvent(key, false); });
    step();
}

std::vector<uint8_t> UiDriver::drawnAfresh(int& w, int& h) const {
    w = h = 0;
    ImDrawData* data = ImGui::GetDrawData();
    if (!data) return {};
    // Framebuffer pixels, not interface units: 1600 units at a scale of 2 make 3200 pixels.
    w = static_cast<int>(data->DisplaySize.x * data->FramebufferScale.x);
    h = static_cast<int>(data->DisplaySize.y * data->FramebufferScale.y);
    if (w <= 0 || h <= 0) return {};
    test_support::Target target = test_support::makeTarget(w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glViewport(0, 0, w, h);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(data);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    std::vector<uint8_t> pixels = test_support::readFramebufferRGBA8(target.framebuffer, w, h);
    test_support::deleteTarget(target);
    return pixels;
}

bool UiDriver::saveScreenshot(const std::filesystem::path& png) const {
    int w = 0, h = 0;
    const std::vector<uint8_t> pixels = drawnAfresh(w, h);
    if (pixels.empty()) return false;
    // GL rows run bottom first; the picture file runs top first.
    std::vector<unsigned char> flipped(pixels.size());
    // With 900 rows, output row 0 comes from GL row 899.
    for (int y = 0; y < h; ++y)
        std::copy_n(&pixels[static_cast<size_t>(h - 1 - y) * w * 4], w * 4, &flipped[static_cast<size_t>(y) * w * 4]);
    // Blending also changes the target's alpha, so it is set opaque to keep the picture from
    // showing see-through.
    for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
    return stbi_write_png(png.c_str(), w, h, 4, flipped.data(), w * 4) != 0;
}

AppSession::AppSession(bool firstStart) {
    // The canvas tools' state is the process's: each App starts with that of
    // a fresh run, not with what the last test's App left.
    canvasToolState() = CanvasToolState{};
    // Has to come before init, since the marker must be there at start-up.
    if (!firstStart) writeAskedMarker();
    started = app.init();
    // The tool search the App begins at start-up is over before a test goes
    // on: none changes the search path under a running search.
    if (started && !firstStart) findTools({"ffmpeg", "ffprobe"});
}

AppSession::~AppSession() {
    // Runs before the members are destroyed, so the temporary preference folder outlasts the
    // shutdown.
    if (started) app.shutdown();
    canvasToolState() = CanvasToolState{};  // drops the hooks that point into this App
}

}  // namespace ui_test
