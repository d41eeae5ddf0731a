// The lanes' context menu and the transition drops on the real App's track
// area: the entry set by clip kind, the selection the right press makes, the
// entries acting on the clip or the selection, the empty-space entries, and
// transitions carried from the inspector's library onto seams, lone clips
// and empty space with the preview drawn while carrying.
#include <SDL.h>
#include <algorithm>
#include <string>
#include <vector>

#include "photo_ui/effects/effect_clipboard.h"
#include "tests/ui/track_area_fixture.h"
#include "video_ui/timeline/clip_menus.h"

namespace {

std::vector<std::string> labels(const std::vector<ClipMenuEntry>& entries) {
    std::vector<std::string> out;
    for (const ClipMenuEntry& e : entries) out.push_back(e.action == kClipMenuSeparator ? "-" : e.label);
    return out;
}

bool enabled(const std::vector<ClipMenuEntry>& entries, ClipMenuAction action) {
    for (const ClipMenuEntry& e : entries)
        if (e.action == action) return e.enabled;
    ADD_FAILURE() << "no entry " << action;
    return false;
}

ClipMenuContext playheadAt(int64_t playhead, bool effectsCopied = false) {
    ClipMenuContext context;
    context.playhead = playhead;
    context.effectsCopied = effectsCopied;
    context.anySelected = true;
    return context;
}

TEST(ClipMenuEntries, EntrySetByClipKind) {
    const std::vector<std::string> clipboard = {"Copy", "Cut", "Paste at playhead", "Duplicate", "-"};
    const auto with = [&](std::vector<std::string> rest) {
        rest.insert(rest.begin(), clipboard.begin(), clipboard.end());
        return rest;
    };
    Clip picture;
    picture.start = 100;
    picture.length = 50;
    EXPECT_EQ(labels(clipMenuEntries(picture, playheadAt(120))),
              with({"Cut at playhead", "Effects / grade this clip", "Transition at start", "Transition at end",
                    "Copy effects", "Paste effects", "Fade in (1 s)", "Fade out (1 s)", "Speed", "-", "Precompose",
                    "Delete", "Ripple delete"}));
    Clip withSound = picture;
    withSound.hasAudio = true;
    EXPECT_EQ(labels(clipMenuEntries(withSound, playheadAt(120))),
              with({"Cut at playhead", "Effects / grade this clip", "Transition at start", "Transition at end",
                    "Detach audio to an audio layer", "Copy effects", "Paste effects", "Fade in (1 s)",
                    "Fade out (1 s)", "Speed", "-", "Precompose", "Delete", "Ripple delete"}));
    Clip adjustment = picture;
    adjustment.adjustment = true;
    adjustment.hasAudio = true;
    adjustment.comp = 3;
    EXPECT_EQ(labels(clipMenuEntries(adjustment, playheadAt(120))),
              with({"Cut at playhead", "Effects / grade this clip", "Copy effects", "Paste effects", "Fade in (1 s)",
                    "Fade out (1 s)", "-", "Open composition", "Precompose", "Delete", "Ripple delete"}));
    Clip sound = picture;
    sound.audio = true;
    sound.hasAudio = true;
    EXPECT_EQ(labels(clipMenuEntries(sound, playheadAt(120, true))),
              with({"Cut at playhead", "Fade in (1 s)", "Fade out (1 s)", "Speed", "-", "Delete", "Ripple delete"}));
    Clip caption = picture;
    caption.caption = true;
    EXPECT_EQ(labels(clipMenuEntries(caption, playheadAt(120, true))),
              with({"Cut at playhead", "Edit caption text", "Caption style editor...", "Fade in (1 s)",
                    "Fade out (1 s)", "-", "Delete", "Ripple delete"}));

    // "Cut at playhead" only strictly inside; "Paste effects" with copied effects.
    const struct {
        int64_t playhead;
        bool cut;
    } cuts[] = {{99, false}, {100, false}, {101, true}, {149, true}, {150, false}, {400, false}};
    for (const auto& c : cuts)
        EXPECT_EQ(enabled(clipMenuEntries(picture, playheadAt(c.playhead)), kClipMenuCutAtPlayhead), c.cut)
            << c.playhead;
    EXPECT_FALSE(enabled(clipMenuEntries(picture, playheadAt(0)), kClipMenuPasteEffects));
    EXPECT_TRUE(enabled(clipMenuEntries(picture, playheadAt(0, true)), kClipMenuPasteEffects));

    // Pasting needs copied clips, precomposing a selection; the sound of a
    // ramped or reversed clip stays where it is.
    ClipMenuContext context = playheadAt(0);
    EXPECT_FALSE(enabled(clipMenuEntries(picture, context), kClipMenuPasteAtPlayhead));
    context.clipsCopied = true;
    EXPECT_TRUE(enabled(clipMenuEntries(picture, context), kClipMenuPasteAtPlayhead));
    EXPECT_TRUE(enabled(clipMenuEntries(picture, context), kClipMenuPrecompose));
    context.anySelected = false;
    EXPECT_FALSE(enabled(clipMenuEntries(picture, context), kClipMenuPrecompose));
    const struct {
        bool ramp, reverse, detach;
    } detaches[] = {{false, false, true}, {true, false, false}, {false, true, false}};
    for (const auto& d : detaches) {
        Clip clip = withSound;
        clip.ramp = d.ramp;
        clip.reverse = d.reverse;
        EXPECT_EQ(enabled(clipMenuEntries(clip, context), kClipMenuDetachAudio), d.detach) << d.ramp << d.reverse;
    }

    Clip ramped;
    ramped.speed = 2.0f;
    EXPECT_TRUE(menuSpeedTicked(ramped, 2.0f));
    EXPECT_FALSE(menuSpeedTicked(ramped, 1.5f));
    ramped.speed = 2.0009f;
    EXPECT_TRUE(menuSpeedTicked(ramped, 2.0f));
    ramped.ramp = true;
    EXPECT_FALSE(menuSpeedTicked(ramped, 2.0f));
}

class ClipMenus : public track_ui::TrackArea {
protected:
    void SetUp() override {
        TrackArea::SetUp();
        vm.timelineWindow.zoomPxPerFrame = 1.8f;
        vm.timelineWindow.scroll = 0;
        show();
        ASSERT_GT(g().lanesRight, g().x(400)) << g().lanesRight;
    }
    // An item of the open menu or one of its submenus.
    const ui_log::Item* menuItem(const std::string& label) const {
        for (const ui_log::Item& it : ui_log::lastFrameItems()) {
            const bool menu = it.window.rfind("##Popup", 0) == 0 || it.window.rfind("##Menu", 0) == 0;
            if (!menu) continue;
            const size_t hidden = it.label.find("##");
            if (it.label == label || (hidden != std::string::npos && it.label.substr(0, hidden) == label)) return &it;
        }
        return nullptr;
    }
    bool menuOpen() const { return menuItem("Delete") || menuItem("Add marker"); }
    void rightClick(ImVec2 p) {
        driver.moveTo(p);
        driver.step();
        driver.mouseDown(1);
        driver.mouseUp(1);
        driver.step(2);
    }
    void closeMenu() {
        // A click on the empty end of the main menu bar, outside the menu.
        driver.moveTo(ImVec2(1590, 10));
        driver.step();
        driver.mouseDown();
        driver.mouseUp();
        driver.step(2);
        ASSERT_FALSE(menuOpen());
    }
    bool clickItem(const ui_log::Item* it) {
        if (!it) return false;
        driver.moveTo(ImVec2((it->x0 + it->x1) * 0.5f, (it->y0 + it->y1) * 0.5f));
        driver.step(2);
        driver.mouseDown();
        driver.mouseUp();
        driver.step(2);
        return true;
    }
    // Hovers a submenu until it opens, then picks an entry of it.
    bool pickIn(const std::string& submenu, const std::string& entry) {
        const ui_log::Item* sub = menuItem(submenu);
        if (!sub) return false;
        driver.moveTo(ImVec2((sub->x0 + sub->x1) * 0.5f, (sub->y0 + sub->y1) * 0.5f));
        driver.step(4);
        return clickItem(menuItem(entry));
    }
    bool checked(const std::string& label) const {
        const ui_log::Item* it = menuItem(label);
        return it && (it->statusFlags & ImGuiItemStatusFlags_Checked) != 0;
    }
    int v1() { return trackIndexOf("V1"); }
};

TEST_F(ClipMenus, RightPressSelectsAndTheEntriesActOnClipOrSelection) {
    const int a = addClip("V1", 0, 100, 0xFF3C5064, "left");
    const int b = addClip("V1", 100, 100, 0xFF3C5064, "right");
    const int c = addClip("V1", 300, 100, 0xFF3C5064, "far");
    show();
    // An unselected clip becomes the only selected one.
    vm.selection = {c};
    rightClick(at(50, v1()));
    EXPECT_EQ(vm.selection, std::vector<int>{a});
    EXPECT_TRUE(menuOpen()) << driver.listItems();
    EXPECT_EQ(vm.timelineWindow.menuClip, a);
    EXPECT_EQ(vm.timelineWindow.menuFrame, 50);
    // Far from the seam (50 frames = 100 px) no "Add transition here".
    EXPECT_EQ(menuItem("Add transition here"), nullptr);
    // "Cut at playhead" needs the playhead strictly inside the clip.
    ASSERT_NE(menuItem("Cut at playhead"), nullptr);
    closeMenu();

    // A selected clip keeps the selection.
    vm.selection = {a, c};
    rightClick(at(93, v1()));  // 14 px before the cut
    EXPECT_EQ(vm.selection, (std::vector<int>{a, c}));
    EXPECT_EQ(vm.timelineWindow.menuTransA, a);
    EXPECT_EQ(vm.timelineWindow.menuTransB, b);
    size_t steps = undoSteps();
    ASSERT_TRUE(pickIn("Add transition here", "Wipe")) << driver.listItems();
    ASSERT_EQ(vm.timeline.transitions.size(), 1u);
    EXPECT_EQ(vm.timeline.transitions[0].type, kTransitionWipe);
    EXPECT_EQ(vm.timeline.transitions[0].duration, 25);  // one second at 25 fps
    EXPECT_EQ(vm.selectedTransition, vm.timeline.transitions[0].id);
    EXPECT_EQ(undoSteps(), steps + 1);

    // Fades and the cut act on the clicked clip alone.
    vm.playhead = 150;
    vm.selection = {a, b};
    show();
    rightClick(at(130, v1()));
    steps = undoSteps();
    ASSERT_TRUE(clickItem(menuItem("Fade in (1 s)")));
    EXPECT_EQ(vm.timeline.findClip(b)->fadeIn, 25);
    EXPECT_EQ(vm.timeline.findClip(a)->fadeIn, 0);
    EXPECT_EQ(undoSteps(), steps + 1);
    rightClick(at(130, v1()));
    ASSERT_TRUE(clickItem(menuItem("Cut at playhead")));
    EXPECT_EQ(vm.timeline.findClip(b)->length, 50);
    EXPECT_EQ(vm.timeline.findClip(a)->length, 100);
    EXPECT_EQ(undoSteps(), steps + 2);

    // Speed: ticks and the shortened-clip status.
    rightClick(at(50, v1()));
    ASSERT_NE(menuItem("Speed"), nullptr);
    const ui_log::Item* speed = menuItem("Speed");
    driver.moveTo(ImVec2((speed->x0 + speed->x1) * 0.5f, (speed->y0 + speed->y1) * 0.5f));
    driver.step(4);
    EXPECT_TRUE(checked("1x")) << driver.listItems();
    EXPECT_FALSE(checked("2x"));
    EXPECT_NE(menuItem("Reverse"), nullptr);
    EXPECT_NE(menuItem("Speed ramp..."), nullptr);
    steps = undoSteps();
    ASSERT_TRUE(clickItem(menuItem("0.25x")));
    EXPECT_FLOAT_EQ(vm.timeline.findClip(a)->speed, 0.25f);
    EXPECT_EQ(vm.statusText, "Speed set; clip shortened to fit the gap");
    EXPECT_EQ(undoSteps(), steps + 1);

    // Copy effects from one clip, paste into the selection.
    vm.timeline.findClip(c)->grade.write().grain.amount = 0.3f;
    vm.selection = {c};
    show();
    rightClick(at(350, v1()));
    ASSERT_TRUE(clickItem(menuItem("Copy effects")));
    EXPECT_TRUE(effectClipboard().hasContent);
    vm.selection = {a, b};
    show();
    rightClick(at(30, v1()));
    steps = undoSteps();
    ASSERT_TRUE(clickItem(menuItem("Paste effects")));
    EXPECT_FLOAT_EQ(vm.timeline.findClip(a)->grade->grain.amount, 0.3f);
    EXPECT_FLOAT_EQ(vm.timeline.findClip(b)->grade->grain.amount, 0.3f);
    EXPECT_TRUE(vm.timeline.findClip(b)->graded);
    EXPECT_EQ(undoSteps(), steps + 1);

    // Delete and ripple delete take the clicked clip alone.
    rightClick(at(350, v1()));
    ASSERT_TRUE(clickItem(menuItem("Ripple delete")));
    EXPECT_EQ(vm.timeline.findClip(c), nullptr);
    EXPECT_TRUE(vm.selection.empty());
    rightClick(at(30, v1()));
    ASSERT_TRUE(clickItem(menuItem("Delete")));
    EXPECT_EQ(vm.timeline.findClip(a), nullptr);
    EXPECT_NE(vm.timeline.findClip(b), nullptr);
    EXPECT_EQ(undoSteps(), steps + 3);
    effectClipboard() = EffectClipboard();
}

// Clips starting at a frame, on any layer.
int clipsStartingAt(const Timeline& t, int64_t frame) {
    int n = 0;
    for (const Track& track : t.tracks)
        for (const Clip& clip : track.clips) n += clip.start == frame ? 1 : 0;
    return n;
}

TEST_F(ClipMenus, ClipboardDetachAndPrecomposeEntries) {
    const int a = addClip("V1", 0, 100, 0xFF3C5064, "left");
    const int b = addClip("V1", 100, 100, 0xFF3C5064, "right");
    vm.timeline.findClip(a)->hasAudio = true;
    const int v2 = trackIndexOf("V2");
    ASSERT_GE(v2, 0);
    show();
    size_t steps = undoSteps();

    // Nothing copied yet: neither paste entry acts.
    vm.selection = {a, b};
    rightClick(at(300, v1()));
    ASSERT_TRUE(clickItem(menuItem("Paste here"))) << driver.listItems();
    closeMenu();
    rightClick(at(50, v1()));
    ASSERT_TRUE(clickItem(menuItem("Paste at playhead")));
    closeMenu();
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_TRUE(vm.timelineWindow.clipClipboard.empty());

    // "Copy" takes the selection the right press kept.
    rightClick(at(50, v1()));
    ASSERT_TRUE(clickItem(menuItem("Copy")));
    EXPECT_EQ(vm.timelineWindow.clipClipboard.size(), 2u);
    EXPECT_EQ(vm.statusText, "Copied 2 clips");
    EXPECT_EQ(undoSteps(), steps);

    // "Here" on the layer clicked, though their own has room; at the
    // playhead on their own layer.
    rightClick(at(220, v2));
    ASSERT_TRUE(clickItem(menuItem("Paste here")));
    EXPECT_EQ(undoSteps(), steps + 1);
    ASSERT_EQ(vm.timeline.tracks[static_cast<size_t>(v2)].clips.size(), 2u);
    EXPECT_EQ(vm.timeline.tracks[static_cast<size_t>(v2)].clips[0].start, 220);
    EXPECT_EQ(vm.timeline.tracks[static_cast<size_t>(v2)].clips[1].start, 320);
    vm.playhead = 400;
    show();
    rightClick(at(50, v1()));
    ASSERT_TRUE(clickItem(menuItem("Paste at playhead")));
    EXPECT_EQ(undoSteps(), steps + 2);
    ASSERT_EQ(track("V1").clips.size(), 4u);
    EXPECT_EQ(track("V1").clips[2].start, 400);
    EXPECT_EQ(track("V1").clips[3].start, 500);
    const int pastedAt400 = track("V1").clips[2].id;

    // "Duplicate" on an unselected clip: it alone, placed after itself, the
    // clipboard kept as it was.
    ASSERT_EQ(clipsStartingAt(vm.timeline, 100), 1);
    rightClick(at(50, v1()));
    EXPECT_EQ(vm.selection, std::vector<int>{a});
    ASSERT_TRUE(clickItem(menuItem("Duplicate")));
    EXPECT_EQ(undoSteps(), steps + 3);
    EXPECT_EQ(clipsStartingAt(vm.timeline, 100), 2);
    EXPECT_EQ(vm.timelineWindow.clipClipboard.size(), 2u);

    // "Cut" removes the clicked clip into the clipboard.
    rightClick(at(150, v1()));
    ASSERT_TRUE(clickItem(menuItem("Cut")));
    EXPECT_EQ(vm.timeline.findClip(b), nullptr);
    ASSERT_EQ(vm.timelineWindow.clipClipboard.size(), 1u);
    EXPECT_EQ(vm.timelineWindow.clipClipboard[0].clip.name, "right");
    EXPECT_EQ(undoSteps(), steps + 4);

    // The sound goes to the audio layer, the picture clip is muted.
    rightClick(at(50, v1()));
    ASSERT_TRUE(clickItem(menuItem("Detach audio to an audio layer")));
    EXPECT_EQ(undoSteps(), steps + 5);
    ASSERT_EQ(track("A1").clips.size(), 1u);
    EXPECT_TRUE(track("A1").clips[0].audio);
    EXPECT_EQ(track("A1").clips[0].start, 0);
    EXPECT_EQ(track("A1").clips[0].length, 100);
    EXPECT_TRUE(vm.timeline.findClip(a)->muted);

    // "Precompose" takes the selection the right press kept.
    vm.selection = {a, pastedAt400};
    show();
    const size_t comps = vm.compositions.size();
    rightClick(at(50, v1()));
    ASSERT_TRUE(clickItem(menuItem("Precompose")));
    EXPECT_EQ(undoSteps(), steps + 6);
    EXPECT_EQ(vm.compositions.size(), comps + 1);
    EXPECT_EQ(vm.timeline.findClip(a), nullptr);
    EXPECT_EQ(vm.timeline.findClip(pastedAt400), nullptr);
    ASSERT_FALSE(track("V1").clips.empty());
    const Clip& layer = track("V1").clips.front();
    EXPECT_NE(layer.comp, 0);
    EXPECT_EQ(layer.start, 0);
    EXPECT_EQ(layer.length, 500);
}

TEST_F(ClipMenus, SpeedOfAStillPictureChangesNothingAndSaysSo) {
    const int still = addClip("V1", 0, 100, 0xFF3C5064, "photo");
    vm.timeline.findClip(still)->still = true;
    show();
    const size_t steps = undoSteps();
    for (const char* entry : {"2x", "0.25x", "Reverse"}) {
        rightClick(at(50, v1()));
        ASSERT_TRUE(pickIn("Speed", entry)) << entry << driver.listItems();
        const Clip* clip = vm.timeline.findClip(still);
        EXPECT_FLOAT_EQ(clip->speed, 1.0f) << entry;
        EXPECT_EQ(clip->length, 100) << entry;
        EXPECT_FALSE(clip->reverse) << entry;
        EXPECT_EQ(undoSteps(), steps) << entry;
        EXPECT_NE(vm.statusText, "Speed set; clip shortened to fit the gap") << entry;
        if (menuOpen()) closeMenu();
    }
    EXPECT_EQ(vm.statusText, "A still picture has no speed to change");
}

TEST_F(ClipMenus, EmptySpaceEntriesMarkersAndAClipThatWent) {
    vm.timeline.addTrack("C1", kTrackCaptions);
    const int a = addClip("V1", 0, 100);
    show();
    rightClick(at(300, v1()));
    EXPECT_EQ(vm.timelineWindow.menuClip, 0);
    EXPECT_NE(menuItem("Import media here..."), nullptr) << driver.listItems();
    EXPECT_NE(menuItem("Add graphics"), nullptr);
    EXPECT_EQ(menuItem("Add caption here"), nullptr);
    const size_t steps = undoSteps();
    ASSERT_TRUE(clickItem(menuItem("Add marker")));
    ASSERT_EQ(vm.timeline.markers.size(), 1u);
    EXPECT_EQ(vm.timeline.markers[0].name, "Marker 1");
    EXPECT_EQ(vm.timeline.markers[0].f, 300);
    EXPECT_EQ(vm.timeline.markers[0].color, 0xFF30C0FFu);
    // Numbered by count, whatever the others are called.
    vm.timeline.markers[0].name = "intro";
    vm.timeline.markers.push_back({10, "Marker 7", 0xFF00FF00});
    rightClick(at(400, v1()));
    ASSERT_TRUE(clickItem(menuItem("Add marker")));
    EXPECT_EQ(vm.timeline.markers.back().name, "Marker 3");
    EXPECT_EQ(undoSteps(), steps);

    // On a caption layer: the caption entries, "Add caption here" adding one.
    rightClick(at(200, trackIndexOf("C1")));
    EXPECT_NE(menuItem("Import subtitles (.srt / .vtt)..."), nullptr);
    ASSERT_TRUE(clickItem(menuItem("Add caption here")));
    ASSERT_EQ(track("C1").clips.size(), 1u);
    EXPECT_EQ(track("C1").clips[0].start, 200);

    // The clicked clip is removed while the menu is open: the empty-space entries.
    rightClick(at(50, v1()));
    EXPECT_NE(menuItem("Delete"), nullptr);
    vm.timeline.removeClip(a, false);
    driver.step(2);
    EXPECT_EQ(menuItem("Delete"), nullptr);
    EXPECT_NE(menuItem("Add marker"), nullptr);
    closeMenu();
}

class TransitionDrops : public ClipMenus {
protected:
    void SetUp() override {
        ClipMenus::SetUp();
        vm.inspectorState.inspectorTabRequest = 4;
        show(3);
    }
    const ui_log::Item* libraryRow(const std::string& name) const {
        for (const ui_log::Item& it : ui_log::lastFrameItems())
            if (it.window.rfind("##timeline/##inspector", 0) == 0 && it.label == name) return &it;
        return nullptr;
    }
    // Carries a kind from the library to a frame of a track's row; `release`
    // false leaves it carried there. The lanes scroll while the mouse passes
    // their edge, so the point is found again once the mouse is over them.
    bool carry(const std::string& name, int64_t frame, int trackIndex, bool release = true) {
        vm.inspectorState.inspectorTabRequest = 4;
        driver.moveTo(ImVec2(1590, 10));
        show(4);
        const ui_log::Item* row = libraryRow(name);
        if (!row) return false;
        const ImVec2 from((row->x0 + row->x1) * 0.5f, (row->y0 + row->y1) * 0.5f);
        driver.moveTo(from);
        driver.step();
        driver.mouseDown();
        const ImVec2 to = at(frame, trackIndex);
        for (int i = 1; i <= 8; ++i) driver.moveTo(ImVec2(from.x + (to.x - from.x) * i / 8, from.y + (to.y - from.y) * i / 8));
        for (int i = 0; i < 4; ++i) {
            driver.moveTo(at(frame, trackIndex));
            driver.step();
        }
        driver.step(2);
        if (!release) return true;
        driver.mouseUp();
        driver.step(3);
        return true;
    }
    // Vertices of the track area in a colour.
    int verticesOf(ImU32 colour) const {
        ImGuiWindow* w = tracksWindow();
        if (!w) return 0;
        int n = 0;
        for (const ImDrawVert& v : w->DrawList->VtxBuffer)
            if (v.col == colour) ++n;
        return n;
    }
};

TEST_F(TransitionDrops, OntoSeamsLoneClipsAndEmptySpaceWithThePreview) {
    // A taller window: the composition bar takes a line of the timeline
    // window, and this test needs the rows (or the inspector) as tall as
    // they are without it.
    SDL_SetWindowSize(app.window, 1600, 1000);
    driver.step(3);
    vm.timeline.addTrack("V2", kTrackVideo);
    const int a = addClip("V1", 0, 100);
    const int b = addClip("V1", 100, 100);
    const int lone = addClip("V1", 280, 100);
    const int high = addClip("V2", 180, 60);
    show();
    ASSERT_NE(libraryRow("Wipe"), nullptr) << driver.listItems();

    // Carried over the cut: the 10-px bar on its row.
    ASSERT_TRUE(carry("Wipe", 101, v1(), false));
    EXPECT_GT(verticesOf(0xC83CD2FF), 0);
    driver.mouseUp();
    driver.step(3);
    ASSERT_EQ(vm.timeline.transitions.size(), 1u);
    EXPECT_EQ(vm.timeline.transitions[0].a, a);
    EXPECT_EQ(vm.timeline.transitions[0].b, b);
    EXPECT_EQ(vm.timeline.transitions[0].type, kTransitionWipe);

    // Two layers overlapping 180 ... 200: the span filled on both rows and
    // the line between them.
    ASSERT_TRUE(carry("Iris", 190, trackIndexOf("V2"), false));
    EXPECT_GT(verticesOf(0x783CD2FF), 0);
    EXPECT_GT(verticesOf(0xFF3CD2FF), 0);
    driver.mouseUp();
    driver.step(3);
    ASSERT_EQ(vm.timeline.transitions.size(), 2u);
    EXPECT_EQ(vm.timeline.transitions[1].b, high);

    // Inside a lone clip: a fade at the nearer end, one second long.
    const size_t steps = undoSteps();
    ASSERT_TRUE(carry("Dip to colour", 360, v1()));
    EXPECT_EQ(vm.timeline.findClip(lone)->fadeOut, 25);
    ASSERT_TRUE(carry("Dip to colour", 290, v1()));
    EXPECT_EQ(vm.timeline.findClip(lone)->fadeIn, 25);
    EXPECT_EQ(undoSteps(), steps + 2);

    // Empty space far from any seam: the row outlined while carrying, then
    // nothing changes and the message is shown.
    ASSERT_TRUE(carry("Push", 395, v1(), false));
    EXPECT_GT(verticesOf(0x783CD2FF), 0);
    driver.mouseUp();
    driver.step(3);
    EXPECT_EQ(vm.timeline.transitions.size(), 2u);
    EXPECT_EQ(undoSteps(), steps + 2);
    EXPECT_EQ(vm.statusText, "No seam here: clips must touch on one layer, or touch / overlap in time on two layers");
}

}  // namespace
