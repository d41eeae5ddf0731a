// The keyframe-aware controls of the Motion graphics window in the real App,
// hosted in a test window: edits at the playhead, the key button's rules, its
// menu (easing, curve popup, navigation, removing), one undo step per drag,
// the glyphs, the property-group menu and the inspector's key menu.
#include <cmath>
#include <filesystem>

#include "platform/pref_file_path.h"
#include "tests/ui/motion_ui_fixture.h"
#include "timeline/keys/ease_presets.h"
#include "video_ui/motion/motion_controls.h"

using motion_ui::kHost;

namespace {

class KeyedControls : public motion_ui::MotionWindow {
protected:
    // A text layer from 100 to 150 with a shape item, its controls hosted.
    void SetUp() override {
        MotionWindow::SetUp();
        vm.addGraphicsLayer(0);
        id = vm.selection[0];
        clip(id).gfx.write().shapes.resize(1);
        ASSERT_TRUE(vm.timeline.moveClip(id, trackOf(), 100));
        vm.showGfxEditor = false;
        vm.playhead = 110;
        hosted = [this] {
            Clip* c = vm.timeline.findClip(id);
            if (!c) return;
            Graphics& g = c->gfx.write();
            vm.keyedSlider(*c, g.xf.rotation, "Rotation", -360, 360, "%.1f", 1, 0);
            vm.keyedColor(*c, g.text.fill, "Fill", false);
            vm.keyedColor(*c, g.text.stroke, "Stroke", true);
            vm.keyedPair(*c, g.xf.posX, g.xf.posY, "Position", 1, "%.0f", 1);
            KeyTrack* shapeTracks[1] = {&g.shapes[0].width};
            vm.keyButton(*c, shapeTracks, 1, &g.shapes[0].path);
            vm.keyedSlider(*c, c->masks.empty() ? c->params[kParamVolume] : c->masks[0].feather, "Feather", 0, 100,
                           "%.1f", 1, 0.5f);
            if (ImGui::BeginMenu("Groups")) {
                groupsClicked |= animatorPropertyMenu(33);
                ImGui::EndMenu();
            }
            vm.clipParamSlider(*c, kParamOpacity, "Opacity", 0, 100, "%.0f %%", 100);
        };
        driver.step(3);
    }
    int trackOf() {
        int32_t t = -1;
        vm.timeline.findClip(id, &t);
        return t;
    }
    Graphics& gfx() { return clip(id).gfx.write(); }
    const ui_log::Item* key(size_t n) { return labelled(kHost, "##key", n); }
    // The first item right of a key button on its row.
    const ui_log::Item* besideKey(size_t n) {
        const ui_log::Item* k = key(n);
        if (!k) return nullptr;
        const ui_log::Item* best = nullptr;
        for (const ui_log::Item& it : ui_log::lastFrameItems()) {
            if (it.window != kHost || std::abs(it.y0 - k->y0) > 1 || it.x0 <= k->x1) continue;
            if (!best || it.x0 < best->x0) best = &it;
        }
        return best;
    }
    // The key buttons in drawing order.
    enum Key { kRotation = 0, kFill = 1, kStroke = 2, kPosition = 3, kShape = 4, kFeather = 5, kOpacity = 6 };

    int id = 0;
    uint32_t groupsClicked = 0;
};

PathKey pathKeyAt(int64_t frame) {
    PathKey k;
    k.frame = frame;
    k.ease = kEaseLinear;
    k.path.v.resize(3);
    return k;
}

TEST_F(KeyedControls, EditsOfValuesWithoutKeysChangeTheStaticValue) {
    size_t steps = undoSteps();
    ASSERT_TRUE(typeAt(labelled(kHost, "Rotation"), "45"));
    EXPECT_FLOAT_EQ(gfx().xf.rotation.v, 45);
    EXPECT_TRUE(gfx().xf.rotation.keys.empty());
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_EQ(glyphOf(key(kRotation)), Glyph::kDot);
    // The undo snapshot kept the value from before: the graphics it holds are
    // its own.
    EXPECT_FLOAT_EQ(vm.history.undoStates.back().findClip(id)->gfx->xf.rotation.v, 0);

    // With keys elsewhere an edit adds one at the playhead with Ease in-out.
    gfx().xf.rotation.setKey(0, 10, kEaseLinear);
    driver.step(2);
    EXPECT_EQ(glyphOf(key(kRotation)), Glyph::kOutline);
    ASSERT_TRUE(typeAt(labelled(kHost, "Rotation"), "90"));
    ASSERT_EQ(gfx().xf.rotation.keys.size(), 2u);
    EXPECT_EQ(gfx().xf.rotation.keys[1].frame, 10);
    EXPECT_EQ(gfx().xf.rotation.keys[1].ease, kEaseInOut);
    EXPECT_EQ(glyphOf(key(kRotation)), Glyph::kDiamond);
}

TEST_F(KeyedControls, KeyButtonRules) {
    // A colour keyed on red only at the playhead: the button removes that key
    // and adds none to green.
    gfx().text.fill.r.setKey(10, 0.5f, kEaseLinear);
    gfx().text.fill.r.setKey(20, 0.7f, kEaseLinear);
    driver.step(2);
    size_t steps = undoSteps();
    ASSERT_TRUE(pressAt(key(kFill)));
    EXPECT_EQ(gfx().text.fill.r.keys.size(), 1u);
    EXPECT_TRUE(gfx().text.fill.g.keys.empty());
    EXPECT_TRUE(gfx().text.fill.b.keys.empty());
    EXPECT_EQ(undoSteps(), steps + 1);
    // Now nothing is keyed here: every channel gains a key, alpha stays
    // untouched without an alpha bar.
    ASSERT_TRUE(pressAt(key(kFill)));
    for (KeyTrack* t : {&gfx().text.fill.r, &gfx().text.fill.g, &gfx().text.fill.b}) EXPECT_TRUE(t->hasKeyAt(10));
    EXPECT_TRUE(gfx().text.fill.a.keys.empty());
    EXPECT_FLOAT_EQ(gfx().text.fill.r.findKey(10)->value, 0.7f) << "the value shown there";
    // The stroke's button covers alpha too.
    ASSERT_TRUE(pressAt(key(kStroke)));
    EXPECT_TRUE(gfx().text.stroke.a.hasKeyAt(10));

    // Removing a track's only key leaves it unanimated with that key's value.
    gfx().xf.rotation.setKey(10, 33, kEaseLinear);
    driver.step(2);
    ASSERT_TRUE(pressAt(key(kRotation)));
    EXPECT_TRUE(gfx().xf.rotation.keys.empty());
    EXPECT_FLOAT_EQ(gfx().xf.rotation.v, 33);

    // The frame is clamped to the clip: before it 0, after it length - 1.
    vm.playhead = 20;
    driver.step(2);
    ASSERT_TRUE(pressAt(key(kRotation)));
    ASSERT_EQ(gfx().xf.rotation.keys.size(), 1u);
    EXPECT_EQ(gfx().xf.rotation.keys[0].frame, 0);
    vm.playhead = 900;
    driver.step(2);
    ASSERT_TRUE(pressAt(key(kRotation)));
    ASSERT_EQ(gfx().xf.rotation.keys.size(), 2u);
    EXPECT_EQ(gfx().xf.rotation.keys[1].frame, clip(id).length - 1);
    ASSERT_TRUE(typeAt(labelled(kHost, "Rotation"), "12"));
    EXPECT_EQ(gfx().xf.rotation.keys.size(), 2u);
    EXPECT_FLOAT_EQ(gfx().xf.rotation.keys[1].value, 12);

    // A path joins the button: toggled with the track.
    vm.playhead = 110;
    driver.step(2);
    ASSERT_TRUE(pressAt(key(kShape)));
    EXPECT_TRUE(gfx().shapes[0].width.hasKeyAt(10));
    EXPECT_TRUE(gfx().shapes[0].path.hasKeyAt(10));
}

TEST_F(KeyedControls, KeyMenuEasingCurveAndRemoval) {
    gfx().xf.posX.setKey(10, 100, kEaseLinear);
    gfx().xf.posY.setKey(10, 200, kEaseLinear);
    gfx().xf.posX.setKey(30, 300, kEaseLinear);
    driver.step(2);
    EXPECT_EQ(glyphOf(key(kPosition)), Glyph::kDiamond);

    // Easing from the menu: every key at the playhead on the button's tracks.
    size_t steps = undoSteps();
    ASSERT_TRUE(pressAt(key(kPosition), 1));
    EXPECT_TRUE(motion_ui::hasText("Easing after this keyframe"));
    ASSERT_TRUE(choose("Snappy"));
    for (KeyTrack* t : {&gfx().xf.posX, &gfx().xf.posY}) {
        EXPECT_EQ(t->findKey(10)->ease, kEaseCustom);
        EXPECT_EQ(t->findKey(10)->bezier, (Bezier{0.2f, 0.9f, 0.1f, 1.0f}));
    }
    EXPECT_EQ(gfx().xf.posX.findKey(30)->ease, kEaseLinear);
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_EQ(vm.history.undoStates.back().findClip(id)->gfx->xf.posX.findKey(10)->ease, kEaseLinear);

    // The same for a path with the track.
    gfx().shapes[0].width.setKey(10, 5, kEaseLinear);
    gfx().shapes[0].path.keys = {pathKeyAt(10), pathKeyAt(40)};
    driver.step(2);
    ASSERT_TRUE(pressAt(key(kShape), 1));
    ASSERT_TRUE(choose("Hold"));
    EXPECT_EQ(gfx().shapes[0].width.findKey(10)->ease, kEaseHold);
    EXPECT_EQ(gfx().shapes[0].path.keys[0].ease, kEaseHold);
    EXPECT_EQ(gfx().shapes[0].path.keys[1].ease, kEaseLinear);

    // "Edit the curve..." copies the key's easing and opens the popup, whose
    // Apply writes the shared curve onto the keys at the playhead.
    ASSERT_TRUE(pressAt(key(kPosition), 1));
    ASSERT_TRUE(choose("Edit the curve..."));
    EXPECT_EQ(vm.motionWindow.curveEase, kEaseCustom);
    EXPECT_FLOAT_EQ(vm.motionWindow.curveBezier[1], 0.9f);
    ASSERT_TRUE(popupShows("Apply")) << driver.listItems();
    EXPECT_TRUE(motion_ui::hasText("Speed curve after this keyframe (drag the handles)"));
    vm.motionWindow.curveEase = 25;  // Back out
    steps = undoSteps();
    ASSERT_TRUE(choose("Apply"));
    EXPECT_EQ(gfx().xf.posX.findKey(10)->ease, 25);
    EXPECT_EQ(gfx().xf.posY.findKey(10)->ease, 25);
    EXPECT_EQ(gfx().xf.posX.findKey(30)->ease, kEaseLinear);
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_FALSE(popupShows("Apply"));

    // "Save preset" in the popup keeps the curve as a user preset.
    ASSERT_TRUE(pressAt(key(kPosition), 1));
    ASSERT_TRUE(choose("Edit the curve..."));
    const size_t presets = userEasePresets().size();
    ASSERT_TRUE(choose("Save preset"));
    ASSERT_EQ(userEasePresets().size(), presets + 1);
    EXPECT_EQ(userEasePresets().back().name, "My curve");
    EXPECT_EQ(userEasePresets().back().ease, 25);
    EXPECT_EQ(vm.statusText, "Easing preset saved: My curve");
    // A list that cannot be written says so and keeps the preset for the run.
    std::filesystem::remove(prefFilePath("ease_presets.json"));
    std::filesystem::create_directories(prefFilePath("ease_presets.json"));
    ASSERT_TRUE(choose("Save preset"));
    EXPECT_EQ(userEasePresets().size(), presets + 2);
    EXPECT_EQ(vm.statusText, "Cannot write " + prefFilePath("ease_presets.json") + ": Is a directory");
    closePopups();

    // Navigation over the button's keys.
    vm.playhead = 115;
    driver.step(2);
    ASSERT_TRUE(pressAt(key(kPosition), 1));
    EXPECT_FALSE(motion_ui::hasText("Easing after this keyframe")) << "no key here";
    ASSERT_TRUE(choose("Next keyframe")) << driver.listItems();
    EXPECT_EQ(vm.playhead, 130);
    ASSERT_TRUE(pressAt(key(kPosition), 1));
    ASSERT_TRUE(choose("Previous keyframe"));
    EXPECT_EQ(vm.playhead, 110);

    // "Remove all keyframes" between two keys keeps the value there.
    vm.playhead = 120;
    driver.step(2);
    const float here = gfx().xf.posX.valueAt(20);
    steps = undoSteps();
    ASSERT_TRUE(pressAt(key(kPosition), 1));
    ASSERT_TRUE(choose("Remove all keyframes"));
    EXPECT_TRUE(gfx().xf.posX.keys.empty());
    EXPECT_TRUE(gfx().xf.posY.keys.empty());
    EXPECT_FLOAT_EQ(gfx().xf.posX.v, here);
    EXPECT_FLOAT_EQ(gfx().xf.posY.v, 200);
    EXPECT_EQ(undoSteps(), steps + 1);
    driver.step(2);
    EXPECT_EQ(glyphOf(key(kPosition)), Glyph::kDot);
}

TEST_F(KeyedControls, OneUndoStepPerDrag) {
    clip(id).masks.resize(1);
    driver.step(2);
    size_t steps = undoSteps();
    ASSERT_TRUE(dragAt(labelled(kHost, "Rotation"), ImVec2(120, 0), 12));
    EXPECT_GT(gfx().xf.rotation.v, 0);
    EXPECT_EQ(undoSteps(), steps + 1);
    // A drag field (the mask's feather, a value of the clip itself).
    steps = undoSteps();
    ASSERT_TRUE(dragAt(labelled(kHost, "Feather"), ImVec2(80, 0), 12));
    EXPECT_GT(clip(id).masks[0].feather.v, 0);
    EXPECT_EQ(undoSteps(), steps + 1);
    // The pair: its first number.
    steps = undoSteps();
    const float x = gfx().xf.posX.v;
    ASSERT_TRUE(dragAt(besideKey(kPosition), ImVec2(60, 0), 12)) << driver.listItems();
    EXPECT_NE(gfx().xf.posX.v, x);
    EXPECT_EQ(undoSteps(), steps + 1);
    // The colour without alpha: its red field; alpha is never touched.
    gfx().text.fill.a.setKey(3, 0.25f, kEaseLinear);
    driver.step(2);
    steps = undoSteps();
    const float red = gfx().text.fill.r.v;
    ASSERT_TRUE(dragAt(labelled(kHost, "##X", 0), ImVec2(-60, 0), 12)) << driver.listItems();
    EXPECT_NE(gfx().text.fill.r.v, red);
    EXPECT_EQ(undoSteps(), steps + 1);
    ASSERT_EQ(gfx().text.fill.a.keys.size(), 1u);
    EXPECT_FLOAT_EQ(gfx().text.fill.a.keys[0].value, 0.25f);
    EXPECT_EQ(gfx().text.fill.a.keys[0].frame, 3);
    // Each snapshot holds the value from before its drag.
    EXPECT_FLOAT_EQ(vm.history.undoStates.back().findClip(id)->gfx->text.fill.r.v, red);
}

TEST_F(KeyedControls, PropertyGroupMenu) {
    ASSERT_TRUE(press(kHost, "Groups"));
    ASSERT_TRUE(popupShows("Anchor point")) << driver.listItems();
    const ui_log::Item* anchor = nullptr;
    const ui_log::Item* opacity = nullptr;
    const ui_log::Item* position = nullptr;
    for (const ui_log::Item& it : ui_log::lastFrameItems()) {
        if (it.window.rfind("##Menu", 0) != 0) continue;
        if (it.label == "Anchor point") anchor = &it;
        if (it.label == "Opacity") opacity = &it;
        if (it.label == "Position") position = &it;
    }
    ASSERT_TRUE(anchor && opacity && position);
    EXPECT_TRUE(anchor->statusFlags & ImGuiItemStatusFlags_Checked);
    EXPECT_TRUE(opacity->statusFlags & ImGuiItemStatusFlags_Checked);
    EXPECT_FALSE(position->statusFlags & ImGuiItemStatusFlags_Checked);
    ASSERT_TRUE(choose("Opacity"));  // disabled: nothing
    EXPECT_EQ(groupsClicked, 0u);
    ASSERT_TRUE(choose("Position"));
    EXPECT_EQ(groupsClicked, 1u << 1);
}

TEST_F(KeyedControls, InspectorKeyMenuGivesTheKeyItsEasing) {
    // No key at the playhead: no easing entries.
    clip(id).params[kParamOpacity].setKey(0, 1, kEaseLinear);
    driver.step(2);
    ASSERT_TRUE(pressAt(key(kOpacity), 1));
    EXPECT_TRUE(popupShows("Remove all keyframes"));
    EXPECT_FALSE(popupShows("Linear"));
    closePopups();

    clip(id).params[kParamOpacity].setKey(10, 0.5f, kEaseLinear);
    driver.step(2);
    const size_t steps = undoSteps();
    ASSERT_TRUE(pressAt(key(kOpacity), 1));
    ASSERT_TRUE(popupShows("Linear")) << driver.listItems();
    ASSERT_TRUE(choose("Penner functions"));
    driver.step(2);
    ASSERT_TRUE(choose("Bounce out"));
    EXPECT_EQ(clip(id).params[kParamOpacity].findKey(10)->ease, 31);
    EXPECT_EQ(clip(id).params[kParamOpacity].findKey(0)->ease, kEaseLinear);
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_EQ(vm.history.undoStates.back().findClip(id)->params[kParamOpacity].findKey(10)->ease, kEaseLinear);
}

}  // namespace
