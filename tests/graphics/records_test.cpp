/*
 * Pins down the values new records start with, and that copying a Graphics also copies its nested
 * lists. The defaults matter beyond new layers, because reading a document that leaves out fields
 * falls back to them. A changed default therefore also changes how such documents load.
 */
#include <gtest/gtest.h>

#include "graphics/graphics_records.h"

TEST(GraphicsRecords, Defaults) {
    Graphics g;
    EXPECT_EQ(g.kind, kGraphicsNone);
    EXPECT_EQ(g.text.text, "Your text");
    EXPECT_EQ(g.xf.scaleX.v, 1.0f);
    EXPECT_EQ(g.xf.opacity.v, 1.0f);
    EXPECT_TRUE(g.shapes.empty());

    const GfxEffects& fx = g.fx;
    // All effects start switched off although their settings already hold usable values, so
    // turning one on has a visible starting point.
    EXPECT_FALSE(fx.shadow || fx.glow || fx.wiggle || fx.motionBlur);
    EXPECT_EQ(fx.shadowColor.a.v, 1.0f);
    EXPECT_EQ(fx.shadowOpacity.v, 0.6f);
    EXPECT_EQ(fx.shadowAngle.v, 135.0f);
    EXPECT_EQ(fx.glowColor.g.v, 0.9f);
    EXPECT_EQ(fx.wigPos.v, 20.0f);
    EXPECT_EQ(fx.wigSeed, 7);
    EXPECT_EQ(fx.shutterPhase, -90.0f);
    EXPECT_EQ(fx.samples, 8);

    GfxShape s;
    EXPECT_TRUE(s.visible);
    EXPECT_EQ(s.width.v, 400.0f);
    EXPECT_EQ(s.height.v, 240.0f);
    EXPECT_TRUE(s.fill.on);
    EXPECT_FALSE(s.stroke.on);
    EXPECT_EQ(s.stroke.width.v, 4.0f);
    EXPECT_EQ(s.stroke.cap, 1);
    EXPECT_EQ(s.stroke.join, 1);
    EXPECT_EQ(s.stroke.miter, 4.0f);
    // A new path has no vertices but already counts as closed.
    EXPECT_TRUE(s.path.value.v.empty());
    EXPECT_TRUE(s.path.value.closed);
    EXPECT_EQ(s.copies.v, 3.0f);
    EXPECT_EQ(s.repPosX.v, 120.0f);
    EXPECT_TRUE(s.repAbove);

    ClipMask m;
    EXPECT_EQ(m.type, 1);
    EXPECT_TRUE(m.enabled);
    EXPECT_FALSE(m.inverted);
    EXPECT_EQ(m.width.v, 400.0f);
    EXPECT_EQ(m.height.v, 300.0f);
    EXPECT_EQ(m.gx1.v, 300.0f);

    TextAnimator an;
    EXPECT_EQ(an.props, 0u);
    // The animator's fill starts with red at 1 and green at 0, unlike a plain zeroed record.
    EXPECT_EQ(an.fill.r.v, 1.0f);
    EXPECT_EQ(an.fill.g.v, 0.0f);
    EXPECT_EQ(an.opacity.v, 0.0f);
    TextSelector sel;
    EXPECT_EQ(sel.end.v, 100.0f);
    EXPECT_EQ(sel.minAmount.v, -100.0f);
    TextHighlight hl;
    EXPECT_EQ(hl.top, 2);
    EXPECT_EQ(hl.bottom, 4);
    EXPECT_EQ(hl.progress.v, 1.0f);
    EXPECT_FALSE(hl.front);
    EXPECT_EQ(g.text.stroke.a.v, 1.0f);
    EXPECT_EQ(g.text.boxW.v, 900.0f);
}

TEST(GraphicsRecords, CopiesAreDeep) {
    Graphics g;
    g.text.animators.resize(2);
    for (auto& an : g.text.animators) an.selectors.resize(3);
    g.text.highlights.resize(1);
    // The key sits in the last selector of the last animator, three lists deep, so a copy that
    // shared storage at any of these levels would show the later edit in the source.
    g.text.animators[1].selectors[2].start.setKey(4, 1.0f, 0);
    GfxShape s;
    s.path.keys.push_back(PathKey{0, BezierPath{{PathVertex{1, 2}}, true}, 3, kDefaultBezier});
    g.shapes.push_back(s);

    Graphics copy = g;
    copy.text.animators[1].selectors[2].start.keys[0].value = 9.0f;
    copy.shapes[0].path.keys[0].path.v[0].x = 50.0f;
    copy.text.highlights[0].opacity.v = 0.0f;
    EXPECT_EQ(g.text.animators[1].selectors[2].start.keys[0].value, 1.0f);
    EXPECT_EQ(g.shapes[0].path.keys[0].path.v[0].x, 1.0f);
    EXPECT_EQ(g.text.highlights[0].opacity.v, 0.55f);

    Graphics& self = g;
    // Self-assignment must keep the nested lists; an assignment that emptied its target before
    // copying would lose them.
    g = self;
    EXPECT_EQ(g.text.animators.size(), 2u);
    EXPECT_EQ(g.shapes.size(), 1u);
    EXPECT_EQ(g.text.animators[1].selectors[2].start.keys.size(), 1u);
}
