// The video part of the project file: what it writes, what reading it back
// restores (main timeline, playhead, compositions), which media it probes, the
// refusals that leave the editor as it was, and the change signature.
#include <climits>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/temp_folder.h"
#include "tests/video_ui/import_fixtures.h"
#include "timeline/timeline_json.h"
#include "video_ui/video_mode.h"

namespace {

using nlohmann::json;

// Names a file by path only; most tests point it below /nowhere, since building a timeline and
// writing its JSON does not need the file. The start is given here and again to addClip.
Clip mediaClip(const std::string& path, int64_t start, int64_t length) {
    Clip c;
    c.path = path;
    c.name = "clip";
    c.length = length;
    c.start = start;
    return c;
}

// Members are built top to bottom and destroyed in reverse, so vm is created after the scoped data
// home and the media folder and is gone before either of them.
class ProjectPart : public ::testing::Test {
protected:
    test_support::ScopedDataHome home;
    test_support::TempFolder media;
    VideoMode vm;

    // Takes the queue's mutex for the count, so it must not be called by a test that already holds
    // importMutex.
    size_t queued() {
        std::lock_guard<std::mutex> lock(vm.importQueue.importMutex);
        return vm.importQueue.importJobs.size();
    }
    // The caller stores the result in vm.compositions under the same number as compId; the two
    // have to agree.
    static Timeline composition(int id, const std::string& name) {
        Timeline t;
        t.compId = id;
        t.name = name;
        t.addTrack("V1", kTrackVideo);
        return t;
    }
};

TEST_F(ProjectPart, RoundTripOfTheMainTimelinePlayheadAndCompositions) {
    vm.setActive(true);
    vm.timeline.name = "Main";
    vm.timeline.addClip(1, mediaClip("/nowhere/a.mp4", 10, 40), 10);
    vm.playhead = 33;
    vm.compositions[2] = composition(2, "Two");
    vm.compositions[5] = composition(5, "Five");
    // One above the highest id in use, 5, which is also what loading works out from the ids, so
    // the reloaded value can be compared.
    vm.nextCompId = 6;
    const std::string text = vm.projectJson();
    const json doc = json::parse(text);
    EXPECT_EQ(doc["playhead"], 33);
    EXPECT_EQ(doc["name"], "Main");
    ASSERT_EQ(doc["compositions"].size(), 2u);
    EXPECT_EQ(doc["compositions"][0]["compId"], 2);
    EXPECT_EQ(text.find('\n'), std::string::npos);  // compact

    VideoMode other;
    std::string error;
    ASSERT_TRUE(other.loadProject(text, error)) << error;
    // setActive was never called on this editor: loading a project switches it on.
    EXPECT_TRUE(other.active);
    EXPECT_EQ(other.timeline.name, "Main");
    EXPECT_EQ(other.timeline.compId, 0);
    EXPECT_EQ(other.playhead, 33);
    EXPECT_EQ(other.compositions.size(), 2u);
    EXPECT_EQ(other.compositions.at(5).name, "Five");
    EXPECT_EQ(other.nextCompId, 6);
    // Writing the loaded state again must give the same text, so a member lost or altered on the
    // way in shows up even without a check of its own.
    EXPECT_EQ(other.projectJson(), text);
    EXPECT_EQ(other.contentSignature(), vm.contentSignature());
    // The clip's media is unknown, so loading queued a probe for it; it is cancelled before this
    // editor goes out of scope.
    other.cancelImports();

    // No compositions: no key, and the next id stays 1.
    VideoMode plain;
    plain.setActive(true);
    EXPECT_FALSE(json::parse(plain.projectJson()).contains("compositions"));
    VideoMode back;
    ASSERT_TRUE(back.loadProject(plain.projectJson(), error));
    EXPECT_EQ(back.nextCompId, 1);
    EXPECT_TRUE(back.compositions.empty());
}

TEST_F(ProjectPart, WithACompositionOpenTheMainTimelineComesFromItsStoredCopy) {
    vm.setActive(true);
    vm.timeline.name = "Main";
    vm.playhead = 12;
    vm.compositions[3] = composition(3, "Three");
    vm.compositions[7] = composition(7, "Seven");
    // From here vm.timeline is composition 3, and the main timeline with its playhead at 12 is set
    // aside. The 99 below therefore belongs to the composition and must not reach the file as the
    // main playhead.
    vm.openComposition(3);
    vm.playhead = 99;
    const json doc = json::parse(vm.projectJson());
    EXPECT_EQ(doc["name"], "Main");
    EXPECT_EQ(doc["compId"], 0);
    EXPECT_EQ(doc["playhead"], 12);
    ASSERT_EQ(doc["compositions"].size(), 2u);
    EXPECT_EQ(doc["compositions"][0]["compId"], 7);
    EXPECT_EQ(doc["compositions"][1]["compId"], 3);  // the open one last

    VideoMode other;
    std::string error;
    ASSERT_TRUE(other.loadProject(vm.projectJson(), error)) << error;
    // Which composition was open is not restored: the project opens on the main timeline, and
    // composition 3 is back among the others.
    EXPECT_EQ(other.currentComp, 0);
    EXPECT_EQ(other.timeline.name, "Main");
    EXPECT_EQ(other.playhead, 12);
    EXPECT_EQ(other.compositions.at(3).name, "Three");
    // Counted from the highest id read, 7, although vm.nextCompId was never set in this test.
    EXPECT_EQ(other.nextCompId, 8);
}

TEST_F(ProjectPart, CompositionsWithoutAUsableIdOrBrokenAreDropped) {
    Timeline main;
    main.addTrack("V1", kTrackVideo);
    json doc = timelineToJson(main);
    doc["compositions"] = json::array();
    // The id goes straight into the JSON, not through Timeline::compId, so values beyond int reach
    // the reader as they are.
    const auto comp = [](int64_t id, const char* name) {
        Timeline t;
        t.name = name;
        json j = timelineToJson(t);
        j["compId"] = id;
        return j;
    };
    doc["compositions"].push_back(comp(0, "zero"));
    doc["compositions"].push_back(comp(-4, "negative"));
    json missing = comp(9, "missing");
    missing.erase("compId");
    doc["compositions"].push_back(missing);
    // Taking INT_MAX would leave no int for the next id; INT_MAX - 1 below is the largest that
    // still does.
    doc["compositions"].push_back(comp(INT_MAX, "largest"));
    // Cut to 32 bits this would be 0, so the range has to be checked on the wide value.
    doc["compositions"].push_back(comp(int64_t{1} << 40, "beyond"));
    // The id is good but the tracks are text: only this composition is lost, and the load as a
    // whole still succeeds.
    json broken = comp(4, "broken");
    broken["tracks"] = "not a list";
    doc["compositions"].push_back(broken);
    doc["compositions"].push_back(comp(INT_MAX - 1, "kept"));
    doc["compositions"].push_back(comp(2, "first two"));
    // Same id as the one before: the later entry replaces the earlier.
    doc["compositions"].push_back(comp(2, "second two"));
    std::string error;
    ASSERT_TRUE(vm.loadProject(doc.dump(), error)) << error;
    ASSERT_EQ(vm.compositions.size(), 2u);
    EXPECT_EQ(vm.compositions.at(2).name, "second two");
    EXPECT_EQ(vm.compositions.at(INT_MAX - 1).name, "kept");
    EXPECT_EQ(vm.nextCompId, INT_MAX);
}

TEST_F(ProjectPart, RefusedTextLeavesTheEditorUnchanged) {
    vm.setActive(true);
    vm.timeline.name = "Keep me";
    vm.timeline.addClip(1, mediaClip("/nowhere/a.mp4", 0, 10), 0);
    // Leaves one undo state, so a refused load that cleared the history or added to it would be
    // noticed.
    vm.pushUndo();
    vm.compositions[4] = composition(4, "Four");
    vm.playhead = 7;
    const std::string before = vm.projectJson();
    struct Case {
        const char* what;
        std::string text;
    };
    // The first text does not parse, the second parses but has numbers where clips belong, and the
    // third has text for the playhead. Each has to be found out before any part of the editor is
    // replaced.
    const Case cases[] = {
        {"not JSON", "{ nope"},
        {"main timeline refused", R"({"fps":25,"tracks":[{"clips":[1,2]}]})"},
        {"playhead of the wrong kind", R"({"playhead":"late"})"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(vm.loadProject(c.text, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_EQ(vm.projectJson(), before) << c.what;
        EXPECT_EQ(vm.history.undoStates.size(), 1u) << c.what;
    }
}

TEST_F(ProjectPart, KnownMediaQueueNoProbeUnknownOnesQueueProbeOnlyJobsThatFailQuietly) {
    const std::string known = import_test::makeVideo(media.path(), "known.mkv", 64, 48);
    const std::string unknown = import_test::makeVideo(media.path(), "unknown.mkv", 64, 48);
    const std::string gone = (media.path() / "gone.mkv").string();
    // Probing now records the file as known media, which is what lets the load below skip it.
    ASSERT_NE(vm.probeNow(known), nullptr);

    Timeline main;
    main.addTrack("V1", kTrackVideo);
    main.addClip(0, mediaClip(known, 0, 25), 0);
    Timeline comp = composition(2, "C");
    comp.addClip(0, mediaClip(known, 0, 25), 0);
    json doc = timelineToJson(main);
    doc["compositions"] = json::array({timelineToJson(comp)});
    std::string error;
    ASSERT_TRUE(vm.loadProject(doc.dump(), error)) << error;
    // The known file is used by the main timeline and by the composition, and neither use queues a
    // job.
    EXPECT_EQ(queued(), 0u);
    vm.consumeImports();
    EXPECT_FALSE(vm.importQueue.firstFramesPending);  // no progress window either

    // Two clips share the unknown file and the composition adds a missing one, so two jobs are
    // expected for three new clips.
    main.addClip(0, mediaClip(unknown, 30, 25), 30);
    main.addClip(0, mediaClip(unknown, 60, 25), 60);
    comp.addClip(0, mediaClip(gone, 30, 25), 30);
    doc = timelineToJson(main);
    doc["compositions"] = json::array({timelineToJson(comp)});
    ASSERT_TRUE(vm.loadProject(doc.dump(), error)) << error;
    {
        // The lock ends with this block; held any longer, it would block the import run below,
        // which needs the queue.
        std::lock_guard<std::mutex> lock(vm.importQueue.importMutex);
        ASSERT_EQ(vm.importQueue.importJobs.size(), 2u);  // one job per unknown file
        for (const ImportJob& job : vm.importQueue.importJobs) EXPECT_TRUE(job.probeOnly);
    }
    // Emptied first, so text found afterwards can only come from the probes, one of which fails.
    vm.statusText.clear();
    ASSERT_TRUE(import_test::runImports(vm));
    EXPECT_TRUE(vm.statusText.empty());
    EXPECT_TRUE(vm.mediaInfo.at(unknown).ok);
    EXPECT_FALSE(vm.mediaInfo.at(gone).ok);
    EXPECT_EQ(vm.timeline.tracks[0].clips.size(), 3u);  // probing adds no clip
}

TEST_F(ProjectPart, TheSignatureIgnoresThePlayheadAndFollowsEveryClipEdit) {
    vm.setActive(true);
    const int32_t id = vm.timeline.addClip(1, mediaClip("/nowhere/a.mp4", 0, 10), 0);
    const std::string first = vm.contentSignature();
    EXPECT_FALSE(json::parse(first).contains("playhead"));
    vm.playhead = 250;
    EXPECT_EQ(vm.contentSignature(), first);
    // Each edit changes one member, so a member left out of the signature fails on its own.
    const auto edits = std::vector<std::function<void(Clip&)>>{
        [](Clip& c) { c.start += 1; },   [](Clip& c) { c.length += 1; }, [](Clip& c) { c.muted = true; },
        [](Clip& c) { c.name = "x"; },   [](Clip& c) { c.speed = 2; },   [](Clip& c) { c.color = 1; },
    };
    for (const auto& edit : edits) {
        Timeline saved = vm.timeline;
        // The clip is looked up anew on each pass, because assigning the saved timeline back can
        // leave an older pointer dangling.
        edit(*vm.timeline.findClip(id));
        EXPECT_NE(vm.contentSignature(), first);
        vm.timeline = saved;
        // Undoing the edit brings the old signature back: it follows the content and does not
        // count changes.
        EXPECT_EQ(vm.contentSignature(), first);
    }
}

}  // namespace
