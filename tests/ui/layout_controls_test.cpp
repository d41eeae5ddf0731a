// Every control of the Layout tab on the real App: each switch edits its
// field of "video_settings.json" once and a frame after it writes nothing;
// the drag fields of margins, custom areas and guide lines with their ranges;
// every align button against every reference of "Align to" and every
// distribute and space button, one undo step each and none for a refusal;
// a dragged edge distance as one undo step; and the tooltips.
#include <filesystem>
#include <string>
#include <vector>

#include "tests/gfx_ui/layout_fixture.h"
#include "tests/ui/layout_tab_fixture.h"

namespace {

using layout_ui::kPanel;

// Drives the settings panel by simulated mouse and keyboard and checks the outcome in three
// places: the settings read back through saved(), the layer boxes with their undo count, and the
// text on screen. The helpers find an item by its id path, act at its centre and step frames so
// that the panel reacts before anything is read. Settings tests expect a file write and no undo
// step; layer tests expect one undo step for a gesture. Within a test the state carries over from
// step to step, so the order of presses matters.
class LayoutControls : public layout_ui::LayoutTab {
protected:
    // An ASSERT needs a function returning void, and its failure leaves this helper alone: the
    // calling test goes on with its next statement.
    void openSection(const char* header) { ASSERT_TRUE(pressIn(header)); }
    // Ctrl+click on a field found by its id path, the value typed and Enter.
    bool typeIds(const std::vector<IdPart>& path, const std::string& value) { return typeAt(itemByIds(path), value); }
    // itemByIds, with the panel scrolled until the item is in view.
    const ui_log::Item* reachIds(const std::vector<IdPart>& path) {
        // The item is looked up anew in each round, because the scroll of the round before has
        // moved it. Null means that the path matches nothing or that the item is still out of view
        // after eight scrolls.
        for (int i = 0; i < 8; ++i) {
            const ui_log::Item* it = itemByIds(path);
            if (!it) return nullptr;
            ImGuiWindow* holder = ImGui::FindWindowByName(kPanel);
            const float top = holder->InnerClipRect.Min.y, bottom = holder->InnerClipRect.Max.y;
            const float middle = (it->y0 + it->y1) * 0.5f;
            // The middle is where callers put the pointer, so it must lie at least 4 px inside the
            // visible part of the panel.
            if (middle >= top + 4 && middle <= bottom - 4) return it;
            scrollWindow = kPanel;
            // The distance from the middle of the view to the item's top, positive for an item
            // below it. With a view from 100 to 500 and an item at 700 it is 400, which brings the
            // item to about the middle.
            scrollBy = it->y0 - (top + bottom) * 0.5f;
            driver.step(3);
        }
        return nullptr;
    }
    // Presses on the field's centre and drags it sideways by dx screen pixels.
    bool dragIds(const std::vector<IdPart>& path, float dx) {
        const ui_log::Item* it = itemByIds(path);
        if (!it) return false;
        // The start point is copied before any frame runs, so the rest of the drag needs nothing
        // more from the logged item.
        const ImVec2 from((it->x0 + it->x1) * 0.5f, (it->y0 + it->y1) * 0.5f);
        driver.moveTo(from);
        driver.step();
        driver.mouseDown();
        driver.step();
        // Ten frames with the button held make one gesture of many small changes: dx = 40 moves
        // the pointer 4 px a frame. The height stays the same, so the pointer does not leave the
        // field upwards or downwards.
        for (int i = 1; i <= 10; ++i) {
            driver.moveTo(ImVec2(from.x + dx * static_cast<float>(i) / 10, from.y));
            driver.step();
        }
        // The frames after the release let the field finish its edit before the caller reads the
        // settings or the undo count.
        driver.mouseUp();
        driver.step(2);
        return true;
    }
};

// Walks one table of labels and fields. The switches are not set back, so later rows run with the
// earlier ones flipped.
TEST_F(LayoutControls, EverySwitchEditsItsFieldOnceAndAFrameWithoutAChangeWritesNothing) {
    openSection("Margins & guide lines");
    struct Switch {
        const char* label;
        // A pointer to member lets the same row read its field from the live settings and from the
        // saved ones.
        bool GuideSettings::*field;
    };
    // ImGui does not draw what follows "##" in a label but keeps it in the id, so the last row is
    // a box shown as "%".
    const Switch switches[] = {
        {"Show in the viewer", &GuideSettings::showSafe},
        {"Labels", &GuideSettings::labels},
        {"Shade outside", &GuideSettings::shade},
        {"Show margins", &GuideSettings::showMargins},
        {"In % of the frame", &GuideSettings::marginPct},
        {"Show guide lines", &GuideSettings::showGuides},
        {"Snap while dragging", &GuideSettings::snap},
        {"Frame edges", &GuideSettings::snapFrame},
        {"Centre", &GuideSettings::snapCentre},
        {"Thirds", &GuideSettings::snapThirds},
        {"Safe areas (shown)", &GuideSettings::snapSafe},
        {"Margins", &GuideSettings::snapMargins},
        {"Guides", &GuideSettings::snapGuides},
        {"Other layers (edges, centres)", &GuideSettings::snapLayers},
        {"Equal spacing", &GuideSettings::snapSpacing},
        {"%##dp", &GuideSettings::distPct},
    };
    for (const Switch& s : switches) {
        SCOPED_TRACE(s.label);
        // The starting state is read, not assumed: the row expects a flip, whatever the default of
        // the switch is.
        const bool before = vm.guides.*s.field;
        // The file of an earlier write has to go first, or it would pass for the one this press
        // must write.
        std::filesystem::remove(videoSettingsPath());
        ASSERT_TRUE(pressIn(s.label));
        ASSERT_TRUE(settingsWritten());
        // The other fields are compared with the live settings, since fixed defaults would no
        // longer fit after the first flips.
        const GuideSettings g = saved();
        EXPECT_EQ(g.*s.field, !before);
        // Every other switch as it was.
        for (const Switch& other : switches)
            if (other.field != s.field) EXPECT_EQ(g.*other.field, vm.guides.*other.field) << other.label;
        // Removed a second time, so that a file found after three idle frames could only come from
        // a write without a change.
        std::filesystem::remove(videoSettingsPath());
        driver.step(3);
        EXPECT_FALSE(settingsWritten()) << "no change, no write";
    }
    EXPECT_EQ(undoSteps(), 0u) << "settings are not part of the timeline's history";
}

// Typed values check the plain path, and drags check the limits, starting near a limit so that the
// pointer's travel is long enough to pass it.
TEST_F(LayoutControls, MarginCustomAreaAndGuideFieldsWithTheirRanges) {
    // Margins typed in pixels, then in percent of the frame.
    openSection("Margins & guide lines");
    // The numbers typed next are meant as pixels, so the test stops here if percent is already on.
    ASSERT_FALSE(vm.guides.marginPct);
    // The last part of the path is the field within the row, in the order of its label: 0 left, 1
    // top, 2 right, 3 bottom.
    ASSERT_TRUE(typeIds({"L T R B##marg", 0}, "120"));
    ASSERT_TRUE(typeIds({"L T R B##marg", 3}, "30"));
    GuideSettings g = saved();
    // Top and right were not typed in and keep 54 and 96, which are 5 % of 1080 and of 1920.
    EXPECT_EQ(std::vector<float>({g.mL, g.mT, g.mR, g.mB}), std::vector<float>({120, 54, 96, 30}));
    EXPECT_EQ(g.marginRect(1920, 1080).x0, 120);
    ASSERT_TRUE(pressIn("In % of the frame"));
    ASSERT_TRUE(typeIds({"L T R B##marg", 1}, "12.5"));
    g = saved();
    EXPECT_TRUE(g.marginPct);
    EXPECT_EQ(g.mT, 12.5f);
    EXPECT_EQ(g.marginRect(1920, 1080).y0, 135) << "12.5 % of 1080";
    ASSERT_TRUE(typeIds({"L T R B##marg", 1}, "45"));
    // Two opposite margins at 49 still leave 2 % of the frame between them, so the limit keeps the
    // margin rectangle from turning inside out.
    ASSERT_TRUE(dragIds({"L T R B##marg", 1}, 150));
    EXPECT_EQ(saved().mT, 49) << "percent margins stop at 49";
    // The button replaces all four numbers at once, the 49 of the drag included.
    ASSERT_TRUE(pressIn("= title safe"));
    g = saved();
    EXPECT_EQ(std::vector<float>({g.mL, g.mT, g.mR, g.mB}), std::vector<float>({5, 5, 5, 5}));

    // A custom area's insets: percent ones stop at 49, pixel ones go on.
    ASSERT_TRUE(pressPath({"Custom safe areas"}));
    ASSERT_TRUE(pressPath({"Custom safe areas", "+ Custom safe area"}));
    // Two indices appear in this path: the first is the area in the list, the last is the field
    // within its row.
    ASSERT_TRUE(typeIds({"Custom safe areas", 0, "L T R B", 0}, "45"));
    EXPECT_EQ(saved().custom.at(0).l, 45);
    ASSERT_TRUE(dragIds({"Custom safe areas", 0, "L T R B", 0}, 200));
    EXPECT_EQ(saved().custom.at(0).l, 49);
    ASSERT_TRUE(dragIds({"Custom safe areas", 0, "L T R B", 2}, -200));
    EXPECT_EQ(saved().custom.at(0).r, 0) << "and never below 0";
    // From here the same fields count in pixels and the percent limit no longer holds.
    clickItem(itemByIds({"Custom safe areas", 0, "%"}));
    ASSERT_FALSE(saved().custom.at(0).percent);
    ASSERT_TRUE(dragIds({"Custom safe areas", 0, "L T R B", 0}, 100));
    EXPECT_GT(saved().custom.at(0).l, 100) << "pixels reach beyond 49";
    ASSERT_TRUE(typeIds({"Custom safe areas", 0, "L T R B", 3}, "300"));
    // The bottom inset counts from the lower edge: 1080 - 300 = 780.
    EXPECT_EQ(saved().custom.at(0).rect(1920, 1080).y1, 780);
    ASSERT_TRUE(pressPath({"Custom safe areas"}));  // closed again

    // Guide lines two to a line, each field and its "x" beside it.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(pressIn("+ vertical"));
    // The three positions come from the same frame, with no step in between, so they can be
    // compared with each other.
    const ui_log::Item* first = itemByIds({0, "gx", "##g"});
    const ui_log::Item* second = itemByIds({1, "gx", "##g"});
    const ui_log::Item* third = itemByIds({2, "gx", "##g"});
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(first->y0, second->y0) << "two to a line";
    EXPECT_GT(third->y0, first->y0);
    const ui_log::Item* x0 = itemByIds({0, "gx", "x"});
    ASSERT_NE(x0, nullptr);
    // The remove button must sit between its own field and the next one, overlapping neither.
    EXPECT_GE(x0->x0, first->x1);
    EXPECT_LE(x0->x1, second->x0);
    ASSERT_TRUE(typeIds({2, "gx", "##g"}, "-100"));
    // New vertical guides start at half the width, 960, and equal positions are kept side by side.
    // Typing into index 2 leaves the two others alone.
    EXPECT_EQ(saved().guideX, (std::vector<float>{960, 960, -100})) << "a guide may lie outside the frame";
    ASSERT_TRUE(pressIn("+ horizontal"));
    ASSERT_TRUE(typeIds({0, "gy", "##g"}, "200"));
    EXPECT_EQ(saved().guideY, (std::vector<float>{200}));
}

// Sets the layers back before each press, so that a result depends on one button and one reference
// and not on the press before.
TEST_F(LayoutControls, EveryAlignButtonAgainstEveryReferenceOneUndoStepEach) {
    // Four different margins tell the sides apart: they give the rectangle 100, 50, 1920 - 200 =
    // 1720 and 1080 - 150 = 930.
    vm.guides.mL = 100, vm.guides.mT = 50, vm.guides.mR = 200, vm.guides.mB = 150;  // pixels
    const int a = place(layout_test::boxLayer(300, 100, 400, 200, "a"));
    const int b = place(layout_test::boxLayer(700, 500, 900, 600, "b"));
    // The positions are box centres: a spans 300 to 400 and 100 to 200, so its centre is (350,
    // 150).
    const auto reset = [&] {
        vm.timeline.findClip(a)->gfx.write().xf.posX.v = 350;
        vm.timeline.findClip(a)->gfx.write().xf.posY.v = 150;
        vm.timeline.findClip(b)->gfx.write().xf.posX.v = 800;
        vm.timeline.findClip(b)->gfx.write().xf.posY.v = 550;
    };
    // The order counts: a comes first and is therefore the key object of the last reference.
    vm.selection = {a, b};
    driver.step(2);
    // The reference of each "Align to" entry, for a first selected and b.
    struct Reference {
        const char* entry;
        CanvasRect r;
        // True when a is itself the reference and must not move at all.
        bool keyStays;
    };
    // 93 % leaves 7 % of the size, half of it on each side: 1920 x 0.035 = 67.2 and 1080 x 0.035 =
    // 37.8.
    const CanvasRect action{67.2f, 37.8f, 1852.8f, 1042.2f};
    const Reference references[] = {
        {"Frame", {0, 0, 1920, 1080}, false},
        {"Margins", {100, 50, 1720, 930}, false},
        {"Safe area", action, false},
        {"Selection", {300, 100, 900, 600}, false},
        {"Key object (first selected)", {300, 100, 400, 200}, true},
    };
    // The index is the mode used below: 0 to 2 act on x, 3 to 5 on y. The arrays want and got
    // follow the same order.
    const char* const buttons[6] = {"Left", "Centre", "Right", "Top", "Middle", "Bottom"};
    for (const Reference& ref : references) {
        SCOPED_TRACE(ref.entry);
        ASSERT_TRUE(pick(kPanel, "Align to", ref.entry));
        if (std::string(ref.entry) == "Safe area") ASSERT_TRUE(pick(kPanel, "##asafe", "Action safe 93%"));
        for (int mode = 0; mode < 6; ++mode) {
            SCOPED_TRACE(buttons[mode]);
            reset();
            driver.step();
            const CanvasRect a0 = box(a), b0 = box(b);
            // Counted after the reset, so that the difference belongs to the button alone.
            const size_t steps = undoSteps();
            ASSERT_TRUE(pressPath({"align", buttons[mode]}));
            EXPECT_EQ(undoSteps(), steps + 1);
            const CanvasRect& R = ref.r;
            for (const int id : {a, b}) {
                const CanvasRect before = id == a ? a0 : b0;
                const CanvasRect now = box(id);
                if (id == a && ref.keyStays) {
                    EXPECT_NEAR(now.x0, before.x0, 1e-3);
                    EXPECT_NEAR(now.y0, before.y0, 1e-3);
                    continue;
                }
                // For "Selection" and "Centre" the target is (300 + 900) / 2 = 600, so a ends at
                // 550 to 650 and b at 500 to 700.
                const float want[6] = {R.x0, (R.x0 + R.x1) / 2, R.x1, R.y0, (R.y0 + R.y1) / 2, R.y1};
                const float got[6] = {now.x0, (now.x0 + now.x1) / 2, now.x1, now.y0, (now.y0 + now.y1) / 2, now.y1};
                EXPECT_NEAR(got[mode], want[mode], 1e-2) << "layer " << (id == a ? "a" : "b");
                // The other axis stays.
                if (mode < 3)
                    EXPECT_NEAR(now.y0, before.y0, 1e-3);
                else
                    EXPECT_NEAR(now.x0, before.x0, 1e-3);
            }
        }
    }
    // The last entry picked, counted from 0.
    EXPECT_EQ(vm.inspectorState.alignTo, 4);
    EXPECT_FALSE(settingsWritten()) << "the align target is not saved";
}

// The refusals come first, on layers not yet moved. After that each button starts from what the
// one before left behind.
TEST_F(LayoutControls, DistributeAndSpaceButtonsWithTheGapFieldAndRefusals) {
    const int a = place(layout_test::boxLayer(0, 0, 100, 100, "a"));
    const int b = place(layout_test::boxLayer(150, 300, 350, 400, "b"));
    const int c = place(layout_test::boxLayer(800, 800, 900, 1000, "c"));
    vm.selection = {c, a};
    driver.step(2);
    size_t steps = undoSteps();
    for (const char* button : {"H centres", "V centres", "H gaps", "V gaps"}) {
        ASSERT_TRUE(pressIn(button));
        EXPECT_EQ(vm.statusText, "Select at least 3 layers to distribute") << button;
        EXPECT_EQ(undoSteps(), steps) << button;
    }
    // Spacing needs two layers where distributing needs three, so a single one is selected to be
    // refused.
    vm.selection = {c};
    driver.step();
    ASSERT_TRUE(pressIn("Space H"));
    EXPECT_EQ(vm.statusText, "Select at least 2 layers");
    EXPECT_EQ(undoSteps(), steps);

    // The rightmost layer is selected first and the middle one last: the results below hold only
    // if the layers are ordered by position and not by selection.
    vm.selection = {c, a, b};
    driver.step(2);
    struct Move {
        const char* button;
        float bStart, cStart;  // b's and c's box start on the button's axis after it
        bool onX;
    };
    // For "H gaps" the layers span 0 to 900 and their widths add up to 400. The 500 left make two
    // gaps of 250, so b starts at 100 + 250 = 350.
    const Move moves[] = {
        {"H centres", 350, 800, true},   // centres 50 .. 850: b's at 450
        {"V centres", 425, 800, false},  // centres 50 .. 900: b's at 475
        {"H gaps", 350, 800, true},      // 800 of room, 400 of boxes: gaps 150 (b was already there)
        {"V gaps", 400, 800, false},     // 1000 of room, 400 of boxes: gaps 300
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.button);
        steps = undoSteps();
        ASSERT_TRUE(pressIn(m.button));
        // The step is counted for "H gaps" too, although b already stands at 350 there and nothing
        // moves.
        EXPECT_EQ(undoSteps(), steps + 1);
        const CanvasRect B = box(b), C = box(c);
        EXPECT_NEAR(m.onX ? B.x0 : B.y0, m.bStart, 1e-2);
        EXPECT_NEAR(m.onX ? C.x0 : C.y0, m.cStart, 1e-2) << "the outer two stay";
        EXPECT_NEAR(box(a).x0, 0, 1e-3);
    }

    // Spacing with a typed gap, negative too, left to right by centre.
    const ui_log::Item* gap = itemByIds({"##gap"});
    ASSERT_TRUE(typeAt(gap, "-20"));
    EXPECT_EQ(vm.inspectorState.spaceGap, -20);
    steps = undoSteps();
    ASSERT_TRUE(pressIn("Space H"));
    EXPECT_EQ(undoSteps(), steps + 1);
    // The first layer stays at 0 to 100 and each next one starts at the end of the last plus the
    // gap: 100 - 20 = 80, then 280 - 20 = 260.
    EXPECT_NEAR(box(b).x0, 80, 1e-2);
    EXPECT_NEAR(box(c).x0, 260, 1e-2);
    ASSERT_TRUE(typeAt(itemByIds({"##gap"}), "10"));
    ASSERT_TRUE(pressIn("Space V"));
    // The same chain downwards with a gap of 10: 100 + 10 = 110, then 210 + 10 = 220.
    EXPECT_NEAR(box(b).y0, 110, 1e-2);
    EXPECT_NEAR(box(c).y0, 220, 1e-2);
    // Two steps for two presses: typing the gap in between adds none.
    EXPECT_EQ(undoSteps(), steps + 2);
    ASSERT_TRUE(vm.undo());
    // 400 is where "V gaps" had put b; "Space H" did not touch its height.
    EXPECT_NEAR(box(b).y0, 400, 1e-2) << "one undo takes the whole spacing back";
}

TEST_F(LayoutControls, ADraggedEdgeDistanceIsOneUndoStep) {
    const int a = place(layout_test::boxLayer(300, 100, 400, 200, "a"));
    vm.selection = {a};
    driver.step(2);
    EXPECT_TRUE(caption_ui::hasText("Width 100  Height 100 px"));
    const size_t steps = undoSteps();
    // At 0.5 px for each screen pixel the drag is worth about 20 canvas px; the check below asks
    // for more than 5 and fixes no exact distance.
    ASSERT_TRUE(dragIds({"Left, top", 0}, 40));
    const float moved = box(a).x0 - 300;
    EXPECT_GT(moved, 5) << "0.5 px a screen pixel";
    EXPECT_NEAR(box(a).y0, 100, 1e-3);
    EXPECT_EQ(undoSteps(), steps + 1) << "the whole drag";
    ASSERT_TRUE(dragIds({"Right, bottom", 1}, 40));
    EXPECT_LT(box(a).y0, 100) << "a larger bottom distance moves the layer up";
    EXPECT_EQ(undoSteps(), steps + 2);
    // Two undos must bring both axes back. They could not if the frames of a drag were recorded
    // one by one.
    ASSERT_TRUE(vm.undo());
    ASSERT_TRUE(vm.undo());
    EXPECT_NEAR(box(a).x0, 300, 1e-3);
    EXPECT_NEAR(box(a).y0, 100, 1e-3);
}

TEST_F(LayoutControls, Tooltips) {
    // A closed section draws no items, so both are opened before the table looks for theirs.
    openSection("Margins & guide lines");
    openSection("Text edges (what counts as the edge of text)");
    const int a = place(layout_test::boxLayer(300, 100, 400, 200, "a"));
    vm.selection = {a};
    driver.step(2);
    struct Tip {
        std::vector<IdPart> path;
        const char* text;
    };
    // Some names occur twice: "Top" alone is the text-edge list, while "align" before it leads to
    // the align button.
    const Tip tips[] = {
        {{"Broadcast HD / UHD", "Action safe 93%"}, "SMPTE ST 2046-1 / EBU R 95: 93% of the width and height, centred"},
        {{"L T R B##marg", 0}, "Margins from the left, top, right and bottom edges."},
        {{"##snappx"}, "How close (in screen pixels) an edge must come to catch."},
        {{"Equal spacing"}, "Equal spacing: snaps to the gaps that already exist between layers"},
        {{"Left / right"}, "Glyph ink: where the letters' outlines start and end"},
        {{"Top"}, "Cap height: the top of capital letters"},
        {{"Bottom"}, "Baseline: where the letters sit"},
        {{"%##dp"}, "Show distances in percent of the width / height"},
        {{"Left, top", 0}, "Distance of the left edge and of the top edge from the reference"},
        {{"Right, bottom", 0}, "Distance of the right edge and of the bottom edge from the reference"},
        {{"align", "Left"}, "Align left edges"},
        {{"align", "Centre"}, "Align horizontal centres"},
        {{"align", "Right"}, "Align right edges"},
        {{"align", "Top"}, "Align top edges"},
        {{"align", "Middle"}, "Align vertical centres"},
        {{"align", "Bottom"}, "Align bottom edges"},
        {{"H centres"}, "Equal steps between horizontal centres"},
        {{"V centres"}, "Equal steps between vertical centres"},
        {{"H gaps"}, "Equal horizontal gaps between the layers"},
        {{"V gaps"}, "Equal vertical gaps between the layers"},
        {{"Space H"}, "Exactly this gap between the layers, left to right"},
        {{"Space V"}, "Exactly this gap between the layers, top to bottom"},
    };
    for (const Tip& t : tips) {
        SCOPED_TRACE(t.text);
        // A tooltip needs the pointer on a visible item, so the panel is scrolled to each one
        // first.
        const ui_log::Item* it = reachIds(t.path);
        ASSERT_NE(it, nullptr);
        driver.moveTo(ImVec2((it->x0 + it->x1) * 0.5f, (it->y0 + it->y1) * 0.5f));
        // Some frames pass with the pointer at rest, so that the hover is noticed and the tooltip
        // drawn before its text is looked for.
        driver.step(3);
        EXPECT_TRUE(caption_ui::hasText(t.text));
    }
    ASSERT_TRUE(pressPath({"Social: interface"}));
    const ui_log::Item* social = reachAt(kPanel, {"Social: interface", "Draw the app interface (buttons, caption, tabs)"});
    ASSERT_NE(social, nullptr);
    driver.moveTo(ImVec2((social->x0 + social->x1) * 0.5f, (social->y0 + social->y1) * 0.5f));
    driver.step(3);
    EXPECT_TRUE(caption_ui::hasText("A schematic of where the like / comment / share buttons"));
}

}  // namespace
