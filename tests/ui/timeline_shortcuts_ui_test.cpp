// The timeline's keyboard shortcuts through the driver's keys on the real
// App: transport keys with L doubling up to 8, arrows that repeat, In and
// Out, tools, markers, zoom, delete and ripple delete, copy, paste and
// duplicate, Ctrl+B, effect copy and paste, and the gate: a focused text
// field, a running export, the pointer over the grading sidebar.
#include "photo_ui/effects/effect_clipboard.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/track_area_fixture.h"

using namespace track_ui;

namespace {

// Each test drives the real App by keys or tool bar clicks, then reads the view model directly.
// The keys depend on where the pointer is, so a test that moves it must bring it back over the
// lanes.
class TimelineKeys : public TrackArea {
protected:
    void SetUp() override {
        TrackArea::SetUp();
        // Leaves room for the playhead positions the tests use, such as 200 for a paste.
        vm.timeline.length = 1000;
        // The pointer over the lanes, so the sidebar gate stays open.
        driver.moveTo(ImVec2(g().headerRight + 40, g().bottom - 5));
        show();
    }
    // Runs one more frame after the press, so the checks that follow read the state once the App
    // has had time to act.
    void key(ImGuiKey k, ImGuiKeyChord mods = 0) {
        driver.pressKey(k, mods);
        show(1);
    }
};

}  // namespace

TEST_F(TimelineKeys, TransportKeysAndArrows) {
    key(ImGuiKey_L);
    EXPECT_TRUE(vm.playback.playing);
    EXPECT_EQ(vm.playback.playSpeed, 1);
    key(ImGuiKey_L);
    EXPECT_EQ(vm.playback.playSpeed, 2);
    key(ImGuiKey_L);
    EXPECT_EQ(vm.playback.playSpeed, 4);
    key(ImGuiKey_L);
    // The press before this one reaches 8; one more would give 16 without the cap.
    key(ImGuiKey_L);
    EXPECT_EQ(vm.playback.playSpeed, 8);
    key(ImGuiKey_J);
    EXPECT_EQ(vm.playback.playSpeed, -1) << "J while playing forward starts backwards at 1";
    key(ImGuiKey_K);
    EXPECT_FALSE(vm.playback.playing);
    key(ImGuiKey_Space);
    EXPECT_TRUE(vm.playback.playing);
    key(ImGuiKey_Space);
    EXPECT_FALSE(vm.playback.playing);
    vm.playhead = 100;
    key(ImGuiKey_RightArrow);
    EXPECT_EQ(vm.playhead, 101);
    // Shift makes the step ten frames: 101 - 10 = 91.
    key(ImGuiKey_LeftArrow, ImGuiMod_Shift);
    EXPECT_EQ(vm.playhead, 91);
    // Held: Right repeats, I does not.
    driver.keyDown(ImGuiKey_RightArrow);
    show(60);
    // Without the release the key would go on repeating into the Home and End checks.
    driver.keyUp(ImGuiKey_RightArrow);
    show(1);
    // A single step from 91 would give 92, so anything above 93 takes at least three steps from
    // one held key.
    EXPECT_GT(vm.playhead, 93);
    key(ImGuiKey_Home);
    EXPECT_EQ(vm.playhead, 0);
    key(ImGuiKey_End);
    EXPECT_EQ(vm.playhead, vm.timeline.duration() - 1);
}

TEST_F(TimelineKeys, InOutToolsMarkersMagnetAndZoom) {
    vm.playhead = 50;
    key(ImGuiKey_O);
    // Out is exclusive: with the playhead on 50 it becomes 51, so frame 50 is still inside the
    // range.
    EXPECT_EQ(vm.timeline.out, 51);
    // Sixty lies past the Out point at 51 on purpose, to show that setting In neither moves nor
    // clears Out.
    vm.playhead = 60;
    key(ImGuiKey_I);
    EXPECT_EQ(vm.timeline.in, 60);
    EXPECT_EQ(vm.timeline.out, 51) << "the key keeps the Out point";
    key(ImGuiKey_B);
    EXPECT_EQ(vm.timelineWindow.tool, 1);
    key(ImGuiKey_V);
    EXPECT_EQ(vm.timelineWindow.tool, 0);
    key(ImGuiKey_M);
    ASSERT_EQ(vm.timeline.markers.size(), 1u);
    EXPECT_EQ(vm.timeline.markers[0].f, 60);
    EXPECT_EQ(vm.timeline.markers[0].name, "Marker 1");
    // The starting value is read first, so the check holds whatever the default is.
    const bool magnet = vm.timelineWindow.magnet;
    key(ImGuiKey_S);
    EXPECT_NE(vm.timelineWindow.magnet, magnet);
    key(ImGuiKey_S);
    const bool gfx = vm.showGfxEditor;
    key(ImGuiKey_G);
    EXPECT_NE(vm.showGfxEditor, gfx);
    key(ImGuiKey_G);
    vm.timelineWindow.zoomPxPerFrame = 4;
    key(ImGuiKey_Equal);
    EXPECT_FLOAT_EQ(vm.timelineWindow.zoomPxPerFrame, 6);
    // Zooming out undoes the step in exactly, 4 to 6 and back to 4, and the keypad key counts as
    // well as the main row.
    key(ImGuiKey_KeypadSubtract);
    EXPECT_FLOAT_EQ(vm.timelineWindow.zoomPxPerFrame, 4);
}

TEST_F(TimelineKeys, ClipKeysDeleteCopyPasteDuplicateAndCut) {
    const int a = addClip("V1", 0, 20, 0xFF3C5064, "a");
    const int b = addClip("V1", 20, 20, 0xFF3C5064, "b");
    // Starts 20 frames after b ends. Rippling b away moves c by b's length only, from 60 to 40,
    // and the older gap stays in front of it.
    const int c = addClip("V1", 60, 20, 0xFF3C5064, "c");
    vm.selection = {b};
    key(ImGuiKey_Delete, ImGuiMod_Shift);
    EXPECT_EQ(vm.timeline.findClip(b), nullptr);
    EXPECT_EQ(vm.timeline.findClip(c)->start, 40) << "Shift closes the gap";
    vm.selection = {a};
    key(ImGuiKey_C, ImGuiMod_Ctrl);
    EXPECT_EQ(vm.statusText, "Copied 1 clip");
    vm.playhead = 200;
    key(ImGuiKey_V, ImGuiMod_Ctrl);
    ASSERT_EQ(vm.selection.size(), 1u);
    // The paste lands at the playhead and becomes the selection, which the duplicate below relies
    // on.
    EXPECT_EQ(vm.timeline.findClip(vm.selection[0])->start, 200);
    key(ImGuiKey_D, ImGuiMod_Ctrl);
    // The duplicate starts where its source ends, 200 + 20, and takes over the selection.
    EXPECT_EQ(vm.timeline.findClip(vm.selection[0])->start, 220);
    const size_t steps = undoSteps();
    key(ImGuiKey_X, ImGuiMod_Ctrl);
    EXPECT_EQ(vm.statusText, "Cut 1 clip");
    // Cut both copies and deletes, yet must be undone in one step.
    EXPECT_EQ(undoSteps(), steps + 1);
    // With nothing selected, Ctrl+B has to find the clip under the playhead: a, which spans 0 to
    // 20.
    vm.selection.clear();
    vm.playhead = 10;
    key(ImGuiKey_B, ImGuiMod_Ctrl);
    // Four are the two halves of a, then c, then the paste at 200; b was rippled away and the
    // duplicate was cut.
    EXPECT_EQ(track("V1").clips.size(), 4u) << "Ctrl+B cut a at the playhead";
    EXPECT_EQ(vm.timelineWindow.tool, 0) << "Ctrl+B is not the Blade key";
    vm.selection = {c};
    key(ImGuiKey_Backspace);
    EXPECT_EQ(vm.timeline.findClip(c), nullptr);
}

TEST_F(TimelineKeys, EffectCopyAndPaste) {
    const int a = addClip("V1", 0, 20, 0xFF3C5064, "look");
    const int b = addClip("V2", 0, 20);
    const int s = addClip("A1", 0, 20);
    Clip* source = vm.timeline.findClip(a);
    source->grade.write().grain.amount = 0.5f;
    source->graded = true;
    vm.selection = {s};
    // The clipboard is reached through a free function, not the fixture, so it is emptied here to
    // keep earlier content from deciding the next check.
    effectClipboard() = EffectClipboard{};
    key(ImGuiKey_C, ImGuiMod_Ctrl | ImGuiMod_Shift);
    EXPECT_FALSE(effectClipboard().hasContent) << "a sound clip has no effects to copy";
    vm.selection = {a};
    key(ImGuiKey_C, ImGuiMod_Ctrl | ImGuiMod_Shift);
    ASSERT_TRUE(effectClipboard().hasContent);
    EXPECT_EQ(vm.statusText, "Copied " + effectClipboard().description);
    // A mixed selection: only the picture clip may take the effects, so the status counts 1 and
    // the sound clip stays ungraded.
    vm.selection = {b, s};
    const size_t steps = undoSteps();
    key(ImGuiKey_V, ImGuiMod_Ctrl | ImGuiMod_Shift);
    EXPECT_EQ(vm.statusText, "Pasted effects into 1 clip(s)");
    EXPECT_TRUE(vm.timeline.findClip(b)->graded);
    EXPECT_FALSE(vm.timeline.findClip(s)->graded);
    EXPECT_EQ(undoSteps(), steps + 1);
}

TEST_F(TimelineKeys, TheGateClosesWhileTheTimecodeFieldHasTheKeyboard) {
    ASSERT_TRUE(driver.click("##timeline", "##tc"));
    show(2);
    ASSERT_TRUE(vm.timelineWindow.timecodeEditing);
    key(ImGuiKey_B);
    EXPECT_EQ(vm.timelineWindow.tool, 0) << "the key went to the field";
    driver.pressKey(ImGuiKey_Escape);
    show(2);
    ASSERT_FALSE(vm.timelineWindow.timecodeEditing);
    // The click left the pointer on the timecode field; it goes back over the lanes as in SetUp.
    driver.moveTo(ImVec2(g().headerRight + 40, g().bottom - 5));
    show();
    key(ImGuiKey_B);
    EXPECT_EQ(vm.timelineWindow.tool, 1);
}

TEST_F(TimelineKeys, ToolBarDeleteAndRipple) {
    const int a = addClip("V1", 0, 20), b = addClip("V1", 20, 20), c = addClip("V1", 40, 20);
    show();
    vm.selection = {a};
    ASSERT_TRUE(driver.click("##timeline", "Delete"));
    show();
    EXPECT_EQ(vm.timeline.findClip(a), nullptr);
    EXPECT_EQ(vm.timeline.findClip(b)->start, 20) << "a gap is left";
    vm.selection = {b};
    ASSERT_TRUE(driver.click("##timeline", "Ripple"));
    show();
    EXPECT_EQ(vm.timeline.findClip(b), nullptr);
    // Only b's 20 frames close, 40 to 20; the gap that deleting a left at 0 to 20 remains.
    EXPECT_EQ(vm.timeline.findClip(c)->start, 20) << "the gap closes";
    // One step for each button; the clips added straight to the timeline record none.
    EXPECT_EQ(undoSteps(), 2u);
}

// While an export runs, and while the pointer is over the grading sidebar of
// another window, the keys do nothing; once the export ends, and with the
// pointer back over the timeline or past the sidebar, they work again.
TEST_F(TimelineKeys, TheGateClosesDuringAnExportAndOverTheSidebar) {
    test_support::TempFolder folder;
    vm.timeline.length = 5000;  // a run that cannot end within the frames of a key press
    vm.exportDialog.exportPath = (folder.path() / "gate").string();
    vm.beginExport();
    ASSERT_TRUE(vm.exportRun.exporting) << vm.exportRun.exportResult;
    key(ImGuiKey_B);
    key(ImGuiKey_M);
    // If the run had already ended, the unchanged tool and markers below would prove nothing about
    // the gate.
    ASSERT_TRUE(vm.exportRun.exporting);
    EXPECT_EQ(vm.timelineWindow.tool, 0);
    EXPECT_TRUE(vm.timeline.markers.empty());
    vm.finishExport(true);
    ASSERT_FALSE(vm.exportRun.exporting);
    key(ImGuiKey_B);
    EXPECT_EQ(vm.timelineWindow.tool, 1) << "the gate opens again after the run";

    // The sidebar: another window under the pointer at x below 320.
    const ImGuiWindow* controls = ImGui::FindWindowByName("Controls");
    ASSERT_NE(controls, nullptr);
    // Makes sure the probe point, 40 pixels inside the window, really falls in the gated strip.
    ASSERT_LT(controls->Pos.x + 40, 320.0f);
    const ImVec2 overSidebar(controls->Pos.x + 40, controls->Pos.y + controls->Size.y * 0.5f);
    struct Case {
        const char* what;
        ImVec2 pointer;
        bool taken;
    };
    const Case cases[] = {
        {"over the sidebar", overSidebar, false},
        {"over the lanes", ImVec2(g().headerRight + 40, g().bottom - 5), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the Blade, so a V that is taken shows as 0 and one that is ignored
        // stays 1.
        vm.timelineWindow.tool = 1;
        driver.moveTo(c.pointer);
        show();
        key(ImGuiKey_V);
        EXPECT_EQ(vm.timelineWindow.tool, c.taken ? 0 : 1);
    }
}
