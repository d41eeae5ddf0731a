// The clip edit commands on timelines built in memory: copy and cut with
// their counts, the clipboard's start and transitions; paste placement on
// one layer or several, the requested, source, other and new layers, frames
// before 0, re-created transitions; duplicate keeping the clipboard; delete
// with and without ripple; detach audio; a new project emptying the
// clipboard; and the undo steps of each.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"
#include "timeline/keys/timecode.h"
#include "video_ui/video_mode.h"

namespace {

// Runs edit commands straight on a VideoMode and reads the outcome from its timeline, selection,
// clipboard, status text and undo stack. The commands act on vm.selection, so a test fills it
// first; paste, duplicate and detach then leave the ids of the new clips there, and the checks
// look the results up by those ids. Copied clips wait in vm.timelineWindow between copyClips and
// pasteClips, so the copy has to come first. The fixture serves the tests that need one plain
// timeline; the composition and parent tests build their own VideoMode because they swap timelines
// under it.
class ClipCommands : public ::testing::Test {
protected:
    // Replaces the timeline and history VideoMode starts with, so layer indexes and undo counts
    // both begin at 0. The order of the addTrack calls has to match the constants a1, v1 and v2.
    void SetUp() override {
        vm.timeline = Timeline{};
        vm.history = TimelineHistory{};
        vm.timeline.addTrack("A1", kTrackAudio);
        vm.timeline.addTrack("V1", kTrackVideo);
        vm.timeline.addTrack("V2", kTrackVideo);
    }
    // track is an index into tracks, not a track id. The audio flag is taken from the layer's
    // kind, so the clip always fits the layer it is added to.
    int add(int track, int64_t start, int64_t length, const std::string& name = "c") {
        Clip c;
        c.name = name;
        c.length = length;
        c.srcDuration = 1000;
        c.audio = vm.timeline.tracks[static_cast<size_t>(track)].kind == kTrackAudio;
        return vm.timeline.addClip(track, c, start);
    }
    // Gives the layer's index, which findClip writes through its second argument. The start value
    // -1 matches no layer.
    int trackOf(int id) {
        int32_t t = -1;
        vm.timeline.findClip(id, &t);
        return t;
    }
    size_t undoSteps() const { return vm.history.undoStates.size(); }

    // Declared before vm, so it is set up first and torn down last: VideoMode lives entirely
    // inside the temporary data home.
    test_support::ScopedDataHome home;
    VideoMode vm;
    // Indexes, valid only while no layer is inserted below them. DetachAudio adds one at index 0,
    // after which these no longer name the same layers.
    const int a1 = 0, v1 = 1, v2 = 2;
};

TEST_F(ClipCommands, CopyAndCutCountsStartAndTransitions) {
    // a covers 10 to 30 and b starts at 30, so the two touch and a transition can join them.
    const int a = add(v1, 10, 20), b = add(v1, 30, 20), c = add(v2, 100, 20);
    const int t = vm.timeline.addTransition(a, b, kTransitionWipe, 6);
    ASSERT_GT(t, 0);
    vm.copyClips(false);
    EXPECT_EQ(vm.statusText, "Select a clip to copy");
    // Given in reverse order on purpose, to show that the clipboard sorts by the timeline.
    vm.selection = {c, a};
    vm.copyClips(false);
    EXPECT_EQ(vm.statusText, "Copied 2 clips");
    ASSERT_EQ(vm.timelineWindow.clipClipboard.size(), 2u);
    EXPECT_EQ(vm.timelineWindow.clipClipboard[0].clip.id, a) << "in timeline order, not selection order";
    EXPECT_EQ(vm.timelineWindow.clipClipboard[0].sourceTrack, vm.timeline.tracks[v1].id);
    // The earliest start among the copied clips: the smaller of 10 and 100.
    EXPECT_EQ(vm.timelineWindow.clipboardStart, 10);
    EXPECT_TRUE(vm.timelineWindow.clipboardTransitions.empty()) << "b was not copied";
    EXPECT_EQ(undoSteps(), 0u);
    vm.selection = {a, b};
    vm.copyClips(true);
    EXPECT_EQ(vm.statusText, "Cut 2 clips");
    // Both clips of the transition are copied this time, so it goes along with them.
    EXPECT_EQ(vm.timelineWindow.clipboardTransitions.size(), 1u);
    EXPECT_EQ(vm.timeline.findClip(a), nullptr);
    EXPECT_TRUE(vm.timeline.transitions.empty());
    EXPECT_TRUE(vm.selection.empty());
    // Cutting two clips and their transition is a single step.
    EXPECT_EQ(undoSteps(), 1u);
    // Ids of clips that are gone: nothing copied, nothing recorded.
    vm.selection = {a};
    // Copying only missing ids still replaces the clipboard: the two clips cut before are gone
    // from it, which is why the paste below finds nothing.
    vm.copyClips(true);
    EXPECT_EQ(vm.statusText, "Cut 0 clips");
    EXPECT_EQ(undoSteps(), 1u);
    // A layer of -1 requests none.
    vm.pasteClips(0, -1);
    EXPECT_EQ(vm.statusText, "Nothing to paste (copy a clip first: Ctrl+C)");
    EXPECT_EQ(undoSteps(), 1u);
    vm.selection = {c};
    vm.copyClips(false);
    EXPECT_EQ(vm.statusText, "Copied 1 clip");
}

TEST_F(ClipCommands, PastePlacement) {
    const int a = add(v1, 100, 20), b = add(v1, 120, 20);
    const int t = vm.timeline.addTransition(a, b, kTransitionWipe, 6);
    ASSERT_GT(t, 0);
    // Settings of its own, so the pasted transition has to carry more than its type and length.
    vm.timeline.findTransition(t)->angle = 45;
    vm.timeline.findTransition(t)->softness = 0.3f;
    vm.selection = {a, b};
    vm.copyClips(false);
    // One layer: into the requested layer, keeping the distances.
    vm.pasteClips(500, v2);
    EXPECT_EQ(undoSteps(), 1u);
    ASSERT_EQ(vm.selection.size(), 2u);
    EXPECT_EQ(trackOf(vm.selection[0]), v2);
    EXPECT_EQ(vm.timeline.findClip(vm.selection[0])->start, 500);
    // The paste frame plus the distance from the clipboard's start: 500 + (120 - 100) = 520.
    EXPECT_EQ(vm.timeline.findClip(vm.selection[1])->start, 520);
    EXPECT_NE(vm.selection[0], a);
    EXPECT_EQ(vm.statusText, "Pasted 2 clips at " + formatTimecode(500, vm.timeline.fps()));
    // The original and the re-created one.
    ASSERT_EQ(vm.timeline.transitions.size(), 2u);
    // A reference into the vector, which a later paste may grow, so it is read only before the
    // next paste.
    const Transition& made = vm.timeline.transitions.back();
    EXPECT_EQ(made.a, vm.selection[0]);
    EXPECT_EQ(made.b, vm.selection[1]);
    EXPECT_EQ(made.type, kTransitionWipe);
    EXPECT_FLOAT_EQ(made.angle, 45);
    EXPECT_FLOAT_EQ(made.softness, 0.3f);
    // Before 0: each held at 0, so the second no longer fits its layer and
    // goes to the next free one; the requested layer of another kind is
    // passed by for the source layer.
    vm.pasteClips(-120, a1);
    // a would land at -120 and b at -120 + 20 = -100; each is raised to 0 by itself, so their
    // distance of 20 is lost.
    EXPECT_EQ(vm.timeline.findClip(vm.selection[0])->start, 0);
    EXPECT_EQ(vm.timeline.findClip(vm.selection[1])->start, 0);
    EXPECT_EQ(trackOf(vm.selection[0]), v1);
    EXPECT_EQ(trackOf(vm.selection[1]), v2);
    vm.pasteClips(0, -1);  // frame 0 is taken on both video layers: a new one, default name
    ASSERT_EQ(vm.timeline.tracks.size(), 4u);
    EXPECT_EQ(vm.timeline.tracks[3].name, "V3");
    EXPECT_EQ(trackOf(vm.selection[0]), 3);
    EXPECT_EQ(trackOf(vm.selection[1]), v1) << "20 ... 40 is free on the source layer";
    // Locked layers are never chosen.
    vm.timeline.tracks[v1].locked = true;
    vm.timeline.tracks[v2].locked = true;
    vm.timeline.tracks[3].locked = true;
    // Frame 1000 is empty on every layer, so only the locks can force a new one. A1 is unlocked
    // but of the wrong kind.
    vm.pasteClips(1000, v1);
    EXPECT_EQ(vm.timeline.tracks.size(), 5u);
    EXPECT_EQ(trackOf(vm.selection[0]), 4);
}

TEST_F(ClipCommands, PasteFromTwoLayersIgnoresTheRequestedLayer) {
    // Both cover 0 to 20, so a single layer could not take them together.
    const int a = add(v1, 0, 20), b = add(v2, 0, 20);
    vm.selection = {a, b};
    vm.copyClips(false);
    vm.pasteClips(100, v2);
    ASSERT_EQ(vm.selection.size(), 2u);
    EXPECT_EQ(trackOf(vm.selection[0]), v1);
    EXPECT_EQ(trackOf(vm.selection[1]), v2);
}

TEST_F(ClipCommands, DuplicateKeepsTheClipboard) {
    const int a = add(v1, 0, 20), b = add(v1, 20, 20);
    vm.selection = {a};
    vm.copyClips(false);
    vm.selection = {b};
    vm.duplicateClips();
    ASSERT_EQ(vm.selection.size(), 1u);
    // Directly behind b, which covers 20 to 40.
    EXPECT_EQ(vm.timeline.findClip(vm.selection[0])->start, 40);
    EXPECT_EQ(trackOf(vm.selection[0]), v1);
    // Still the clip copied earlier, not the duplicated one.
    ASSERT_EQ(vm.timelineWindow.clipClipboard.size(), 1u);
    EXPECT_EQ(vm.timelineWindow.clipClipboard[0].clip.id, a);
    EXPECT_EQ(undoSteps(), 1u);
    vm.selection.clear();
    // With nothing selected there is no edit, so no undo step is recorded.
    vm.duplicateClips();
    EXPECT_EQ(undoSteps(), 1u);
}

TEST_F(ClipCommands, DeleteClipsOrTheSelectedTransition) {
    const int a = add(v1, 0, 20), b = add(v1, 20, 20), c = add(v1, 50, 20);
    const int t = vm.timeline.addTransition(a, b, kTransitionDissolve, 6);
    // Neither a clip nor a transition is selected, so the existing transition stays and nothing is
    // recorded.
    vm.deleteSelection(false);
    EXPECT_EQ(undoSteps(), 0u);
    // With no clip selected, the delete goes to the selected transition and leaves the clips it
    // joined.
    vm.selectedTransition = t;
    vm.deleteSelection(false);
    EXPECT_TRUE(vm.timeline.transitions.empty());
    EXPECT_EQ(vm.selectedTransition, 0);
    EXPECT_EQ(vm.timeline.tracks[v1].clips.size(), 3u);
    vm.selection = {b};
    vm.deleteSelection(true);
    // c moves left by the length of b, 50 - 20 = 30. The 10 free frames that lay between b and c
    // remain.
    EXPECT_EQ(vm.timeline.findClip(c)->start, 30) << "ripple closes the gap";
    vm.selection = {a};
    vm.deleteSelection(false);
    // Without ripple the space of a stays empty and c does not move.
    EXPECT_EQ(vm.timeline.findClip(c)->start, 30);
    EXPECT_TRUE(vm.selection.empty());
    // One step each for the transition, b and a.
    EXPECT_EQ(undoSteps(), 3u);
}

TEST_F(ClipCommands, DetachAudio) {
    Clip video;
    video.name = "talk";
    video.path = "/videos/talk.mp4";
    video.length = 50;
    video.srcDuration = 10;
    video.hasAudio = true;
    video.srcIn = 1.5;
    video.fadeIn = 3;
    const int id = vm.timeline.addClip(v1, video, 20);
    // Set through the stored clip, as addClip was given a copy of the settings before this change.
    vm.timeline.findClip(id)->reverse = true;
    vm.detachAudio(id);
    EXPECT_EQ(vm.statusText, "Audio of ramped / reversed clips cannot be detached");
    EXPECT_EQ(undoSteps(), 0u);
    vm.timeline.findClip(id)->reverse = false;
    vm.timeline.addTrack("A2", kTrackAudio);  // index 0; A1 now 1, nearest the video layers
    vm.detachAudio(id);
    EXPECT_EQ(undoSteps(), 1u);
    ASSERT_EQ(vm.selection.size(), 1u);
    const Clip* sound = vm.timeline.findClip(vm.selection[0]);
    ASSERT_NE(sound, nullptr);
    // Compared by name, since adding A2 shifted the indexes.
    EXPECT_EQ(vm.timeline.tracks[static_cast<size_t>(trackOf(sound->id))].name, "A1");
    EXPECT_TRUE(sound->audio);
    EXPECT_EQ(sound->path, "/videos/talk.mp4");
    EXPECT_EQ(sound->start, 20);
    EXPECT_EQ(sound->length, 50);
    EXPECT_DOUBLE_EQ(sound->srcIn, 1.5);
    EXPECT_EQ(sound->fadeIn, 3);
    EXPECT_EQ(sound->color, 0xff4a7a3au);
    // The video clip stays in place but gives up its sound to the new clip.
    EXPECT_TRUE(vm.timeline.findClip(id)->muted);
    EXPECT_EQ(vm.statusText, "Audio detached to an audio layer (the video clip is muted)");
    // Locked audio layers: a new one is made.
    for (Track& t : vm.timeline.tracks)
        if (t.kind == kTrackAudio) t.locked = true;
    const size_t before = vm.timeline.tracks.size();
    // The clip is already muted by the first detach, and this does not stop a second one.
    vm.detachAudio(id);
    EXPECT_EQ(vm.timeline.tracks.size(), before + 1);
    // A clip without sound: nothing.
    const int silent = add(v2, 0, 10);
    vm.detachAudio(silent);
    // Only the two detaches that made a clip count; the refused calls left no step.
    EXPECT_EQ(undoSteps(), 2u);
}

TEST_F(ClipCommands, ANewProjectEmptiesTheClipboard) {
    const int a = add(v1, 0, 20);
    const int b = add(v1, 20, 20);
    // The clipboard keeps clips and transitions in separate lists, so the copy includes a
    // transition to have both filled.
    vm.timeline.addTransition(a, b, kTransitionDissolve, 6);
    vm.selection = {a, b};
    vm.copyClips(false);
    ASSERT_FALSE(vm.timelineWindow.clipClipboard.empty());
    vm.newProject();
    EXPECT_TRUE(vm.timelineWindow.clipClipboard.empty());
    EXPECT_TRUE(vm.timelineWindow.clipboardTransitions.empty());
}

}  // namespace

namespace {

// A composition under id whose layers show the given compositions.
void storeComposition(VideoMode& vm, int id, const std::vector<int>& shown) {
    Timeline t;
    const int track = t.addTrack("V1", kTrackVideo);
    int64_t at = 0;
    // Clips lie end to end on one layer: {5, 6} gives 0 to 10 and 10 to 20. An empty list leaves a
    // composition with an empty layer.
    for (const int comp : shown) {
        Clip c;
        c.length = 10;
        c.comp = comp;
        t.addClip(track, c, at);
        at += 10;
    }
    vm.compositions[id] = t;
}

TEST(CompositionContains, ChainsTreesCyclesAndTheDepthLimit) {
    test_support::ScopedDataHome home;
    VideoMode vm;
    // Composition 0 is open, so none of the ids stored below is the open one.
    vm.currentComp = 0;
    vm.timeline = Timeline{};
    // Chain 1 -> 2 -> 3; tree 4 -> {5, 6 -> 7}; cycle 8 -> 9 -> 8.
    storeComposition(vm, 1, {2});
    storeComposition(vm, 2, {3});
    storeComposition(vm, 3, {});
    storeComposition(vm, 4, {5, 6});
    storeComposition(vm, 5, {});
    storeComposition(vm, 6, {7});
    storeComposition(vm, 7, {});
    storeComposition(vm, 8, {9});
    storeComposition(vm, 9, {8});
    EXPECT_TRUE(vm.compositionContains(1, 3, 0));
    // Containment runs one way only.
    EXPECT_FALSE(vm.compositionContains(3, 1, 0));
    // Found through the second branch, 4 to 6 to 7, so the dead end at 5 must not stop the search.
    EXPECT_TRUE(vm.compositionContains(4, 7, 0));
    EXPECT_FALSE(vm.compositionContains(5, 7, 0));
    EXPECT_FALSE(vm.compositionContains(4, 1, 0));
    EXPECT_TRUE(vm.compositionContains(8, 100, 0)) << "a cycle runs into the depth limit";
    EXPECT_FALSE(vm.compositionContains(42, 1, 0)) << "no such composition";
    // A chain of 40: deeper than 32 counts as containing.
    for (int i = 100; i < 140; ++i) storeComposition(vm, i, {i + 1});
    storeComposition(vm, 140, {});
    // 5 is nowhere in the chain; the answer is true only because the search gives up at the limit.
    EXPECT_TRUE(vm.compositionContains(100, 5, 0));
    // Ten links, well within the limit, so this and the next check get exact answers.
    EXPECT_TRUE(vm.compositionContains(130, 140, 0));
    EXPECT_FALSE(vm.compositionContains(130, 5, 0));
}

TEST(CompositionPaste, LayersShowingTheOpenCompositionAreLeftOut) {
    test_support::ScopedDataHome home;
    VideoMode vm;
    vm.timeline = Timeline{};
    vm.history = TimelineHistory{};
    vm.currentComp = 0;
    const int track = vm.timeline.addTrack("V1", kTrackVideo);
    storeComposition(vm, 5, {});
    storeComposition(vm, 6, {5});
    Clip showsFive;
    showsFive.length = 10;
    showsFive.comp = 5;
    Clip plain;
    plain.length = 10;
    const int a = vm.timeline.addClip(track, showsFive, 0);
    const int b = vm.timeline.addClip(track, plain, 10);
    Clip showsSix = showsFive;
    showsSix.comp = 6;
    const int c = vm.timeline.addClip(track, showsSix, 20);
    vm.selection = {a, b, c};
    vm.copyClips(false);
    // Open composition 5: the layer showing 5 and the one showing 6 (which
    // shows 5) would make it show itself.
    vm.compositions[0] = vm.timeline;
    vm.timeline = vm.compositions[5];
    // The open composition lives in vm.timeline, so its stored entry goes, but only after it was
    // copied out above.
    vm.compositions.erase(5);
    vm.currentComp = 5;
    vm.pasteClips(100, -1);
    // Only the plain clip is left.
    EXPECT_EQ(vm.selection.size(), 1u);
    EXPECT_EQ(vm.statusText, "Pasted 1 clip at " + formatTimecode(100, vm.timeline.fps()) +
                                 " (2 composition layers left out: a composition cannot contain itself)");
    vm.selection = {};
    // The clipboard is in timeline order, so index 1 is the plain clip. What remains are the two
    // refused layers.
    vm.timelineWindow.clipClipboard.erase(vm.timelineWindow.clipClipboard.begin() + 1);
    vm.pasteClips(200, -1);
    EXPECT_EQ(vm.statusText, "A composition cannot contain itself");
    // The selection was cleared before the paste, so an empty one shows that no clip was made.
    EXPECT_TRUE(vm.selection.empty());
}

}  // namespace

namespace {

TEST(ParentPaste, AParentIsKeptOnlyWhereItExists) {
    test_support::ScopedDataHome home;
    VideoMode vm;
    vm.timeline = Timeline{};
    vm.history = TimelineHistory{};
    vm.currentComp = 0;
    const int track = vm.timeline.addTrack("V1", kTrackVideo);
    Clip c;
    c.length = 10;
    const int parent = vm.timeline.addClip(track, c, 0);
    const int child = vm.timeline.addClip(track, c, 10);
    const int orphan = vm.timeline.addClip(track, c, 20);
    const auto link = [&](int id, int to) {
        Clip* clip = vm.timeline.findClip(id);
        clip->parent = to;
        // A value other than 0, so a kept binding can be told from a cleared one.
        clip->parentBind.tx = 7;
    };
    link(child, parent);
    link(orphan, parent);

    // Same timeline: the copied parent stays while it exists.
    vm.selection = {orphan};
    vm.copyClips(false);
    vm.pasteClips(100, -1);
    EXPECT_EQ(vm.timeline.findClip(vm.selection[0])->parent, parent);
    vm.timeline.removeClip(parent, false);
    // The same clipboard as before: whether the parent exists is decided at the paste, not at the
    // copy.
    vm.pasteClips(200, -1);
    EXPECT_EQ(vm.timeline.findClip(vm.selection[0])->parent, 0);
    EXPECT_FLOAT_EQ(vm.timeline.findClip(vm.selection[0])->parentBind.tx, 0) << "the binding goes with it";

    // Another composition: a parent pasted along follows to its new id, any
    // other is dropped (ids there name unrelated clips).
    vm.timeline = Timeline{};
    const int t2 = vm.timeline.addTrack("V1", kTrackVideo);
    const int p2 = vm.timeline.addClip(t2, c, 0);
    const int c2 = vm.timeline.addClip(t2, c, 10);
    const int o2 = vm.timeline.addClip(t2, c, 20);
    vm.timeline.findClip(c2)->parent = p2;
    // No clip in this timeline has this id, so the link cannot be resolved within the pasted
    // batch.
    vm.timeline.findClip(o2)->parent = 999;
    vm.selection = {p2, c2, o2};
    vm.copyClips(false);
    vm.compositions[0] = vm.timeline;
    Timeline other;
    const int ot = other.addTrack("V1", kTrackVideo);
    for (int i = 0; i < 5; ++i) other.addClip(ot, c, i * 10);  // ids that clash with the copied ones
    vm.timeline = other;
    // Marks the open timeline as a different composition from the one copied in, so copied ids can
    // no longer be taken at face value.
    vm.currentComp = 3;
    vm.pasteClips(100, -1);
    ASSERT_EQ(vm.selection.size(), 3u);
    // The selection lists pasted clips in the order p2, c2, o2, so the child is at 1 and its
    // parent at 0.
    EXPECT_EQ(vm.timeline.findClip(vm.selection[1])->parent, vm.selection[0]);
    EXPECT_EQ(vm.timeline.findClip(vm.selection[2])->parent, 0);
}

// A parent pasted together with its child in the same timeline: the new
// child follows the new parent, whichever command made the pair, and the
// pair it was copied from keeps its own link.
TEST(ParentPaste, AParentPastedInTheSameBatchIsFollowedToItsNewId) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas below cannot capture and get the VideoMode as
        // an argument.
        void (*run)(VideoMode&);
        bool originalsStay;
    };
    const Case cases[] = {
        {"copy and paste",
         [](VideoMode& vm) {
             vm.copyClips(false);
             vm.pasteClips(100, -1);
         },
         true},
        {"duplicate", [](VideoMode& vm) { vm.duplicateClips(); }, true},
        {"cut and paste",
         [](VideoMode& vm) {
             // The originals are gone before the paste, so the child's link can only be resolved
             // through the parent pasted with it.
             vm.copyClips(true);
             vm.pasteClips(100, -1);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, so no clipboard, id or undo step carries over.
        test_support::ScopedDataHome home;
        VideoMode vm;
        vm.timeline = Timeline{};
        vm.history = TimelineHistory{};
        vm.currentComp = 0;
        const int track = vm.timeline.addTrack("V1", kTrackVideo);
        Clip clip;
        clip.length = 10;
        clip.name = "parent";
        const int parent = vm.timeline.addClip(track, clip, 0);
        clip.name = "child";
        const int child = vm.timeline.addClip(track, clip, 10);
        vm.timeline.findClip(child)->parent = parent;
        vm.timeline.findClip(child)->parentBind.tx = 7;

        vm.selection = {parent, child};
        c.run(vm);

        // Stops the whole test, later cases included, because the two indexes read next need both
        // clips.
        ASSERT_EQ(vm.selection.size(), 2u) << vm.statusText;
        const int newParent = vm.selection[0], newChild = vm.selection[1];
        ASSERT_NE(vm.timeline.findClip(newParent), nullptr);
        ASSERT_NE(vm.timeline.findClip(newChild), nullptr);
        EXPECT_EQ(vm.timeline.findClip(newParent)->name, "parent");
        EXPECT_EQ(vm.timeline.findClip(newChild)->name, "child");
        EXPECT_NE(newParent, parent);
        EXPECT_NE(newChild, child);
        EXPECT_EQ(vm.timeline.findClip(newChild)->parent, newParent) << "the new child follows the new parent";
        EXPECT_FLOAT_EQ(vm.timeline.findClip(newChild)->parentBind.tx, 7) << "with the binding it was copied with";
        // The original parent had no parent, and remapping the child must not give the new one
        // any.
        EXPECT_EQ(vm.timeline.findClip(newParent)->parent, 0);
        if (c.originalsStay) {
            ASSERT_NE(vm.timeline.findClip(child), nullptr);
            EXPECT_EQ(vm.timeline.findClip(child)->parent, parent) << "the copied pair keeps its link";
            EXPECT_FLOAT_EQ(vm.timeline.findClip(child)->parentBind.tx, 7);
            ASSERT_NE(vm.timeline.findClip(parent), nullptr);
            EXPECT_EQ(vm.timeline.findClip(parent)->parent, 0);
        } else {
            EXPECT_EQ(vm.timeline.findClip(child), nullptr);
            EXPECT_EQ(vm.timeline.findClip(parent), nullptr);
        }
    }
}

}  // namespace
