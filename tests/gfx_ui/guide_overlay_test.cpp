// The guide and distance overlays, read back from the draw list they add to:
// positions, colours and texts of their lines, shades and labels on a
// 1920 x 1080 canvas shown at half size from (10, 20).
#include <string>

#include <gtest/gtest.h>

#include "gfx_ui/layout/guide_presets.h"
#include "gfx_ui/overlays/guide_overlay.h"
#include "tests/gfx_ui/draw_list_reader.h"

using namespace draw_test;

namespace {

// Draws the guide and distance overlays into ImGui draw lists and checks the vertices that come
// out, so no window is needed. canvas() takes a fresh list from the context, an overlay function
// fills it, and the reader helpers look for lines, fills and texts in it. Expected places are
// written in canvas pixels and turned into screen pixels by at(), while dash lengths, label
// offsets and the centre cross are in screen pixels. Colours are matched exactly, alpha included,
// so they also tell one kind of element from another.
class GuideOverlay : public ::testing::Test {
protected:
    // A new list for each call, so drawings in one test are read back separately. The context owns
    // the lists. The mapping repeats the one in at(), and the two must change together or expected
    // positions no longer match.
    GuideCanvas canvas() {
        return GuideCanvas{ctx.list(), [](float x, float y) { return ImVec2(10 + x / 2, 20 + y / 2); }, 1920, 1080};
    }
    ImVec2 at(float x, float y) const { return ImVec2(10 + x / 2, 20 + y / 2); }
    // GoogleTest builds a new fixture for each test, so each gets its own ImGui context and lists.
    DrawContext ctx;
};

TEST_F(GuideOverlay, DashesLabelsEdgesAndShades) {
    GuideCanvas c = canvas();
    // Dashes and gaps are both 6 px: the first dash covers 0 to 6, the next starts at 12 and would
    // end at 18, but stops at 15. The count of two lines below shows that the gap stays empty.
    drawDashedLine(c.dl, ImVec2(0, 0), ImVec2(15, 0), IM_COL32(1, 2, 3, 255), 1, 6);
    EXPECT_EQ(countLines(*c.dl, ImVec2(0, 0), ImVec2(6, 0), IM_COL32(1, 2, 3, 255)), 1);
    EXPECT_EQ(countLines(*c.dl, ImVec2(12, 0), ImVec2(15, 0), IM_COL32(1, 2, 3, 255)), 1) << "the last dash cut at b";
    EXPECT_EQ(linesOf(*c.dl).size(), 2u);
    GuideCanvas d = canvas();
    // The length is about 0.71 px, and lines under one pixel add no vertices at all.
    drawDashedLine(d.dl, ImVec2(5, 5), ImVec2(5.5f, 5.5f), IM_COL32(1, 2, 3, 255), 1, 6);
    EXPECT_EQ(d.dl->VtxBuffer.Size, 0) << "shorter than a pixel";

    GuideCanvas e = canvas();
    drawLabel(e.dl, ImVec2(100, 50), IM_COL32(9, 8, 7, 255), "Label");
    const ImVec2 size = ImGui::CalcTextSize("Label");
    // The dark backing reaches 2 px past the text at the sides and 1 px above and below.
    EXPECT_TRUE(hasFill(*e.dl, ImVec2(98, 49), ImVec2(102 + size.x, 51 + size.y), IM_COL32(0, 0, 0, 150)));
    EXPECT_TRUE(hasText(*e.dl, ImVec2(100, 50), IM_COL32(9, 8, 7, 255), "Label"));

    GuideCanvas f = canvas();
    // The rectangle touches the top and bottom of the frame, so those two bands have no height and
    // must not be added, as countColour would count even a band without area.
    shadeOutside(f, CanvasRect{240, 0, 1680, 1080}, IM_COL32(0, 0, 0, 114));
    EXPECT_EQ(countColour(*f.dl, IM_COL32(0, 0, 0, 114)), 2) << "only the side bands have room";
    EXPECT_TRUE(hasFill(*f.dl, at(0, 0), at(240, 1080), IM_COL32(0, 0, 0, 114)));
    EXPECT_TRUE(hasFill(*f.dl, at(1680, 0), at(1920, 1080), IM_COL32(0, 0, 0, 114)));
}

TEST_F(GuideOverlay, CompositionGuides) {
    GuideSettings g;
    // Keeps the separate guide lines out, so that the total line count at the end covers
    // composition guides alone.
    g.showGuides = false;
    g.compGuides = 1 | 4 | 8 | 16;
    g.gridDiv = 2;
    GuideCanvas c = canvas();
    drawGuideOverlay(c, g);
    // Colours have to match exactly: 70 x 0.85 = 59.5, and rounding up to 60 would make the counts
    // below zero.
    const ImU32 white = IM_COL32(255, 255, 255, 59);  // trunc(70 x 0.85)
    EXPECT_EQ(countLines(*c.dl, at(640, 0), at(640, 1080), white), 1) << "thirds";
    EXPECT_EQ(countLines(*c.dl, at(0, 720), at(1920, 720), white), 1);
    EXPECT_EQ(countLines(*c.dl, at(960, 0), at(960, 1080), white), 1) << "grid 2: one line through the centre";
    EXPECT_EQ(countLines(*c.dl, at(0, 540), at(1920, 540), white), 1);
    EXPECT_EQ(countLines(*c.dl, at(0, 0), at(1920, 1080), white), 1) << "diagonals";
    EXPECT_EQ(countLines(*c.dl, at(1920, 0), at(0, 1080), white), 1);
    // The arms are 14 screen pixels long whatever the canvas scale: the middle is (490, 290), so
    // the horizontal one runs from 476 to 504. Its ends set it apart from the grid line along the
    // same row.
    const ImVec2 m = at(960, 540);
    EXPECT_EQ(countLines(*c.dl, ImVec2(m.x - 14, m.y), ImVec2(m.x + 14, m.y), white), 1) << "centre cross";
    // Four lines for the thirds, two for the grid, two diagonals and two for the cross: ten in
    // all, so a stray or doubled line fails here.
    EXPECT_EQ(linesOf(*c.dl).size(), 2u + 2 + 2 + 2 + 2);
}

TEST_F(GuideOverlay, SafeAreasWithShadesLabelsAndCustomAreas) {
    GuideSettings g;
    g.showSafe = true;
    // The unknown id is skipped without using up a label row: the 16:9 label, fourth in this list,
    // is expected on the third row, 34 px down.
    g.safeOn = {"st2046_title", "protect_43", "no_such_preset", "ar_178"};
    CustomSafeArea mine;
    mine.name = "Mine";
    mine.percent = false;
    // With percent off these are canvas pixels, giving an area from (100, 100) to (1820, 980).
    mine.l = mine.t = mine.r = mine.b = 100;
    // Copied from the first area, so it has the same rectangle. If it were drawn, the outline
    // count of 1 below would become 2.
    CustomSafeArea hidden = mine;
    hidden.on = false;
    hidden.name = "Hidden";
    g.custom = {mine, hidden};
    g.guideX = {-50};
    GuideCanvas c = canvas();
    drawGuideOverlay(c, g);
    const ImU32 title = IM_COL32(64, 208, 255, 217);  // round(255 x 0.85)
    // 90% leaves 5% on each side: 96 of 1920 and 54 of 1080.
    EXPECT_EQ(countLines(*c.dl, at(96, 54), at(1824, 54), title), 1) << "solid outline of an inset";
    EXPECT_TRUE(hasText(*c.dl, ImVec2(at(96, 54).x + 4, at(96, 54).y + 3), title, "Title / graphics safe 90%"));
    const ImU32 orange = IM_COL32(255, 144, 48, 217);
    // The dash is measured on screen, so it goes from x = 130 to 136, which is only 12 canvas
    // pixels.
    EXPECT_EQ(countLines(*c.dl, at(240, 0), ImVec2(at(240, 0).x + 6, at(240, 0).y), orange), 1)
        << "the 4:3 outline is dashed, its first dash 6 px long";
    EXPECT_GT(countColour(*c.dl, orange), 10) << "dashes";
    EXPECT_TRUE(hasText(*c.dl, ImVec2(at(240, 0).x + 4, at(240, 0).y + 3 + 17), orange, "4:3 centre-cut area"))
        << "the second label row";
    const ImU32 shade = IM_COL32(0, 0, 0, 114);  // trunc(255 x 0.45)
    EXPECT_TRUE(hasFill(*c.dl, at(0, 0), at(240, 1080), shade)) << "4:3 shades its side bands";
    EXPECT_TRUE(hasFill(*c.dl, at(1680, 0), at(1920, 1080), shade));
    // Counts just the bands at least half a pixel in both directions, so a sliver left by rounding
    // in the 16:9 rectangle doesn't matter. The two that remain are the 4:3 side bands.
    int visible = 0;
    for (const Primitive& p : primitivesOf(*c.dl))
        if (!p.v.empty() && p.v[0].col == shade && p.max().x - p.min().x >= 0.5f && p.max().y - p.min().y >= 0.5f)
            ++visible;
    EXPECT_EQ(visible, 2) << "16:9 on a 16:9 frame shades nothing visible; insets never";
    EXPECT_TRUE(hasText(*c.dl, ImVec2(at(0, 0).x + 4, at(0, 0).y + 3 + 34), IM_COL32(192, 112, 255, 217),
                        "1.78:1 (16:9)"));
    const ImU32 custom = IM_COL32(255, 160, 220, 195);  // trunc(230 x 0.85)
    EXPECT_EQ(countLines(*c.dl, at(100, 100), at(1820, 100), custom), 1);
    // Custom areas carry their label inside the bottom left corner, 17 px above the edge, and in
    // full opacity, unlike their outline.
    EXPECT_TRUE(hasText(*c.dl, ImVec2(at(100, 980).x + 4, at(100, 980).y - 17), IM_COL32(255, 160, 220, 255), "Mine"));
    EXPECT_FALSE(hasText(*c.dl, ImVec2(at(100, 980).x + 4, at(100, 980).y - 17), IM_COL32(255, 160, 220, 255),
                         "Hidden"));
    EXPECT_EQ(countLines(*c.dl, at(-50, 0), at(-50, 1080), IM_COL32(0, 200, 255, 170)), 1)
        << "a guide outside the frame is drawn";

    // The presets and custom areas stay in the settings, so this one switch has to hide them with
    // their shades. Margins and guides don't depend on it.
    g.showSafe = false;
    g.showMargins = true;
    GuideCanvas off = canvas();
    drawGuideOverlay(off, g);
    EXPECT_EQ(countColour(*off.dl, title) + countColour(*off.dl, custom) + countColour(*off.dl, shade), 0)
        << "hidden safe areas draw nothing";
    // Four sides drawn solid would give no more than four lines, so a higher count means dashes.
    EXPECT_GT(countColour(*off.dl, IM_COL32(80, 220, 255, 187)), 4) << "margins still do (dashed)";
    EXPECT_EQ(countLines(*off.dl, at(-50, 0), at(-50, 1080), IM_COL32(0, 200, 255, 170)), 1) << "and guides";
}

TEST_F(GuideOverlay, SevenNestedLabelsComeBackToTheFirstRow) {
    GuideSettings g;
    g.showSafe = true;
    g.shade = false;
    // Repeated ids are drawn again, each with its own label row. caption_80 is at index 2, on the
    // row 34 px down, and at index 6, which is back on the first row with no extra offset.
    g.safeOn = {"st2046_action", "st2046_title", "caption_80", "sd_action", "sd_title", "st2046_action",
                "caption_80"};
    GuideCanvas c = canvas();
    drawGuideOverlay(c, g);
    // Both copies share this rectangle, so only the row offset separates the two labels checked
    // below.
    const CanvasRect r = guidePresetRect(*findGuidePreset("caption_80"), 1920, 1080);
    EXPECT_TRUE(hasText(*c.dl, ImVec2(at(r.x0, r.y0).x + 4, at(r.x0, r.y0).y + 3), IM_COL32(112, 224, 96, 217),
                        "Caption safe 80%"));
    EXPECT_TRUE(hasText(*c.dl, ImVec2(at(r.x0, r.y0).x + 4, at(r.x0, r.y0).y + 3 + 34), IM_COL32(112, 224, 96, 217),
                        "Caption safe 80%"));
}

TEST_F(GuideOverlay, SocialAppSketch) {
    GuideSettings g;
    g.showSafe = true;
    g.safeOn = {"tiktok"};
    // A portrait canvas at half size from the screen origin, so expected positions are just canvas
    // pixels divided by two, without at().
    GuideCanvas c{ctx.list(), [](float x, float y) { return ImVec2(x / 2, y / 2); }, 1080, 1920};
    drawGuideOverlay(c, g);
    const ImU32 fill = IM_COL32(255, 255, 255, 38);  // trunc(45 x 0.85)
    const ImU32 red = IM_COL32(255, 60, 60, static_cast<int>(120 * g.shadeAlpha));
    // Four bands mean that the zone keeps clear of the frame on every side; one touching an edge
    // would leave fewer.
    EXPECT_EQ(countColour(*c.dl, red), 4) << "four bands around the zone";
    const float C = 1600;  // the zone's bottom in reference pixels
    // In canvas pixels the bar spans x 40 to 340 and y 1636 to 1670, hung from the zone's bottom
    // at 1600. The wider tolerance allows for edges up to 0.6 px off.
    EXPECT_TRUE(hasFill(*c.dl, ImVec2(20, (C + 36) / 2), ImVec2(170, (C + 70) / 2), fill, 0.6f)) << "account name";
    EXPECT_TRUE(hasFill(*c.dl, ImVec2(195, 16), ImVec2(345, 38), fill, 0.6f)) << "top tabs below the 108 px inset";
    int buttons = 0;
    // A plain rectangle has four vertices, so more than eight picks out rounded shapes, and the
    // width picks the buttons among them: radius 34 is 68 canvas pixels across, 34 on screen.
    for (const Primitive& p : primitivesOf(*c.dl))
        if (!p.v.empty() && p.v[0].col == fill && p.v.size() > 8 && std::fabs(p.max().x - p.min().x - 34) < 1) ++buttons;
    EXPECT_EQ(buttons, 5) << "five round buttons of radius 34";
}

TEST_F(GuideOverlay, CaughtLinesAndGapMarkersWhileDragging) {
    GuideSettings g;
    g.distShow = 0;
    SnapHit x, y;
    x.hit = true;
    // Here axis 1 with pos 0 stands for a vertical line at x = 0.
    x.axis = 1;
    x.pos = 0;
    x.label = "frame edge";
    y.hit = true;
    y.spacing = true;
    y.gap = 40;
    // The gap runs from the bottom of this box at 200 to the top of the other at 240. They overlap
    // in x from 150 to 300, so the marker stands at 225.
    y.rectA = CanvasRect{100, 100, 300, 200};
    y.rectB = CanvasRect{150, 240, 400, 300};
    const CanvasRect layer{-10, 900, 90, 1200};  // sticks out below the frame
    GuideCanvas c = canvas();
    drawDistanceOverlay(c, g, &layer, x, y, true);
    const ImU32 pink = IM_COL32(255, 70, 200, 255);
    // The line covers the frame and the layer together: it starts at the frame's top, 0, and
    // passes the frame's bottom at 1080 to reach 1200. The label sits at that lower end.
    EXPECT_EQ(countLines(*c.dl, at(0, 0), at(0, 1200), pink), 1) << "down to the layer's bottom";
    EXPECT_TRUE(hasText(*c.dl, ImVec2(at(0, 1200).x + 4, at(0, 1200).y - 16), pink, "frame edge"));
    const ImVec2 a = at(225, 200), b = at(225, 240);
    EXPECT_EQ(countLines(*c.dl, a, b, pink), 1) << "the gap across the middle of the overlap";
    EXPECT_TRUE(hasText(*c.dl, ImVec2((a.x + b.x) / 2 - 8, (a.y + b.y) / 2 - 16), pink, "40"));

    // Same hits and layer as before; only the last argument, the dragging state, differs.
    GuideCanvas idle = canvas();
    drawDistanceOverlay(idle, g, &layer, x, y, false);
    EXPECT_EQ(idle.dl->VtxBuffer.Size, 0) << "nothing while the mouse is up";
}

TEST_F(GuideOverlay, EdgeDistancesFromTheReference) {
    GuideSettings g;
    SnapHit none;
    const CanvasRect inside{100, 200, 1720, 980};
    GuideCanvas up = canvas();
    drawDistanceOverlay(up, g, &inside, none, none, false);
    EXPECT_EQ(up.dl->VtxBuffer.Size, 0) << "\"While dragging\" shows nothing with the mouse up";

    GuideCanvas c = canvas();
    drawDistanceOverlay(c, g, &inside, none, none, true);
    const ImU32 green = IM_COL32(120, 255, 170, 255);
    // Each distance is drawn along a different side of the layer: L on its top edge, T on its
    // left, R on its bottom and B on its right. The labels therefore sit near four different
    // corners. R is 1920 - 1720 = 200 and B is 1080 - 980 = 100.
    EXPECT_EQ(countLines(*c.dl, at(0, 200), at(100, 200), green), 1) << "L";
    const ImVec2 mid((at(0, 200).x + at(100, 200).x) / 2, at(0, 200).y);
    EXPECT_TRUE(hasText(*c.dl, ImVec2(mid.x - 14, mid.y - 17), green, "L 100"));
    EXPECT_TRUE(hasText(*c.dl, ImVec2(at(100, 100).x - 14, at(100, 100).y - 7), green, "T 200"));
    EXPECT_TRUE(hasText(*c.dl, ImVec2(at(1820, 980).x - 14, at(1820, 980).y - 17), green, "R 200"));
    EXPECT_TRUE(hasText(*c.dl, ImVec2(at(1720, 1030).x - 14, at(1720, 1030).y - 7), green, "B 100"));
    // The layer's box and the reference outline share their RGB values and differ only in alpha,
    // 90 against 110.
    EXPECT_EQ(countLines(*c.dl, at(100, 200), at(1720, 200), IM_COL32(120, 255, 170, 90)), 1) << "the layer's box";
    EXPECT_EQ(countColour(*c.dl, IM_COL32(120, 255, 170, 110)), 0) << "the frame reference is not outlined";

    // With this setting the distances show even when the mouse is up, as the call below passes
    // false.
    g.distShow = 2;
    g.distRef = 1;
    g.distPct = true;
    const CanvasRect crossing{50, 200, 500, 400};
    GuideCanvas pct = canvas();
    drawDistanceOverlay(pct, g, &crossing, none, none, false);
    EXPECT_GT(countColour(*pct.dl, IM_COL32(120, 255, 170, 110)), 4) << "the margins outlined, dashed";
    // The left margin is at 96 and the layer starts at 50, so the distance is -46. Divided by the
    // frame's width of 1920, not the width between the margins, that is -2.4%. The label is
    // centred on the stretch between the two.
    const ImVec2 l((at(96, 200).x + at(50, 200).x) / 2, at(50, 200).y);
    EXPECT_TRUE(hasText(*pct.dl, ImVec2(l.x - 14, l.y - 17), green, "L -2.4%")) << "negative outside the reference";

    GuideCanvas noLayer = canvas();
    // Without a layer nothing is drawn, not even the reference outline, although the settings
    // still ask for it and the mouse is down.
    drawDistanceOverlay(noLayer, g, nullptr, none, none, true);
    EXPECT_EQ(noLayer.dl->VtxBuffer.Size, 0);
}

}  // namespace
