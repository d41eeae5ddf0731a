// The composition bar, the Compositions window and the Composition settings
// window in the real App under its own X server.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <stb_image.h>

#include "imgui.h"
#include "imgui_internal.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/frame_text.h"
#include "tests/ui/ui_driver.h"
#include "video_ui/video_mode.h"

using ui_test::AppSession;
using ui_test::FrameText;
using ui_test::UiDriver;

namespace {

// ImGui hides everything from "##" on in a label, and from "###" on only that last part makes the
// id. The helpers below compare the logged window name as a whole string, so the text before "###"
// has to match too.
constexpr const char* kBar = "##timeline";
constexpr const char* kList = "Compositions###comps";
constexpr const char* kSettings = "Composition settings###compset";

// Times are in frames. The id stays at its default, so tests that push this clip straight into a
// track set one themselves, while addClip() returns the id to use.
Clip pictureClip(int64_t start, int64_t length) {
    Clip c;
    c.start = start;
    c.length = length;
    return c;
}

// Each test gets its own App, already switched to video mode with the main timeline open. The
// tests change the model directly through vm, step the driver so that the windows draw it, then
// check both the model and what the last frame logged.
class CompositionWindows : public ::testing::Test {
protected:
    // A failed ASSERT here makes gtest skip the test body, so the tests can rely on an active
    // video mode. The pointer ends in the corner so that no test starts with a button hovered.
    void SetUp() override {
        ASSERT_TRUE(session.started);
        driver.step(3);
        ASSERT_TRUE(driver.chooseMenuEntry("Video", "New video timeline")) << driver.listItems();
        ASSERT_TRUE(vm.active);
        driver.moveTo(ImVec2(2, 2));
        driver.step();
    }

    // The n-th item of a window with that label (rows repeat their buttons).
    const ui_log::Item* nth(const std::string& window, const std::string& label, int n) const {
        // The short-circuit matters: n counts down only on items that match both names, so n = 1
        // gives the second match. The result points into the last frame's log, so look it up again
        // after stepping.
        for (const ui_log::Item& it : ui_log::lastFrameItems())
            if (it.window == window && it.label == label && n-- == 0) return &it;
        return nullptr;
    }
    // Each comparison adds 0 or 1, since && binds looser than == but tighter than +=.
    int count(const std::string& window, const std::string& label) const {
        int n = 0;
        for (const ui_log::Item& it : ui_log::lastFrameItems()) n += it.window == window && it.label == label;
        return n;
    }
    // True means that the item was there and got the click, not that it reacted; the checks of
    // disabled buttons depend on that. A null item gives false, so a failed lookup can be passed
    // straight in. The item is read only before the driver is called.
    bool press(const ui_log::Item* it) {
        if (!it) return false;
        driver.moveTo(ImVec2((it->x0 + it->x1) * 0.5f, (it->y0 + it->y1) * 0.5f));
        driver.mouseDown();
        driver.mouseUp();
        driver.step(2);
        return true;
    }
    // False covers both a failed hover and a missing tip, so a test that expects false needs
    // another check that the button exists.
    bool hoverShows(const std::string& window, const std::string& label, const std::string& tip) {
        if (!driver.hover(window, label)) return false;
        driver.step(3);
        return text.shows(tip);
    }
    // The bar's combo, by its id (combos report no label).
    const ui_log::Item* comboItem() const {
        // Repeats how ImGui builds an item id: the window's name is hashed first, and the result
        // seeds the hash of the label. It holds only while the combo is drawn with no further id
        // pushed around it.
        const ImGuiID id = ImHashStr("##comps", 0, ImHashStr(kBar));
        for (const ui_log::Item& it : ui_log::lastFrameItems())
            if (it.window == kBar && (it.label == "##comps" || it.id == id)) return &it;
        return nullptr;
    }
    // The entries of the open combo popup, in drawing order.
    std::vector<std::string> popupEntries() const {
        // ImGui names combo popups with the prefix "##Combo", and rfind(x, 0) == 0 tests for a
        // prefix. Items whose own label has that prefix are not entries and are left out.
        std::vector<std::string> out;
        for (const ui_log::Item& it : ui_log::lastFrameItems())
            if (it.window.rfind("##Combo", 0) == 0 && it.label.rfind("##Combo", 0) != 0) out.push_back(it.label);
        return out;
    }
    // The popup must already have been drawn in the last frame, so step after opening the combo.
    // The label must match in full.
    bool choose(const std::string& entry) {
        for (const ui_log::Item& it : ui_log::lastFrameItems())
            if (it.window.rfind("##Combo", 0) == 0 && it.label == entry) return press(&it);
        return false;
    }

    // The order of these members matters: vm and driver both refer to session.app, so session has
    // to be constructed first.
    AppSession session;
    VideoMode& vm = session.app.videoMode;
    UiDriver driver{session.app};
    FrameText text;
};

TEST_F(CompositionWindows, TheBarsComboMainButtonAndNewComposition) {
    EXPECT_EQ(driver.find(kBar, "< Main"), nullptr);
    EXPECT_TRUE(text.shows("Main timeline"));
    // Ids are given in order of creation. The names are not in alphabetical order, so the popup
    // check below tells order by id from order by name.
    vm.newComposition("Zeta", 640, 360, 25, 1, 100);   // 1
    vm.newComposition("Alpha", 640, 360, 25, 1, 100);  // 2
    vm.newComposition("Mid", 640, 360, 25, 1, 100);    // 3
    vm.openComposition(2);
    driver.step(2);
    ASSERT_NE(driver.find(kBar, "< Main"), nullptr) << driver.listItems();
    EXPECT_TRUE(text.shows("Alpha"));

    ASSERT_TRUE(press(comboItem()));
    driver.step(2);
    EXPECT_EQ(popupEntries(), (std::vector<std::string>{"Main timeline", "Zeta", "Alpha", "Mid"}));
    ASSERT_TRUE(choose("Mid"));
    EXPECT_EQ(vm.currentComp, 3);

    ASSERT_TRUE(hoverShows(kBar, "< Main", "Back to the main timeline"));
    ASSERT_TRUE(driver.click(kBar, "< Main"));
    driver.step(2);
    // Id 0 stands for the main timeline; compositions start at 1.
    EXPECT_EQ(vm.currentComp, 0);
    EXPECT_EQ(driver.find(kBar, "< Main"), nullptr);

    // "+ New comp" in a vertical 29.97 timeline: made like it, opened at the next frame.
    vm.timeline.width = 1080;
    vm.timeline.height = 1920;
    // vm.timeline is whichever timeline is open, here the main one again. After the click below
    // the same member holds the new composition.
    vm.timeline.frameRate = {30000, 1001};
    ASSERT_TRUE(driver.click(kBar, "+ New comp"));
    driver.step(3);
    EXPECT_EQ(vm.currentComp, 4);
    EXPECT_EQ(vm.timeline.name, "Comp 4");
    EXPECT_EQ(vm.timeline.width, 1080);
    EXPECT_EQ(vm.timeline.height, 1920);
    EXPECT_EQ(vm.timeline.frameRate.num, 30000);
    // 300 frames at 30000/1001 last 10.01 seconds.
    EXPECT_EQ(vm.timeline.length, 300);
    ASSERT_EQ(vm.timeline.tracks.size(), 2u);
    EXPECT_TRUE(vm.compositionWindows.showCompSettings);
    EXPECT_EQ(vm.compositionWindows.compSettingsId, 4);
    EXPECT_NE(driver.find(kSettings, "Apply"), nullptr);
}

TEST_F(CompositionWindows, PrecomposeIsDisabledWithoutASelectionAndSilent) {
    const int32_t v = vm.timeline.trackOfKind(kTrackVideo);
    ASSERT_GE(v, 0);
    const int32_t clip = vm.timeline.addClip(v, pictureClip(10, 40), 10);
    vm.selection.clear();
    driver.step();
    // The disabled button shows no tip. The click after it still succeeds as a click, so only the
    // empty composition list proves that nothing was done.
    EXPECT_FALSE(hoverShows(kBar, "Precompose", "Move the selected clips"));
    ASSERT_TRUE(driver.click(kBar, "Precompose"));
    driver.step();
    EXPECT_TRUE(vm.compositions.empty());

    vm.selection = {clip};
    // The pointer still rests on the button from the click, so it leaves first and the next hover
    // starts afresh.
    driver.moveTo(ImVec2(2, 2));
    driver.step(2);
    EXPECT_TRUE(hoverShows(kBar, "Precompose",
                           "Move the selected clips into a new composition that takes their place"));
    ASSERT_TRUE(driver.click(kBar, "Precompose"));
    driver.step();
    EXPECT_EQ(vm.compositions.count(1), 1u);
    EXPECT_EQ(vm.statusText, "Precomposed 1 clip(s) into Precomp 1 (double-click it to edit inside)");
}

TEST_F(CompositionWindows, TheListsRowsDisabledButtonsAndActions) {
    vm.newComposition("Titles", 640, 360, 25, 1, 0);  // 1: auto length
    vm.newComposition("Intro", 800, 600, 50, 1, 100);  // 2
    // Titles is not open, so its tracks are reached through the map. The clips skip addClip(),
    // hence the ids set by hand.
    vm.compositions[1].tracks[0].clips.push_back(pictureClip(0, 75));
    vm.compositions[1].tracks[0].clips[0].id = 500;
    Clip layer = pictureClip(0, 50);
    layer.comp = 2;
    layer.id = 501;
    // The layer ends at frame 50, before the picture clip's 75, so the automatic length comes from
    // the clip: 75 / 25 = 3 seconds.
    vm.compositions[1].tracks[1].clips.push_back(layer);  // Titles shows Intro
    vm.openComposition(2);
    ASSERT_TRUE(driver.click(kBar, "All compositions"));
    driver.step(2);
    ASSERT_TRUE(vm.showCompositions);
    // ImGui finds the window by name and ignores the call if it does not exist yet, so the list
    // has to be drawn once before this.
    ImGui::SetWindowSize(kList, ImVec2(1100, 360));  // room for every column
    driver.step(2);
    EXPECT_TRUE(text.shows("Main timeline")) << text.text();
    EXPECT_TRUE(text.shows("Intro  (open)"));
    EXPECT_TRUE(text.shows("00:00:03:00 (auto)")) << text.text();  // 75 frames at 25
    EXPECT_TRUE(text.shows("800 x 600"));

    // Rows: main, Titles, Intro. Duplicate and Delete only for compositions.
    EXPECT_EQ(count(kList, "Open"), 3);
    EXPECT_EQ(count(kList, "Duplicate"), 2);
    EXPECT_EQ(count(kList, "Delete"), 2);

    // Disabled: the main row's and the open row's "Add to current", Titles'
    // too (it shows the open Intro), the open row's Open and Delete.
    const size_t layersBefore = vm.timeline.tracks[0].clips.size() + vm.timeline.tracks[1].clips.size();
    for (int row : {0, 1, 2}) ASSERT_TRUE(press(nth(kList, "Add to current", row)));
    EXPECT_EQ(vm.timeline.tracks[0].clips.size() + vm.timeline.tracks[1].clips.size(), layersBefore);
    EXPECT_TRUE(vm.history.undoStates.empty());
    ASSERT_TRUE(press(nth(kList, "Open", 2)));
    // The main row has no Delete, so these indexes run one behind the rows: 0 is Titles and 1 is
    // Intro. Duplicate counts the same way, while Open and "Add to current" start at the main row.
    ASSERT_TRUE(press(nth(kList, "Delete", 1)));  // disabled for the open one
    driver.step();
    EXPECT_EQ(driver.find("Delete composition", "Cancel"), nullptr);
    EXPECT_EQ(vm.currentComp, 2);
    // An open composition is held in vm.timeline and is absent from the map until another timeline
    // is opened.
    EXPECT_EQ(vm.compositions.count(2), 0u);

    // The copy gets id 3 and keeps its own layer showing Intro, which is why deleting Intro later
    // counts two layers.
    ASSERT_TRUE(press(nth(kList, "Duplicate", 0)));
    ASSERT_EQ(vm.compositions.count(3), 1u);
    EXPECT_EQ(vm.compositions[3].name, "Titles copy");

    ASSERT_TRUE(press(nth(kList, "Open", 0)));  // back to main
    EXPECT_EQ(vm.currentComp, 0);
    EXPECT_TRUE(text.shows("Main timeline  (open)"));
    ASSERT_TRUE(press(nth(kList, "Add to current", 1)));  // Titles into main
    EXPECT_EQ(vm.statusText, "Added composition Titles (double-click it to edit inside)");
    ASSERT_TRUE(press(nth(kList, "Delete", 0)));  // Titles, with the layer just made
    driver.step();
    // Asked first: one layer in the open timeline.
    EXPECT_TRUE(text.shows("Delete \"Titles\"? 1 layer(s) that show it are removed too. This cannot be undone."))
        << text.text();
    ASSERT_TRUE(press(driver.find("Delete composition", "Cancel")));
    EXPECT_EQ(vm.compositions.count(1), 1u);
    // Intro is shown by Titles and its copy: two layers.
    ASSERT_TRUE(press(nth(kList, "Delete", 1)));
    driver.step();
    EXPECT_TRUE(text.shows("Delete \"Intro\"? 2 layer(s) that show it are removed too."));
    ASSERT_TRUE(press(driver.find("Delete composition", "Cancel")));
    ASSERT_TRUE(press(nth(kList, "Delete", 0)));
    driver.step();
    ASSERT_TRUE(press(driver.find("Delete composition", "Delete")));
    EXPECT_EQ(vm.compositions.count(1), 0u);
    // Confirming also removes the layer that "Add to current" put into the main timeline.
    for (const Track& track : vm.timeline.tracks)
        for (const Clip& c : track.clips) EXPECT_NE(c.comp, 1);

    ASSERT_TRUE(press(nth(kList, "+ New composition", 0)));
    // Unlike "+ New comp" in the bar, the list's button leaves the current timeline open.
    EXPECT_EQ(vm.currentComp, 0);  // not opened
    EXPECT_TRUE(vm.compositionWindows.showCompSettings);
}

TEST_F(CompositionWindows, SettingsLoadApplyAndClose) {
    const int id = vm.newComposition("Logo", 640, 360, 48, 1, 96);
    vm.compositions[id].tracks[0].clips.push_back(pictureClip(24, 48));
    vm.compositions[id].tracks[0].clips[0].id = 900;
    vm.compositionWindows.compSettingsId = id;
    vm.compositionWindows.showCompSettings = true;
    driver.step(2);
    EXPECT_EQ(vm.compositionWindows.compSettingsFps, 2);  // 48 is not in the table: shown as 25
    // The seconds come from the stored rate, 96 / 48 = 2, not from the 25 that the rate field
    // falls back to.
    EXPECT_FLOAT_EQ(vm.compositionWindows.compSettingsSeconds, 2.0f);
    EXPECT_STREQ(vm.compositionWindows.compSettingsName, "Logo");
    EXPECT_TRUE(text.shows("Background")) << text.text();

    // A stored composition: no undo step, rate replaced without re-timing.
    vm.compositionWindows.compSettingsSize[0] = 1921;
    vm.compositionWindows.compSettingsSize[1] = 1079;
    vm.compositionWindows.compSettingsSeconds = 0;
    ASSERT_TRUE(driver.click(kSettings, "Apply"));
    driver.step(2);
    const Timeline& stored = vm.compositions[id];
    // Odd sizes go down to the next even number: 1921 to 1920 and 1079 to 1078.
    EXPECT_EQ(stored.width, 1920);
    EXPECT_EQ(stored.height, 1078);
    // Apply writes the rate the window shows, so 48 becomes 25 although the field was not touched.
    EXPECT_EQ(stored.frameRate.num, 25);
    // Zero seconds is stored as length 0, the automatic length.
    EXPECT_EQ(stored.length, 0);
    // Re-timing from 48 to 25 would have moved the start to about frame 13.
    EXPECT_EQ(stored.tracks[0].clips[0].start, 24);
    EXPECT_TRUE(vm.history.undoStates.empty());
    EXPECT_FALSE(vm.compositionWindows.showCompSettings);
    // -1 marks that no values are loaded, so the next opening reads them from the timeline again.
    EXPECT_EQ(vm.compositionWindows.compSettingsLoadedId, -1);

    // The open timeline: one undo step, re-timed by the new rate.
    const int32_t v = vm.timeline.trackOfKind(kTrackVideo);
    // The last argument is the position and wins over the clip's own start of 0.
    vm.timeline.addClip(v, pictureClip(0, 50), 50);
    // Read before Apply, which replaces the rate that the expected start is worked out from.
    const double rateBefore = vm.timeline.fps();
    ASSERT_TRUE(driver.click(kBar, "Settings"));
    driver.step(2);
    EXPECT_EQ(vm.compositionWindows.compSettingsId, 0);
    EXPECT_FALSE(text.shows("Background"));
    EXPECT_TRUE(text.shows("The main timeline is always on black."));
    vm.compositionWindows.compSettingsFps = 5;  // 50
    vm.compositionWindows.compSettingsSize[0] = 3;
    vm.compositionWindows.compSettingsSize[1] = 20000;
    vm.compositionWindows.compSettingsSeconds = 4;
    ASSERT_TRUE(driver.click(kSettings, "Apply"));
    driver.step(2);
    // Size, rate and length change together in a single undo step; the direct addClip() above
    // recorded none.
    EXPECT_EQ(vm.history.undoStates.size(), 1u);
    // Sizes are clamped: 3 rises to 16 and 20000 drops to 8192.
    EXPECT_EQ(vm.timeline.width, 16);
    EXPECT_EQ(vm.timeline.height, 8192);
    EXPECT_EQ(vm.timeline.frameRate.num, 50);
    // 4 seconds at the new rate of 50.
    EXPECT_EQ(vm.timeline.length, 200);
    // The clip keeps its time, not its frame number. From a rate of 30, for example, frame 50
    // would become 2500 / 30 = 83.3, rounded to 83.
    EXPECT_EQ(vm.timeline.tracks[static_cast<size_t>(v)].clips[0].start, std::llround(50 * 50 / rateBefore));

    // Close keeps the values; a deleted composition closes its window.
    vm.compositionWindows.compSettingsId = id;
    vm.compositionWindows.showCompSettings = true;
    driver.step(2);
    ASSERT_TRUE(driver.click(kSettings, "Close"));
    driver.step(2);
    EXPECT_FALSE(vm.compositionWindows.showCompSettings);
    EXPECT_EQ(vm.compositions[id].width, 1920);
    vm.compositionWindows.showCompSettings = true;
    driver.step(2);
    // Deleted while its settings window is open; the window has to notice on a following frame
    // that its id is gone.
    vm.deleteComposition(id);
    driver.step(2);
    EXPECT_FALSE(vm.compositionWindows.showCompSettings);
    EXPECT_EQ(driver.find(kSettings, "Apply"), nullptr);
}

TEST_F(CompositionWindows, TheScriptsButtonIsBlueWhileTheOpenTimelineHasAScript) {
    test_support::TempFolder folder;
    // The button's colour at its left padding, away from its text and the pointer.
    const auto buttonColour = [&] {
        driver.moveTo(ImVec2(2, 2));
        driver.step(2);
        const ui_log::Item* button = driver.find(kBar, "Scripts: CSS / JS / Python");
        // Negative values mark a failed step: -1 no button, -2 no screenshot, -3 an unreadable
        // image. No real colour equals them, so later comparisons with blue or plain fail as well.
        if (!button) return std::array<int, 3>{-1, -1, -1};
        const auto png = folder.file("bar.png");
        if (!driver.saveScreenshot(png)) return std::array<int, 3>{-2, -2, -2};
        int w = 0, h = 0, channels = 0;
        // The final 4 forces four bytes per pixel whatever the file holds, which the offset below
        // relies on.
        unsigned char* pixels = stbi_load(png.c_str(), &w, &h, &channels, 4);
        if (!pixels) return std::array<int, 3>{-3, -3, -3};
        // The image can have more pixels than ImGui has units. With 2560 pixels for 1280 units the
        // scale is 2, and a button starting at 10 is sampled at x = 24.
        const float scale = static_cast<float>(w) / ImGui::GetIO().DisplaySize.x;
        const int x = static_cast<int>((button->x0 + 2) * scale);
        const int y = static_cast<int>((button->y0 + button->y1) * 0.5f * scale);
        // Rows are stored one after another; the cast makes the whole offset size_t, so it cannot
        // overflow an int.
        const unsigned char* p = pixels + (static_cast<size_t>(y) * w + x) * 4;
        // Copied out before the pixels are freed.
        const std::array<int, 3> rgb{p[0], p[1], p[2]};
        stbi_image_free(pixels);
        return rgb;
    };
    const std::array<int, 3> blue{15, 98, 254};
    const std::array<int, 3> plain = buttonColour();
    ASSERT_GE(plain[0], 0);
    EXPECT_NE(plain, blue);
    struct Case {
        const char* name;
        std::string Timeline::*text;
    } cases[] = {{"CSS", &Timeline::css}, {"JavaScript", &Timeline::js}, {"Python", &Timeline::py}};
    // Each script is emptied again before the next one is set, so every language is shown to turn
    // the button blue by itself.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vm.timeline.*c.text = "x";
        EXPECT_EQ(buttonColour(), blue);
        vm.timeline.*c.text = "";
        EXPECT_EQ(buttonColour(), plain);
    }
    // It follows the open timeline: a composition without scripts shows the
    // plain button while the main timeline keeps its script.
    vm.timeline.css = "#a { left: 1px }";
    const int id = vm.newComposition("Bare", 640, 360, 25, 1, 100);
    vm.openComposition(id);
    EXPECT_EQ(buttonColour(), plain);
    vm.openComposition(0);
    EXPECT_EQ(buttonColour(), blue);
}

}  // namespace
