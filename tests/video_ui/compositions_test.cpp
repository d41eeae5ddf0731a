// The composition store: lookup, the resolver at frame -1 and from 0, opening
// a composition with its own playhead and undo lists, and the reset.
#include <gtest/gtest.h>

#include "timeline/clip_properties.h"
#include "video_ui/video_mode.h"

namespace {

// A length of 0 is allowed and makes an empty composition, which the sync test relies on.
Timeline composition(int id, const std::string& name, int64_t length) {
    Timeline t;
    t.compId = id;
    t.name = name;
    t.length = length;
    t.addTrack("V1", kTrackVideo);
    return t;
}

// A layer showing composition `id`.
Clip layerOf(int clipId, int compId, int64_t start) {
    // Name and source fields stay at their defaults, so whatever a sync writes into them can be
    // seen.
    Clip c;
    c.id = clipId;
    c.comp = compId;
    c.start = start;
    c.length = 50;
    return c;
}

class CompositionStore : public ::testing::Test {
protected:
    // The compositions are nested: the main timeline shows 3, and 3 shows 5. That puts one layer
    // in the open timeline and one in a stored composition.
    void SetUp() override {
        vm.timeline.addTrack("V1", kTrackVideo);
        vm.timeline.tracks[0].clips.push_back(layerOf(10, 3, 0));
        vm.compositions[3] = composition(3, "Titles", 300);
        vm.compositions[3].frameRate = {30000, 1001};
        vm.compositions[3].tracks[0].clips.push_back(layerOf(11, 5, 0));
        vm.compositions[5] = composition(5, "Lower third", 0);
        vm.nextCompId = 6;
    }
    VideoMode vm;
};

TEST_F(CompositionStore, FindAndResolveTheOpenAndTheStoredCompositions) {
    EXPECT_EQ(vm.findComposition(0), &vm.timeline);
    EXPECT_EQ(vm.findComposition(3), &vm.compositions[3]);
    EXPECT_EQ(vm.findComposition(4), nullptr);
    // The callable from compFn must give the same answers as resolveComposition.
    const auto resolve = vm.compFn();
    // Pointers are compared, not contents: without scripts each frame, -1 included, gives the
    // stored timeline itself and no copy.
    for (int64_t frame : {-1, 0, 1, 250}) {
        EXPECT_EQ(vm.resolveComposition(0, frame), &vm.timeline) << frame;
        EXPECT_EQ(vm.resolveComposition(3, frame), &vm.compositions[3]) << frame;
        EXPECT_EQ(vm.resolveComposition(9, frame), nullptr) << frame;
        EXPECT_EQ(resolve(5, frame), &vm.compositions[5]) << frame;
        EXPECT_EQ(vm.evaluatedComposition(3, frame), &vm.compositions[3]) << frame;
    }
}

TEST_F(CompositionStore, OpeningParksAndRestoresPlayheadsUndoListsAndUpdatesTheLayers) {
    vm.playhead = 42;
    vm.pushUndo();
    // Two steps here against one made inside composition 3 later, so a mix-up of the two undo
    // lists would show in the counts.
    vm.pushUndo();
    vm.selection = {10};
    vm.selectedTransition = 2;
    vm.selectedTrackId = 1;
    vm.gradeClipId = 10;
    // This and the preview fields below are set to values that opening another timeline has to
    // clear.
    vm.playback.playing = true;
    vm.previewCompositor.ready = true;
    vm.previewCompositor.targetWidth = 64;
    vm.playback.lastRenderedPlayhead = 42;
    vm.playback.previewDirty = false;

    vm.openComposition(3);
    EXPECT_EQ(vm.currentComp, 3);
    EXPECT_EQ(vm.timeline.name, "Titles");
    // Opening moves the timeline out of the map and parks the previous one under its own id, 0 for
    // the main one. No composition is in both places.
    EXPECT_EQ(vm.compositions.count(3), 0u);
    ASSERT_EQ(vm.compositions.count(0), 1u);
    EXPECT_EQ(vm.compositions[0].tracks[0].clips[0].id, 10);
    // Composition 3 has not been open before and has no parked playhead, so it starts at 0.
    EXPECT_EQ(vm.playhead, 0);
    EXPECT_TRUE(vm.history.undoStates.empty());
    EXPECT_EQ(vm.compHistories[0].undoStates.size(), 2u);
    EXPECT_EQ(vm.compPlayheads[0], 42);
    EXPECT_TRUE(vm.selection.empty());
    EXPECT_EQ(vm.selectedTransition, 0);
    EXPECT_EQ(vm.selectedTrackId, 0);
    EXPECT_EQ(vm.gradeClipId, 0);
    EXPECT_FALSE(vm.playback.playing);
    EXPECT_FALSE(vm.previewCompositor.ready);
    EXPECT_EQ(vm.previewCompositor.targetWidth, 0);
    EXPECT_TRUE(vm.playback.previewDirty);
    EXPECT_EQ(vm.playback.lastRenderedPlayhead, -1);
    EXPECT_EQ(vm.statusText, "Editing composition: Titles");
    EXPECT_EQ(vm.findComposition(3), &vm.timeline);

    // Edit inside: one undo step, a new length and a playhead of its own.
    vm.pushUndo();
    vm.timeline.length = 600;
    vm.playhead = 17;

    vm.openComposition(0);
    EXPECT_EQ(vm.currentComp, 0);
    EXPECT_EQ(vm.statusText, "Editing composition: Timeline 1");
    EXPECT_EQ(vm.playhead, 42);
    EXPECT_EQ(vm.history.undoStates.size(), 2u);
    // The parked undo list is moved back, not copied, so its entry is gone while its timeline is
    // open.
    EXPECT_EQ(vm.compHistories.count(0), 0u);
    EXPECT_EQ(vm.compHistories[3].undoStates.size(), 1u);
    EXPECT_EQ(vm.compPlayheads[3], 17);
    // The layer showing the composition just left takes its new duration, size and rate.
    const Clip& layer = vm.timeline.tracks[0].clips[0];
    // 600 frames at 30000/1001 last 20.02 s; the layer's source duration is in seconds, whatever
    // the rate of the timeline around it.
    EXPECT_NEAR(layer.srcDuration, 600.0 * 1001 / 30000, 1e-9);
    EXPECT_EQ(layer.srcW, 1920);
    EXPECT_EQ(layer.srcFps.num, 30000);
    // The layer had no name of its own, so it takes that of the composition.
    EXPECT_EQ(layer.name, "Titles");

    vm.openComposition(3);
    EXPECT_EQ(vm.history.undoStates.size(), 1u);
    EXPECT_EQ(vm.playhead, 17);
    EXPECT_EQ(vm.compHistories.count(3), 0u);
}

// Opening what is already open must not park and restore, or the playhead and undo list could be
// lost for nothing.
TEST_F(CompositionStore, OpeningTheOpenOrAnUnknownIdDoesNothing) {
    vm.playhead = 5;
    vm.statusText = "Same";
    vm.openComposition(0);
    vm.openComposition(8);
    EXPECT_EQ(vm.currentComp, 0);
    EXPECT_EQ(vm.playhead, 5);
    EXPECT_EQ(vm.statusText, "Same");
    EXPECT_EQ(vm.compositions.size(), 2u);
}

TEST_F(CompositionStore, SyncReachesEveryTimelineAndKeepsGivenNames) {
    // Composition 5 is now shown twice: by an unnamed layer in stored composition 3 and by a named
    // one in the open timeline. Both get new source values, but the given name stays.
    vm.timeline.tracks[0].clips.push_back(layerOf(12, 5, 100));
    vm.timeline.tracks[0].clips.back().name = "Kept";
    vm.syncCompositionLayers(5);
    // Composition 5 is empty: at least one frame at 25 per second.
    EXPECT_NEAR(vm.compositions[3].tracks[0].clips[0].srcDuration, 1.0 / 25, 1e-12);
    EXPECT_EQ(vm.compositions[3].tracks[0].clips[0].name, "Lower third");
    EXPECT_EQ(vm.timeline.tracks[0].clips[1].name, "Kept");
    EXPECT_EQ(vm.timeline.tracks[0].clips[0].srcDuration, 0.0);  // shows 3, untouched
    vm.syncCompositionLayers(9);  // no such composition: nothing
}

TEST_F(CompositionStore, ResetLeavesOnlyTheMainTimeline) {
    // With 3 open the main timeline is parked in the map, so the reset also has to return to id 0
    // and not just empty the maps.
    vm.openComposition(3);
    vm.evaluatedComps[3] = Timeline();
    vm.openCompRequest = 5;
    vm.resetCompositions();
    EXPECT_TRUE(vm.compositions.empty());
    EXPECT_TRUE(vm.compHistories.empty());
    EXPECT_TRUE(vm.compPlayheads.empty());
    EXPECT_TRUE(vm.evaluatedComps.empty());
    EXPECT_EQ(vm.currentComp, 0);
    EXPECT_EQ(vm.nextCompId, 1);
    // -1 means no request, since 0 is the id of the main timeline.
    EXPECT_EQ(vm.openCompRequest, -1);
}

}  // namespace

namespace {

// A shape layer whose CSS moves it: the evaluated copy carries the move.
TEST_F(CompositionStore, ScriptsRunThroughTheResolverIntoTheEvaluatedCopies) {
    // The two scripts set different properties, left inside 3 and top in the main timeline, so
    // each result can be traced to its own script.
    vm.compositions[3].css = "comp { left: 100px }";
    vm.timeline.css = "comp { top: 7px }";
    ScriptRunner* runner = vm.scriptRunnerFor(3);
    // Asking again gives the same runner, so what it holds for a composition lasts between calls.
    EXPECT_EQ(vm.scriptRunnerFor(3), runner);
    EXPECT_NE(vm.scriptRunnerFor(5), runner);

    EXPECT_EQ(vm.resolveComposition(3, -1), &vm.compositions[3]);  // no frame: the stored structure
    const Timeline* inner = vm.resolveComposition(3, 2);
    ASSERT_EQ(inner, &vm.evaluatedComps[3]);
    const Clip* moved = inner->findClip(11);
    ASSERT_NE(moved, nullptr);
    EXPECT_FLOAT_EQ(clipPropertyValue(*inner, *moved, "x", 0), 100);
    // The stored clip still sits at 960, the middle of the 1920 width. Scripts write to the
    // evaluated copy alone, so what the user edits is never changed by them.
    EXPECT_FLOAT_EQ(clipPropertyValue(vm.compositions[3], *vm.compositions[3].findClip(11), "x", 0), 960);

    const Timeline* top = vm.evaluatedComposition(0, 0);
    // The main timeline gets its evaluated copy under key 0.
    ASSERT_EQ(top, &vm.evaluatedComps[0]);
    EXPECT_FLOAT_EQ(clipPropertyValue(*top, *top->findClip(10), "y", 0), 7);
    // Composition 5 has no script: its stored timeline is drawn.
    EXPECT_EQ(vm.resolveComposition(5, 0), &vm.compositions[5]);

    vm.resetCompositions();
    EXPECT_TRUE(vm.scriptRunners.empty());
    EXPECT_TRUE(vm.evaluatedComps.empty());
}

TEST_F(CompositionStore, UpdateRendersAgainForNewPythonResultsOrAPendingRun) {
    vm.active = true;
    ScriptRunner* runner = vm.scriptRunnerFor(3);
    vm.update();
    vm.playback.previewDirty = false;
    // The first update may mark the preview for reasons of its own. This second one, with the flag
    // cleared, shows that an idle runner asks for no new render.
    vm.update();
    EXPECT_FALSE(vm.playback.previewDirty);

    // New results count once: update takes the flag and marks the preview, and the next update
    // finds nothing new. A pending run below marks it on each update instead.
    runner->resultsChanged = true;
    vm.update();
    EXPECT_TRUE(vm.playback.previewDirty);
    EXPECT_FALSE(runner->resultsChanged);  // taken
    vm.playback.previewDirty = false;
    vm.update();
    EXPECT_FALSE(vm.playback.previewDirty);

    runner->pyState = kPythonPending;
    vm.update();
    EXPECT_TRUE(vm.playback.previewDirty);
    vm.playback.previewDirty = false;
    vm.update();
    EXPECT_TRUE(vm.playback.previewDirty);  // every frame while it waits

    // Shutdown drops the runners, so the pointer taken above must not be used after this call.
    vm.shutdown();
    EXPECT_TRUE(vm.scriptRunners.empty());
}

}  // namespace
