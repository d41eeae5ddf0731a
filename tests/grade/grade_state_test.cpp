/*
 * Pins the default values of the grade records and the few behaviours they carry: the zero test
 * for local adjustments, the sharing of brush bitmaps between copies, reuse after a move, and the
 * joining of shader source. The defaults matter beyond a new grade, because blocks read from JSON
 * can fall back to them for absent keys. Copying a grade copies a brush pointer and not its
 * pixels, so painting needs the clone step shown here.
 */
#include "grade/records/grade_state.h"
#include "grade/records/image_metadata.h"

#include <gtest/gtest.h>

#include <utility>

TEST(GradeState, DefaultsAreTheNeutralGrade) {
    const GradeState g;
    EXPECT_EQ(g.white, 255.0f);
    EXPECT_EQ(g.levG[1], 255.0f);
    EXPECT_EQ(g.zones[8].gain, 1.0f);
    ASSERT_EQ(g.curveB.size(), 2u);
    EXPECT_EQ(g.curveB[1].x, 255.0f);
    EXPECT_EQ(g.grain.grainSizeUM, 9.0f);
    EXPECT_EQ(g.filters.halThresh, 0.72f);
    EXPECT_EQ(g.noiseLumaSigma, -1.0f);
    EXPECT_EQ(g.splitPosition, 0.5f);

    // Crop covers the whole picture, free aspect, not applied.
    EXPECT_FALSE(g.crop.active);
    EXPECT_EQ(g.crop.w, 1.0f);
    EXPECT_EQ(g.crop.aspW, 0.0f);

    // Lens block changes nothing.
    EXPECT_FALSE(g.dist.profOn);
    EXPECT_EQ(g.dist.profDistAmt, 100.0f);
    EXPECT_EQ(g.dist.profTcaR[0], 1.0f);
    EXPECT_EQ(g.dist.upright, 0);
    EXPECT_EQ(g.dist.resample, 1);
    EXPECT_EQ(g.dist.anamorphic, 1.0f);
    EXPECT_EQ(g.dist.guideCount, 0);
    EXPECT_EQ(g.dist.lensIndex, -1);
    EXPECT_EQ(g.dist.guides[7].x2, 1.0f);
    EXPECT_TRUE(g.dist.guides[7].horizontal);

    EXPECT_FALSE(g.globalMask.active);
    EXPECT_EQ(g.globalMask.kind, 0);
    EXPECT_EQ(g.globalMask.gradientEnd.x, 1.0f);

    EXPECT_FALSE(g.match.on);
    EXPECT_FALSE(g.match.ref.valid);
    EXPECT_FALSE(g.match.src.valid);
    EXPECT_EQ(g.match.tone, 0.7f);

    EXPECT_FALSE(g.film.enabled);
    EXPECT_EQ(g.film.print.matrix[4], 1.0f);
    EXPECT_EQ(g.film.spectral.interlayer, 0.25f);
    EXPECT_EQ(g.film.presetIdx, -1);
}

TEST(GradeState, EffectBlockDefaults) {
    const EffectBlocks fx;
    EXPECT_TRUE(fx.local.masks.empty());
    EXPECT_EQ(fx.local.selectedMask, -1);

    EXPECT_FALSE(fx.leak.on);
    EXPECT_EQ(fx.leak.amount, 0.8f);
    EXPECT_EQ(fx.leak.seed, 7);
    ASSERT_EQ(fx.leak.gen.size(), 4u);
    // One generator is on; the others are off but carry their own values, such as angle -35 at
    // index 1.
    EXPECT_TRUE(fx.leak.gen[0].on);
    EXPECT_FALSE(fx.leak.gen[1].on);
    EXPECT_FALSE(fx.leak.gen[2].on);
    EXPECT_FALSE(fx.leak.gen[3].on);
    EXPECT_EQ(fx.leak.gen[1].angle, -35.0f);
    EXPECT_EQ(fx.leak.gen[3].c2[0], 0.75f);

    EXPECT_FALSE(fx.flare.on);
    EXPECT_TRUE(fx.flare.source);
    EXPECT_TRUE(fx.flare.lights.empty());
    EXPECT_EQ(fx.flare.x, 0.72f);
    EXPECT_EQ(fx.flare.y, 0.28f);

    const FlareLight light;
    EXPECT_TRUE(light.on);
    EXPECT_EQ(light.x, 0.3f);
    EXPECT_EQ(light.intensity, 0.7f);

    const Mask mask;
    EXPECT_EQ(mask.name, "Mask");
    EXPECT_TRUE(mask.on);
    EXPECT_EQ(mask.amount, 1.0f);
    EXPECT_TRUE(mask.comps.empty());
    EXPECT_EQ(mask.adj.colorHue, 30.0f);
    // colorHue is 30 here and the adjustment still counts as zero, because the test skips the hue.
    EXPECT_TRUE(localAdjustIsZero(mask.adj));

    const MaskPart part;
    EXPECT_EQ(part.type, kMaskRadial);
    // A part starts as radial without a bitmap; makeBrushData has to supply one before anything
    // writes to `brush`.
    EXPECT_EQ(part.brush, nullptr);
    EXPECT_TRUE(maskWarpIsIdentity(part));

    const ShaderEffect shader;
    EXPECT_EQ(shader.name, "Shader");
    EXPECT_EQ(shader.uid, 0u);
    EXPECT_EQ(shader.mouse[3], 0.5f);
}

TEST(GradeState, LocalAdjustZeroTestIgnoresOnlyColourHue) {
    LocalAdjust a;
    a.colorHue = 200.0f;
    // 0.00005 counts as zero but -0.01 does not, so the test has a small tolerance and looks at
    // magnitude, not sign.
    a.noise = 0.5e-4f;
    EXPECT_TRUE(localAdjustIsZero(a));
    a.colorSat = 1.0f;
    EXPECT_FALSE(localAdjustIsZero(a));
    a.colorSat = 0.0f;
    a.exposure = -0.01f;
    EXPECT_FALSE(localAdjustIsZero(a));
}

TEST(GradeState, CopiesShareBrushBitmapsUntilOneSidePaints) {
    GradeState a;
    a.effects.local.masks.emplace_back();
    MaskPart& part = a.effects.local.masks[0].comps.emplace_back();
    part.type = kMaskBrush;
    part.brush = makeBrushData();
    part.brush->w = 2;
    part.brush->h = 1;
    part.brush->pixels = {10, 20};

    GradeState b = a;
    BrushDataPtr& bp = b.effects.local.masks[0].comps[0].brush;
    EXPECT_EQ(bp, a.effects.local.masks[0].comps[0].brush);
    // `bp` is a reference to b's pointer, not a third owner, so the count is 2: one in each grade.
    EXPECT_EQ(bp.use_count(), 2);

    // The painter clones a shared bitmap before touching it.
    if (bp.use_count() > 1) bp = cloneBrushData(*bp);
    // Writing without the clone above would change the pixels of `a` as well.
    bp->pixels[0] = 99;
    ++bp->serial;
    EXPECT_EQ(a.effects.local.masks[0].comps[0].brush->pixels[0], 10);
    EXPECT_EQ(bp->pixels[0], 99);
    EXPECT_EQ(bp.use_count(), 1);
}

TEST(GradeState, MovedFromGradeStaysUsable) {
    GradeState a;
    a.effects.shaders.push_back(ShaderEffect{});
    a.effects.shaders[0].uid = 42;
    GradeState b = std::move(a);
    EXPECT_EQ(b.effects.shaders[0].uid, 42u);
    // A moved-from object holds unspecified contents; assigning a fresh grade makes them known
    // again, including the two-point default curve.
    a = GradeState{};
    EXPECT_TRUE(a.effects.shaders.empty());
    EXPECT_EQ(a.curve.size(), 2u);
}

TEST(GradeState, ShaderJoinedSourceAppendsEachBuffer) {
    ShaderEffect e;
    e.code = "image";
    e.buffers = {"a", "b"};
    EXPECT_EQ(e.joinedSource(), "image\na\nb");
}

TEST(ImageMetadata, StartsAllZero) {
    const ImageMetadata m;
    for (char c : m.keywords) EXPECT_EQ(c, 0);
    // 512 bytes hold at most 511 characters and the closing zero.
    EXPECT_EQ(sizeof(m.description), 512u);
}
