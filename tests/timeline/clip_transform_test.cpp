/*
 * Checks the matrices that carry a clip's source pixels to canvas pixels, here on the default 1920
 * x 1080 canvas. clipLocalMatrix covers fit, de-squeeze and the clip's own keyed position at a
 * clip frame. clipWorldMatrix takes a timeline frame and also follows the parent. setClipParent
 * stores a bind matrix that keeps the child where it was at the given frame, and clipParentMatrix
 * walks up the chain of parents and binds.
 */
#include <gtest/gtest.h>

#include "timeline/clip_transform.h"
#include "timeline_fixture.h"

namespace {

// Scale and rotation terms are held to 0.001 but translations to 0.05 pixel. A failure is reported
// inside this helper, so what has to tell the calls apart.
void expectMatrix(const Mat2D& m, float a, float b, float c, float d, float tx, float ty, const std::string& what) {
    EXPECT_NEAR(m.a, a, 1e-3) << what;
    EXPECT_NEAR(m.b, b, 1e-3) << what;
    EXPECT_NEAR(m.c, c, 1e-3) << what;
    EXPECT_NEAR(m.d, d, 1e-3) << what;
    EXPECT_NEAR(m.tx, tx, 0.05) << what;
    EXPECT_NEAR(m.ty, ty, 0.05) << what;
}

Clip sized(int32_t w, int32_t h, int32_t fit = kFitFit) {
    Clip c = mediaClip(100);
    c.srcW = w;
    c.srcH = h;
    c.fit = fit;
    return c;
}

TEST(ClipTransform, FitModes) {
    Timeline tl;
    expectMatrix(clipLocalMatrix(tl, sized(1920, 1080), 0), 1, 0, 0, 1, 0, 0, "same size");
    // 1920 / 1280 and 1080 / 720 are both 1.5, so the picture fills the canvas and its centre
    // lands on 960, 540.
    const Mat2D small = clipLocalMatrix(tl, sized(1280, 720), 0);
    expectMatrix(small, 1.5f, 0, 0, 1.5f, 0, 0, "1280 x 720 fitted");
    EXPECT_NEAR(small.mapX(640, 360), 960, 1e-3);
    EXPECT_NEAR(small.mapY(640, 360), 540, 1e-3);
    Clip moved = sized(1280, 720);
    moved.params[kParamPosX].v = 0.25f;
    // Position is a fraction of the canvas width: 0.25 x 1920 = 480 pixels right of 960.
    EXPECT_NEAR(clipLocalMatrix(tl, moved, 0).mapX(640, 360), 1440, 1e-3);

    // For 1080 x 1920 the axis ratios are 1.7778 and 0.5625. Fit takes the smaller, fill the
    // larger, and stretch uses each on its own axis. The unknown mode 17 falls back to fit.
    struct Case {
        int32_t fit;
        float sx, sy;
    } portrait[] = {{kFitFit, 0.5625f, 0.5625f}, {kFitFill, 1.77778f, 1.77778f}, {kFitStretch, 1.77778f, 0.5625f},
                    {kFitOriginal, 1, 1}, {17, 0.5625f, 0.5625f}};
    for (const Case& c : portrait) {
        const Mat2D m = clipLocalMatrix(tl, sized(1080, 1920, c.fit), 0);
        EXPECT_NEAR(m.a, c.sx, 1e-4) << c.fit;
        EXPECT_NEAR(m.d, c.sy, 1e-4) << c.fit;
        EXPECT_NEAR(m.mapX(540, 960), 960, 1e-2) << "centred, fit " << c.fit;
    }
    Clip noSize = sized(0, 0);
    expectMatrix(clipLocalMatrix(tl, noSize, 0), 1, 0, 0, 1, 0, 0, "no size uses the canvas");
    for (int kind = 0; kind < 3; ++kind) {
        Clip c = sized(640, 480);
        // The position is set to show that these kinds of clip ignore it and get the identity.
        c.params[kParamPosX].v = 0.3f;
        (kind == 0 ? c.adjustment : kind == 1 ? c.audio : c.caption) = true;
        expectMatrix(clipLocalMatrix(tl, c, 0), 1, 0, 0, 1, 0, 0, "adjustment, audio, caption");
    }
}

TEST(ClipTransform, AnamorphicDeSqueeze) {
    Timeline tl;
    // Factor 2 widens 960 to 1920, which fits at scale 1, so x is scaled by 2. The factor counts
    // only on a graded clip with comp 0; otherwise 960 x 1080 fits unchanged.
    struct Case {
        float factor;
        bool graded;
        int32_t comp;
        float sx, sy;
    } cases[] = {// 10 acts as 4: 3840 wide, fitted into 1920 x 1080 by 0.5.
                 {2.0f, true, 0, 2.0f, 1.0f},  {10.0f, true, 0, 2.0f, 0.5f},
                 {2.0f, false, 0, 1.0f, 1.0f}, {2.0f, true, 5, 1.0f, 1.0f}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        Clip clip = sized(960, 1080);
        clip.graded = c.graded;
        clip.comp = c.comp;
        clip.grade.write().dist.anamorphic = c.factor;
        const Mat2D m = clipLocalMatrix(tl, clip, 0);
        EXPECT_NEAR(m.a, c.sx, 1e-4) << i;
        EXPECT_NEAR(m.d, c.sy, 1e-4) << i;
    }
    Clip tiny = sized(960, 1080);
    tiny.graded = true;
    tiny.grade.write().dist.anamorphic = 0.1f;
    // The width becomes 240 and the height still fits at scale 1, so x is scaled by 0.25.
    EXPECT_NEAR(clipLocalMatrix(tl, tiny, 0).a, 0.25f, 1e-4) << "0.1 acts as 0.25";
}

TEST(ClipTransform, MediaLayersUseWholeFrames) {
    Timeline tl;
    Clip c = sized(1920, 1080);
    c.params[kParamPosX].setKey(0, 0.0f, kEaseLinear);
    c.params[kParamPosX].setKey(10, 1.0f, kEaseLinear);
    c.params[kParamPosX].setKey(-10, -1.0f, kEaseLinear);
    // Halves round away from zero, so 2.5 becomes 3 and -2.5 becomes -3. Each frame moves the
    // picture by a tenth of the canvas width.
    EXPECT_NEAR(clipLocalMatrix(tl, c, 2.5).tx, 0.3f * 1920, 1e-2) << "frame 3";
    EXPECT_NEAR(clipLocalMatrix(tl, c, -2.5).tx, -0.3f * 1920, 1e-2) << "frame -3";
    // Before the start and after the end the world matrix holds the edge frames.
    c.start = 100;
    // With 11 frames the last one is clip frame 10, which is what timeline frame 500 must show.
    c.length = 11;
    EXPECT_NEAR(clipWorldMatrix(tl, c, 50).tx, clipLocalMatrix(tl, c, 0).tx, 1e-3);
    EXPECT_NEAR(clipWorldMatrix(tl, c, 500).tx, clipLocalMatrix(tl, c, 10).tx, 1e-3);
    c.length = 1;
    // A clip of one frame has frame 0 as both its first and its last, so the key at 10 is not
    // reached.
    EXPECT_NEAR(clipWorldMatrix(tl, c, 105).tx, 0.0f, 1e-3);
}

struct Parented {
    Timeline tl;
    int32_t a = 0, b = 0;
};

// A and B lie on different tracks and both cover frame 100, where the tests compare them. B has
// its own offset and scale, so a bind that dropped either would show.
Parented twoLayers() {
    Parented p;
    p.tl.addTrack("", kTrackVideo);
    p.tl.addTrack("", kTrackVideo);
    Clip a = sized(1280, 720);
    a.length = 300;
    Clip b = sized(640, 360);
    b.length = 300;
    b.params[kParamPosX].v = 0.1f;
    b.params[kParamScale].v = 0.5f;
    p.a = p.tl.addClip(0, a, 0);
    p.b = p.tl.addClip(1, b, 0);
    return p;
}

TEST(ClipTransform, ParentingKeepsTheChildInPlaceAndThenFollows) {
    Parented p = twoLayers();
    Clip& b = *p.tl.findClip(p.b);
    const Mat2D before = clipWorldMatrix(p.tl, b, 100);
    ASSERT_TRUE(setClipParent(p.tl, b, p.a, 100));
    const Mat2D after = clipWorldMatrix(p.tl, *p.tl.findClip(p.b), 100);
    expectMatrix(after, before.a, before.b, before.c, before.d, before.tx, before.ty, "unchanged at the frame");

    // Move A right by 50 pixels: B follows.
    Clip& a = *p.tl.findClip(p.a);
    // The position is a fraction of the canvas width, so 50 pixels are 50 / 1920.
    a.params[kParamPosX].v = 50.0f / 1920.0f;
    const Mat2D moved = clipWorldMatrix(p.tl, *p.tl.findClip(p.b), 100);
    EXPECT_NEAR(moved.tx - before.tx, 50.0f, 1e-2);
    EXPECT_NEAR(moved.ty - before.ty, 0.0f, 1e-2);

    // Turn A by 90 degrees about its centre: B's centre turns about A's centre.
    a.params[kParamPosX].v = 0.0f;
    a.params[kParamRotation].v = 90.0f;
    const Mat2D turned = clipWorldMatrix(p.tl, *p.tl.findClip(p.b), 100);
    // B's centre is taken relative to the canvas centre, where A's centre lies. A turn by 90
    // degrees sends (x, y) to (-y, x).
    const float bx = before.mapX(320, 180) - 960, by = before.mapY(320, 180) - 540;
    EXPECT_NEAR(turned.mapX(320, 180) - 960, -by, 1e-2);
    EXPECT_NEAR(turned.mapY(320, 180) - 540, bx, 1e-2);
}

TEST(ClipTransform, ParentRefusals) {
    Parented p = twoLayers();
    Clip& a = *p.tl.findClip(p.a);
    Clip& b = *p.tl.findClip(p.b);
    ASSERT_TRUE(setClipParent(p.tl, b, p.a, 0));
    EXPECT_FALSE(setClipParent(p.tl, a, p.b, 0)) << "a loop of parents";
    EXPECT_EQ(a.parent, 0);
    EXPECT_FALSE(setClipParent(p.tl, a, p.a, 0));
    // Unlike the refused loop, which leaves a as it was, this failing call does change the clip.
    EXPECT_FALSE(setClipParent(p.tl, b, 999, 0));
    EXPECT_EQ(b.parent, 0) << "an id that names no clip clears the parent";
    // The parent is set again so that the next call has something to clear. Id 0 means no parent
    // and counts as success, and the bind goes back to the identity.
    ASSERT_TRUE(setClipParent(p.tl, b, p.a, 50));
    EXPECT_TRUE(setClipParent(p.tl, b, 0, 0));
    EXPECT_EQ(b.parent, 0);
    EXPECT_EQ(b.parentBind.a, 1.0f);
    EXPECT_EQ(b.parentBind.tx, 0.0f);
    EXPECT_EQ(clipParentMatrix(p.tl, a, 0).tx, 0.0f) << "no parent: identity";
}

TEST(ClipTransform, OnlySeventeenAncestorsCount) {
    Timeline tl;
    tl.addTrack("", kTrackVideo);
    std::vector<int32_t> ids;
    for (int i = 0; i < 19; ++i) {
        Clip c = sized(1920, 1080);
        c.length = 10;
        // The clips lie end to end, 10 frames each, so all 19 fit on one track without
        // overlapping.
        ids.push_back(tl.addClip(0, c, i * 10));
    }
    // Clip 0 is the child; clip i + 1 is the parent of clip i; every bind moves by 1 pixel.
    for (int i = 0; i < 18; ++i) {
        Clip& c = *tl.findClip(ids[static_cast<size_t>(i)]);
        // The links are written directly because setClipParent would work out its own bind instead
        // of the 1 pixel wanted here.
        c.parent = ids[static_cast<size_t>(i + 1)];
        c.parentBind = Mat2D::translation(1.0f, 0.0f);
    }
    // Each clip fills the canvas unmoved, so only the binds add up. The chain has 18 parents, and
    // the sum stops at 17 pixels.
    EXPECT_NEAR(clipParentMatrix(tl, *tl.findClip(ids[0]), 0).tx, 17.0f, 1e-4);
    // A loop made by hand is cut off by the same limit.
    tl.findClip(ids[18])->parent = ids[0];
    // The chain is now a ring with no last parent, so only the limit ends the walk.
    EXPECT_NEAR(clipParentMatrix(tl, *tl.findClip(ids[0]), 0).tx, 17.0f, 1e-4);
}

} // namespace
