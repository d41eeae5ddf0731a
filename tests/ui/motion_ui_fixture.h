// The real App in the video mode, whose timeline window draws the Motion
// graphics window, placed here at the top left, and a test window beside it
// that hosts single controls; items are
// found by label or by the id path the window builds, and the glyphs of the
// key buttons are read from the last frame's draw list.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/ui_item_log.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "tests/ui/ui_driver.h"
#include "video_ui/video_mode.h"

namespace motion_ui {

constexpr const char* kEditor = "Motion graphics###gfxed";
constexpr const char* kHost = "Keyed test";
constexpr const char* kTabNames[9] = {"Text",      "Text box", "Animate", "Highlights", "Shapes",
                                      "Transform", "Masks",    "Presets", "Easing"};

inline bool hasText(const std::string& text) { return ui_log::lastFrameText().find(text) != std::string::npos; }
inline ImVec2 centre(const ui_log::Item& it) { return ImVec2((it.x0 + it.x1) * 0.5f, (it.y0 + it.y1) * 0.5f); }

class MotionWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.started);
        driver.step(3);
        ASSERT_TRUE(driver.chooseMenuEntry("Video", "New video timeline")) << driver.listItems();
        ASSERT_TRUE(vm.active);
        ui_log::captureText(true);
        app.extraInterface = [this] { drawExtras(); };
    }
    void TearDown() override {
        app.extraInterface = nullptr;
        ui_log::captureText(false);
    }

    // ---- the timeline ----
    int videoTrack(size_t n = 0) {
        size_t seen = 0;
        for (Track& t : vm.timeline.tracks)
            if (t.kind == kTrackVideo && seen++ == n) return vm.timeline.trackIndex(t.id);
        return -1;
    }
    // A clip made by `fill`, placed on a video layer (made when needed) at start.
    int addClip(int64_t start, int64_t length, const std::function<void(Clip&)>& fill = {}) {
        Clip c;
        c.length = length;
        c.still = true;
        if (fill) fill(c);
        int track = c.audio ? vm.timeline.trackOfKind(kTrackAudio)
                            : (c.caption ? vm.timeline.trackOfKind(kTrackCaptions) : videoTrack());
        if (track < 0) track = vm.timeline.addTrack("", c.trackKind());
        int id = vm.timeline.addClip(track, c, start);
        if (id == 0) id = vm.timeline.addClip(vm.timeline.addTrack("", c.trackKind()), c, start);
        return id;
    }
    Clip& clip(int id) { return *vm.timeline.findClip(id); }
    void select(int id) {
        vm.selection = {id};
        driver.step(2);
    }
    size_t undoSteps() const { return vm.history.undoStates.size(); }

    // ---- items ----
    // An item of a window (its full name) by the id path under it.
    const ui_log::Item* itemAt(const std::string& window, const std::vector<std::string>& path) const {
        ImGuiID id = ImHashStr(window.c_str());
        for (const std::string& part : path) id = ImHashStr(part.c_str(), 0, id);
        for (const ui_log::Item& it : ui_log::lastFrameItems())
            if (it.id == id) return &it;
        return nullptr;
    }
    const ui_log::Item* editorItem(const std::vector<std::string>& path) const { return itemAt(kEditor, path); }
    // Every item of windows whose name starts with prefix and whose label is
    // `label`, in drawing order.
    std::vector<const ui_log::Item*> itemsLabelled(std::string_view prefix, std::string_view label) const {
        std::vector<const ui_log::Item*> out;
        for (const ui_log::Item& it : ui_log::lastFrameItems())
            if (it.window.rfind(prefix, 0) == 0 && it.label == label) out.push_back(&it);
        return out;
    }
    const ui_log::Item* labelled(std::string_view prefix, std::string_view label, size_t n = 0) const {
        const auto all = itemsLabelled(prefix, label);
        return n < all.size() ? all[n] : nullptr;
    }
    std::vector<std::string> shownTabs() const {
        std::vector<std::string> out;
        for (const char* name : kTabNames)
            if (editorItem({"##gfxtabs", name})) out.push_back(name);
        return out;
    }
    // The tab whose body was drawn in the last frame, -1 none.
    int selectedTab() const {
        const ImGuiID bar = ImHashStr("##gfxtabs", 0, ImHashStr(kEditor));
        ImGuiTabBar* tabs = GImGui->TabBars.GetByKey(bar);
        if (!tabs) return -1;
        for (int i = 0; i < 9; ++i)
            if (tabs->VisibleTabId == ImHashStr(kTabNames[i], 0, bar)) return i;
        return -1;
    }
    // A click on the empty host window closes any popup.
    void closePopups() {
        driver.moveTo(ImVec2(1200, 860));
        driver.mouseDown();
        driver.mouseUp();
        driver.step(2);
    }
    // The pointer where it shows no tooltip.
    void park() {
        driver.moveTo(ImVec2(1590, 890));
        driver.step();
    }
    // Scrolls the window that holds the item until the item is in view; the
    // item again from the frame after.
    const ui_log::Item* reach(std::string_view prefix, std::string_view label, size_t n = 0) {
        for (int i = 0; i < 8; ++i) {
            const ui_log::Item* it = labelled(prefix, label, n);
            if (!it) return nullptr;
            ImGuiWindow* holder = ImGui::FindWindowByName(it->window.c_str());
            if (!holder) return nullptr;
            const float top = holder->InnerClipRect.Min.y, bottom = holder->InnerClipRect.Max.y;
            const float middle = (it->y0 + it->y1) * 0.5f;
            if (middle >= top + 4 && middle <= bottom - 4) return it;
            scrollWindow = it->window;
            scrollBy = it->y0 - (top + bottom) * 0.5f;
            driver.step(3);
        }
        return nullptr;
    }
    bool pressAt(const ui_log::Item* it, int button = 0) {
        if (!it) return false;
        driver.moveTo(centre(*it));
        driver.mouseDown(button);
        driver.mouseUp(button);
        driver.step(2);
        return true;
    }
    bool press(std::string_view prefix, std::string_view label, size_t n = 0, int button = 0) {
        return pressAt(labelled(prefix, label, n), button);
    }
    // A menu or popup entry of the last frame by its label.
    bool choose(std::string_view label) {
        for (const ui_log::Item& it : ui_log::lastFrameItems())
            if ((it.window.rfind("##Popup", 0) == 0 || it.window.rfind("##Menu", 0) == 0) && it.label == label)
                return pressAt(&it);
        return false;
    }
    bool popupShows(std::string_view label) const {
        for (const ui_log::Item& it : ui_log::lastFrameItems())
            if ((it.window.rfind("##Popup", 0) == 0 || it.window.rfind("##Menu", 0) == 0) && it.label == label)
                return true;
        return false;
    }
    // Presses, moves by delta over `frames` frames and releases.
    bool dragAt(const ui_log::Item* it, ImVec2 delta, int frames = 10) {
        if (!it) return false;
        const ImVec2 start = centre(*it);
        driver.moveTo(start);
        driver.mouseDown();
        for (int i = 1; i <= frames; ++i)
            driver.moveTo(ImVec2(start.x + delta.x * i / frames, start.y + delta.y * i / frames));
        driver.mouseUp();
        driver.step(2);
        return true;
    }
    // Ctrl+click on a slider or drag field, then the typed value and Enter.
    bool typeAt(const ui_log::Item* it, const std::string& value) {
        if (!it) return false;
        driver.moveTo(centre(*it));
        driver.keyDown(ImGuiMod_Ctrl);
        driver.mouseDown();
        driver.mouseUp();
        driver.keyUp(ImGuiMod_Ctrl);
        driver.step();
        driver.pressKey(ImGuiKey_A, ImGuiMod_Ctrl);
        driver.type(value);
        driver.pressKey(ImGuiKey_Enter);
        driver.step(2);
        return true;
    }

    // ---- the glyph of a key button, read from the host window's draw list ----
    enum class Glyph { kNone, kDot, kOutline, kDiamond };
    Glyph glyphOf(const ui_log::Item* key, const char* window = kHost) const {
        if (!key) return Glyph::kNone;
        ImGuiWindow* w = ImGui::FindWindowByName(window);
        if (!w) return Glyph::kNone;
        const ImVec2 c(key->x0 + 7, (key->y0 + key->y1) * 0.5f);
        bool diamond = false, outline = false, dot = false;
        for (const ImDrawVert& v : w->DrawList->VtxBuffer) {
            if (std::abs(v.pos.x - c.x) > 7 || std::abs(v.pos.y - c.y) > 7) continue;
            if (v.col == IM_COL32(255, 210, 60, 255)) diamond = true;
            if (v.col == IM_COL32(255, 210, 60, 200)) outline = true;
            if (v.col == IM_COL32(120, 120, 120, 255)) dot = true;
        }
        return diamond ? Glyph::kDiamond : outline ? Glyph::kOutline : dot ? Glyph::kDot : Glyph::kNone;
    }

    ui_test::AppSession session;
    App& app = session.app;
    VideoMode& vm = session.app.videoMode;
    ui_test::UiDriver driver{session.app};
    std::function<void()> hosted;  // drawn inside the host window
    std::string scrollWindow;
    float scrollBy = 0;
    ImVec2 editorSize{620, 860};

private:
    void drawExtras() {
        if (ImGuiWindow* editor = ImGui::FindWindowByName(kEditor)) {
            ImGui::SetWindowPos(editor, ImVec2(0, 24));
            ImGui::SetWindowSize(editor, editorSize);
        }
        if (!scrollWindow.empty()) {
            if (ImGuiWindow* w = ImGui::FindWindowByName(scrollWindow.c_str())) ImGui::SetScrollY(w, w->Scroll.y + scrollBy);
            scrollWindow.clear();
        }
        if (hosted) {
            ImGui::SetNextWindowPos(ImVec2(640, 24));
            ImGui::SetNextWindowSize(ImVec2(600, 860));
            ImGui::Begin(kHost, nullptr, ImGuiWindowFlags_NoMove);
            hosted();
            ImGui::End();
        }
    }
};

}  // namespace motion_ui
