// The Shapes tab in the real App: the item list with its add, order,
// duplicate and delete buttons, the item editor per type, the paint editor,
// "Convert to editable path", and long names that edit whole.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "graphics/factories.h"
#include "tests/ui/layer_tabs_fixture.h"

using layer_tabs::kTab;
using motion_ui::hasText;

namespace {

using ShapesTab = layer_tabs::LayerTabs;

std::vector<std::string> names(const Graphics& g) {
    std::vector<std::string> out;
    for (const GfxShape& s : g.shapes) out.push_back(s.name);
    return out;
}

TEST_F(ShapesTab, ListAddsOnTopAndReordersDuplicatesAndDeletes) {
    const int id = layer(2, 4);
    ASSERT_EQ(selectedTab(), 4);
    gfx(id).shapes[0].name = "A";
    // Two items, then a third added on top at its stepped place, selected.
    ASSERT_TRUE(pressInTab("Ellipse"));
    gfx(id).shapes[0].name = "B";
    vm.canvasEdit.selectedShape = 1;
    size_t steps = undoSteps();
    ASSERT_TRUE(pressInTab("Rectangle"));
    EXPECT_EQ(undoSteps(), steps + 1);
    ASSERT_EQ(gfx(id).shapes.size(), 3u);
    EXPECT_EQ(gfx(id).shapes[0].type, kShapeRectangle);
    EXPECT_FLOAT_EQ(gfx(id).shapes[0].xf.posX.v, 80);
    EXPECT_FLOAT_EQ(gfx(id).shapes[0].xf.posY.v, 80);
    EXPECT_FLOAT_EQ(gfx(id).shapes[1].xf.posX.v, 40);
    EXPECT_EQ(vm.canvasEdit.selectedShape, 0);
    gfx(id).shapes[0].name = "C";

    // Duplicating the second of three: the copy second, selected, 30 right.
    vm.canvasEdit.selectedShape = 1;
    driver.step(2);
    ASSERT_TRUE(pressInTab("Duplicate"));
    EXPECT_EQ(names(gfx(id)), (std::vector<std::string>{"C", "B copy", "B", "A"}));
    EXPECT_EQ(vm.canvasEdit.selectedShape, 1);
    EXPECT_FLOAT_EQ(gfx(id).shapes[1].xf.posX.v, gfx(id).shapes[2].xf.posX.v + 30);

    // Up on the first and Down on the last do nothing.
    vm.canvasEdit.selectedShape = 0;
    driver.step(2);
    steps = undoSteps();
    ASSERT_TRUE(pressInTab("Up"));
    vm.canvasEdit.selectedShape = 3;
    driver.step(2);
    ASSERT_TRUE(pressInTab("Down"));
    EXPECT_EQ(names(gfx(id)), (std::vector<std::string>{"C", "B copy", "B", "A"}));
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_EQ(vm.canvasEdit.selectedShape, 3);
    // Up moves the last item one higher, the selection follows.
    ASSERT_TRUE(pressInTab("Up"));
    EXPECT_EQ(names(gfx(id)), (std::vector<std::string>{"C", "B copy", "A", "B"}));
    EXPECT_EQ(vm.canvasEdit.selectedShape, 2);
    ASSERT_TRUE(pressInTab("Down"));
    EXPECT_EQ(vm.canvasEdit.selectedShape, 3);
    ASSERT_TRUE(vm.undo());
    EXPECT_EQ(names(*vm.timeline.findClip(id)->gfx), (std::vector<std::string>{"C", "B copy", "A", "B"}));

    // A hidden item is listed so; clicking a row selects it.
    gfx(id).shapes[2].visible = false;
    driver.step(2);
    EXPECT_TRUE(hasText("A  (hidden)"));
    ASSERT_TRUE(press(kTab, "C##0"));
    EXPECT_EQ(vm.canvasEdit.selectedShape, 0);

    // Deleting the first selects the new first; deleting all says so.
    ASSERT_TRUE(pressInTab("Delete"));
    EXPECT_EQ(names(gfx(id)), (std::vector<std::string>{"B copy", "A", "B"}));
    EXPECT_EQ(vm.canvasEdit.selectedShape, 0);
    vm.canvasEdit.selectedShape = 2;
    driver.step(2);
    ASSERT_TRUE(pressInTab("Delete"));
    EXPECT_EQ(vm.canvasEdit.selectedShape, 1) << "the item above";
    ASSERT_TRUE(pressInTab("Delete"));
    ASSERT_TRUE(pressInTab("Delete"));
    EXPECT_TRUE(gfx(id).shapes.empty());
    EXPECT_TRUE(hasText("No shapes."));
    EXPECT_EQ(inTab("Delete"), nullptr);
}

TEST_F(ShapesTab, ItemEditorPerTypePathAndSwitches) {
    const int id = layer(4, 4);  // a polygon
    ASSERT_EQ(gfx(id).shapes[0].type, kShapePolygon);
    EXPECT_NE(inTab("Outer radius"), nullptr);
    EXPECT_EQ(inTab("Inner radius"), nullptr);
    ASSERT_TRUE(pick({"Type##ps"}, "Star"));
    EXPECT_EQ(gfx(id).shapes[0].type, kShapeStar);
    EXPECT_NE(inTab("Inner radius"), nullptr);
    EXPECT_NE(inTab("Inner roundness"), nullptr);

    // The seed of the path wiggle and the name take no undo step.
    ASSERT_TRUE(pressInTab("Wiggle paths"));
    const size_t steps = undoSteps();
    ASSERT_TRUE(typeAt(reach(kTab, "Seed##wig"), "9"));
    EXPECT_EQ(gfx(id).shapes[0].wigSeed, 9);
    ASSERT_TRUE(typeAt(reach(kTab, "Name##sh"), "Spark"));
    EXPECT_EQ(gfx(id).shapes[0].name, "Spark");
    EXPECT_EQ(undoSteps(), steps);

    // Repeater's scale per copy shows a percentage.
    ASSERT_TRUE(pressInTab("Repeater"));
    gfx(id).shapes[0].repScale.v = 2.37f;
    driver.step(2);
    EXPECT_TRUE(hasText("237 %"));
    ASSERT_TRUE(typeAt(reach(kTab, "Scale per copy"), "300"));
    EXPECT_FLOAT_EQ(gfx(id).shapes[0].repScale.v, 3.0f);

    // A path: "Closed" writes the default path and every key; the pen switch
    // arms the viewer without an undo step.
    const int path = layer(6, 4);
    GfxShape& s = gfx(path).shapes[0];
    s.path.toggleKey(0);
    s.path.toggleKey(10);
    driver.step(2);
    EXPECT_TRUE(hasText("Path: 4 points"));
    ASSERT_TRUE(pressInTab("Closed"));
    EXPECT_FALSE(gfx(path).shapes[0].path.value.closed);
    for (const PathKey& k : gfx(path).shapes[0].path.keys) EXPECT_FALSE(k.path.closed);
    const size_t before = undoSteps();
    ASSERT_TRUE(pressInTab("Pen: click in the viewer adds points"));
    EXPECT_TRUE(vm.canvasEdit.penMode);
    EXPECT_EQ(undoSteps(), before);
    EXPECT_EQ(inTab("Convert to editable path"), nullptr);
}

TEST_F(ShapesTab, PaintEditorAndConversionToAPath) {
    const int id = layer(2, 4);
    GfxShape& s = gfx(id).shapes[0];
    s.fill.c0.r.v = 0.25f;
    driver.step(2);
    EXPECT_TRUE(hasText("Colour"));
    EXPECT_FALSE(hasText("Start colour"));
    ASSERT_TRUE(pick({"fill", "Type"}, "Linear gradient"));
    EXPECT_EQ(gfx(id).shapes[0].fill.type, 1);
    EXPECT_TRUE(hasText("Start colour"));
    EXPECT_TRUE(hasText("End colour"));
    EXPECT_FLOAT_EQ(gfx(id).shapes[0].fill.c0.r.v, 0.25f) << "the first colour keeps its values";
    // The stroke has its own paint under its own scope.
    ASSERT_TRUE(pressInTab("Stroke##on"));
    EXPECT_TRUE(gfx(id).shapes[0].stroke.on);
    ASSERT_TRUE(pick({"stroke", "Type"}, "Radial gradient"));
    EXPECT_EQ(gfx(id).shapes[0].stroke.paint.type, 2);
    EXPECT_TRUE(hasText("Edge point"));
    ASSERT_TRUE(pressInTab("Dashes"));
    EXPECT_NE(inTab("Dash offset"), nullptr);
    EXPECT_EQ(inTab("Miter limit"), nullptr) << "shown for the miter join only";
    ASSERT_TRUE(pick({"Line join"}, "Miter"));
    EXPECT_EQ(gfx(id).shapes[0].stroke.join, 0);
    EXPECT_NE(inTab("Miter limit"), nullptr);
    ASSERT_TRUE(pick({"Line cap"}, "Projecting"));
    EXPECT_EQ(gfx(id).shapes[0].stroke.cap, 2);

    // An unrounded rectangle becomes its four exact corners, one undo step.
    gfx(id).shapes[0].xf.rotation.v = 12;
    driver.step(2);
    const GfxShape rect = gfx(id).shapes[0];
    const size_t steps = undoSteps();
    ASSERT_TRUE(pressInTab("Convert to editable path"));
    EXPECT_EQ(undoSteps(), steps + 1);
    const GfxShape& p = gfx(id).shapes[0];
    EXPECT_EQ(p.type, kShapePath);
    const BezierPath corners = makeRectPath(rect.posX.v, rect.posY.v, rect.width.v, rect.height.v);
    ASSERT_EQ(p.path.value.v.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(p.path.value.v[i].x, corners.v[i].x);
    EXPECT_FLOAT_EQ(p.xf.rotation.v, 12);
    EXPECT_TRUE(p.stroke.on);
    EXPECT_TRUE(hasText("Path: 4 points"));
    ASSERT_TRUE(vm.undo());
    EXPECT_EQ(vm.timeline.findClip(id)->gfx->shapes[0].type, kShapeRectangle);
}

TEST_F(ShapesTab, LongMultiByteNamesEditWholeAndSave) {
    const int id = layer(2, 4);
    std::string longName;
    while (longName.size() < 198) longName += "\xc3\xa9";  // é, two bytes each
    longName += "\xe2\x82\xac";                           // €, three bytes over the 200th
    gfx(id).shapes[0].name = longName;
    driver.step(2);
    const ui_log::Item* name = reach(kTab, "Name##sh");
    ASSERT_NE(name, nullptr);
    ASSERT_TRUE(pressAt(name));
    driver.pressKey(ImGuiKey_End);
    driver.type("!");
    driver.pressKey(ImGuiKey_Enter);
    driver.step(2);
    EXPECT_EQ(gfx(id).shapes[0].name, longName + "!");

    const std::string saved = vm.projectJson();
    std::string error;
    ASSERT_TRUE(vm.loadProject(saved, error)) << error;
    ASSERT_NE(vm.timeline.findClip(id), nullptr);
    EXPECT_EQ(vm.timeline.findClip(id)->gfx->shapes[0].name, longName + "!");
}

}  // namespace

namespace {

using ShapesTabPicture = layer_tabs::LayerTabs;

// Differing pixels between two frames.
long differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    long n = 0;
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
        n += std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > 24;
    return n;
}

TEST_F(ShapesTabPicture, StrokeModifiersAndTheConversionShowInTheFrame) {
    vm.timeline.width = 320;
    vm.timeline.height = 180;
    const int id = layer(2, 4);
    GfxShape& s = gfx(id).shapes[0];
    s.width.v = 120;
    s.height.v = 80;
    driver.step(2);
    const std::vector<uint8_t> plain = composed(50, 320, 180);
    ASSERT_GT(lit(plain), 5000);

    // Each modifier switched on through its box changes the rendered shape.
    for (const char* box : {"Round corners", "Wiggle paths", "Zig zag", "Repeater", "Trim paths"}) {
        ASSERT_TRUE(pressInTab(box)) << box;
        if (std::string(box) == "Trim paths") {
            gfx(id).shapes[0].trimEnd.v = 40;
            driver.step(2);
        }
        if (std::string(box) == "Round corners") {
            gfx(id).shapes[0].cornerRadius.v = 30;
            driver.step(2);
        }
        EXPECT_GT(differing(composed(50, 320, 180), plain), 100) << box;
        ASSERT_TRUE(pressInTab(box)) << box;
        EXPECT_EQ(differing(composed(50, 320, 180), plain), 0) << box << " off again";
    }
    // The stroke with dashes: dashed differs from solid.
    ASSERT_TRUE(pressInTab("Stroke##on"));
    gfx(id).shapes[0].stroke.width.v = 8;
    driver.step(2);
    const std::vector<uint8_t> stroked = composed(50, 320, 180);
    EXPECT_GT(differing(stroked, plain), 100);
    ASSERT_TRUE(pressInTab("Dashes"));
    EXPECT_GT(differing(composed(50, 320, 180), stroked), 50);
    ASSERT_TRUE(pressInTab("Dashes"));
    ASSERT_TRUE(pressInTab("Stroke##on"));

    // A gradient moves with the item: the shifted item gives the shifted picture.
    ASSERT_TRUE(pick({"fill", "Type"}, "Linear gradient"));
    const std::vector<uint8_t> graded = composed(50, 320, 180);
    gfx(id).shapes[0].xf.posX.v += 20;
    driver.step(2);
    const std::vector<uint8_t> moved = composed(50, 320, 180);
    long same = 0, total = 0;
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x + 20 < 320; ++x) {
            const size_t a = (static_cast<size_t>(y) * 320 + x) * 4, b = a + 20 * 4;
            if (graded[a] + graded[a + 1] + graded[a + 2] < 30) continue;
            ++total;
            same += std::abs(graded[a] - moved[b]) + std::abs(graded[a + 2] - moved[b + 2]) <= 6;
        }
    ASSERT_GT(total, 1000);
    EXPECT_GT(same, total * 95 / 100);
    gfx(id).shapes[0].xf.posX.v -= 20;
    ASSERT_TRUE(pick({"fill", "Type"}, "Solid colour"));

    // An unrounded rectangle converted keeps its picture within a pixel.
    ASSERT_TRUE(pressInTab("Convert to editable path"));
    ASSERT_EQ(gfx(id).shapes[0].type, kShapePath);
    EXPECT_LT(differing(composed(50, 320, 180), plain), 2 * (120 + 80));
}

// A rectangle item made into each other shape and converted through the
// button, rendered through the preview before and after. Tolerance: no pixel
// whose centre lies more than 1 pixel from the outline disagrees with it.
TEST_F(ShapesTabPicture, ConvertedShapesKeepTheirPictureOrTakeTheRulesPoints) {
    vm.timeline.width = 320;
    vm.timeline.height = 180;
    const int id = layer(2, 4);
    const GfxShape rectangle = gfx(id).shapes[0];
    struct Case {
        const char* what;
        int type;
        std::function<void(GfxShape&)> set;
        bool longOutline;  // 96 points or more: sampled, not kept whole
    };
    const Case cases[] = {
        {"rounded rectangle", kShapeRectangle,
         [](GfxShape& s) {
             s.width.v = 150;
             s.height.v = 90;
             s.roundness.v = 12;
         },
         false},
        {"small ellipse", kShapeEllipse, [](GfxShape& s) { s.width.v = 90; s.height.v = 60; }, false},
        {"hexagon", kShapePolygon,
         [](GfxShape& s) {
             s.points.v = 6;
             s.outerRadius.v = 70;
             s.starRotation.v = 10;
         },
         false},
        {"star", kShapeStar, [](GfxShape& s) { s.points.v = 5; s.outerRadius.v = 80; s.innerRadius.v = 32; }, false},
        // Large in the item's own space, shrunk by its own scale: the outline
        // is taken without that scale.
        {"large ellipse", kShapeEllipse,
         [](GfxShape& s) { s.width.v = 900; s.height.v = 500; s.xf.scaleX.v = s.xf.scaleY.v = 0.3f; }, true},
        {"rounded star", kShapeStar,
         [](GfxShape& s) {
             s.points.v = 7;
             s.outerRadius.v = 280;
             s.innerRadius.v = 150;
             s.outerRound.v = 60;
             s.xf.scaleX.v = s.xf.scaleY.v = 0.3f;
         },
         true},
    };
    for (const Case& c : cases) {
        GfxShape& s = gfx(id).shapes[0] = rectangle;
        s.type = c.type;
        c.set(s);
        s.xf.posX.v = 12;  // its own transform, kept by the conversion
        s.xf.rotation.v = 15;
        driver.step(2);

        GfxShape plain = s;
        plain.xf = GfxTransform{};
        std::vector<OutlinePoints> outlines;
        shapeOutlines(plain, 0, outlines);
        ASSERT_FALSE(outlines.empty()) << c.what;
        const OutlinePoints outline = outlines.front();
        const size_t n = outline.size();
        EXPECT_EQ(n >= 96, c.longOutline) << c.what << ": " << n << " points";
        const std::vector<uint8_t> before = composed(50, 320, 180);
        ASSERT_GT(lit(before), 1000) << c.what;
        EXPECT_EQ(disagreeing(before, 320, 180, canvasOutline(gfx(id), s, 0), 1.0f), 0) << c.what;

        const size_t steps = undoSteps();
        ASSERT_TRUE(pressInTab("Convert to editable path")) << c.what;
        EXPECT_EQ(undoSteps(), steps + 1) << c.what;
        const GfxShape& p = gfx(id).shapes[0];
        ASSERT_EQ(p.type, kShapePath) << c.what;
        EXPECT_TRUE(p.path.keys.empty() && p.path.value.closed) << c.what;
        EXPECT_EQ(p.xf.posX.v, 12) << c.what;
        EXPECT_EQ(p.xf.rotation.v, 15) << c.what;
        // Every c-th point of the outline, c = max(1, n / 48), until the
        // next step would reach the repeated first point.
        const size_t step = std::max<size_t>(1, n / 48);
        ASSERT_EQ(p.path.value.v.size(), (n - 2) / step + 1) << c.what;
        for (size_t i = 0; i < p.path.value.v.size(); ++i) {
            EXPECT_EQ(p.path.value.v[i].x, outline[i * step].x) << c.what << " vertex " << i;
            EXPECT_EQ(p.path.value.v[i].y, outline[i * step].y) << c.what << " vertex " << i;
        }

        // The picture: the new path's polygon, and where every point was
        // kept, the old picture within a pixel.
        const std::vector<uint8_t> after = composed(50, 320, 180);
        EXPECT_EQ(disagreeing(after, 320, 180, canvasOutline(gfx(id), p, 0), 1.0f), 0) << c.what;
        if (!c.longOutline) {
            EXPECT_EQ(disagreeing(after, 320, 180, canvasOutline(gfx(id), s, 0), 1.0f), 0) << c.what;
        } else {
            EXPECT_GT(differing(after, before), 0) << c.what << ": the sampled polygon cuts the curve";
        }
    }
}

}  // namespace

namespace {

using ShapesTabViewer = layer_tabs::LayerTabs;

TEST_F(ShapesTabViewer, ThePenSwitchLetsAViewerClickAddAVertex) {
    vm.timeline.width = 640;
    vm.timeline.height = 360;
    vm.guides.snapLayers = vm.guides.snapSpacing = false;
    const int id = layer(6, 4);
    const size_t before = gfx(id).shapes[0].path.value.v.size();
    ASSERT_TRUE(pressInTab("Pen: click in the viewer adds points"));
    ASSERT_TRUE(vm.canvasEdit.penMode);
    // The window out of the way, a click on empty canvas near a corner.
    vm.showGfxEditor = false;
    vm.playback.previewDirty = true;
    driver.step(4);
    const PreviewState& p = app.previewState;
    ASSERT_GT(p.picW, 0);
    const float x = 600, y = 330;
    const ImVec2 at((x / 640 - p.viewX0) / (p.viewX1 - p.viewX0) * p.picW + p.picX,
                    (y / 360 - p.viewY0) / (p.viewY1 - p.viewY0) * p.picH + p.picY);
    driver.moveTo(at);
    driver.step();
    driver.mouseDown();
    driver.step();
    driver.mouseUp();
    driver.step(2);
    EXPECT_EQ(clip(id).gfx->shapes[0].path.value.v.size(), before + 1);
}

}  // namespace
