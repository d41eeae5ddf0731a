// Scripts in the rendered preview on a real GL context: a CSS sheet on the
// main timeline moves a layer, and a nested composition's own sheet applies
// inside it.
#include "graphics/factories.h"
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

}  // namespace
