// The press and drag rules of the track area's lanes on a real VideoMode and
// timeline model, driven by mouse records without a window: selection,
// scrub, blade, moves with both ends snapping, trims, new video tracks above
// the rows, Ctrl turning a move into a reorder, and the undo steps each
// drag leaves.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"
#include "video_ui/video_mode.h"

namespace {

class ClipDrag : public ::testing::Test {
protected:
    void SetUp() override {
        vm.timeline = Timeline{};
        vm.history = TimelineHistory{};
        vm.timeline.addTrack("A1", kTrackAudio);
        vm.timeline.addTrack("V1", kTrackVideo);
        vm.timeline.addTrack("V2", kTrackVideo);
        vm.timelineWindow.zoomPxPerFrame = 4;
        vm.timelineWindow.magnet = false;
        vm.playhead = 0;
        relayout();
    }
    void relayout() {
        g = trackGeometry(0, 0, 1200, 300, static_cast<int>(vm.timeline.tracks.size()),
                          vm.timelineWindow.zoomPxPerFrame, 0, 0);
    }
    int add(int track, int64_t start, int64_t length, const std::string& name = "c") {
        Clip c;
        c.name = name;
        c.length = length;
        c.srcDuration = 100000;
        c.audio = vm.timeline.tracks[static_cast<size_t>(track)].kind == kTrackAudio;
        return vm.timeline.addClip(track, c, start);
    }
    // A mouse record at a frame (its middle) on a track's row.
    LaneInput at(double frame, int track, bool pressed, bool down = true) const {
        LaneInput in;
        in.x = g.headerRight + static_cast<float>(frame) * g.zoom - g.scroll;
        in.y = g.rowTop(track) + g.rowH * 0.5f;
        in.pressed = pressed;
        in.down = down;
        return in;
    }
    void press(LaneInput in) {
        in.pressed = true;
        in.down = true;
        vm.lanePress(g, in);
        in.pressed = false;
        vm.updateClipDrag(g, in);
    }
    void moveTo(LaneInput in) {
        in.pressed = false;
        in.down = true;
        in.travelSq = 1000;
        vm.updateClipDrag(g, in);
    }
    void release(LaneInput in) {
        in.pressed = false;
        in.down = false;
        in.travelSq = std::max(in.travelSq, 0.0f);
        vm.updateClipDrag(g, in);
    }
    const Clip& clip(int id) { return *vm.timeline.findClip(id); }
    int trackOf(int id) {
        int32_t t = -1;
        vm.timeline.findClip(id, &t);
        return t;
    }
    size_t undoSteps() const { return vm.history.undoStates.size(); }

    test_support::ScopedDataHome home;
    VideoMode vm;
    TrackGeometry g;
    const int a1 = 0, v1 = 1, v2 = 2;
};

TEST_F(ClipDrag, SelectionByPlainShiftAndCtrlPresses) {
    const int a = add(v1, 0, 50), b = add(v1, 100, 50), c = add(v2, 0, 50);
    press(at(20, v1, true));
    release(at(20, v1, false));
    EXPECT_EQ(vm.selection, (std::vector<int>{a}));
    LaneInput shift = at(120, v1, true);
    shift.shift = true;
    press(shift);
    EXPECT_EQ(vm.timelineWindow.dragMode, 0) << "Shift only changes the selection";
    EXPECT_EQ(vm.selection, (std::vector<int>{a, b}));
    LaneInput ctrl = at(20, v2, true);
    ctrl.ctrl = true;
    press(ctrl);
    release(ctrl);
    EXPECT_EQ(vm.selection, (std::vector<int>{a, b, c}));
    // A plain press on a selected clip keeps the selection for a drag of them all.
    press(at(20, v1, true));
    release(at(20, v1, false));
    EXPECT_EQ(vm.selection, (std::vector<int>{a, b, c}));
    // Ctrl on a selected clip released without travelling takes it out.
    press(ctrl);
    EXPECT_EQ(vm.timelineWindow.ctrlClickClip, c);
    release(ctrl);
    EXPECT_EQ(vm.selection, (std::vector<int>{a, b}));
    EXPECT_EQ(vm.timelineWindow.dragMode, 0);
    // Shift on a selected clip takes it out.
    shift = at(120, v1, true);
    shift.shift = true;
    press(shift);
    EXPECT_EQ(vm.selection, (std::vector<int>{a}));
    // A plain press on an unselected clip replaces the selection.
    press(at(20, v2, true));
    release(at(20, v2, false));
    EXPECT_EQ(vm.selection, (std::vector<int>{c}));
    EXPECT_EQ(undoSteps(), 0u) << "selecting is no edit";
}

TEST_F(ClipDrag, LockedTracksTransitionsAndEmptySpace) {
    const int a = add(v1, 0, 50), b = add(v1, 50, 50);
    const int locked = add(v2, 0, 50);
    vm.timeline.tracks[static_cast<size_t>(v2)].locked = true;
    vm.selection = {a};
    press(at(20, v2, true));
    EXPECT_EQ(vm.selection, (std::vector<int>{a})) << "a locked layer's clip is neither selected nor dragged";
    EXPECT_EQ(vm.timelineWindow.dragMode, 0);
    (void)locked;

    const int t = vm.timeline.addTransition(a, b, kTransitionDissolve, 10);
    ASSERT_GT(t, 0);
    int64_t from = 0, to = 0;
    ASSERT_TRUE(vm.timeline.transitionSpan(*vm.timeline.findTransition(t), from, to));
    vm.selectedTrackId = vm.timeline.tracks[1].id;
    press(at((from + to) / 2.0, v1, true));
    EXPECT_EQ(vm.selectedTransition, t);
    EXPECT_TRUE(vm.selection.empty());
    EXPECT_EQ(vm.selectedTrackId, 0);
    EXPECT_EQ(vm.inspectorState.inspectorTabRequest, 5);
    EXPECT_EQ(vm.timelineWindow.dragMode, 0);

    // Empty space: the selection goes (not with Ctrl or Shift) and a scrub starts.
    vm.selection = {a};
    LaneInput ctrl = at(300, v1, true);
    ctrl.ctrl = true;
    vm.lanePress(g, ctrl);
    EXPECT_EQ(vm.selection, (std::vector<int>{a}));
    EXPECT_EQ(vm.selectedTransition, 0);
    EXPECT_EQ(vm.timelineWindow.dragMode, 1);
    EXPECT_EQ(vm.playhead, vm.timeline.duration()) << "the seek stops at the end";
    vm.updateClipDrag(g, at(40, v1, false, true));
    EXPECT_EQ(vm.playhead, 40);
    vm.timelineWindow.magnet = true;
    vm.updateClipDrag(g, at(52, v1, false, true));
    EXPECT_EQ(vm.playhead, 50) << "with the magnet the scrub snaps to clip edges";
    vm.updateClipDrag(g, at(52, v1, false, false));
    EXPECT_EQ(vm.timelineWindow.dragMode, 0);
    press(at(30, v2 + 5, true));
    EXPECT_TRUE(vm.selection.empty());
    EXPECT_EQ(undoSteps(), 0u);
}

TEST_F(ClipDrag, ModeByWhereThePressLands) {
    const int wide = add(v1, 0, 50);  // 200 px
    const int narrow = add(v2, 100, 4);  // 16 px: always moved
    struct Case {
        double frame;
        int track;
        int mode;
    } cases[] = {{0.5, v1, 3}, {49.6, v1, 4}, {25, v1, 2}, {100.2, v2, 2}, {103.8, v2, 2}};
    for (const Case& c : cases) {
        press(at(c.frame, c.track, true));
        EXPECT_EQ(vm.timelineWindow.dragMode, c.mode) << "frame " << c.frame;
        release(at(c.frame, c.track, false));
    }
    (void)wide;
    (void)narrow;
}

TEST_F(ClipDrag, MoveSnapsEitherEndAndLeavesOneUndoStep) {
    const int m = add(v1, 0, 40);
    add(v2, 200, 50);  // edges 200 and 250
    vm.timelineWindow.magnet = true;  // reach 10 px = 2.5 -> 3 frames at 4 px per frame
    press(at(10, v1, true));
    ASSERT_EQ(vm.timelineWindow.dragMode, 2);
    EXPECT_EQ(undoSteps(), 0u);
    moveTo(at(10 + 199, v1, false));  // start would be 199: snaps to 200
    EXPECT_EQ(clip(m).start, 200);
    EXPECT_EQ(vm.timelineWindow.snapMark, 200);
    EXPECT_EQ(undoSteps(), 1u);
    moveTo(at(10 + 162, v1, false));  // end 202: snaps to 200
    EXPECT_EQ(clip(m).start, 160);
    EXPECT_EQ(vm.timelineWindow.snapMark, 200);
    // Both ends near: start 208 (end 248): the end's snap (2) is strictly closer.
    moveTo(at(10 + 208, v1, false));
    EXPECT_EQ(clip(m).start, 210);
    EXPECT_EQ(vm.timelineWindow.snapMark, 250);
    // Equally close (start 202 from 200, end 252... not in reach): start wins.
    moveTo(at(10 + 211, v1, false));  // start 211 (-> none), end 251 -> 250
    EXPECT_EQ(clip(m).start, 210);
    moveTo(at(10 + 120, v1, false));
    EXPECT_EQ(clip(m).start, 120);
    EXPECT_EQ(vm.timelineWindow.snapMark, -1);
    release(at(10 + 120, v1, false));
    EXPECT_EQ(vm.timelineWindow.dragMode, 0);
    EXPECT_EQ(undoSteps(), 1u) << "a drag is one undo step";
    ASSERT_TRUE(vm.undo());
    EXPECT_EQ(clip(m).start, 0) << "the step holds the timeline as it was at the press";

    // A drag that changes nothing leaves nothing.
    vm.history = TimelineHistory{};
    press(at(10, v1, true));
    moveTo(at(10, v1, false));
    release(at(10, v1, false));
    EXPECT_EQ(undoSteps(), 0u);
    // Frames before 0 are held at 0; the magnet off never snaps.
    vm.timelineWindow.magnet = false;
    press(at(10, v1, true));
    moveTo(at(2, v1, false));
    EXPECT_EQ(clip(m).start, 0);
    moveTo(at(10 + 199, v1, false));
    EXPECT_EQ(clip(m).start, 199);
    EXPECT_EQ(vm.timelineWindow.snapMark, -1);
    release(at(10 + 199, v1, false));
}

TEST_F(ClipDrag, MoveOntoOtherTracksAndAboveTheRows) {
    const int m = add(v1, 0, 40);
    const int sound = add(a1, 0, 40);
    press(at(10, v1, true));
    moveTo(at(60, v2, false));
    EXPECT_EQ(trackOf(m), v2);
    EXPECT_EQ(clip(m).start, 50);
    moveTo(at(80, a1, false));
    EXPECT_EQ(trackOf(m), v2) << "another kind keeps the clip on its own track";
    EXPECT_EQ(clip(m).start, 70);
    vm.timeline.tracks[static_cast<size_t>(v1)].locked = true;
    moveTo(at(90, v1, false));
    EXPECT_EQ(trackOf(m), v2) << "a locked layer refuses, the clip stays on its track";
    EXPECT_EQ(clip(m).start, 80);
    vm.timeline.tracks[static_cast<size_t>(v1)].locked = false;
    // Above the top row: V2 holds only this clip and is the last video track.
    LaneInput above = at(90, v2, false);
    above.y = g.top - 5;
    moveTo(above);
    EXPECT_EQ(vm.timeline.tracks.size(), 3u) << "a clip alone on the last video track makes no new one";
    release(above);
    EXPECT_EQ(undoSteps(), 1u);

    // From V1, a new video track is made and the clip goes there.
    add(v1, 0, 10);
    vm.history = TimelineHistory{};
    const int other = add(v2, 300, 20);
    press(at(310, v2, true));
    above = at(330, v2, false);
    above.y = g.top - 5;
    moveTo(above);
    ASSERT_EQ(vm.timeline.tracks.size(), 4u);
    EXPECT_EQ(trackOf(other), 3);
    EXPECT_EQ(vm.timeline.tracks[3].kind, kTrackVideo);
    EXPECT_EQ(vm.timeline.tracks[3].name, "V3");
    release(above);
    EXPECT_EQ(undoSteps(), 1u);
    ASSERT_TRUE(vm.undo());
    EXPECT_EQ(vm.timeline.tracks.size(), 3u);
    // An audio clip never makes a track.
    press(at(10, a1, true));
    above = at(20, a1, false);
    above.y = g.top - 5;
    moveTo(above);
    EXPECT_EQ(vm.timeline.tracks.size(), 3u);
    EXPECT_EQ(trackOf(sound), a1);
    release(above);
}

TEST_F(ClipDrag, CtrlTurnsAMoveIntoAReorderFromThePressLayout) {
    const int a = add(v1, 0, 40, "a");
    const int b = add(v1, 40, 40, "b");
    const int c = add(v1, 80, 40, "c");
    press(at(50, v1, true));  // b
    moveTo(at(210, v1, false));
    EXPECT_EQ(clip(b).start, 200);
    EXPECT_EQ(undoSteps(), 1u);
    LaneInput ctrl = at(210, v1, false);
    ctrl.ctrl = true;
    moveTo(ctrl);
    EXPECT_EQ(vm.timelineWindow.dragMode, 7);
    EXPECT_TRUE(vm.timelineWindow.dragMoved);
    EXPECT_EQ(clip(b).start, 40) << "the press layout is back";
    EXPECT_EQ(undoSteps(), 0u) << "and its undo entry gone";
    // Over a: the nearer edge of a is its start.
    moveTo(at(5, v1, false));
    EXPECT_TRUE(vm.timelineWindow.reorderPreview.shown);
    EXPECT_EQ(vm.timelineWindow.reorderPreview.target, v1);
    EXPECT_EQ(vm.timelineWindow.reorderPreview.frame, 0);
    EXPECT_EQ(clip(b).start, 40) << "the timeline waits for the release";
    release(at(5, v1, false));
    EXPECT_EQ(vm.timelineWindow.dragMode, 0);
    EXPECT_EQ(vm.statusText, "Clip moved (reordered)");
    EXPECT_EQ(clip(b).start, 0);
    EXPECT_EQ(clip(a).start, 40);
    EXPECT_EQ(clip(c).start, 80);
    EXPECT_EQ(undoSteps(), 1u);
    ASSERT_TRUE(vm.undo());
    EXPECT_EQ(clip(a).start, 0);
    EXPECT_EQ(clip(b).start, 40);
}

TEST_F(ClipDrag, ReorderThresholdAndRefusals) {
    const int a = add(v1, 0, 40, "a");
    add(v1, 40, 40, "b");
    LaneInput ctrl = at(10, v1, true);
    ctrl.ctrl = true;
    press(ctrl);
    EXPECT_EQ(vm.timelineWindow.dragMode, 7);
    ctrl.pressed = false;
    ctrl.travelSq = 16;  // exactly 4 px: not yet a drag
    vm.updateClipDrag(g, ctrl);
    EXPECT_FALSE(vm.timelineWindow.dragMoved);
    EXPECT_FALSE(vm.timelineWindow.reorderPreview.shown);
    ctrl.travelSq = 17;
    vm.updateClipDrag(g, ctrl);
    EXPECT_TRUE(vm.timelineWindow.dragMoved);
    EXPECT_TRUE(vm.timelineWindow.reorderPreview.shown);
    EXPECT_EQ(vm.selection, (std::vector<int>{a})) << "a dragged clip stays selected";
    // The target is never a locked layer or one of another kind: the clip's own stays.
    vm.timeline.tracks[static_cast<size_t>(v2)].locked = true;
    LaneInput onLocked = at(300, v2, false);
    onLocked.ctrl = true;
    onLocked.travelSq = 100;
    vm.updateClipDrag(g, onLocked);
    EXPECT_EQ(vm.timelineWindow.reorderPreview.target, v1);
    // The whole lane locked at the release: the model refuses, the undo entry goes.
    vm.timeline.tracks[static_cast<size_t>(v1)].locked = true;
    onLocked.down = false;
    vm.updateClipDrag(g, onLocked);
    EXPECT_EQ(vm.timelineWindow.dragMode, 0);
    EXPECT_EQ(undoSteps(), 0u);
    EXPECT_FALSE(vm.statusText.empty());
    EXPECT_NE(vm.statusText, "Clip moved (reordered)");
}

TEST_F(ClipDrag, TrimsAtBothEndsAndTheModelsRefusals) {
    const int m = add(v1, 100, 50);
    vm.timeline.findClip(m)->srcIn = 0;
    vm.timeline.findClip(m)->srcDuration = 60;
    press(at(100.2, v1, true));
    ASSERT_EQ(vm.timelineWindow.dragMode, 3);
    moveTo(at(110.5, v1, false));
    EXPECT_EQ(clip(m).start, 110);
    EXPECT_EQ(clip(m).length, 40);
    moveTo(at(60.5, v1, false));  // past the source's start: refused, the drag goes on
    EXPECT_EQ(clip(m).start, 110);
    moveTo(at(105.5, v1, false));
    EXPECT_EQ(clip(m).start, 105);
    release(at(105.5, v1, false));
    EXPECT_EQ(undoSteps(), 1u);

    press(at(149.8, v1, true));
    ASSERT_EQ(vm.timelineWindow.dragMode, 4);
    moveTo(at(129.5, v1, false));
    EXPECT_EQ(clip(m).start + clip(m).length, 130) << "the frame under the mouse stays inside";
    moveTo(at(50, v1, false));
    EXPECT_EQ(clip(m).length, 1) << "never before start + 1";
    release(at(50, v1, false));
    EXPECT_EQ(undoSteps(), 2u);
}

TEST_F(ClipDrag, BladeCutsAndRefusesAnEdge) {
    const int m = add(v1, 0, 100);
    vm.timelineWindow.tool = 1;
    press(at(40.5, v1, true));
    EXPECT_EQ(vm.timeline.tracks[static_cast<size_t>(v1)].clips.size(), 2u);
    EXPECT_EQ(clip(m).length, 40);
    EXPECT_EQ(undoSteps(), 1u);
    EXPECT_EQ(vm.timelineWindow.dragMode, 0);
    // A cut at the edge is refused; the entry pushed before it stays.
    vm.timelineWindow.magnet = true;
    press(at(41.5, v1, true));  // snaps to 40, the edge of the right part
    EXPECT_EQ(vm.statusText, "Cannot cut exactly at a clip edge");
    EXPECT_EQ(vm.timeline.tracks[static_cast<size_t>(v1)].clips.size(), 2u);
    EXPECT_EQ(undoSteps(), 2u);
}

TEST_F(ClipDrag, DoubleClicksOnCaptionsAndCompositionLayers) {
    vm.timeline.addTrack("C1", kTrackCaptions);
    relayout();
    const int c1 = 3;
    Clip caption;
    caption.caption = true;
    caption.length = 50;
    caption.name = "cap";
    ASSERT_GT(vm.timeline.addClip(c1, caption, 0), 0);
    const int comp = add(v1, 0, 50);
    vm.timeline.findClip(comp)->comp = 7;
    LaneInput dbl = at(20, c1, true);
    dbl.doubleClick = true;
    vm.lanePress(g, dbl);
    EXPECT_EQ(vm.inspectorState.inspectorTabRequest, 8);
    vm.openCompRequest = -1;
    dbl = at(20, v1, true);
    dbl.doubleClick = true;
    vm.lanePress(g, dbl);
    EXPECT_EQ(vm.inspectorState.inspectorTabRequest, 0);
    EXPECT_EQ(vm.openCompRequest, 7);
}

TEST_F(ClipDrag, AClipThatDisappearsEndsTheDrag) {
    const int m = add(v1, 0, 40);
    press(at(10, v1, true));
    vm.timeline.removeClip(m, false);
    moveTo(at(50, v1, false));
    EXPECT_EQ(vm.timelineWindow.dragMode, 0);
    EXPECT_EQ(vm.timelineWindow.snapMark, -1);
    EXPECT_EQ(undoSteps(), 0u);
}

}  // namespace
