// The Layout tab on the real App under its own X server: the inspector's tab
// shows it, every edit is read back from "video_settings.json", a frame
// without a change writes nothing, custom safe areas keep their names (long
// multi-byte ones are never cut inside a character), the margin and guide
// buttons, the safe-area list's groups, custom entries and choices, and
// align, distribute and the typed edge distances moving the selected layers
// with one undo step each.
#include <filesystem>
#include <string>
#include <vector>

#include "tests/gfx_ui/layout_fixture.h"
#include "tests/ui/layout_tab_fixture.h"

namespace {

using layout_ui::LayoutTab;
using layout_ui::kPanel;

// The byte count n comes from the lead byte, then every following byte must have the form
// 10xxxxxx. Only this structure is checked, and an empty string passes. A name cut inside a
// character fails, which is what the long-name test relies on.
bool validUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The shifts compare the high bits that mark the length: for 0xC3, c >> 5 is 6, so n is 2.
        // A continuation byte such as 0xA9 matches no case and gives 0, so a character cannot
        // start with one.
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // The length test runs before the inner loop, so s[i + k] stays in range. A string ending
        // in a lone 0xC3 has i + 2 past its size and is refused here.
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
        i += n;
    }
    return true;
}

// An entry of the open combo list, which is taller than its popup: the list
// scrolled with the wheel until the entry is in view, then clicked.
bool chooseIn(ui_test::UiDriver& driver, const std::string& entry) {
    // The entry is looked up again on every pass because scrolling moves it between frames. The
    // limit of 40 passes ends the loop when the list never brings the entry into view.
    for (int attempt = 0; attempt < 40; ++attempt) {
        const ui_log::Item* found = nullptr;
        // Dear ImGui names combo popups with the prefix "##Combo", so the same label elsewhere in
        // the panel is not taken. An entry that is scrolled out must still be in the item log, as
        // a missing one ends the search at once.
        for (const ui_log::Item& it : ui_log::lastFrameItems())
            if (it.window.rfind("##Combo", 0) == 0 && it.label == entry) found = &it;
        if (!found) return false;
        const ImGuiWindow* popup = ImGui::FindWindowByName(found->window.c_str());
        if (!popup) return false;
        const float middle = (found->y0 + found->y1) * 0.5f;
        const ImRect clip = popup->InnerClipRect;
        // The middle must lie more than 2 pixels inside the visible part of the popup. A click at
        // a clipped position would land outside the list or on its border.
        if (middle > clip.Min.y + 2 && middle < clip.Max.y - 2) {
            driver.moveTo(ImVec2((found->x0 + found->x1) * 0.5f, middle));
            driver.mouseDown();
            driver.mouseUp();
            driver.step(2);
            return true;
        }
        // The wheel goes to the window under the mouse, so the pointer is first put in the middle
        // of the popup.
        driver.moveTo(ImVec2((clip.Min.x + clip.Max.x) * 0.5f, (clip.Min.y + clip.Max.y) * 0.5f));
        // A negative wheel scrolls down. With a visible range of 100 to 300 and the entry's middle
        // at 350, the list gets -2; with the middle at 50 it gets +2.
        driver.wheel(middle > clip.Max.y ? -2.0f : 2.0f);
        driver.step(2);
    }
    return false;
}

TEST_F(LayoutTab, IsTheBodyOfTheInspectorsLayoutTab) {
    // The fixture's own copy of the panel is switched off, and the window prefix below accepts
    // only items drawn inside the inspector.
    hosted = nullptr;
    vm.inspectorState.inspectorTabRequest = 12;
    driver.step(3);
    bool found = false;
    for (const ui_log::Item& it : ui_log::lastFrameItems())
        found |= it.window.rfind("##timeline/##inspector", 0) == 0 && it.label == "Safe areas & frame guides";
    EXPECT_TRUE(found) << driver.listItems();
}

TEST_F(LayoutTab, PresetTicksTurnTheSafeAreasOnAndAreWrittenOncePerChange) {
    // The state is set directly rather than by a click, so the steps that follow also show that
    // drawing this state does not count as an edit.
    vm.guides.showSafe = false;
    vm.guides.safeOn.clear();
    driver.step(3);
    EXPECT_FALSE(settingsWritten()) << "frames without a change write nothing";
    ASSERT_NE(itemAt(kPanel, {"Broadcast HD / UHD", "Action safe 93%"}), nullptr) << "the broadcast group is open";
    ASSERT_TRUE(pressPath({"Broadcast HD / UHD", "Action safe 93%"}));
    ASSERT_TRUE(settingsWritten());
    GuideSettings g = saved();
    EXPECT_TRUE(g.showSafe) << "ticking a preset shows the safe areas";
    EXPECT_EQ(g.safeOn, (std::vector<std::string>{"st2046_action"}));

    // With the file gone, its existence tells whether the frames after this point wrote anything.
    // The later reads also cannot be satisfied by the earlier save.
    std::filesystem::remove(videoSettingsPath());
    driver.step(3);
    EXPECT_FALSE(settingsWritten());
    ASSERT_TRUE(pressPath({"Broadcast HD / UHD", "Action safe 93%"}));
    g = saved();
    EXPECT_TRUE(g.safeOn.empty()) << "unticked";
    EXPECT_TRUE(g.showSafe) << "unticking the last preset leaves the areas shown";
    // Starting from unticked, three presses go on, off, on. The list must end with one entry, so a
    // press that appended without removing would show up as a duplicate.
    ASSERT_TRUE(pressPath({"Broadcast HD / UHD", "Action safe 93%"}));
    ASSERT_TRUE(pressPath({"Broadcast HD / UHD", "Action safe 93%"}));
    ASSERT_TRUE(pressPath({"Broadcast HD / UHD", "Action safe 93%"}));
    EXPECT_EQ(saved().safeOn, (std::vector<std::string>{"st2046_action"})) << "never twice";
    EXPECT_EQ(itemAt(kPanel, {"Legacy SD (CRT era)", "Action safe 90%"}), nullptr) << "other groups start closed";
    EXPECT_FALSE(caption_ui::hasText("(for 9:16)"));
    ASSERT_TRUE(pressPath({"Social vertical video (approximate)"}));
    EXPECT_TRUE(caption_ui::hasText("(for 9:16)")) << "social presets on a 16:9 frame";
    // 1080 by 1920 is exactly 9:16, so the hint that names the intended shape has to disappear
    // from the group that is still open.
    vm.timeline.width = 1080;
    vm.timeline.height = 1920;
    driver.step(3);
    EXPECT_FALSE(caption_ui::hasText("(for 9:16)")) << "not on a 9:16 frame";
}

TEST_F(LayoutTab, CustomSafeAreasKeepTheirNamesAndLongNamesStayWholeCharacters) {
    ASSERT_TRUE(pressPath({"Custom safe areas"}));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(pressPath({"Custom safe areas", "+ Custom safe area"}));
    GuideSettings g = saved();
    ASSERT_EQ(g.custom.size(), 3u);
    EXPECT_EQ(g.custom[2].name, "Custom 3");
    EXPECT_TRUE(g.custom[0].percent && g.custom[0].on);
    EXPECT_EQ(g.custom[0].l, 5);
    // Every row has a button labelled "x", so a label alone is ambiguous. The row index is hashed
    // into the id, and row 1 is the second area, "Custom 2".
    const ui_log::Item* remove = rowItem("Custom safe areas", 1, "x");
    ASSERT_NE(remove, nullptr) << driver.listItems();
    clickItem(remove);
    // Two areas are left after the removal, so the new one is numbered 2 + 1 = 3. Names may
    // therefore repeat, and an area cannot be identified by its name.
    ASSERT_TRUE(pressPath({"Custom safe areas", "+ Custom safe area"}));
    g = saved();
    ASSERT_EQ(g.custom.size(), 3u);
    EXPECT_EQ(g.custom[0].name, "Custom 1");
    EXPECT_EQ(g.custom[1].name, "Custom 3") << "removing renames nothing";
    EXPECT_EQ(g.custom[2].name, "Custom 3") << "the next takes the new count";

    // A name of 70 bytes of two-byte letters from the file, then edited.
    std::string longName;
    // Each letter takes two bytes, 35 * 2 = 70, which is more than the 63 bytes the edited name
    // may have. Byte 63 falls in the middle of the 32nd letter, so a plain cut there would leave
    // half a character.
    for (int i = 0; i < 35; ++i) longName += "\xc3\xa9";  // é
    vm.guides.custom[0].name = longName;
    driver.step(2);
    const ui_log::Item* name = rowItem("Custom safe areas", 0, "##name");
    ASSERT_NE(name, nullptr);
    clickItem(name);
    driver.pressKey(ImGuiKey_End);
    driver.pressKey(ImGuiKey_Backspace);
    driver.type("a");
    driver.step(2);
    driver.pressKey(ImGuiKey_Enter);
    driver.step(2);
    const std::string savedName = saved().custom.at(0).name;
    EXPECT_LE(savedName.size(), 63u);
    EXPECT_TRUE(validUtf8(savedName)) << savedName;
    // 31 whole letters are 62 bytes, Backspace removes one letter and leaves 60, and the typed "a"
    // makes 61. Hence the first 60 bytes of the long name, which are 30 letters, plus "a".
    EXPECT_EQ(savedName, longName.substr(0, 60) + "a") << "31 letters kept whole, one removed, one typed";
}

TEST_F(LayoutTab, MarginButtonsAndGuideLines) {
    ASSERT_TRUE(pressIn("Margins & guide lines"));
    vm.guides.showGuides = false;
    ASSERT_TRUE(pressIn("= 5% / 10%"));
    GuideSettings g = saved();
    EXPECT_TRUE(g.marginPct);
    EXPECT_EQ(g.mL, 5);
    EXPECT_EQ(g.mT, 10);
    ASSERT_TRUE(pressIn("+ vertical"));
    ASSERT_TRUE(pressIn("+ horizontal"));
    g = saved();
    EXPECT_TRUE(g.showGuides);
    // New lines start at the middle of the 1920 by 1080 frame: 1920 / 2 = 960 and 1080 / 2 = 540.
    EXPECT_EQ(g.guideX, (std::vector<float>{960}));
    EXPECT_EQ(g.guideY, (std::vector<float>{540}));

    // The lines are hidden again so that the next press has to turn them on itself, even though an
    // empty selection gives it no edges to add.
    vm.selection.clear();
    vm.guides.showGuides = false;
    ASSERT_TRUE(pressIn("+ at the selection's edges"));
    EXPECT_TRUE(saved().showGuides) << "nothing added, lines shown";
    EXPECT_EQ(saved().guideX.size(), 1u);
    const int id = place(layout_test::boxLayer(100, 200, 300, 400));
    vm.selection = {id};
    driver.step(2);
    ASSERT_TRUE(pressIn("+ at the selection's edges"));
    // The layer's box runs from 100 to 300 across and from 200 to 400 down. Its edges are appended
    // after the existing centre lines, so the order of the lists is part of the check.
    EXPECT_EQ(saved().guideX, (std::vector<float>{960, 100, 300}));
    EXPECT_EQ(saved().guideY, (std::vector<float>{540, 200, 400}));
    ASSERT_TRUE(pressIn("Clear"));
    EXPECT_TRUE(saved().guideX.empty() && saved().guideY.empty());
}

TEST_F(LayoutTab, AlignAndDistributeOneUndoStepEachAndRefusals) {
    vm.selection.clear();
    driver.step(2);
    const size_t before = undoSteps();
    ASSERT_TRUE(pressPath({"align", "Left"}));
    EXPECT_EQ(vm.statusText, "Select the layers to align (they must show at the playhead)");
    EXPECT_EQ(undoSteps(), before) << "a refusal takes no undo step";

    const int a = place(layout_test::boxLayer(300, 100, 400, 200, "a"));
    const int b = place(layout_test::boxLayer(700, 500, 800, 600, "b"));
    // Two layers are enough to align but one short of the three that distributing needs, so the
    // same selection serves for the refusal and for the commands that follow.
    vm.selection = {a, b};
    driver.step(2);
    ASSERT_TRUE(pressIn("H centres"));
    EXPECT_EQ(vm.statusText, "Select at least 3 layers to distribute");
    EXPECT_EQ(undoSteps(), before);

    ASSERT_TRUE(pressPath({"align", "Left"}));
    EXPECT_EQ(undoSteps(), before + 1);
    // Both layers go to the frame's left edge at 0, not to the selection's own left edge at 300.
    EXPECT_NEAR(box(a).x0, 0, 1e-3);
    EXPECT_NEAR(box(b).x0, 0, 1e-3);
    EXPECT_NEAR(box(b).y0, 500, 1e-3);
    vm.inspectorState.spaceGap = 25;
    ASSERT_TRUE(pressIn("Space V"));
    EXPECT_EQ(undoSteps(), before + 2);
    // Layer a ends at y 200, and the typed gap of 25 puts the top of b at 225.
    EXPECT_NEAR(box(b).y0, 225, 1e-3);
    ASSERT_TRUE(vm.undo());
    EXPECT_NEAR(box(b).y0, 500, 1e-3) << "one undo restores the whole command";
    EXPECT_FALSE(settingsWritten()) << "align settings and commands are not saved";
}

TEST_F(LayoutTab, TypedEdgeDistancesMoveTheSelectionAsOneBlock) {
    const int a = place(layout_test::boxLayer(300, 100, 400, 200, "a"));
    const int b = place(layout_test::boxLayer(700, 500, 800, 600, "b"));
    vm.selection = {a, b};
    driver.step(2);
    EXPECT_TRUE(caption_ui::hasText("Selection of 2 layers"));
    // The size is that of the box around both layers: 800 - 300 = 500 wide and 600 - 100 = 500
    // high.
    EXPECT_TRUE(caption_ui::hasText("Width 500  Height 500 px"));
    const size_t before = undoSteps();
    const ImGuiID base = ImHashStr("Left, top", 0, ImHashStr(kPanel));
    const ui_log::Item* left = nullptr;
    int n = 0;
    // The two fields share the label "Left, top" and differ only by a pushed integer, so the id is
    // the label's hash with index n added. Index 0 is the left field.
    for (const ui_log::Item& it : ui_log::lastFrameItems())
        if (it.window == kPanel && it.id == ImHashData(&n, sizeof n, base)) left = &it;
    ASSERT_NE(left, nullptr) << driver.listItems();
    ASSERT_TRUE(typeAt(left, "0"));
    EXPECT_NEAR(box(a).x0, 0, 1e-3);
    EXPECT_NEAR(box(a).y0, 100, 1e-3) << "only the left value was typed";
    // The block's left edge goes from 300 to 0, a shift of -300, which takes b from 700 to 400.
    EXPECT_NEAR(box(b).x0, 400, 1e-3) << "moved with the block";
    EXPECT_EQ(undoSteps(), before + 1);
    ASSERT_TRUE(vm.undo());
    EXPECT_NEAR(box(a).x0, 300, 1e-3);
    EXPECT_NEAR(box(b).x0, 700, 1e-3);

    // In percent of the frame: the right edge typed 50 % from the right.
    vm.guides.distPct = true;
    driver.step(2);
    const ImGuiID rbBase = ImHashStr("Right, bottom", 0, ImHashStr(kPanel));
    const ui_log::Item* right = nullptr;
    for (const ui_log::Item& it : ui_log::lastFrameItems())
        if (it.window == kPanel && it.id == ImHashData(&n, sizeof n, rbBase)) right = &it;
    ASSERT_NE(right, nullptr);
    ASSERT_TRUE(typeAt(right, "50"));
    // Half of the 1920 wide frame is 960, so the block's right edge moves from 800 to 960. The
    // same shift of 160 takes a from 300 to 460.
    EXPECT_NEAR(box(b).x1, 960, 1e-2);
    EXPECT_NEAR(box(a).x0, 460, 1e-2) << "the block keeps its shape";
}

TEST_F(LayoutTab, MagnetTextEdgesCompositionGuidesAndDistanceSettings) {
    ASSERT_TRUE(pressIn("Snap while dragging"));
    EXPECT_FALSE(saved().snap);
    ASSERT_TRUE(pressIn("Thirds"));
    ASSERT_TRUE(pressIn("Equal spacing"));
    GuideSettings g = saved();
    EXPECT_TRUE(g.snapThirds);
    EXPECT_FALSE(g.snapSpacing);
    EXPECT_TRUE(g.snapLayers);

    ASSERT_TRUE(pressIn("Text edges (what counts as the edge of text)"));
    ASSERT_TRUE(pressIn("Ink box"));
    g = saved();
    EXPECT_EQ(std::vector<int>({g.textH, g.textTop, g.textBottom}), std::vector<int>({2, 5, 4}));
    ASSERT_TRUE(pressIn("Text box"));
    g = saved();
    EXPECT_EQ(std::vector<int>({g.textH, g.textTop, g.textBottom}), std::vector<int>({0, 0, 0}));
    ASSERT_TRUE(pick(kPanel, "Top", "x-height"));
    EXPECT_EQ(saved().textTop, 4);

    // The five guide boxes share one line, wider than the test's window.
    hosted = [this] {
        ImGui::SetWindowFontScale(0.7f);
        vm.drawGuidesPanel();
    };
    driver.step(2);
    ASSERT_TRUE(pressPath({"Composition guides"}));
    EXPECT_EQ(itemAt(kPanel, {"Composition guides", "##div"}), nullptr) << "no grid, no slider";
    ASSERT_TRUE(pressPath({"Composition guides", "Grid"}));
    ASSERT_TRUE(pressPath({"Composition guides", "Diagonals"}));
    // The ticked guides are stored as bits of one number, so the second tick must add its bit and
    // keep the first, giving 24.
    EXPECT_EQ(saved().compGuides, 16 | 8);
    const ui_log::Item* div = reachAt(kPanel, {"Composition guides", "##div"});
    ASSERT_NE(div, nullptr);
    ASSERT_TRUE(typeAt(div, "60"));
    EXPECT_EQ(saved().gridDiv, 32) << "the slider stops at 32";

    ASSERT_TRUE(pressIn("%##dp"));
    EXPECT_TRUE(saved().distPct);
    ASSERT_TRUE(pick(kPanel, "Measured from", "Safe area"));
    EXPECT_EQ(saved().distRef, 2);
    driver.step(2);
    EXPECT_TRUE(caption_ui::hasText("Broadcast HD / UHD: Title / graphics safe 90%")) << ui_log::lastFrameText();
    ASSERT_TRUE(pick(kPanel, "##dsafe", "Action safe 93%"));
    EXPECT_EQ(saved().distSafe, "st2046_action");
    vm.guides.custom.resize(1);
    // A custom area is referred to by its index, as in "custom:0", and its name is looked up for
    // display.
    vm.guides.custom[0].name = "Lower band";
    vm.guides.distSafe = "custom:0";
    driver.step(2);
    EXPECT_TRUE(caption_ui::hasText("Lower band"));
    // Only one custom area exists, so index 4 points past the list. The preview must then fall
    // back to a prompt.
    vm.guides.distSafe = "custom:4";
    driver.step(2);
    EXPECT_TRUE(caption_ui::hasText("(choose)")) << "a removed custom area";
}


TEST_F(LayoutTab, TheSafeAreaListGroupsThePresetsAndListsTheCustomAreasLast) {
    vm.guides.custom.resize(2);
    vm.guides.custom[0].name = "Band";
    vm.guides.custom[1].name = "Lower";
    ASSERT_TRUE(pick(kPanel, "Measured from", "Safe area"));
    ASSERT_TRUE(press(kPanel, "##dsafe"));
    const std::string& text = ui_log::lastFrameText();
    // The group separators in the table's order, then "Custom" and its entries.
    size_t at = 0;
    for (const char* line : {"--- Broadcast HD / UHD", "Action safe 93%", "--- Legacy SD (CRT era)",
                             "--- Cinema / frame lines", "2.39:1 (scope)", "--- Social vertical video (approximate)",
                             "TikTok", "--- Custom", "Band", "Lower"}) {
        // Each search starts where the previous line was found, so the loop checks the order as
        // well as the presence of the lines.
        const size_t found = text.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << text;
        at = found;
    }
    // Dear ImGui shows only the text before "##", while the log keeps the whole label. The suffix
    // carries the index 1, which is also what gets saved.
    ASSERT_TRUE(chooseIn(driver, "Lower##cs1")) << driver.listItems();
    EXPECT_EQ(saved().distSafe, "custom:1");
    EXPECT_TRUE(caption_ui::hasText("Lower"));
    ASSERT_TRUE(press(kPanel, "##dsafe"));
    ASSERT_TRUE(chooseIn(driver, "All apps (common safe zone)"));
    // A preset is saved by its own id, while a custom area is saved by its index.
    EXPECT_EQ(saved().distSafe, "social_all");
    EXPECT_TRUE(caption_ui::hasText("Social vertical video (approximate): All apps (common safe zone)"))
        << "the preview names the group";
}

}  // namespace
