// The magnet: the candidate list in its order for each switch, the line pass
// with its reach, layer penalty and ties, the spacing pass with neighbours,
// pairs and centring, and Shift and Ctrl as a move applies them.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gfx_ui/layout/snapping.h"
#include "tests/gfx_ui/layout_fixture.h"

using namespace layout_test;

namespace {

// A line as the tests write it: "X 960 centre" or "Y 0..100 name" for a line
// with an extent.
std::string describe(const SnapLine& l) {
    // snprintf cuts an over-long label to this buffer and still terminates it, so a long name
    // shortens the text instead of overrunning.
    char text[160];
    // The extent is left out only when both ends reach the far limit; a line bounded on one side
    // still prints its range. The kind stands as a bare number before the label, so an unbounded
    // centre line at 600 reads "X 600 1 centre".
    if (l.from <= -kSnapLineFar && l.to >= kSnapLineFar)
        std::snprintf(text, sizeof text, "%c %g %d %s", l.axis ? 'X' : 'Y', l.pos, l.kind, l.label.c_str());
    else
        std::snprintf(text, sizeof text, "%c %g %g..%g %d %s", l.axis ? 'X' : 'Y', l.pos, l.from, l.to, l.kind,
                      l.label.c_str());
    return text;
}

// Keeps the list's own order, so comparing the result with an expected vector checks the order of
// the candidates as well as their contents.
std::vector<std::string> describeAll(const SnapCandidates& c) {
    std::vector<std::string> out;
    for (const SnapLine& l : c.lines) out.push_back(describe(l));
    return out;
}

// Clears the eight snap switches and leaves every other setting at its default, so a case that
// turns one switch on gets lines from that source alone. A new snap switch that defaults to on has
// to be added to the chain, or its lines would turn up in every case.
GuideSettings nothingOn() {
    GuideSettings g;
    g.snapFrame = g.snapCentre = g.snapSafe = g.snapMargins = g.snapGuides = g.snapLayers = g.snapSpacing =
        g.snapThirds = false;
    return g;
}

TEST(SnapCandidates, EachSwitchInItsPlaceInTheList) {
    // Width and height differ so that a mixed-up axis shows. Thirds fall at 400 and 800 across and
    // 300 and 600 down; an 80% safe area leaves 10% on each side, which gives 120 and 1080 across,
    // 90 and 810 down.
    const Timeline tl = canvas(1200, 900);
    const Clip moving = boxLayer(0, 0, 10, 10);
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; one that
        // captured a local would not convert to it.
        void (*set)(GuideSettings&);
        std::vector<std::string> lines;
    } cases[] = {
        {"frame edges", [](GuideSettings& g) { g.snapFrame = true; },
         {"X 0 0 frame edge", "X 1200 0 frame edge", "Y 0 0 frame edge", "Y 900 0 frame edge"}},
        {"centre", [](GuideSettings& g) { g.snapCentre = true; }, {"X 600 1 centre", "Y 450 1 centre"}},
        {"thirds", [](GuideSettings& g) { g.snapThirds = true; },
         {"X 400 6 third", "Y 300 6 third", "X 800 6 third", "Y 600 6 third"}},
        {"safe areas while shown",
         [](GuideSettings& g) {
             // Safe lines need both flags: the magnet's switch and the areas being shown. The
             // later case sets only the first and expects an empty list.
             g.snapSafe = g.showSafe = true;
             // An id that names no known area adds no line and does not disturb the ones after it.
             g.safeOn = {"caption_80", "nonsense"};
             CustomSafeArea on, off;
             on.name = "mine";
             // With percent off the inset counts in pixels: the default of 5 gives 5 and 1200 - 5
             // = 1195 across, 5 and 895 down.
             on.percent = off.percent = false;
             off.on = false;
             // The area that is switched off comes first, so the test also shows that it is
             // skipped without ending the walk over the custom areas.
             g.custom = {off, on};
         },
         {"X 120 2 Caption safe 80%", "X 1080 2 Caption safe 80%", "Y 90 2 Caption safe 80%",
          "Y 810 2 Caption safe 80%", "X 5 2 mine", "X 1195 2 mine", "Y 5 2 mine", "Y 895 2 mine"}},
        {"safe areas while hidden: none", [](GuideSettings& g) { g.snapSafe = true; }, {}},
        {"margins", [](GuideSettings& g) { g.snapMargins = true; },
         {"X 96 3 margin", "X 1104 3 margin", "Y 54 3 margin", "Y 846 3 margin"}},
        {"guides, X first",
         [](GuideSettings& g) {
             g.snapGuides = true;
             // A guide outside the canvas stays a candidate, and guides keep the order they are
             // stored in: 10 before -50, with no sorting.
             g.guideX = {10, -50};
             g.guideY = {20};
         },
         {"X 10 4 guide", "X -50 4 guide", "Y 20 4 guide"}},
    };
    for (const Case& c : cases) {
        GuideSettings g = nothingOn();
        c.set(g);
        SnapCandidates out;
        out.lines.push_back(SnapLine{});  // the list is refilled, not appended to
        computeSnapCandidates(tl, g, 0, moving, out);
        EXPECT_EQ(describeAll(out), c.lines) << c.what;
        // Boxes for the spacing pass come from other layers, and this timeline has no clips, so
        // none may appear whichever switch is on.
        EXPECT_TRUE(out.rects.empty()) << c.what;
    }

    SnapCandidates all;
    // Starts from the default settings, not from nothingOn(): frame edges, centre, margins and
    // guides are expected without being set here, so a changed default fails this part.
    GuideSettings g;
    g.snapThirds = true;
    g.guideX = {7};
    computeSnapCandidates(tl, g, 0, moving, all);
    const std::vector<std::string> lines = describeAll(all);
    // Frame edges 4, centre 2, thirds 4, margins 4 and one guide make 15. The assertion stops the
    // test before the fixed indices below, up to 14, could read past a shorter list.
    ASSERT_EQ(lines.size(), 4u + 2 + 4 + 4 + 1);
    EXPECT_EQ(lines[4], "X 600 1 centre") << "frame edges, then centre";
    EXPECT_EQ(lines[6], "X 400 6 third") << "then thirds";
    EXPECT_EQ(lines[10], "X 96 3 margin") << "then margins (safe areas are hidden)";
    EXPECT_EQ(lines[14], "X 7 4 guide") << "then guides";
}

TEST(SnapCandidates, OtherLayersShowingAtThePlayhead) {
    Timeline tl = canvas();
    const int32_t moving = tl.addClip(0, boxLayer(0, 0, 100, 100, "moving"), 0);
    tl.addClip(0, boxLayer(200, 100, 400, 300, "later"), 100);
    const int32_t v2 = tl.addTrack("V2", kTrackVideo);
    (void)v2;
    // Starts at frame 0 and has ended by frame 120, so it is missing from the first query and is
    // the only box in the second.
    tl.addClip(1, boxLayer(500, 600, 700, 800, "other"), 0);
    Clip adjustment = mediaLayer(100, 100, "adjustment");
    // The flag alone has to keep this clip out: it has a size and sits at frame 100, as the layers
    // that do count at frame 120 do.
    adjustment.adjustment = true;
    tl.addClip(1, adjustment, 100);
    tl.addTrack("V3", kTrackVideo);
    // The null layer, the box on the hidden track and the sound all start at frame 0. The query at
    // frame 0 is therefore the one that proves they are left out for what they are and not because
    // they have ended.
    tl.addClip(2, nullLayer(5, 5), 0);
    tl.addClip(2, mediaLayer(1920, 1080, "picture"), 100);
    tl.addTrack("hidden", kTrackVideo);
    tl.tracks[3].visible = false;
    tl.addClip(3, boxLayer(0, 0, 50, 50, "hidden"), 0);
    tl.addTrack("A1", kTrackAudio);
    Clip sound = mediaLayer(0, 0, "sound");
    sound.audio = true;
    tl.addClip(4, sound, 0);

    GuideSettings g = nothingOn();
    g.snapLayers = g.snapSpacing = true;
    SnapCandidates out;
    computeSnapCandidates(tl, g, 120, *tl.findClip(moving), out);
    // Each layer gives six lines: left, centre and right on X, then top, centre and bottom on Y. A
    // line's extent is the box's span on the other axis, so X 200 of "later" runs 100..300, its
    // top to its bottom.
    EXPECT_EQ(describeAll(out),
              (std::vector<std::string>{"X 200 100..300 5 later", "X 300 100..300 5 later", "X 400 100..300 5 later",
                                        "Y 100 200..400 5 later", "Y 200 200..400 5 later", "Y 300 200..400 5 later",
                                        "X 0 0..1080 5 picture", "X 960 0..1080 5 picture",
                                        "X 1920 0..1080 5 picture", "Y 0 0..1920 5 picture",
                                        "Y 540 0..1920 5 picture", "Y 1080 0..1920 5 picture"}))
        << "track order, then clip order; no adjustment, null, hidden, audio or ended layer, nor the moving one";
    ASSERT_EQ(out.rects.size(), 2u);
    EXPECT_RECT_NEAR(out.rects[0], 200, 100, 400, 300, 0.001, "spacing box");

    // The same output object is used again, so boxes left over from frame 120 would show up in the
    // count.
    computeSnapCandidates(tl, g, 0, *tl.findClip(moving), out);
    ASSERT_EQ(out.rects.size(), 1u) << "only \"other\" shows at frame 0 besides the moving layer";
    EXPECT_RECT_NEAR(out.rects[0], 500, 600, 700, 800, 0.001, "other");

    // Layer lines and spacing boxes are filled independently from the same layers; the two halves
    // below switch one off at a time.
    g.snapLayers = false;
    computeSnapCandidates(tl, g, 120, *tl.findClip(moving), out);
    EXPECT_TRUE(out.lines.empty()) << "spacing alone gives no edge lines";
    EXPECT_EQ(out.rects.size(), 2u);
    g.snapSpacing = false;
    g.snapLayers = true;
    computeSnapCandidates(tl, g, 120, *tl.findClip(moving), out);
    // Two layers at six lines each.
    EXPECT_EQ(out.lines.size(), 12u);
    EXPECT_TRUE(out.rects.empty()) << "edge lines alone give no spacing boxes";
}

// Takes both vectors by value and moves them into the aggregate. The braces depend on
// SnapCandidates declaring its lines before its rects.
SnapCandidates linesOf(std::vector<SnapLine> lines, std::vector<CanvasRect> rects = {}) {
    return SnapCandidates{std::move(lines), std::move(rects)};
}

// A vertical line without limits: axis 1 is X, and the far values on both ends mean it applies at
// any height.
SnapLine xLine(float pos, int32_t kind = kSnapGuide, const char* label = "guide") {
    return SnapLine{1, pos, -kSnapLineFar, kSnapLineFar, kind, label};
}

// Calls snapAxis with spacing off. The delta goes in as the wanted movement and comes out
// corrected so that one of the box's three edges lies on the chosen line; on a miss it comes back
// unchanged.
TEST(SnapAxis, TheLinePass) {
    const CanvasRect box{100, 100, 200, 150};  // start 100, centre 150, end 200 on X
    struct Case {
        const char* what;
        std::vector<SnapLine> lines;
        // The wanted movement, and the greatest distance at which a line still catches. The limit
        // is inclusive: the start 100 is caught by a line at 92 with reach 8, but not by one at
        // 91.99.
        float delta, reach;
        bool hit;
        // The whole movement after snapping, not the correction. With delta 95 the end stands at
        // 295, the line at 300 is 5 away, and the result is 100.
        float newDelta;
        // Edges are numbered 0 start, 1 centre, 2 end, and ties go to the lower number. The line
        // at 125 is 25 from both start and centre and takes the start; the one at 175 takes the
        // centre over the end.
        int edge, kind;
        const char* label;
    } cases[] = {
        {"8 px away within reach 8", {xLine(92)}, 0, 8, true, -8, 0, kSnapGuide, "guide"},
        {"8.01 px away: out of reach", {xLine(91.99f)}, 0, 8, false, 0, 0, 0, ""},
        {"the delta moves the edges first", {xLine(300)}, 95, 8, true, 100, 2, kSnapGuide, "guide"},
        {"frame edge beats a layer edge at the same distance",
         {xLine(104, kSnapLayer, "layer"), xLine(96, kSnapFrameEdge, "frame edge")}, 0, 8, true, -4, 0,
         kSnapFrameEdge, "frame edge"},
        {"a layer line 0.2 px closer still loses to the penalty",
         {xLine(96.2f, kSnapLayer, "layer"), xLine(96, kSnapFrameEdge, "frame edge")}, 0, 8, true, -4, 0,
         kSnapFrameEdge, "frame edge"},
        {"a layer line 0.3 px closer wins", {xLine(96.3f, kSnapLayer, "layer"), xLine(96, kSnapCentre, "centre")},
         0, 8, true, -3.7f, 0, kSnapLayer, "layer"},
        {"a layer needs reach minus its penalty", {xLine(92.1f, kSnapLayer, "layer")}, 0, 8, false, 0, 0, 0, ""},
        {"a line as far from the start as from the centre: the start", {xLine(125)}, 0, 30, true, 25, 0,
         kSnapGuide, "guide"},
        {"the centre beats the end on one line", {xLine(175)}, 0, 30, true, 25, 1, kSnapGuide, "guide"},
        {"equal distance: the earlier line", {xLine(95, kSnapGuide, "first"), xLine(205, kSnapMargin, "second")},
         0, 8, true, -5, 0, kSnapGuide, "first"},
        {"the nearest wins whatever the order", {xLine(94), xLine(203, kSnapMargin, "margin")}, 0, 8, true, 3, 2,
         kSnapMargin, "margin"},
        {"lines of the other axis are never tested", {SnapLine{0, 101, -kSnapLineFar, kSnapLineFar, 4, "y"}}, 0,
         8, false, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        float delta = c.delta;
        SnapHit hit;
        // Left over on purpose: a miss has to clear the hit, or the previous label would stay in
        // it.
        hit.label = "stale";
        snapAxis(box, delta, linesOf(c.lines), c.reach, false, 1, hit);
        EXPECT_EQ(hit.hit, c.hit) << c.what;
        EXPECT_NEAR(delta, c.newDelta, 1e-4) << c.what;
        EXPECT_EQ(hit.spacing, false) << c.what;
        if (!c.hit) {
            EXPECT_EQ(hit.label, "") << c.what << ": the empty hit";
            continue;
        }
        EXPECT_EQ(hit.edge, c.edge) << c.what;
        EXPECT_EQ(hit.kind, c.kind) << c.what;
        EXPECT_EQ(hit.label, c.label) << c.what;
        // The offset is the snap's own share of the movement, 5 in the case that goes from 95 to
        // 100.
        EXPECT_NEAR(hit.offset, c.newDelta - c.delta, 1e-4) << c.what;
    }

    SnapLine layer{1, 300, 50, 250, kSnapLayer, "other"};
    // The Y movement starts at 7, so top, centre and bottom stand at 107, 132 and 157 when the
    // guide at 160 is tested; a correction of 3 makes it 10.
    float dx = 0, dy = 7;
    SnapHit hx, hy;
    // The reach of 200 lets every X edge catch the line at 300, from 200, 150 and 100 px away, so
    // the nearest one, the end, has to be chosen.
    snapRect(box, dx, dy, linesOf({layer, SnapLine{0, 160, -kSnapLineFar, kSnapLineFar, kSnapGuide, "guide"}}), 200,
             false, hx, hy);
    EXPECT_NEAR(dx, 100, 1e-4) << "X: the end caught the layer line";
    EXPECT_EQ(hx.from, 50) << "the caught line's extent";
    EXPECT_EQ(hx.to, 250);
    EXPECT_EQ(hx.axis, 1);
    EXPECT_NEAR(dy, 10, 1e-4) << "Y: the end 157 caught y 160";
    EXPECT_EQ(hy.axis, 0);
}

// The spacing pass moves the box so that its gap to a neighbour repeats a gap found between two
// other boxes, or so that it sits midway between two neighbours. These cases pass no lines, so a
// hit can come only from spacing.
TEST(SnapAxis, TheSpacingPass) {
    // A row of three boxes with gaps 40 and 60; the fourth box is 100 wide.
    const std::vector<CanvasRect> row{{0, 0, 100, 100}, {140, 0, 240, 100}, {300, 0, 400, 100}};
    // At delta -557 the box starts at 443, a gap of 43 after the last box at 400. Matching the gap
    // of 40 puts the start at 440, which is delta -560; at -550 it is 10 px from both 440 and 460
    // and nothing catches.
    const CanvasRect moving{1000, 0, 1100, 100};
    struct Case {
        const char* what;
        std::vector<CanvasRect> rects;
        // The box before it moves. Centring: at delta 147 it lies between 100 and 300, which
        // leaves 200 - 100 = 100 px of room, 50 on each side, so it starts at 150. In the last
        // case only 90 px lie between the neighbours, too little for a box of 100.
        CanvasRect box;
        float delta, reach;
        bool hit, spacing;
        float newDelta, gap;
    } cases[] = {
        {"gap 40 after the last box", row, moving, -557, 8, true, true, -560, 40},
        {"gap 60 after the last box", row, moving, -543, 8, true, true, -540, 60},
        {"too far from either gap", row, moving, -550, 8, false, false, -550, 0},
        {"7.6 px off: beyond reach - 0.5", row, moving, -552.4f, 8, false, false, -552.4f, 0},
        {"7.4 px off: within reach - 0.5", row, moving, -552.6f, 8, true, true, -560, 40},
        {"no overlap on the other axis: no neighbour", row, CanvasRect{1000, 200, 1100, 300}, -557, 8, false, false,
         -557, 0},
        {"centred between two neighbours with 100 px room", {{0, 0, 100, 100}, {300, 0, 400, 100}},
         CanvasRect{0, 0, 100, 100}, 147, 8, true, true, 150, 50},
        {"a box that does not fit between its neighbours is not centred", {{0, 0, 100, 100}, {190, 0, 290, 100}},
         CanvasRect{0, 0, 100, 100}, 96, 8, false, false, 96, 0},
    };
    for (const Case& c : cases) {
        float delta = c.delta;
        SnapHit hit;
        snapAxis(c.box, delta, linesOf({}, c.rects), c.reach, true, 1, hit);
        EXPECT_EQ(hit.hit, c.hit) << c.what;
        EXPECT_EQ(hit.spacing, c.spacing) << c.what;
        EXPECT_NEAR(delta, c.newDelta, 1e-3) << c.what;
        // The gap means something only after a spacing hit, so it is not compared otherwise.
        if (c.spacing) {
            EXPECT_NEAR(hit.gap, c.gap, 1e-3) << c.what;
        }
    }

    float delta = -557;
    SnapHit hit;
    snapAxis(moving, delta, linesOf({}, row), 8, true, 1, hit);
    // The hit reports the two boxes the gap was taken from, here the first and second, and not the
    // neighbour the moving box lines up with, which is the third.
    EXPECT_RECT_NEAR(hit.rectA, 0, 0, 100, 100, 0, "the pair whose gap was matched");
    EXPECT_RECT_NEAR(hit.rectB, 140, 0, 240, 100, 0, "");

    delta = 147;
    snapAxis(CanvasRect{0, 0, 100, 100}, delta, linesOf({}, {{0, 0, 100, 100}, {300, 0, 400, 100}}), 8, true, 1, hit);
    EXPECT_RECT_NEAR(hit.rectA, 0, 0, 100, 100, 0, "centring: the two neighbours");
    EXPECT_RECT_NEAR(hit.rectB, 300, 0, 400, 100, 0, "");

    // A spacing hit must beat the line pass by more than half a pixel.
    delta = -557;
    // The start is at 443, so the line is 2.4 px away and the delta becomes -557 - 2.4 = -559.4.
    // The same half pixel is why spacing without any line reaches only to reach - 0.5.
    snapAxis(moving, delta, linesOf({xLine(440.6f)}, row), 8, true, 1, hit);
    EXPECT_FALSE(hit.spacing) << "the line 2.4 px away beats spacing 3 px away by less than 0.5";
    EXPECT_NEAR(delta, -559.4f, 1e-3);
    delta = -557;
    snapAxis(moving, delta, linesOf({xLine(446)}, row), 8, true, 1, hit);
    EXPECT_FALSE(hit.spacing) << "spacing 3 px away does not beat a line 3 px away";
    delta = -557;
    snapAxis(moving, delta, linesOf({xLine(447)}, row), 8, true, 1, hit);
    EXPECT_TRUE(hit.spacing) << "spacing 3 px away beats a line 4 px away by more than half a pixel";
    // Code that reads a hit has to look at the spacing flag before the label, because the label
    // may still name the line that lost.
    EXPECT_EQ(hit.label, "guide") << "a spacing hit keeps the fields the line pass left";
    EXPECT_NEAR(delta, -560, 1e-3);

    delta = -557;
    snapAxis(moving, delta, linesOf({}, row), 8, false, 1, hit);
    EXPECT_FALSE(hit.hit) << "spacing off";
}

// snapMove adds the modifiers and the main switch around the two axes. Unsnapped, the box's far
// edges land at 297 and 303, next to the lines at 300 and 305, so the corrections are 3 and 2.
TEST(SnapMove, ShiftAndCtrlAsTheOverlayAppliesThem) {
    const CanvasRect box{100, 100, 200, 200};
    const SnapCandidates lines = linesOf({xLine(300), SnapLine{0, 305, -kSnapLineFar, kSnapLineFar, 4, "y"}});
    struct Case {
        const char* what;
        bool snap, shift, ctrl;
        CanvasRect box;
        // Shift zeroes the axis with the smaller movement: 97 against 20 gives 100 and 0. With 50
        // on both, X is zeroed and Y stays at 50, since the bottom edge at 250 is too far from 305
        // to snap.
        float dx, dy, outX, outY;
        bool hitX, hitY;
    } cases[] = {
        {"both axes snap", true, false, false, box, 97, 103, 100, 105, true, true},
        {"Ctrl suspends snapping", true, false, true, box, 97, 103, 97, 103, false, false},
        {"the magnet off", false, false, false, box, 97, 103, 97, 103, false, false},
        {"an empty box never snaps", true, false, false, CanvasRect{}, 97, 103, 97, 103, false, false},
        {"Shift keeps the larger axis", true, true, false, box, 97, 20, 100, 0, true, false},
        {"Shift keeps Y and drops X's hit", true, true, false, box, 3, 103, 0, 105, false, true},
        {"Shift with equal movement keeps Y", true, true, false, box, 50, 50, 0, 50, false, false},
    };
    for (const Case& c : cases) {
        GuideSettings g;
        g.snap = c.snap;
        float dx = c.dx, dy = c.dy;
        SnapHit hx, hy;
        // Both hits start as true, so each path that skips snapping, such as Ctrl, the magnet off
        // or an empty box, has to clear them itself.
        hx.hit = hy.hit = true;  // what the last frame left
        snapMove(c.box, dx, dy, lines, 8, g, c.shift, c.ctrl, hx, hy);
        EXPECT_NEAR(dx, c.outX, 1e-4) << c.what;
        EXPECT_NEAR(dy, c.outY, 1e-4) << c.what;
        EXPECT_EQ(hx.hit, c.hitX) << c.what;
        EXPECT_EQ(hy.hit, c.hitY) << c.what;
    }
}

}  // namespace
