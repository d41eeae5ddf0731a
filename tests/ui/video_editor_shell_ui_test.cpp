// The App's side of the video editor in the real program window under its own
// X server: the timeline window in the band the layout keeps for it, the
// effects window only on the photo side, Ctrl+Z / Ctrl+Y / Ctrl+Shift+Z and
// the Edit menu stepping the timeline's history or the grade's, and the
// caption style window drawn once a frame.
#include <SDL.h>

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "imgui.h"
#include "imgui_internal.h"
#include "tests/ui/ui_driver.h"
#include "video_ui/video_mode.h"

using ui_test::AppSession;
using ui_test::UiDriver;

namespace {

bool drewIn(const std::string& window) {
    for (const ui_log::Item& item : ui_log::lastFrameItems())
        if (item.window.rfind(window, 0) == 0) return true;
    return false;
}

class VideoEditorShell : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.started);
        driver.step(3);
    }
    void enterEditor() {
        ASSERT_TRUE(driver.chooseMenuEntry("Video", "New video timeline")) << driver.listItems();
        ASSERT_TRUE(vm.active);
        vm.timeline.length = 200;
    }
    // The rectangle the timeline window had in the last frame.
    ImRect timelineRect() const {
        ImGuiWindow* w = ImGui::FindWindowByName("##timeline");
        if (!w || !w->WasActive) return ImRect();
        return ImRect(w->Pos, ImVec2(w->Pos.x + w->Size.x, w->Pos.y + w->Size.y));
    }
    ImVec2 overTimeline() const {
        const ImRect r = timelineRect();
        return ImVec2(r.Min.x + r.GetWidth() * 0.5f, r.Max.y - 20);
    }
    ImVec2 overPreview() const { return ImVec2(app.workLeft + app.controlsWidth + 200, app.workTop + 100); }

    // One timeline edit (the In point) and one grade edit (the exposure),
    // each recorded in its own history.
    void makeBothEdits() {
        vm.pushUndo();
        vm.timeline.in = 42;
        app.grade.temp = 1.5f;
        app.pushUndo();
    }

    AppSession session;
    App& app = session.app;
    VideoMode& vm = session.app.videoMode;
    UiDriver driver{session.app};
};

TEST_F(VideoEditorShell, TheTimelineWindowFillsTheBandUnderThePreview) {
    // A work area 1600 wide that leaves 880 below the menu bar's free band,
    // as a 1600 x 900 work area does with a 20-pixel bar, whatever the bar's
    // height with the fonts at hand.
    const int bar = static_cast<int>(app.menuBarHeight);
    ASSERT_GT(bar, 0);
    SDL_SetWindowSize(app.window, 1600, 880 + 2 * bar);
    driver.step(3);
    enterEditor();
    driver.step(2);

    ASSERT_EQ(ImGui::GetMainViewport()->WorkSize.x, 1600.0f);
    ASSERT_EQ(app.workHeight, 880.0f);
    EXPECT_EQ(app.timelineHeight, 299.0f);
    EXPECT_EQ(app.scopeStripHeight, 193.0f);
    EXPECT_EQ(app.previewHeight, 388.0f);
    EXPECT_EQ(app.workTop, 2.0f * bar);
    const ImRect r = timelineRect();
    EXPECT_EQ(r.Min.x, app.workLeft + 300);
    EXPECT_EQ(r.Min.y, app.workTop + app.previewHeight);
    EXPECT_EQ(r.GetWidth(), app.workWidth - 300);
    EXPECT_EQ(r.GetHeight(), app.timelineHeight);
    // The track area and the inspector sit inside it.
    int children = 0;
    for (ImGuiWindow* w : GImGui->Windows) {
        const std::string name = w->Name;
        const bool child = name.rfind("##timeline/##tracks", 0) == 0 || name.rfind("##timeline/##inspector", 0) == 0;
        if (!w->WasActive || !child) continue;
        ++children;
        EXPECT_GE(w->Pos.x, r.Min.x) << name;
        EXPECT_LE(w->Pos.x + w->Size.x, r.Max.x) << name;
        EXPECT_LE(w->Pos.y + w->Size.y, r.Max.y) << name;
    }
    EXPECT_EQ(children, 2);
}

TEST_F(VideoEditorShell, TheEffectsWindowBelongsToThePhotoSide) {
    enterEditor();
    driver.step(2);
    ASSERT_GT(app.pipeline.sourceWidth, 0);  // the preview fills the pipeline
    ASSERT_TRUE(app.showEffectsPanel);
    EXPECT_FALSE(drewIn("Effects###fxpanel")) << driver.listItems();
    EXPECT_TRUE(drewIn("##timeline"));

    ASSERT_TRUE(driver.chooseMenuEntry("Video", "Show timeline"));
    ASSERT_FALSE(vm.active);
    driver.step(2);
    EXPECT_FALSE(drewIn("##timeline"));
    EXPECT_EQ(app.timelineHeight, 0.0f);
    ASSERT_GT(app.pipeline.sourceWidth, 0);  // the last preview is still the picture
    EXPECT_TRUE(drewIn("Effects###fxpanel")) << driver.listItems();
}

TEST_F(VideoEditorShell, UndoKeysFollowThePointer) {
    enterEditor();
    makeBothEdits();

    // Over the timeline: the timeline's history, the grade stays.
    driver.moveTo(overTimeline());
    driver.step();
    ASSERT_TRUE(vm.timelineWindow.timelineHovered);
    driver.pressKey(ImGuiKey_Z, ImGuiMod_Ctrl);
    EXPECT_EQ(vm.timeline.in, -1);
    EXPECT_EQ(app.grade.temp, 1.5f);
    driver.pressKey(ImGuiKey_Y, ImGuiMod_Ctrl);
    EXPECT_EQ(vm.timeline.in, 42);
    driver.pressKey(ImGuiKey_Z, ImGuiMod_Ctrl);
    driver.pressKey(ImGuiKey_Z, ImGuiMod_Ctrl | ImGuiMod_Shift);  // redoes, never undoes
    EXPECT_EQ(vm.timeline.in, 42);
    EXPECT_EQ(app.grade.temp, 1.5f);

    // Elsewhere: the grade.
    driver.moveTo(overPreview());
    driver.step();
    ASSERT_FALSE(vm.timelineWindow.timelineHovered);
    driver.pressKey(ImGuiKey_Z, ImGuiMod_Ctrl);
    EXPECT_EQ(app.grade.temp, 0.0f);
    EXPECT_EQ(vm.timeline.in, 42);
    driver.pressKey(ImGuiKey_Z, ImGuiMod_Ctrl | ImGuiMod_Shift);
    EXPECT_EQ(app.grade.temp, 1.5f);
    EXPECT_EQ(vm.timeline.in, 42);
}

TEST_F(VideoEditorShell, OnThePhotoSideTheKeysAlwaysStepTheGrade) {
    enterEditor();
    makeBothEdits();
    driver.moveTo(overTimeline());
    driver.step();
    ASSERT_TRUE(vm.timelineWindow.timelineHovered);
    // Leaving the editor without moving the pointer away from where the timeline was.
    vm.setActive(false);
    driver.step(2);
    ASSERT_TRUE(vm.timelineWindow.timelineHovered);  // left set by the last timeline frame
    driver.pressKey(ImGuiKey_Z, ImGuiMod_Ctrl);
    EXPECT_EQ(app.grade.temp, 0.0f);
    EXPECT_EQ(vm.timeline.in, 42);
    driver.pressKey(ImGuiKey_Y, ImGuiMod_Ctrl);
    EXPECT_EQ(app.grade.temp, 1.5f);
    EXPECT_EQ(vm.timeline.in, 42);
}

TEST_F(VideoEditorShell, TheEditMenuShowsBothHistoriesInTheEditor) {
    // The photo side keeps the plain pair.
    ASSERT_TRUE(driver.click("##MainMenuBar", "Edit"));
    driver.step();
    EXPECT_NE(driver.find("", "Undo"), nullptr);
    EXPECT_EQ(driver.find("", "Undo timeline edit"), nullptr);
    driver.pressKey(ImGuiKey_Escape);

    enterEditor();
    // Nothing recorded yet: every entry is disabled and does nothing.
    const Timeline before = vm.timeline;
    for (const char* entry : {"Undo timeline edit", "Redo timeline edit", "Undo grade", "Redo grade"}) {
        ASSERT_TRUE(driver.chooseMenuEntry("Edit", entry)) << entry << "\n" << driver.listItems();
        EXPECT_EQ(vm.timeline.in, before.in) << entry;
        EXPECT_EQ(app.grade.temp, 0.0f) << entry;
        // A disabled entry leaves the menu open: the bar's title closes it.
        if (driver.find("", entry)) ASSERT_TRUE(driver.click("##MainMenuBar", "Edit"));
        driver.step(2);
        EXPECT_EQ(driver.find("", entry), nullptr);
    }
    EXPECT_EQ(driver.find("", "Undo"), nullptr);

    makeBothEdits();
    // The menu is away from the timeline, and each entry steps its own history.
    ASSERT_TRUE(driver.chooseMenuEntry("Edit", "Undo timeline edit"));
    EXPECT_EQ(vm.timeline.in, -1);
    EXPECT_EQ(app.grade.temp, 1.5f);
    EXPECT_EQ(vm.statusText, "Undo (timeline)");
    ASSERT_TRUE(driver.chooseMenuEntry("Edit", "Undo grade"));
    EXPECT_EQ(app.grade.temp, 0.0f);
    EXPECT_EQ(vm.timeline.in, -1);
    ASSERT_TRUE(driver.chooseMenuEntry("Edit", "Redo timeline edit"));
    EXPECT_EQ(vm.timeline.in, 42);
    EXPECT_EQ(app.grade.temp, 0.0f);
    ASSERT_TRUE(driver.chooseMenuEntry("Edit", "Redo grade"));
    EXPECT_EQ(app.grade.temp, 1.5f);
    EXPECT_EQ(vm.timeline.in, 42);
}

TEST_F(VideoEditorShell, TheCaptionStyleWindowIsDrawnOnceAFrame) {
    enterEditor();
    vm.captionWindows.captionStyleOpen = true;
    driver.step(3);
    // Each item of the window is reported once; a second draw in the same
    // frame would add every item again.
    size_t windowItems = 0, closeButtons = 0;
    unsigned firstId = 0;
    for (const ui_log::Item& item : ui_log::lastFrameItems()) {
        if (item.window.rfind("Caption style", 0) != 0) continue;
        if (windowItems++ == 0) firstId = item.id;
        if (item.id == firstId) ++closeButtons;
    }
    ASSERT_GT(windowItems, 0u) << driver.listItems();
    EXPECT_EQ(closeButtons, 1u);

    // On the photo side it is not drawn at all.
    vm.setActive(false);
    driver.step(2);
    EXPECT_FALSE(drewIn("Caption style"));
}

}  // namespace
