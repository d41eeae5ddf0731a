// A new null layer as the parent of the selected layers.
#include <gtest/gtest.h>

#include "video_ui/video_mode.h"

namespace {

Clip clipAt(int64_t start, bool audio = false) {
    Clip c;
    c.start = start;
    c.length = 40;
    c.audio = audio;
    return c;
}

// Three picture clips of 40 frames at 0, 50 and 100, with 10-frame gaps, and a sound clip under
// the first. Playhead 20 lies inside the first picture clip and the sound.
class NullParent : public ::testing::Test {
protected:
    void SetUp() override {
        const int32_t a1 = vm.timeline.addTrack("A1", kTrackAudio);
        const int32_t v1 = vm.timeline.addTrack("V1", kTrackVideo);
        for (int64_t start : {0, 50, 100}) video.push_back(vm.timeline.addClip(v1, clipAt(start), start));
        sound = vm.timeline.addClip(a1, clipAt(0, true), 0);
        vm.playhead = 20;
    }
    // Relies on the new null being the only selected clip. An empty selection returns 0, since a
    // failed EXPECT does not stop the code from indexing.
    int nullId() const {
        EXPECT_EQ(vm.selection.size(), 1u);
        return vm.selection.empty() ? 0 : vm.selection[0];
    }
    VideoMode vm;
    std::vector<int> video;
    int sound = 0;
};

TEST_F(NullParent, ThePictureLayersOfAMixedSelectionFollowTheNewNull) {
    // The sound and the id 999 are mixed in to be passed over: the status counts 3 followers out
    // of five ids.
    vm.selection = {video[0], sound, video[1], video[2], 999};
    vm.addNullParent();
    const int null = nullId();
    ASSERT_NE(vm.timeline.findClip(null), nullptr);
    EXPECT_EQ(vm.timeline.findClip(null)->gfx->kind, 3);
    for (int id : video) EXPECT_EQ(vm.timeline.findClip(id)->parent, null) << id;
    EXPECT_EQ(vm.timeline.findClip(sound)->parent, 0);
    EXPECT_EQ(vm.statusText, "Null layer added; 3 layer(s) follow it");
    // Adding the null and setting three parents is one undo step.
    EXPECT_EQ(vm.history.undoStates.size(), 1u);
}

TEST_F(NullParent, OnlySoundSelectedStillAddsTheNull) {
    vm.selection = {sound};
    // Without a picture layer the null has no followers, and the status leaves out the count.
    vm.addNullParent();
    const int null = nullId();
    ASSERT_NE(vm.timeline.findClip(null), nullptr);
    EXPECT_NE(null, sound);
    EXPECT_EQ(vm.statusText, "Null layer added");
    EXPECT_EQ(vm.timeline.findClip(sound)->parent, 0);
}

}  // namespace
