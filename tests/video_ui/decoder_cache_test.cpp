// The decoder cache with the real ffmpeg and ffprobe on frame-numbered lavfi
// clips: one decoder per file, size and purpose, a decoder of its own for a
// clip drawn in the same frame far from another clip of its file, pre-roll
// ahead of cuts during playback, the playback state handed to preview
// decoders, and the sweep.
#include <set>

#include <gtest/gtest.h>

#include "tests/media/media_fixtures.h"
#include "tests/support/temp_folder.h"
#include "tests/video_ui/import_fixtures.h"
#include "tests/video_ui/numbered_clip.h"
#include "video_ui/video_mode.h"

using video_test::numberedClip;

namespace {

std::set<std::string> cacheKeys(const VideoMode& vm) {
    std::set<std::string> keys;
    for (const auto& entry : vm.decoders) keys.insert(entry.first);
    return keys;
}

class DecoderCache : public ::testing::Test {
protected:
    void SetUp() override {
        vm.setActive(true);
        vm.timeline.width = 64;
        vm.timeline.height = 48;
        vm.playback.previewDiv = 1;
    }
    std::string makeClip(const std::string& name, int frames = 50) {
        return media_test::makeFrameNumberClip(media.path(), frames, name).string();
    }
    int track(const char* name) const { return video_test::trackNamed(vm.timeline, name); }

    test_support::ScopedDataHome home;
    test_support::TempFolder media;
    VideoMode vm;
};

}  // namespace

TEST_F(DecoderCache, OneDecoderPerFileSizeAndPurposeNeverSharedWithTheExport) {
    const std::string a = makeClip("a.mp4"), b = makeClip("b.mp4");
    const Clip clipA = numberedClip(a, 50), clipB = numberedClip(b, 50);

    // The preview never waits for a probe: an unknown file queues one and gets no decoder.
    EXPECT_EQ(vm.decoderFor(clipA, 32, 24, false), nullptr);
    ASSERT_TRUE(import_test::runImports(vm));
    ASSERT_TRUE(vm.mediaInfo.count(a));

    vm.updateCount = 7;
    FrameDecoder* preview = vm.decoderFor(clipA, 32, 24, false);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(vm.decoderFor(clipA, 32, 24, false), preview);
    FrameDecoder* larger = vm.decoderFor(clipA, 64, 48, false);
    // The export probes at once and gets a decoder of its own at the same size.
    FrameDecoder* exported = vm.decoderFor(clipB, 32, 24, true);
    FrameDecoder* exportedA = vm.decoderFor(clipA, 32, 24, true);
    ASSERT_NE(larger, nullptr);
    ASSERT_NE(exported, nullptr);
    ASSERT_NE(exportedA, nullptr);
    EXPECT_NE(larger, preview);
    EXPECT_NE(exportedA, preview);
    EXPECT_EQ(cacheKeys(vm), (std::set<std::string>{a + "|32x24|P", a + "|64x48|P", a + "|32x24|E", b + "|32x24|E"}));
    EXPECT_TRUE(preview->preview);
    EXPECT_FALSE(exportedA->preview);
    EXPECT_EQ(preview->outWidth, 32);

    vm.updateCount = 42;
    vm.decoderFor(clipA, 32, 24, false);
    EXPECT_EQ(vm.decoders[a + "|32x24|P"].lastUse, 42);
    EXPECT_EQ(vm.decoders[a + "|64x48|P"].lastUse, 7);

    // A file that failed its probe gets no decoder for either purpose.
    const std::string broken = import_test::makeNotMedia(media.path());
    EXPECT_EQ(vm.decoderFor(numberedClip(broken, 10), 32, 24, true), nullptr);
    EXPECT_EQ(vm.decoderFor(numberedClip(broken, 10), 32, 24, false), nullptr);
    EXPECT_EQ(vm.decoders.size(), 4u);
}

TEST_F(DecoderCache, ClipsOfOneFileDrawnInOneFrameFarApartGetDecodersOfTheirOwn) {
    const std::string a = makeClip("a.mp4", 150);
    ASSERT_NE(vm.probeNow(a), nullptr);
    const Clip clip = numberedClip(a, 150);
    const std::string plain = a + "|32x24|P";
    // One render pass: each clip asks for its source frame as the providers do.
    const auto pass = [&](std::vector<int64_t> frames) {
        ++vm.decoderPass;
        std::vector<FrameDecoder*> used;
        for (int64_t frame : frames) {
            FrameDecoder* decoder = vm.decoderForFrame(clip, 32, 24, false, frame);
            if (!decoder) return std::vector<FrameDecoder*>();
            decoder->peekFrame(frame);
            used.push_back(decoder);
        }
        return used;
    };
    FrameDecoder* first = vm.decoderFor(clip, 32, 24, false);
    ASSERT_NE(first, nullptr);
    const int64_t reach = first->sharedReach();
    ASSERT_GT(reach, 0);
    const int64_t far = reach + 1;
    ASSERT_LT(2 * far + 2, 150) << "the far frames below must lie in the file";

    // Played one after another, however far apart: the one decoder streams on.
    for (int64_t frame : {10, 11, 12, 120, 121, 40})
        EXPECT_EQ(pass({frame}), std::vector<FrameDecoder*>{first}) << frame;
    // In one frame at the same source frame (a cut with a dissolve on it) or
    // within the reach: still the one decoder.
    EXPECT_EQ(pass({41, 41}), (std::vector<FrameDecoder*>{first, first}));
    EXPECT_EQ(pass({42, 42 + reach}), (std::vector<FrameDecoder*>{first, first}));
    EXPECT_EQ(cacheKeys(vm), std::set<std::string>{plain});

    // Beyond the reach of the first clip drawn: a decoder of its own, under
    // the same key with a suffix, and each clip keeps its decoder in the
    // frames that follow, whichever is drawn first.
    std::vector<FrameDecoder*> used = pass({20, 21 + reach});
    ASSERT_EQ(used.size(), 2u);
    EXPECT_EQ(used[0], first);
    FrameDecoder* second = used[1];
    EXPECT_NE(second, first);
    EXPECT_EQ(cacheKeys(vm), (std::set<std::string>{plain, plain + "|2P"}));
    EXPECT_EQ(vm.decoders[plain + "|2P"].decoder.get(), second);
    EXPECT_TRUE(second->preview);
    EXPECT_EQ(pass({21, 22 + reach}), (std::vector<FrameDecoder*>{first, second}));
    EXPECT_EQ(pass({23 + reach, 22}), (std::vector<FrameDecoder*>{second, first}));
    // The near one of the two goes on alone with its own: the other one waits.
    EXPECT_EQ(pass({24 + reach}), std::vector<FrameDecoder*>{second});
    EXPECT_EQ(pass({23}), std::vector<FrameDecoder*>{first});

    // At most one decoder per clip drawn in a frame: three far apart make a
    // third, a frame of two makes none more, and export decoders count apart.
    used = pass({0, far, 2 * far});
    ASSERT_EQ(used.size(), 3u);
    EXPECT_EQ(std::set<FrameDecoder*>(used.begin(), used.end()).size(), 3u);
    EXPECT_EQ(cacheKeys(vm), (std::set<std::string>{plain, plain + "|2P", plain + "|3P"}));
    EXPECT_EQ(pass({1, 2 * far + 1}).size(), 2u);
    EXPECT_EQ(cacheKeys(vm).size(), 3u);
    used = pass({2, 2 * far + 2, far + 2});
    EXPECT_EQ(std::set<FrameDecoder*>(used.begin(), used.end()).size(), 3u);
    EXPECT_EQ(cacheKeys(vm).size(), 3u);
    ++vm.decoderPass;
    FrameDecoder* exported = vm.decoderForFrame(clip, 32, 24, true, 0);
    ASSERT_NE(exported, nullptr);
    EXPECT_FALSE(exported->preview);
    EXPECT_NE(vm.decoderForFrame(clip, 32, 24, true, far), exported);
    EXPECT_EQ(vm.decoders.count(a + "|32x24|E|2E"), 1u);

    // The sweep destroys a further decoder like any other; its number is then
    // free again for the next clip that needs one.
    for (auto& [key, entry] : vm.decoders) entry.lastUse = 1000;
    vm.decoders[plain + "|2P"].lastUse = 0;
    vm.updateCount = 1199;
    vm.update();
    EXPECT_EQ(cacheKeys(vm), (std::set<std::string>{plain, plain + "|3P", a + "|32x24|E", a + "|32x24|E|2E"}));
    EXPECT_EQ(pass({0, far, 2 * far}).size(), 3u);
    EXPECT_EQ(cacheKeys(vm).size(), 5u);
    EXPECT_EQ(vm.decoders.count(plain + "|2P"), 1u);
}

TEST_F(DecoderCache, PrerollStartsDecodersAheadOfCutsOnlyWhilePlayingForwards) {
    const std::string playingNow = makeClip("now.mp4"), next = makeClip("next.mp4"), far = makeClip("far.mp4"),
                      hidden = makeClip("hidden.mp4");
    for (const std::string& path : {playingNow, next, far, hidden}) ASSERT_NE(vm.probeNow(path), nullptr);
    const int v1 = track("V1"), v2 = track("V2");
    ASSERT_GT(vm.timeline.addClip(v1, numberedClip(playingNow, 20), 0), 0);
    Clip cut = numberedClip(next, 20);
    cut.srcIn = 0.4;  // source frame 10 at the clip's start
    ASSERT_GT(vm.timeline.addClip(v1, cut, 20), 0);
    ASSERT_GT(vm.timeline.addClip(v1, numberedClip(far, 20), 60), 0);  // beyond 1.5 s at 25 fps (37 frames)
    // The file playing at the playhead already has its decoder running.
    ASSERT_GT(vm.timeline.addClip(v2, numberedClip(playingNow, 10), 30), 0);
    const int hiddenIndex = vm.timeline.addTrack("V3", kTrackVideo);
    ASSERT_GT(vm.timeline.addClip(hiddenIndex, numberedClip(hidden, 10), 10), 0);
    vm.timeline.tracks[hiddenIndex].visible = false;

    vm.playback.playing = true;
    vm.playback.playSpeed = -1;
    vm.playhead = 5;
    vm.update();
    EXPECT_TRUE(vm.decoders.empty()) << "no pre-roll backwards";

    vm.setPlaySpeed(1);
    vm.playhead = 5;
    vm.update();
    EXPECT_EQ(cacheKeys(vm), (std::set<std::string>{next + "|64x48|P"}));
    FrameDecoder* decoder = vm.decoders.begin()->second.decoder.get();
    {
        std::lock_guard<std::mutex> lock(decoder->mutex);
        EXPECT_EQ(decoder->wanted, 10);
        // Preview decoders follow the transport.
        EXPECT_TRUE(decoder->playing);
        EXPECT_EQ(decoder->direction, 1);
    }
    vm.setPlaySpeed(-2);
    vm.update();
    {
        std::lock_guard<std::mutex> lock(decoder->mutex);
        EXPECT_TRUE(decoder->playing);
        EXPECT_EQ(decoder->direction, -1);
    }
    vm.setPlaySpeed(0);
    vm.update();
    std::lock_guard<std::mutex> lock(decoder->mutex);
    EXPECT_FALSE(decoder->playing);
}

// A clip about to be drawn beside a clip of its file that plays at the
// playhead, far away in the file, has a decoder of its own started there; one
// near the playing clip's frames will share its decoder and asks it nothing.
TEST_F(DecoderCache, PrerollStartsADecoderOfItsOwnBesideItsFilePlayingFarAway) {
    const std::string a = makeClip("a.mp4", 250);
    ASSERT_NE(vm.probeNow(a), nullptr);
    const int v1 = track("V1"), v2 = track("V2");
    ASSERT_GT(vm.timeline.addClip(v1, numberedClip(a, 100), 0), 0);  // source 0-99
    Clip far = numberedClip(a, 40);
    far.srcIn = 8.0;  // source frame 200 at its start, frame 20
    ASSERT_GT(vm.timeline.addClip(v2, far, 20), 0);
    Clip near = numberedClip(a, 20);
    near.srcIn = 72 / 25.0;  // source frame 72 at its start, frame 70, where the first plays frame 70
    ASSERT_GT(vm.timeline.addClip(v2, near, 70), 0);
    const std::string plain = a + "|64x48|P";
    const auto wanted = [&](const std::string& key) {
        FrameDecoder& decoder = *vm.decoders.at(key).decoder;
        std::lock_guard<std::mutex> lock(decoder.mutex);
        return decoder.wanted;
    };

    vm.setPlaySpeed(1);
    vm.playhead = 5;
    vm.update();
    ASSERT_EQ(cacheKeys(vm), (std::set<std::string>{plain, plain + "|2P"}));
    EXPECT_EQ(wanted(plain + "|2P"), 200);
    EXPECT_EQ(wanted(plain), -1) << "the playing clip's decoder is asked nothing";

    vm.playhead = 40;
    vm.update();
    EXPECT_EQ(cacheKeys(vm), (std::set<std::string>{plain, plain + "|2P"}));
    EXPECT_EQ(wanted(plain), -1);
    EXPECT_EQ(wanted(plain + "|2P"), 200);
    vm.setPlaySpeed(0);
}

TEST_F(DecoderCache, TheSweepDestroysOnlyPreviewDecodersIdleForMoreThan600Updates) {
    const std::string a = makeClip("a.mp4", 10);
    ASSERT_NE(vm.probeNow(a), nullptr);
    const Clip clip = numberedClip(a, 10);
    for (int size : {16, 18, 20}) ASSERT_NE(vm.decoderFor(clip, size, size, false), nullptr);
    ASSERT_NE(vm.decoderFor(clip, 16, 16, true), nullptr);
    vm.decoders[a + "|16x16|P"].lastUse = 600;  // 600 updates idle at 1200: kept
    vm.decoders[a + "|18x18|P"].lastUse = 599;  // 601: destroyed
    vm.decoders[a + "|20x20|P"].lastUse = 1100;
    vm.decoders[a + "|16x16|E"].lastUse = 0;  // export decoders wait for their run's end
    vm.updateCount = 1198;
    vm.update();  // 1199: no sweep
    EXPECT_EQ(vm.decoders.size(), 4u);
    vm.update();  // 1200
    EXPECT_EQ(cacheKeys(vm), (std::set<std::string>{a + "|16x16|P", a + "|20x20|P", a + "|16x16|E"}));
    vm.updateCount = 1319;
    vm.update();  // 1320: 720 idle
    EXPECT_EQ(cacheKeys(vm), (std::set<std::string>{a + "|20x20|P", a + "|16x16|E"}));
}
