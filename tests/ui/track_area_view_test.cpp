// Moving about the track area of the real App: only what can be seen adds
// to the draw list; the ruler press scrubs; the stopped playhead follow; the
// wheel zooms about the mouse within its clamps, scrolls with Shift, and over
// the headers or with Alt scrolls the rows; the two thumbs drag; the hover
// tooltip and the resize cursor near a clip's edges.
#include "tests/ui/track_area_fixture.h"

using namespace track_ui;

TEST_F(TrackArea, ClipsAndMarkersOutsideTheLanesAddNothing) {
    addClip("V1", 50, 100);
    vm.timeline.length = 100000;  // room to scroll
    vm.timelineWindow.scroll = 400;
    show(3);
    ASSERT_FLOAT_EQ(vm.timelineWindow.scroll, 400);
    const int base = tracksVertices();
    ASSERT_GT(base, 0);

    // A clip far right of the lanes and one ending just left of them.
    addClip("V2", 20000, 50);
    addClip("V2", 0, 99);  // x(99) = headerRight + 396 - 400: short of the lanes
    show();
    EXPECT_EQ(tracksVertices(), base);
    addClip("V2", 99, 2);  // ends 4 px into the lanes: drawn
    show();
    EXPECT_GT(tracksVertices(), base);
    vm.timeline.removeClip(vm.timeline.tracks[static_cast<size_t>(trackIndexOf("V2"))].clips[1].id, false);
    show();
    ASSERT_EQ(tracksVertices(), base);

    // Markers more than 10 px outside the lanes are skipped, within 10 drawn.
    const float right = g().lanesRight;
    const auto frameAtX = [&](float x) {
        return static_cast<int64_t>(std::lround((x - g().headerRight + vm.timelineWindow.scroll) / 4));
    };
    vm.timeline.markers.push_back(Marker{frameAtX(right + 12), "far right", 0xFF30C0FF});
    vm.timeline.markers.push_back(Marker{frameAtX(g().headerRight - 12), "far left", 0xFF30C0FF});
    show();
    EXPECT_EQ(tracksVertices(), base);
    vm.timeline.markers.push_back(Marker{frameAtX(right + 8), "near right", 0xFF30C0FF});
    show();
    EXPECT_GT(tracksVertices(), base);
}

TEST_F(TrackArea, RowsOutOfViewAddNothing) {
    for (int i = 0; i < 17; ++i) vm.timeline.addTrack("X" + std::to_string(i), kTrackVideo);
    show();
    ASSERT_TRUE(g().vScroll);
    int hidden = -1, seen = -1;
    for (int i = 0; i < static_cast<int>(vm.timeline.tracks.size()); ++i) {
        if (!g().rowInView(i) && hidden < 0) hidden = i;
        if (g().rowInView(i)) seen = i;
    }
    ASSERT_GE(hidden, 0);
    ASSERT_GE(seen, 0);
    const int base = tracksVertices();
    const auto clipFor = [&](int index) {
        Clip clip;
        clip.name = "c";
        clip.length = 100;
        clip.audio = vm.timeline.tracks[static_cast<size_t>(index)].kind == kTrackAudio;
        return clip;
    };
    ASSERT_GT(vm.timeline.addClip(hidden, clipFor(hidden), 10), 0);
    show();
    EXPECT_EQ(tracksVertices(), base);
    ASSERT_GT(vm.timeline.addClip(seen, clipFor(seen), 10), 0);
    show();
    EXPECT_GT(tracksVertices(), base);
}

TEST_F(TrackArea, RulerPressScrubsAndTheStoppedPlayheadIsFollowed) {
    vm.timeline.length = 5000;
    vm.timelineWindow.magnet = false;
    show();
    driver.moveTo(ImVec2(g().x(100) + 1, g().y0 + 8));
    driver.mouseDown();
    EXPECT_EQ(vm.timelineWindow.dragMode, 1);
    EXPECT_EQ(vm.playhead, 100);
    driver.moveTo(ImVec2(g().x(150) + 1, g().y0 + 8));
    show();
    EXPECT_EQ(vm.playhead, 150);
    driver.mouseUp();
    show();
    EXPECT_EQ(vm.timelineWindow.dragMode, 0);

    // Moved off the lanes while stopped: centred on the playhead.
    driver.moveTo(ImVec2(-100, -100));
    vm.playhead = 3000;
    show();
    EXPECT_FLOAT_EQ(vm.timelineWindow.scroll, 3000 * vm.timelineWindow.zoomPxPerFrame - g().laneW * 0.5f);
    EXPECT_NEAR(g().x(3000) - g().headerRight, g().laneW * 0.5f, 1.0f);
    vm.playhead = 10;
    show();
    EXPECT_FLOAT_EQ(vm.timelineWindow.scroll, 0);
}

TEST_F(TrackArea, WheelZoomsAboutTheMouseAndScrolls) {
    vm.timeline.length = 20000;
    vm.timelineWindow.scroll = 400;
    show();
    const ImVec2 mouse(g().headerRight + 300, at(0, 1).y);
    driver.moveTo(mouse);
    show();
    const double frameUnder = (mouse.x - g().headerRight + vm.timelineWindow.scroll) / vm.timelineWindow.zoomPxPerFrame;
    driver.wheel(1);
    show();
    EXPECT_NEAR(vm.timelineWindow.zoomPxPerFrame, 4.8f, 1e-4);
    EXPECT_NEAR((mouse.x - g().headerRight + vm.timelineWindow.scroll) / vm.timelineWindow.zoomPxPerFrame, frameUnder,
                1e-2);
    for (int i = 0; i < 30; ++i) driver.wheel(1);
    show();
    EXPECT_FLOAT_EQ(vm.timelineWindow.zoomPxPerFrame, 40);
    for (int i = 0; i < 60; ++i) driver.wheel(-1);
    show();
    EXPECT_FLOAT_EQ(vm.timelineWindow.zoomPxPerFrame, 0.02f);

    // Shift scrolls 80 px a notch.
    vm.timelineWindow.zoomPxPerFrame = 4;
    vm.timelineWindow.scroll = 400;
    show();
    driver.keyDown(ImGuiMod_Shift);
    driver.wheel(1);
    show();
    EXPECT_FLOAT_EQ(vm.timelineWindow.scroll, 320);
    EXPECT_FLOAT_EQ(vm.timelineWindow.zoomPxPerFrame, 4);
    driver.keyUp(ImGuiMod_Shift);

    // Over the ruler the wheel zooms too; over the headers without rows to
    // scroll it does nothing.
    driver.moveTo(ImVec2(g().headerRight + 100, g().y0 + 10));
    driver.wheel(-1);
    show();
    EXPECT_NEAR(vm.timelineWindow.zoomPxPerFrame, 4 / 1.2f, 1e-4);
    const float zoom = vm.timelineWindow.zoomPxPerFrame;
    driver.moveTo(ImVec2(g().x0 + 50, at(0, 0).y));
    driver.wheel(1);
    show();
    EXPECT_FLOAT_EQ(vm.timelineWindow.zoomPxPerFrame, zoom);
}

TEST_F(TrackArea, WheelOverTheHeadersOrWithAltScrollsTheRows) {
    for (int i = 0; i < 17; ++i) vm.timeline.addTrack("X" + std::to_string(i), kTrackVideo);
    vm.timelineWindow.scrollY = 200;
    show();
    ASSERT_TRUE(g().vScroll);
    ASSERT_FLOAT_EQ(vm.timelineWindow.scrollY, 200);
    const float zoom = vm.timelineWindow.zoomPxPerFrame;
    driver.moveTo(ImVec2(g().x0 + 50, g().top + 30));
    driver.wheel(1);
    show();
    EXPECT_FLOAT_EQ(vm.timelineWindow.scrollY, 200 - g().rowH);
    driver.moveTo(ImVec2(g().headerRight + 200, g().top + 30));
    driver.keyDown(ImGuiMod_Alt);
    driver.wheel(-2);
    show();
    driver.keyUp(ImGuiMod_Alt);
    EXPECT_FLOAT_EQ(vm.timelineWindow.scrollY, 200 + g().rowH);
    EXPECT_FLOAT_EQ(vm.timelineWindow.zoomPxPerFrame, zoom);
    // Far past the end: clamped on the next frame.
    driver.moveTo(ImVec2(g().x0 + 50, g().top + 30));
    for (int i = 0; i < 40; ++i) driver.wheel(-1);
    show();
    EXPECT_FLOAT_EQ(vm.timelineWindow.scrollY, g().totalH - g().avail);
}

TEST_F(TrackArea, ThumbsDrag) {
    for (int i = 0; i < 17; ++i) vm.timeline.addTrack("X" + std::to_string(i), kTrackVideo);
    vm.timeline.length = 20000;
    show();
    const float cw =
        contentWidth(vm.timeline.frameRate, vm.timeline.duration(), vm.timelineWindow.zoomPxPerFrame, g().laneW);
    ASSERT_TRUE(driver.drag("", "##hsb", ImVec2(100, 0)));
    EXPECT_NEAR(vm.timelineWindow.scroll, cw * 100 / g().laneW, 1.0f);
    ASSERT_TRUE(driver.drag("", "##vsb", ImVec2(0, 30)));
    EXPECT_NEAR(vm.timelineWindow.scrollY, std::min(g().totalH * 30 / g().avail, g().totalH - g().avail), 0.5f);
    // Dragged far left the scroll stops at 0.
    ASSERT_TRUE(driver.drag("", "##hsb", ImVec2(-2000, 0)));
    EXPECT_FLOAT_EQ(vm.timelineWindow.scroll, 0);
}

TEST_F(TrackArea, HoverTooltipAndResizeCursor) {
    const int id = addClip("V1", 20, 50, 0xFF3C5064, "Interview");
    const int v1 = trackIndexOf("V1");
    show();
    driver.moveTo(at(45, v1));
    show(3);
    EXPECT_TRUE(hasText("Interview")) << ui_log::lastFrameText();
    EXPECT_TRUE(hasText("in 00:00:00:20  length 00:00:02:00")) << ui_log::lastFrameText();
    EXPECT_FALSE(hasText("Ctrl+drag"));
    driver.keyDown(ImGuiMod_Ctrl);
    show();
    EXPECT_TRUE(hasText("Ctrl+drag: reorder (insert between clips, also on another layer)"));
    driver.keyUp(ImGuiMod_Ctrl);
    // Within 7 px of an edge: the resize cursor, no tooltip.
    driver.moveTo(ImVec2(g().x(70) - 3, at(45, v1).y));
    show(3);
    EXPECT_EQ(ImGui::GetMouseCursor(), ImGuiMouseCursor_ResizeEW);
    EXPECT_FALSE(hasText("Interview")) << ui_log::lastFrameText();
    // The Blade tool shows neither, and draws its line instead.
    vm.timelineWindow.tool = 1;
    driver.moveTo(at(45, v1));
    show(3);
    EXPECT_FALSE(hasText("Interview"));
    vm.timelineWindow.tool = 0;
    (void)id;
}

TEST_F(TrackArea, EdgeAutoScrollWhileSomethingIsDragged) {
    vm.timeline.length = 20000;
    vm.timelineWindow.scroll = 400;
    show();
    const ImVec2 nearRight(g().lanesRight - 10, at(0, 1).y);
    driver.moveTo(nearRight);
    show();
    EXPECT_FLOAT_EQ(vm.timelineWindow.scroll, 400) << "nothing dragged: no scrolling";
    // A running drag (a scrub pressed on the empty lane): 30 px into the
    // band, 14 px a frame.
    driver.mouseDown();
    show(1);
    ASSERT_EQ(vm.timelineWindow.dragMode, 1);
    const float before = vm.timelineWindow.scroll;
    show(1);
    EXPECT_FLOAT_EQ(vm.timelineWindow.scroll - before, 30 * 0.4f + 2);
    // Near the left edge it scrolls back, never below 0.
    driver.moveTo(ImVec2(g().headerRight + 5, at(0, 1).y));
    for (int i = 0; i < 40; ++i) show(1);
    EXPECT_FLOAT_EQ(vm.timelineWindow.scroll, 0);
    driver.mouseUp();
    show();
    EXPECT_EQ(vm.timelineWindow.dragMode, 0);
}
