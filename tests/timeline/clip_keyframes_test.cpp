/*
 * Checks the two ways to reach a clip's key frames: forEachKeyFrame, which hands out each frame by
 * reference, and keyFrames, which appends frames to a list. The walk leaves out the keys in
 * params, while the list puts them first. One helper gives every place its own frame number, so a
 * plain list of numbers shows the visiting order.
 */
#include <gtest/gtest.h>

#include "timeline/clip.h"

namespace {

TEST(ClipKeyframes, NoKeysVisitsNothing) {
    Clip c;
    int calls = 0;
    c.forEachKeyFrame([&](int64_t&) { ++calls; });
    EXPECT_EQ(calls, 0);
    std::vector<int64_t> out{7};
    c.keyFrames(out);
    EXPECT_EQ(out, (std::vector<int64_t>{7}));
}

TEST(ClipKeyframes, ParamsAreListedButNotWalked) {
    Clip c;
    c.params[kParamOpacity].setKey(10, 0.5f, kEaseLinear);
    c.params[kParamVolume].setKey(3, 0.5f, kEaseLinear);
    int calls = 0;
    c.forEachKeyFrame([&](int64_t&) { ++calls; });
    EXPECT_EQ(calls, 0);
    std::vector<int64_t> out{99};
    c.keyFrames(out);
    EXPECT_EQ(out, (std::vector<int64_t>{99, 10, 3})) << "appended after what was there, in index order";
}

// A clip with one key in each place the walk reaches, each at a frame that
// tells its place in the visiting order.
Clip keyedEverywhere(int32_t graphicsKind) {
    // Frames rise in visiting order, except that opacity and the mask's feather share 10 to show
    // that duplicates are kept.
    Clip c;
    c.params[kParamOpacity].setKey(10, 1.0f, kEaseLinear);
    c.gradeAnim["mask.0.amount"].setKey(2, 1.0f, kEaseLinear);
    c.gradeAnim["leak.amount"].setKey(1, 1.0f, kEaseLinear); // "leak." sorts before "mask."
    c.pin[7].setKey(3, 1.0f, kEaseLinear);
    Graphics& gfx = c.gfx.write();
    gfx.kind = graphicsKind;
    gfx.xf.opacity.setKey(4, 1.0f, kEaseLinear);
    gfx.text.boxW.setKey(5, 1.0f, kEaseLinear);
    gfx.shapes.resize(1);
    gfx.shapes[0].xf.posX.setKey(6, 1.0f, kEaseLinear);
    gfx.fx.wigScale.setKey(7, 1.0f, kEaseLinear);
    gfx.shapes[0].path.keys.emplace_back();
    gfx.shapes[0].path.keys[0].frame = 8;
    c.masks.resize(1);
    // A disabled mask still has its keys visited.
    c.masks[0].enabled = false;
    c.masks[0].feather.setKey(10, 1.0f, kEaseLinear);
    c.masks[0].path.keys.emplace_back();
    c.masks[0].path.keys[0].frame = 11;
    return c;
}

TEST(ClipKeyframes, VisitingOrder) {
    Clip text = keyedEverywhere(kGraphicsText);
    std::vector<int64_t> seen;
    text.forEachKeyFrame([&](int64_t& f) { seen.push_back(f); });
    // The 10 here is the mask's feather; opacity's 10 is in params and is not walked.
    EXPECT_EQ(seen, (std::vector<int64_t>{1, 2, 3, 4, 5, 6, 7, 8, 10, 11}));

    Clip shape = keyedEverywhere(kGraphicsShape);
    seen.clear();
    shape.forEachKeyFrame([&](int64_t& f) { seen.push_back(f); });
    EXPECT_EQ(seen, (std::vector<int64_t>{1, 2, 3, 4, 6, 7, 8, 10, 11})) << "text tracks of a shape are not visited";

    std::vector<int64_t> listed;
    text.keyFrames(listed);
    EXPECT_EQ(listed, (std::vector<int64_t>{10, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11})) << "10 twice: opacity and a mask";
}

TEST(ClipKeyframes, ShiftMovesEveryWalkedKey) {
    Clip c = keyedEverywhere(kGraphicsText);
    // Writing through the reference moves the key itself. Opacity stays at 10, so code that shifts
    // a whole clip has to move the params keys separately, while feather goes from 10 to 35.
    c.forEachKeyFrame([](int64_t& f) { f += 25; });
    EXPECT_EQ(c.params[kParamOpacity].keys[0].frame, 10);
    EXPECT_EQ(c.gradeAnim["leak.amount"].keys[0].frame, 26);
    EXPECT_EQ(c.gfx->shapes[0].path.keys[0].frame, 33);
    EXPECT_EQ(c.masks[0].path.keys[0].frame, 36);
    EXPECT_EQ(c.masks[0].feather.keys[0].frame, 35);
    EXPECT_EQ(c.pin[7].keys[0].frame, 28);
}

} // namespace
