// The tracker and corner-pin overlay read back from the draw list: the box of
// point A with its search area, the corner-pin outline moved by its offsets,
// and the key pick switched off once the tab is no longer drawn.
#include <gtest/gtest.h>

#include "tests/gfx_ui/draw_list_reader.h"
#include "video_ui/video_mode.h"

using namespace draw_test;

namespace {

class TrackOverlayLook : public ::testing::Test {
protected:
    void SetUp() override {
        vm.active = true;
        vm.timeline.width = 640;
        vm.timeline.height = 360;
        vm.guides.showGuides = false;
        vm.timeline.addTrack("V1", kTrackVideo);
        Clip c;
        c.path = "/nowhere/a.mp4";
        c.name = "a";
        c.length = 100;
        c.srcW = 640;
        c.srcH = 360;
        id = vm.timeline.addClip(0, c, 0);
        vm.selection = {id};
    }
    // One overlay frame over a 1280 x 720 picture at (100, 50) showing the whole canvas.
    ImDrawList* overlay() {
        vm.inspectorState.keyTrackTabShown = tabShown;
        ImDrawList* dl = ctx.list();
        vm.canvasOverlay(dl, ImVec2(100, 50), ImVec2(1280, 720), ImVec2(0, 0), ImVec2(1, 1));
        return dl;
    }
    ImVec2 at(float x, float y) const { return ImVec2(100 + 2 * x, 50 + 2 * y); }
    Clip& clip() { return *vm.timeline.findClip(id); }
    DrawContext ctx;
    VideoMode vm;
    int id = 0;
    bool tabShown = true;
};

TEST_F(TrackOverlayLook, PointBoxWithItsSearchAreaOnlyWhileTheTabShows) {
    const ImU32 a = IM_COL32(255, 80, 200, 255);
    // Box half height 0.035 of 360, half width the same in pixels.
    const float by = 0.035f * 360, bx = by;
    ImDrawList* dl = overlay();
    EXPECT_EQ(countLines(*dl, at(320 - bx, 180 - by), at(320 + bx, 180 - by), a, 0.5f), 1) << "top edge";
    EXPECT_EQ(countLines(*dl, at(320 - bx, 180 + by), at(320 + bx, 180 + by), a, 0.5f), 1) << "bottom edge";
    const float sy = by + 0.08f * 360;
    EXPECT_EQ(countLines(*dl, at(320 - sy, 180 - sy), at(320 + sy, 180 - sy), IM_COL32(255, 80, 200, 112), 0.5f), 1)
        << "search area";
    // Two-point mode adds B's box; a sample at the playhead frame places it.
    clip().tracker.mode = 1;
    TrackSample s;
    s.frame = 0;
    s.x = {0.25f, 0.75f, 0.5f, 0.5f};
    s.y = {0.5f, 0.5f, 0.5f, 0.5f};
    clip().tracker.pts = {s};
    dl = overlay();
    EXPECT_EQ(countLines(*dl, at(160 - bx, 180 - by), at(160 + bx, 180 - by), a, 0.5f), 1);
    EXPECT_EQ(countLines(*dl, at(480 - bx, 180 - by), at(480 + bx, 180 - by), IM_COL32(80, 220, 255, 255), 0.5f), 1);

    tabShown = false;
    vm.trackerUi.pickingKeyColour = true;
    dl = overlay();
    EXPECT_EQ(countLines(*dl, at(160 - bx, 180 - by), at(160 + bx, 180 - by), a, 0.5f), 0);
    EXPECT_FALSE(vm.trackerUi.pickingKeyColour);
}

TEST_F(TrackOverlayLook, CornerPinOutlineFollowsItsOffsets) {
    const ImU32 outline = IM_COL32(255, 200, 60, 220);
    clip().pinOn = true;
    clip().pin[0].v = 20;  // top-left corner 20 pixels right
    clip().pin[3].v = -10; // top-right corner 10 pixels up
    ImDrawList* dl = overlay();
    EXPECT_EQ(countLines(*dl, at(20, 0), at(640, -10), outline, 0.5f), 1) << "top edge";
    EXPECT_EQ(countLines(*dl, at(640, 360), at(0, 360), outline, 0.5f), 1) << "bottom edge";
    clip().pinOn = false;
    dl = overlay();
    EXPECT_EQ(countLines(*dl, at(640, 360), at(0, 360), outline, 0.5f), 0);
}

}  // namespace
