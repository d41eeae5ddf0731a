// The Motion graphics window's section "Layer: parent and script names" and
// the composition entries of "+ Graphics", in the real App.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/ui/motion_ui_fixture.h"
#include "timeline/clip_properties.h"
#include "timeline/clip_transform.h"

using motion_ui::hasText;
using motion_ui::kEditor;

namespace {

constexpr const char* kSection = "Layer: parent and script names";

// The helpers read the item log of the last drawn frame, so a test steps the driver after opening
// a combo before it lists or picks entries.
class ParentPicker : public motion_ui::MotionWindow {
protected:
    // Selects the clip and unfolds the section only when "Parent" is not already showing, since
    // pressing the header of an open section would fold it. The closing assertion puts the item
    // list in the failure text.
    void openSection(int id) {
        vm.showGfxEditor = true;
        select(id);
        if (!editorItem({"Parent"})) ASSERT_TRUE(press(kEditor, kSection));
        driver.step();
        ASSERT_NE(editorItem({"Parent"}), nullptr) << driver.listItems();
    }
    std::vector<std::string> comboEntries() const {
        std::vector<std::string> out;
        // The open list's own window is logged too, under its window name as label; the second
        // test drops that item so that only entries remain.
        for (const ui_log::Item& it : ui_log::lastFrameItems())
            if (it.window.rfind("##Combo", 0) == 0 && it.label.rfind("##Combo", 0) != 0) out.push_back(it.label);
        return out;
    }
    // The label must match in full, including the hidden "##p" and clip id. With no open list or
    // no such entry nothing is pressed and the result is false.
    bool pick(const std::string& entry) {
        for (const ui_log::Item& it : ui_log::lastFrameItems())
            if (it.window.rfind("##Combo", 0) == 0 && it.label == entry) return pressAt(&it);
        return false;
    }
};

TEST_F(ParentPicker, CandidatesLoopRefusalClassesAndTheSelectorLine) {
    const int a = addClip(0, 50, [](Clip& c) { c.name = "Alpha"; });
    const int b = addClip(60, 50, [](Clip& c) { c.name = "Beta"; });
    addClip(0, 50, [](Clip& c) {
        c.audio = true;
        c.name = "Sound";
    });
    addClip(200, 50, [](Clip& c) {
        c.adjustment = true;
        c.name = "Adjust";
    });
    vm.playhead = 0;
    vm.selectedTrackId = 0;
    vm.addGraphicsLayer(7);
    // Adding the layer leaves it selected, so its id is read from the selection; `null` is a clip
    // id here, not a pointer.
    const int null = vm.selection.at(0);
    const std::string nullName = clip(null).name;
    const int v = vm.timeline.trackIndex(vm.timeline.tracks[static_cast<size_t>(videoTrack())].id);
    const std::string track = vm.timeline.tracks[static_cast<size_t>(v)].name;

    openSection(a);
    EXPECT_TRUE(hasText("CSS: " + std::string(clipTypeName(clip(a))) + "#" + cssIdOf(clip(a)) +
                        "   script: layer('Alpha')"));
    ASSERT_TRUE(pressAt(editorItem({"Parent"})));
    driver.step();
    const std::vector<std::string> entries = comboEntries();
    ASSERT_FALSE(entries.empty()) << driver.listItems();
    EXPECT_EQ(entries.front(), "None");
    // ImGui hides what follows "##" but keeps it in the item's identity, so clips of equal name
    // stay distinct: an id of 2 ends the label in "##p2".
    const std::string betaEntry = "Beta  (" + track + ", " + clipTypeName(clip(b)) + ")##p" + std::to_string(b);
    bool sawNull = false;
    for (const std::string& e : entries) {
        // A clip may not be its own parent, and the audio and adjustment clips are no candidates
        // either. The search covers the whole label, track name included.
        EXPECT_EQ(e.find("Alpha"), std::string::npos) << e;
        EXPECT_EQ(e.find("Sound"), std::string::npos) << e;
        EXPECT_EQ(e.find("Adjust"), std::string::npos) << e;
        if (e.rfind("[null] " + nullName, 0) == 0) sawNull = true;
    }
    EXPECT_TRUE(sawNull);
    EXPECT_NE(std::find(entries.begin(), entries.end(), betaEntry), entries.end());

    // Beta follows Alpha; then Alpha under Beta is refused and nothing stays.
    ASSERT_TRUE(setClipParent(vm.timeline, clip(b), a, 0));
    // The list opened before Beta got its parent is still up, so its Beta entry can be picked. The
    // count is taken after that direct change, leaving the refusal alone to be measured.
    const size_t steps = undoSteps();
    ASSERT_TRUE(pick(betaEntry));
    EXPECT_EQ(vm.statusText, "That would make a loop of parents");
    EXPECT_EQ(clip(a).parent, 0);
    EXPECT_EQ(undoSteps(), steps);

    // A picked parent is one undo step; "None" another.
    ASSERT_TRUE(pressAt(editorItem({"Parent"})));
    driver.step();
    // The null layer may lie on another track than Alpha and Beta, so findClip is called just for
    // the track index it writes to `t`.
    const std::string nullEntry =
        "[null] " + nullName + "  (" +
        vm.timeline.tracks[static_cast<size_t>([&] {
            int32_t t = -1;
            vm.timeline.findClip(null, &t);
            return t;
        }())].name +
        ", " + clipTypeName(clip(null)) + ")##p" + std::to_string(null);
    ASSERT_TRUE(pick(nullEntry)) << nullEntry;
    EXPECT_EQ(clip(a).parent, null);
    EXPECT_EQ(undoSteps(), steps + 1);

    // Three letters typed into "Classes" are one undo step.
    clip(a).classes = "old";
    driver.step();
    ASSERT_TRUE(press(kEditor, "Classes"));
    // End puts the caret behind "old", so the letters are appended and give "oldxyz".
    driver.pressKey(ImGuiKey_End);
    driver.type("xyz");
    driver.step(2);
    EXPECT_EQ(clip(a).classes, "oldxyz");
    park();
    closePopups();
    ASSERT_TRUE(vm.undo());
    // One undo removes all three letters, not just the "z", and leaves the parent picked before
    // them in place.
    EXPECT_EQ(clip(a).classes, "old");
    EXPECT_EQ(clip(a).parent, null);
}

TEST_F(ParentPicker, TheGraphicsMenuReachesParentsPrecomposeAndTheWindows) {
    const int a = addClip(0, 50);
    vm.selection.clear();
    driver.step();
    ASSERT_TRUE(driver.click("##timeline", "+ Graphics"));
    driver.step(2);
    EXPECT_TRUE(popupShows("Compositions..."));
    // choose succeeds on a disabled entry as well, so the empty undo history is what shows that
    // nothing ran.
    ASSERT_TRUE(choose("Parent the selected clips to a new null"));  // disabled: nothing selected
    EXPECT_TRUE(undoSteps() == 0);
    closePopups();

    vm.selection = {a};
    driver.step();
    ASSERT_TRUE(driver.click("##timeline", "+ Graphics"));
    driver.step(2);
    ASSERT_TRUE(choose("Parent the selected clips to a new null"));
    EXPECT_EQ(vm.statusText, "Null layer added; 1 layer(s) follow it");

    // The selection is set afresh, so precomposing does not depend on what the previous command
    // left selected.
    vm.selection = {a};
    driver.step();
    ASSERT_TRUE(driver.click("##timeline", "+ Graphics"));
    driver.step(2);
    ASSERT_TRUE(choose("Precompose the selected clips"));
    EXPECT_EQ(vm.compositions.size(), 1u);

    for (const char* entry : {"Compositions...", "Scripts (CSS / JavaScript / Python)..."}) {
        ASSERT_TRUE(driver.click("##timeline", "+ Graphics"));
        driver.step(2);
        ASSERT_TRUE(choose(entry)) << entry;
    }
    // Both flags are read after the loop, so opening the scripts window must leave the
    // compositions window open.
    EXPECT_TRUE(vm.showCompositions);
    EXPECT_TRUE(vm.showScripts);
}

}  // namespace
