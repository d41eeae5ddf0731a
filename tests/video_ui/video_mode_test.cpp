// VideoMode's lifecycle: entering and leaving the mode, the resets on active
// and inactive editors, the playback clock, timeline undo and the graded-mark
// sweep.
#include <chrono>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"
#include "video_ui/video_mode.h"

namespace {

// Drives a VideoMode through its public fields and calls and checks the state that is left behind.
// Tests that need a timeline enter the mode first, because setActive(true) makes the tracks A1, V1
// and V2 that they index into. fillEditor builds on that and gives many fields other values, so
// that the reset and shutdown tests have something to clear. The clock tests never sleep: they
// move lastUpdateTime back on the steady clock and call update(). The same update() advances
// updateCount, which the last test steps to exact numbers.
int64_t steadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Names in track order, so one comparison checks both the number of tracks and their order.
std::vector<std::string> trackNames(const Timeline& t) {
    std::vector<std::string> names;
    for (const Track& track : t.tracks) names.push_back(track.name);
    return names;
}

// The fields not set here keep the defaults of Clip, so a test adds only what it is about.
Clip clipAt(int id, int64_t start, int64_t length) {
    Clip c;
    c.id = id;
    c.start = start;
    c.length = length;
    return c;
}

class VideoModeTest : public ::testing::Test {
protected:
    // Declared before vm because members are built in this order and destroyed in reverse: the
    // folder is there before the editor and outlives it.
    test_support::ScopedDataHome home;
    VideoMode vm;

    // Writes the file that setActive(true) reads, so it has an effect only when it is called
    // before the editor is entered.
    void writeSettings(const std::string& text) { test_support::writeTextFile(videoSettingsPath(), text); }

    // An editor in the middle of work: tracks with a clip, undo steps, a
    // selection, a stored composition, media information and a status.
    static void fillEditor(VideoMode& vm) {
        // Has to come first: a new editor has no tracks, and the next line writes into tracks[0].
        vm.setActive(true);
        vm.timeline.tracks[0].clips.push_back(clipAt(50, 0, 40));
        vm.pushUndo();
        vm.pushUndo();
        // Goes straight into the list, and after the two pushes, because pushUndo() empties the
        // redo states.
        vm.history.redoStates.push_back(vm.timeline);
        vm.selection = {50};
        vm.selectedTransition = 7;
        vm.gradeClipId = 50;
        vm.selectedTrackId = 1;
        vm.gradeMaster = true;
        vm.playhead = 12;
        vm.playback.playing = true;
        vm.playback.playSpeed = -2;
        vm.playback.playFraction = 0.5;
        vm.compositions[4] = Timeline();
        vm.compHistories[4] = TimelineHistory();
        vm.compPlayheads[4] = 9;
        vm.evaluatedComps[4] = Timeline();
        vm.nextCompId = 5;
        vm.openCompRequest = 4;
        vm.mediaInfo["/media/a.mov"] = MediaInfo();
        vm.decoders["a|P"] = DecoderEntry();
        vm.statusText = "Busy";
        // Stays last: pushUndo() sets this flag, so clearing it any earlier would be undone, and a
        // test could not tell whether its own call set it.
        vm.playback.previewDirty = false;
    }
};

// Looks at the editor before any setActive(), so there are no tracks yet and no settings file has
// been read.
TEST_F(VideoModeTest, ConstructionGivesTheDefaults) {
    EXPECT_FALSE(vm.active);
    EXPECT_TRUE(vm.timeline.tracks.empty());
    EXPECT_EQ(vm.playhead, 0);
    EXPECT_EQ(vm.playback.lastRenderedPlayhead, -1);
    EXPECT_FALSE(vm.playback.playing);
    EXPECT_EQ(vm.playback.playSpeed, 1);
    EXPECT_FALSE(vm.playback.loopPlayback);
    EXPECT_FALSE(vm.playback.playInOut);
    EXPECT_TRUE(vm.playback.previewDirty);
    EXPECT_EQ(vm.playback.previewDiv, 2);
    EXPECT_TRUE(vm.timelineWindow.magnet);
    EXPECT_EQ(vm.timelineWindow.gridFrames, 0);
    EXPECT_FLOAT_EQ(vm.timelineWindow.snapReachPx, 10);
    EXPECT_FLOAT_EQ(vm.timelineWindow.zoomPxPerFrame, 4);
    EXPECT_EQ(vm.inspectorState.inspectorTabRequest, -1);
    EXPECT_TRUE(vm.audioPreview);
    EXPECT_FALSE(vm.exportDialog.burnCaptions);
    EXPECT_FALSE(vm.exportDialog.writeSrtBeside);
    EXPECT_FALSE(vm.exportDialog.copySourceMetadata);
    EXPECT_EQ(vm.currentComp, 0);
    EXPECT_EQ(vm.nextCompId, 1);
    EXPECT_EQ(vm.openCompRequest, -1);
    EXPECT_STREQ(vm.exportDialog.ffmpegDirText, "");
    EXPECT_FALSE(vm.previewCompositor.ready);
}

TEST_F(VideoModeTest, HooksAreKeptInTheirOrder) {
    int rendered = 0, prepared = 0, ran = 0;
    // The three hooks differ in signature, and each one here leaves its own trace: a count, a slot
    // number and a count plus the task it ran.
    vm.setHooks([&](unsigned, int, int, int64_t, bool, unsigned target) { ++rendered; return target; },
                [&](const GradeState&, int slot) { prepared = slot; },
                [&](std::function<void()> task) { ++ran; task(); });
    // The hook returns its last argument, so 9 coming back shows that the arguments and the result
    // pass through the stored function.
    EXPECT_EQ(vm.gradeRenderer(1, 2, 2, 0, true, 9), 9u);
    vm.gradePreparer(GradeState(), 14);
    bool called = false;
    vm.dialogRunner([&] { called = true; });
    EXPECT_EQ(rendered, 1);
    EXPECT_EQ(prepared, 14);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(called);
}

TEST_F(VideoModeTest, EnteringReadsTheSettingsOnceAndMakesTheDefaultTracks) {
    writeSettings(R"({"grid": 5})");
    // A new editor starts with this flag set, so it is cleared here to see that entering sets it.
    vm.playback.previewDirty = false;
    vm.setActive(true);
    EXPECT_TRUE(vm.active);
    EXPECT_TRUE(vm.playback.previewDirty);
    EXPECT_EQ(vm.timelineWindow.gridFrames, 5);
    // The audio track comes first, so tracks[0] is A1 and tracks[1] is V1. fillEditor and the
    // sweep test index by this order.
    EXPECT_EQ(trackNames(vm.timeline), (std::vector<std::string>{"A1", "V1", "V2"}));
    EXPECT_EQ(vm.timeline.tracks[0].kind, kTrackAudio);
    EXPECT_EQ(vm.timeline.width, 1920);
    EXPECT_EQ(vm.timeline.height, 1080);
    EXPECT_EQ(vm.timeline.frameRate.num, 25);
    EXPECT_EQ(vm.timeline.name, "Timeline 1");

    // Entering an active editor again reads nothing and keeps the timeline.
    writeSettings(R"({"grid": 9})");
    // A name that no default has: if entering made the default timeline again, it would turn back
    // into "Timeline 1".
    vm.timeline.name = "Mine";
    vm.setActive(true);
    EXPECT_EQ(vm.timelineWindow.gridFrames, 5);
    EXPECT_EQ(vm.timeline.name, "Mine");

    // Leaving stops nothing else; entering again reads the settings and keeps the tracks.
    vm.playback.playing = true;
    vm.playback.previewDirty = false;
    vm.setActive(false);
    EXPECT_FALSE(vm.active);
    EXPECT_TRUE(vm.playback.previewDirty);
    EXPECT_TRUE(vm.playback.playing);
    EXPECT_EQ(vm.timeline.name, "Mine");
    vm.setActive(true);
    // The 9 was already in the file during the second setActive(true) and was ignored, because the
    // editor was active then. It is read now because the mode was left in between.
    EXPECT_EQ(vm.timelineWindow.gridFrames, 9);
    EXPECT_EQ(vm.timeline.name, "Mine");
    EXPECT_EQ(vm.timeline.tracks.size(), 3u);
}

TEST_F(VideoModeTest, ResetsClearWhatTheyOwnAndKeepTheRest) {
    struct Case {
        const char* name;
        bool activeBefore;
        std::function<void(VideoMode&)> reset;
        bool activeAfter;
        size_t tracksAfter;
        bool clearsMediaAndStatus;
    };
    // newProject() and closeTimeline() end inactive and without tracks however they start.
    // newDefaultTimeline() keeps the mode as it was and leaves the three default tracks. Only
    // newProject() also clears the media information and the status text.
    const Case cases[] = {
        {"new project, active", true, [](VideoMode& v) { v.newProject(); }, false, 0, true},
        {"new project, inactive", false, [](VideoMode& v) { v.newProject(); }, false, 0, true},
        {"close timeline, active", true, [](VideoMode& v) { v.closeTimeline(); }, false, 0, false},
        {"close timeline, inactive", false, [](VideoMode& v) { v.closeTimeline(); }, false, 0, false},
        {"new default timeline, active", true, [](VideoMode& v) { v.newDefaultTimeline(); }, true, 3, false},
        {"new default timeline, inactive", false, [](VideoMode& v) { v.newDefaultTimeline(); }, false, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new editor for each case, so that what one reset cleared cannot make the next case
        // pass.
        auto editor = std::make_unique<VideoMode>();
        VideoMode& v = *editor;
        fillEditor(v);
        // Leaving the mode keeps the work, so the inactive cases have as much to clear as the
        // active ones.
        if (!c.activeBefore) v.setActive(false);
        // Set after filling and before the reset. A new editor has previewDiv 2, so the 3 below
        // would be lost if a reset restored defaults.
        v.guides.gridDiv = 12;
        v.playback.previewDiv = 3;
        c.reset(v);
        EXPECT_EQ(v.active, c.activeAfter);
        EXPECT_EQ(v.timeline.tracks.size(), c.tracksAfter);
        for (const Track& track : v.timeline.tracks) EXPECT_TRUE(track.clips.empty());
        EXPECT_TRUE(v.history.undoStates.empty());
        EXPECT_TRUE(v.history.redoStates.empty());
        EXPECT_TRUE(v.selection.empty());
        EXPECT_EQ(v.gradeClipId, 0);
        EXPECT_EQ(v.selectedTrackId, 0);
        EXPECT_FALSE(v.playback.playing);
        EXPECT_EQ(v.playback.playSpeed, 1);
        EXPECT_EQ(v.playback.playFraction, 0);
        EXPECT_TRUE(v.compositions.empty());
        EXPECT_TRUE(v.compHistories.empty());
        EXPECT_TRUE(v.compPlayheads.empty());
        EXPECT_TRUE(v.evaluatedComps.empty());
        EXPECT_EQ(v.nextCompId, 1);
        EXPECT_EQ(v.openCompRequest, -1);
        EXPECT_EQ(v.mediaInfo.empty(), c.clearsMediaAndStatus);
        EXPECT_EQ(v.statusText.empty(), c.clearsMediaAndStatus);
        // The new default timeline keeps the decoders; the others let them go.
        EXPECT_EQ(v.decoders.empty(), std::string(c.name).rfind("new default timeline", 0) != 0);
        // Settings are never reset.
        EXPECT_EQ(v.guides.gridDiv, 12);
        EXPECT_EQ(v.playback.previewDiv, 3);
    }
}

// Adds the fields that the table above does not check. fillEditor leaves them at 12, 7, true and
// false, so each one has to change.
TEST_F(VideoModeTest, NewDefaultTimelineRewindsAndClearsTheSelection) {
    fillEditor(vm);
    vm.newDefaultTimeline();
    EXPECT_EQ(vm.playhead, 0);
    EXPECT_EQ(vm.selectedTransition, 0);
    EXPECT_FALSE(vm.gradeMaster);
    EXPECT_TRUE(vm.playback.previewDirty);
    EXPECT_EQ(trackNames(vm.timeline), (std::vector<std::string>{"A1", "V1", "V2"}));
}

TEST_F(VideoModeTest, ShutdownLetsTheDecodersAndCompositorsGo) {
    fillEditor(vm);
    // Set by hand, because a new editor starts with false and the check below would then prove
    // nothing.
    vm.previewCompositor.ready = true;
    vm.shutdown();
    EXPECT_TRUE(vm.decoders.empty());
    EXPECT_FALSE(vm.previewCompositor.ready);
    EXPECT_FALSE(vm.exportCompositor.ready);
}

// ---- the playback clock ----

struct ClockCase {
    const char* name;
    int speed;
    bool loop;
    int64_t from;
    // How far lastUpdateTime is moved back. The clock counts at most 0.25 s of it.
    double stallSeconds;
    int64_t expectedPlayhead;
    bool stillPlaying;
};

TEST_F(VideoModeTest, PlaybackClockCapsStallsWrapsAndStopsAtTheEnds) {
    // At 25 frames per second 0.25 s is 6.25 frames, of which 6 are stepped. From 96 that reaches
    // 102: without looping it stops on 99, with looping it becomes 102 - 100 = 2. Backwards from 3
    // it reaches -3, which gives 0 or 97. Speed -4 for 0.1 s is 10 frames, from 60 to 50.
    const ClockCase cases[] = {
        {"a two-second stall plays 0.25 s", 1, false, 0, 2.0, 6, true},
        {"twice as fast", 2, false, 0, 0.1, 5, true},
        {"forward past the end stops on the last frame", 1, false, 96, 0.25, 99, false},
        {"forward past the end loops to the start", 1, true, 96, 0.25, 2, true},
        {"backwards before the start stops at the start", -1, false, 3, 0.25, 0, false},
        {"backwards before the start loops to the end", -1, true, 3, 0.25, 97, true},
        {"fast backwards", -4, false, 60, 0.1, 50, true},
    };
    for (const ClockCase& c : cases) {
        SCOPED_TRACE(c.name);
        vm.setActive(true);
        vm.timeline.length = 100;  // frames 0 to 99
        vm.timeline.frameRate = {25, 1};
        vm.playback.loopPlayback = c.loop;
        vm.playhead = c.from;
        vm.playback.playing = true;
        vm.playback.playSpeed = c.speed;
        vm.playback.playFraction = 0;
        // Has to be the same steady clock that update() compares with. It is set last, so that
        // little real time is added to the stall.
        vm.playback.lastUpdateTime = steadyNowNs() - static_cast<int64_t>(c.stallSeconds * 1e9);
        vm.update();
        EXPECT_EQ(vm.playhead, c.expectedPlayhead);
        EXPECT_EQ(vm.playback.playing, c.stillPlaying);
        if (!c.stillPlaying) {
            // Stopping at an end also puts the speed back to 1, even after playing backwards.
            EXPECT_EQ(vm.playback.playSpeed, 1);
            EXPECT_EQ(vm.playback.playFraction, 0);
        }
    }
}

TEST_F(VideoModeTest, ClockKeepsTheFractionAndRunsOnlyWhileActiveAndPlaying) {
    vm.setActive(true);
    vm.timeline.length = 100;
    vm.playback.playing = true;
    vm.playback.lastUpdateTime = steadyNowNs() - 2'000'000'000;
    vm.update();
    EXPECT_EQ(vm.playhead, 6);
    // The 2 s are capped to 6.25 frames: 6 move the playhead and the remaining 0.25 waits for the
    // next update.
    EXPECT_NEAR(vm.playback.playFraction, 0.25, 1e-3);

    // A rate with a zero denominator plays at 25 frames per second.
    vm.timeline.frameRate = {30, 0};
    vm.playback.playFraction = 0;
    vm.playback.lastUpdateTime = steadyNowNs() - 2'000'000'000;
    vm.update();
    // 6 + 6.25 gives 12. At 30 frames per second the step would be 7.5 and the playhead would be
    // at 13.
    EXPECT_EQ(vm.playhead, 12);

    vm.playback.playing = false;
    vm.playback.lastUpdateTime = steadyNowNs() - 2'000'000'000;
    vm.update();
    EXPECT_EQ(vm.playhead, 12);

    // The update clock runs while the mode is off; nothing else does.
    vm.playback.playing = true;
    vm.setActive(false);
    const uint64_t count = vm.updateCount;
    vm.playback.lastUpdateTime = steadyNowNs() - 2'000'000'000;
    vm.update();
    EXPECT_EQ(vm.updateCount, count + 1);
    // The time was set 2 s back, so a value less than 1 s old shows that update() refreshed it.
    // Otherwise the time spent outside the mode would count as a stall on return.
    EXPECT_GT(vm.playback.lastUpdateTime, steadyNowNs() - 1'000'000'000);
    EXPECT_EQ(vm.playhead, 12);
}

// ---- undo ----

TEST_F(VideoModeTest, UndoAndRedoStepTheTimelineWithTheirTexts) {
    vm.setActive(true);
    vm.statusText = "Before";
    // With nothing to step to, both calls return false and leave the status text alone.
    EXPECT_FALSE(vm.undo());
    EXPECT_FALSE(vm.redo());
    EXPECT_EQ(vm.statusText, "Before");

    vm.playback.previewDirty = false;
    // The state is stored before the edit, so undo brings back the name from this moment.
    vm.pushUndo();
    EXPECT_TRUE(vm.playback.previewDirty);
    vm.timeline.name = "Edited";
    vm.playback.previewDirty = false;
    EXPECT_TRUE(vm.undo());
    EXPECT_EQ(vm.timeline.name, "Timeline 1");
    EXPECT_EQ(vm.statusText, "Undo (timeline)");
    EXPECT_TRUE(vm.playback.previewDirty);
    EXPECT_TRUE(vm.redo());
    EXPECT_EQ(vm.timeline.name, "Edited");
    EXPECT_EQ(vm.statusText, "Redo (timeline)");
    EXPECT_FALSE(vm.redo());

    // At most 100 steps are kept, and a new edit clears redo.
    for (int i = 0; i < 105; ++i) {
        vm.timeline.name = "Step " + std::to_string(i);
        vm.pushUndo();
    }
    EXPECT_EQ(vm.history.undoStates.size(), 100u);
    // The last 100 of the 105 pushes are "Step 5" to "Step 104"; the oldest are dropped from the
    // front.
    EXPECT_EQ(vm.history.undoStates.front().name, "Step 5");
    // Fills the redo list, so that the push after it has something to clear.
    vm.undo();
    vm.pushUndo();
    EXPECT_TRUE(vm.history.redoStates.empty());
}

// ---- the graded-mark sweep ----

TEST_F(VideoModeTest, GradedMarkSweepClearsOnlyPlainGradedClipsEveryNinetyUpdates) {
    vm.setActive(true);
    Track& v1 = vm.timeline.tracks[1];
    auto graded = [](int id, int64_t start) {
        Clip c = clipAt(id, start, 10);
        c.graded = true;
        return c;
    };
    // Clip 1 is the only one with nothing but the mark. The others each have one reason to keep
    // it: 2 a grade with an effect, 3 the adjustment flag, 4 being the clip open for grading, 5 a
    // stash entry.
    v1.clips = {graded(1, 0), graded(2, 10), graded(3, 20), graded(4, 30), graded(5, 40)};
    v1.clips[1].grade.write().gamma = 1.4f;  // has an effect
    v1.clips[2].adjustment = true;
    v1.clips[4].fxStash[0] = nlohmann::json::object();
    vm.gradeClipId = 4;

    while (vm.updateCount < 44) vm.update();
    for (const Clip& c : v1.clips) EXPECT_TRUE(c.graded) << c.id;
    vm.update();  // the 45th
    EXPECT_FALSE(v1.clips[0].graded);
    for (int i = 1; i < 5; ++i) EXPECT_TRUE(v1.clips[i].graded) << v1.clips[i].id;

    // Inactive editors are not swept.
    v1.clips[1].grade.write().gamma = 1.0f;
    // Clip 2 has just lost its only reason to keep the mark, so a sweep would now clear it. Update
    // 135 is 90 after the one at 45, and updateCount goes on while the mode is off.
    vm.setActive(false);
    while (vm.updateCount < 135) vm.update();
    EXPECT_TRUE(v1.clips[1].graded);
}

}  // namespace
