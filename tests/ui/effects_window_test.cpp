// The Effects window on the real App: the effect stack of the photo grade with
// its switches, copy, cut, remove and paste, each one undo step that renders
// the preview again, and the copy and paste shortcuts and the Effects menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "photo_ui/effects/effect_clipboard.h"
#include "photo_ui/effects/effect_groups.h"
#include "tests/ui/frame_text.h"
#include "tests/ui/opened_picture.h"

using ui_test::FrameText;
using ui_test::OpenedPicture;

namespace {

constexpr const char* kWindow = "Effects###fxpanel";

struct EffectsWindow {
    OpenedPicture pic;
    FrameText text;
    App& app = pic.app();

    // The items of the window with this label, in drawing order (one a row).
    std::vector<ui_log::Item> items(const std::string& label) {
        std::vector<ui_log::Item> found;
        for (const ui_log::Item& item : ui_log::lastFrameItems())
            if (item.window == kWindow && item.label == label) found.push_back(item);
        return found;
    }
    int rows() { return static_cast<int>(items("##on").size()); }
    // Clicks the row-th item with the label and lets the edit end.
    bool click(const std::string& label, int row = 0) {
        const auto found = items(label);
        if (row >= static_cast<int>(found.size())) return false;
        const ui_log::Item& item = found[row];
        pic.ui.moveTo(ImVec2((item.x0 + item.x1) * 0.5f, (item.y0 + item.y1) * 0.5f));
        pic.ui.mouseDown();
        pic.ui.mouseUp();
        pic.ui.step(4);
        return true;
    }
    // Sets grade fields as a finished edit of its own.
    void edit(const std::function<void(GradeState&)>& change) {
        change(app.grade);
        app.syncPipeline();
        app.pushUndo();
        app.needsRedraw = true;
        pic.ui.step(3);
    }
};

::testing::AssertionResult samePicture(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    return test_support::imagesMatch(a, b, 320, 200, 4, 1);
}

const auto warmAndBright = [](GradeState& g) {
    g.temp = 40.0f;
    g.gamma = 1.6f;
};

}  // namespace

TEST(EffectsWindow, DefaultGradeShowsTheEmptyTextAndPasteWaits) {
    EffectsWindow t;
    ASSERT_TRUE(t.pic.session.started);
    t.pic.ui.step(2);
    EXPECT_EQ(t.rows(), 0);
    EXPECT_TRUE(t.text.shows("No effects yet. Use the sidebar on the left to"));
    EXPECT_TRUE(t.text.shows("add colour, curves, film, LUT, grain..."));
    effectClipboard() = {};
    const int index = t.app.undoIndex;
    t.click("Copy all");
    t.click("Cut all");
    EXPECT_FALSE(effectClipboard().hasContent);
    EXPECT_EQ(t.app.undoIndex, index);
    EXPECT_FALSE(t.text.shows("Clipboard:"));
}

TEST(EffectsWindow, SwitchRemoveAndCutAreEachOneUndoStepAndRenderAgain) {
    EffectsWindow t;
    ASSERT_TRUE(t.pic.session.started);
    const auto plain = t.pic.graded();
    t.edit(warmAndBright);
    const auto graded = t.pic.graded();
    ASSERT_FALSE(samePicture(plain, graded));
    ASSERT_EQ(t.rows(), 2);  // White balance, Exposure & levels
    EXPECT_TRUE(t.text.shows("White balance"));
    EXPECT_TRUE(t.text.shows("Exposure & levels"));
    EXPECT_TRUE(t.text.shows("ramp"));  // the picture's stem

    // Switching White balance off parks it, keeps the row, and renders without it.
    int index = t.app.undoIndex;
    ASSERT_TRUE(t.click("##on", 0));
    EXPECT_FLOAT_EQ(t.app.grade.temp, 0.0f);
    EXPECT_EQ(t.app.fxStash.count(0), 1u);
    EXPECT_EQ(t.rows(), 2);
    EXPECT_EQ(t.app.undoIndex, index + 1);
    const auto withoutWarmth = t.pic.graded();
    EXPECT_FALSE(samePicture(withoutWarmth, graded));
    ui_test::UiDriver& ui = t.pic.ui;
    ui.saveScreenshot(ui_test::reviewFile("effects_window_parked.png"));

    // On again: the settings come back exactly and so does the picture.
    ASSERT_TRUE(t.click("##on", 0));
    EXPECT_FLOAT_EQ(t.app.grade.temp, 40.0f);
    EXPECT_TRUE(t.app.fxStash.empty());
    EXPECT_EQ(t.app.undoIndex, index + 2);
    EXPECT_TRUE(samePicture(t.pic.graded(), graded));

    // "x" removes Exposure & levels.
    ASSERT_TRUE(t.click("x", 1));
    EXPECT_FLOAT_EQ(t.app.grade.gamma, 1.0f);
    EXPECT_EQ(t.rows(), 1);
    EXPECT_EQ(t.app.undoIndex, index + 3);

    // "Cut" copies White balance and leaves the default grade.
    ASSERT_TRUE(t.click("Cut", 0));
    EXPECT_EQ(t.rows(), 0);
    EXPECT_EQ(activeEffectGroups(t.app.grade), 0u);
    EXPECT_EQ(t.app.undoIndex, index + 4);
    EXPECT_TRUE(samePicture(t.pic.graded(), plain));
    EXPECT_EQ(effectClipboard().description, "1 effect from ramp (White balance)");
    EXPECT_TRUE(t.text.shows("Clipboard: 1 effect from ramp (White balance)"));

    // "Paste" brings it back, one step again.
    ASSERT_TRUE(t.click("Paste"));
    EXPECT_FLOAT_EQ(t.app.grade.temp, 40.0f);
    EXPECT_EQ(t.rows(), 1);
    EXPECT_EQ(t.app.undoIndex, index + 5);
    EXPECT_FALSE(samePicture(t.pic.graded(), plain));
}

TEST(EffectsWindow, CopyAllCutAllAndCopyOfAParkedRow) {
    EffectsWindow t;
    ASSERT_TRUE(t.pic.session.started);
    t.edit(warmAndBright);
    t.edit([](GradeState& g) { g.grain.amount = 0.3f; });
    ASSERT_EQ(t.rows(), 3);
    ASSERT_TRUE(t.click("##on", 2));  // Grain off
    EXPECT_EQ(t.app.fxStash.count(8), 1u);
    ASSERT_TRUE(t.click("Copy", 2));  // the parked row copies its current, default values
    EXPECT_EQ(effectClipboard().groupMask, 1u << 8);
    EXPECT_FLOAT_EQ(effectClipboard().grade.grain.amount, 0.0f);

    t.click("Copy all");
    EXPECT_EQ(effectClipboard().groupMask, 0b11u);
    EXPECT_EQ(effectClipboard().description, "2 effects from ramp (White balance, Exposure & levels)");
    const int index = t.app.undoIndex;
    t.click("Cut all");
    EXPECT_EQ(activeEffectGroups(t.app.grade), 0u);
    EXPECT_TRUE(t.app.fxStash.empty());
    EXPECT_EQ(t.rows(), 0);
    EXPECT_EQ(t.app.undoIndex, index + 1);
    EXPECT_EQ(effectClipboard().groupMask, 0b11u);
}

TEST(EffectsWindow, ShortcutsCopyAndPasteWithTheirStatusAndTheMenuTogglesTheWindow) {
    EffectsWindow t;
    ASSERT_TRUE(t.pic.session.started);
    effectClipboard() = {};
    ui_test::UiDriver& ui = t.pic.ui;
    const int start = t.app.undoIndex;
    ui.pressKey(ImGuiKey_V, ImGuiMod_Ctrl | ImGuiMod_Shift);  // empty clipboard: nothing
    ui.step(3);
    EXPECT_EQ(t.app.undoIndex, start);
    EXPECT_NE(t.app.statusText.rfind("Pasted ", 0), 0u);

    t.edit(warmAndBright);
    ui.pressKey(ImGuiKey_C, ImGuiMod_Ctrl | ImGuiMod_Shift);
    ui.step(2);
    EXPECT_EQ(t.app.statusText, "Copied 2 effects from ramp (White balance, Exposure & levels)");
    const auto graded = t.pic.graded();

    t.edit([](GradeState& g) { g = GradeState{}; });
    const int index = t.app.undoIndex;
    ui.pressKey(ImGuiKey_V, ImGuiMod_Ctrl | ImGuiMod_Shift);
    ui.step(3);
    EXPECT_EQ(t.app.statusText, "Pasted 2 effects from ramp (White balance, Exposure & levels)");
    EXPECT_FLOAT_EQ(t.app.grade.temp, 40.0f);
    EXPECT_EQ(t.app.undoIndex, index + 1);
    EXPECT_TRUE(samePicture(t.pic.graded(), graded));

    // The Effects menu switches the window off and on.
    ASSERT_TRUE(ui.click("##MainMenuBar", "Effects"));
    ui.step(2);
    EXPECT_TRUE(t.text.shows("Copy / paste effects: Ctrl+Shift+C / Ctrl+Shift+V"));
    ui.saveScreenshot(ui_test::reviewFile("effects_menu.png"));
    ASSERT_TRUE(ui.click("", "Effects panel (images)"));
    ui.step(2);
    EXPECT_FALSE(t.app.showEffectsPanel);
    EXPECT_EQ(t.rows(), 0);
}
