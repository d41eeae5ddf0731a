// What the Layout tab's settings draw over the real App's viewer, read back
// from the viewer window's draw list in the frame after each change made in
// the panel: safe areas with their labels, shades and line opacity, the
// social zones and their interface sketch, custom areas, composition guides,
// margins in percent and pixels, guide lines, and the four edge distances of
// the selected layer from each reference.
#include <cmath>
#include <string>
#include <vector>

#include "gfx_ui/layout/guide_presets.h"
#include "tests/gfx_ui/draw_list_reader.h"
#include "tests/gfx_ui/layout_fixture.h"
#include "tests/ui/layout_tab_fixture.h"

using namespace draw_test;

namespace {

using layout_ui::kPanel;

// Changes settings in the panel and checks the shapes that the viewer window then holds, matched
// by screen position and exact colour. Canvas coordinates go through at() to the screen, and the
// small helpers look for outlines, full-height or full-width lines, fills and labels there. The
// alpha of a colour includes the line or shade opacity, so a wrong opacity fails like a wrong
// position. A count of 0 for a colour shows that something is gone. Tests tick things on and off
// in sequence, and each check relies on the ticks before it.
class LayoutOverlay : public layout_ui::LayoutTab {
protected:
    // The base SetUp runs first, since the lines after it already use the app's settings and
    // driver.
    void SetUp() override {
        LayoutTab::SetUp();
        // Lines read back as one quad a segment.
        ImGuiStyle& style = ImGui::GetStyle();
        style.AntiAliasedLines = style.AntiAliasedLinesUseTex = style.AntiAliasedFill = false;
        // With no area ticked and the master switch on, the safe areas found later are those a
        // test ticks itself.
        vm.guides.safeOn.clear();
        vm.guides.showSafe = true;
        driver.step(2);
    }
    // The viewer window's draw list of the last frame.
    const ImDrawList& viewer() const {
        // Asked for again at each check, so that the shapes read are those of the latest frame.
        const ImGuiWindow* w = ImGui::FindWindowByName("Preview");
        EXPECT_NE(w, nullptr);
        return *w->DrawList;
    }
    // Canvas pixels to the screen through the viewer's picture and view.
    ImVec2 at(float x, float y) const {
        // The canvas position becomes a fraction of the frame, then of the visible view, then a
        // point in the picture. In a view from 0.25 to 0.75 of the width, x = 480 of 1920 is 0.25
        // and lands on the picture's left edge.
        const PreviewState& p = app.previewState;
        const float W = static_cast<float>(vm.timeline.width), H = static_cast<float>(vm.timeline.height);
        return ImVec2((x / W - p.viewX0) / (p.viewX1 - p.viewX0) * p.picW + p.picX,
                      (y / H - p.viewY0) / (p.viewY1 - p.viewY0) * p.picH + p.picY);
    }
    // The four solid edges of a canvas rectangle, each drawn once.
    bool outlined(const CanvasRect& r, ImU32 colour) const {
        // The corners run clockwise from the top left, and the modulo joins the last to the first.
        // A count other than 1 fails, so a missing edge and one drawn twice are both caught.
        const ImVec2 c[4] = {at(r.x0, r.y0), at(r.x1, r.y0), at(r.x1, r.y1), at(r.x0, r.y1)};
        for (int i = 0; i < 4; ++i)
            if (countLines(viewer(), c[i], c[(i + 1) % 4], colour) != 1) return false;
        return true;
    }
    int verticalLines(float x, ImU32 colour) const {
        // The line is looked for from the top of the frame to its bottom, so x alone is enough to
        // name it.
        return countLines(viewer(), at(x, 0), at(x, static_cast<float>(vm.timeline.height)), colour);
    }
    int horizontalLines(float y, ImU32 colour) const {
        return countLines(viewer(), at(0, y), at(static_cast<float>(vm.timeline.width), y), colour);
    }
    ImVec2 plus(ImVec2 p, float dx, float dy) const { return ImVec2(p.x + dx, p.y + dy); }
    CanvasRect presetRect(const char* id) const {
        // The id must be that of an existing preset, as the result is dereferenced at once. The
        // size is read at each call, so the rectangle follows a test that changes the frame.
        return guidePresetRect(*findGuidePreset(id), static_cast<float>(vm.timeline.width),
                               static_cast<float>(vm.timeline.height));
    }
};

// Ticks two areas, then changes shade, labels, line opacity and the master switch in turn, with
// the areas left on throughout.
TEST_F(LayoutOverlay, SafeAreasLabelsShadesAndOpacityFollowThePanel) {
    ASSERT_EQ(vm.timeline.width, 1920);
    const CanvasRect action = presetRect("st2046_action");
    const ImU32 yellow = IM_COL32(255, 216, 64, 217);  // round(255 x 0.85)
    EXPECT_FALSE(outlined(action, yellow));
    ASSERT_TRUE(pressPath({"Broadcast HD / UHD", "Action safe 93%"}));
    EXPECT_TRUE(outlined(action, yellow)) << "ticked, drawn in the next frame";
    // Kept for the second look at this place, after the labels are switched off.
    const ImVec2 corner = at(action.x0, action.y0);
    EXPECT_TRUE(hasText(viewer(), plus(corner, 4, 3), yellow, "Action safe 93%"));

    // The 4:3 area shades the side bands and labels itself on the second row.
    const ImU32 shade = IM_COL32(0, 0, 0, 114);  // trunc(255 x 0.45)
    // A 4:3 area of full height is 1080 x 4 / 3 = 1440 wide, which leaves (1920 - 1440) / 2 = 240
    // on each side: the bands end at 240 and start again at 1680.
    EXPECT_FALSE(hasFill(viewer(), at(0, 0), at(240, 1080), shade));
    ASSERT_TRUE(pressPath({"Broadcast HD / UHD", "4:3 centre-cut area"}));
    EXPECT_TRUE(hasFill(viewer(), at(0, 0), at(240, 1080), shade));
    EXPECT_TRUE(hasFill(viewer(), at(1680, 0), at(1920, 1080), shade));
    const ImU32 orange = IM_COL32(255, 144, 48, 217);
    // The usual offset of 4 and 3 from the corner, and 17 px more for the second row.
    EXPECT_TRUE(hasText(viewer(), plus(at(240, 0), 4, 3 + 17), orange, "4:3 centre-cut area"));
    // A dashed edge is no single line, so its first dash stands for it here.
    EXPECT_EQ(countLines(viewer(), at(240, 0), plus(at(240, 0), 6, 0), orange), 1) << "dashed, 6 px dashes";

    // At full opacity the shade becomes plain black, and its disappearance is then checked with
    // that same colour.
    ASSERT_TRUE(typeAt(reach(kPanel, "Shade"), "1"));
    EXPECT_TRUE(hasFill(viewer(), at(0, 0), at(240, 1080), IM_COL32(0, 0, 0, 255))) << "the shade's opacity";
    ASSERT_TRUE(pressIn("Shade outside"));
    EXPECT_EQ(countColour(viewer(), IM_COL32(0, 0, 0, 255)), 0) << "no shade";
    ASSERT_TRUE(pressIn("Labels"));
    EXPECT_FALSE(hasText(viewer(), plus(corner, 4, 3), yellow, "Action safe 93%"));
    EXPECT_TRUE(outlined(action, yellow)) << "the outline stays without its label";
    ASSERT_TRUE(typeAt(reach(kPanel, "Line opacity"), "0.5"));
    EXPECT_TRUE(outlined(action, IM_COL32(255, 216, 64, 128))) << "round(255 x 0.5)";
    ASSERT_TRUE(pressIn("Show in the viewer"));
    // The colour asked for is the one after the opacity change; the earlier alpha of 217 would be
    // missing in any case and prove nothing.
    EXPECT_EQ(countColour(viewer(), IM_COL32(255, 216, 64, 128)), 0) << "hidden";
}

// Uses an upright frame and checks that the sketch of the interface can go while the zone and its
// shade stay.
TEST_F(LayoutOverlay, SocialZonesWithAndWithoutTheInterfaceSketch) {
    vm.timeline.width = 1080;
    vm.timeline.height = 1920;
    // The size is set directly on the timeline, so the preview is marked dirty and given frames to
    // fit its picture, which at() needs for correct positions.
    vm.playback.previewDirty = true;
    driver.step(3);
    // Two different opacities are at work: the bands follow the shade's 0.45, the sketch the line
    // opacity of 0.85.
    const ImU32 red = IM_COL32(255, 60, 60, 54);        // trunc(120 x 0.45)
    const ImU32 sketch = IM_COL32(255, 255, 255, 38);   // trunc(45 x 0.85)
    ASSERT_TRUE(pressPath({"Social vertical video (approximate)"}));
    ASSERT_TRUE(pressPath({"Social vertical video (approximate)", "TikTok"}));
    const CanvasRect zone = presetRect("tiktok");
    EXPECT_EQ(zone.x0, 60);
    EXPECT_EQ(zone.y1, 1600);
    EXPECT_TRUE(outlined(zone, IM_COL32(255, 80, 80, 217)));
    // One band on each side: the zone starts at x = 60 and ends at y = 1600, so the lower band is
    // 1920 - 1600 = 320 high.
    EXPECT_EQ(countColour(viewer(), red), 4) << "the four bands around the zone";
    // The bar starts 36 px below the zone's lower edge at 1600.
    EXPECT_TRUE(hasFill(viewer(), at(40, 1636), at(340, 1670), sketch, 0.6f)) << "the account name under the zone";
    EXPECT_GT(countColour(viewer(), sketch), 5);

    // Folding the section hides its switches and leaves the setting as it is.
    ASSERT_TRUE(pressPath({"Social vertical video (approximate)"}));  // closed, the zone stays
    ASSERT_TRUE(pressPath({"Social: interface"}));
    ASSERT_TRUE(pressPath({"Social: interface", "Draw the app interface (buttons, caption, tabs)"}));
    driver.moveTo(ImVec2(1120, 880));  // away from the switch's tooltip, which covers the note
    driver.step(2);
    EXPECT_TRUE(caption_ui::hasText("Social zones are approximate: the apps change their layouts."));
    EXPECT_EQ(countColour(viewer(), sketch), 0) << "switched off";
    // Again four, the number counted before the sketch was switched off.
    EXPECT_EQ(countColour(viewer(), red), 4) << "the zone's shade stays";
}

// Custom areas come first, then the five composition guides one at a time.
TEST_F(LayoutOverlay, CustomAreasAndCompositionGuides) {
    const ImU32 pink = IM_COL32(255, 160, 220, 195);  // trunc(230 x 0.85)
    ASSERT_TRUE(pressPath({"Custom safe areas"}));
    ASSERT_TRUE(pressPath({"Custom safe areas", "+ Custom safe area"}));
    // 5 % of 1920 is 96 and of 1080 is 54; the far edges are 1920 - 96 = 1824 and 1080 - 54 =
    // 1026.
    EXPECT_TRUE(outlined(CanvasRect{96, 54, 1824, 1026}, pink)) << "5 % from every edge";
    // The name stands just above the lower left corner, at full alpha where the outline has 195.
    EXPECT_TRUE(hasText(viewer(), plus(at(96, 1026), 4, -17), IM_COL32(255, 160, 220, 255), "Custom 1"));
    const ui_log::Item* percent = itemByIds({"Custom safe areas", 0, "%"});
    ASSERT_NE(percent, nullptr);
    clickItem(percent);
    // Switching the unit keeps the number 5, which now means pixels, so the area grows almost to
    // the frame.
    EXPECT_TRUE(outlined(CanvasRect{5, 5, 1915, 1075}, pink)) << "5 px from every edge";
    const ui_log::Item* on = itemByIds({"Custom safe areas", 0, "##on"});
    ASSERT_NE(on, nullptr);
    clickItem(on);
    EXPECT_EQ(countColour(viewer(), pink), 0) << "switched off";

    // The five guide boxes share one line, wider than the test's window.
    hosted = [this] {
        // The scale acts on the current ImGui window, so it is set from inside the hosted drawing,
        // before the panel's items are laid out.
        ImGui::SetWindowFontScale(0.7f);
        vm.drawGuidesPanel();
    };
    // The items must be drawn at the smaller scale before they can be pressed at their new places.
    driver.step(2);
    const ImU32 white = IM_COL32(255, 255, 255, 59);  // trunc(70 x 0.85)
    ASSERT_TRUE(pressPath({"Composition guides"}));
    ASSERT_TRUE(pressPath({"Composition guides", "Rule of thirds"}));
    // A third of 1920 is 640, and two thirds of 1080 are 720.
    EXPECT_EQ(verticalLines(640, white), 1);
    EXPECT_EQ(horizontalLines(720, white), 1);
    // All these guides share one white, so each is unticked before the next is ticked; otherwise
    // its lines would be counted with the others.
    ASSERT_TRUE(pressPath({"Composition guides", "Rule of thirds"}));
    ASSERT_TRUE(pressPath({"Composition guides", "Golden ratio"}));
    EXPECT_EQ(verticalLines(640, white), 0);
    // 0.381966 is 1 - 1 / 1.618034, the smaller part of the golden section, and puts the line at
    // about 733.
    EXPECT_EQ(verticalLines(0.381966f * 1920, white), 1);
    ASSERT_TRUE(pressPath({"Composition guides", "Golden ratio"}));
    ASSERT_TRUE(pressPath({"Composition guides", "Diagonals"}));
    EXPECT_EQ(countLines(viewer(), at(0, 0), at(1920, 1080), white), 1);
    EXPECT_EQ(countLines(viewer(), at(1920, 0), at(0, 1080), white), 1);
    ASSERT_TRUE(pressPath({"Composition guides", "Diagonals"}));
    ASSERT_TRUE(pressPath({"Composition guides", "Centre cross"}));
    const ImVec2 m = at(960, 540);
    // The arms are added after the mapping, so they reach 14 screen pixels whatever the zoom.
    EXPECT_EQ(countLines(viewer(), plus(m, -14, 0), plus(m, 14, 0), white), 1);
    EXPECT_EQ(countLines(viewer(), plus(m, 0, -14), plus(m, 0, 14), white), 1);
    ASSERT_TRUE(pressPath({"Composition guides", "Centre cross"}));
    ASSERT_TRUE(pressPath({"Composition guides", "Grid"}));
    EXPECT_EQ(verticalLines(240, white), 1) << "8 cells by default";
    // Four cells are 480 wide and 270 high, so the line at 240 must go.
    ASSERT_TRUE(typeAt(reachAt(kPanel, {"Composition guides", "##div"}), "4"));
    EXPECT_EQ(verticalLines(240, white), 0);
    for (float x : {480.0f, 960.0f, 1440.0f}) EXPECT_EQ(verticalLines(x, white), 1) << x;
    for (float y : {270.0f, 540.0f, 810.0f}) EXPECT_EQ(horizontalLines(y, white), 1) << y;
    // Four cells need three inner lines on each axis, 3 + 3 = 6. A line left over from another
    // guide would raise the count.
    int whiteLines = 0;
    for (const Line& l : linesOf(viewer())) whiteLines += l.colour == white;
    EXPECT_EQ(whiteLines, 6) << "only the grid is left";
}

// Safe areas are off from the start, which shows that margins and guide lines are drawn without
// them.
TEST_F(LayoutOverlay, MarginsInPercentAndPixelsAndGuideLines) {
    vm.guides.showSafe = false;
    ASSERT_TRUE(pressIn("Margins & guide lines"));
    const ImU32 margin = IM_COL32(80, 220, 255, 187);  // trunc(220 x 0.85)
    ASSERT_TRUE(pressIn("= 5% / 10%"));
    EXPECT_EQ(countColour(viewer(), margin), 0) << "the buttons set the margins, not whether they show";
    ASSERT_TRUE(pressIn("Show margins"));
    // The corner at 5 % of the width, 96, and 10 % of the height, 108. The edges are dashed, so
    // the first dash from here is checked.
    const ImVec2 topLeft = at(96, 108);
    EXPECT_EQ(countLines(viewer(), topLeft, plus(topLeft, 6, 0), margin), 1) << "5 % and 10 %, dashed";
    ASSERT_TRUE(pressIn("= action safe"));
    // Action safe sets 3.5 on each side: 3.5 % of 1920 is 67.2 and of 1080 is 37.8.
    EXPECT_EQ(countLines(viewer(), at(67.2f, 37.8f), plus(at(67.2f, 37.8f), 6, 0), margin), 1);
    ASSERT_TRUE(pressIn("In % of the frame"));
    EXPECT_EQ(countLines(viewer(), at(3.5f, 3.5f), plus(at(3.5f, 3.5f), 6, 0), margin), 1)
        << "the same numbers, now pixels";
    ASSERT_TRUE(pressIn("Show margins"));
    EXPECT_EQ(countColour(viewer(), margin), 0);

    const ImU32 guide = IM_COL32(0, 200, 255, 170);  // trunc(200 x 0.85)
    ASSERT_TRUE(pressIn("+ vertical"));
    ASSERT_TRUE(pressIn("+ vertical"));
    ASSERT_TRUE(pressIn("+ horizontal"));
    // Both new guides lie on the middle of the frame, and the count of 2 shows that the one is
    // drawn over the other.
    EXPECT_EQ(verticalLines(960, guide), 2);
    EXPECT_EQ(horizontalLines(540, guide), 1);
    // Index 1 is the second of the two equal guides, so one line has to stay at 960 when this one
    // moves.
    const ui_log::Item* second = itemByIds({1, "gx", "##g"});
    ASSERT_NE(second, nullptr) << driver.listItems();
    ASSERT_TRUE(typeAt(second, "300"));
    EXPECT_EQ(verticalLines(960, guide), 1);
    EXPECT_EQ(verticalLines(300, guide), 1) << "moved by its field";
    const ui_log::Item* removeFirst = itemByIds({0, "gx", "x"});
    ASSERT_NE(removeFirst, nullptr);
    clickItem(removeFirst);
    // The button removes its own row: 960 goes, and the guide moved to 300 stays.
    EXPECT_EQ(verticalLines(960, guide), 0);
    EXPECT_EQ(verticalLines(300, guide), 1);
    ASSERT_TRUE(pressIn("Show guide lines"));
    EXPECT_EQ(countColour(viewer(), guide), 0);
}


// Measures one fixed box from three references, first in pixels and then in percent.
TEST_F(LayoutOverlay, TheFourDistancesFromEachReferenceInPixelsAndPercent) {
    vm.guides.showSafe = false;
    const int id = place(layout_test::boxLayer(300, 100, 500, 300, "a"));
    vm.selection = {id};
    driver.step(2);
    ASSERT_TRUE(pick(kPanel, "Show", "Always (selected layer)"));
    const ImU32 green = IM_COL32(120, 255, 170, 255);
    const ImU32 referenceLine = IM_COL32(120, 255, 170, 110);
    // Must equal the box of the layer placed above, as the expected lines start and end on its
    // edges.
    const CanvasRect b{300, 100, 500, 300};
    // The label of a measure from p to q, beside its middle.
    const auto labelled = [&](ImVec2 p, ImVec2 q, const std::string& text) {
        const ImVec2 a = at(p.x, p.y), e = at(q.x, q.y);
        // The direction is judged on the screen, because the label sits 17 px above the middle of
        // a horizontal line and 7 px above that of a vertical one.
        const bool horizontal = std::fabs(e.x - a.x) >= std::fabs(e.y - a.y);
        return countLines(viewer(), a, e, green) == 1 &&
               hasText(viewer(), ImVec2((a.x + e.x) / 2 - 14, (a.y + e.y) / 2 - (horizontal ? 17.0f : 7.0f)), green,
                       text);
    };
    struct Reference {
        const char* entry;
        CanvasRect r;
        const char* l;
        const char* t;
        const char* rr;
        const char* bb;
        const char* percent[4];
    };
    // Distances run to the nearest side of the reference: from the frame, right is 1920 - 500 =
    // 1420. Percent is always of the frame's size, not of the reference's: from the margins, left
    // is 300 - 96 = 204, and 204 / 1920 gives 10.6 %.
    const Reference references[] = {
        {"Frame edges", {0, 0, 1920, 1080}, "L 300", "T 100", "R 1420", "B 780",
         {"L 15.6%", "T 9.3%", "R 74.0%", "B 72.2%"}},
        {"Margins", {96, 54, 1824, 1026}, "L 204", "T 46", "R 1324", "B 726",
         {"L 10.6%", "T 4.3%", "R 69.0%", "B 67.2%"}},
        {"Safe area", {67.2f, 37.8f, 1852.8f, 1042.2f}, "L 233", "T 62", "R 1353", "B 742",
         {"L 12.1%", "T 5.8%", "R 70.5%", "B 68.7%"}},
    };
    for (const Reference& ref : references) {
        SCOPED_TRACE(ref.entry);
        ASSERT_TRUE(pick(kPanel, "Measured from", ref.entry));
        if (std::string(ref.entry) == "Safe area") ASSERT_TRUE(pick(kPanel, "##dsafe", "Action safe 93%"));
        // The pass before ends with percent on, so it is switched off again before the pixel texts
        // are checked.
        if (vm.guides.distPct) ASSERT_TRUE(pressIn("%##dp"));
        driver.step(2);
        const CanvasRect& R = ref.r;
        const char* const texts[2][4] = {{ref.l, ref.t, ref.rr, ref.bb},
                                         {ref.percent[0], ref.percent[1], ref.percent[2], ref.percent[3]}};
        for (int pct = 0; pct < 2; ++pct) {
            if (pct) ASSERT_TRUE(pressIn("%##dp"));
            // Left and top are measured at the box's upper left corner, right and bottom at its
            // lower right one, so the four lines meet the box at two points.
            EXPECT_TRUE(labelled(ImVec2(R.x0, b.y0), ImVec2(b.x0, b.y0), texts[pct][0]));
            EXPECT_TRUE(labelled(ImVec2(b.x0, R.y0), ImVec2(b.x0, b.y0), texts[pct][1]));
            EXPECT_TRUE(labelled(ImVec2(b.x1, b.y1), ImVec2(R.x1, b.y1), texts[pct][2]));
            EXPECT_TRUE(labelled(ImVec2(b.x1, b.y1), ImVec2(b.x1, R.y1), texts[pct][3]));
        }
        // Of the three references the frame alone starts at x = 0, so this expects its outline to
        // be absent and the two others to be drawn.
        EXPECT_EQ(countColour(viewer(), referenceLine) > 0, R.x0 > 0) << "a reference other than the frame is outlined";
    }
    // Shown while dragging: nothing without a move drag (the drag itself is
    // the canvas overlay's test).
    ASSERT_TRUE(pick(kPanel, "Show", "While dragging"));
    driver.step(2);
    EXPECT_EQ(countColour(viewer(), green), 0);
    ASSERT_TRUE(pick(kPanel, "Show", "Off"));
    EXPECT_EQ(countColour(viewer(), green), 0);
}

}  // namespace
