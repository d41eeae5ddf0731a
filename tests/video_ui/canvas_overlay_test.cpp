// The look of the canvas over the video preview, read back from the draw list:
// the layer box, anchor, rotation and scale handles of a shape layer, the
// width handle alone of a paragraph, the dimmed box while a mask is edited,
// the gradient labels, the media frame, and nothing for two selected clips.
#include <gtest/gtest.h>

#include "render/text_layer/text_layer.h"
#include "render/vector/graphics_renderer.h"
#include "tests/gfx_ui/draw_list_reader.h"
#include "tests/gfx_ui/layout_fixture.h"
#include "video_ui/video_mode.h"

using namespace draw_test;

namespace {

// The overlay's blue varies between elements by alpha alone: 230 here, 110 for the box dimmed by a
// mask, 160 for the media frame. The alpha is what tells them apart in the checks.
const ImU32 kBox = IM_COL32(80, 170, 255, 230);
const ImU32 kWhite = IM_COL32(255, 255, 255, 255);

// A test shapes a clip, adds it, draws a frame with overlay() and looks for lines, fills and text
// in the returned list. GoogleTest makes a new fixture for every test, so selection and drag state
// do not carry over.
class CanvasOverlayLook : public ::testing::Test {
protected:
    void SetUp() override {
        vm.active = true;
        vm.timeline.width = 640;
        vm.timeline.height = 360;
        // The media frame test ends by wanting an empty vertex buffer, so guides are switched off.
        vm.guides.showGuides = false;
        vm.timeline.addTrack("V1", kTrackVideo);
        vm.timeline.addTrack("V2", kTrackVideo);
    }
    // One overlay frame over a 1280 x 720 picture at (100, 50) showing the whole canvas.
    ImDrawList* overlay(bool* used = nullptr) {
        ImDrawList* dl = ctx.list();
        const bool result = vm.canvasOverlay(dl, ImVec2(100, 50), ImVec2(1280, 720), ImVec2(0, 0), ImVec2(1, 1));
        if (used) *used = result;
        return dl;
    }
    // Canvas point to screen point. The 640 x 360 canvas fills 1280 x 720, hence the factor 2:
    // at(150, 120) is (100 + 300, 50 + 240) = (400, 290). It must change together with the canvas
    // size or the rectangle in overlay().
    ImVec2 at(float x, float y) const { return ImVec2(100 + 2 * x, 50 + 2 * y); }
    // Replaces the selection with the new clip, so a test of two selected clips sets the selection
    // after both calls.
    int add(Clip c, int track = 0) {
        const int id = vm.timeline.addClip(track, c, 0);
        vm.selection = {id};
        return id;
    }
    // The box is 100 x 60 canvas units round its centre: shape(200, 150) spans x 150 to 250 and y
    // 120 to 180.
    static Clip shape(float cx, float cy) { return layout_test::boxLayer(cx - 50, cy - 30, cx + 50, cy + 30, "Shape"); }
    DrawContext ctx;
    VideoMode vm;
};

TEST_F(CanvasOverlayLook, AShapeLayersBoxAnchorAndHandles) {
    add(shape(200, 150));
    ImDrawList* dl = overlay();
    EXPECT_EQ(countLines(*dl, at(150, 120), at(250, 120), kBox), 1) << "top edge";
    EXPECT_EQ(countLines(*dl, at(250, 180), at(150, 180), kBox), 1) << "bottom edge";
    // The cross arms, like the stem and handle sizes below, are screen pixels added after at(), so
    // the canvas factor does not double them.
    const ImVec2 a = at(200, 150);
    EXPECT_EQ(countLines(*dl, ImVec2(a.x - 9, a.y), ImVec2(a.x + 9, a.y), kBox), 1) << "the anchor's cross";
    const ImVec2 top = at(200, 120);
    EXPECT_EQ(countLines(*dl, top, ImVec2(top.x, top.y - 26), kBox), 1) << "the rotation handle's stem";
    const ImVec2 c2 = at(250, 180);
    EXPECT_TRUE(hasFill(*dl, ImVec2(c2.x - 4, c2.y - 4), ImVec2(c2.x + 4, c2.y + 4), kWhite)) << "scale handle";
}

TEST_F(CanvasOverlayLook, AParagraphShowsOnlyTheWidthHandle) {
    Clip c = layout_test::textLayerAt("Words", kBoxParagraph, 320, 180, 40);
    c.gfx.write().text.boxW.v = 200;
    add(c);
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // The paragraph's height follows from its text layout, so the bounds are measured. They are
    // relative to the clip's position, hence the 320 and 180 added below.
    ASSERT_TRUE(graphicsBounds(*c.gfx, 0, x0, y0, x1, y1, textLayerHooks()));
    ImDrawList* dl = overlay();
    const ImVec2 right = at(320 + x1, 180 + (y0 + y1) / 2), corner = at(320 + x1, 180 + y1);
    EXPECT_TRUE(hasFill(*dl, ImVec2(right.x - 4, right.y - 4), ImVec2(right.x + 4, right.y + 4), kWhite));
    EXPECT_FALSE(hasFill(*dl, ImVec2(corner.x - 4, corner.y - 4), ImVec2(corner.x + 4, corner.y + 4), kWhite))
        << "no corner or scale handle";
}

TEST_F(CanvasOverlayLook, AnEditedMaskDimsTheBoxAndLabelsGradientPoints) {
    Clip c = shape(200, 150);
    ClipMask gradient;
    gradient.type = 5;
    // Gradient points count from the layer's centre: 200 - 50 = 150, so the start point is at(150,
    // 150) = (400, 350) and its label sits at (408, 344).
    gradient.gx0.v = -50;
    gradient.gx1.v = 50;
    c.masks.push_back(gradient);
    add(c);
    vm.canvasEdit.selectedMask = 0;
    ImDrawList* dl = overlay();
    EXPECT_EQ(countLines(*dl, at(150, 120), at(250, 120), IM_COL32(80, 170, 255, 110)), 1) << "dimmed box";
    EXPECT_EQ(countLines(*dl, at(200, 120), ImVec2(at(200, 120).x, at(200, 120).y - 26), kBox), 0)
        << "no rotation handle";
    const ImU32 yellow = IM_COL32(255, 210, 60, 240);
    EXPECT_TRUE(hasText(*dl, ImVec2(at(150, 150).x + 8, at(150, 150).y - 6), yellow, "start"));
    EXPECT_TRUE(hasText(*dl, ImVec2(at(250, 150).x + 8, at(250, 150).y - 6), yellow, "end"));

    // The clip has one mask, so 3 is out of range; drawing the next frame resets it.
    vm.canvasEdit.selectedMask = 3;
    overlay();
    EXPECT_EQ(vm.canvasEdit.selectedMask, -1) << "an index beyond the masks is dropped";
}

TEST_F(CanvasOverlayLook, TheMediaFrameAndNothingForTwoClips) {
    Clip picture = layout_test::mediaLayer(320, 180, "Picture");
    picture.fit = kFitOriginal;
    const int a = add(picture);
    ImDrawList* dl = overlay();
    // A frame 320 wide, centred on the 640-wide canvas, starts at (640 - 320) / 2 = 160 and ends
    // at 480.
    EXPECT_EQ(countLines(*dl, at(160, 90), at(480, 90), IM_COL32(80, 170, 255, 160)), 1);

    // Both clips start at frame 0, so the second goes on the other track.
    const int b = add(shape(100, 100), 1);
    vm.selection = {a, b};
    bool used = true;
    dl = overlay(&used);
    EXPECT_FALSE(used);
    EXPECT_EQ(countColour(*dl, IM_COL32(80, 170, 255, 160)) + countColour(*dl, kBox), 0);

    // This clip alone drew its frame above, so the refusal now comes from the export.
    vm.selection = {a};
    vm.exportRun.exporting = true;
    vm.canvasEdit.canvasDrag = kDragMoveMedia;
    dl = overlay(&used);
    EXPECT_FALSE(used);
    EXPECT_EQ(vm.canvasEdit.canvasDrag, kDragNone) << "no drag outlives an export start";
    EXPECT_EQ(dl->VtxBuffer.Size, 0);
}

TEST_F(CanvasOverlayLook, PathVerticesAndTheirHandles) {
    Clip c = shape(200, 150);
    GfxShape& item = c.gfx.write().shapes[0];
    item.type = kShapePath;
    // Handles are offsets from their vertex: the second vertex is at canvas x 200 + 50 = 250, its
    // in-handle at 230 and its out-handle at 270.
    item.path.value.v = {PathVertex{-50, 0}, PathVertex{50, 0, -20, 0, 20, 0}};
    add(c);
    ImDrawList* dl = overlay();
    const ImU32 yellow = IM_COL32(255, 210, 60, 240), handleLine = IM_COL32(255, 210, 60, 150);
    const ImVec2 first = at(150, 150), second = at(250, 150);
    EXPECT_EQ(countLines(*dl, ImVec2(first.x - 7, first.y - 7), ImVec2(first.x + 7, first.y - 7), yellow, 1.1f), 1)
        << "the first vertex's extra square (an outline sits half a pixel inside its corners)";
    EXPECT_TRUE(hasFill(*dl, ImVec2(first.x - 4, first.y - 4), ImVec2(first.x + 4, first.y + 4), kWhite));
    EXPECT_EQ(countLines(*dl, at(230, 150), second, handleLine), 1) << "in-handle line";
    EXPECT_EQ(countLines(*dl, second, at(270, 150), handleLine), 1) << "out-handle line";
    EXPECT_EQ(countColour(*dl, handleLine), 2) << "a vertex without handles shows none";
}

TEST(PointInQuad, EvenOddOverFourEdges) {
    const ImVec2 square[4] = {ImVec2(0, 0), ImVec2(10, 0), ImVec2(10, 10), ImVec2(0, 10)};
    const ImVec2 diamond[4] = {ImVec2(5, 0), ImVec2(10, 5), ImVec2(5, 10), ImVec2(0, 5)};
    // All corners have y = 0, so no edge passes from one side of the point to the other: zero
    // crossings, an even count.
    const ImVec2 flat[4] = {ImVec2(0, 0), ImVec2(10, 0), ImVec2(10, 0), ImVec2(0, 0)};
    EXPECT_TRUE(pointInQuad(square, ImVec2(5, 5)));
    EXPECT_FALSE(pointInQuad(square, ImVec2(11, 5)));
    EXPECT_TRUE(pointInQuad(diamond, ImVec2(5, 5)));
    // This point is inside the diamond's bounding box but beyond its edge x + y = 5, so a
    // bounding-box test would fail here.
    EXPECT_FALSE(pointInQuad(diamond, ImVec2(1, 1)));
    EXPECT_FALSE(pointInQuad(flat, ImVec2(5, 0))) << "a degenerate quad holds nothing";
}

}  // namespace
