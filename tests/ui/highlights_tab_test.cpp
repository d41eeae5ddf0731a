// The Highlights tab of a text layer in the real App: adding a highlight with
// its defaults and draw-on keys from the playhead, names by count, duplicate,
// delete, switching off and the controls of a highlight.
#include "tests/ui/motion_ui_fixture.h"

using motion_ui::hasText;
using motion_ui::kEditor;

namespace {

// Each test starts with one text layer whose clip is 100 frames long, so its clip frames run from
// 0 to 99, with the playhead on clip frame 10 and the tab already in front.
class HighlightsTab : public motion_ui::MotionWindow {
protected:
    void SetUp() override {
        MotionWindow::SetUp();
        vm.showGfxEditor = true;
        vm.addGraphicsLayer(0);
        id = vm.selection[0];
        clip(id).length = 100;
        // The playhead counts timeline frames and highlight keys count clip frames, so the clip's
        // start is added here and in the tests.
        vm.playhead = clip(id).start + 10;
        driver.step(2);
        // The layer has to exist and be selected before the tab is requested; the steps then give
        // the window frames in which to honour the request.
        vm.motionWindow.gfxTabRequest = 3;
        driver.step(3);
        ASSERT_EQ(selectedTab(), 3);
    }
    const GfxText& text() { return clip(id).gfx->text; }
    // Searches the last drawn frame, so a change to the model shows up only after a driver.step.
    // ImGui takes the ID from "###" onwards, which lets the visible name change while the ID
    // stays; the logged label holds both parts. Null when no header matches.
    const ui_log::Item* header(const std::string& name) {
        for (const ui_log::Item& it : ui_log::lastFrameItems())
            if (it.window.rfind(kEditor, 0) == 0 && it.label == name + "###hl") return &it;
        return nullptr;
    }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const TextHighlight& h : text().highlights) out.push_back(h.name);
        return out;
    }
    int id = 0;
};

TEST_F(HighlightsTab, AddDuplicateDeleteAndOff) {
    EXPECT_TRUE(hasText("No animated highlights yet."));
    size_t steps = undoSteps();
    ASSERT_TRUE(pressAt(labelled(kEditor, "Add highlight")));
    ASSERT_EQ(text().highlights.size(), 1u);
    const TextHighlight& h = text().highlights[0];
    const TextHighlight defaults;
    EXPECT_EQ(h.name, "Highlight 1");
    EXPECT_EQ(h.top, 2);
    EXPECT_EQ(h.bottom, 4);
    EXPECT_EQ(h.unit, 1);
    EXPECT_FLOAT_EQ(h.opacity.v, 0.55f);
    EXPECT_FLOAT_EQ(h.stagger.v, 0.6f);
    EXPECT_EQ(h.color.g.v, defaults.color.g.v);
    ASSERT_EQ(h.progress.keys.size(), 2u);
    const double fps = vm.timeline.frameRate.den == 0 ? 25.0 : vm.timeline.fps();
    EXPECT_EQ(h.progress.keys[0].frame, 10);
    // At 25 fps the draw-on lasts lround(30) = 30 frames, so the second key lands on 40, well
    // under the cap of 99, the clip's last frame.
    EXPECT_EQ(h.progress.keys[1].frame, std::min<int64_t>(10 + std::lround(fps * 1.2), 99));
    EXPECT_EQ(vm.motionWindow.gfxSelHighlight, 0);
    EXPECT_EQ(undoSteps(), steps + 1);
    // The newest opens with its controls.
    EXPECT_NE(labelled(kEditor, "Progress"), nullptr);

    ASSERT_TRUE(pressAt(labelled(kEditor, "Add highlight")));
    ASSERT_TRUE(pressAt(labelled(kEditor, "Add highlight")));
    using Names = std::vector<std::string>;
    EXPECT_EQ(names(), (Names{"Highlight 1", "Highlight 2", "Highlight 3"}));

    // Duplicate of the first, as the second entry.
    ASSERT_TRUE(pressAt(labelled(kEditor, "Duplicate")));
    EXPECT_EQ(names(), (Names{"Highlight 1", "Highlight 1 copy", "Highlight 2", "Highlight 3"}));
    steps = undoSteps();
    ASSERT_TRUE(pressAt(labelled(kEditor, "Delete")));
    // The copy sat right after its source, so deleting the source moves it to index 0, which the
    // steps below rely on.
    EXPECT_EQ(names(), (Names{"Highlight 1 copy", "Highlight 2", "Highlight 3"}));
    EXPECT_EQ(undoSteps(), steps + 1);

    // Off: the header says so.
    clip(id).gfx.write().text.highlights[0].on = false;
    driver.step(2);
    EXPECT_NE(header("Highlight 1 copy  (off)"), nullptr);

    // A control of the table: Progress shown in per cent, written back.
    vm.playhead = clip(id).start + 20;
    driver.step(2);
    steps = undoSteps();
    ASSERT_TRUE(typeAt(reach(kEditor, "Progress"), "50"));
    // The typed 50 is stored as 0.5. At 25 fps the existing keys are on 10 and 40, so frame 20 has
    // none until this edit.
    EXPECT_NEAR(text().highlights[0].progress.valueAt(20), 0.5f, 1e-4);
    EXPECT_TRUE(text().highlights[0].progress.hasKeyAt(20)) << "an animated value gains a key";
    EXPECT_EQ(undoSteps(), steps + 1);
}

TEST_F(HighlightsTab, NearTheEndAndOnAOneFrameClip) {
    vm.playhead = clip(id).start + 95;
    driver.step(2);
    ASSERT_TRUE(pressAt(labelled(kEditor, "Add highlight")));
    ASSERT_EQ(text().highlights[0].progress.keys.size(), 2u);
    // At 25 fps 95 + 30 would be 125, past the end, so the key is held at 99.
    EXPECT_EQ(text().highlights[0].progress.keys[1].frame, 99);

    clip(id).length = 1;
    vm.playhead = clip(id).start;
    driver.step(2);
    ASSERT_TRUE(pressAt(labelled(kEditor, "Add highlight")));
    const KeyTrack& p = text().highlights[1].progress;
    // With frame 0 as the only frame, both keys would fall on it; a single key of 1 remains, so
    // the highlight shows fully drawn.
    ASSERT_EQ(p.keys.size(), 1u);
    EXPECT_EQ(p.keys[0].frame, 0);
    EXPECT_EQ(p.keys[0].value, 1.0f);
}

}  // namespace
