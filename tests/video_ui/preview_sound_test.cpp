// The preview sound: the audible rules, the scheduling window and gains as
// tables over real timelines, the walk into nested compositions, and
// VideoMode feeding the real sound engine on SDL's "disk" audio driver with
// sound made by ffmpeg.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <thread>

#include "tests/media/media_fixtures.h"
#include "tests/support/temp_folder.h"
#include "video_ui/preview/preview_sound.h"
#include "video_ui/video_mode.h"

namespace {

// The clip claims 60 s of source, so lengths used here stay inside it. Its name is its path until
// a test sets another. The audio flag is left alone: a caller that puts the clip on an audio layer
// sets it.
Clip soundClip(const std::string& path, int64_t length) {
    Clip clip;
    clip.path = path;
    clip.name = path;
    clip.hasAudio = true;
    clip.length = length;
    clip.srcDuration = 60;
    return clip;
}

// Every path has a source held in memory.
struct Sources {
    // One source per path for the life of the struct, so two lookups of the same path share one
    // object.
    std::map<std::string, std::shared_ptr<AudioSource>> held;
    std::shared_ptr<AudioSource> get(const std::string& path) {
        // operator[] inserts a null pointer for a new path; the reference then lets the block
        // below fill that same map slot.
        auto& s = held[path];
        if (!s) {
            s = std::make_shared<AudioSource>();
            s->path = path;
            // A path containing "long" stands for sound that is not held in memory.
            // "/media/long.wav" gets inMemory false, "/media/a.wav" gets true. No file is read.
            s->inMemory = path.find("long") == std::string::npos;
        }
        return s;
    }
    // The schedule builder takes two lookups: one by clip for the timeline's own clips, one by
    // path for nested items, which have no clip. Both end in get(), except that a clip without a
    // path gets a null source.
    PreviewSchedule build(const Timeline& t, int64_t playhead, const std::vector<NestedAudioItem>& nested = {}) {
        return buildPreviewSchedule(
            t, playhead, nested, [this](const Clip& c) { return c.path.empty() ? nullptr : get(c.path); },
            [this](const std::string& p) { return get(p); });
    }
};

// Keeps the order of the entries, so comparing the result with a list checks the order as well as
// the content.
std::vector<int> ids(const PreviewSchedule& s) {
    std::vector<int> out;
    for (const auto& e : s.entries) out.push_back(e.clipId);
    return out;
}

}  // namespace

// Each case puts one clip alone on one layer with the playhead at frame 10, inside the clip's
// frames 0 to 50. The scheduling window therefore never decides the result, only the layer's and
// the clip's own state.
TEST(PreviewSound, LayersAndClipsAreHeardByTheRules) {
    struct Case {
        const char* what;
        int kind;
        bool visible, layerMute;
        std::function<void(Clip&)> change;
        bool heard;
    } cases[] = {
        {"video layer", kTrackVideo, true, false, nullptr, true},
        {"hidden video layer", kTrackVideo, false, false, nullptr, false},
        {"hidden audio layer", kTrackAudio, false, false, nullptr, true},
        {"muted audio layer", kTrackAudio, true, true, nullptr, false},
        {"caption layer", kTrackCaptions, true, false, nullptr, false},
        {"no sound", kTrackAudio, true, false, [](Clip& c) { c.hasAudio = false; }, false},
        {"muted clip", kTrackAudio, true, false, [](Clip& c) { c.muted = true; }, false},
        {"still", kTrackVideo, true, false, [](Clip& c) { c.still = true; }, false},
        {"adjustment", kTrackVideo, true, false, [](Clip& c) { c.adjustment = true; }, false},
        {"ramped", kTrackVideo, true, false, [](Clip& c) { c.ramp = true; }, false},
        {"reversed", kTrackVideo, true, false, [](Clip& c) { c.reverse = true; }, false},
        {"no file", kTrackVideo, true, false, [](Clip& c) { c.path.clear(); }, false},
    };
    for (const Case& c : cases) {
        Timeline t;
        const int layer = t.addTrack("L", c.kind);
        t.tracks[size_t(layer)].visible = c.visible;
        t.tracks[size_t(layer)].mute = c.layerMute;
        Clip clip = soundClip("/media/a.wav", 50);
        clip.audio = c.kind == kTrackAudio;
        clip.caption = c.kind == kTrackCaptions;
        // Runs after the flags derived from the layer kind, so a case can override whatever was
        // set before it.
        if (c.change) c.change(clip);
        const int id = t.addClip(layer, clip, 0);
        // A clip that was refused would also give an empty schedule. The check makes sure that
        // silence comes from the rules.
        ASSERT_GT(id, 0) << c.what;
        Sources sources;
        EXPECT_EQ(ids(sources.build(t, 10)), c.heard ? std::vector<int>{id} : std::vector<int>{}) << c.what;
    }
}

// Both ends of the window are inclusive. A clip of 900 + 75 ends at 975, exactly 25 frames behind
// 1000, and is kept; one starting at 1501 is 501 frames ahead and is dropped.
TEST(PreviewSound, OnlyClipsFromOneSecondBehindToTwentySecondsAheadAreScheduled) {
    // 25 fps: 25 frames behind, 500 ahead of the playhead at 1000.
    struct Case {
        int64_t start, length;
        bool scheduled;
    } cases[] = {
        {900, 75, true},    // ends 25 frames before the playhead
        {900, 74, false},   // ends 26 frames before
        {1500, 10, true},   // starts 500 frames ahead
        {1501, 10, false},  // 501 ahead
        {990, 20, true},
    };
    for (const Case& c : cases) {
        Timeline t;
        const int layer = t.addTrack("A1", kTrackAudio);
        Clip clip = soundClip("/media/a.wav", c.length);
        clip.audio = true;
        const int id = t.addClip(layer, clip, c.start);
        Sources sources;
        EXPECT_EQ(ids(sources.build(t, 1000)).size(), c.scheduled ? 1u : 0u) << c.start << "+" << c.length;
        (void)id;
    }
}

// Entries are in seconds of the timeline, whatever the playhead: at 50 fps clip a covers frames
// 100 to 200, so 2.0 to 4.0 s, and its fades of 10 and 25 frames become 0.2 and 0.5 s. Only the
// gain follows the playhead.
TEST(PreviewSound, EntriesTakeTheVolumeAtThePlayheadTheLayerGainAndFades) {
    Timeline t;
    t.frameRate = {50, 1};
    t.addTrack("A1", kTrackAudio);
    t.addTrack("V1", kTrackVideo);
    // Looked up by kind once both layers exist, so the test does not depend on where addTrack
    // places a layer.
    const int audio = t.trackOfKind(kTrackAudio), video = t.trackOfKind(kTrackVideo);
    t.tracks[size_t(audio)].gain = 0.5f;
    t.tracks[size_t(video)].gain = 0.25f;  // video layers ignore their gain
    Clip a = soundClip("/media/a.wav", 100);
    a.audio = true;
    a.srcIn = 1.5;
    a.speed = 2.0f;
    a.fadeIn = 10;
    a.fadeOut = 25;
    a.params[kParamVolume].setKey(0, 1.0f, kEaseLinear);
    // Keys count from the start of the clip, not of the timeline. Playhead 120 is clip frame 20,
    // halfway between the keys at 0 and 40, so the volume is 0.6 and the layer gain of 0.5 makes
    // it 0.3. Before the clip the first key's value holds.
    a.params[kParamVolume].setKey(40, 0.2f, kEaseLinear);
    const int ida = t.addClip(audio, a, 100);
    const int idv = t.addClip(video, soundClip("/media/v.mp4", 100), 0);
    struct Case {
        int64_t playhead;
        float gainA;
    } cases[] = {{0, 1.0f * 0.5f}, {120, 0.6f * 0.5f}, {140, 0.2f * 0.5f}, {400, 0.2f * 0.5f}};
    for (const Case& c : cases) {
        Sources sources;
        const PreviewSchedule s = sources.build(t, c.playhead);
        const AudioScheduleEntry* ea = nullptr;
        const AudioScheduleEntry* ev = nullptr;
        // The conditional picks which pointer is assigned. Any id other than ida lands in ev,
        // which is why ev's id is checked below. Both pointers refer into s and last only as long
        // as it does.
        for (const auto& e : s.entries) (e.clipId == ida ? ea : ev) = &e;
        if (c.playhead <= 200) {
            ASSERT_TRUE(ea) << c.playhead;
            EXPECT_NEAR(ea->gain, c.gainA, 1e-5) << c.playhead;
            EXPECT_DOUBLE_EQ(ea->start, 2.0);
            EXPECT_DOUBLE_EQ(ea->end, 4.0);
            // The offset is the in-point in source seconds; the speed of 2 does not scale it.
            EXPECT_DOUBLE_EQ(ea->offset, 1.5);
            EXPECT_FLOAT_EQ(ea->speed, 2.0f);
            EXPECT_DOUBLE_EQ(ea->fadeIn, 0.2);
            EXPECT_DOUBLE_EQ(ea->fadeOut, 0.5);
            EXPECT_EQ(ea->currentGain, -1.0f);
        }
        // Clip v ends at frame 100, and one second behind the playhead is 50 frames at 50 fps, so
        // it is expected up to playhead 150.
        if (c.playhead <= 150) {
            ASSERT_TRUE(ev);
            EXPECT_EQ(ev->clipId, idv);
            EXPECT_FLOAT_EQ(ev->gain, 1.0f);
        }
    }
}

// The name differs from the path to show that tooLong lists the clip by its name.
TEST(PreviewSound, SoundTooLongToHoldIsNamedAndNotScheduled) {
    Timeline t;
    const int layer = t.addTrack("A1", kTrackAudio);
    Clip clip = soundClip("/media/long.wav", 50);
    clip.audio = true;
    clip.name = "interview";
    t.addClip(layer, clip, 0);
    Sources sources;
    const PreviewSchedule s = sources.build(t, 0);
    EXPECT_TRUE(s.entries.empty());
    EXPECT_EQ(s.tooLong, std::vector<std::string>{"interview"});
}

namespace {

// A store of compositions by id for the walk.
struct Store {
    std::map<int, Timeline> comps;
    // Returns a pointer into the map, or null for an unknown id. Later edits through comps are
    // seen by the next walk, and the Store must outlive the returned function because it captures
    // this.
    CompositionLookup find() {
        return [this](int id) -> const Timeline* {
            auto it = comps.find(id);
            return it == comps.end() ? nullptr : &it->second;
        };
    }
};

// Carries neither a path nor hasAudio: whatever sound it has is found by following comp into the
// store.
Clip compClip(int comp, int64_t length) {
    Clip clip;
    clip.comp = comp;
    clip.name = "comp";
    clip.length = length;
    return clip;
}

}  // namespace

// The in-points add up: 2.0 s into the composition plus 1.0 s into the voice file gives 3.0. Three
// seconds at double speed use the composition's seconds 2 to 8, which the 10 s voice covers, so
// the item spans the whole clip.
TEST(NestedSound, ACompositionClipMapsOffsetsSpeedsAndInPoints) {
    Store store;
    Timeline& inner = store.comps[7];
    inner.addTrack("A1", kTrackAudio);
    Clip voice = soundClip("/media/voice.wav", 250);  // 10 s at 25 fps
    voice.audio = true;
    voice.srcIn = 1.0;
    ASSERT_GT(inner.addClip(0, voice, 0), 0);

    Timeline top;
    top.addTrack("V1", kTrackVideo);
    Clip c = compClip(7, 75);  // seconds 4 to 7
    c.srcIn = 2.0;
    c.speed = 2.0f;
    ASSERT_GT(top.addClip(0, c, 100), 0);
    const auto items = nestedCompositionAudio(top, store.find());
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].path, "/media/voice.wav");
    EXPECT_NEAR(items[0].start, 4.0, 1e-9);
    EXPECT_NEAR(items[0].end, 7.0, 1e-9);
    EXPECT_NEAR(items[0].srcOffset, 3.0, 1e-9);
    EXPECT_FLOAT_EQ(items[0].speed, 2.0f);
    // Nested items are numbered from 0 in the order of the walk, and the added bit keeps these
    // numbers apart from the ids of timeline clips.
    EXPECT_EQ(items[0].id, 0 | kNestedAudioIdBit);

    // The composition clip's volume, the outer and inner layer gains multiply.
    top.tracks[0].clips[0].params[kParamVolume].v = 0.5f;
    // The composition clip's volume of 0.5 times this inner layer's 0.5 gives 0.25; the outer
    // layer keeps its default gain.
    store.comps[7].tracks[0].gain = 0.5f;
    EXPECT_FLOAT_EQ(nestedCompositionAudio(top, store.find())[0].gain, 0.25f);

    // What is not entered: ramped, reversed, muted, stopped or missing compositions.
    for (auto change : std::vector<std::function<void(Clip&)>>{
             [](Clip& k) { k.ramp = true; }, [](Clip& k) { k.reverse = true; }, [](Clip& k) { k.muted = true; },
             [](Clip& k) { k.speed = 0; }, [](Clip& k) { k.comp = 99; }}) {
        // A fresh copy for each change, so that every reason for silence is tested alone. Id 99 is
        // not in the store, so its lookup returns null.
        Timeline changed = top;
        change(changed.tracks[0].clips[0]);
        EXPECT_TRUE(nestedCompositionAudio(changed, store.find()).empty());
    }
    // A top-level clip with sound is no nested item.
    Timeline withTop = top;
    withTop.addTrack("A1", kTrackAudio);
    Clip own = soundClip("/media/own.wav", 25);
    own.audio = true;
    withTop.addClip(0, own, 0);
    // Still one: the walk returns only sound found inside compositions. The timeline's own clips
    // are scheduled separately, as the schedule test with nested items shows.
    EXPECT_EQ(nestedCompositionAudio(withTop, store.find()).size(), 1u);
}

// The outer fade-in goes only to the item that starts at the composition clip's start, the outer
// fade-out only to the one that ends at its end. Where both have a fade the longer wins: 0.48 s
// against 0.2 s gives 0.48, not the sum. The inner cut at frame 50 gets no fade.
TEST(NestedSound, FadesReachTheItemsAtTheCompositionClipsEdges) {
    Store store;
    Timeline& inner = store.comps[3];
    inner.addTrack("A1", kTrackAudio);
    Clip first = soundClip("/media/one.wav", 50), second = soundClip("/media/two.wav", 50);
    first.audio = second.audio = true;
    second.fadeOut = 5;  // 0.2 s, less than the outer fade
    inner.addClip(0, first, 0);
    inner.addClip(0, second, 50);
    Timeline top;
    top.addTrack("V1", kTrackVideo);
    Clip c = compClip(3, 100);
    c.fadeIn = 25;   // 1 s
    c.fadeOut = 12;  // 0.48 s
    top.addClip(0, c, 0);
    const auto items = nestedCompositionAudio(top, store.find());
    ASSERT_EQ(items.size(), 2u);
    EXPECT_NEAR(items[0].fadeIn, 1.0, 1e-9);
    EXPECT_EQ(items[0].fadeOut, 0.0);
    EXPECT_EQ(items[1].fadeIn, 0.0);
    EXPECT_NEAR(items[1].fadeOut, 0.48, 1e-9);
    EXPECT_EQ(items[1].id, 1 | kNestedAudioIdBit);

    // In the export's form.
    const auto mix = nestedMixItems(items);
    // The export form keeps the order and the values; srcOffset is called sourceOffset there, and
    // id becomes tag.
    ASSERT_EQ(mix.size(), 2u);
    EXPECT_EQ(mix[1].path, "/media/two.wav");
    EXPECT_DOUBLE_EQ(mix[1].start, items[1].start);
    EXPECT_DOUBLE_EQ(mix[1].sourceOffset, items[1].srcOffset);
    EXPECT_DOUBLE_EQ(mix[1].fadeOut, items[1].fadeOut);
    EXPECT_EQ(mix[1].tag, items[1].id);
}

TEST(NestedSound, NestingBelowTheNinthLevelIsSilent) {
    // Composition n holds composition n + 1 and a sound clip; 12 levels.
    Store store;
    // Composition 12 points to 13, which is not in the store, so the chain ends there even without
    // a depth limit. Nine items instead of twelve therefore show the limit at work.
    for (int n = 1; n <= 12; ++n) {
        Timeline& t = store.comps[n];
        t.addTrack("V1", kTrackVideo);
        t.addTrack("A1", kTrackAudio);
        t.addClip(t.trackOfKind(kTrackVideo), compClip(n + 1, 100), 0);
        Clip s = soundClip("/media/level" + std::to_string(n) + ".wav", 100);
        s.audio = true;
        t.addClip(t.trackOfKind(kTrackAudio), s, 0);
    }
    Timeline top;
    top.addTrack("V1", kTrackVideo);
    top.addClip(0, compClip(1, 100), 0);
    const auto items = nestedCompositionAudio(top, store.find());
    ASSERT_EQ(items.size(), 9u);
    // The deepest sound comes last, so a composition's own sound is listed before that of the
    // compositions inside it.
    EXPECT_EQ(items.back().path, "/media/level9.wav");
    // The numbering runs on through all levels instead of starting again in each composition.
    for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i].id, int(i) | kNestedAudioIdBit);
}

TEST(NestedSound, ItemsAreScheduledWithinTheWindowUnderTheirIds) {
    std::vector<NestedAudioItem> nested(3);
    // The values in order are path, start, end, source offset, speed, gain, fade-in, fade-out and
    // id, with times in seconds.
    nested[0] = {"/media/n0.wav", 0.0, 2.0, 0.5, 1.5f, 0.8f, 0.1, 0.2, 0 | kNestedAudioIdBit};
    nested[1] = {"/media/n1.wav", 50.0, 60.0, 0, 1, 1, 0, 0, 1 | kNestedAudioIdBit};  // too far ahead
    nested[2] = {"/media/long.wav", 0.0, 2.0, 0, 1, 1, 0, 0, 2 | kNestedAudioIdBit};  // not in memory
    Timeline t;
    t.addTrack("A1", kTrackAudio);
    Clip clip = soundClip("/media/a.wav", 50);
    clip.audio = true;
    const int id = t.addClip(0, clip, 0);
    Sources sources;
    const PreviewSchedule s = sources.build(t, 25, nested);
    // Playhead 25 is second 1, so n1 at 50 s lies 49 s ahead, past the limit of 20. The timeline's
    // own clip comes before the nested item.
    ASSERT_EQ(ids(s), (std::vector<int>{id, 0 | kNestedAudioIdBit}));
    const AudioScheduleEntry& e = s.entries[1];
    EXPECT_DOUBLE_EQ(e.offset, 0.5);
    EXPECT_FLOAT_EQ(e.speed, 1.5f);
    EXPECT_FLOAT_EQ(e.gain, 0.8f);
    EXPECT_DOUBLE_EQ(e.fadeOut, 0.2);
    EXPECT_TRUE(s.tooLong.empty());  // nested items are silent without a message
}

namespace {

// VideoMode playing a timeline of real sound files on the "disk" driver. A
// buffer takes a second of the device's time, so the sound clock stands
// nearly still while a test reads it.
class PreviewSoundEngine : public ::testing::Test {
protected:
    // The order of these members matters: vm is built after data and folder and destroyed before
    // them, and tone needs folder to exist.
    test_support::ScopedDataHome data;
    test_support::TempFolder folder;
    VideoMode vm;
    std::string tone = folder.file("tone.wav").string();
    void SetUp() override {
        // The driver is chosen when the audio subsystem starts.
        for (int i = 0; i < 8 && SDL_WasInit(SDL_INIT_AUDIO) != 0; ++i) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        // SDL reads the driver name when the audio subsystem starts, and the subsystem is
        // reference counted, hence the repeated quits first. The 1 overwrites a value already in
        // the environment.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", folder.file("out.raw").c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "1000", 1);
        media_test::makeMedia({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=3", tone});
        vm.setActive(true);
        // Replaces whatever timeline the mode holds after activation, so that A1 is layer 0, which
        // addTone relies on.
        vm.timeline = Timeline();
        vm.timeline.addTrack("A1", kTrackAudio);
        vm.playback.playing = true;
    }
    void TearDown() override {
        // The device is closed while the audio subsystem is still running; quitting it then lets
        // the next test choose its driver anew.
        vm.audio.close();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    int addTone(int64_t start, int64_t length, const std::string& path) {
        Clip clip = soundClip(path, length);
        clip.audio = true;
        // Matches the 3 s of the generated tone instead of soundClip's 60.
        clip.srcDuration = 3;
        return vm.timeline.addClip(0, clip, start);
    }
    std::vector<int> scheduled() {
        // SDL calls the audio callback on its own thread, so the schedule is read under the
        // engine's mutex and only the ids leave the lock.
        std::lock_guard<std::mutex> lock(vm.audio.mutex);
        std::vector<int> out;
        for (const auto& e : vm.audio.schedule) out.push_back(e.clipId);
        return out;
    }
};

}  // namespace

TEST_F(PreviewSoundEngine, PlaysResyncsOnlyPastTheThresholdAndPausesWhenSoundMustStop) {
    const int id = addTone(0, 75, tone);
    vm.playhead = 10;
    vm.updatePreviewSound();
    ASSERT_TRUE(vm.audio.playing) << vm.audio.error;
    EXPECT_EQ(scheduled(), std::vector<int>{id});
    // Frame 10 at 25 fps is 0.4 s.
    EXPECT_NEAR(vm.audio.position(), 0.4, 0.03);
    // 2 frames (0.08 s) of drift are left alone, 4 frames (0.16 s) are put right.
    vm.playhead = 12;
    vm.updatePreviewSound();
    // The playhead now stands at 0.48 s; a position still below 0.45 shows that the sound was not
    // moved to follow it.
    EXPECT_LT(vm.audio.position(), 0.45);
    vm.playhead = 14;
    vm.updatePreviewSound();
    // Frame 14 is 0.56 s. The sound, still near 0.4, is 0.16 s off and jumps to the playhead.
    EXPECT_NEAR(vm.audio.position(), 0.56, 0.025);

    struct Case {
        const char* what;
        std::function<void()> stop;
    } cases[] = {
        {"double speed", [&] { vm.playback.playSpeed = 2; }},
        {"backwards", [&] { vm.playback.playSpeed = -1; }},
        {"export", [&] { vm.exportRun.exporting = true; }},
        {"sound switched off", [&] { vm.audioPreview = false; }},
        {"paused", [&] { vm.playback.playing = false; }},
    };
    for (const Case& c : cases) {
        // With all conditions back to normal, this update must start the sound again, so each
        // later case also proves that playback recovers from the one before.
        vm.updatePreviewSound();
        ASSERT_TRUE(vm.audio.playing) << c.what;
        c.stop();
        vm.updatePreviewSound();
        EXPECT_FALSE(vm.audio.playing) << c.what;
        vm.playback.playSpeed = 1;
        vm.exportRun.exporting = false;
        vm.audioPreview = true;
        vm.playback.playing = true;
    }
}

TEST_F(PreviewSoundEngine, AClipFarAheadIsLoadedOnlyWithinTwentySecondsAndUnusedSourcesGoAtTheSweep) {
    const std::string later = folder.file("later.wav").string();
    media_test::makeMedia({"-f", "lavfi", "-i", "sine=frequency=660:sample_rate=48000:duration=1", later});
    addTone(0, 50, tone);
    // Frame 625, which is 625 frames ahead at playhead 0 and so outside the window of 500. At
    // playhead 125 it is exactly 500 ahead and just inside.
    const int far = addTone(25 * 25, 25, later);  // 25 s in
    vm.updatePreviewSound();
    EXPECT_FALSE(vm.audio.findSource(later));
    vm.playhead = 25 * 5;  // 20 s before it
    vm.updatePreviewSound();
    EXPECT_TRUE(vm.audio.findSource(later));
    // The tone's clip ended at frame 50, 75 frames behind the playhead, so it has left the
    // schedule although its source is still loaded.
    EXPECT_EQ(scheduled(), std::vector<int>{far});

    // The first file's clip goes; its source stays until an update count of 900.
    vm.timeline.removeClip(vm.timeline.tracks[0].clips[0].id, false);
    // The count is set by hand to hit the sweep without running hundreds of updates. At 899 the
    // tone has no clip left but stays loaded; at 900 it goes, while the source still in use stays.
    vm.updateCount = 899;
    vm.updatePreviewSound();
    EXPECT_TRUE(vm.audio.findSource(tone));
    vm.updateCount = 900;
    vm.updatePreviewSound();
    EXPECT_FALSE(vm.audio.findSource(tone));
    EXPECT_TRUE(vm.audio.findSource(later));
}

TEST_F(PreviewSoundEngine, SoundTooLongToHoldIsToldOncePerIntervalAndNestedItemsHaveTheirOwnIds) {
    Clip clip = soundClip(tone, 50);
    clip.audio = true;
    clip.name = "long take";
    // The file itself lasts only 3 s, so it is this claimed duration that makes the sound count as
    // too long.
    clip.srcDuration = 1e6;  // more than the engine holds in memory
    vm.timeline.addClip(0, clip, 0);
    vm.updateCount = 239;
    vm.updatePreviewSound();
    EXPECT_EQ(vm.statusText, "");
    vm.updateCount = 240;
    vm.updatePreviewSound();
    EXPECT_EQ(vm.statusText, "long take: too long for preview sound (it is still in the export)");
    // Cleared so that a message repeated at count 241 would show.
    vm.statusText.clear();
    vm.updateCount = 241;
    vm.updatePreviewSound();
    EXPECT_EQ(vm.statusText, "");
    EXPECT_TRUE(scheduled().empty());

    // A composition with the tone inside, on a video layer of the timeline.
    vm.audio.close();
    vm.timeline = Timeline();
    vm.timeline.addTrack("V1", kTrackVideo);
    Timeline comp;
    comp.compId = 5;
    comp.addTrack("A1", kTrackAudio);
    Clip inner = soundClip(tone, 50);
    inner.audio = true;
    comp.addClip(0, inner, 0);
    // The map stores a copy, so the inner clip has to be added first. The key 5 is the id the
    // composition clip below refers to.
    vm.compositions[5] = comp;
    // A nested item has a path but no source duration, so the media record is filled in here with
    // the tone's 3 s.
    vm.mediaInfo[tone].duration = 3;
    vm.timeline.addClip(0, compClip(5, 50), 0);
    vm.updatePreviewSound();
    // The first nested item has number 0, so its id is the bit alone.
    EXPECT_EQ(scheduled(), std::vector<int>{kNestedAudioIdBit});
    ASSERT_TRUE(vm.audio.findSource(tone));
    EXPECT_TRUE(vm.audio.findSource(tone)->inMemory);
}

TEST_F(PreviewSoundEngine, ADeviceThatCannotOpenSwitchesTheSoundOffWithItsReason) {
    // This still takes effect after SetUp, because SetUp shut the audio subsystem down and the
    // update below is what opens the device.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    addTone(0, 50, tone);
    vm.updatePreviewSound();
    EXPECT_FALSE(vm.audio.playing);
    EXPECT_FALSE(vm.audioPreview);
    // rfind with position 0 tests for a prefix; the reason that follows it is not fixed.
    EXPECT_EQ(vm.statusText.rfind("No audio output: ", 0), 0u) << vm.statusText;
}
