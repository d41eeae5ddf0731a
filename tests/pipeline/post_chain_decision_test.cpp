/*
 * Checks, from the grade and the solo mask index alone and without a GL context, when the post
 * chain is needed and when the film step must wait inside it. A solo index of -1 means no mask is
 * shown alone.
 */
#include <gtest/gtest.h>

#include "pipeline/pipeline.h"

namespace {
// One default part plus a non-zero exposure is enough for the mask to count as active.
Mask activeMask() {
    Mask m;
    m.comps.emplace_back();
    m.adj.exposure = 0.5f;
    return m;
}
} // namespace

TEST(PostChainDecision, PlainGradesNeedNoChain) {
    GradeState g;
    EXPECT_FALSE(needsPostFx(g, -1));
    EXPECT_FALSE(needsDeferredFilm(g, -1));
    Mask hueOnly = activeMask();
    hueOnly.adj.exposure = 0;
    hueOnly.adj.colorHue = 90; // colour wash hue alone changes nothing
    g.effects.local.masks.push_back(hueOnly);
    EXPECT_FALSE(needsPostFx(g, -1));
}

TEST(PostChainDecision, EffectsAndSoloMasks) {
    GradeState g;
    g.effects.local.masks.push_back(activeMask());
    EXPECT_TRUE(needsPostFx(g, -1));
    EXPECT_TRUE(needsDeferredFilm(g, -1));
    EXPECT_FALSE(needsDeferredFilm(g, 0)); // a solo mask never defers the film

    GradeState s;
    // Shown alone, even a mask without parts or adjustments needs the chain; index 1 is past the
    // end of the list and does not.
    s.effects.local.masks.push_back(Mask{});
    EXPECT_TRUE(needsPostFx(s, 0));
    EXPECT_FALSE(needsPostFx(s, 1));

    GradeState leak;
    leak.effects.leak.on = true;
    // An effect placed after the film needs the chain but leaves the film step in the main pass.
    leak.effects.leak.beforeFilm = false;
    EXPECT_TRUE(needsPostFx(leak, -1));
    EXPECT_FALSE(needsDeferredFilm(leak, -1));

    GradeState flare;
    flare.effects.flare.on = true;
    flare.effects.flare.beforeFilm = true;
    EXPECT_TRUE(needsPostFx(flare, -1));
    EXPECT_TRUE(needsDeferredFilm(flare, -1));

    GradeState shader;
    shader.effects.shaders.emplace_back();
    EXPECT_FALSE(needsPostFx(shader, -1)); // empty code
    shader.effects.shaders[0].code = "void mainImage(out vec4 c, in vec2 p) { c = vec4(1); }";
    EXPECT_TRUE(needsPostFx(shader, -1));
}
