// Clip editing in the lanes of the real App's track area, driven with the
// mouse and keys at points computed from the geometry: presses that select,
// a move that snaps and leaves one undo step, Ctrl in the middle of a move
// going on as a reorder with its preview, a trim and the blade.
#include "tests/ui/track_area_fixture.h"

using namespace track_ui;

TEST_F(TrackArea, PressesSelectAndAMoveIsOneUndoStep) {
    // With the magnet off, the starts expected below follow from the pointer's frames alone.
    vm.timelineWindow.magnet = false;
    const int a = addClip("V1", 0, 40, 0xFF3C5064, "a");
    const int b = addClip("V1", 100, 40, 0xFF3C5064, "b");
    show();
    const int v1 = trackIndexOf("V1");
    driver.moveTo(at(20, v1));
    driver.mouseDown();
    show();
    EXPECT_EQ(vm.selection, (std::vector<int>{a}));
    EXPECT_EQ(vm.timelineWindow.dragMode, 2);
    driver.mouseUp();
    show();
    // Shift held during the press adds b to the selection, where a plain press would leave b alone
    // in it. Neither press moves the pointer while the button is down, so no undo step appears.
    driver.keyDown(ImGuiMod_Shift);
    driver.moveTo(at(120, v1));
    driver.mouseDown();
    show();
    driver.mouseUp();
    driver.keyUp(ImGuiMod_Shift);
    show();
    EXPECT_EQ(vm.selection, (std::vector<int>{a, b}));
    EXPECT_EQ(undoSteps(), 0u);

    // Drag b by 30 frames in steps.
    driver.moveTo(at(120, v1));
    driver.mouseDown();
    show();
    // The press at 120 grabs b 20 frames after its start, and that offset stays, so the pointer at
    // 150 puts the start at 130. Six moves still make one undo step.
    for (int f = 125; f <= 150; f += 5) {
        driver.moveTo(at(f, v1));
        show();
    }
    EXPECT_EQ(vm.timeline.findClip(b)->start, 130);
    driver.mouseUp();
    show();
    EXPECT_EQ(vm.timelineWindow.dragMode, 0);
    EXPECT_EQ(undoSteps(), 1u);
    EXPECT_EQ(vm.history.undoStates.back().findClip(b)->start, 100) << "the step holds the press's timeline";
}

TEST_F(TrackArea, CtrlDuringAMoveGoesOnAsAReorderWithItsPreview) {
    vm.timelineWindow.magnet = false;
    const int a = addClip("V1", 0, 40, 0xFF3C5064, "a");
    const int b = addClip("V1", 40, 40, 0xFF3C5064, "b");
    show();
    const int v1 = trackIndexOf("V1");
    driver.moveTo(at(50, v1));
    driver.mouseDown();
    show();
    // Grabbed 10 frames into b, so 150 gives 140.
    driver.moveTo(at(150, v1));
    show();
    EXPECT_EQ(vm.timeline.findClip(b)->start, 140);
    EXPECT_EQ(undoSteps(), 1u);
    // Ctrl goes down with the button still held and the pointer still. The plain move is taken
    // back, with b at 40 again and its undo step gone, so the finished reorder counts as one step.
    driver.keyDown(ImGuiMod_Ctrl);
    show();
    EXPECT_EQ(vm.timelineWindow.dragMode, 7);
    EXPECT_EQ(vm.timeline.findClip(b)->start, 40);
    EXPECT_EQ(undoSteps(), 0u);
    driver.moveTo(at(5, v1));
    show();
    EXPECT_TRUE(vm.timelineWindow.reorderPreview.shown);
    EXPECT_TRUE(hasText("Insert b at")) << ui_log::lastFrameText();
    EXPECT_TRUE(hasText("(clips after it move along)"));
    // The button goes up before Ctrl, so the drop still happens as a reorder.
    driver.mouseUp();
    show();
    driver.keyUp(ImGuiMod_Ctrl);
    show();
    EXPECT_EQ(vm.statusText, "Clip moved (reordered)");
    EXPECT_EQ(vm.timeline.findClip(b)->start, 0);
    EXPECT_EQ(vm.timeline.findClip(a)->start, 40);
    EXPECT_EQ(undoSteps(), 1u);
}

TEST_F(TrackArea, TrimEndAndBladeThroughTheMouse) {
    vm.timelineWindow.magnet = false;
    // At 8 pixels a frame, the offsets of 2 and 3 pixels below stay within one frame.
    vm.timelineWindow.zoomPxPerFrame = 8;
    const int c = addClip("V1", 0, 60, 0xFF3C5064, "c");
    show();
    const int v1 = trackIndexOf("V1");
    driver.moveTo(ImVec2(g().x(60) - 2, at(0, v1).y));
    driver.mouseDown();
    show();
    EXPECT_EQ(vm.timelineWindow.dragMode, 4);
    // From 2 pixels before frame 60 to 3 pixels after frame 30 is 235 pixels, or 29.4 frames; 60
    // less 29 gives 31.
    driver.moveTo(ImVec2(g().x(30) + 3, at(0, v1).y));
    show();
    driver.mouseUp();
    show();
    EXPECT_EQ(vm.timeline.findClip(c)->length, 31);
    EXPECT_EQ(undoSteps(), 1u);

    vm.timelineWindow.tool = 1;
    // Frame 10 plus 3 pixels cuts at 10, and c keeps its id as the left part.
    driver.moveTo(ImVec2(g().x(10) + 3, at(0, v1).y));
    driver.mouseDown();
    show();
    driver.mouseUp();
    show();
    EXPECT_EQ(track("V1").clips.size(), 2u);
    EXPECT_EQ(vm.timeline.findClip(c)->length, 10);
    EXPECT_EQ(undoSteps(), 2u);
    vm.timelineWindow.tool = 0;
}
