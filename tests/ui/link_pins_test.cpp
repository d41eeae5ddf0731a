// The link handles, sockets and pins of the track headers on the real App:
// a handle dragged onto an adjustment row links with one undo step, onto its
// parent again records nothing, elsewhere detaches or says why not; a click
// lists the parents; sound and caption layers have no handle; seven pins at
// most, the rest counted; the pin, socket and parent menus and the
// tooltips; a layer deleted or undone during the drag ends it without a
// falling rope.
#include <SDL.h>
#include <algorithm>
#include <string>
#include <vector>

#include "tests/ui/track_area_fixture.h"
#include "video_ui/timeline/link_colour.h"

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
    ImVec2 pin(int k) const { return ImVec2(g().headerRight - 30 - 12.0f * k, g().rowTop(indexOf(adjustment)) + 11); }
    ImVec2 socket() const { return handle(adjustment); }
    void click(ImVec2 p, int button = 0) {
        driver.moveTo(p);
        driver.step();
        driver.mouseDown(button);
        driver.mouseUp(button);
        driver.step(3);
    }
    void hover(ImVec2 p) {
        driver.moveTo(p);
        driver.step(3);
    }
    // An entry of an open popup.
    const ui_log::Item* popupItem(const std::string& label) const {
        for (const ui_log::Item& it : ui_log::lastFrameItems())
            if (it.window.rfind("##Popup", 0) == 0 && it.label == label) return &it;
        return nullptr;
    }
    bool choose(const std::string& label) {
        const ui_log::Item* it = popupItem(label);
        if (!it) return false;
        click(ImVec2((it->x0 + it->x1) * 0.5f, (it->y0 + it->y1) * 0.5f));
        return true;
    }
    int addLinkedLayer(const std::string& name) {
        const int index = vm.timeline.addTrack(name, kTrackVideo);
        vm.timeline.tracks[static_cast<size_t>(index)].parent = adjustment;
        return vm.timeline.tracks[static_cast<size_t>(index)].id;
    }
    // The layers linked to the adjustment layer in list order: its pins.
    std::vector<int> pinLayers() const {
        std::vector<int> ids;
        for (const Track& t : vm.timeline.tracks)
            if (t.parent == adjustment) ids.push_back(t.id);
        return ids;
    }
    // Corners of a glyph drawn in a colour in the track area.
    int glyphCorners(ImWchar ch, ImU32 colour) const {
        ImGuiWindow* w = tracksWindow();
        if (!w) return 0;
        int n = 0;
        for (ImFont* font : ImGui::GetIO().Fonts->Fonts) {
            const ImFontGlyph* glyph = font->FindGlyphNoFallback(ch);
            if (!glyph) continue;
            for (const ImDrawVert& v : w->DrawList->VtxBuffer)
                if (v.col == colour && v.uv.x == glyph->U0 && v.uv.y == glyph->V0) ++n;
        }
        return n;
    }
    std::string adjustmentName() const { return vm.timeline.findTrack(adjustment)->name; }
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
    EXPECT_EQ(vm.timelineWindow.linkFlashTrack, v1);
    EXPECT_GT(vm.timelineWindow.linkFlash, 0.0f);
    EXPECT_EQ(vm.timelineWindow.linkDragTrack, 0);
    EXPECT_TRUE(vm.timelineWindow.ropePoints.empty());  // a link leaves no falling rope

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
    EXPECT_GT(vm.timelineWindow.ropeRelease, 0.0f);
    for (int i = 0; i < 300 && !vm.timelineWindow.ropePoints.empty(); ++i) driver.step();
    EXPECT_TRUE(vm.timelineWindow.ropePoints.empty());
    EXPECT_LE(vm.timelineWindow.ropeRelease, 0.0f);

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
    EXPECT_EQ(vm.timelineWindow.linkFlashTrack, v1);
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
    ASSERT_EQ(vm.timelineWindow.linkDragTrack, v1);
    EXPECT_EQ(vm.timelineWindow.ropePoints.size(), 23u);
    vm.deleteLayer(v1);
    const size_t afterDelete = undoSteps();
    driver.step(2);
    driver.mouseUp();
    driver.step(3);
    EXPECT_EQ(vm.timelineWindow.linkDragTrack, 0);
    EXPECT_EQ(vm.timelineWindow.ropeRelease, 0.0f);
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
    // The two beyond are counted in the adjustment layer's colour, on its
    // row scrolled into view.
    vm.timelineWindow.scrollY += g().rowTop(indexOf(adjustment)) - g().top;
    show(3);
    ASSERT_LT(g().rowTop(indexOf(adjustment)) + g().rowH, g().bottom);
    const ImU32 colour = linkColour(adjustment, 255);
    EXPECT_GT(glyphCorners('+', colour), 0);
    EXPECT_GT(glyphCorners('2', colour), 0);
    EXPECT_EQ(glyphCorners('1', colour), 0);
    vm.timeline.findTrack(l1)->parent = 0;
    show(3);
    EXPECT_EQ(countItems("##pin"), 7);
    EXPECT_GT(glyphCorners('1', colour), 0);
    EXPECT_EQ(glyphCorners('2', colour), 0);
    // Eight or fewer: no count.
    for (const int id : pinLayers())
        if (id != pinLayers().front()) {
            vm.timeline.findTrack(id)->parent = 0;
            break;
        }
    show(3);
    EXPECT_EQ(glyphCorners('+', colour), 0);
}

TEST_F(LinkPins, PinAndSocketMenusAndTheirTooltips) {
    // A taller window, for a row of a plain layer below the linked ones.
    SDL_SetWindowSize(app.window, 1600, 1000);
    driver.step(3);
    addLinkedLayer("L1");
    addLinkedLayer("L2");
    show(3);
    const std::vector<int> pins = pinLayers();
    ASSERT_EQ(pins.size(), 2u);
    const std::string first = vm.timeline.findTrack(pins[0])->name;

    hover(pin(0));
    EXPECT_TRUE(hasText(first + " is linked to this adjustment layer.")) << ui_log::lastFrameText();
    EXPECT_TRUE(hasText("Drag this point away to detach it, or right-click."));
    hover(socket());
    EXPECT_TRUE(hasText("Adjustment layer: affects only its 2 linked layer(s).")) << ui_log::lastFrameText();
    EXPECT_TRUE(hasText("Each point to the left is one of them. Right-click to detach all."));
    hover(handle(pins[1]));
    EXPECT_TRUE(hasText("Linked to " + adjustmentName() + ".")) << ui_log::lastFrameText();
    EXPECT_TRUE(hasText("Click for a list."));
    int unlinked = 0;  // a plain video layer whose row shows
    for (size_t i = 0; i < vm.timeline.tracks.size() && unlinked == 0; ++i) {
        const Track& t = vm.timeline.tracks[i];
        if (t.kind == kTrackVideo && t.parent == 0 && !vm.timeline.hasAdjustmentClip(t) &&
            g().rowTop(static_cast<int>(i)) + g().rowH <= g().bottom)
            unlinked = t.id;
    }
    ASSERT_NE(unlinked, 0);
    hover(handle(unlinked));
    EXPECT_TRUE(hasText("Link this layer to an adjustment layer:")) << ui_log::lastFrameText();
    EXPECT_TRUE(hasText("drag this point onto the adjustment layer, or click to choose"));

    // The pin menu names the link; "Select this layer" records nothing.
    size_t steps = undoSteps();
    click(pin(0), 1);
    EXPECT_EQ(vm.timelineWindow.menuTrack, pins[0]);
    EXPECT_TRUE(hasText(first + "  ->  " + adjustmentName())) << ui_log::lastFrameText();
    ASSERT_TRUE(choose("Select this layer")) << driver.listItems();
    EXPECT_EQ(vm.selectedTrackId, pins[0]);
    EXPECT_EQ(undoSteps(), steps);
    click(pin(0), 1);
    ASSERT_TRUE(choose("Detach")) << driver.listItems();
    EXPECT_EQ(vm.timeline.findTrack(pins[0])->parent, 0);
    EXPECT_EQ(vm.statusText, first + " detached");
    EXPECT_EQ(undoSteps(), steps + 1);

    // The socket menu detaches every linked layer in one step; with none
    // left the socket explains itself and offers no menu.
    addLinkedLayer("L3");
    show(2);
    click(socket(), 1);
    EXPECT_EQ(vm.timelineWindow.menuTrack, adjustment);
    ASSERT_TRUE(choose("Detach all linked layers")) << driver.listItems();
    EXPECT_TRUE(pinLayers().empty());
    EXPECT_EQ(undoSteps(), steps + 2);
    hover(socket());
    EXPECT_TRUE(hasText("Adjustment layer: affects every track below it.")) << ui_log::lastFrameText();
    EXPECT_TRUE(hasText("Drag a layer's link point onto this layer to limit it to that layer."));
    click(socket(), 1);
    EXPECT_EQ(popupItem("Detach all linked layers"), nullptr);
}

TEST_F(LinkPins, TheParentListOffersDetachOrNoneAndSaysWhenThereIsNoAdjustmentLayer) {
    const int v1 = track("V1").id;
    click(handle(v1));
    ASSERT_NE(popupItem("None (not linked)"), nullptr) << driver.listItems();
    EXPECT_NE(popupItem("None (not linked)")->statusFlags & ImGuiItemStatusFlags_Checked, 0);
    EXPECT_EQ(popupItem("Detach"), nullptr);
    ASSERT_TRUE(choose(adjustmentName()));
    ASSERT_EQ(vm.timeline.findTrack(v1)->parent, adjustment);
    const size_t steps = undoSteps();
    click(handle(v1));
    ASSERT_NE(popupItem(adjustmentName()), nullptr);
    EXPECT_NE(popupItem(adjustmentName())->statusFlags & ImGuiItemStatusFlags_Checked, 0);
    ASSERT_TRUE(choose("Detach"));
    EXPECT_EQ(vm.timeline.findTrack(v1)->parent, 0);
    EXPECT_EQ(undoSteps(), steps + 1);

    // Once the adjustment clip has gone its layer is a plain one.
    Track& layer = *vm.timeline.findTrack(adjustment);
    ASSERT_EQ(layer.clips.size(), 1u);
    vm.timeline.removeClip(layer.clips[0].id, false);
    show(2);
    click(handle(v1));
    EXPECT_TRUE(hasText("No adjustment layers yet (toolbar: + Adjustment)")) << ui_log::lastFrameText();
}

// Two adjustment layers may share a name (a name repeated after a deletion):
// the list shows both under that name, and each entry links its own layer.
TEST_F(LinkPins, TwoAdjustmentLayersOfOneNameEachEntryPicksItsOwn) {
    vm.addAdjustmentLayer();
    const int second = vm.timeline.tracks.back().id;
    ASSERT_NE(second, adjustment);
    vm.timeline.findTrack(second)->name = adjustmentName();
    vm.selection.clear();
    // Room for every row: a taller window, and the rows scrolled to the lowest.
    SDL_SetWindowSize(app.window, 1600, 1000);
    vm.timelineWindow.scrollY = 1e6f;
    show(3);
    const int v1 = track("V1").id;
    ASSERT_TRUE(g().rowInView(indexOf(v1)));
    const auto entries = [&] {
        std::vector<ui_log::Item> found;
        for (const ui_log::Item& it : ui_log::lastFrameItems())
            if (it.window.rfind("##Popup", 0) == 0 && it.label == adjustmentName()) found.push_back(it);
        std::sort(found.begin(), found.end(), [](const ui_log::Item& a, const ui_log::Item& b) { return a.y0 < b.y0; });
        return found;
    };
    // The entries follow the track list: the first layer, then the second.
    // Each list shows the check mark on the entry picked before it.
    const struct {
        size_t entry;
        int parent;
    } picks[] = {{1, second}, {0, adjustment}, {1, second}};
    int checked = -1;
    for (const auto& pick : picks) {
        click(handle(v1));
        const std::vector<ui_log::Item> list = entries();
        ASSERT_EQ(list.size(), 2u) << driver.listItems();
        EXPECT_NE(list[0].id, list[1].id);
        for (size_t i = 0; i < 2; ++i)
            EXPECT_EQ((list[i].statusFlags & ImGuiItemStatusFlags_Checked) != 0, static_cast<int>(i) == checked) << i;
        const size_t steps = undoSteps();
        const ui_log::Item& it = list[pick.entry];
        click(ImVec2((it.x0 + it.x1) * 0.5f, (it.y0 + it.y1) * 0.5f));
        EXPECT_EQ(vm.timeline.findTrack(v1)->parent, pick.parent) << "entry " << pick.entry;
        EXPECT_EQ(undoSteps(), steps + 1);
        checked = static_cast<int>(pick.entry);
    }
}

TEST_F(LinkPins, TheDragsTooltipsAndAnUndoDuringTheDrag) {
    const int v1 = track("V1").id;
    const auto startDrag = [&](int trackId) {
        const ImVec2 from = handle(trackId);
        driver.moveTo(from);
        driver.step();
        driver.mouseDown();
        // Along the layer's own row into the lanes: over the timeline, which
        // the undo key then steps.
        for (int i = 1; i <= 6; ++i) driver.moveTo(ImVec2(from.x + 20.0f * i, from.y + 1.0f * i));
        driver.step(2);
    };
    // An unlinked layer is told where to drop; a linked one that it may also detach.
    startDrag(v1);
    ASSERT_EQ(vm.timelineWindow.linkDragTrack, v1);
    EXPECT_TRUE(hasText("Drop on an adjustment layer (hatched clip)")) << ui_log::lastFrameText();
    driver.mouseUp();
    driver.step(2);
    vm.timeline.findTrack(v1)->parent = adjustment;
    show(2);
    startDrag(v1);
    ASSERT_EQ(vm.timelineWindow.linkDragTrack, v1);
    EXPECT_EQ(vm.timelineWindow.linkDragFrom, adjustment);
    EXPECT_TRUE(hasText("Drop on an adjustment layer to relink,")) << ui_log::lastFrameText();
    EXPECT_TRUE(hasText("anywhere else to detach"));
    driver.mouseUp();
    driver.step(2);
    for (int i = 0; i < 300 && !vm.timelineWindow.ropePoints.empty(); ++i) driver.step();

    // A layer made after an undo step, its link dragged, and the undo key
    // pressed mid-drag: the layer goes, the drag ends at once with no step
    // or status of its own, and no rope falls.
    vm.pushUndo();
    const int fresh = vm.timeline.tracks[static_cast<size_t>(vm.timeline.addTrack("Fresh", kTrackVideo))].id;
    show(2);
    startDrag(fresh);
    ASSERT_EQ(vm.timelineWindow.linkDragTrack, fresh);
    EXPECT_EQ(vm.timelineWindow.ropePoints.size(), 23u);
    const size_t steps = undoSteps();
    driver.pressKey(ImGuiKey_Z, ImGuiMod_Ctrl);
    driver.step(3);
    EXPECT_EQ(vm.timeline.findTrack(fresh), nullptr);
    EXPECT_EQ(vm.timelineWindow.linkDragTrack, 0);
    EXPECT_EQ(vm.statusText, "Undo (timeline)");
    const size_t afterUndo = undoSteps();
    EXPECT_LT(afterUndo, steps);
    driver.mouseUp();
    driver.step(3);
    EXPECT_EQ(undoSteps(), afterUndo);
    EXPECT_EQ(vm.statusText, "Undo (timeline)");
    EXPECT_EQ(vm.timelineWindow.ropeRelease, 0.0f);
}

}  // namespace
