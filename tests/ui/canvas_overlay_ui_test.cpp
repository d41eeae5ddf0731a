// The canvas over the video preview on the real App under its own X server:
// layers dragged, snapped, rotated, scaled and resized through the gizmo,
// masks and pen paths edited by their handles, each checked in the timeline
// and its undo history, with the selection set through the editor's state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "render/text_layer/text_layer.h"
#include "render/vector/graphics_renderer.h"
#include "imgui_internal.h"
#include "stb_image_write.h"
#include "tests/gfx_ui/draw_list_reader.h"
#include "tests/gfx_ui/layout_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/ui_driver.h"
#include "video_ui/video_mode.h"

using ui_test::AppSession;
using ui_test::UiDriver;

namespace {

namespace fs = std::filesystem;

// ImGui names the modifiers with ImGuiMod_ values while the driver's key helpers take an ImGuiKey,
// so the casts let drag() hold Shift, Ctrl or Alt through the same parameter as an ordinary key.
const ImGuiKey kShift = static_cast<ImGuiKey>(ImGuiMod_Shift);
const ImGuiKey kCtrl = static_cast<ImGuiKey>(ImGuiMod_Ctrl);
const ImGuiKey kAlt = static_cast<ImGuiKey>(ImGuiMod_Alt);

// The folder is made on demand, because a screenshot is written into it straight away. An existing
// folder is no error for create_directories, so each test may call this in any order.
fs::path reviewFile(const std::string& name) {
    const fs::path folder = fs::path(OXTALINE_REVIEW_DIR);
    fs::create_directories(folder);
    return folder / name;
}

// A shape layer whose w x h rectangle is centred on (cx, cy).
Clip shapeLayer(const std::string& name, float cx, float cy, float w, float h) {
    // Turns a centre and a size into the two corners boxLayer takes: centre (200, 150) with 80 x
    // 60 becomes (160, 120) to (240, 180). The tests work out their snap distances from these
    // edges.
    return layout_test::boxLayer(cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2, name);
}

// A picture layer shown at its own size.
Clip pictureLayer(const std::string& name, int32_t w, int32_t h) {
    Clip c = layout_test::mediaLayer(w, h, name);
    c.still = true;
    c.fit = kFitOriginal;
    return c;
}

// Starts a fresh App for each test with one video timeline of 640 x 360. Tests state positions in
// canvas pixels, turn them into screen pixels with screen() or pxPerCanvas(), play the gesture
// through the driver and then read the clip back from the timeline.
class CanvasOverlayUi : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here also keeps the test body from running, so no test drives an App
        // that did not start.
        ASSERT_TRUE(session.started);
        driver.step(3);
        ASSERT_TRUE(driver.chooseMenuEntry("Video", "New video timeline")) << driver.listItems();
        ASSERT_TRUE(vm.active);
        vm.timeline.width = 640;
        vm.timeline.height = 360;
        // Layer and spacing magnets are off so that a second layer cannot bend a drag. The general
        // switch, guides.snap, is left alone; tests that need wholly free movement turn it off
        // themselves.
        vm.guides.snapLayers = vm.guides.snapSpacing = false;
        // This is an index into timeline.tracks, not a track id. Tests put a second layer on video
        // + 1.
        video = vm.timeline.trackOfKind(kTrackVideo);
    }

    // Adds a layer at frame 0, selects it and lets the preview compose it.
    int add(const Clip& clip, int track = -1) {
        // A negative track stands for the video track found in SetUp. The new clip replaces the
        // whole selection, which matters because the gizmo serves a single selected clip, and the
        // frames stepped afterwards let the preview catch up before a test aims at it.
        const int id = vm.timeline.addClip(track < 0 ? video : track, clip, 0);
        vm.selection = {id};
        vm.playback.previewDirty = true;
        driver.step(4);
        return id;
    }
    // Looks the clip up on each call, so a check sees the state after an edit. The result of the
    // lookup is dereferenced untested: the id must belong to a clip that is still on the timeline.
    Clip& clip(int id) { return *vm.timeline.findClip(id); }
    // The viewer window's draw list of the last frame.
    const ImDrawList& viewer() const { return *ImGui::FindWindowByName("Preview")->DrawList; }

    // Canvas pixels to the screen through the preview's picture and view.
    ImVec2 screen(float x, float y) const {
        // A canvas position becomes a fraction of the canvas, then a fraction of the visible view,
        // then a place in the shown picture. With picX 10, picW 960 and a view from 0.25 to 0.75,
        // x = 200 gives 0.3125, then 0.0625 / 0.5 = 0.125, then 130 on the screen.
        const PreviewState& p = app.previewState;
        const float W = static_cast<float>(vm.timeline.width), H = static_cast<float>(vm.timeline.height);
        return ImVec2((x / W - p.viewX0) / (p.viewX1 - p.viewX0) * p.picW + p.picX,
                      (y / H - p.viewY0) / (p.viewY1 - p.viewY0) * p.picH + p.picY);
    }
    // Presses at a canvas point, moves by a screen delta in steps, releases.
    void drag(ImVec2 from, ImVec2 delta, ImGuiKey held = ImGuiKey_None, int steps = 6) {
        // The pointer rests on the start point for a frame before the button goes down, so the
        // overlay has seen what is under it. The modifier goes down before the button and up only
        // after the release frame, so it covers the whole gesture.
        driver.moveTo(from);
        driver.step();
        if (held != ImGuiKey_None) driver.keyDown(held);
        driver.mouseDown();
        driver.step();
        for (int i = 1; i <= steps; ++i) {
            // The float delta is multiplied by i before the division, so i / steps is never an
            // integer division. A delta of 60 in six steps moves on by 10 a frame and ends exactly
            // on the target.
            driver.moveTo(ImVec2(from.x + delta.x * i / steps, from.y + delta.y * i / steps));
            driver.step();
        }
        driver.mouseUp();
        driver.step();
        if (held != ImGuiKey_None) driver.keyUp(held);
        driver.step();
    }
    // Presses at from, moves there in steps and keeps the button down.
    void press(ImVec2 from, ImVec2 to, int steps = 4) {
        // Unlike drag(), the second argument is a screen position and not a delta. The button
        // stays down so that a test can read what exists only during a move, such as the snap
        // hits; release() has to follow.
        driver.moveTo(from);
        driver.step();
        driver.mouseDown();
        driver.step();
        for (int i = 1; i <= steps; ++i) {
            driver.moveTo(ImVec2(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps));
            driver.step();
        }
    }
    void release() {
        driver.mouseUp();
        driver.step(2);
    }
    // The layer's box corners on the canvas: c0 top-left, c1 top-right, c2 bottom-right, c3 bottom-left.
    ImVec2 corner(int id, int which) {
        // Takes the layer's bounds in its own space and maps the chosen corner through the clip's
        // canvas transform, so position, rotation and scale are all included. The bounds are those
        // of frame 0, while the transform is that of the frame at the playhead.
        const Clip& c = clip(id);
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        graphicsBounds(*c.gfx, 0, x0, y0, x1, y1, textLayerHooks());
        const Mat2D M = vm.clipCanvasTransform(c, static_cast<double>(vm.clipFrameAtPlayhead(c)));
        const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
        return ImVec2(M.mapX(xs[which], ys[which]), M.mapY(xs[which], ys[which]));
    }
    ImVec2 onScreen(ImVec2 canvasPoint) const { return screen(canvasPoint.x, canvasPoint.y); }
    // Screen pixels per canvas pixel while the whole canvas is in view. It leaves the zoom out, so
    // a zoomed view has to divide it by the visible fraction as well.
    float pxPerCanvas() const { return app.previewState.picW / static_cast<float>(vm.timeline.width); }

    // Members are initialised in the order of their declaration: app refers into session, vm into
    // app, and the driver takes the session's app. The session therefore has to stay first.
    AppSession session;
    App& app = session.app;
    VideoMode& vm = app.videoMode;
    UiDriver driver{session.app};
    int video = 0;
};

TEST_F(CanvasOverlayUi, DraggingAShapeLayerMovesItAndPushesOneUndoStep) {
    const int id = add(shapeLayer("Box", 200, 150, 80, 60));
    // The picture's width gives the scale k. Without a picture k would be near zero, and the drag
    // below would hardly move the pointer.
    ASSERT_GT(app.previewState.picW, 100) << "the composed frame is shown";
    const size_t undo = vm.history.undoStates.size();
    const float k = pxPerCanvas();
    drag(screen(200, 150), ImVec2(40 * k, 20 * k));
    EXPECT_NEAR(clip(id).gfx->xf.posX.v, 240, 1.0);
    EXPECT_NEAR(clip(id).gfx->xf.posY.v, 170, 1.0);
    EXPECT_TRUE(clip(id).gfx->xf.posX.keys.empty()) << "no keys: the constant value changes";
    EXPECT_EQ(vm.history.undoStates.size(), undo + 1);
    // The drag mode has to return to none on release, or the next mouse move would still count as
    // part of this gesture.
    EXPECT_EQ(vm.canvasEdit.canvasDrag, kDragNone);
}

TEST_F(CanvasOverlayUi, DraggingTextAndNullLayers) {
    vm.guides.snap = false;
    const float k = pxPerCanvas();
    const int text = add(layout_test::textLayerAt("Move me", kBoxPoint, 200, 150, 40));
    // A text's box need not be centred on its position, so the press aims at the middle between
    // two opposite corners. The expected values still refer to the position: 200 - 20 and 150 +
    // 25.
    const ImVec2 c0 = corner(text, 0), c2 = corner(text, 2);
    drag(screen((c0.x + c2.x) / 2, (c0.y + c2.y) / 2), ImVec2(-20 * k, 25 * k));
    EXPECT_NEAR(clip(text).gfx->xf.posX.v, 180, 1.0);
    EXPECT_NEAR(clip(text).gfx->xf.posY.v, 175, 1.0);

    const int null = add(layout_test::nullLayer(450, 250), video + 1);
    // The count is taken again after the second layer was added, so only the drag of the null
    // layer is measured.
    const size_t undo = vm.history.undoStates.size();
    drag(screen(450 + 30, 250 - 30), ImVec2(15 * k, 10 * k));  // inside its 100 px box
    EXPECT_NEAR(clip(null).gfx->xf.posX.v, 465, 1.0);
    EXPECT_NEAR(clip(null).gfx->xf.posY.v, 260, 1.0);
    EXPECT_EQ(vm.history.undoStates.size(), undo + 1);
}

TEST_F(CanvasOverlayUi, AKeyIsWrittenAtThePlayheadOnlyWhenTheTrackHasKeys) {
    Clip box = shapeLayer("Keyed", 200, 150, 80, 60);
    // Both keys hold 200, so the box is still at x = 200 when the playhead stands at frame 20 and
    // the press at (200, 150) hits it. A slope between the keys would move the box from under the
    // pointer.
    box.gfx.write().xf.posX.setKey(0, 200, kEaseLinear);
    box.gfx.write().xf.posX.setKey(50, 200, kEaseLinear);
    const int id = add(box);
    vm.playhead = 20;
    driver.step(3);
    const float k = pxPerCanvas();
    drag(screen(200, 150), ImVec2(30 * k, 10 * k));
    const KeyTrack& x = clip(id).gfx->xf.posX;
    ASSERT_EQ(x.keys.size(), 3u) << "a key added at the playhead";
    // Keys are kept in frame order, so the new one sits between those at 0 and 50.
    EXPECT_EQ(x.keys[1].frame, 20);
    EXPECT_NEAR(x.keys[1].value, 230, 1.0);
    EXPECT_TRUE(clip(id).gfx->xf.posY.keys.empty());
    EXPECT_NEAR(clip(id).gfx->xf.posY.v, 160, 1.0) << "the track without keys changes its constant";
}

TEST_F(CanvasOverlayUi, APressThatNeverMovesMoreThanAPixelChangesNothing) {
    const int id = add(shapeLayer("Still", 200, 150, 80, 60));
    const size_t undo = vm.history.undoStates.size();
    // Two steps of half a pixel end exactly one pixel away, which still counts as no move; the
    // second call does not move at all. The values are compared exactly because nothing may have
    // been written.
    drag(screen(200, 150), ImVec2(1, 0), ImGuiKey_None, 2);
    drag(screen(200, 150), ImVec2(0, 0), ImGuiKey_None, 1);
    EXPECT_EQ(vm.history.undoStates.size(), undo);
    EXPECT_EQ(clip(id).gfx->xf.posX.v, 200);
    EXPECT_EQ(clip(id).gfx->xf.posY.v, 150);
    // Out and back: once past the pixel the drag applies, also where it began.
    press(screen(200, 150), ImVec2(screen(200, 150).x + 20, screen(200, 150).y));
    // The pointer comes back to where it started after passing the threshold. The gesture stays a
    // drag, so it leaves an undo step even though the layer ends at 200 again.
    driver.moveTo(screen(200, 150));
    driver.step();
    release();
    EXPECT_EQ(vm.history.undoStates.size(), undo + 1);
    EXPECT_NEAR(clip(id).gfx->xf.posX.v, 200, 0.01);
}

TEST_F(CanvasOverlayUi, MovesSnapToFrameEdgesGuidesAndLayersUnlessCtrlIsHeld) {
    const int id = add(shapeLayer("Box", 200, 150, 80, 60));  // left edge at 160
    const float k = pxPerCanvas();
    // The distances below are canvas pixels but the magnet reaches 8 screen pixels. At k = 2 that
    // is 4 canvas pixels; from about k = 2.67 on, 3 canvas pixels would be out of reach and the
    // test would mean nothing.
    ASSERT_LT(3.0f, 8 / k) << "3 canvas px lie within the magnet's 8 screen px";

    // Held near the left frame edge: caught, the line and the distances show.
    vm.guides.showSafe = true;
    vm.guides.guideX = {500};
    vm.guides.guideY = {300};
    vm.guides.distShow = 1;
    // Lines read back as plain primitives.
    ImGuiStyle& style = ImGui::GetStyle();
    style.AntiAliasedLines = style.AntiAliasedLinesUseTex = style.AntiAliasedFill = false;
    // The centre is brought to 43, which puts the left edge at 3. The magnet closes those 3
    // pixels, so the position ends at 40 and not at 43.
    press(screen(200, 150), screen(200 - 157, 150));
    EXPECT_TRUE(vm.canvasEdit.snapHitX.hit);
    EXPECT_EQ(vm.canvasEdit.snapHitX.label, "frame edge");
    EXPECT_NEAR(clip(id).gfx->xf.posX.v, 40, 0.01) << "the left edge sits on the frame edge";
    EXPECT_TRUE(driver.saveScreenshot(reviewFile("canvas_overlay_snap_frame_edge.png")));
    // Has to equal the colour the overlay uses for its distance lines, as the draw list is
    // searched by exact vertex colour.
    const ImU32 measure = IM_COL32(120, 255, 170, 255);
    EXPECT_GT(draw_test::countColour(viewer(), measure), 0)
        << "the distances of the moved layer show while the move runs";
    release();
    EXPECT_EQ(draw_test::countColour(viewer(), measure), 0) << "and only then";
    EXPECT_FALSE(vm.canvasEdit.snapHitX.hit) << "hits last only while the move runs";
    EXPECT_NEAR(clip(id).gfx->xf.posX.v, 40, 0.01);

    // Ctrl suspends the magnet.
    clip(id).gfx.write().xf.posX.v = 200;
    driver.step(2);
    // The same path as before, but the layer stays at 200 - 157 = 43 with its edge 3 pixels off
    // the frame.
    drag(screen(200, 150), ImVec2(-157 * k, 0), kCtrl);
    EXPECT_NEAR(clip(id).gfx->xf.posX.v, 43, 0.5);

    // A guide line catches the right edge.
    clip(id).gfx.write().xf.posX.v = 200;
    driver.step(2);
    // The right edge at 498 is 2 pixels short of the guide at 500, so the layer moves on from 458
    // to 460.
    press(screen(200, 150), screen(200 + 258, 150));  // right edge 240 -> 498
    EXPECT_EQ(vm.canvasEdit.snapHitX.label, "guide");
    release();
    EXPECT_NEAR(clip(id).gfx->xf.posX.v, 460, 0.01);

    // Another layer's edge, with the layer penalty.
    vm.guides.snapLayers = true;
    vm.guides.guideX.clear();
    const int other = vm.timeline.addClip(video + 1, shapeLayer("Other", 480, 280, 40, 40), 0);
    ASSERT_NE(other, 0);
    // Only the moved layer is selected, so the new one serves purely as a snap target. It spans
    // 460 to 500 in x.
    vm.selection = {id};
    clip(id).gfx.write().xf.posX.v = 200;
    driver.step(3);
    // Closing the 3 pixels between 457 and 460 puts the centre at 460 - 40 = 420.
    press(screen(200, 150), screen(200 + 217, 150));  // right edge 240 -> 457, the other's left is 460
    EXPECT_EQ(vm.canvasEdit.snapHitX.kind, kSnapLayer);
    EXPECT_EQ(vm.canvasEdit.snapHitX.label, "Other");
    release();
    EXPECT_NEAR(clip(id).gfx->xf.posX.v, 420, 0.01);
}

TEST_F(CanvasOverlayUi, ShiftKeepsTheLargerAxis) {
    const int id = add(shapeLayer("Box", 300, 180, 80, 60));
    vm.guides.snap = false;
    const float k = pxPerCanvas();
    // The pointer goes 50 across and 12 down. Across is larger, so y is not touched at all, which
    // is why it is compared exactly.
    drag(screen(300, 180), ImVec2(50 * k, 12 * k), kShift);
    EXPECT_NEAR(clip(id).gfx->xf.posX.v, 350, 1.0);
    EXPECT_EQ(clip(id).gfx->xf.posY.v, 180);
    // The first drag is only good to about a pixel, so its real result is the start of the next
    // one and the value the locked axis has to keep.
    const float x = clip(id).gfx->xf.posX.v;
    drag(screen(x, 180), ImVec2(-5 * k, -40 * k), kShift);
    EXPECT_EQ(clip(id).gfx->xf.posX.v, x);
    EXPECT_NEAR(clip(id).gfx->xf.posY.v, 140, 1.0);
}

TEST_F(CanvasOverlayUi, RotatingInFifteenDegreeStepsAndScaling) {
    const int id = add(shapeLayer("Box", 320, 180, 100, 60));
    const ImVec2 anchor = screen(320, 180);
    const ImVec2 top = onScreen(ImVec2((corner(id, 0).x + corner(id, 1).x) / 2, corner(id, 0).y));
    // The rotation handle stands 26 screen pixels above the middle of the top edge. The distance
    // is fixed on the screen, so it is subtracted after the conversion and not scaled by k.
    const ImVec2 handle(top.x, top.y - 26);
    const size_t undo = vm.history.undoStates.size();
    // A quarter turn and a little more around the anchor, with Shift.
    const float r = anchor.y - handle.y;
    // The target lies on the circle through the handle, 98 degrees clockwise from straight up; y
    // grows downwards, hence the minus before the cosine. Shift rounds to the nearest 15 degrees:
    // 98 / 15 is about 6.5, which goes to 7 steps, or 105.
    const float a = (90 + 8) * 3.1415927f / 180;
    drag(handle, ImVec2(anchor.x + r * std::sin(a) - handle.x, anchor.y - r * std::cos(a) - handle.y),
         kShift);
    EXPECT_FLOAT_EQ(clip(id).gfx->xf.rotation.v, 105);
    EXPECT_EQ(vm.history.undoStates.size(), undo + 1);

    // The angle is put back first, as the corner of a rotated box would give other scale factors
    // for the same pointer path.
    clip(id).gfx.write().xf.rotation.v = 0;
    driver.step(2);
    // The scale handle at the bottom-right corner: twice as far from the anchor.
    const ImVec2 c2 = onScreen(corner(id, 2));
    // The delta equals the corner's own offset from the anchor, so the pointer ends at twice the
    // distance on both axes and both scales become 2.
    drag(c2, ImVec2(c2.x - anchor.x, c2.y - anchor.y));
    EXPECT_NEAR(clip(id).gfx->xf.scaleX.v, 2, 0.03);
    EXPECT_NEAR(clip(id).gfx->xf.scaleY.v, 2, 0.03);
}

Clip textBox(int32_t mode, int32_t anchor) {
    Clip c = layout_test::textLayerAt("Box", mode, 320, 180);
    Graphics& g = c.gfx.write();
    g.text.boxW.v = 200;
    g.text.boxH.v = 100;
    g.text.boxAnchor = anchor;
    return c;
}

// The position belongs to the box's anchor, not to its left edge. With an anchor in the middle,
// widening by 50 would push the left edge out by 25 unless the position were moved along, so each
// edge is checked under three anchors.
TEST_F(CanvasOverlayUi, TextBoxHandlesKeepTheLeftAndTopEdges) {
    for (int32_t anchor : {4, 0, 8}) {
        const int id = add(textBox(kBoxFixed, anchor));
        const ImVec2 left = corner(id, 0);
        const float k = pxPerCanvas();
        const ImVec2 widthHandle = onScreen(ImVec2((corner(id, 1).x + corner(id, 2).x) / 2,
                                                   (corner(id, 1).y + corner(id, 2).y) / 2));
        drag(widthHandle, ImVec2(50 * k, 0));
        EXPECT_NEAR(clip(id).gfx->text.boxW.v, 250, 1.0) << "anchor " << anchor;
        EXPECT_NEAR(corner(id, 0).x, left.x, 0.5) << "the left edge stays, anchor " << anchor;
        EXPECT_NEAR(corner(id, 1).x, left.x + 250, 1.0) << "the right edge follows, anchor " << anchor;

        const ImVec2 c2 = onScreen(corner(id, 2));
        // Pulling the corner 400 to the left asks for 250 - 400 = -150, which is held at 16, while
        // the height takes its 30 as usual. The left edge must not slide once the limit is
        // reached.
        drag(c2, ImVec2(-400 * k, 30 * k));
        EXPECT_EQ(clip(id).gfx->text.boxW.v, 16) << "never narrower than 16";
        EXPECT_NEAR(clip(id).gfx->text.boxH.v, 130, 1.0);
        EXPECT_NEAR(corner(id, 0).x, left.x, 0.5) << "anchor " << anchor;
        EXPECT_NEAR(corner(id, 0).y, left.y, 0.5) << "the top edge stays, anchor " << anchor;

        const ImVec2 heightHandle = onScreen(ImVec2((corner(id, 2).x + corner(id, 3).x) / 2, corner(id, 2).y));
        // The handle on the bottom edge changes the height alone: 130 - 20 = 110, with the width
        // still at its limit.
        drag(heightHandle, ImVec2(0, -20 * k));
        EXPECT_NEAR(clip(id).gfx->text.boxH.v, 110, 1.0);
        EXPECT_EQ(clip(id).gfx->text.boxW.v, 16);
        // The layer goes away before the next anchor's turn, so each pass works with only its own
        // box on the canvas.
        vm.timeline.removeClip(id, false);
    }
}

TEST_F(CanvasOverlayUi, MaskHandles) {
    Clip box = shapeLayer("Masked", 320, 180, 300, 200);
    ClipMask ellipse;
    ellipse.type = 1;
    ellipse.width.v = 100;
    ellipse.height.v = 60;
    box.masks.push_back(ellipse);
    ClipMask star;
    star.type = 3;
    star.outerRadius.v = 50;
    star.innerRadius.v = 20;
    box.masks.push_back(star);
    ClipMask gradient;
    gradient.type = 5;
    gradient.gx0.v = -100;
    gradient.gx1.v = 100;
    box.masks.push_back(gradient);
    const int id = add(box);
    const float k = pxPerCanvas();
    // An index into the clip's masks in the order they were pushed above. While a mask is
    // selected, a press in the layer edits the mask and leaves the layer's position alone.
    vm.canvasEdit.selectedMask = 0;
    driver.step(2);
    const size_t undo = vm.history.undoStates.size();

    // The pointer moves by whole pixels: a position is good to one of them
    // (the preview shares the height with the timeline).
    const double onePixel = std::max(0.7, 1.0 / k);
    // The centre (the layer's own space is centred on its position here).
    drag(screen(320, 180), ImVec2(20 * k, 10 * k));
    EXPECT_NEAR(clip(id).masks[0].posX.v, 20, onePixel);
    EXPECT_NEAR(clip(id).masks[0].posY.v, 10, onePixel);
    EXPECT_EQ(clip(id).gfx->xf.posX.v, 320) << "the layer itself stays";
    // The size handle at the box corner; with Shift a circle of the larger side.
    const float mx = 320 + clip(id).masks[0].posX.v, my = 180 + clip(id).masks[0].posY.v;
    // The mask grows on both sides of its centre, so 20 pixels at the corner add 40 to the width:
    // 100 becomes 140. The tolerance is wider than for the centre for the same reason.
    drag(screen(mx + 50, my + 30), ImVec2(20 * k, 0));
    EXPECT_NEAR(clip(id).masks[0].width.v, 140, 2.5);
    EXPECT_NEAR(clip(id).masks[0].height.v, 60, 2.5);
    // The height alone would become about 70. The width of 140 is the larger side, so with Shift
    // both take it.
    drag(screen(mx + clip(id).masks[0].width.v / 2, my + 30), ImVec2(0, 5 * k), kShift);
    EXPECT_NEAR(clip(id).masks[0].width.v, 140, 2.5);
    EXPECT_EQ(clip(id).masks[0].width.v, clip(id).masks[0].height.v);
    EXPECT_EQ(vm.history.undoStates.size(), undo + 3);

    // A star keeps its inner to outer ratio.
    vm.canvasEdit.selectedMask = 1;
    driver.step(2);
    // The outer handle stands at the top, 50 above the centre, and is pulled to 100. The inner
    // radius has to follow from 20 to 40 to keep the ratio 0.4.
    drag(screen(320, 180 - 50), ImVec2(0, -50 * k));
    EXPECT_NEAR(clip(id).masks[1].outerRadius.v, 100, 1.5);
    EXPECT_NEAR(clip(id).masks[1].innerRadius.v / clip(id).masks[1].outerRadius.v, 0.4, 1e-4);

    // A gradient's end point moves alone.
    vm.canvasEdit.selectedMask = 2;
    driver.step(2);
    drag(screen(320 + 100, 180), ImVec2(0, 40 * k));
    EXPECT_NEAR(clip(id).masks[2].gx1.v, 100, onePixel);
    EXPECT_NEAR(clip(id).masks[2].gy1.v, 40, onePixel);
    EXPECT_EQ(clip(id).masks[2].gx0.v, -100);
    EXPECT_TRUE(driver.saveScreenshot(reviewFile("canvas_overlay_gradient_mask.png")));
}

TEST_F(CanvasOverlayUi, PenPaths) {
    Clip layer = shapeLayer("Path", 320, 180, 10, 10);
    GfxShape& item = layer.gfx.write().shapes[0];
    item.type = kShapePath;
    item.path.value.closed = false;
    // Vertices are relative to the layer's position, so (-100, 0) appears at canvas (220, 180).
    // The path is open, with the two vertices that are the fewest a deletion may leave.
    item.path.value.v = {PathVertex{-100, 0}, PathVertex{0, -50}};
    const int id = add(layer);
    vm.canvasEdit.penMode = true;
    driver.step(2);
    const float k = pxPerCanvas();
    const size_t undo = vm.history.undoStates.size();

    // A click on empty canvas adds a vertex; the drag after it pulls out mirrored handles.
    drag(screen(320 + 100, 180), ImVec2(0, 30 * k));
    // This reference serves only the checks up to the next edit; after that the path is looked up
    // again.
    const BezierPath& p = clip(id).gfx->shapes[0].path.value;
    ASSERT_EQ(p.v.size(), 3u);
    EXPECT_NEAR(p.v[2].x, 100, 0.7);
    EXPECT_NEAR(p.v[2].outY, 30, 0.7);
    EXPECT_NEAR(p.v[2].inY, -30, 0.7);
    EXPECT_EQ(vm.history.undoStates.size(), undo + 1) << "the new vertex's step covers its drag";

    // Alt on an out-handle moves that handle alone.
    vm.canvasEdit.penMode = false;
    driver.step(2);
    // The out-handle was left 30 below its vertex, at canvas (420, 210). Without Alt the opposite
    // handle would mirror the move, as it did when the vertex was made.
    drag(screen(320 + 100, 180 + 30), ImVec2(20 * k, 0), kAlt);
    EXPECT_NEAR(clip(id).gfx->shapes[0].path.value.v[2].outX, 20, 0.7);
    EXPECT_NEAR(clip(id).gfx->shapes[0].path.value.v[2].inY, -30, 0.7) << "the in-handle stays";

    // Right clicks delete vertices, never below two.
    for (const ImVec2 at : {screen(320 - 100, 180), screen(320, 180 - 50)}) {
        driver.moveTo(at);
        driver.step();
        driver.mouseDown(1);
        driver.step();
        driver.mouseUp(1);
        driver.step(2);
    }
    EXPECT_EQ(clip(id).gfx->shapes[0].path.value.v.size(), 2u);

    // A path with keys gets a key at the playhead when a vertex moves.
    clip(id).gfx.write().shapes[0].path.toggleKey(50);
    vm.playhead = 10;
    driver.step(2);
    // The vertex is read at the playhead's frame, since that is the shape on the canvas. The only
    // key so far is at 50, so the new one at 10 has to be sorted in front of it.
    const BezierPath now = clip(id).gfx->shapes[0].path.valueAt(10);
    drag(screen(320 + now.v[0].x, 180 + now.v[0].y), ImVec2(0, 20 * k));
    const PathTrack& track = clip(id).gfx->shapes[0].path;
    ASSERT_EQ(track.keys.size(), 2u);
    EXPECT_EQ(track.keys[0].frame, 10);
}

TEST_F(CanvasOverlayUi, NoGizmoForSeveralClipsAudioCaptionsOrAPlayheadOutside) {
    const int a = add(shapeLayer("A", 200, 150, 80, 60));
    const int b = add(shapeLayer("B", 420, 150, 80, 60), vm.timeline.trackOfKind(kTrackVideo) + 1);
    const float k = pxPerCanvas();
    vm.selection = {a, b};
    driver.step(2);
    const size_t undo = vm.history.undoStates.size();
    // The same drag on A is tried in each of the three situations. Without a gizmo it may pan the
    // preview instead; screen() reads the current view each time, so the next press still lands on
    // A.
    drag(screen(200, 150), ImVec2(30 * k, 0));
    EXPECT_EQ(clip(a).gfx->xf.posX.v, 200) << "two clips selected";
    Clip sound;
    sound.name = "Sound";
    sound.audio = true;
    sound.length = 100;
    vm.selection = {vm.timeline.addClip(vm.timeline.trackOfKind(kTrackAudio), sound, 0)};
    driver.step(2);
    drag(screen(200, 150), ImVec2(30 * k, 0));
    EXPECT_EQ(clip(a).gfx->xf.posX.v, 200) << "an audio clip selected";
    vm.selection = {a};
    vm.playhead = 150;
    driver.step(2);
    drag(screen(200, 150), ImVec2(30 * k, 0));
    EXPECT_EQ(clip(a).gfx->xf.posX.v, 200) << "the playhead after the clip";
    // A single count covers all three attempts. Adding the sound straight to the timeline records
    // no step of its own.
    EXPECT_EQ(vm.history.undoStates.size(), undo);
    EXPECT_EQ(vm.canvasEdit.canvasDrag, kDragNone);
}

TEST_F(CanvasOverlayUi, TheOverlaysAnswerStopsThePreviewFromPanning) {
    const int id = add(shapeLayer("Box", 200, 150, 80, 60));
    const float k = pxPerCanvas();
    drag(screen(200, 150), ImVec2(30 * k, 0));
    EXPECT_EQ(app.previewState.panX, 0) << "a drag on the layer does not pan";
    EXPECT_NEAR(clip(id).gfx->xf.posX.v, 230, 1);
    // The layer now spans 190 to 270 in x, so (500, 300) is empty canvas. The delta is in plain
    // screen pixels because only the presence of a pan is checked.
    drag(screen(500, 300), ImVec2(30, 0));
    EXPECT_NE(app.previewState.panX, 0) << "a drag on empty canvas pans";
    EXPECT_NEAR(clip(id).gfx->xf.posX.v, 230, 1);
}

TEST_F(CanvasOverlayUi, ZoomedAndPannedViews) {
    const int id = add(shapeLayer("Box", 200, 150, 80, 60));
    app.previewState.zoom = 2.5f;
    app.previewState.panX = 120;
    app.previewState.panY = -40;
    driver.step(3);
    ASSERT_LT(app.previewState.viewX1 - app.previewState.viewX0, 0.5f) << "zoomed in";
    // Zooming in shows a smaller part of the canvas in the same picture. At a zoom of 2.5 the
    // visible part is 0.4, so one canvas pixel covers 2.5 times as many screen pixels.
    const float k = pxPerCanvas() / (app.previewState.viewX1 - app.previewState.viewX0);
    drag(screen(200, 150), ImVec2(30 * k, -10 * k));
    EXPECT_NEAR(clip(id).gfx->xf.posX.v, 230, 0.5);
    EXPECT_NEAR(clip(id).gfx->xf.posY.v, 140, 0.5);
}

TEST_F(CanvasOverlayUi, PictureAndCompositionLayersMoveByTheirFrame) {
    const int id = add(pictureLayer("Picture", 320, 180));
    const float k = pxPerCanvas();
    const size_t undo = vm.history.undoStates.size();
    drag(screen(320, 180), ImVec2(64 * k, 36 * k));
    // A picture's position is an offset from the centre as a fraction of the canvas: 64 / 640 and
    // 36 / 360 are both 0.1.
    EXPECT_NEAR(clip(id).params[kParamPosX].v, 0.1f, 0.003);
    EXPECT_NEAR(clip(id).params[kParamPosY].v, 0.1f, 0.003);
    EXPECT_EQ(vm.history.undoStates.size(), undo + 1);
    // The frame snaps: its left edge (160 + 64) brought near the centre line.
    press(screen(384, 216), screen(384 + 94, 216));
    EXPECT_TRUE(vm.canvasEdit.snapHitX.hit)
        << "the left edge 2 px from the centre line, the right 2 px from the frame edge";
    release();
    EXPECT_NEAR(clip(id).params[kParamPosX].v, 0.25f, 0.001);

    Clip comp;
    comp.name = "Comp";
    comp.comp = 77;
    comp.length = 100;
    comp.fit = kFitStretch;
    // Stretched, the composition's frame covers the whole canvas, so a press at (100, 100) is
    // inside it although that is far from its centre.
    const int compId = add(comp, vm.timeline.trackOfKind(kTrackVideo) + 1);
    drag(screen(100, 100), ImVec2(-64 * k, 0));
    EXPECT_NEAR(clip(compId).params[kParamPosX].v, -0.1f, 0.003);
}

TEST_F(CanvasOverlayUi, CanvasPointsAndTheScreenMatrixOfTheGradedClip) {
    Clip picture = pictureLayer("Graded", 320, 160);
    picture.params[kParamPosX].v = 0.25f;  // centre at canvas x 480
    const int id = add(picture);
    driver.step(2);
    ASSERT_EQ(vm.gradeClipId, id);
    float u = -1, v = -1;
    EXPECT_TRUE(vm.canvasPointToClip(480.0f / 640, 0.5f, u, v));
    EXPECT_NEAR(u, 0.5f, 1e-4);
    EXPECT_NEAR(v, 0.5f, 1e-4);
    EXPECT_TRUE(vm.canvasPointToClip(320.0f / 640, 100.0f / 360, u, v));
    EXPECT_NEAR(u, 0, 1e-4);
    EXPECT_NEAR(v, 0, 1e-4);
    // Canvas x 0.1 is pixel 64, which is (64 - 320) / 320 = -0.8 in the picture. The call answers
    // false but still writes u, so a caller has to go by the result and not by the values.
    EXPECT_FALSE(vm.canvasPointToClip(0.1f, 0.5f, u, v)) << "outside the picture";
    EXPECT_LT(u, 0) << "u is written all the same";

    const PreviewState& p = app.previewState;
    // Two rows of three: the first gives the screen x as m[0] * u + m[1] * v + m[2], the second
    // gives y in the same way. Here u and v run from 0 to 1 across the picture.
    float m[6];
    int w = 0, h = 0;
    ASSERT_TRUE(vm.clipToScreenTransform(ImVec2(p.picX, p.picY), ImVec2(p.picW, p.picH),
                                         ImVec2(p.viewX0, p.viewY0), ImVec2(p.viewX1, p.viewY1), m, w, h));
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 160);
    const struct {
        float u, v, x, y;
    } known[] = {{0, 0, 320, 100}, {1, 1, 640, 260}, {0.5f, 0.5f, 480, 180}};
    for (const auto& q : known) {
        const ImVec2 s = screen(q.x, q.y);
        EXPECT_NEAR(m[0] * q.u + m[1] * q.v + m[2], s.x, 0.01) << q.u << ", " << q.v;
        EXPECT_NEAR(m[3] * q.u + m[4] * q.v + m[5], s.y, 0.01) << q.u << ", " << q.v;
    }
    vm.playhead = 200;
    EXPECT_FALSE(vm.clipToScreenTransform(ImVec2(p.picX, p.picY), ImVec2(p.picW, p.picH), ImVec2(0, 0),
                                          ImVec2(1, 1), m, w, h))
        << "the playhead outside the clip";
    EXPECT_TRUE(vm.canvasPointToClip(0.75f, 0.5f, u, v)) << "the playhead does not matter here";
}

TEST_F(CanvasOverlayUi, TheWhiteBalancePickReadsTheClipsSourcePixelUnderThePointer) {
    // A 64 x 32 picture, red on the left half and blue on the right, shown at
    // its own size in the middle of the canvas (x 288..352, y 164..196).
    test_support::TempFolder folder;
    const std::string png = (folder.path() / "halves.png").string();
    std::vector<uint8_t> rgba(64 * 32 * 4);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            uint8_t* p = &rgba[(static_cast<size_t>(y) * 64 + x) * 4];
            p[0] = x < 32 ? 200 : 40;
            p[1] = 40;
            p[2] = x < 32 ? 40 : 200;
            p[3] = 255;
        }
    ASSERT_TRUE(stbi_write_png(png.c_str(), 64, 32, 4, rgba.data(), 64 * 4));
    vm.importFiles({png}, video, 0);
    int id = 0;
    // The import needs several frames to finish, so frames are stepped until a clip with this path
    // turns up, with 600 as the limit. Ids start above 0, which lets 0 stand for not found.
    for (int i = 0; i < 600 && id == 0; ++i) {
        driver.step();
        for (const Clip& c : vm.timeline.tracks[static_cast<size_t>(video)].clips)
            if (c.path == png) id = c.id;
    }
    ASSERT_NE(id, 0) << "the picture was imported";
    vm.timeline.width = 640;  // the first import took the picture's size
    vm.timeline.height = 360;
    clip(id).fit = kFitOriginal;
    vm.selection = {id};
    vm.playback.previewDirty = true;
    std::vector<uint8_t> shown;
    int w = 0, h = 0;
    // The clip's pixels exist only once the preview has drawn it, so this waits in the same way;
    // the assertion below tells a timeout from success.
    for (int i = 0; i < 600 && !vm.selectedClipPicture(shown, w, h); ++i) driver.step();
    ASSERT_TRUE(vm.selectedClipPicture(shown, w, h)) << "the preview drew the clip";
    driver.step(2);

    float rgb[3];
    // x = 300 lies in the red half, 288 to 320, and 345 in the blue half, 320 to 352. Both stay
    // clear of the seam, where filtering would mix the colours.
    ASSERT_TRUE(app.pickColour(300.0f / 640, 0.5f, false, rgb));
    EXPECT_NEAR(rgb[0], 200 / 255.0f, 0.03f);
    EXPECT_NEAR(rgb[2], 40 / 255.0f, 0.03f);
    ASSERT_TRUE(app.pickColour(345.0f / 640, 0.5f, false, rgb));
    EXPECT_NEAR(rgb[0], 40 / 255.0f, 0.03f);
    EXPECT_NEAR(rgb[2], 200 / 255.0f, 0.03f);
    EXPECT_FALSE(app.pickColour(100.0f / 640, 0.5f, false, rgb)) << "outside the clip's picture";

    // The eyedropper on the preview: a click on the blue half sets the clip's white balance.
    GradeState& grade = *app.gradeTarget();
    // Armed by hand here in place of a button. One click uses it up, which is why the flag is
    // expected to be off again afterwards.
    grade.wbPicking = true;
    driver.step(2);
    driver.moveTo(screen(345, 180));
    driver.step();
    driver.mouseDown();
    driver.step();
    driver.mouseUp();
    driver.step(2);
    EXPECT_FALSE(clip(id).grade->wbPicking);
    EXPECT_GT(clip(id).grade->temp, 10) << "the blue half picked as neutral";
    EXPECT_EQ(app.grade.temp, 0) << "the master grade stays";
}

}  // namespace
