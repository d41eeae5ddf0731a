// The Presets and Easing tabs of the Motion graphics window in the real App:
// the filter and categories, Apply with where the playhead lands, saving,
// deleting, importing and exporting presets through the fake dialog tool; the
// curve editor's mapping, pick radius, clamps and rounding, the easing preset
// menu, both apply buttons, the user's curves and the thumbnails. The user
// lists live for the whole process, so the tests count from what is there.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "platform/pref_file_path.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/fake_dialog.h"
#include "tests/ui/motion_ui_fixture.h"
#include "timeline/keys/ease_presets.h"
#include "video_ui/motion/motion_controls.h"

using motion_ui::hasText;
using motion_ui::kEditor;
using motion_ui::kHost;

namespace {

constexpr const char* kTab = "Motion graphics###gfxed/##t";

class MotionTabs : public motion_ui::MotionWindow {
protected:
    // A layer of the kind (0 text, 2 rectangle) at frame 50, its tab shown.
    int layer(int kind, int tab) {
        vm.playhead = 50;
        vm.addGraphicsLayer(kind);
        const int id = vm.selection[0];
        vm.showGfxEditor = true;
        vm.motionWindow.gfxTabRequest = tab;
        driver.step(3);
        return id;
    }
    void filter(const char* text) {
        std::snprintf(vm.motionWindow.presetFilter, sizeof(vm.motionWindow.presetFilter), "%s", text);
        driver.step(3);
    }
    const ui_log::Item* inTab(std::string_view label, size_t n = 0) { return labelled(kTab, label, n); }
    bool pressInTab(std::string_view label, size_t n = 0) { return pressAt(reach(kTab, label, n)); }
    // Makes the list file of the preference folder a folder: saves fail.
    static void blockList(const char* name) {
        std::filesystem::remove(prefFilePath(name));
        std::filesystem::create_directories(prefFilePath(name));
    }
};

TEST_F(MotionTabs, PresetFilterCategoriesAndApply) {
    const int id = layer(2, 7);
    ASSERT_EQ(selectedTab(), 7);
    for (const char* category : {"Transform: in", "Transform: out", "Text: in", "Highlight"})
        EXPECT_NE(inTab(category), nullptr) << category;
    EXPECT_EQ(inTab("Apply"), nullptr) << "nodes start closed";

    // Two words across the category and the description; the node opens.
    filter("in opacity");
    EXPECT_NE(inTab("Transform: in"), nullptr);
    EXPECT_EQ(inTab("Transform: out"), nullptr);
    EXPECT_EQ(inTab("Highlight"), nullptr);
    EXPECT_TRUE(hasText("Fade in"));
    size_t steps = undoSteps();
    ASSERT_TRUE(pressInTab("Apply"));
    EXPECT_EQ(vm.statusText, "Applied preset: Fade in");
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_EQ(vm.playhead, 50);
    ASSERT_FALSE(clip(id).gfx->xf.opacity.keys.empty());
    EXPECT_EQ(clip(id).gfx->xf.opacity.keys.front().frame, 0);

    // An Out preset of 1 s ends at the clip's end: 125 frames, from 100.
    vm.motionWindow.presetDuration = 1;
    filter("fade out");
    ASSERT_TRUE(pressInTab("Apply"));
    EXPECT_EQ(vm.playhead, 50 + 100);
    EXPECT_EQ(clip(id).gfx->xf.opacity.keys.back().frame, 124);
    // On a clip shorter than the preset it starts at the clip's start.
    clip(id).length = 10;
    vm.playhead = 0;
    driver.step();
    ASSERT_TRUE(pressInTab("Apply"));
    EXPECT_EQ(vm.playhead, 50);
    // A whole-clip preset starts at the start as well.
    clip(id).length = 125;
    filter("ken burns");
    vm.playhead = 90;
    driver.step();
    ASSERT_TRUE(pressInTab("Apply"));
    EXPECT_EQ(vm.playhead, 50);

    // A text preset on a shape layer: Apply is disabled, the tooltip says why.
    filter("typewriter");
    steps = undoSteps();
    ASSERT_TRUE(pressInTab("Apply"));
    EXPECT_EQ(undoSteps(), steps);
    const ui_log::Item* apply = inTab("Apply");
    ASSERT_NE(apply, nullptr);
    driver.moveTo(ImVec2(apply->x1 + 30, (apply->y0 + apply->y1) * 0.5f));  // over the name
    driver.step(3);
    EXPECT_TRUE(hasText("Needs a text layer")) << ui_log::lastFrameText();

    // On a text layer it applies, adding its animator; replace keeps one.
    const int text = layer(0, 7);
    ASSERT_TRUE(pressInTab("Apply"));
    ASSERT_TRUE(pressInTab("Apply"));
    EXPECT_EQ(clip(text).gfx->text.animators.size(), 2u);
    vm.motionWindow.presetReplace = true;
    ASSERT_TRUE(pressInTab("Apply"));
    EXPECT_EQ(clip(text).gfx->text.animators.size(), 1u);
    EXPECT_TRUE(vm.motionWindow.gfxMessage.empty());
}

TEST_F(MotionTabs, PresetsSavedDeletedImportedAndExported) {
    ui_test::FakeDialogTool dialogs;
    test_support::TempFolder files;
    const int id = layer(2, 7);
    std::vector<AnimPreset>& user = userAnimPresets();
    const size_t before = user.size();

    // Nothing to capture: the window says so, nothing is added.
    ASSERT_TRUE(pressInTab("Save preset"));
    EXPECT_EQ(user.size(), before);
    EXPECT_EQ(vm.motionWindow.gfxMessage,
              "Nothing to save: the clip has no animators, highlights or transform keyframes");
    park();
    EXPECT_TRUE(hasText("Nothing to save"));

    clip(id).gfx.write().xf.rotation.setKey(0, 0, kEaseLinear);
    clip(id).gfx.write().xf.rotation.setKey(20, 90, kEaseLinear);
    std::snprintf(vm.motionWindow.presetName, sizeof(vm.motionWindow.presetName), "%s", "Turn");
    std::snprintf(vm.motionWindow.presetCategory, sizeof(vm.motionWindow.presetCategory), "%s", "Mine");
    driver.step(2);
    const size_t steps = undoSteps();
    ASSERT_TRUE(pressInTab("Save preset"));
    ASSERT_EQ(user.size(), before + 1);
    EXPECT_EQ(user.back().description, "Saved from Rectangle");
    EXPECT_EQ(vm.statusText, "Preset saved: Turn");
    EXPECT_TRUE(vm.motionWindow.gfxMessage.empty());
    EXPECT_EQ(undoSteps(), steps);

    // The row in "My presets" exports through the dialog.
    filter("turn");
    ASSERT_NE(inTab("Mine"), nullptr);
    const std::string one = files.file("turn").string();
    dialogs.answer(one);
    ASSERT_TRUE(pressInTab("Export"));
    driver.step(2);
    EXPECT_TRUE(std::filesystem::exists(one + ".oxpreset")) << dialogs.log();
    EXPECT_NE(dialogs.log().find("Turn.oxpreset"), std::string::npos) << dialogs.log();
    // A single export that cannot be written says so.
    const std::string nowhere = (files.path() / "no-such-folder" / "x.oxpreset").string();
    dialogs.answer(nowhere);
    ASSERT_TRUE(pressInTab("Export"));
    driver.step(2);
    EXPECT_EQ(vm.statusText, "Cannot write " + nowhere + ": No such file or directory");
    // Export all, then import that file again.
    const std::string all = files.file("all.oxpreset").string();
    dialogs.answer(all);
    filter("");
    ASSERT_TRUE(pressInTab("Export all my presets..."));
    driver.step(2);
    ASSERT_TRUE(std::filesystem::exists(all));
    vm.statusText.clear();
    ASSERT_TRUE(pressInTab("Import presets..."));
    driver.step(2);
    EXPECT_EQ(vm.statusText, "Presets imported");
    EXPECT_EQ(user.size(), 2 * (before + 1));
    test_support::writeTextFile(files.file("empty.oxpreset"), "[]");
    dialogs.answer(files.file("empty.oxpreset").string());
    ASSERT_TRUE(pressInTab("Import presets..."));
    driver.step(2);
    EXPECT_EQ(vm.statusText, "Import failed: No animation presets in the file");

    // Lists that cannot be written: Save, Delete and an import say so; the
    // presets stay for this run.
    blockList("animation_presets.json");
    const std::string cannot = "Cannot write " + prefFilePath("animation_presets.json") + ": Is a directory";
    const size_t now = user.size();
    ASSERT_TRUE(pressInTab("Save preset"));
    EXPECT_EQ(user.size(), now + 1);
    EXPECT_EQ(vm.statusText, cannot);
    dialogs.answer(all);
    ASSERT_TRUE(pressInTab("Import presets..."));
    driver.step(2);
    EXPECT_EQ(vm.statusText, cannot);
    EXPECT_GT(user.size(), now + 1);
    vm.statusText.clear();
    filter("turn");
    const size_t rows = user.size();
    ASSERT_TRUE(pressInTab("Delete"));
    EXPECT_EQ(user.size(), rows - 1);
    EXPECT_EQ(vm.statusText, cannot);

    // Deleting every user preset shows the hint and disables "Export all".
    std::filesystem::remove(prefFilePath("animation_presets.json"));
    user.resize(1);
    filter("");
    ASSERT_TRUE(pressInTab("Delete"));
    EXPECT_TRUE(user.empty());
    park();
    EXPECT_TRUE(hasText("Save your own below, or import a .oxpreset file."));
    dialogs.answer(all);
    const std::string log = dialogs.log();
    ASSERT_TRUE(pressInTab("Export all my presets..."));
    driver.step(2);
    EXPECT_EQ(dialogs.log(), log) << "disabled";
}

TEST_F(MotionTabs, CurveEditorMappingPickClampsAndRounding) {
    int ease = kEaseCustom;
    float bz[4] = {0.25f, 0.1f, 0.25f, 1.0f};
    bool dragging = false;
    hosted = [&] { dragging = drawCurveEditor(vm.motionWindow.curveDragHandle, ease, bz, ImVec2(260, 180)); };
    driver.step(2);
    const ui_log::Item* box = labelled(kHost, "##curve");
    ASSERT_NE(box, nullptr);
    const float left = box->x0 + 8, width = 244, zero = box->y0 + 180 - 39.6f, unit = 100.8f;
    auto at = [&](float t, float v) { return ImVec2(left + width * t, zero - unit * v); };
    auto round3 = [](float x) { return std::round(x * 1000.0f) / 1000.0f; };

    // A press within 9 px of the first handle takes it and moves it to the
    // pointer as the interface saw it.
    driver.moveTo(ImVec2(std::round(at(0.25f, 0.1f).x + 5), std::round(at(0.25f, 0.1f).y - 4)));
    driver.mouseDown();
    const ImVec2 press = ImGui::GetIO().MousePos;
    EXPECT_TRUE(dragging);
    EXPECT_EQ(vm.motionWindow.curveDragHandle, 0);
    EXPECT_FLOAT_EQ(bz[0], round3((press.x - left) / width));
    EXPECT_FLOAT_EQ(bz[1], round3((zero - press.y) / unit));
    EXPECT_FLOAT_EQ(bz[2], 0.25f);
    // Dragged far outside the box: x stops at 0 and 1, y at -1 and 2.
    driver.moveTo(ImVec2(press.x - 1000, press.y - 1000));
    EXPECT_FLOAT_EQ(bz[0], 0);
    EXPECT_FLOAT_EQ(bz[1], 2);
    driver.moveTo(ImVec2(press.x + 1000, press.y + 1000));
    EXPECT_FLOAT_EQ(bz[0], 1);
    EXPECT_FLOAT_EQ(bz[1], -1);
    driver.mouseUp();
    driver.step();
    EXPECT_EQ(vm.motionWindow.curveDragHandle, -1);
    EXPECT_FALSE(dragging);

    // Both in reach: the second handle wins; a kind that is not Custom curve
    // turns into it.
    ease = kEaseInOut;
    bz[0] = 0.5f, bz[1] = 0.5f, bz[2] = 0.51f, bz[3] = 0.5f;
    driver.step();
    driver.moveTo(at(0.505f, 0.5f));
    driver.mouseDown();
    EXPECT_EQ(vm.motionWindow.curveDragHandle, 1);
    EXPECT_EQ(ease, kEaseCustom);
    EXPECT_FLOAT_EQ(bz[0], 0.5f);
    EXPECT_FLOAT_EQ(bz[2], round3((ImGui::GetIO().MousePos.x - left) / width));
    driver.mouseUp();
    driver.step();

    // A press away from both handles changes nothing.
    const float kept[4] = {bz[0], bz[1], bz[2], bz[3]};
    driver.moveTo(at(0.9f, 0.1f));
    driver.mouseDown();
    driver.mouseUp();
    driver.step();
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(bz[i], kept[i]);
    EXPECT_EQ(vm.motionWindow.curveDragHandle, -1);
}

TEST_F(MotionTabs, EasingPresetMenuApplyButtonsAndUserCurves) {
    ui_test::FakeDialogTool dialogs;
    test_support::TempFolder files;
    const int id = addClip(100, 40);
    Clip& c = clip(id);
    c.params[kParamOpacity].setKey(0, 1, kEaseLinear);
    c.params[kParamOpacity].setKey(10, 0, kEaseLinear);
    c.masks.resize(1);
    PathKey pk;
    pk.frame = 10;
    c.masks[0].path.keys = {pk};
    vm.showGfxEditor = true;
    vm.motionWindow.gfxTabRequest = 8;
    select(id);
    driver.step(2);
    ASSERT_EQ(selectedTab(), 8);

    // The menu: Ease in-out only under "Penner functions"; check marks
    // only while every number matches.
    vm.motionWindow.curveEase = kEaseCustom;
    const float snappy[4] = {0.2f, 0.9f, 0.1f, 1.0f};
    std::memcpy(vm.motionWindow.curveBezier, snappy, sizeof(snappy));
    ASSERT_TRUE(pressInTab("Pick a preset..."));
    ASSERT_TRUE(popupShows("Ease out"));
    EXPECT_FALSE(popupShows("Ease in-out"));
    auto checked = [&](std::string_view label) {
        for (const ui_log::Item& it : ui_log::lastFrameItems())
            if (it.window.rfind("##Popup", 0) == 0 && it.label == label)
                return (it.statusFlags & ImGuiItemStatusFlags_Checked) != 0;
        return false;
    };
    EXPECT_TRUE(checked("Snappy"));
    EXPECT_FALSE(checked("Gentle"));
    vm.motionWindow.curveBezier[0] = 0.2001f;
    driver.step(2);
    EXPECT_FALSE(checked("Snappy"));
    ASSERT_TRUE(choose("Penner functions"));
    driver.step(2);
    ASSERT_TRUE(choose("Ease in-out"));
    EXPECT_EQ(vm.motionWindow.curveEase, kEaseInOut);
    EXPECT_EQ(inTab("cubic-bezier"), nullptr) << "numbers only for Custom curve";

    // The playhead button: the keys at the clamped frame, the path's too.
    vm.playhead = 110;
    size_t steps = undoSteps();
    ASSERT_TRUE(pressInTab("Apply to the keyframes at the playhead"));
    EXPECT_EQ(vm.statusText, "2 keyframe(s) changed");
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_EQ(c.params[kParamOpacity].findKey(10)->ease, kEaseInOut);
    EXPECT_EQ(c.masks[0].path.keys[0].ease, kEaseInOut);
    EXPECT_EQ(c.params[kParamOpacity].findKey(0)->ease, kEaseLinear);
    vm.playhead = 20;  // before the clip: its frame 0
    ASSERT_TRUE(pressInTab("Apply to the keyframes at the playhead"));
    EXPECT_EQ(vm.statusText, "1 keyframe(s) changed");
    vm.playhead = 500;  // after it: its last frame, no key there, still a step
    steps = undoSteps();
    ASSERT_TRUE(pressInTab("Apply to the keyframes at the playhead"));
    EXPECT_EQ(vm.statusText, "0 keyframe(s) changed");
    EXPECT_EQ(undoSteps(), steps + 1);
    vm.motionWindow.curveEase = kEaseHold;
    ASSERT_TRUE(pressInTab("Apply to every keyframe of this clip"));
    EXPECT_EQ(vm.statusText, "2 keyframe(s) changed");
    EXPECT_EQ(c.masks[0].path.keys[0].ease, kEaseInOut) << "path keys keep theirs";

    // User curves: saved, chosen, exported, deleted, imported.
    std::vector<EasePreset>& user = userEasePresets();
    const size_t before = user.size();
    vm.motionWindow.curveEase = kEaseCustom;
    std::memcpy(vm.motionWindow.curveBezier, snappy, sizeof(snappy));
    std::snprintf(vm.motionWindow.easeName, sizeof(vm.motionWindow.easeName), "%s", "Quick");
    driver.step(2);
    ASSERT_TRUE(pressInTab("Save this curve"));
    ASSERT_EQ(user.size(), before + 1);
    EXPECT_EQ(user.back().name, "Quick");
    EXPECT_EQ(user.back().bezier, (Bezier{0.2f, 0.9f, 0.1f, 1.0f}));
    vm.motionWindow.curveEase = kEaseLinear;
    driver.step(2);
    ASSERT_TRUE(pressInTab("Quick"));
    EXPECT_EQ(vm.motionWindow.curveEase, kEaseCustom);
    EXPECT_FLOAT_EQ(vm.motionWindow.curveBezier[1], 0.9f);
    const std::string one = files.file("quick").string();
    dialogs.answer(one);
    ASSERT_TRUE(pressInTab("Export", before));
    driver.step(2);
    EXPECT_TRUE(std::filesystem::exists(one + ".oxease")) << dialogs.log();
    const std::string nowhere = (files.path() / "no-such-folder" / "x.oxease").string();
    dialogs.answer(nowhere);
    ASSERT_TRUE(pressInTab("Export", before));
    driver.step(2);
    EXPECT_EQ(vm.statusText, "Cannot write " + nowhere + ": No such file or directory");
    const std::string all = files.file("all.oxease").string();
    dialogs.answer(all);
    ASSERT_TRUE(pressInTab("Export all..."));
    driver.step(2);
    ASSERT_TRUE(std::filesystem::exists(all));
    ASSERT_TRUE(pressInTab("Delete", before));
    EXPECT_EQ(user.size(), before);
    vm.statusText.clear();
    dialogs.answer(one + ".oxease");
    ASSERT_TRUE(pressInTab("Import easing presets..."));
    driver.step(2);
    EXPECT_EQ(user.size(), before + 1);
    EXPECT_TRUE(vm.statusText.empty()) << vm.statusText;
    test_support::writeTextFile(files.file("none.oxease"), "[]");
    dialogs.answer(files.file("none.oxease").string());
    ASSERT_TRUE(pressInTab("Import easing presets..."));
    driver.step(2);
    EXPECT_EQ(vm.statusText, "Import failed: No easing presets in the file");

    // The menu shows the user's curves in a submenu of their own.
    ASSERT_TRUE(pressInTab("Pick a preset..."));
    ASSERT_TRUE(choose("My easing presets"));
    driver.step(2);
    EXPECT_TRUE(popupShows("Quick"));
    closePopups();

    // Lists that cannot be written: Save, Delete and an import say so.
    blockList("ease_presets.json");
    const std::string cannot = "Cannot write " + prefFilePath("ease_presets.json") + ": Is a directory";
    ASSERT_TRUE(pressInTab("Save this curve"));
    EXPECT_EQ(vm.statusText, cannot);
    EXPECT_EQ(user.size(), before + 2);
    vm.statusText.clear();
    dialogs.answer(one + ".oxease");
    ASSERT_TRUE(pressInTab("Import easing presets..."));
    driver.step(2);
    EXPECT_EQ(vm.statusText, cannot);
    vm.statusText.clear();
    ASSERT_TRUE(pressInTab("Delete", before));
    EXPECT_EQ(vm.statusText, cannot);

    // Thumbnails: the built-in Linear runs from the box's bottom left to its
    // top right (24 segments, value 0 at 17 px, 1 at 5 px below its top).
    park();
    const ui_log::Item* linear = inTab("Linear");
    ASSERT_NE(linear, nullptr);
    ImGuiWindow* body = ImGui::FindWindowByName(linear->window.c_str());
    ASSERT_NE(body, nullptr);
    float minX = 1e9f, maxX = -1e9f, yAtMin = 0, yAtMax = 0;
    for (const ImDrawVert& v : body->DrawList->VtxBuffer) {
        if (v.col != IM_COL32(90, 200, 255, 255) || v.pos.y < linear->y0 - 1 || v.pos.y > linear->y0 + 23) continue;
        if (v.pos.x >= linear->x0 || v.pos.x < linear->x0 - 60) continue;
        if (v.pos.x < minX) minX = v.pos.x, yAtMin = v.pos.y;
        if (v.pos.x > maxX) maxX = v.pos.x, yAtMax = v.pos.y;
    }
    ASSERT_LT(minX, maxX);
    EXPECT_NEAR(maxX - minX, 34, 2);
    EXPECT_NEAR(yAtMin - yAtMax, 12, 3) << "within the anti-aliased line's fringe";
}


// The easing menu's labels, in order: the 18 entries at its top level and
// the rest under "Penner functions", each under its own name alone.
TEST_F(MotionTabs, EasingPresetMenuShowsEveryPresetByItsName) {
    const char* const topLevel[] = {"Linear", "Hold", "Easy ease", "Easy ease in", "Easy ease out", "CSS ease",
                                    "CSS ease-in", "CSS ease-out", "CSS ease-in-out", "Snappy", "Gentle",
                                    "Fast out, slow in", "Strong ease out", "Anticipate", "Overshoot",
                                    "Anticipate + overshoot", "Ease in", "Ease out"};
    const char* const penner[] = {"Ease in-out",    "Sine in",      "Sine out",      "Sine in-out",
                                  "Cubic in",       "Cubic out",    "Cubic in-out",  "Quart in",
                                  "Quart out",      "Quart in-out", "Quint in",      "Quint out",
                                  "Quint in-out",   "Expo in",      "Expo out",      "Expo in-out",
                                  "Circ in",        "Circ out",     "Circ in-out",   "Back in",
                                  "Back out",       "Back in-out",  "Elastic in",    "Elastic out",
                                  "Elastic in-out", "Bounce in",    "Bounce out",    "Bounce in-out"};
    // The labels of the last frame's items in windows whose name starts with
    // prefix, the windows' and the submenus' own entries left out.
    const auto labelsIn = [](std::string_view prefix) {
        std::vector<std::string> out;
        for (const ui_log::Item& it : ui_log::lastFrameItems())
            if (it.window.rfind(prefix, 0) == 0 && it.label != it.window && it.label != "Penner functions" &&
                it.label != "My easing presets")
                out.push_back(it.label);
        return out;
    };
    layer(0, 8);
    ASSERT_EQ(selectedTab(), 8);
    ASSERT_TRUE(pressInTab("Pick a preset..."));
    ASSERT_TRUE(popupShows("Penner functions"));
    EXPECT_EQ(labelsIn("##Popup"), std::vector<std::string>(std::begin(topLevel), std::end(topLevel)));
    ASSERT_TRUE(choose("Penner functions"));
    driver.step(2);
    EXPECT_EQ(labelsIn("##Menu"), std::vector<std::string>(std::begin(penner), std::end(penner)));
    closePopups();
}

}  // namespace
