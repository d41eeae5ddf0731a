// The LUT (.CUBE) and HISTORY panels of the grading column on the real App:
// an imported .cube shows its name and strength, strength 0 and REMOVE LUT
// render like no LUT, and the history steps and jumps without new states.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "photo_ui/panels/lut_history_panels.h"
#include "tests/ui/frame_text.h"
#include "tests/ui/opened_picture.h"

using ui_test::FrameText;
using ui_test::OpenedPicture;

namespace {

// A 2-point cube that turns every colour into its negative.
std::string writeInvertingCube(const std::filesystem::path& file) {
    std::ofstream out(file);
    out << "TITLE \"negative\"\nLUT_3D_SIZE 2\n";
    for (int b = 0; b < 2; ++b)
        for (int g = 0; g < 2; ++g)
            for (int r = 0; r < 2; ++r) out << 1 - r << ' ' << 1 - g << ' ' << 1 - b << '\n';
    return file.string();
}

struct Panels {
    OpenedPicture pic;
    FrameText text;
    App& app = pic.app();

    void redraw() {
        app.needsRedraw = true;
        pic.ui.step(3);
    }
    bool click(const char* label) {
        if (!pic.reveal(label) || !pic.clickItem(label)) return false;
        pic.ui.step(4);
        return true;
    }
    // Scrolls the Controls window to its end, where the history list is.
    void toBottom() {
        for (int i = 0; i < 6; ++i) {
            pic.ui.moveTo(ImVec2(150, 400));
            pic.ui.wheel(-50.0f);
            pic.ui.step();
        }
        pic.ui.step(2);
    }
    // A state button of the history list, a child region of the Controls window.
    bool clickInList(const std::string& label) {
        for (const ui_log::Item& item : ui_log::lastFrameItems())
            if (item.label == label && item.window.rfind("Controls/##histlist", 0) == 0) {
                pic.ui.moveTo(ImVec2((item.x0 + item.x1) * 0.5f, (item.y0 + item.y1) * 0.5f));
                pic.ui.mouseDown();
                pic.ui.mouseUp();
                pic.ui.step(4);
                return true;
            }
        return false;
    }
};

::testing::AssertionResult samePicture(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    return test_support::imagesMatch(a, b, 320, 200, 4, 2);
}

}  // namespace

TEST(HistoryPanel, ListHeightGrowsByRowsUpToTwoHundred) {
    const struct {
        int states;
        float height;
    } cases[] = {{0, 4}, {1, 32}, {6, 172}, {7, 200}, {8, 200}, {50, 200}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(historyListHeight(c.states), c.height) << c.states;
}

TEST(LutPanel, ImportedCubeShowsItsRowAndStrengthZeroAndRemoveRenderLikeNoLut) {
    Panels t;
    ASSERT_TRUE(t.pic.session.started);
    const auto plain = t.pic.graded();
    ASSERT_TRUE(t.pic.openPanel("LUT (.CUBE)"));
    t.pic.ui.step(2);
    EXPECT_TRUE(t.text.shows("No LUT loaded"));
    EXPECT_TRUE(t.text.shows("Use Import LUT button above"));

    ASSERT_TRUE(t.app.importLut(writeInvertingCube(t.pic.folder.file("negative.cube"))));
    t.redraw();
    const auto inverted = t.pic.graded();
    EXPECT_FALSE(samePicture(plain, inverted));
    ASSERT_NE(t.pic.reveal("##lutStr"), nullptr);
    EXPECT_TRUE(t.text.shows(t.app.grade.lut.name));
    EXPECT_TRUE(t.text.shows("STRENGTH"));
    EXPECT_TRUE(t.text.shows("100%"));
    t.pic.ui.saveScreenshot(ui_test::reviewFile("lut_panel.png"));

    // The slider dragged to its left end: strength 0 looks like no LUT.
    ASSERT_TRUE(t.pic.ui.drag("Controls", "##lutStr", ImVec2(-600, 0)));
    t.pic.ui.step(4);
    EXPECT_FLOAT_EQ(t.app.grade.lut.strength, 0.0f);
    EXPECT_TRUE(t.text.shows("0%"));
    EXPECT_TRUE(samePicture(t.pic.graded(), plain));

    t.app.grade.lut.strength = 1.0f;
    t.app.grade.temp = 30.0f;  // another block, which the removal leaves alone
    t.app.syncPipeline();
    t.redraw();
    ASSERT_TRUE(t.click("##REMOVE LUT"));
    EXPECT_FALSE(t.app.grade.lut.active);
    EXPECT_TRUE(t.app.grade.lut.path.empty());
    EXPECT_TRUE(t.app.grade.lut.table.empty());
    EXPECT_EQ(t.app.grade.lut.size, 0);
    EXPECT_FLOAT_EQ(t.app.grade.temp, 30.0f);
    t.app.grade.temp = 0.0f;
    t.app.syncPipeline();
    t.redraw();
    EXPECT_TRUE(samePicture(t.pic.graded(), plain));  // the identity table
    EXPECT_TRUE(t.text.shows("No LUT loaded"));
}

TEST(HistoryPanel, UndoRedoAndJumpsMoveTheIndexWithoutNewStates) {
    Panels t;
    ASSERT_TRUE(t.pic.session.started);
    ASSERT_TRUE(t.pic.openPanel("HISTORY"));
    t.pic.ui.step(2);
    const int first = static_cast<int>(t.app.undoHistory.size());
    ASSERT_GE(first, 1);
    ASSERT_EQ(t.app.undoIndex, first - 1);

    for (float temp : {10.0f, 20.0f, 30.0f}) {
        t.app.grade.temp = temp;
        t.app.syncPipeline();
        t.app.pushUndo();
    }
    t.redraw();
    const int n = static_cast<int>(t.app.undoHistory.size());
    ASSERT_EQ(n, first + 3);
    char line[32];
    std::snprintf(line, sizeof line, "%d / %d", n, n);
    t.toBottom();
    EXPECT_TRUE(t.text.shows(line));
    // The list from the newest state down, the current one marked (its
    // buttons draw their text themselves, so the item labels tell).
    std::vector<std::string> listed;
    for (const ui_log::Item& item : ui_log::lastFrameItems())
        if (item.window.rfind("Controls/##histlist", 0) == 0 && item.label.rfind("##State", 0) == 0)
            listed.push_back(item.label);
    ASSERT_EQ(static_cast<int>(listed.size()), n);
    EXPECT_EQ(listed.front(), "##State " + std::to_string(n) + " (current)##st" + std::to_string(n - 1));
    EXPECT_EQ(listed.back(), "##State 1##st0");
    t.pic.ui.saveScreenshot(ui_test::reviewFile("history_panel.png"));

    // REDO is disabled at the newest state.
    ASSERT_TRUE(t.click("##REDO"));
    EXPECT_EQ(t.app.undoIndex, n - 1);

    ASSERT_TRUE(t.click("##UNDO"));
    EXPECT_EQ(t.app.undoIndex, n - 2);
    EXPECT_FLOAT_EQ(t.app.grade.temp, 20.0f);
    ASSERT_TRUE(t.click("##REDO"));
    EXPECT_EQ(t.app.undoIndex, n - 1);
    EXPECT_FLOAT_EQ(t.app.grade.temp, 30.0f);

    // A jump to the oldest state copies it and pushes nothing.
    t.toBottom();
    ASSERT_TRUE(t.clickInList("##State 1##st0"));
    EXPECT_EQ(t.app.undoIndex, 0);
    EXPECT_EQ(static_cast<int>(t.app.undoHistory.size()), n);
    EXPECT_FLOAT_EQ(t.app.grade.temp, t.app.undoHistory[0].temp);
    std::snprintf(line, sizeof line, "1 / %d", n);
    EXPECT_TRUE(t.text.shows(line));
    // UNDO is disabled at the oldest state.
    ASSERT_TRUE(t.click("##UNDO"));
    EXPECT_EQ(t.app.undoIndex, 0);
}
