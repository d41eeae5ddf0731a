// The Transform tab in the real App: the linked scale both ways and from 0,
// the two placement commands, the wiggle, motion blur and layer-style
// switches with their undo steps, and their effect on the composed frame.
#include <cmath>

#include "tests/ui/layer_tabs_fixture.h"

using layer_tabs::kTab;
using motion_ui::hasText;

namespace {

using TransformTab = layer_tabs::LayerTabs;

TEST_F(TransformTab, LinkedScaleFollowsEitherNumberAndLeavesZero) {
    const int id = layer(2, 5);
    ASSERT_EQ(selectedTab(), 5);
    gfx(id).xf.scaleY.v = 0.5f;
    driver.step(2);
    ASSERT_NE(inTab("Link"), nullptr);
    EXPECT_TRUE(vm.motionWindow.scaleLinked);

    // Dragging the first number right: the second follows at the same ratio.
    size_t steps = undoSteps();
    ASSERT_TRUE(dragAt(field("Link", 0), ImVec2(40, 0), 8)) << driver.listItems();
    Graphics& g = gfx(id);
    EXPECT_GT(g.xf.scaleX.v, 1.05f);
    EXPECT_NEAR(g.xf.scaleY.v, g.xf.scaleX.v * 0.5f, 1e-4);
    EXPECT_EQ(undoSteps(), steps + 1) << "one drag, one step";
    EXPECT_TRUE(g.xf.scaleX.keys.empty()) << "unkeyed: the static value";

    // The second number leads the same way.
    const float x = gfx(id).xf.scaleX.v;
    ASSERT_TRUE(dragAt(field("Link", 1), ImVec2(-30, 0), 6));
    EXPECT_LT(gfx(id).xf.scaleY.v, x * 0.5f - 0.02f);
    EXPECT_NEAR(gfx(id).xf.scaleX.v, gfx(id).xf.scaleY.v * 2.0f, 1e-3);

    // From 0 the other number stays (one typed change; during a drag the
    // steps after the first scale by the ratio the first one made).
    gfx(id).xf.scaleX.v = 0;
    gfx(id).xf.scaleY.v = 0.8f;
    driver.step(2);
    ASSERT_TRUE(typeAt(field("Link", 0), "50"));
    EXPECT_FLOAT_EQ(gfx(id).xf.scaleX.v, 0.5f);
    EXPECT_FLOAT_EQ(gfx(id).xf.scaleY.v, 0.8f);

    // The link off: each number on its own, and no undo step for the switch.
    steps = undoSteps();
    ASSERT_TRUE(pressInTab("Link"));
    EXPECT_FALSE(vm.motionWindow.scaleLinked);
    EXPECT_EQ(undoSteps(), steps);
    gfx(id).xf.scaleX.v = 1;
    gfx(id).xf.scaleY.v = 1;
    driver.step(2);
    ASSERT_TRUE(dragAt(field("Link", 0), ImVec2(30, 0), 6));
    EXPECT_GT(gfx(id).xf.scaleX.v, 1.05f);
    EXPECT_FLOAT_EQ(gfx(id).xf.scaleY.v, 1);
    ASSERT_TRUE(pressInTab("Link"));
    EXPECT_TRUE(vm.motionWindow.scaleLinked);
}

TEST_F(TransformTab, CentreAndAnchorCommands) {
    // A null layer goes to the middle of the picture.
    const int null = layer(7, 5);
    ASSERT_EQ(selectedTab(), 5);
    gfx(null).xf.posX.v = 10;
    gfx(null).xf.posY.v = 20;
    size_t steps = undoSteps();
    ASSERT_TRUE(pressInTab("Centre in the picture"));
    EXPECT_FLOAT_EQ(gfx(null).xf.posX.v, vm.timeline.width * 0.5f);
    EXPECT_FLOAT_EQ(gfx(null).xf.posY.v, vm.timeline.height * 0.5f);
    EXPECT_EQ(undoSteps(), steps + 1);
    ASSERT_TRUE(vm.undo());
    EXPECT_FLOAT_EQ(vm.timeline.findClip(null)->gfx->xf.posX.v, 10) << "the step holds the old position";

    // A shape off centre with a keyed position: a key at the playhead.
    const int shape = layer(2, 5);
    gfx(shape).shapes[0].posX.v = 200;
    gfx(shape).xf.posX.toggleKey(0);
    gfx(shape).xf.posY.toggleKey(0);
    vm.playhead = 60;  // clip frame 10
    driver.step(2);
    ASSERT_TRUE(pressInTab("Centre in the picture"));
    EXPECT_TRUE(gfx(shape).xf.posX.hasKeyAt(10));
    EXPECT_NEAR(gfx(shape).xf.posX.valueAt(10), vm.timeline.width * 0.5f - 200, 1e-2);

    // A rotated text: the anchor goes to its middle and the text stays put.
    const int text = layer(0, 5);
    gfx(text).xf.rotation.v = 35;
    gfx(text).xf.anchorX.v = 300;
    gfx(text).xf.anchorY.v = -90;
    driver.step(3);
    const CanvasRect before = vm.layerBounds(clip(text));
    ASSERT_TRUE(pressInTab("Anchor to the centre of the content"));
    const CanvasRect after = vm.layerBounds(clip(text));
    EXPECT_NEAR(after.x0, before.x0, 0.05);
    EXPECT_NEAR(after.y0, before.y0, 0.05);
    EXPECT_NEAR(after.x1, before.x1, 0.05);
    EXPECT_NEAR(after.y1, before.y1, 0.05);
    EXPECT_NE(gfx(text).xf.anchorX.v, 300.0f);
    EXPECT_NE(gfx(text).xf.anchorY.v, -90.0f);
}

TEST_F(TransformTab, WiggleBlurAndStylesSwitchAndShow) {
    vm.timeline.width = 320;
    vm.timeline.height = 180;
    const int id = layer(2, 5);
    gfx(id).xf.posX.v = 160;
    gfx(id).xf.posY.v = 90;
    gfx(id).shapes[0].width.v = 60;
    gfx(id).shapes[0].height.v = 40;
    driver.step(2);
    const std::vector<uint8_t> plain = composed(50, 320, 180);
    const long plainLit = lit(plain);
    ASSERT_GT(plainLit, 1000);

    size_t steps = undoSteps();
    ASSERT_TRUE(pressInTab("Drop shadow"));
    EXPECT_TRUE(gfx(id).fx.shadow);
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_TRUE(hasText("Shadow colour"));
    ASSERT_NE(inTab("Softness"), nullptr);
    gfx(id).fx.shadowColor.r.v = 1;  // a red shadow beside the blue shape
    gfx(id).fx.shadowDistance.v = 20;
    gfx(id).fx.shadowOpacity.v = 1;
    driver.step(2);
    EXPECT_GT(lit(composed(50, 320, 180)), plainLit + 200) << "the shadow shows beside the shape";
    ASSERT_TRUE(pressInTab("Drop shadow"));
    EXPECT_FALSE(hasText("Shadow colour"));

    ASSERT_TRUE(pressInTab("Outer glow"));
    EXPECT_TRUE(gfx(id).fx.glow);
    ASSERT_NE(inTab("Glow intensity"), nullptr);
    driver.step(2);
    EXPECT_GT(lit(composed(50, 320, 180)), plainLit + 200) << "the glow spreads around";
    ASSERT_TRUE(pressInTab("Outer glow"));

    // Wiggle: the seed field has no undo step, the layer moves.
    ASSERT_TRUE(pressInTab("Wiggle the transform"));
    EXPECT_TRUE(gfx(id).fx.wiggle);
    ASSERT_NE(inTab("Seed##xw"), nullptr);
    gfx(id).fx.wigPos.v = 40;
    steps = undoSteps();
    ASSERT_TRUE(typeAt(reach(kTab, "Seed##xw"), "42"));
    EXPECT_EQ(gfx(id).fx.wigSeed, 42);
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_NE(composed(50, 320, 180), plain) << "the wiggle moved the layer";
    ASSERT_TRUE(pressInTab("Wiggle the transform"));

    // Motion blur on a moving layer smears it.
    gfx(id).xf.posX.toggleKey(0);
    gfx(id).xf.posX.setKey(2, 260, kEaseLinear);
    gfx(id).xf.posX.setKey(0, 60, kEaseLinear);
    driver.step(2);
    const std::vector<uint8_t> sharp = composed(51, 320, 180);
    ASSERT_TRUE(pressInTab("Motion blur"));
    EXPECT_TRUE(gfx(id).fx.motionBlur);
    ASSERT_NE(inTab("Samples"), nullptr);
    ASSERT_NE(inTab("Shutter phase"), nullptr);
    driver.step(2);
    EXPECT_GT(lit(composed(51, 320, 180)), lit(sharp) + 200) << "the smear covers more pixels";
}

}  // namespace
