// The link handles, sockets and pins of the track headers on the real App:
// a handle dragged onto an adjustment row links with one undo step, onto its
// parent again records nothing, elsewhere detaches or says why not; a click
// lists the parents; sound and caption layers have no handle; seven pins at
// most; a layer deleted during the drag ends it without a falling rope.
#include <SDL.h>
#include <algorithm>
#include <string>
#include <vector>

#include "tests/ui/track_area_fixture.h"

namespace {

class LinkPins : public track_ui::TrackArea {
protected:
    void SetUp() override {
        TrackArea::SetUp();
        vm.addAdjustmentLayer();
        adjustment = vm.timeline.tracks.back().id;
        vm.selection.clear();
        show(3);
    }
    int indexOf(int trackId) const { return vm.timeline.trackIndex(trackId); }
    ImVec2 handle(int trackId) const { return ImVec2(g().headerRight - 14, g().rowTop(indexOf(trackId)) + 11); }
    void drag(ImVec2 from, ImVec2 to) {
        driver.moveTo(from);
        driver.step();
        driver.mouseDown();
        for (int i = 1; i <= 8; ++i) driver.moveTo(ImVec2(from.x + (to.x - from.x) * i / 8, from.y + (to.y - from.y) * i / 8));
        driver.step(2);
        driver.mouseUp();
        driver.step(2);
    }
    int countItems(const std::string& label) const {
        int n = 0;
        for (const ui_log::Item& it : ui_log::lastFrameItems())
            if (it.label == label) ++n;
        return n;
    }
    int adjustment = 0;
};

TEST_F(LinkPins, DragOntoAnAdjustmentRowLinksOnceAndElsewhereDetaches) {
    // A taller window: the composition bar takes a line of the timeline
    // window, and this test needs the rows (or the inspector) as tall as
    // they are without it.
    SDL_SetWindowSize(app.window, 1600, 1000);
    driver.step(3);
    const int v1 = track("V1").id;
    const ImVec2 onRow(g().lanesRight - 4, g().rowTop(indexOf(adjustment)) + g().rowH * 0.6f);
    size_t steps = undoSteps();
    drag(handle(v1), onRow);
    EXPECT_EQ(vm.timeline.findTrack(v1)->parent, adjustment);
    EXPECT_EQ(undoSteps(), steps + 1);
    const std::string name = vm.timeline.findTrack(adjustment)->name;
    EXPECT_EQ(vm.statusText, "V1 linked to " + name);
    EXPECT_EQ(vm.linkFlashTrack, v1);
    EXPECT_GT(vm.linkFlash, 0.0f);
    EXPECT_EQ(vm.linkDragTrack, 0);
    EXPECT_TRUE(vm.ropePoints.empty());  // a link leaves no falling rope

    // Onto its parent again, from the header's left edge: no step, the same report.
    vm.statusText.clear();
    drag(handle(v1), ImVec2(g().x0 + 1, onRow.y));
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_EQ(vm.statusText, "V1 linked to " + name);

    // Above the rows: detached, and the rope falls.
    drag(handle(v1), ImVec2(g().headerRight + 200, g().top - 8));
    EXPECT_EQ(vm.timeline.findTrack(v1)->parent, 0);
    EXPECT_EQ(undoSteps(), steps + 2);
    EXPECT_EQ(vm.statusText, "V1 detached");
    EXPECT_GT(vm.ropeRelease, 0.0f);
    for (int i = 0; i < 300 && !vm.ropePoints.empty(); ++i) driver.step();
    EXPECT_TRUE(vm.ropePoints.empty());
    EXPECT_LE(vm.ropeRelease, 0.0f);

    // Unlinked, dropped on nothing: nothing changes, and why.
    drag(handle(v1), ImVec2(g().headerRight + 200, g().top - 8));
    EXPECT_EQ(undoSteps(), steps + 2);
    EXPECT_EQ(vm.statusText, "Drop the link onto an adjustment layer (hatched clip)");
}

TEST_F(LinkPins, ClickListsParentsAndOnlyPlainVideoLayersHaveHandles) {
    vm.timeline.addTrack("C1", kTrackCaptions);
    show(2);
    const int videoPlain = static_cast<int>(std::count_if(
        vm.timeline.tracks.begin(), vm.timeline.tracks.end(),
        [&](const Track& t) { return t.kind == kTrackVideo && !vm.timeline.hasAdjustmentClip(t); }));
    EXPECT_EQ(countItems("##whip"), videoPlain);
    const int v1 = track("V1").id;
    driver.moveTo(handle(v1));
    driver.step();
    driver.mouseDown();
    driver.mouseUp();
    driver.step(3);
    EXPECT_TRUE(hasText("Adjustment parent of V1")) << ui_log::lastFrameText();
    const ui_log::Item* entry = driver.find("", vm.timeline.findTrack(adjustment)->name);
    ASSERT_NE(entry, nullptr);
    const size_t steps = undoSteps();
    driver.moveTo(ImVec2((entry->x0 + entry->x1) * 0.5f, (entry->y0 + entry->y1) * 0.5f));
    driver.step();
    driver.mouseDown();
    driver.mouseUp();
    driver.step(2);
    EXPECT_EQ(vm.timeline.findTrack(v1)->parent, adjustment);
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_EQ(vm.linkFlashTrack, v1);
}

TEST_F(LinkPins, PinsDraggedAwaySevenAtMostAndALayerDeletedDuringTheDrag) {
    const int l1 = vm.timeline.tracks[static_cast<size_t>(vm.timeline.addTrack("L1", kTrackVideo))].id;
    vm.timeline.findTrack(l1)->parent = adjustment;
    show(3);
    EXPECT_EQ(countItems("##pin"), 1);

    // A pin dragged away detaches its layer.
    const size_t steps = undoSteps();
    const ImVec2 pin(g().headerRight - 30, g().rowTop(indexOf(adjustment)) + 11);
    drag(pin, ImVec2(g().headerRight + 200, g().top - 8));
    EXPECT_EQ(vm.timeline.findTrack(l1)->parent, 0);
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_EQ(vm.statusText, "L1 detached");

    // The dragged layer is deleted while the drag runs: the drag ends with
    // no step of its own and no rope.
    const int v1 = track("V1").id;
    const ImVec2 from = handle(v1);
    driver.moveTo(from);
    driver.step();
    driver.mouseDown();
    for (int i = 1; i <= 6; ++i) driver.moveTo(ImVec2(from.x + 20.0f * i, from.y - 5.0f * i));
    driver.step(2);
    ASSERT_EQ(vm.linkDragTrack, v1);
    EXPECT_EQ(vm.ropePoints.size(), 23u);
    vm.deleteLayer(v1);
    const size_t afterDelete = undoSteps();
    driver.step(2);
    driver.mouseUp();
    driver.step(3);
    EXPECT_EQ(vm.linkDragTrack, 0);
    EXPECT_EQ(vm.ropeRelease, 0.0f);
    EXPECT_EQ(undoSteps(), afterDelete);
    EXPECT_EQ(vm.statusText, "Deleted layer V1");

    // Nine linked layers: seven pins.
    for (int i = 0; i < 8; ++i) {
        const int index = vm.timeline.addTrack("M" + std::to_string(i), kTrackVideo);
        vm.timeline.tracks[static_cast<size_t>(index)].parent = adjustment;
    }
    vm.timeline.findTrack(l1)->parent = adjustment;
    show(3);
    EXPECT_EQ(countItems("##pin"), 7);
}

}  // namespace
