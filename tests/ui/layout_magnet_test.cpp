// The Layout tab's magnet and text edges in real drags on the real App's
// viewer: each switch of "Smart magnet (viewer)" ticked in the panel deciding
// what a dragged layer catches (frame edges, centre, thirds, margins, guides,
// other layers' edges, the reach and the magnet itself), the text-edge modes
// deciding which edge of a text layer lands on a guide, and the same modes
// in the distances drawn for the selected text layer.
#include <string>
#include <vector>

#include "render/text_layer/text_reference.h"
#include "tests/gfx_ui/draw_list_reader.h"
#include "tests/gfx_ui/layout_fixture.h"
#include "tests/ui/layout_tab_fixture.h"

using namespace draw_test;

namespace {

using layout_ui::kPanel;

class LayoutMagnet : public layout_ui::LayoutTab {
protected:
    void SetUp() override {
        LayoutTab::SetUp();
        ImGuiStyle& style = ImGui::GetStyle();
        style.AntiAliasedLines = style.AntiAliasedLinesUseTex = style.AntiAliasedFill = false;
        vm.guides.showSafe = false;
        vm.guides.snapSpacing = false;
        driver.step(2);
        ASSERT_EQ(vm.timeline.width, 1920);
        ASSERT_GT(app.previewState.picW, 100.0f);
        ASSERT_LT(screen(1100, 0).x, 1100.0f) << "the presses land left of the test window";
    }
    // Selects a new layer on a track of its own and lets the preview compose it.
    int add(Clip clip) {
        const int id = place(std::move(clip));
        vm.selection = {id};
        vm.playback.previewDirty = true;
        driver.step(4);
        return id;
    }
    ImVec2 screen(float x, float y) const {
        const PreviewState& p = app.previewState;
        const float W = static_cast<float>(vm.timeline.width), H = static_cast<float>(vm.timeline.height);
        return ImVec2((x / W - p.viewX0) / (p.viewX1 - p.viewX0) * p.picW + p.picX,
                      (y / H - p.viewY0) / (p.viewY1 - p.viewY0) * p.picH + p.picY);
    }
    float k() const { return app.previewState.picW / static_cast<float>(vm.timeline.width); }
    // Presses on the layer's box centre and moves it by a canvas delta in
    // steps, keeping the button down so the hits can be read.
    void pressAndMove(int id, float dx, float dy) {
        const CanvasRect b = box(id);
        const ImVec2 from = screen((b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2);
        driver.moveTo(from);
        driver.step();
        driver.mouseDown();
        driver.step();
        for (int i = 1; i <= 6; ++i) {
            driver.moveTo(ImVec2(from.x + dx * k() * i / 6, from.y + dy * k() * i / 6));
            driver.step();
        }
    }
    void release() {
        driver.mouseUp();
        driver.step(2);
    }
    Clip& clip(int id) { return *vm.timeline.findClip(id); }
    void putAt(int id, float x, float y) {
        clip(id).gfx.write().xf.posX.v = x;
        clip(id).gfx.write().xf.posY.v = y;
        vm.playback.previewDirty = true;
        driver.step(2);
    }
    const ImDrawList& viewer() const { return *ImGui::FindWindowByName("Preview")->DrawList; }
};

TEST_F(LayoutMagnet, EachSwitchOfThePanelDecidesWhatADragCatches) {
    const int id = add(layout_test::boxLayer(450, 350, 750, 450, "Box"));  // centre (600, 400)
    place(layout_test::boxLayer(1400, 700, 1600, 800, "Other"));
    vm.selection = {id};
    vm.guides.guideX = {1000};
    driver.step(2);
    ASSERT_GT(8 / k(), 6.0f) << "6 canvas px lie within the default reach";
    const float free = 1 / k();  // the pointer moves by whole screen pixels

    // What the box's move catches, with the panel's switch on and then off.
    // Each delta misses its line by 3 canvas px, every other edge far from
    // any line; caughtX is where the box's centre lands when caught.
    struct Case {
        const char* toggle;
        float dx;
        const char* label;
        float caughtX;
        bool startsOn;
    };
    const Case cases[] = {
        {"Other layers (edges, centres)", 647, "Other", 1250, true},  // right edge 750 -> 1397, its left 1400
        {"Frame edges", -447, "frame edge", 150, true},              // left edge 450 -> 3
        {"Centre", 357, "centre", 960, true},                        // centre 600 -> 957
        {"Thirds", 37, "third", 640, false},                         // centre 600 -> 637
        {"Margins", -351, "margin", 246, true},                      // left edge 450 -> 99, the margin at 96
        {"Guides", 247, "guide", 850, true},                         // right edge 750 -> 997
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toggle);
        if (!c.startsOn) ASSERT_TRUE(pressIn(c.toggle));
        for (int on = 1; on >= 0; --on) {
            putAt(id, 600, 400);
            pressAndMove(id, c.dx, 0);
            EXPECT_EQ(vm.canvasEdit.snapHitX.hit && vm.canvasEdit.snapHitX.label == c.label, on == 1)
                << vm.canvasEdit.snapHitX.label;
            release();
            if (on)
                EXPECT_NEAR(clip(id).gfx->xf.posX.v, c.caughtX, 0.01);
            else
                EXPECT_NEAR(clip(id).gfx->xf.posX.v, 600 + c.dx, free);
            if (on) ASSERT_TRUE(pressIn(c.toggle));
        }
        if (c.startsOn) ASSERT_TRUE(pressIn(c.toggle));  // back on for the next cases
    }

    // The reach in screen pixels: 5 screen px off is caught at 8, not at 2.
    const float off = 5 / k();
    ASSERT_TRUE(typeAt(reach(kPanel, "##snappx"), "2"));
    EXPECT_EQ(saved().snapPx, 2);
    putAt(id, 600, 400);
    pressAndMove(id, 250 - off, 0);  // the right edge 5 screen px short of the guide
    EXPECT_FALSE(vm.canvasEdit.snapHitX.hit);
    release();
    ASSERT_TRUE(typeAt(reach(kPanel, "##snappx"), "8"));
    putAt(id, 600, 400);
    pressAndMove(id, 250 - off, 0);
    EXPECT_TRUE(vm.canvasEdit.snapHitX.hit);
    release();
    EXPECT_NEAR(clip(id).gfx->xf.posX.v, 850, 0.01);

    // Without the magnet nothing catches.
    ASSERT_TRUE(pressIn("Snap while dragging"));
    EXPECT_FALSE(saved().snap);
    putAt(id, 600, 400);
    pressAndMove(id, -447, 0);
    EXPECT_FALSE(vm.canvasEdit.snapHitX.hit);
    release();
    EXPECT_NEAR(clip(id).gfx->xf.posX.v, 153, free);
}

TEST_F(LayoutMagnet, TheTextEdgeModesDecideWhichEdgeOfTextLandsOnAGuide) {
    const int id = add(layout_test::textLayerAt("Hxg", kBoxPoint, 600, 400, 80));
    ASSERT_FALSE(box(id).empty());
    vm.guides.guideX = {400};
    vm.guides.guideY = {250};
    ASSERT_TRUE(pressIn("Text edges (what counts as the edge of text)"));

    // Each top mode: the box top in that mode dragged 3 px short of the guide
    // ends on it; the layer's position differs by mode.
    std::vector<float> posY;
    for (int mode = 0; mode < 6; ++mode) {
        SCOPED_TRACE(textTopName(mode));
        ASSERT_TRUE(pick(kPanel, "Top", textTopName(mode)));
        ASSERT_EQ(saved().textTop, mode);
        putAt(id, 600, 400);
        const float top = box(id).y0;
        pressAndMove(id, 0, 250 - top + 3);
        EXPECT_EQ(vm.canvasEdit.snapHitY.label, "guide");
        release();
        EXPECT_NEAR(box(id).y0, 250, 0.01);
        posY.push_back(clip(id).gfx->xf.posY.v);
    }
    EXPECT_GT(posY[3] - posY[4], 5) << "the x-height lies below the cap height: the layer ends higher";
    EXPECT_GT(posY[2] - posY[3], 1) << "the cap height below the ascender";

    std::vector<float> posX;
    for (int mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(textHName(mode));
        ASSERT_TRUE(pick(kPanel, "Left / right", textHName(mode)));
        putAt(id, 600, 400);
        const float left = box(id).x0;
        pressAndMove(id, 400 - left - 3, 0);
        EXPECT_EQ(vm.canvasEdit.snapHitX.label, "guide");
        release();
        EXPECT_NEAR(box(id).x0, 400, 0.01);
        posX.push_back(clip(id).gfx->xf.posX.v);
    }
    EXPECT_GT(posX[1] - posX[2], 1) << "the ink of H starts right of its advance";
}

TEST_F(LayoutMagnet, TheDistancesOfTheSelectedTextLayerFollowTheTextEdgeModes) {
    const int id = add(layout_test::textLayerAt("Hxg", kBoxPoint, 600, 400, 80));
    ASSERT_TRUE(pick(kPanel, "Show", "Always (selected layer)"));
    EXPECT_EQ(saved().distShow, 2);
    ASSERT_TRUE(pressIn("Text edges (what counts as the edge of text)"));
    const ImU32 green = IM_COL32(120, 255, 170, 255);
    // The top distance, its line from the frame's top edge and its label.
    const auto topDistanceDrawn = [&](const CanvasRect& b) {
        const ImVec2 a = screen(b.x0, 0), e = screen(b.x0, b.y0);
        char text[32];
        std::snprintf(text, sizeof text, "T %.0f", b.y0);
        return countLines(viewer(), a, e, green) == 1 &&
               hasText(viewer(), ImVec2((a.x + e.x) / 2 - 14, (a.y + e.y) / 2 - 7), green, text);
    };
    const auto leftDistanceDrawn = [&](const CanvasRect& b) {
        const ImVec2 a = screen(0, b.y0), e = screen(b.x0, b.y0);
        char text[32];
        std::snprintf(text, sizeof text, "L %.0f", b.x0);
        return hasText(viewer(), ImVec2((a.x + e.x) / 2 - 14, (a.y + e.y) / 2 - 17), green, text);
    };
    struct Edges {
        const char* button;
        int h, top, bottom;
    };
    const Edges presets[] = {{"Text box", 0, 0, 0}, {"Optical (cap height / baseline / ink)", 2, 3, 3},
                             {"Ink box", 2, 5, 4}};
    std::vector<CanvasRect> boxes;
    for (const Edges& e : presets) {
        SCOPED_TRACE(e.button);
        ASSERT_TRUE(pressIn(e.button));
        const GuideSettings g = saved();
        EXPECT_EQ(std::vector<int>({g.textH, g.textTop, g.textBottom}), std::vector<int>({e.h, e.top, e.bottom}));
        driver.step(2);
        const CanvasRect b = box(id);
        EXPECT_TRUE(topDistanceDrawn(b)) << b.y0;
        EXPECT_TRUE(leftDistanceDrawn(b)) << b.x0;
        boxes.push_back(b);
    }
    EXPECT_GT(boxes[1].y0 - boxes[0].y0, 3) << "the cap height lies inside the text box";
    EXPECT_NE(boxes[1].x0, boxes[0].x0);
    ASSERT_TRUE(pick(kPanel, "Bottom", textBottomName(2)));
    EXPECT_EQ(saved().textBottom, 2);
    driver.step(2);
    const CanvasRect descender = box(id);
    EXPECT_GT(descender.y1, boxes[1].y1) << "the descender below the baseline";
    EXPECT_TRUE(topDistanceDrawn(descender));
}

}  // namespace
