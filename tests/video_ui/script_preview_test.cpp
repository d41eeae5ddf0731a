// Scripts in the rendered preview on a real GL context: a CSS sheet on the
// main timeline moves a layer, and a nested composition's own sheet applies
// inside it; a Python result moves a layer once it arrives, update keeps
// rendering while a run is pending, and an opened project's Python waits for
// the user's permission.
#include <chrono>
#include <string>
#include <thread>

#include "graphics/factories.h"
#include "scripting/python_runner.h"
#include "tests/scripting/python_fixtures.h"
#include "tests/video_ui/video_gl_fixture.h"

namespace {

class ScriptPreview : public video_gl_test::VideoGlTest {
protected:
    // An 8 x 8 opaque blue square at the centre of a 64 x 48 canvas.
    static Clip square() {
        Clip c;
        c.name = "Square";
        c.length = 50;
        c.gfx = makeShapeGraphics(64, 48, kShapeRectangle);
        GfxShape& s = c.gfx.write().shapes[0];
        s.width.v = 8;
        s.height.v = 8;
        s.stroke.on = false;
        return c;
    }
    // Whether the preview shows the square's blue around column x on the middle rows.
    bool blueAt(int x) const {
        const int rows = static_cast<int>(shown.size() / 4) / shownWidth;
        const size_t at = (static_cast<size_t>(rows / 2) * shownWidth + x) * 4;
        return shown[at + 2] > 200 && shown[at] < 60;
    }
};

TEST_F(ScriptPreview, ACssSheetMovesALayerInThePreview) {
    ASSERT_GT(vm.timeline.addClip(track("V1"), square(), 0), 0);
    ASSERT_TRUE(vm.renderPreview(pipeline, true));
    EXPECT_TRUE(blueAt(32));
    EXPECT_FALSE(blueAt(12));

    vm.timeline.css = "#square { left: 12px }";
    ASSERT_TRUE(vm.renderPreview(pipeline, true));
    EXPECT_TRUE(blueAt(12));
    EXPECT_FALSE(blueAt(32));
    EXPECT_FLOAT_EQ(vm.timeline.tracks[static_cast<size_t>(track("V1"))].clips[0].gfx->xf.posX.v, 32);

    // An animation follows the playhead: 0 to 40 pixels over two seconds.
    vm.timeline.css = "@keyframes slide { from { left: 0px } to { left: 40px } } shape { animation: slide 2s linear }";
    vm.seek(25, false);
    ASSERT_TRUE(vm.renderPreview(pipeline, true));
    EXPECT_TRUE(blueAt(20));
    EXPECT_FALSE(blueAt(32));
    EXPECT_EQ(vm.scriptRunnerFor(0)->logText(), "");

    vm.timeline.cssOn = false;
    ASSERT_TRUE(vm.renderPreview(pipeline, true));
    EXPECT_TRUE(blueAt(32));
}

TEST_F(ScriptPreview, ANestedCompositionAppliesItsOwnSheet) {
    Timeline inner;
    inner.width = 64;
    inner.height = 48;
    inner.compId = 1;
    inner.name = "Inner";
    inner.addTrack("V1", kTrackVideo);
    ASSERT_GT(inner.addClip(0, square(), 0), 0);
    inner.css = "shape { left: 52px }";
    vm.compositions[1] = inner;
    vm.nextCompId = 2;

    Clip layer;
    layer.name = "Inner";
    layer.comp = 1;
    layer.length = 50;
    layer.srcW = 64;
    layer.srcH = 48;
    layer.srcDuration = 2.0;
    layer.fit = kFitOriginal;
    ASSERT_GT(vm.timeline.addClip(track("V1"), layer, 0), 0);
    // The main sheet styles the main timeline's layers only.
    vm.timeline.css = "shape { left: 4px }";

    ASSERT_TRUE(vm.renderPreview(pipeline, true));
    EXPECT_TRUE(blueAt(52));
    EXPECT_FALSE(blueAt(32));
    EXPECT_FALSE(blueAt(4));
    EXPECT_EQ(vm.evaluatedComps.count(1), 1u);
}

// The App's frames with Python at work: update, then a preview render when
// one is due, with the real python3.
class PythonPreview : public ScriptPreview {
protected:
    // True once the square shows at column x (at most 20 s); counts the renders.
    bool framesUntilBlueAt(int x, int& renders) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until) {
            vm.update();
            if (vm.renderPreview(pipeline, false)) {
                ++renders;
                if (blueAt(x)) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
};

TEST_F(PythonPreview, APythonResultMovesALayerOnceItArrives) {
    ASSERT_GT(vm.timeline.addClip(track("V1"), square(), 0), 0);
    vm.timeline.py = "def update(t):\n    layer('Square').x = 12\n";
    ASSERT_TRUE(vm.renderPreview(pipeline, true));
    EXPECT_TRUE(blueAt(32));  // no result yet
    ScriptRunner* runner = vm.scriptRunnerFor(0);
    EXPECT_EQ(runner->pyState, kPythonPending);

    // While the run is pending, every update asks for a new render.
    vm.update();
    EXPECT_TRUE(vm.playback.previewDirty);
    int renders = 0;
    ASSERT_TRUE(framesUntilBlueAt(12, renders)) << runner->logText();
    EXPECT_GE(renders, 2);  // at least one still without the result, then the one with it
    EXPECT_EQ(runner->pyState, kPythonDone);
    EXPECT_EQ(runner->logText(), "");

    // Done and shown: nothing more to render.
    vm.update();
    if (vm.renderPreview(pipeline, false)) vm.update();
    EXPECT_FALSE(vm.playback.previewDirty);

    // JavaScript applies before the Python result, which wins here.
    vm.timeline.js = "function update() { layer('Square').x = 50; }";
    ASSERT_TRUE(vm.renderPreview(pipeline, true));
    EXPECT_TRUE(blueAt(12));
}

TEST_F(PythonPreview, NewResultsOfALaterRunReachThePreview) {
    ASSERT_GT(vm.timeline.addClip(track("V1"), square(), 0), 0);
    vm.timeline.py = "def update(t):\n    layer('Square').x = 12\n";
    int renders = 0;
    ASSERT_TRUE(framesUntilBlueAt(12, renders));
    vm.timeline.py = "def update(t):\n    layer('Square').x = 52\n";
    vm.playback.previewDirty = true;  // the edit
    ASSERT_TRUE(framesUntilBlueAt(52, renders)) << vm.scriptRunnerFor(0)->logText();
}

TEST_F(PythonPreview, PythonOfAnOpenedProjectWaitsForPermission) {
    ASSERT_GT(vm.timeline.addClip(track("V1"), square(), 0), 0);
    vm.timeline.py = "def update(t):\n    layer('Square').x = 12\n";
    const std::string project = vm.projectJson();

    VideoMode opened;
    opened.setActive(true);
    opened.playback.previewDiv = 1;
    opened.gradeRenderer = vm.gradeRenderer;
    std::string error;
    ASSERT_TRUE(opened.loadProject(project, error)) << error;
    EXPECT_TRUE(opened.pythonAwaitingPermission());
    ScriptRunner* runner = opened.scriptRunnerFor(0);
    for (int i = 0; i < 100; ++i) {
        opened.update();
        opened.renderPreview(pipeline, false);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(runner->pyState, kPythonIdle);
    EXPECT_FALSE(opened.playback.previewDirty);  // nothing re-renders for it
    EXPECT_EQ(runner->logText(),
              "Python: scripts of an opened project run only after you allow them in the Scripts window\n");
    ASSERT_TRUE(opened.renderPreview(pipeline, true));
    EXPECT_TRUE(blueAt(32));

    opened.allowProjectPython();
    EXPECT_FALSE(opened.pythonAwaitingPermission());
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool moved = false;
    while (!moved && std::chrono::steady_clock::now() < until) {
        opened.update();
        if (opened.renderPreview(pipeline, false)) moved = blueAt(12);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(moved) << runner->logText();
    opened.shutdown();

    // A new project's script runs without asking.
    EXPECT_FALSE(vm.pythonAwaitingPermission());
}

}  // namespace
