// The track headers of the real App's timeline, driven with the mouse and
// keys at the items each header drew: the V, L and M toggles with their undo
// rule and tooltip per layer kind, the opacity and volume fields (clamped, one
// undo step per drag), renaming in place, the reorder drag kept within the
// layer's kind, every entry of the track menu and "+ Track" with its menu.
#include <SDL.h>
#include <string>
#include <string_view>

#include "tests/support/temp_folder.h"
#include "tests/ui/fake_dialog.h"
#include "tests/ui/track_area_fixture.h"

using namespace track_ui;

namespace {

class TrackHeaders : public TrackArea {
protected:
    void SetUp() override {
        TrackArea::SetUp();
        // A taller window, so that five rows fit without vertical scrolling.
        SDL_SetWindowSize(app.window, 1600, 1080);
        vm.timeline.addTrack("C1", kTrackCaptions);
        show(3);
        ASSERT_GE(g().avail, 5 * kMinRowHeight);
    }
    // The item with this label that the header of a layer drew, null when
    // that header has none.
    const ui_log::Item* inHeader(const std::string& layer, std::string_view label) const {
        const int i = trackIndexOf(layer);
        const float top = g().rowTop(i), bottom = top + g().rowH;
        for (const ui_log::Item& item : ui_log::lastFrameItems())
            if (item.label == label && std::string_view(item.window).rfind("##timeline/##tracks_", 0) == 0 &&
                item.y0 >= top && item.y0 < bottom && item.x0 < g().headerRight)
                return &item;
        return nullptr;
    }
    static ImVec2 centre(const ui_log::Item& item) {
        return ImVec2((item.x0 + item.x1) * 0.5f, (item.y0 + item.y1) * 0.5f);
    }
    bool hoverIn(const std::string& layer, std::string_view label) {
        const ui_log::Item* item = inHeader(layer, label);
        if (!item) return false;
        driver.moveTo(centre(*item));
        show();
        return true;
    }
    bool clickIn(const std::string& layer, std::string_view label, int button = 0) {
        if (!hoverIn(layer, label)) return false;
        driver.mouseDown(button);
        driver.mouseUp(button);
        show();
        return true;
    }
    // Presses at a point, moves to another in steps and releases there.
    void dragFromTo(ImVec2 from, ImVec2 to, int steps = 10) {
        driver.moveTo(from);
        driver.mouseDown();
        for (int k = 1; k <= steps; ++k)
            driver.moveTo(ImVec2(from.x + (to.x - from.x) * k / steps, from.y + (to.y - from.y) * k / steps));
        show();
        driver.mouseUp();
        show();
    }
    // Opens the track menu of a layer with a right click on its header.
    bool openMenu(const std::string& layer) {
        if (!clickIn(layer, "##hdr", 1)) return false;
        return menuHas("Delete layer");
    }
    // An entry of the open popup menu (the inspector has buttons of the same names).
    const ui_log::Item* menuEntry(std::string_view entry) const {
        for (const ui_log::Item& item : ui_log::lastFrameItems())
            if (item.label == entry && std::string_view(item.window).rfind("##Popup_", 0) == 0) return &item;
        return nullptr;
    }
    bool menuHas(std::string_view entry) const { return menuEntry(entry) != nullptr; }
    bool choose(std::string_view entry) {
        const ui_log::Item* item = menuEntry(entry);
        if (!item) return false;
        driver.moveTo(centre(*item));
        driver.mouseDown();
        driver.mouseUp();
        show();
        return true;
    }
    // A click on the empty end of the main menu bar, outside the menu.
    void closeMenu() {
        driver.moveTo(ImVec2(1590, 10));
        driver.mouseDown();
        driver.mouseUp();
        show();
        ASSERT_FALSE(menuHas("Delete layer"));
    }
    int idOf(const std::string& layer) { return track(layer).id; }
};

}  // namespace

TEST_F(TrackHeaders, TogglesByKindWithTheirUndoRuleAndTooltips) {
    struct Case {
        const char* layer;
        const char* visibleTip;  // null: no "V" on this kind
        const char* muteTip;     // null: no "M"
        const char* field;
        const char* fieldTip;
    };
    const Case cases[] = {
        {"V1", "Track visible", "Mute this track's audio", "##op", "Track opacity %"},
        {"A1", nullptr, "Mute this audio layer", "##gain", "Layer volume %"},
        {"C1", "Show these captions (also in the export)", nullptr, "##op", "Track opacity %"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer);
        EXPECT_EQ(inHeader(c.layer, "V") != nullptr, c.visibleTip != nullptr);
        EXPECT_EQ(inHeader(c.layer, "M") != nullptr, c.muteTip != nullptr);
        EXPECT_NE(inHeader(c.layer, "L"), nullptr);
        EXPECT_NE(inHeader(c.layer, c.field), nullptr);
        EXPECT_EQ(inHeader(c.layer, c.field == std::string("##op") ? "##gain" : "##op"), nullptr)
            << "exactly one drag field";
        ASSERT_TRUE(hoverIn(c.layer, c.field));
        EXPECT_TRUE(hasText(c.fieldTip)) << ui_log::lastFrameText();

        size_t steps = undoSteps();
        if (c.visibleTip) {
            ASSERT_TRUE(hoverIn(c.layer, "V"));
            EXPECT_TRUE(hasText(c.visibleTip)) << ui_log::lastFrameText();
            ASSERT_TRUE(clickIn(c.layer, "V"));
            EXPECT_FALSE(track(c.layer).visible);
            EXPECT_EQ(undoSteps(), ++steps) << "hiding is an undo step";
            EXPECT_TRUE(vm.history.undoStates.back().tracks[static_cast<size_t>(trackIndexOf(c.layer))].visible);
            ASSERT_TRUE(clickIn(c.layer, "V"));
            EXPECT_TRUE(track(c.layer).visible);
            EXPECT_EQ(undoSteps(), ++steps) << "showing is an undo step";
        }
        ASSERT_TRUE(hoverIn(c.layer, "L"));
        EXPECT_TRUE(hasText("Lock track (no editing)"));
        ASSERT_TRUE(clickIn(c.layer, "L"));
        EXPECT_TRUE(track(c.layer).locked);
        ASSERT_TRUE(clickIn(c.layer, "L"));
        EXPECT_FALSE(track(c.layer).locked);
        EXPECT_EQ(undoSteps(), steps) << "locking is not an undo step";
        if (c.muteTip) {
            ASSERT_TRUE(hoverIn(c.layer, "M"));
            EXPECT_TRUE(hasText(c.muteTip)) << ui_log::lastFrameText();
            ASSERT_TRUE(clickIn(c.layer, "M"));
            EXPECT_TRUE(track(c.layer).mute);
            ASSERT_TRUE(clickIn(c.layer, "M"));
            EXPECT_FALSE(track(c.layer).mute);
            EXPECT_EQ(undoSteps(), steps + 2) << "muting and unmuting are undo steps";
        }
    }

    // The header's tooltip names the kind, "Adjustment" for an adjustment layer.
    ASSERT_TRUE(hoverIn("A1", "##hdr"));
    EXPECT_TRUE(hasText("Audio layer \"A1\"")) << ui_log::lastFrameText();
    EXPECT_TRUE(hasText("Click: select   Drag: reorder   Double-click: rename   Right-click: menu"));
    vm.addAdjustmentLayer();
    std::string adjustment;
    for (const Track& t : vm.timeline.tracks)
        if (vm.timeline.hasAdjustmentClip(t)) adjustment = t.name;
    ASSERT_FALSE(adjustment.empty());
    show();
    ASSERT_TRUE(hoverIn(adjustment, "##hdr"));
    EXPECT_TRUE(hasText("Adjustment layer \"" + adjustment + "\"")) << ui_log::lastFrameText();
}

// The drawn header: the kind strip by kind (an adjustment layer its own),
// the background of the selected layer, and the face of a toggle that is on.
TEST_F(TrackHeaders, StripBackgroundAndToggleFacesAsDrawn) {
    vm.addAdjustmentLayer();
    std::string adjustment;
    for (const Track& t : vm.timeline.tracks)
        if (vm.timeline.hasAdjustmentClip(t)) adjustment = t.name;
    track("V1").mute = true;
    vm.selectLayer(track("V2").id);
    driver.moveTo(ImVec2(1590, 10));  // no header under the pointer
    show(3);
    const Frame frame = grab();
    struct Case {
        std::string layer;
        uint32_t strip, background;
    };
    const Case cases[] = {
        {"V1", 0xFFD77D50, 0xFF222222},
        {"V2", 0xFFD77D50, 0xFF583828},  // selected
        {"A1", 0xFF5FAF50, 0xFF222222},
        {"C1", 0xFF3CA5EB, 0xFF222222},
        {adjustment, 0xFFDC78C8, 0xFF222222},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer);
        const float y = g().rowTop(trackIndexOf(c.layer));
        EXPECT_LE(distance(frame.at(g().x0 + 2, y + g().rowH * 0.5f), rgbOf(c.strip)), 2);
        // Right of the toggles, below the link handle.
        EXPECT_LE(distance(frame.at(g().x0 + 120, y + g().rowH - 15), rgbOf(c.background)), 2);
    }
    // "M" of V1 is on, its "L" is off.
    const ui_log::Item* mute = inHeader("V1", "M");
    const ui_log::Item* lock = inHeader("V1", "L");
    ASSERT_TRUE(mute && lock);
    EXPECT_LE(distance(frame.at(mute->x0 + 2, (mute->y0 + mute->y1) * 0.5f), rgbOf(0xFFFE620F)), 2);
    EXPECT_GT(distance(frame.at(lock->x0 + 2, (lock->y0 + lock->y1) * 0.5f), rgbOf(0xFFFE620F)), 60);
}

TEST_F(TrackHeaders, OpacityAndVolumeDragsAreClampedAndOneUndoStepEach) {
    // A press soon after the last one at the same place is a double click,
    // which turns a drag field into text entry: on a fast machine the drags
    // below would come that quickly. None of them is meant as one.
    ImGui::GetIO().MouseDoubleClickTime = 0.0f;
    const ui_log::Item* op = inHeader("V1", "##op");
    ASSERT_NE(op, nullptr);
    size_t steps = undoSteps();
    dragFromTo(centre(*op), ImVec2(centre(*op).x - 40, centre(*op).y));
    const float opacity = track("V1").opacity;
    EXPECT_LT(opacity, 0.9f);
    EXPECT_GT(opacity, 0.5f);
    EXPECT_EQ(undoSteps(), ++steps) << "the whole drag is one step";
    EXPECT_FLOAT_EQ(vm.history.undoStates.back().tracks[static_cast<size_t>(trackIndexOf("V1"))].opacity, 1.0f);

    // Far below 0 stores 0; the volume far past 200 stores 2.
    op = inHeader("V1", "##op");
    dragFromTo(centre(*op), ImVec2(centre(*op).x - 300, centre(*op).y));
    EXPECT_FLOAT_EQ(track("V1").opacity, 0.0f);
    EXPECT_EQ(undoSteps(), ++steps);
    const ui_log::Item* gain = inHeader("A1", "##gain");
    ASSERT_NE(gain, nullptr);
    dragFromTo(centre(*gain), ImVec2(centre(*gain).x + 400, centre(*gain).y), 20);
    EXPECT_FLOAT_EQ(track("A1").gain, 2.0f);
    EXPECT_EQ(undoSteps(), ++steps);

    // One undo takes the whole drag back.
    ASSERT_TRUE(vm.undo());
    EXPECT_FLOAT_EQ(track("A1").gain, 1.0f);
    EXPECT_FLOAT_EQ(track("V1").opacity, 0.0f);
}

// Renaming by double click and by the menu, ended by Enter or by the field
// losing the keyboard; an empty or unchanged name records nothing. While the
// field has the keyboard the timeline's keys go to it.
TEST_F(TrackHeaders, RenamingInPlace) {
    // Frames of a software renderer on a loaded machine may be slow.
    ImGui::GetIO().MouseDoubleClickTime = 30;
    ASSERT_TRUE(hoverIn("V2", "##hdr"));
    for (int k = 0; k < 2; ++k) {
        driver.mouseDown();
        driver.mouseUp();
    }
    show(2);
    ASSERT_EQ(vm.timelineWindow.renameTrack, idOf("V2"));
    EXPECT_EQ(std::string(vm.timelineWindow.renameBuf), "V2");
    ASSERT_NE(inHeader("V2", "##rename"), nullptr);
    EXPECT_EQ(inHeader("V2", "##hdr"), nullptr);
    ASSERT_TRUE(ImGui::GetIO().WantTextInput) << "the field has the keyboard";
    ImGui::GetIO().MouseDoubleClickTime = 0.3f;
    size_t steps = undoSteps();
    driver.type("Titles b");  // the whole name was selected, so it is replaced
    driver.pressKey(ImGuiKey_B);
    EXPECT_EQ(vm.timelineWindow.tool, 0) << "the key went to the field, not to the Blade";
    driver.pressKey(ImGuiKey_Enter);
    show();
    EXPECT_EQ(vm.timelineWindow.renameTrack, 0);
    EXPECT_EQ(vm.timeline.findTrack(idOf("Titles b"))->kind, kTrackVideo);
    EXPECT_EQ(undoSteps(), ++steps);
    EXPECT_EQ(vm.history.undoStates.back().tracks[static_cast<size_t>(trackIndexOf("Titles b"))].name, "V2");

    struct Case {
        const char* what;
        const char* typed;  // replaces the name; null types nothing
        bool byEnter;       // else a click elsewhere takes the keyboard away
        const char* name;   // the layer's name afterwards
        bool recorded;
    };
    const Case cases[] = {
        {"a new name, ended by a click elsewhere", "Music bed", false, "Music bed", true},
        {"an emptied field keeps the old name", "", true, "Music bed", false},
        {"the same name", "Music bed", true, "Music bed", false},
        {"nothing typed, ended by a click elsewhere", nullptr, false, "Music bed", false},
    };
    const int id = idOf("V1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(openMenu(vm.timeline.findTrack(id)->name));
        ASSERT_TRUE(choose("Rename"));
        show(2);
        ASSERT_EQ(vm.timelineWindow.renameTrack, id);
        steps = undoSteps();
        if (c.typed) {
            driver.pressKey(ImGuiKey_A, ImGuiMod_Ctrl);
            driver.pressKey(ImGuiKey_Backspace);
            if (*c.typed) driver.type(c.typed);
        }
        if (c.byEnter) {
            driver.pressKey(ImGuiKey_Enter);
        } else {
            driver.moveTo(ImVec2(g().headerRight + 300, g().bottom - 5));
            driver.mouseDown();
            driver.mouseUp();
        }
        show();
        EXPECT_EQ(vm.timelineWindow.renameTrack, 0);
        EXPECT_EQ(vm.timeline.findTrack(id)->name, c.name);
        EXPECT_EQ(undoSteps(), steps + (c.recorded ? 1 : 0));
    }
}

TEST_F(TrackHeaders, ReorderDragStaysWithinItsKind) {
    vm.timeline.addTrack("V3", kTrackVideo);
    show();
    // Tracks: A1, V1, V2, V3, C1 from the bottom row up.
    ASSERT_EQ(trackIndexOf("V3"), 3);
    const auto names = [&] {
        std::string s;
        for (const Track& t : vm.timeline.tracks) s += t.name + " ";
        return s;
    };

    // V1 dragged onto V3's row: the line above V3's row while it runs, the
    // headers without tooltips, one step and the status on release.
    const ImVec2 from = centre(*inHeader("V1", "##hdr"));
    const ImVec2 onV3(from.x, g().rowTop(3) + g().rowH * 0.5f);
    driver.moveTo(from);
    driver.mouseDown();
    for (int k = 1; k <= 10; ++k) driver.moveTo(ImVec2(from.x, from.y + (onV3.y - from.y) * k / 10));
    show();
    EXPECT_EQ(vm.timelineWindow.trackDrag, idOf("V1"));
    EXPECT_FALSE(hasText("Click: select")) << "no header tooltip during the drag";
    const Frame frame = grab();
    const float line = g().rowTop(3);
    EXPECT_LE(distance(frame.at(g().headerRight + 200, line), rgbOf(0xFFFFAA5A)), 40)
        << frame.at(g().headerRight + 200, line);
    size_t steps = undoSteps();
    driver.mouseUp();
    show();
    EXPECT_EQ(names(), "A1 V2 V3 V1 C1 ");
    EXPECT_EQ(vm.statusText, "Layer order changed");
    EXPECT_EQ(undoSteps(), ++steps);
    EXPECT_EQ(vm.selectedTrackId, idOf("V1"));
    EXPECT_EQ(vm.timelineWindow.trackDrag, 0);

    struct Case {
        const char* what;
        const char* layer;
        int toRow;  // track index whose row the mouse is released over
        const char* order;
        bool recorded;
    };
    const Case cases[] = {
        {"down onto the sound row: the lowest video place", "V1", 0, "A1 V1 V2 V3 C1 ", true},
        {"up onto the caption row: the highest video place", "V1", 4, "A1 V2 V3 V1 C1 ", true},
        {"the sound layer up over the video rows stays", "A1", 3, "A1 V2 V3 V1 C1 ", false},
        {"dropped in place", "V2", 1, "A1 V2 V3 V1 C1 ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vm.statusText.clear();
        vm.selectedTrackId = 0;
        const ImVec2 start = centre(*inHeader(c.layer, "##hdr"));
        // Past the 5-pixel start of a reorder even when dropped in place.
        const float mid = start.y + (start.y > g().top + 20 ? -12.0f : 12.0f);
        const float end = g().rowTop(c.toRow) + g().rowH * 0.5f;
        driver.moveTo(start);
        driver.mouseDown();
        driver.moveTo(ImVec2(start.x, mid));
        ASSERT_EQ(vm.timelineWindow.trackDrag, idOf(c.layer));
        for (int k = 1; k <= 6; ++k) driver.moveTo(ImVec2(start.x, mid + (end - mid) * k / 6));
        driver.mouseUp();
        show();
        EXPECT_EQ(names(), c.order);
        EXPECT_EQ(undoSteps(), steps + (c.recorded ? 1 : 0));
        EXPECT_EQ(vm.statusText, c.recorded ? "Layer order changed" : "");
        EXPECT_EQ(vm.selectedTrackId, idOf(c.layer)) << "the dragged layer is selected";
        steps = undoSteps();
    }

    // A plain click selects the pressed layer.
    ASSERT_TRUE(clickIn("V3", "##hdr"));
    EXPECT_EQ(vm.selectedTrackId, idOf("V3"));
    EXPECT_EQ(undoSteps(), steps);
}

TEST_F(TrackHeaders, TrackMenuEntriesByKind) {
    vm.timeline.addTrack("V3", kTrackVideo);
    show();
    // Kind-bound entries: captions on caption layers, the detach entry only
    // on linked video layers.
    ASSERT_TRUE(openMenu("V1"));
    EXPECT_FALSE(menuHas("Add caption at playhead"));
    EXPECT_FALSE(menuHas("Detach from adjustment layer"));
    closeMenu();
    track("V1").parent = idOf("V3");
    ASSERT_TRUE(openMenu("V1"));
    EXPECT_TRUE(menuHas("Detach from adjustment layer"));
    size_t steps = undoSteps();
    ASSERT_TRUE(choose("Detach from adjustment layer"));
    EXPECT_EQ(track("V1").parent, 0);
    EXPECT_EQ(undoSteps(), ++steps);
    ASSERT_TRUE(openMenu("A1"));
    EXPECT_FALSE(menuHas("Export as .srt..."));
    closeMenu();

    // Move up and down within the kind; disabled at its ends.
    struct Move {
        const char* layer;
        const char* entry;
        const char* order;
        bool moved;
    };
    const Move moves[] = {
        {"V1", "Move up", "A1 V2 V1 V3 C1 ", true},
        {"V1", "Move down", "A1 V1 V2 V3 C1 ", true},
        {"V1", "Move down", "A1 V1 V2 V3 C1 ", false},  // the first video layer
        {"V3", "Move up", "A1 V1 V2 V3 C1 ", false},    // the last video layer
        {"A1", "Move up", "A1 V1 V2 V3 C1 ", false},    // the only sound layer
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(std::string(m.layer) + " " + m.entry);
        ASSERT_TRUE(openMenu(m.layer));
        ASSERT_TRUE(choose(m.entry));
        std::string order;
        for (const Track& t : vm.timeline.tracks) order += t.name + " ";
        EXPECT_EQ(order, m.order);
        EXPECT_EQ(undoSteps(), steps + (m.moved ? 1 : 0));
        EXPECT_EQ(menuHas("Delete layer"), !m.moved) << "a disabled entry leaves the menu open";
        if (!m.moved) closeMenu();
        steps = undoSteps();
    }

    // Paste: disabled with an empty clipboard, at the playhead on this layer.
    const int clip = addClip("V1", 0, 20);
    ASSERT_TRUE(openMenu("V3"));
    ASSERT_TRUE(choose("Paste clips here"));
    EXPECT_TRUE(track("V3").clips.empty());
    closeMenu();
    vm.selection = {clip};
    vm.copyClips(false);
    vm.playhead = 50;
    ASSERT_TRUE(openMenu("V3"));
    ASSERT_TRUE(choose("Paste clips here"));
    ASSERT_EQ(track("V3").clips.size(), 1u);
    EXPECT_EQ(track("V3").clips[0].start, 50);

    // The caption entries.
    ASSERT_TRUE(openMenu("C1"));
    ASSERT_TRUE(choose("Add caption at playhead"));
    ASSERT_EQ(track("C1").clips.size(), 1u);
    EXPECT_EQ(track("C1").clips[0].start, 50);
    EXPECT_EQ(track("C1").clips[0].text, "New caption");
    vm.captionWindows.styleScope = 1;
    ASSERT_TRUE(openMenu("C1"));
    ASSERT_TRUE(choose("Caption style editor..."));
    EXPECT_TRUE(vm.captionWindows.captionStyleOpen);
    EXPECT_EQ(vm.captionWindows.styleScope, 0);
    EXPECT_EQ(vm.selectedTrackId, idOf("C1"));
    vm.captionWindows.captionStyleOpen = false;

    test_support::TempFolder files;
    ui_test::FakeDialogTool dialogs;
    dialogs.answer(files.file("saved").string());
    ASSERT_TRUE(openMenu("C1"));
    ASSERT_TRUE(choose("Export as .srt..."));
    show(3);
    EXPECT_EQ(vm.statusText, "Saved 1 captions to " + files.file("saved.srt").string());
    const auto srt = files.file("cues.srt");
    test_support::writeTextFile(srt, "1\n00:00:01,000 --> 00:00:02,000\nHello\n");
    dialogs.answer(srt.string());
    ASSERT_TRUE(openMenu("C1"));
    ASSERT_TRUE(choose("Import subtitles (.srt / .vtt)..."));
    show(3);
    EXPECT_EQ(vm.statusText, "Imported 1 captions from cues");
    ASSERT_GE(trackIndexOf("cues"), 0) << "C1 holds a caption, so the file gets a layer of its own";

    // Delete; a menu whose layer went closes itself.
    ASSERT_TRUE(openMenu("V2"));
    ASSERT_TRUE(choose("Delete layer"));
    EXPECT_EQ(trackIndexOf("V2"), -1);
    EXPECT_EQ(vm.statusText, "Deleted layer V2");
    ASSERT_TRUE(openMenu("V3"));
    vm.timeline.removeTrack(trackIndexOf("V3"));
    show(2);
    EXPECT_FALSE(menuHas("Delete layer"));
}

TEST_F(TrackHeaders, AddTrackButtonAndItsMenu) {
    ASSERT_TRUE(driver.hover("", "+ Track"));
    show();
    EXPECT_TRUE(hasText("Add a layer: video, audio or captions"));
    struct Case {
        const char* entry;
        const char* name;  // of the new layer
        int index;         // where it goes
    };
    // Tracks before: A1, V1, V2, C1.
    const Case cases[] = {
        {"Video layer", "V3", 3},
        {"Audio layer", "A2", 0},
        {"Caption layer", "C2", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        const size_t steps = undoSteps();
        ASSERT_TRUE(driver.click("", "+ Track"));
        show();
        ASSERT_TRUE(choose(c.entry));
        EXPECT_EQ(trackIndexOf(c.name), c.index);
        EXPECT_EQ(vm.selectedTrackId, track(c.name).id);
        EXPECT_EQ(undoSteps(), steps + 1);
    }
    const size_t tracks = vm.timeline.tracks.size();
    ASSERT_TRUE(driver.click("", "+ Track"));
    show();
    ASSERT_TRUE(choose("Adjustment layer"));
    ASSERT_EQ(vm.timeline.tracks.size(), tracks + 1);
    bool adjustment = false;
    for (const Track& t : vm.timeline.tracks) adjustment = adjustment || vm.timeline.hasAdjustmentClip(t);
    EXPECT_TRUE(adjustment);
}
