// Align, distribute and space over layers with known canvas boxes: which
// layers take part, every align mode against every reference, moves through
// rotated layers and rotated parents, animated and still positions, and the
// distribute and space moves with their refusals.
#include <cmath>

#include <gtest/gtest.h>

#include "gfx_ui/layout/align.h"
#include "gfx_ui/layout/clip_placement.h"
#include "gfx_ui/layout/guide_presets.h"
#include "render/text_layer/text_reference.h"
#include "tests/gfx_ui/layout_fixture.h"
#include "timeline/clip_transform.h"

using namespace layout_test;

namespace {

// Measures the layer afresh at each call, so a call after a move shows the new place. The id must
// exist, since the found clip is dereferenced unchecked. Frame 10 is also the playhead that most
// tests here pass to the align and distribute calls.
CanvasRect boxOf(const Timeline& tl, int32_t id, const GuideSettings& g = {}, int64_t playhead = 10) {
    return layerBounds(tl, *tl.findClip(id), playhead, g);
}

std::vector<int32_t> idsOf(const std::vector<Clip*>& layers) {
    std::vector<int32_t> out;
    for (const Clip* c : layers) out.push_back(c->id);
    return out;
}

TEST(LayersAtPlayhead, VisibleVideoLayersInTrackOrderOrInSelectionOrder) {
    Timeline tl = canvas();
    const int32_t a = tl.addClip(0, boxLayer(0, 0, 100, 100, "a"), 0);
    // Shares a's track but starts at frame 100, so it is out of the result by time alone.
    tl.addClip(0, boxLayer(0, 0, 100, 100, "later"), 100);
    tl.addTrack("V2", kTrackVideo);
    const int32_t b = tl.addClip(1, mediaLayer(640, 360, "b"), 0);
    Clip adjustment = mediaLayer(100, 100, "adjustment");
    adjustment.adjustment = true;
    const int32_t adj = tl.addClip(1, adjustment, 100);
    // With the start at 0 the adjustment clip is left out because of what it is, not because of
    // when it plays.
    tl.findClip(adj)->start = 0;  // covers the playhead too
    tl.addTrack("V3", kTrackVideo);
    const int32_t nul = tl.addClip(2, nullLayer(5, 5), 0);
    const int32_t c = tl.addClip(2, textLayerAt("Hi", 0, 300, 300), 100);
    // Starting at 5, the text shows at playhead 10 but not at 4, which the last check of this test
    // uses.
    tl.findClip(c)->start = 5;
    tl.addTrack("hidden", kTrackVideo);
    tl.tracks[3].visible = false;
    const int32_t hidden = tl.addClip(3, boxLayer(0, 0, 50, 50, "hidden"), 0);
    tl.addTrack("A1", kTrackAudio);
    Clip sound = mediaLayer(0, 0, "sound");
    sound.audio = true;
    const int32_t snd = tl.addClip(4, sound, 0);
    tl.addTrack("C1", kTrackCaptions);
    Clip caption;
    caption.caption = true;
    caption.length = 100;
    caption.text = "words";
    const int32_t cap = tl.addClip(5, caption, 0);

    EXPECT_EQ(idsOf(layersAtPlayhead(tl, 10, {}, false)), (std::vector<int32_t>{a, b, c}));
    // Mixes one layer of each kind that must be dropped with an id that no clip has. c comes
    // before a, the reverse of track order, so the result shows which order was followed. b shows
    // at the playhead but is not selected, so it must be missing.
    const std::vector<int> selection{c, hidden, snd, cap, nul, adj, a, 999};
    EXPECT_EQ(idsOf(layersAtPlayhead(tl, 10, selection, true)), (std::vector<int32_t>{c, a}))
        << "the selection's order, only layers that show";
    // With the selection flag set, an empty selection means no layers. It does not fall back to
    // all the visible ones, as the call with the flag off returns.
    EXPECT_TRUE(layersAtPlayhead(tl, 10, {}, true).empty());
    EXPECT_EQ(idsOf(layersAtPlayhead(tl, 4, selection, true)), (std::vector<int32_t>{a})) << "c starts at 5";
}

// Three shape layers and the selection in a known order.
struct Scene {
    Timeline tl = canvas();
    std::vector<int32_t> ids;
    // The scene carries ids and looks the clip pointers up again at each call, so a scene can be
    // returned by value without holding pointers into another timeline. The order of ids is the
    // selection order, which makes ids[0] the key object.
    std::vector<Clip*> layers() { return layersAtPlayhead(tl, 10, std::vector<int>(ids.begin(), ids.end()), true); }
};

// The union of the three boxes is 300, 100 to 1800, 700. Its left edge comes from the first box,
// its top and right from the third and its bottom from the second, so no single box can pass for
// the selection.
Scene threeBoxes() {
    Scene s;
    s.ids.push_back(s.tl.addClip(0, boxLayer(300, 200, 500, 300, "first"), 0));
    s.tl.addTrack("V2", kTrackVideo);
    s.ids.push_back(s.tl.addClip(1, boxLayer(900, 500, 1000, 700, "second"), 0));
    s.tl.addTrack("V3", kTrackVideo);
    s.ids.push_back(s.tl.addClip(2, boxLayer(1500, 100, 1800, 150, "third"), 0));
    return s;
}

// Follows the numbering of the align modes: 0 to 2 are left, centre and right, 3 to 5 are top,
// middle and bottom. Any other number reads as bottom.
float edgeOf(const CanvasRect& r, int mode) {
    switch (mode) {
    case 0: return r.x0;
    case 1: return (r.x0 + r.x1) / 2;
    case 2: return r.x1;
    case 3: return r.y0;
    case 4: return (r.y0 + r.y1) / 2;
    default: return r.y1;
    }
}

TEST(AlignLayers, EveryModeAgainstEveryReference) {
    GuideSettings g;
    // Four different margins, so that a mix-up of two sides gives a wrong rectangle.
    g.mL = 10, g.mT = 5, g.mR = 20, g.mB = 15;
    g.marginPct = true;
    const CanvasRect margins = g.marginRect(1920, 1080);
    // The expected rectangle comes from the same presets that alignReference is asked to use, so
    // the test checks the choice of reference and not the preset's own figures. The check for
    // empty below keeps two empty rectangles from passing as a match.
    const CanvasRect title = referenceRect(g, 1920, 1080, 2, "st2046_title");
    ASSERT_FALSE(title.empty());
    struct Ref {
        int alignTo;
        const char* what;
        CanvasRect expected;
        // Passed on to alignLayersTo, where it holds the first layer of the list in place while
        // the others line up with it.
        bool keyStays;
    };
    const Ref refs[] = {
        {kAlignFrame, "frame", {0, 0, 1920, 1080}, false},
        {kAlignMargins, "margins", margins, false},
        {kAlignSafeArea, "title safe", title, false},
        {kAlignSelection, "selection", {300, 100, 1800, 700}, false},
        {kAlignKeyObject, "key object", {300, 200, 500, 300}, true},
        {99, "unknown reference is the frame", {0, 0, 1920, 1080}, false},
    };
    for (const Ref& ref : refs)
        for (int mode = 0; mode < 6; ++mode) {
            // Aligning changes the timeline, so each mode needs a new scene. Otherwise it would
            // start from boxes that the mode before had already moved.
            Scene s = threeBoxes();
            const std::vector<Clip*> L = s.layers();
            // The reference is worked out once, before any layer moves. A selection's union
            // changes as its layers move, so reading it again part way would shift the target.
            const CanvasRect R = alignReference(s.tl, g, 10, L, ref.alignTo, "st2046_title");
            EXPECT_RECT_NEAR(R, ref.expected.x0, ref.expected.y0, ref.expected.x1, ref.expected.y1, 1e-3, ref.what);
            const CanvasRect before[3] = {boxOf(s.tl, s.ids[0]), boxOf(s.tl, s.ids[1]), boxOf(s.tl, s.ids[2])};
            // With the selection as reference and mode 1, the target centre is (300 + 1800) / 2 =
            // 1050, so the second box, 100 wide, ends at 1000 to 1100.
            alignLayersTo(s.tl, g, 10, L, R, mode, ref.keyStays);
            for (int i = 0; i < 3; ++i) {
                const CanvasRect after = boxOf(s.tl, s.ids[i]);
                const std::string what = std::string(ref.what) + " mode " + std::to_string(mode) + " layer " +
                                         std::to_string(i);
                const bool stays = ref.keyStays && i == 0;
                EXPECT_NEAR(edgeOf(after, mode), stays ? edgeOf(before[i], mode) : edgeOf(R, mode), 1e-2) << what;
                // For a horizontal mode the top edge is compared, for a vertical mode the left
                // edge.
                const int other = mode < 3 ? 3 : 0;  // the other axis never moves
                EXPECT_NEAR(edgeOf(after, other), edgeOf(before[i], other), 1e-3) << what;
                EXPECT_NEAR(after.x1 - after.x0, before[i].x1 - before[i].x0, 1e-3) << what << ": size kept";
            }
        }
}

TEST(AlignLayers, SingleLayerToSelectionOrKeyObjectMovesNothing) {
    Scene s;
    s.ids.push_back(s.tl.addClip(0, boxLayer(300, 200, 500, 300), 0));
    const GuideSettings g;
    for (int alignTo : {kAlignSelection, kAlignKeyObject}) {
        const std::vector<Clip*> L = s.layers();
        const CanvasRect R = alignReference(s.tl, g, 10, L, alignTo, "");
        // The reference of a single layer is its own box, so the distance to move is zero and the
        // returned count of moved layers is 0.
        EXPECT_EQ(alignLayersTo(s.tl, g, 10, L, R, 0, alignTo == kAlignKeyObject), 0) << alignTo;
        EXPECT_RECT_NEAR(boxOf(s.tl, s.ids[0]), 300, 200, 500, 300, 1e-3, alignTo);
    }
    EXPECT_TRUE(alignReference(s.tl, g, 10, {}, kAlignSelection, "").empty()) << "no boxes: an empty union";
    // The two references differ on an empty list: the selection gives an empty rectangle, the key
    // object falls back to the whole frame.
    EXPECT_RECT_NEAR(alignReference(s.tl, g, 10, {}, kAlignKeyObject, ""), 0, 0, 1920, 1080, 0, "no key object");
}

TEST(AlignLayers, RotatedLayersMediaAndLayersUnderARotatedParent) {
    Timeline tl = canvas();
    Clip rotated = boxLayer(400, 400, 500, 500, "rotated");
    rotated.gfx.write().xf.rotation.v = 45;
    const int32_t r = tl.addClip(0, rotated, 0);
    tl.addTrack("V2", kTrackVideo);
    Clip picture = mediaLayer(960, 540, "picture");
    // At its original size the picture covers 480 to 1440 across the canvas, so there is room to
    // move it to the left edge.
    picture.fit = kFitOriginal;
    const int32_t m = tl.addClip(1, picture, 0);
    tl.addTrack("V3", kTrackVideo);
    Clip parent = nullLayer(960, 540);
    // A quarter turn puts the parent's axes across those of the canvas, so a move along canvas x
    // must be stored as a change in the child's y.
    parent.gfx.write().xf.rotation.v = 90;
    const int32_t p = tl.addClip(2, parent, 0);
    tl.addTrack("V4", kTrackVideo);
    const int32_t child = tl.addClip(3, boxLayer(300, 0, 500, 100, "child"), 0);
    ASSERT_TRUE(setClipParent(tl, *tl.findClip(child), p, 10));
    // Measured after the parent is set, so the expected box does not depend on what parenting
    // itself does to the child.
    const CanvasRect childBefore = boxOf(tl, child);

    const GuideSettings g;
    // The parent is not in this list. If it moved as well, it would carry the child along and the
    // child's own move would miss the edge.
    std::vector<Clip*> L = layersAtPlayhead(tl, 10, {r, m, child}, true);
    ASSERT_EQ(L.size(), 3u);
    EXPECT_EQ(alignLayersTo(tl, g, 10, L, {0, 0, 1920, 1080}, 0, false), 3);
    EXPECT_NEAR(boxOf(tl, r).x0, 0, 1e-2) << "the rotated box touches the edge";
    // A 100 px square turned by 45 degrees is 100 * sqrt(2), about 141.4 px wide on the canvas.
    // The box follows the turned outline, so it is a corner that touches the edge.
    EXPECT_NEAR(boxOf(tl, r).x1 - boxOf(tl, r).x0, 100 * std::sqrt(2.0f), 1e-2);
    EXPECT_RECT_NEAR(boxOf(tl, m), 0, 270, 960, 810, 1e-2, "media by its position parameter");
    // A media position is a fraction of the canvas size: moving from 480 to 0 is -480 / 1920 =
    // -0.25.
    EXPECT_NEAR(tl.findClip(m)->params[kParamPosX].v, -480.0f / 1920, 1e-6);
    EXPECT_RECT_NEAR(boxOf(tl, child), 0, childBefore.y0, childBefore.x1 - childBefore.x0, childBefore.y1, 1e-2,
                     "under a rotated parent the move follows the canvas axes");
    EXPECT_NE(tl.findClip(child)->gfx->xf.posY.v, 0.0f) << "the delta turned into the parent's space";
    EXPECT_RECT_NEAR(layerBounds(tl, *tl.findClip(p), 10, g), 0, 0, 0, 0, 0, "the null parent has no box");
}

TEST(MoveLayerBy, AnimatedPositionsGainAKeyStillOnesChangeTheirValue) {
    Timeline tl = canvas();
    Clip animated = boxLayer(0, 0, 100, 100, "animated");
    // The position is that of the box's centre, so 50 is where boxLayer had put this 100 px box.
    // The linear keys give 250 at frame 20, half way from 50 to 450.
    animated.gfx.write().xf.posX.setKey(0, 50, kEaseLinear);
    animated.gfx.write().xf.posX.setKey(40, 450, kEaseLinear);
    const int32_t a = tl.addClip(0, animated, 0);
    const int32_t s = tl.addClip(0, boxLayer(0, 0, 100, 100, "still"), 100);
    Clip animatedMedia = mediaLayer(1920, 1080);
    // Frame 10 already has a key here, unlike frame 20 of the shape above, so the move must change
    // that key and not add a third.
    animatedMedia.params[kParamPosY].setKey(10, 0.25f, kEaseLinear);
    animatedMedia.params[kParamPosY].setKey(30, 0.5f, kEaseLinear);
    tl.addTrack("V2", kTrackVideo);
    const int32_t m = tl.addClip(1, animatedMedia, 0);

    EXPECT_FALSE(moveLayerBy(tl, *tl.findClip(a), 20, 0, 1e-7f)) << "too small a delta";
    ASSERT_TRUE(moveLayerBy(tl, *tl.findClip(a), 20, 30, 0));
    const KeyTrack& ax = tl.findClip(a)->gfx->xf.posX;
    ASSERT_EQ(ax.keys.size(), 3u) << "a key at the playhead";
    // The new key sorts in between those at 0 and 40, which makes it index 1. The clip starts at
    // 0, so the timeline frame and the clip's own frame are the same number.
    EXPECT_EQ(ax.keys[1].frame, 20);
    EXPECT_NEAR(ax.valueAt(20), 250 + 30, 1e-3);
    EXPECT_NEAR(ax.valueAt(40), 450, 1e-3) << "the other keys stay";

    // Frame 120 lies inside this clip, which starts at 100. Without keys the move changes the
    // plain value, and no key may appear.
    ASSERT_TRUE(moveLayerBy(tl, *tl.findClip(s), 120, -20, 7));
    EXPECT_TRUE(tl.findClip(s)->gfx->xf.posX.keys.empty());
    EXPECT_NEAR(tl.findClip(s)->gfx->xf.posX.v, 50 - 20, 1e-4);
    EXPECT_NEAR(tl.findClip(s)->gfx->xf.posY.v, 50 + 7, 1e-4);

    ASSERT_TRUE(moveLayerBy(tl, *tl.findClip(m), 10, 0, 108));
    const KeyTrack& my = tl.findClip(m)->params[kParamPosY];
    ASSERT_EQ(my.keys.size(), 2u) << "the key at the playhead changes";
    // 108 px of a 1080 px canvas is 0.1, added to the key's 0.25.
    EXPECT_NEAR(my.valueAt(10), 0.35f, 1e-5);
    EXPECT_NEAR(tl.findClip(m)->params[kParamPosX].v, 0, 1e-7) << "x only took 0";
}

TEST(AlignLayers, TextAlignsByTheEdgesOfEachTextEdgeMode) {
    struct Mode {
        int32_t h, top, bottom;
    };
    const Mode modes[] = {{kTextEdgeHBox, kTextEdgeTopBox, kTextEdgeBottomBox},
                          {kTextEdgeHLineExtents, kTextEdgeTopLineBox, kTextEdgeBottomLineBox},
                          {kTextEdgeHGlyphInk, kTextEdgeTopCapHeight, kTextEdgeBottomBaseline},
                          {kTextEdgeHGlyphInk, kTextEdgeTopXHeight, kTextEdgeBottomDescender},
                          {kTextEdgeHGlyphInk, kTextEdgeTopGlyphInk, kTextEdgeBottomGlyphInk},
                          {kTextEdgeHBox, kTextEdgeTopAscender, kTextEdgeBottomGlyphInk}};
    for (const Mode& md : modes)
        for (int mode : {0, 3, 2, 5}) {
            Timeline tl = canvas();
            const int32_t t = tl.addClip(0, textLayerAt("Wavy ygq", 1, 700, 500, 60), 0);
            GuideSettings g;
            // The same settings must go to the align call and to the measurement after it. They
            // decide which part of the text counts as its edge, so a box measured with others
            // could miss the target although the move was right.
            g.textH = md.h, g.textTop = md.top, g.textBottom = md.bottom;
            const std::string what = "edges " + std::to_string(md.h) + "/" + std::to_string(md.top) + "/" +
                                     std::to_string(md.bottom) + " mode " + std::to_string(mode);
            const std::vector<Clip*> L = layersAtPlayhead(tl, 10, {t}, true);
            // Align skips a layer with an empty box, so an empty one is reported here first and
            // not as a missed edge.
            ASSERT_FALSE(boxOf(tl, t, g).empty()) << what;
            alignLayersTo(tl, g, 10, L, {0, 0, 1920, 1080}, mode, false);
            // Modes 0 and 3 aim at the left and top, both 0, mode 2 at the right edge and mode 5
            // at the bottom. The two centre modes are not run here.
            const float expected = mode == 0 || mode == 3 ? 0.0f : (mode == 2 ? 1920.0f : 1080.0f);
            EXPECT_NEAR(edgeOf(boxOf(tl, t, g), mode), expected, 1e-2) << what;
        }
}

// Three layers 100, 100 and 200 px wide at x = 0, 150 and 800, selected out
// of their left-to-right order.
Scene distributeScene() {
    Scene s;
    const int32_t a = s.tl.addClip(0, boxLayer(0, 0, 100, 50, "a"), 0);
    s.tl.addTrack("V2", kTrackVideo);
    const int32_t b = s.tl.addClip(1, boxLayer(150, 300, 250, 350, "b"), 0);
    s.tl.addTrack("V3", kTrackVideo);
    const int32_t c = s.tl.addClip(2, boxLayer(800, 100, 1000, 200, "c"), 0);
    // c comes first, so distributeMoves has to sort by position itself. The tests below must also
    // read ids in this order: ids[0] is c, ids[1] is a and ids[2] is b.
    s.ids = {c, a, b};
    return s;
}

// distributeMoves only works out the moves; the layers change place here. The moves point at
// clips, so they must be applied to the scene they were computed from.
void applyMoves(Scene& s, const std::vector<LayerMove>& moves) {
    for (const LayerMove& m : moves) moveLayerBy(s.tl, *m.clip, 10, m.dx, m.dy);
}

TEST(DistributeLayers, CentresGapsAndSpacingInCentreOrder) {
    struct Case {
        const char* what;
        int mode;
        // Only modes 4 and 5 take a gap from the caller. Modes 2 and 3 derive theirs from the free
        // room: (1000 - 0 - 400) / 2 = 300 across, although 0 is passed.
        float gap;
        float x0[3], y0[3];  // of a, b, c afterwards
    };
    // The centres across are 50, 200 and 900, so b's goes to 475 and its left edge to 425. For
    // Space H 40, a stays at 0 to 100, b starts at 140 and ends at 240, and c starts at 280. By
    // height the order is a, c, b, so Space V 20 puts c at 70 and b at 190.
    const Case cases[] = {
        {"H centres: b's centre half-way between 50 and 900", 0, 0, {0, 425, 800}, {0, 300, 100}},
        {"V centres: c's centre half-way between 25 and 325", 1, 0, {0, 150, 800}, {0, 300, 125}},
        {"H gaps of 300", 2, 0, {0, 400, 800}, {0, 300, 100}},
        {"V gaps: (350 - 0 - 200) / 2 = 75", 3, 0, {0, 150, 800}, {0, 300, 125}},
        {"Space H 40", 4, 40, {0, 140, 280}, {0, 300, 100}},
        {"Space H -10 overlaps each by 10", 4, -10, {0, 90, 180}, {0, 300, 100}},
        {"Space V 20 by y order", 5, 20, {0, 150, 800}, {0, 190, 70}},
    };
    for (const Case& k : cases) {
        Scene s = distributeScene();
        const std::vector<LayerMove> moves = distributeMoves(s.tl, GuideSettings{}, 10, s.layers(), k.mode, k.gap);
        // Modes 0 to 3 keep the two outer layers and move the one between them. Modes 4 and 5 keep
        // only the first and place the other two after it.
        EXPECT_EQ(moves.size(), k.mode >= 4 ? 2u : 1u) << k.what;
        applyMoves(s, moves);
        const int32_t a = s.ids[1], b = s.ids[2], c = s.ids[0];
        const int32_t order[3] = {a, b, c};
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(boxOf(s.tl, order[i]).x0, k.x0[i], 1e-2) << k.what << " layer " << i;
            EXPECT_NEAR(boxOf(s.tl, order[i]).y0, k.y0[i], 1e-2) << k.what << " layer " << i;
        }
    }
}

TEST(DistributeLayers, NegativeGapsWhenOverlappingAndTooFewLayersRefused) {
    Scene s;
    s.ids.push_back(s.tl.addClip(0, boxLayer(0, 0, 300, 10), 0));
    s.tl.addTrack("V2", kTrackVideo);
    s.ids.push_back(s.tl.addClip(1, boxLayer(250, 0, 550, 10), 0));
    s.tl.addTrack("V3", kTrackVideo);
    s.ids.push_back(s.tl.addClip(2, boxLayer(350, 0, 650, 10), 0));
    // The three widths add up to 900 in a span of 650, so the even gap is negative and the middle
    // layer overlaps both neighbours equally.
    applyMoves(s, distributeMoves(s.tl, GuideSettings{}, 10, s.layers(), 2, 0));
    EXPECT_NEAR(boxOf(s.tl, s.ids[1]).x0, 300 - 125, 1e-2) << "g = (650 - 900) / 2 = -125";

    // Centres and gaps need a layer between two fixed outer ones, so three at least. Spacing with
    // a given gap needs only a first layer and one to follow it.
    EXPECT_EQ(distributeMinimum(0), 3);
    EXPECT_EQ(distributeMinimum(3), 3);
    EXPECT_EQ(distributeMinimum(4), 2);
    EXPECT_EQ(distributeMinimum(5), 2);
    std::vector<Clip*> two = s.layers();
    two.pop_back();
    for (int mode = 0; mode < 4; ++mode)
        EXPECT_TRUE(distributeMoves(s.tl, GuideSettings{}, 10, two, mode, 0).empty()) << mode;
    // The second layer, now at 175, would go to 300, right after the first. The move is not
    // applied, so the checks below start from the same boxes.
    EXPECT_EQ(distributeMoves(s.tl, GuideSettings{}, 10, two, 4, 0).size(), 1u);

    // A layer without a box does not count towards the minimum and stays.
    Clip empty = boxLayer(0, 0, 10, 10, "empty");
    // Without shapes the clip is still a layer on the timeline but has nothing to measure, so its
    // box is empty.
    empty.gfx.write().shapes.clear();
    s.tl.addTrack("V4", kTrackVideo);
    const int32_t e = s.tl.addClip(3, empty, 0);
    ASSERT_TRUE(boxOf(s.tl, e).empty());
    std::vector<Clip*> withEmpty = two;
    withEmpty.push_back(s.tl.findClip(e));
    // Three layers are passed but only two have a box, one short of the minimum for mode 0.
    EXPECT_TRUE(distributeMoves(s.tl, GuideSettings{}, 10, withEmpty, 0, 0).empty());
    const std::vector<LayerMove> spaced = distributeMoves(s.tl, GuideSettings{}, 10, withEmpty, 4, 0);
    ASSERT_EQ(spaced.size(), 1u);
    EXPECT_NE(spaced[0].clip->id, e);
    // The return value counts moved layers: the first two go to the right edge, from 300 and 475
    // to 1920.
    EXPECT_EQ(alignLayersTo(s.tl, GuideSettings{}, 10, withEmpty, {0, 0, 1920, 1080}, 2, false), 2)
        << "align skips the empty box";
}

}  // namespace
