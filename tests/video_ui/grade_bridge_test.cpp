// The grade bridge on a real VideoMode: the grade target and its label for
// each kind of selection, the four keyframe hooks, the source size and the
// lens copy across the timeline and the stored compositions.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"
#include "video_ui/video_mode.h"

namespace {

// Builds one clip of each kind the bridge tells apart and keeps their ids, so a test can select
// any of them. Tests look clips up again by id through clip().
class GradeBridge : public ::testing::Test {
protected:
    void SetUp() override {
        // Sets the flag directly instead of calling setActive(), so the timeline holds just the
        // tracks added below.
        vm.active = true;
        vm.timeline = Timeline{};
        // The order of the calls is not the order of the tracks: V1 is added first but sits at
        // index 1 once A1 exists. The indexes passed to addClip() below rely on that.
        vm.timeline.addTrack("V1", kTrackVideo);
        vm.timeline.addTrack("A1", kTrackAudio);
        vm.timeline.addTrack("C1", kTrackCaptions);
        // Tracks: A1 (0), V1 (1), C1 (2).
        media = addClip(1, make("Beach", 0));
        second = addClip(1, make("Cliff", 200));
        Clip audio = make("Sound", 0);
        audio.audio = true;
        sound = vm.timeline.addClip(0, audio, 0);
        Clip caption = make("Words", 0);
        caption.caption = true;
        words = vm.timeline.addClip(2, caption, 0);
        Clip adjustment = make("Adjustment layer", 0);
        adjustment.adjustment = true;
        // addTrack() returns the new track's index, which goes straight to addClip().
        adjust = vm.timeline.addClip(vm.timeline.addTrack("Adjust 4", kTrackVideo), adjustment, 0);
        Clip shape = make("Star", 0);
        shape.gfx.write().kind = kGraphicsShape;
        star = vm.timeline.addClip(vm.timeline.addTrack("V3", kTrackVideo), shape, 0);
    }
    static Clip make(const std::string& name, int64_t) {
        Clip c;
        c.name = name;
        c.length = 100;
        return c;
    }
    // Beach covers frames 0 to 99 and Cliff 200 to 299, so both fit on V1 without overlapping.
    int addClip(int track, Clip c) {
        const int64_t start = c.name == "Cliff" ? 200 : 0;
        return vm.timeline.addClip(track, c, start);
    }
    // Dereferences the result of the lookup, so the id must name a clip on the open timeline.
    // Clips in stored compositions need findClip() on their own timeline.
    Clip& clip(int id) { return *vm.timeline.findClip(id); }

    test_support::ScopedDataHome home;
    VideoMode vm;
    int media = 0, second = 0, sound = 0, words = 0, adjust = 0, star = 0;
};

TEST_F(GradeBridge, SelectionsGiveTheTargetAndLabel) {
    struct Case {
        std::vector<int> selection;
        bool master, active;
        int expectedClip;  // 0: the App's grade
        std::string label;
    };
    // Only a single selected clip with a picture gets a grade of its own, here a media, adjustment
    // or shape clip. No clip, two clips, sound, captions, an id that names nothing, the master
    // switch and an inactive mode all fall back to the master.
    const std::vector<Case> cases = {
        {{}, false, true, 0, "Whole timeline (master)"},
        {{media, second}, false, true, 0, "Whole timeline (master)"},
        {{sound}, false, true, 0, "Whole timeline (master)"},
        {{words}, false, true, 0, "Whole timeline (master)"},
        {{adjust}, false, true, adjust, "Adjustment: Adjustment layer"},
        {{star}, false, true, star, "Clip: Star"},
        {{media}, false, true, media, "Clip: Beach"},
        {{media}, true, true, 0, "Whole timeline (master)"},
        {{media}, false, false, 0, "Whole timeline (master)"},
        {{4242}, false, true, 0, "Whole timeline (master)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label + " " + std::to_string(c.selection.size()));
        // Cleared for each row so that the {media} row proves gradeTarget() itself marks the clip
        // as graded.
        clip(media).graded = false;
        vm.selection = c.selection;
        vm.gradeMaster = c.master;
        vm.active = c.active;
        // Called before the id and the label are read, since it also updates gradeClipId for the
        // new selection.
        GradeState* target = vm.gradeTarget();
        EXPECT_EQ(vm.gradeClipId, c.expectedClip);
        if (c.expectedClip == 0) {
            EXPECT_EQ(target, nullptr);
        } else {
            // Compares addresses: the panel must edit the clip's own grade, not a copy of it.
            EXPECT_EQ(target, &clip(c.expectedClip).grade.write());
            EXPECT_TRUE(clip(c.expectedClip).graded);
        }
        EXPECT_EQ(vm.gradeTargetLabel(), c.label);
    }
}

TEST_F(GradeBridge, KeyedValuesFollowThePlayheadAndTheHooksKeyThem) {
    vm.selection = {second};  // starts at 200
    vm.playhead = 200;
    ASSERT_NE(vm.gradeTarget(), nullptr);
    GradeKeyHooks& hooks = vm.gradeKeyHooks;
    ASSERT_TRUE(hooks.keyState && hooks.toggleKey && hooks.valueChanged && hooks.renamePaths);
    const std::string path = "leak.amount";
    // The states seen in this test are 0 for a parameter without animation, 1 for an animated one
    // with no key at the playhead, and 2 for a key exactly there.
    EXPECT_EQ(hooks.keyState(path), 0);

    // Keys are stored in clip frames, playhead minus clip start: 200 - 200 = 0 here, and 210 - 200
    // = 10 for the next one.
    hooks.toggleKey(path, 0.0f);  // a key at clip frame 0
    vm.playhead = 210;
    hooks.toggleKey(path, 2.0f);  // and at clip frame 10
    EXPECT_EQ(vm.history.undoStates.size(), 2u);
    EXPECT_EQ(hooks.keyState(path), 2);
    vm.playhead = 205;
    EXPECT_EQ(hooks.keyState(path), 1);

    struct Case {
        int64_t playhead;
        float value;
    };
    // The first two playheads sit on the keys. At 260 the clip frame is 60, past the last key at
    // 10, so the value holds at 2.
    for (const Case& c : {Case{200, 0.0f}, Case{210, 2.0f}, Case{260, 2.0f}}) {
        vm.playhead = c.playhead;
        // gradeTarget() also writes the animated values for the current playhead into the grade,
        // so it has to run again after each move before the grade is read.
        GradeState* grade = vm.gradeTarget();
        ASSERT_NE(grade, nullptr);
        EXPECT_FLOAT_EQ(*resolveParamPath(*grade, path), c.value) << c.playhead;
    }

    // A drag through 30 values is one undo step; the key there takes the value.
    vm.playhead = 210;
    const size_t before = vm.history.undoStates.size();
    for (int i = 0; i < 30; ++i) hooks.valueChanged(path, 1.0f + i * 0.01f);
    EXPECT_EQ(vm.history.undoStates.size(), before + 1);
    // The last step of the loop has i = 29, giving 1.0 + 29 * 0.01 = 1.29 at clip frame 10.
    EXPECT_FLOAT_EQ(clip(second).gradeAnim[path].valueAt(10), 1.29f);
    // While the flag stays set, further changes join the same undo step. Clearing it makes the
    // next change start a new one, hence before + 2.
    vm.gradeEdit.gradeDragUndo = false;  // the button came up
    hooks.valueChanged(path, 1.5f);
    EXPECT_EQ(vm.history.undoStates.size(), before + 2);
    // An unanimated parameter is the panel's own business.
    hooks.valueChanged("leak.evolve", 0.5f);
    EXPECT_EQ(clip(second).gradeAnim.count("leak.evolve"), 0u);

    // Removing the keys: the last one writes its value and ends the animation.
    hooks.toggleKey(path, 0);  // at 10
    vm.playhead = 200;
    hooks.toggleKey(path, 0);  // at 0: the only key
    EXPECT_EQ(hooks.keyState(path), 0);
    EXPECT_EQ(clip(second).gradeAnim.count(path), 0u);
    EXPECT_FLOAT_EQ(*resolveParamPath(clip(second).grade.write(), path), 0.0f);

    // Hooks do nothing when no clip is graded.
    vm.selection.clear();
    // Applies the empty selection, so that the hooks no longer have a clip to work on.
    vm.gradeTarget();
    hooks.toggleKey(path, 1.0f);
    EXPECT_EQ(hooks.keyState(path), 0);
}

TEST_F(GradeBridge, PathsThatNameNothingAreDroppedAndRenamesMerge) {
    // Planted straight into the map, as a path that resolves to no grade parameter. The
    // gradeTarget() call below must remove it.
    clip(media).gradeAnim["no.such.path"].setKey(0, 1.0f, kEaseLinear);
    // The two tracks have keys at different frames, 3 and 7, so the surviving frame shows whose
    // keys were kept.
    KeyTrack a;
    a.setKey(3, 0.3f, kEaseLinear);
    KeyTrack b;
    b.setKey(7, 0.7f, kEaseLinear);
    clip(media).gradeAnim["leak.amount"] = a;
    clip(media).gradeAnim["leak.evolve"] = b;
    vm.selection = {media};
    ASSERT_NE(vm.gradeTarget(), nullptr);
    EXPECT_EQ(clip(media).gradeAnim.count("no.such.path"), 0u);

    // amount -> evolve, evolve -> dropped: one entry under evolve with amount's keys.
    vm.gradeKeyHooks.renamePaths([](const std::string& p) {
        return p == "leak.amount" ? std::string("leak.evolve") : std::string();
    });
    ASSERT_EQ(clip(media).gradeAnim.size(), 1u);
    ASSERT_EQ(clip(media).gradeAnim["leak.evolve"].keys.size(), 1u);
    EXPECT_EQ(clip(media).gradeAnim["leak.evolve"].keys[0].frame, 3);
    // Neither the clean-up in gradeTarget() nor the rename counts as a user edit, so no undo state
    // appears.
    EXPECT_TRUE(vm.history.undoStates.empty());
}

TEST_F(GradeBridge, GradeSourceSize) {
    clip(media).srcW = 3840;
    clip(media).srcH = 1600;
    clip(adjust).srcW = 640;
    clip(adjust).srcH = 480;
    // With only one side known the size is unusable, and the result falls back to 1920 x 1080
    // rather than mixing 1280 with a guess.
    clip(second).srcW = 1280;  // height unknown
    struct Case {
        std::vector<int> selection;
        int w, h;
    };
    // The adjustment clip falls back too, although it was given 640 x 480: it has no source
    // picture whose size could count.
    for (const Case& c : {Case{{media}, 3840, 1600}, Case{{adjust}, 1920, 1080}, Case{{second}, 1920, 1080},
                          Case{{}, 1920, 1080}}) {
        vm.selection = c.selection;
        vm.gradeTarget();
        int w = 0, h = 0;
        vm.gradeSourceSize(w, h);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
    }
    std::vector<uint8_t> pixels;
    unsigned texture = 0;
    int w = 0, h = 0;
    vm.selection = {adjust};
    vm.gradeTarget();
    // For the same reason an adjustment clip yields neither pixels nor a texture.
    EXPECT_FALSE(vm.selectedClipPicture(pixels, w, h));
    EXPECT_FALSE(vm.selectedClipTexture(texture, w, h));
}

TEST_F(GradeBridge, LensCorrectionGoesToEveryOtherClipOfTheFile) {
    for (int id : {media, second, star}) clip(id).path = "/media/beach.mov";
    clip(sound).path = "/media/beach.mov";
    Clip other = make("Other", 0);
    other.path = "/media/other.mov";
    // Starts at 400 and 600 keep the added clips clear of Beach and Cliff on the same track.
    const int otherId = vm.timeline.addClip(1, other, 400);
    Clip third = make("Beach again", 0);
    third.path = "/media/beach.mov";
    const int thirdId = vm.timeline.addClip(1, third, 600);
    clip(thirdId).grade.write().dist.showGrid = true;
    // A stored composition holds one more clip of the file.
    Timeline comp;
    comp.compId = 3;
    comp.addTrack("V1", kTrackVideo);
    Clip inComp = make("Beach in comp", 0);
    inComp.path = "/media/beach.mov";
    const int inCompId = comp.addClip(0, inComp, 0);
    // The map stores a copy of comp, so the test later looks the clip up by id in the stored
    // timeline, not in the local one.
    vm.compositions[3] = comp;

    GradeState& source = clip(media).grade.write();
    source.dist.anamorphic = 1.33f;
    source.dist.profOn = true;
    source.dist.drawingGuides = true;
    vm.selection = {media};
    ASSERT_NE(vm.gradeTarget(), nullptr);
    // Three clips change: Cliff, "Beach again" and the one in the composition. The source is not
    // counted, and the star and the sound are skipped although they have the same path.
    EXPECT_EQ(vm.applyLensToSameFile(), 3);
    // One undo state covers all the changed clips.
    EXPECT_EQ(vm.history.undoStates.size(), 1u);
    for (const Clip* c : {&clip(second), &clip(thirdId), vm.compositions[3].findClip(inCompId)}) {
        EXPECT_FLOAT_EQ(c->grade->dist.anamorphic, 1.33f) << c->name;
        EXPECT_TRUE(c->graded) << c->name;
        // The guides were on in the source, so this shows that display switches stay behind while
        // the lens values are copied.
        EXPECT_FALSE(c->grade->dist.drawingGuides) << c->name;
    }
    EXPECT_TRUE(clip(thirdId).grade->dist.showGrid);   // its own grid switch
    EXPECT_FALSE(clip(second).grade->dist.showGrid);
    EXPECT_FLOAT_EQ(clip(otherId).grade->dist.anamorphic, 1.0f);
    EXPECT_FLOAT_EQ(clip(star).grade->dist.anamorphic, 1.0f);  // graphics content
    EXPECT_FLOAT_EQ(clip(sound).grade->dist.anamorphic, 1.0f);

    vm.selection = {otherId};
    // An empty path must match nothing. The caption and adjustment clips have no path either, and
    // a plain comparison would treat them as clips of the same file.
    clip(otherId).path.clear();
    vm.gradeTarget();
    EXPECT_EQ(vm.applyLensToSameFile(), 0);
}

}  // namespace
