// The composition commands on timelines built in memory: making, adding one
// composition into another, precomposing, duplicating and deleting.
#include <gtest/gtest.h>

#include "video_ui/video_mode.h"

namespace {

// Ids are set by hand and not drawn from the timeline's nextId, so a test can find the same clip
// again after a command has moved it.
Clip pictureClip(int id, int64_t start, int64_t length) {
    Clip c;
    c.id = id;
    c.start = start;
    c.length = length;
    return c;
}

// A nonzero comp makes the clip a layer that shows that composition. The length is fixed at 50
// because the tests using it care about what is shown, not for how long.
Clip layerOf(int id, int comp, int64_t start) {
    Clip c = pictureClip(id, start, 50);
    c.comp = comp;
    return c;
}

// The one empty video track lets callers push clips straight into tracks[0].
Timeline composition(int id, const std::string& name) {
    Timeline t;
    t.compId = id;
    t.name = name;
    t.addTrack("V1", kTrackVideo);
    return t;
}

// Null stands for both no clip and several clips, so one check covers the count before clips[0] is
// read. The pointer is into the track's own list and must not be kept across a change to it.
const Clip* onlyClipOf(const Track& track) { return track.clips.size() == 1 ? &track.clips[0] : nullptr; }

TEST(NewComposition, EvenSizesAtLeastSixteenFreshIdsTwoTracksNothingOpened) {
    struct Case {
        int w, h;
        int wantW, wantH;
    };
    // Odd sizes go down to the even number below, then 16 is the least: 1921 becomes 1920, 33
    // becomes 32, 9999 becomes 9998, while 7, 0 and -4 all end at 16.
    const Case cases[] = {{1920, 1080, 1920, 1080}, {1921, 1081, 1920, 1080}, {7, 3, 16, 16},
                          {0, -4, 16, 16},          {17, 33, 16, 32},         {9999, 1, 9998, 16}};
    VideoMode vm;
    // Starting at 4 with nothing stored shows that ids come from this counter and not from the
    // number of compositions.
    vm.nextCompId = 4;
    int expectedId = 4;
    for (const Case& c : cases) {
        const int id = vm.newComposition("Comp", c.w, c.h, 30000, 1001, 90);
        EXPECT_EQ(id, expectedId++);
        // at() throws when the id was not stored, where [] would quietly make an empty timeline
        // and hide the mistake.
        const Timeline& t = vm.compositions.at(id);
        EXPECT_EQ(t.compId, id);
        EXPECT_EQ(t.width, c.wantW) << c.w;
        EXPECT_EQ(t.height, c.wantH) << c.h;
        EXPECT_EQ(t.frameRate.num, 30000);
        EXPECT_EQ(t.frameRate.den, 1001);
        EXPECT_EQ(t.length, 90);
        ASSERT_EQ(t.tracks.size(), 2u);
        EXPECT_EQ(t.tracks[0].name, "V1");
        EXPECT_EQ(t.tracks[1].name, "V2");
        EXPECT_EQ(t.tracks[1].kind, kTrackVideo);
    }
    // Six compositions later the counter stands at 10, the main timeline is still the open one,
    // and making them has left no undo step.
    EXPECT_EQ(vm.nextCompId, expectedId);
    EXPECT_EQ(vm.currentComp, 0);
    EXPECT_TRUE(vm.history.undoStates.empty());
}

// Composition 1 shows composition 2; both stored, the main timeline open.
class Nesting : public ::testing::Test {
protected:
    // Composition 2 gets a rate and size of its own so that values copied from it can be told from
    // those of the open timeline. Its clip ends at frame 300, which is 10.01 s at 30000/1001.
    // nextCompId is set past the two ids stored by hand.
    void SetUp() override {
        vm.timeline.addTrack("V1", kTrackVideo);
        vm.compositions[1] = composition(1, "Outer");
        vm.compositions[1].tracks[0].clips.push_back(layerOf(20, 2, 0));
        vm.compositions[2] = composition(2, "Inner");
        vm.compositions[2].tracks[0].clips.push_back(pictureClip(30, 0, 300));
        vm.compositions[2].frameRate = {30000, 1001};
        vm.compositions[2].width = 640;
        vm.compositions[2].height = 360;
        vm.nextCompId = 3;
    }
    VideoMode vm;
};

// Three cases are tried: a composition added to itself, one that already shows the open one, and
// an id that does not exist. A refusal must come before the undo snapshot, which is why the undo
// list is checked each time.
TEST_F(Nesting, RefusesACompositionInsideItselfAtEveryDepth) {
    vm.openComposition(1);
    vm.addCompositionToCurrent(1, 0);
    EXPECT_EQ(vm.statusText, "A composition cannot contain itself");
    EXPECT_TRUE(vm.history.undoStates.empty());

    vm.addCompositionToCurrent(2, 100);  // 1 already shows 2: a second layer is fine
    EXPECT_EQ(vm.statusText, "Added composition Inner (double-click it to edit inside)");
    EXPECT_EQ(vm.history.undoStates.size(), 1u);

    vm.openComposition(2);
    // A copy, since the command works on vm.timeline itself and the track count has to be compared
    // afterwards.
    const Timeline before = vm.timeline;
    vm.addCompositionToCurrent(1, 0);  // 1 shows 2
    EXPECT_EQ(vm.statusText, "A composition cannot contain itself");
    EXPECT_EQ(vm.timeline.tracks.size(), before.tracks.size());
    // The step made inside composition 1 was parked when 2 was opened, so this list belongs to 2
    // and is still empty.
    EXPECT_TRUE(vm.history.undoStates.empty());

    // Cleared first, otherwise the refusal text from the call above would still be there and
    // silence could not be seen.
    vm.statusText.clear();
    vm.addCompositionToCurrent(77, 0);  // unknown: nothing at all
    EXPECT_EQ(vm.statusText, "");
}

// From 100 the chain has 40 links, more than the limit, so even the absent id 999 is reported as
// contained. From 120 there are 20 links, the search reaches the end and answers false. The limit
// also ends the search if stored compositions ever form a loop.
TEST_F(Nesting, NestingDeeperThanThirtyTwoCountsAsContaining) {
    // A chain 100 -> 101 -> ... -> 140, each showing the next.
    for (int id = 100; id <= 140; ++id) {
        vm.compositions[id] = composition(id, "Chain");
        // The last one, 140, gets no layer, so the chain has an end.
        if (id < 140) vm.compositions[id].tracks[0].clips.push_back(layerOf(1000 + id, id + 1, 0));
    }
    EXPECT_TRUE(vm.compositionContains(100, 101, 0));
    EXPECT_TRUE(vm.compositionContains(100, 120, 0));
    EXPECT_TRUE(vm.compositionContains(100, 999, 0));  // too deep to tell: counted as containing
    EXPECT_FALSE(vm.compositionContains(120, 999, 0));
    EXPECT_FALSE(vm.compositionContains(140, 100, 0));
    // 55 is not stored, so there is nothing to search and the answer is false.
    EXPECT_FALSE(vm.compositionContains(55, 1, 0));
}

TEST_F(Nesting, TheLayerTakesTheCompositionsSizeRateAndLengthInTheOpenRate) {
    // The track is selected by its id, not its index; the layer should land on it because it is
    // empty.
    vm.selectedTrackId = vm.timeline.tracks[0].id;
    vm.addCompositionToCurrent(2, 40);
    ASSERT_EQ(vm.selection.size(), 1u);
    // findClip reports the track's index through this argument; -1 shows when it was not filled
    // in.
    int32_t track = -1;
    const Clip* layer = vm.timeline.findClip(vm.selection[0], &track);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(track, 0);
    EXPECT_EQ(layer->comp, 2);
    EXPECT_EQ(layer->name, "Inner");
    EXPECT_EQ(layer->srcW, 640);
    EXPECT_EQ(layer->srcH, 360);
    EXPECT_EQ(layer->srcFps.num, 30000);
    EXPECT_EQ(layer->srcFps.den, 1001);
    // The source duration is in seconds at the composition's own rate. The 300 frames come from
    // the end of clip 30, as composition() sets no length.
    EXPECT_NEAR(layer->srcDuration, 300 * 1001 / 30000.0, 1e-9);
    EXPECT_EQ(layer->start, 40);
    // The length on the track counts frames of the open timeline: 10.01 s at 25 per second is
    // 250.25, rounded to 250.
    EXPECT_EQ(layer->length, 250);  // llround(25 x 10.01)
    EXPECT_EQ(layer->fit, kFitOriginal);
    EXPECT_EQ(layer->color, 0xFF8A4AA0u);
    EXPECT_EQ(vm.selectedTrackId, 0);
}

// The layer goes on the selected track only if that is a video track with room and without
// adjustment clips; in the other rows a new track is made for it.
TEST_F(Nesting, TheTrackChoice) {
    vm.timeline.addTrack("A1", kTrackAudio);  // index 0, video is index 1
    Clip adjustment = pictureClip(50, 1000, 10);
    adjustment.adjustment = true;
    // Taken after the audio track has gone in, because that insertion moves the video track from
    // index 0 to 1 and would make an earlier index stale.
    const int32_t adj = vm.timeline.addTrack("Adj", kTrackVideo);
    vm.timeline.tracks[static_cast<size_t>(adj)].clips.push_back(adjustment);
    vm.timeline.tracks[1].clips.push_back(pictureClip(60, 0, 100));

    struct Case {
        const char* what;
        int trackId;
        int64_t frame;
        bool onSelected;
    };
    // The layer is 250 frames long and clip 60 covers 0-99, so it fits at 100 but collides at 50.
    // On the adjustment track it would cover 0-249, far from the clip at 1000, so that row fails
    // for the kind of clip and not for lack of room.
    const Case cases[] = {
        {"video track with room", vm.timeline.tracks[1].id, 100, true},
        {"video track without room", vm.timeline.tracks[1].id, 50, false},
        {"audio track", vm.timeline.tracks[0].id, 0, false},
        {"track with an adjustment clip", vm.timeline.tracks[static_cast<size_t>(adj)].id, 0, false},
        {"no track selected", 0, 0, false},
        {"unknown track", 9999, 0, false},
    };
    for (const Case& c : cases) {
        // Each row adds a layer and perhaps a track, so the timeline is put back at the end of the
        // loop. The selection and the undo list are not restored; the command replaces the
        // selection anyway.
        const Timeline saved = vm.timeline;
        vm.selectedTrackId = c.trackId;
        const size_t tracks = vm.timeline.tracks.size();
        vm.addCompositionToCurrent(2, c.frame);
        ASSERT_EQ(vm.selection.size(), 1u) << c.what;
        int32_t track = -1;
        ASSERT_NE(vm.timeline.findClip(vm.selection[0], &track), nullptr) << c.what;
        if (c.onSelected) {
            EXPECT_EQ(vm.timeline.tracks.size(), tracks) << c.what;
            EXPECT_EQ(vm.timeline.tracks[static_cast<size_t>(track)].id, c.trackId) << c.what;
        } else {
            EXPECT_EQ(vm.timeline.tracks.size(), tracks + 1) << c.what;
            // A track made for the layer is named after the composition, which tells it apart from
            // the existing ones.
            EXPECT_EQ(vm.timeline.tracks[static_cast<size_t>(track)].name, "Inner") << c.what;
        }
        vm.timeline = saved;
    }
}

TEST_F(Nesting, NothingTakesTheLayerTheSnapshotIsDroppedAndTheNewTrackStays) {
    vm.pushUndo();  // an earlier edit's step stays
    const size_t tracks = vm.timeline.tracks.size();
    vm.addCompositionToCurrent(2, -10);  // no track takes a clip before frame 0
    EXPECT_EQ(vm.statusText, "Could not add the composition");
    // One step means that the command removed its own snapshot and no more: 2 would leave a step
    // that undoes nothing, 0 would have lost the earlier edit.
    EXPECT_EQ(vm.history.undoStates.size(), 1u);
    EXPECT_EQ(vm.timeline.tracks.size(), tracks + 1);
}

// Tracks V1 (index 0), V2 (1), V3 (2); the usual layout of three video layers.
class Precompose : public ::testing::Test {
protected:
    // Clips 10 and 11 touch at frame 100 and clips 12 and 13 at 170, which gives the transition
    // test its cuts. V2 gets an opacity of its own so that the copied track settings can be seen.
    void SetUp() override {
        Timeline& t = vm.timeline;
        t.addTrack("V1", kTrackVideo);
        t.addTrack("V2", kTrackVideo);
        t.addTrack("V3", kTrackVideo);
        t.tracks[1].opacity = 0.5f;
        t.tracks[1].clips = {pictureClip(10, 50, 50), pictureClip(11, 100, 50)};   // outside 50-99, moved 100-149
        t.tracks[2].clips = {pictureClip(12, 120, 50), pictureClip(13, 170, 50)};  // moved 120-169, 170-219
        // Set above the ids given by hand, so that ids drawn later for the layer or a transition
        // cannot meet them.
        t.nextId = 40;
        vm.nextCompId = 5;
    }
    // The reference points into the timeline's transitions, so finish setting its fields before
    // the next addCut, which may move them.
    Transition& addCut(int a, int b) {
        const int32_t id = vm.timeline.addTransition(a, b, kTransitionWipe, 10);
        return *vm.timeline.findTransition(id);
    }
    VideoMode vm;
};

TEST_F(Precompose, MovesClipsWithTheirIdsAndPlacesTheLayerWhereTheyWere) {
    // Deliberately out of time order, since the order of selection must not show in the result.
    vm.selection = {12, 11, 13};
    vm.precompose();
    ASSERT_EQ(vm.compositions.count(5), 1u);
    const Timeline& c = vm.compositions[5];
    EXPECT_EQ(c.name, "Precomp 5");
    EXPECT_EQ(c.compId, 5);
    EXPECT_EQ(vm.nextCompId, 6);
    // V1 holds no selected clip, so the new composition has no counterpart for it.
    ASSERT_EQ(c.tracks.size(), 2u);
    EXPECT_EQ(c.tracks[0].name, "V2");
    EXPECT_EQ(c.tracks[0].opacity, 0.5f);
    EXPECT_EQ(c.tracks[1].name, "V3");
    ASSERT_NE(onlyClipOf(c.tracks[0]), nullptr);
    EXPECT_EQ(c.tracks[0].clips[0].id, 11);
    EXPECT_EQ(c.tracks[0].clips[0].start, 0);
    ASSERT_EQ(c.tracks[1].clips.size(), 2u);
    EXPECT_EQ(c.tracks[1].clips[0].id, 12);  // sorted by start, whatever the selection order
    // The earliest selected start, 100, becomes frame 0 and every moved clip shifts by the same
    // amount: 120 becomes 20 and 170 becomes 70.
    EXPECT_EQ(c.tracks[1].clips[0].start, 20);
    EXPECT_EQ(c.tracks[1].clips[1].id, 13);
    EXPECT_EQ(c.tracks[1].clips[1].start, 70);
    // The moved clips keep their ids, so the new timeline must count on from beyond them or a clip
    // made inside could get an id already in use.
    EXPECT_GT(c.nextId, 40);

    int32_t track = -1;
    ASSERT_EQ(vm.selection.size(), 1u);
    const Clip* layer = vm.timeline.findClip(vm.selection[0], &track);
    ASSERT_NE(layer, nullptr);
    // V2 is the lowest track that held a selected clip. Clip 10 ends at 99, so 100 onwards is free
    // once clip 11 has left.
    EXPECT_EQ(track, 1);
    EXPECT_EQ(layer->comp, 5);
    EXPECT_EQ(layer->start, 100);
    // The selection runs from 100 to the end of clip 13 at 220, so the layer takes 120 frames.
    EXPECT_EQ(layer->length, 120);
    EXPECT_EQ(layer->name, "Precomp 5");
    // V3 is now empty but stays, as the track count below confirms.
    EXPECT_TRUE(vm.timeline.tracks[2].clips.empty());
    EXPECT_EQ(vm.timeline.tracks.size(), 3u);
    EXPECT_EQ(vm.history.undoStates.size(), 1u);
    EXPECT_EQ(vm.statusText, "Precomposed 3 clip(s) into Precomp 5 (double-click it to edit inside)");
}

TEST_F(Precompose, WithoutRoomOnTheFirstTrackTheLayerGetsANewTrack) {
    // Clip 14 is not selected, so it stays on V2 and blocks the place where the layer would go.
    vm.timeline.tracks[1].clips.push_back(pictureClip(14, 160, 10));  // in the layer's way (100-169)
    vm.selection = {11, 12};
    vm.precompose();
    ASSERT_EQ(vm.timeline.tracks.size(), 4u);
    int32_t track = -1;
    ASSERT_NE(vm.timeline.findClip(vm.selection.at(0), &track), nullptr);
    EXPECT_EQ(vm.timeline.tracks[static_cast<size_t>(track)].name, "Precomp 5");
}

TEST_F(Precompose, InnerAndBoundaryTransitionsAreKeptWithAllTheirSettings) {
    // Both 12 and 13 move, so this transition goes along into the composition. The cut between 10
    // and 11 has one side that stays, so it has to be rebuilt against the new layer.
    Transition& inner = addCut(12, 13);
    inner.softness = 0.3f;
    Transition& edge = addCut(10, 11);
    edge.angle = 45.0f;
    edge.softness = 0.7f;
    edge.ease = kEaseLinear;
    edge.reverse = true;
    edge.color = {0.2f, 0.4f, 0.6f};
    edge.cx = 0.25f;
    edge.duration = 8;
    // Copied by value because precompose replaces this transition, after which the reference must
    // not be read.
    const Transition edgeBefore = edge;

    vm.selection = {11, 12, 13};
    vm.precompose();
    EXPECT_EQ(vm.statusText,
              "Precomposed 3 clip(s) into Precomp 5 (double-click it to edit inside), transitions kept");
    const Timeline& c = vm.compositions[5];
    ASSERT_EQ(c.transitions.size(), 1u);
    EXPECT_EQ(c.transitions[0].a, 12);
    EXPECT_EQ(c.transitions[0].b, 13);
    EXPECT_EQ(c.transitions[0].softness, 0.3f);

    ASSERT_EQ(vm.timeline.transitions.size(), 1u);
    const Transition& rebuilt = vm.timeline.transitions[0];
    EXPECT_EQ(rebuilt.a, 10);
    // The side that stayed keeps clip 10, and the side that moved now names the layer.
    EXPECT_EQ(rebuilt.b, vm.selection.at(0));
    // A new id shows that the transition was made again, which is why each setting has to be
    // compared by itself.
    EXPECT_NE(rebuilt.id, edgeBefore.id);
    EXPECT_EQ(rebuilt.type, edgeBefore.type);
    EXPECT_EQ(rebuilt.duration, edgeBefore.duration);
    EXPECT_EQ(rebuilt.angle, edgeBefore.angle);
    EXPECT_EQ(rebuilt.softness, edgeBefore.softness);
    EXPECT_EQ(rebuilt.ease, edgeBefore.ease);
    EXPECT_EQ(rebuilt.reverse, edgeBefore.reverse);
    EXPECT_EQ(rebuilt.color, edgeBefore.color);
    EXPECT_EQ(rebuilt.cx, edgeBefore.cx);
}

TEST_F(Precompose, OnlySoundOrCaptionsOrNothingIsRefused) {
    const int32_t a1 = vm.timeline.addTrack("A1", kTrackAudio);
    Clip sound = pictureClip(20, 0, 30);
    sound.audio = true;
    vm.timeline.tracks[static_cast<size_t>(a1)].clips.push_back(sound);
    const int32_t c1 = vm.timeline.addTrack("C1", kTrackCaptions);
    Clip caption = pictureClip(21, 0, 30);
    caption.caption = true;
    vm.timeline.tracks[static_cast<size_t>(c1)].clips.push_back(caption);

    // Nothing selected, sound, a caption, and a mix with an unknown id all leave no picture clip
    // to move. The refusal must come before anything is changed: no composition, no undo step, and
    // no id used up.
    const std::vector<std::vector<int>> selections = {{}, {20}, {21}, {20, 21, 999}};
    for (const auto& selected : selections) {
        vm.selection = selected;
        vm.precompose();
        EXPECT_EQ(vm.statusText, "Select the clips to precompose (picture layers)");
        EXPECT_TRUE(vm.compositions.empty());
        EXPECT_TRUE(vm.history.undoStates.empty());
        EXPECT_EQ(vm.nextCompId, 5);
    }
    vm.selection = {20, 11};  // the picture clip goes, the sound stays
    vm.precompose();
    // The count is of clips moved, not of clips selected, hence 1.
    EXPECT_EQ(vm.statusText, "Precomposed 1 clip(s) into Precomp 5 (double-click it to edit inside)");
    EXPECT_NE(vm.timeline.findClip(20), nullptr);
}

TEST(DuplicateComposition, CopiesStoredAndOpenCompositionsButNeverTheMain) {
    VideoMode vm;
    vm.timeline.addTrack("V1", kTrackVideo);
    vm.compositions[4] = composition(4, "Comp 4");
    vm.compositions[4].tracks[0].clips.push_back(pictureClip(7, 0, 10));
    vm.nextCompId = 5;
    // Neither call may use up an id: the copy made below still gets 5.
    vm.duplicateComposition(0);
    vm.duplicateComposition(9);
    EXPECT_EQ(vm.compositions.size(), 1u);
    vm.duplicateComposition(4);
    ASSERT_EQ(vm.compositions.count(5), 1u);
    EXPECT_EQ(vm.compositions[5].name, "Comp 4 copy");
    EXPECT_EQ(vm.compositions[5].compId, 5);
    // The clips in the copy keep their ids; these need to be unique within one timeline, not
    // across compositions.
    EXPECT_NE(vm.compositions[5].findClip(7), nullptr);

    vm.openComposition(4);
    // While 4 is open it lives in vm.timeline and not in the map, so the new name reaches the copy
    // only if the open timeline is the source.
    vm.timeline.name = "Edited";
    vm.duplicateComposition(4);  // the open one is copied as it stands
    EXPECT_EQ(vm.compositions.at(6).name, "Edited copy");
    // With 4 open, the main timeline sits in the map under key 0 and a plain lookup would find it,
    // so id 0 has to be refused by itself.
    vm.duplicateComposition(0);  // the main timeline, stored while 4 is open
    EXPECT_EQ(vm.compositions.count(7), 0u);
    EXPECT_EQ(vm.nextCompId, 7);
    EXPECT_TRUE(vm.history.undoStates.empty());
}

// Both compositions carry the same script, but just 4 is held. The copy must take over the hold,
// or duplicating would let held Python run without permission.
TEST(DuplicateComposition, TheCopyOfHeldPythonIsHeldToo) {
    VideoMode vm;
    vm.compositions[4] = composition(4, "Held");
    vm.compositions[4].py = "def update(t):\n    pass\n";
    vm.compositions[5] = composition(5, "Free");
    vm.compositions[5].py = "def update(t):\n    pass\n";
    vm.nextCompId = 6;
    vm.scriptRunnerFor(4)->holdPython(vm.compositions[4].py);
    vm.duplicateComposition(4);
    vm.duplicateComposition(5);
    ASSERT_EQ(vm.scriptRunners.count(6), 1u);
    EXPECT_NE(vm.scriptRunners[6]->pyHeldHash, 0u);
    // Checked with count() because [] would add an entry. The copy of a composition that is not
    // held needs no runner yet.
    EXPECT_EQ(vm.scriptRunners.count(7), 0u);
    // Permission must release the original and the copy together; one hold left over would keep
    // the question open.
    vm.allowProjectPython();
    EXPECT_FALSE(vm.pythonAwaitingPermission());
}

TEST(DeleteComposition, RemovesEveryLayerAndUndoBringsBackOnlyTheOpenTimelines) {
    VideoMode vm;
    vm.timeline.addTrack("V1", kTrackVideo);
    // A plain clip stands between two layers of composition 3, and composition 4 below also shows
    // 5, so removing too much is noticed as well as removing too little.
    vm.timeline.tracks[0].clips = {layerOf(10, 3, 0), pictureClip(11, 50, 10), layerOf(12, 3, 100)};
    vm.compositions[3] = composition(3, "Gone");
    vm.compositions[4] = composition(4, "Keeps");
    vm.compositions[4].tracks[0].clips = {layerOf(20, 3, 0), layerOf(21, 5, 60)};
    vm.compositions[5] = composition(5, "Other");
    vm.scriptRunnerFor(3);
    // Naming the key with [] is enough to create an entry, so that its removal can be checked
    // later.
    vm.compHistories[3];
    vm.compPlayheads[3] = 12;
    vm.evaluatedComps[3];
    vm.nextCompId = 6;

    for (int refused : {0, 9}) {
        vm.deleteComposition(refused);
        EXPECT_TRUE(vm.history.undoStates.empty()) << refused;
    }
    vm.deleteComposition(3);
    EXPECT_EQ(vm.compositions.count(3), 0u);
    EXPECT_EQ(vm.compHistories.count(3), 0u);
    EXPECT_EQ(vm.scriptRunners.count(3), 0u);
    EXPECT_EQ(vm.evaluatedComps.count(3), 0u);
    // The playhead is the one entry for composition 3 that stays.
    EXPECT_EQ(vm.compPlayheads.count(3), 1u);
    ASSERT_EQ(vm.timeline.tracks[0].clips.size(), 1u);
    EXPECT_EQ(vm.timeline.tracks[0].clips[0].id, 11);
    ASSERT_EQ(vm.compositions[4].tracks[0].clips.size(), 1u);
    EXPECT_EQ(vm.compositions[4].tracks[0].clips[0].id, 21);

    // Undo puts back the open timeline alone. Layers 10 and 12 return, but composition 3 stays
    // deleted, so they show an id that resolves to null; the stored composition 4 does not get
    // layer 20 back.
    ASSERT_TRUE(vm.undo());
    EXPECT_NE(vm.timeline.findClip(10), nullptr);
    EXPECT_NE(vm.timeline.findClip(12), nullptr);
    EXPECT_EQ(vm.compositions[4].findClip(20), nullptr);
    EXPECT_EQ(vm.resolveComposition(3, 0), nullptr);

    vm.openComposition(4);
    vm.deleteComposition(4);  // the open one is not deleted
    EXPECT_EQ(vm.currentComp, 4);
    EXPECT_TRUE(vm.history.undoStates.empty());
}

TEST(OpenComposition, ClearsTheMaskSelectionAndACanvasDragAndSyncsLayersOnReturn) {
    VideoMode vm;
    vm.timeline.addTrack("V1", kTrackVideo);
    vm.timeline.tracks[0].clips = {layerOf(10, 3, 0)};
    vm.compositions[3] = composition(3, "Titles");
    vm.nextCompId = 4;
    vm.canvasEdit.selectedMask = 2;
    // Any value other than kDragNone will do here; it stands for a drag in progress.
    vm.canvasEdit.canvasDrag = kDragNone + 1;
    vm.openComposition(3);
    EXPECT_EQ(vm.canvasEdit.selectedMask, -1);
    EXPECT_EQ(vm.canvasEdit.canvasDrag, kDragNone);

    // These edits go to composition 3, which is now the open timeline. Layer 10 learns of them
    // when the main timeline is opened again.
    vm.timeline.length = 500;  // 20 s at 25
    vm.timeline.width = 800;
    vm.openComposition(0);
    const Clip& layer = vm.timeline.tracks[0].clips[0];
    EXPECT_NEAR(layer.srcDuration, 20.0, 1e-9);
    EXPECT_EQ(layer.srcW, 800);
}

}  // namespace
