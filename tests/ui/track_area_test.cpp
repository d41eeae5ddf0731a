// The track area of the timeline window in the real App, read back as
// pixels at places computed from its geometry: the window's rectangle, row
// colours by kind and parity, the selected track, clip fills with their
// factors, outline, hatch and fades, the In/Out shading, markers with their
// tooltip and right-click removal, transitions selected and not, the link
// highlight, the playhead, blade line and snap mark; what is left undrawn
// (counted in the draw list); and a busy timeline saved at two zooms.
#include <filesystem>

#include "tests/ui/track_area_fixture.h"
#include "video_ui/timeline/link_colour.h"

using namespace track_ui;

namespace {

constexpr uint32_t kClipColour = 0xFF3C5064;  // (100, 80, 60)

Rgb rowColour(int kind, int index) {
    static const uint32_t colours[3][2] = {
        {0xFF212121, 0xFF1E1E1E}, {0xFF1E231C, 0xFF1C201A}, {0xFF1B2226, 0xFF1A2024}};
    return rgbOf(colours[kind][index % 2]);
}

}  // namespace

TEST_F(TrackArea, WindowFillsItsRectangleAndTheTracksSitBesideTheInspector) {
    const ImGuiWindow* window = ImGui::FindWindowByName("##timeline");
    ASSERT_NE(window, nullptr);
    // The band the App's layout gives the timeline under the preview (or,
    // while the App does not draw the window itself, the fixture's copy).
    const ImVec2 pos = hosted ? ImVec2(0, 601) : ImVec2(app.workLeft + app.controlsWidth, app.workTop + app.previewHeight);
    const ImVec2 size = hosted ? ImVec2(1600, 299) : ImVec2(app.workWidth - app.controlsWidth, app.timelineHeight);
    EXPECT_FLOAT_EQ(window->Pos.x, pos.x);
    EXPECT_FLOAT_EQ(window->Pos.y, pos.y);
    EXPECT_FLOAT_EQ(window->Size.x, size.x);
    EXPECT_FLOAT_EQ(window->Size.y, size.y) << "work area " << app.workWidth << " x " << app.workHeight << " at "
                                            << app.workLeft << ", " << app.workTop;
    const ImGuiWindow* tracks = tracksWindow();
    ASSERT_NE(tracks, nullptr);
    // The inspector takes min(0.32 x width, 360) beside 6 px of gap, inside
    // the window's padding of 6.
    EXPECT_NEAR(tracks->Size.x, size.x - 2 * 6 - std::min(size.x * 0.32f, 360.0f) - 6, 1.0f);
    EXPECT_FLOAT_EQ(g().x0, tracks->Pos.x);
    EXPECT_FLOAT_EQ(g().y0, tracks->Pos.y);
    EXPECT_FLOAT_EQ(g().w, tracks->Size.x);
    EXPECT_FLOAT_EQ(g().h, tracks->Size.y);
    EXPECT_FLOAT_EQ(g().headerRight, g().x0 + 150);
    EXPECT_FLOAT_EQ(g().top, g().y0 + 22);
}

TEST_F(TrackArea, RowColoursByKindAndParityAndTheSelectedTrack) {
    vm.timeline.addTrack("A2", kTrackAudio);
    vm.timeline.addTrack("C1", kTrackCaptions);
    vm.timeline.addTrack("C2", kTrackCaptions);
    show();
    const float x = g().headerRight + g().laneW * 0.6f;
    const auto check = [&](const char* what) {
        const Frame f = grab();
        int checked = 0;
        for (int i = 0; i < static_cast<int>(vm.timeline.tracks.size()); ++i) {
            const float y = g().rowTop(i) + g().rowH * 0.5f;
            if (y < g().top + 2 || y > g().bottom - 2) continue;
            const Track& t = vm.timeline.tracks[static_cast<size_t>(i)];
            Rgb want = rowColour(t.kind, i);
            if (t.id == vm.selectedTrackId) want = over(0x1CDC7846, want);
            EXPECT_LE(distance(f.at(x, y), want), 1) << what << ": track " << t.name << " (index " << i << ") "
                                                      << f.at(x, y) << " want " << want;
            ++checked;
        }
        EXPECT_GE(checked, 4) << what;
    };
    check("nothing selected");
    vm.selectedTrackId = track("V1").id;
    show();
    check("V1 selected");
    // A clip selection replaces the layer selection.
    const int clip = addClip("V2", 0, 10);
    vm.selection = {clip};
    show();
    EXPECT_EQ(vm.selectedTrackId, 0);
}

TEST_F(TrackArea, ClipFillsWithBrightnessAndSelectionFactors) {
    struct Case {
        const char* what;
        const char* track;
        uint32_t colour;
        std::function<void(int clip)> set;
        Rgb want;
    };
    const Case cases[] = {
        {"plain", "V2", kClipColour, [](int) {}, {100, 80, 60}},
        {"selected", "V2", kClipColour, [this](int id) { vm.selection = {id}; }, {145, 116, 87}},
        {"hidden layer", "V2", kClipColour, [this](int) { track("V2").visible = false; }, {45, 36, 27}},
        {"hidden and selected", "V2", kClipColour,
         [this](int id) {
             track("V2").visible = false;
             vm.selection = {id};
         },
         {65, 52, 39}},
        {"capped at 255", "V1", 0xFF3264C8, [this](int id) { vm.selection = {id}; }, {255, 145, 72}},
        {"muted audio layer", "A1", kClipColour, [this](int) { track("A1").mute = true; }, {50, 40, 30}},
        {"muted audio clip", "A1", kClipColour,
         [this](int id) { vm.timeline.findClip(id)->muted = true; }, {50, 40, 30}},
        {"hidden audio layer plays on", "A1", kClipColour, [this](int) { track("A1").visible = false; },
         {100, 80, 60}},
        {"being reordered", "V1", kClipColour,
         [this](int id) {
             // Held down away from the lanes, so the reorder runs on.
             driver.moveTo(ImVec2(g().x0 + 5, g().y0 + g().h + 40));
             driver.mouseDown();
             vm.timelineWindow.dragMode = 7;
             vm.timelineWindow.dragMoved = true;
             vm.timelineWindow.dragClip = id;
         },
         {45, 36, 27}},
    };
    for (const Case& c : cases) {
        vm.newDefaultTimeline();
        const int id = addClip(c.track, 20, 60, c.colour);
        c.set(id);
        show();
        const Frame f = grab();
        const ImVec2 p = at(65, trackIndexOf(c.track));
        EXPECT_LE(distance(f.at(p.x, p.y), c.want), 1) << c.what << ": " << f.at(p.x, p.y) << " want " << c.want;
        vm.timelineWindow.dragMode = 0;
        vm.timelineWindow.dragMoved = false;
        driver.mouseUp();
        vm.selection.clear();
    }
}

TEST_F(TrackArea, OutlineHatchAndFades) {
    const int plain = addClip("V1", 10, 100, 0xFF3C3C3C);
    Clip adjustment;
    adjustment.name = "a";
    adjustment.adjustment = true;
    adjustment.length = 100;
    adjustment.color = 0xFF3C3C3C;
    ASSERT_GT(vm.timeline.addClip(trackIndexOf("V2"), adjustment, 10), 0);
    Clip* c = vm.timeline.findClip(plain);
    c->fadeIn = 20;
    c->fadeOut = 30;
    show();
    Frame f = grab();
    const Rgb fill{60, 60, 60};
    const int v1 = trackIndexOf("V1"), v2 = trackIndexOf("V2");
    const float rowH = g().rowH;

    // The brightest pixel of a 3 x 3 patch: thin strokes fall across pixels.
    const auto brightest = [&](float x, float y) {
        int best = 0;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) best = std::max(best, f.at(x + dx, y + dy).g);
        return best;
    };
    // Unselected outline: darker than the fill at the block's left edge.
    const float y1 = g().rowTop(v1) + rowH * 0.5f;
    EXPECT_LT(f.at(g().x(10) + 0.5f, y1).g, 50);
    // The fade-in line from the bottom-left up to the end of the fade, and
    // the fade-out line down to the bottom-right.
    const float yMid = g().rowTop(v1) + (rowH - 3 + 2) * 0.5f;
    EXPECT_GE(brightest((g().x(10) + g().x(30)) * 0.5f, yMid), 60 + 80);
    EXPECT_GE(brightest((g().x(80) + g().x(110)) * 0.5f, yMid), 60 + 80);
    EXPECT_LE(distance(f.at(g().x(60), yMid), fill), 1);  // between the fades: the plain fill

    // Hatch strokes on the adjustment clip every 10 px, 45 degrees.
    const float ry = g().rowTop(v2);
    const float d = std::floor(rowH * 0.5f);
    const float u = g().x(10) - rowH + 10 * std::ceil((100 + rowH) / 10);  // a stroke well inside the block
    EXPECT_GE(brightest(u + d, ry + 1 + d), 60 + 12);
    EXPECT_LE(distance(f.at(u + d + 5, ry + 1 + d), fill), 1);

    // Selected: the outline turns white and 2 px wide.
    vm.selection = {plain};
    show();
    f = grab();
    EXPECT_GE(f.at(g().x(10) + 0.5f, y1).g, 200);
}

TEST_F(TrackArea, InOutRangeAndMarkersWithTooltipAndRightClickRemoval) {
    vm.timelineWindow.zoomPxPerFrame = 1;
    addClip("V1", 0, 2000);
    vm.timeline.in = 190;
    vm.timeline.out = 240;
    vm.timeline.markers.push_back(Marker{300, "Take two", 0xFF30C0FF});
    vm.timeline.markers.push_back(Marker{600, "Take three", 0xFF3050FF});
    show();
    Frame f = grab();
    const int v2 = trackIndexOf("V2");
    const Rgb ruler{36, 36, 36};
    const Rgb row = rowColour(kTrackVideo, v2);
    const float rulerY = g().y0 + 7;
    // At zoom 1 the labels stand every 125 frames and ticks every 25: frames
    // 232 and 245 are clear of both.
    EXPECT_LE(distance(f.at(g().x(232), rulerY), over(0x46FE620F, ruler)), 1) << f.at(g().x(232), rulerY);
    EXPECT_LE(distance(f.at(g().x(232), at(0, v2).y), over(0x12FE620F, row)), 1);
    EXPECT_LE(distance(f.at(g().x(245), rulerY), ruler), 1) << f.at(g().x(245), rulerY);
    EXPECT_LE(distance(f.at(g().x(245), at(0, v2).y), row), 1);
    // In without Out runs to the end of the timeline.
    vm.timeline.out = -1;
    show();
    f = grab();
    EXPECT_LE(distance(f.at(g().x(265), at(0, v2).y), over(0x12FE620F, row)), 1);
    EXPECT_LE(distance(f.at(g().x(180), at(0, v2).y), row), 1);

    // A range wholly left of the lanes shades nothing: not the corner left
    // of the ruler (the background there), not the lanes.
    vm.timeline.in = 10;
    vm.timeline.out = 20;
    vm.timelineWindow.scroll = 200;
    show();
    f = grab();
    EXPECT_LE(distance(f.at(g().headerRight - 20, rulerY), Rgb{26, 26, 26}), 1);
    EXPECT_LE(distance(f.at(g().headerRight + 20, at(0, v2).y), row), 1);
    vm.timeline.in = 190;
    vm.timeline.out = -1;
    vm.timelineWindow.scroll = 0;
    show();
    f = grab();

    // The marker triangle in the marker's colour, opaque.
    EXPECT_LE(distance(f.at(g().x(300), g().y0 + 4), rgbOf(0xFF30C0FF)), 2) << f.at(g().x(300), g().y0 + 4);
    EXPECT_LE(distance(f.at(g().x(600), g().y0 + 4), rgbOf(0xFF3050FF)), 2);

    driver.moveTo(ImVec2(g().x(300), g().y0 + 5));
    show(3);
    EXPECT_TRUE(hasText("Take two  00:00:12:00")) << ui_log::lastFrameText();
    EXPECT_TRUE(hasText("(right-click to delete)"));
    const size_t steps = undoSteps();
    driver.mouseDown(1);
    driver.mouseUp(1);
    show();
    ASSERT_EQ(vm.timeline.markers.size(), 1u);
    EXPECT_EQ(vm.timeline.markers[0].name, "Take three");
    EXPECT_EQ(undoSteps(), steps);  // markers go without an undo step
    // A right click beside a marker removes nothing.
    driver.moveTo(ImVec2(g().x(600) + 8, g().y0 + 5));
    driver.mouseDown(1);
    driver.mouseUp(1);
    show();
    EXPECT_EQ(vm.timeline.markers.size(), 1u);
}

TEST_F(TrackArea, TransitionsSelectedAndNot) {
    // Two rows only, so each is tall enough for the label's second line.
    vm.timeline.removeTrack(vm.timeline.trackOfKind(kTrackAudio));
    const int a = addClip("V1", 0, 100);
    const int b = addClip("V1", 100, 100);
    const int id = vm.timeline.addTransition(a, b, kTransitionDissolve, 12);
    ASSERT_GT(id, 0);
    int64_t from = 0, to = 0;
    int32_t ta = -1, tb = -1;
    ASSERT_TRUE(vm.timeline.transitionSpan(*vm.timeline.findTransition(id), from, to, &ta, &tb));
    show();
    ASSERT_GE(g().rowH, 60.0f) << "room below the clip's second line";
    const float px = g().x(to) - 3, py = g().rowTop(ta) + g().rowH * 0.75f - 3;
    Frame f = grab();
    const Rgb clip{100, 80, 60};
    EXPECT_LE(distance(f.at(px, py), over(0x82E6E6E6, clip)), 2) << f.at(px, py);
    vm.selectedTransition = id;
    show();
    f = grab();
    EXPECT_LE(distance(f.at(px, py), over(0xD23CC8FF, clip)), 2) << f.at(px, py);
    // Outside the transition's band the clip is untouched.
    EXPECT_LE(distance(f.at(px, g().rowTop(ta) + g().rowH * 0.25f - 4), clip), 1);
}

TEST_F(TrackArea, LinkHighlightOfTheFocusedAdjustmentLayer) {
    vm.addAdjustmentLayer();
    int adjustment = 0;
    for (const Track& t : vm.timeline.tracks)
        if (vm.timeline.hasAdjustmentClip(t)) adjustment = t.id;
    ASSERT_NE(adjustment, 0);
    track("V1").parent = adjustment;
    vm.selection.clear();
    vm.selectedTrackId = 0;
    show();
    Frame f = grab();
    const int v1 = trackIndexOf("V1");
    const float y = at(0, v1).y;
    const float x = g().headerRight + g().laneW * 0.7f;
    const Rgb row = rowColour(kTrackVideo, v1);
    EXPECT_LE(distance(f.at(x, y), row), 1) << "no focused adjustment layer: no highlight";

    EXPECT_EQ(vm.focusedAdjustmentLayer(), 0);
    vm.selectedTrackId = adjustment;
    EXPECT_EQ(vm.focusedAdjustmentLayer(), adjustment);
    show();
    f = grab();
    const Rgb link = rgbOf(linkColour(adjustment, 255));
    EXPECT_LE(distance(f.at(x, y), over(0x960A0606, row)), 1) << f.at(x, y);
    EXPECT_LE(distance(f.at(g().x0 + 1, y), link), 1) << f.at(g().x0 + 1, y) << " want " << link;
    EXPECT_LE(distance(f.at(g().lanesRight - 1, y), over((linkColour(adjustment, 255) & 0x00FFFFFFu) | (204u << 24), over(0x960A0606, row))), 2);
    // The adjustment clip selected alone focuses its layer too.
    vm.selectedTrackId = 0;
    for (const Track& t : vm.timeline.tracks)
        if (t.id == adjustment) vm.selection = {t.clips.front().id};
    EXPECT_EQ(vm.focusedAdjustmentLayer(), adjustment);
    vm.selection.push_back(addClip("V2", 500, 10));
    EXPECT_EQ(vm.focusedAdjustmentLayer(), 0);  // two clips: none
}

TEST_F(TrackArea, PlayheadBladeLineAndSnapMark) {
    vm.timeline.length = 1000;
    vm.playhead = 60;
    show();
    ASSERT_LT(g().x(150), g().lanesRight - 10);
    const int v2 = trackIndexOf("V2");
    const Rgb row = rowColour(kTrackVideo, v2);
    const float y = at(0, v2).y;
    // The brighter of the two pixel columns a 1-px line at x falls across.
    const auto lineAt = [](const Frame& f, float x, float y) {
        const Rgb a = f.at(x - 1, y), b = f.at(x, y);
        return a.r + a.g + a.b > b.r + b.g + b.b ? a : b;
    };
    Frame f = grab();
    EXPECT_LE(distance(f.at(g().x(60), g().y0 + 3), Rgb{255, 60, 60}), 2) << "the playhead's head";
    Rgb p = lineAt(f, g().x(60), y);
    EXPECT_GT(p.r, 150) << p;
    EXPECT_LT(p.g, 80) << p;

    // The Blade tool draws a white line at the mouse over the lanes.
    const float mx = std::floor(g().x(150)) + 0.5f;
    driver.moveTo(ImVec2(mx, y));
    show();
    f = grab();
    EXPECT_LE(distance(f.at(mx, y), row), 1) << "no line with the Select tool";
    vm.timelineWindow.tool = 1;
    show();
    f = grab();
    p = lineAt(f, mx + 0.5f, y);
    EXPECT_GT(p.r, row.r + 40) << p;
    EXPECT_LE(std::abs(p.r - p.b), 4) << p;

    // The snap mark: yellow from the ruler down.
    vm.timelineWindow.tool = 0;
    driver.moveTo(ImVec2(-100, -100));
    vm.timelineWindow.snapMark = 120;
    show();
    f = grab();
    p = lineAt(f, g().x(120), y);
    EXPECT_GT(p.r, 100) << p;
    EXPECT_GT(p.g, 90) << p;
    EXPECT_LT(p.b, 60) << p;
    vm.timelineWindow.snapMark = -1;
    show();
    f = grab();
    EXPECT_LE(distance(lineAt(f, g().x(120), y), row), 1);
}
