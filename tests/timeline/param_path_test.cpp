/*
 * Checks the text paths that name animatable floats in a GradeState. resolveParamPath turns a path
 * into the address of the field, or null if it names nothing. When a list entry is removed,
 * inserted or moved, an index map (old index to new, -1 for removed) drives remapPathIndex, which
 * rewrites one path. The remap functions for masks, mask parts, flare lights and shaders do the
 * same for the stored paths of a clip, which they reach only through the hooks published in
 * gradeKeyHooks().
 */
#include "timeline/param_path.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// The sizes set the valid indexes for the tests that use it: lights, shaders and masks 0 and 1,
// and parts 0 and 1 in mask 0.
GradeState gradeWithLists() {
    GradeState g;
    g.effects.flare.lights.resize(2);
    g.effects.shaders.resize(2);
    g.effects.local.masks.resize(2);
    g.effects.local.masks[0].comps.resize(2);
    return g;
}

TEST(ParamPath, NamesTheFieldOfEachBlock) {
    GradeState g = gradeWithLists();
    auto& fx = g.effects;
    // Addresses are compared, not values, so a path that resolves to a neighbouring field with the
    // same value still fails. The pointers hold only while the lists of g are not resized.
    struct Case {
        const char* path;
        float* expected;
    } cases[] = {
        {"leak.amount", &fx.leak.amount},
        {"leak.blur", &fx.leak.blur},
        {"leak.g0.x", &fx.leak.gen[0].x},
        {"leak.g3.opacity", &fx.leak.gen[3].opacity},
        {"flare.x", &fx.flare.x},
        {"flare.imgThreshold", &fx.flare.imgThreshold},
        {"flare.L1.size", &fx.flare.lights[1].size},
        {"flare.L0.intensity", &fx.flare.lights[0].intensity},
        {"shader.1.mix", &fx.shaders[1].mix},
        {"shader.0.mouse.3", &fx.shaders[0].mouse[3]},
        {"mask.1.amount", &fx.local.masks[1].amount},
        {"mask.0.colorSat", &fx.local.masks[0].adj.colorSat},
        {"mask.0.colorHue", &fx.local.masks[0].adj.colorHue},
        {"mask.1.exposure", &fx.local.masks[1].adj.exposure},
        {"mask.0.c1.feather", &fx.local.masks[0].comps[1].feather},
        {"mask.0.c0.h7", &fx.local.masks[0].comps[0].warp[7]},
        {"mask.0.c0.h0", &fx.local.masks[0].comps[0].warp[0]},
        {"mask.0.c0.depHi", &fx.local.masks[0].comps[0].depHi},
    };
    for (const Case& c : cases) EXPECT_EQ(resolveParamPath(g, c.path), c.expected) << c.path;
}

TEST(ParamPath, NamesNothingForBadPaths) {
    GradeState g = gradeWithLists();
    // These cover a missing field, an index one past the end, a negative or non-numeric index, one
    // too large for an integer, a surplus component, wrong case, and fields that exist but cannot
    // be animated. Each must give null, never a nearby field.
    const char* paths[] = {"exposure", "leak", "leak.", "leak.g4.x", "leak.g0.mid", "leak.seed", "flare.L",
                           "flare.L2.size", "flare.L0.color", "flare.blades", "mask.x.amount", "shader.-1.mix",
                           "shader.2.mix", "shader.0.mouse.4", "shader.0.mix.0", "mask.0.c0.h8", "mask.0.inside",
                           "mask.0.c2.x1", "mask.2.amount", "mask.0.c0.inside", "mask.0", "mask.0.",
                           "leak.g99999999999999999999.x", "Leak.amount",
                           ""};
    for (const char* p : paths) EXPECT_EQ(resolveParamPath(g, p), nullptr) << p;
}

// Pins the whole set of names in both directions: a null entry is a name that must stay
// unresolved. When a field becomes animatable or stops being so, its row here changes too.
TEST(ParamPath, LeakAndLocalAdjustmentNamesAreExactlyTheAnimatableOnes) {
    GradeState g = gradeWithLists();
    LightLeak& l = g.effects.leak;
    LeakGenerator& g2 = l.gen[2];
    LocalAdjust& a = g.effects.local.masks[1].adj;
    struct Case {
        const char* path;
        float* expected;
    } cases[] = {
        {"leak.amount", &l.amount},
        {"leak.exposure", &l.exposure},
        {"leak.evolve", &l.evolve},
        {"leak.speed", &l.speed},
        {"leak.flicker", &l.flicker},
        {"leak.blur", &l.blur},
        {"leak.flickerSpeed", nullptr},
        {"leak.protectShadows", nullptr},
        {"leak.on", nullptr},
        {"leak.blend", nullptr},
        {"leak.beforeFilm", nullptr},
        {"leak.g2.x", &g2.x},
        {"leak.g2.y", &g2.y},
        {"leak.g2.angle", &g2.angle},
        {"leak.g2.size", &g2.size},
        {"leak.g2.stretch", &g2.stretch},
        {"leak.g2.softness", &g2.softness},
        {"leak.g2.threshold", &g2.threshold},
        {"leak.g2.freq", &g2.freq},
        {"leak.g2.opacity", &g2.opacity},
        {"leak.g2.detail", nullptr},
        {"leak.g2.shape", nullptr},
        {"leak.g2.c0", nullptr},
        {"mask.1.exposure", &a.exposure},
        {"mask.1.contrast", &a.contrast},
        {"mask.1.highlights", &a.highlights},
        {"mask.1.shadows", &a.shadows},
        {"mask.1.whites", &a.whites},
        {"mask.1.blacks", &a.blacks},
        {"mask.1.temp", &a.temp},
        {"mask.1.tint", &a.tint},
        {"mask.1.hue", &a.hue},
        {"mask.1.saturation", &a.saturation},
        {"mask.1.vibrance", &a.vibrance},
        {"mask.1.clarity", &a.clarity},
        {"mask.1.texture", &a.texture},
        {"mask.1.dehaze", &a.dehaze},
        {"mask.1.sharpness", &a.sharpness},
        {"mask.1.noise", &a.noise},
        {"mask.1.colorHue", &a.colorHue},
        {"mask.1.colorSat", &a.colorSat},
        {"mask.1.name", nullptr},
        {"mask.1.invert", nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(resolveParamPath(g, c.path), c.expected) << c.path;
    // The per-block lookups are also called directly, since they have to refuse unknown names
    // themselves; matching is case sensitive.
    EXPECT_EQ(localAdjustParam(a, "Exposure"), nullptr);
    EXPECT_EQ(leakGeneratorParam(g2, "mid"), nullptr);
}

// The same path goes from null to valid as the list grows from 2 to 4, so a result must be looked
// up again after any change of length.
TEST(ParamPath, FlareLightsDependOnTheListLength) {
    GradeState g;
    g.effects.flare.lights.resize(2);
    EXPECT_EQ(resolveParamPath(g, "flare.L3.size"), nullptr);
    g.effects.flare.lights.resize(4);
    EXPECT_EQ(resolveParamPath(g, "flare.L3.size"), &g.effects.flare.lights[3].size);
}

TEST(ParamPath, IndexMaps) {
    // Position in the vector is the old index, the value is the new one. Removing entry 1 of 3
    // keeps 0, drops 1 and moves 2 down to 1.
    EXPECT_EQ(indexMapForRemove(3, 1), (std::vector<int>{0, -1, 1}));
    // The size passed is the count before the insertion, so the map has three entries and none of
    // them points at the new slot 1.
    EXPECT_EQ(indexMapForInsert(3, 1), (std::vector<int>{0, 2, 3}));
    // Entry 2 moves to the front, so 0 and 1 each shift up by one. The target is the index the
    // entry has after the move, as the next case shows: 0 goes to 2 while 1 and 2 shift down.
    EXPECT_EQ(indexMapForMove(3, 2, 0), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(indexMapForMove(4, 0, 2), (std::vector<int>{2, 0, 1, 3}));
    // An index out of range on either side gives the identity map, so remapping with it changes no
    // path.
    EXPECT_EQ(indexMapForMove(3, 5, 0), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(indexMapForMove(3, 0, -1), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(indexMapForRemove(0, 0).empty());
}

TEST(ParamPath, RemapPathIndexFollowsTheEntry) {
    const std::vector<int> removeMask1 = indexMapForRemove(3, 1);
    EXPECT_EQ(remapPathIndex("mask.2.exposure", "mask.", removeMask1, "."), "mask.1.exposure");
    EXPECT_EQ(remapPathIndex("mask.2.c0.x1", "mask.", removeMask1, "."), "mask.1.c0.x1");
    // An empty result means that the entry is gone and its keys are to be dropped. It differs from
    // an unchanged path, which is returned for an index beyond the map or for another prefix.
    EXPECT_EQ(remapPathIndex("mask.1.amount", "mask.", removeMask1, "."), "");
    EXPECT_EQ(remapPathIndex("mask.0.amount", "mask.", removeMask1, "."), "mask.0.amount");
    EXPECT_EQ(remapPathIndex("mask.7.amount", "mask.", removeMask1, "."), "mask.7.amount");
    EXPECT_EQ(remapPathIndex("leak.amount", "mask.", removeMask1, "."), "leak.amount");

    const std::vector<int> removePart0 = indexMapForRemove(2, 0);
    EXPECT_EQ(remapPathIndex("mask.2.c1.feather", "mask.2.c", removePart0, "."), "mask.2.c0.feather");
    // The prefix "mask.2.c" also begins "mask.2.colorHue". Only digits after the prefix make an
    // index, so the field name is left alone.
    EXPECT_EQ(remapPathIndex("mask.2.colorHue", "mask.2.c", removePart0, "."), "mask.2.colorHue");
    // With prefix "mask.1" the rest starts with "2", an index beyond the two-entry map, so the
    // path of mask 12 survives.
    EXPECT_EQ(remapPathIndex("mask.12.c1.feather", "mask.1", removePart0, "."), "mask.12.c1.feather");
}

// A graded clip's animation map as the video editor keeps it, renamed through
// the published hooks.
struct FakeGradedClip {
    std::map<std::string, int> anim;
    GradeKeyHooks hooks;
    FakeGradedClip() {
        // The lambda captures this, so a copied clip would still rename the map of the one it was
        // copied from. Use the clip in place.
        hooks.renamePaths = [this](const std::function<std::string(const std::string&)>& rename) {
            // The renamed entries go into a fresh map because a move can swap two paths. Renaming
            // in place could overwrite shader.0 with shader.1 before shader.0 had been moved away.
            std::map<std::string, int> next;
            for (const auto& [path, v] : anim) {
                std::string to = rename(path);
                if (!to.empty()) next[to] = v;
            }
            anim = std::move(next);
        };
    }
};

TEST(ParamPath, RemapGoesThroughThePublishedHooks) {
    // The published pointer refers to this local clip, so it has to be set back to null before the
    // test ends. The checks below use EXPECT, not ASSERT, so that a failure cannot return early
    // and leave the pointer dangling.
    FakeGradedClip clip;
    clip.anim = {{"mask.0.amount", 1}, {"mask.1.c0.x1", 2}, {"mask.2.exposure", 3}, {"flare.L1.x", 4},
                 {"shader.1.mix", 5}};
    *gradeKeyHooks() = nullptr;
    remapMaskPaths(indexMapForRemove(3, 1));
    EXPECT_EQ(clip.anim.size(), 5u) << "no hooks published: nothing changes";

    *gradeKeyHooks() = &clip.hooks;
    remapMaskPaths(indexMapForRemove(3, 1));
    // Mask 1 was removed, so its part key is dropped and the key of mask 2 takes index 1. Flare
    // and shader paths have other prefixes and stay.
    EXPECT_EQ(clip.anim, (std::map<std::string, int>{
                             {"mask.0.amount", 1}, {"mask.1.exposure", 3}, {"flare.L1.x", 4}, {"shader.1.mix", 5}}));
    // Inserting a light at 0 turns L1 into L2, and moving shader 1 to 0 turns shader.1 into
    // shader.0. Removing part 0 of mask 1 changes nothing, as only its exposure key is left.
    remapFlareLightPaths(indexMapForInsert(2, 0));
    remapShaderPaths(indexMapForMove(2, 1, 0));
    remapMaskPartPaths(1, indexMapForRemove(1, 0));
    EXPECT_EQ(clip.anim, (std::map<std::string, int>{
                             {"mask.0.amount", 1}, {"mask.1.exposure", 3}, {"flare.L2.x", 4}, {"shader.0.mix", 5}}));
    *gradeKeyHooks() = nullptr;
}

} // namespace

namespace {

TEST(ParamPath, ShaderParametersByNameAndComponent) {
    GradeState g;
    g.effects.shaders.resize(1);
    auto& params = g.effects.shaders[0].params;
    // All entries are added before any address is taken, since push_back may reallocate the list
    // and leave earlier pointers invalid.
    params.push_back({"uTint", {0.1f, 0.2f, 0.3f, 0.4f}});
    params.push_back({"uTint", {9, 9, 9, 9}});
    params.push_back({"gain", {1, 0, 0, 0}});
    EXPECT_EQ(resolveParamPath(g, "shader.0.uTint.2"), &params[0].v[2]) << "the first of that name";
    // Without a component a shader parameter means component 0. The built-in mouse has no such
    // default, so its bare name gives null below.
    EXPECT_EQ(resolveParamPath(g, "shader.0.uTint"), &params[0].v[0]);
    EXPECT_EQ(resolveParamPath(g, "shader.0.gain.0"), &params[2].v[0]);
    EXPECT_EQ(resolveParamPath(g, "shader.0.uTint.7"), nullptr);
    EXPECT_EQ(resolveParamPath(g, "shader.0.uMissing.1"), nullptr);
    EXPECT_EQ(resolveParamPath(g, "shader.0.mouse"), nullptr);
}

} // namespace
