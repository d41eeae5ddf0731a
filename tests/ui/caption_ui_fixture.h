// The real App in the video mode with a caption layer, the "Caption style"
// window made large and placed at the top left, a way to scroll any of its
// items into view, and a test window that hosts the inspectors.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/ui_item_log.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "tests/ui/ui_driver.h"
#include "video_ui/video_mode.h"

namespace caption_ui {

inline bool hasText(const std::string& text) { return ui_log::lastFrameText().find(text) != std::string::npos; }

class CaptionWindows : public ::testing::Test {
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

    // A caption on the caption layer (made when missing); returns its id.
    int caption(int64_t frame, const std::string& text) {
        const int id = vm.addCaptionAt(frame, -1, text);
        vm.selection.clear();
        return id;
    }
    Track& captionLayer() { return vm.timeline.tracks[static_cast<size_t>(vm.timeline.trackOfKind(kTrackCaptions))]; }
    size_t undoSteps() const { return vm.history.undoStates.size(); }

    // An item by the label its widget was given, in a window whose name
    // starts with `prefix` (child windows included); found by its id, so also
    // while it is scrolled out of view and for combos, which report no label.
    const ui_log::Item* item(std::string_view prefix, const std::string& label) const {
        return itemAt(prefix, {label});
    }
    // The same under pushed ids: {"Text colour", "##X"} is the red channel.
    const ui_log::Item* itemAt(std::string_view prefix, const std::vector<std::string>& path) const {
        for (const ui_log::Item& it : ui_log::lastFrameItems()) {
            if (it.window.rfind(prefix, 0) != 0) continue;
            ImGuiID id = ImHashStr(it.window.c_str());
            for (const std::string& part : path) id = ImHashStr(part.c_str(), 0, id);
            if (it.id == id) return &it;
        }
        return nullptr;
    }
    // Scrolls the window that holds the item until the item is in view.
    const ui_log::Item* reach(std::string_view prefix, const std::string& label) { return reachAt(prefix, {label}); }
    const ui_log::Item* reachAt(std::string_view prefix, const std::vector<std::string>& path) {
        for (int i = 0; i < 8; ++i) {
            const ui_log::Item* it = itemAt(prefix, path);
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
    bool press(std::string_view prefix, const std::string& label, int button = 0) {
        const ui_log::Item* it = reach(prefix, label);
        if (!it) return false;
        driver.moveTo(ImVec2((it->x0 + it->x1) * 0.5f, (it->y0 + it->y1) * 0.5f));
        driver.mouseDown(button);
        driver.mouseUp(button);
        driver.step(2);
        return true;
    }
    bool hoverOn(std::string_view prefix, const std::string& label) {
        const ui_log::Item* it = reach(prefix, label);
        if (!it) return false;
        driver.moveTo(ImVec2((it->x0 + it->x1) * 0.5f, (it->y0 + it->y1) * 0.5f));
        driver.step(3);
        return true;
    }
    bool dragOn(std::string_view prefix, const std::string& label, ImVec2 delta) {
        const ui_log::Item* it = reach(prefix, label);
        if (!it) return false;
        const ImVec2 start((it->x0 + it->x1) * 0.5f, (it->y0 + it->y1) * 0.5f);
        driver.moveTo(start);
        driver.mouseDown();
        for (int i = 1; i <= 10; ++i) driver.moveTo(ImVec2(start.x + delta.x * i / 10, start.y + delta.y * i / 10));
        driver.mouseUp();
        driver.step(2);
        return true;
    }
    // An entry of the open combo list.
    bool choose(const std::string& entry) {
        for (const ui_log::Item& it : ui_log::lastFrameItems()) {
            if (it.window.rfind("##Combo", 0) != 0 || it.label != entry) continue;
            driver.moveTo(ImVec2((it.x0 + it.x1) * 0.5f, (it.y0 + it.y1) * 0.5f));
            driver.mouseDown();
            driver.mouseUp();
            driver.step(2);
            return true;
        }
        return false;
    }
    bool pick(std::string_view prefix, const std::string& combo, const std::string& entry) {
        return press(prefix, combo) && choose(entry);
    }
    void openStyleWindow() {
        vm.captionWindows.captionStyleOpen = true;
        driver.step(3);
    }
    // Ctrl+click on a slider, then the typed value and Enter.
    bool typeInto(std::string_view prefix, const std::string& label, const std::string& value) {
        return typeAt(reach(prefix, label), value);
    }
    bool typeAt(const ui_log::Item* it, const std::string& value) {
        if (!it) return false;
        driver.moveTo(ImVec2((it->x0 + it->x1) * 0.5f, (it->y0 + it->y1) * 0.5f));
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

    ui_test::AppSession session;
    App& app = session.app;
    VideoMode& vm = session.app.videoMode;
    ui_test::UiDriver driver{session.app};
    std::function<void()> hosted;  // drawn inside "Inspector test"
    std::string scrollWindow;
    float scrollBy = 0;

private:
    void drawExtras() {
        if (ImGuiWindow* style = ImGui::FindWindowByName("Caption style")) {
            ImGui::SetWindowPos(style, ImVec2(0, 24));
            ImGui::SetWindowSize(style, ImVec2(1100, 870));
        }
        if (!scrollWindow.empty()) {
            if (ImGuiWindow* w = ImGui::FindWindowByName(scrollWindow.c_str())) ImGui::SetScrollY(w, w->Scroll.y + scrollBy);
            scrollWindow.clear();
        }
        if (hosted) {
            ImGui::SetNextWindowPos(ImVec2(1110, 24));
            ImGui::SetNextWindowSize(ImVec2(480, 870));
            ImGui::Begin("Inspector test", nullptr, ImGuiWindowFlags_NoMove);
            hosted();
            ImGui::End();
        }
    }
};

}  // namespace caption_ui
