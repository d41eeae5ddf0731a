// Waveforms in the track area of the real App, from real sound made by
// ffmpeg, imported as a user imports it and read by the real sound engine
// (SDL's dummy audio driver): one peak query per visible pixel column of the
// clip, up to the end of its sound; "reading audio..." while the sound is
// still being read; key marks; and a busy timeline saved at two zooms.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "tests/media/media_fixtures.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/track_area_fixture.h"
#include "tests/video_ui/import_fixtures.h"

using namespace track_ui;

namespace {

// A tone at half of full scale, `seconds` long, as WAV.
std::string makeTone(const std::filesystem::path& folder, const std::string& name, int seconds) {
    const std::string path = (folder / name).string();
    media_test::makeMedia({"-f", "lavfi", "-i",
                           "sine=frequency=220:duration=" + std::to_string(seconds) + ",volume=4", path});
    return path;
}

class TrackSound : public TrackArea {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        TrackArea::SetUp();
    }
    // Imports a file and waits for its clip and its sound; the audio clip.
    Clip* importSound(const std::string& path) {
        vm.importFiles({path}, -1, -1);
        if (!import_test::runImports(vm)) return nullptr;
        for (int i = 0; i < 3000; ++i) {
            show(1);
            const std::shared_ptr<AudioSource> source = vm.audio.findSource(path);
            if (source && source->ready) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        show();
        for (Track& t : vm.timeline.tracks)
            for (Clip& c : t.clips)
                if (c.path == path && c.audio) return &c;
        return nullptr;
    }
    // The columns a clip's waveform covers: visible and within its sound.
    int64_t expectedColumns(const Clip& clip, double soundSeconds) const {
        const float xs = g().x(clip.start), xe = g().x(clip.start + clip.length);
        const double dt = clip.speed / (g().zoom * vm.timeline.fps());
        int64_t n = 0;
        for (float px = std::max(xs, g().headerRight); px < std::min(xe, g().lanesRight); px += 1)
            if ((px - xs) * dt + clip.srcIn < soundSeconds) ++n;
        return n;
    }

    test_support::TempFolder folder;
};

}  // namespace

TEST_F(TrackSound, OnePeakQueryPerVisibleColumnUpToTheEndOfTheSound) {
    Clip* clip = importSound(makeTone(folder.path(), "tone.wav", 4));
    ASSERT_NE(clip, nullptr);
    const std::shared_ptr<AudioSource> source = vm.audio.findSource(clip->path);
    ASSERT_TRUE(source && source->ready && !source->failed);
    const double seconds = static_cast<double>(source->decodedFrames) / kAudioRate;
    ASSERT_NEAR(seconds, 4.0, 0.05);
    const int clipId = clip->id;
    const auto theClip = [&]() -> Clip& { return *vm.timeline.findClip(clipId); };
    ASSERT_EQ(theClip().start, 0);
    ASSERT_EQ(theClip().length, 100);

    struct Case {
        const char* what;
        float zoom, scroll;
        int64_t length;
        double srcIn;
        int64_t columns;  // -1: all of the lane width
    };
    const Case cases[] = {
        {"whole clip in view", 4, 0, 100, 0, 400},
        {"half scrolled off the left", 4, 200, 100, 0, 200},
        {"wider than the lanes", 40, 0, 100, 0, -1},
        {"clip longer than its sound", 4, 0, 150, 0, 400},
        {"sound entered one second in", 4, 0, 100, 1.0, 300},
    };
    vm.timeline.length = 1000;
    for (const Case& c : cases) {
        theClip().length = c.length;
        theClip().srcIn = c.srcIn;
        vm.timelineWindow.zoomPxPerFrame = c.zoom;
        vm.timelineWindow.scroll = c.scroll;
        vm.playhead = 0;
        vm.timelineWindow.lastPlayhead = 0;
        show();
        const int64_t want = c.columns >= 0 ? c.columns : static_cast<int64_t>(std::ceil(g().laneW));
        EXPECT_EQ(vm.timelineWindow.waveformPeakQueries, want) << c.what;
        EXPECT_EQ(vm.timelineWindow.waveformPeakQueries, expectedColumns(theClip(), seconds)) << c.what;
    }

    // The waveform is drawn around its centre line in its green, and not
    // past the sound.
    theClip().length = 150;
    theClip().srcIn = 0;
    vm.selection.clear();  // an imported clip comes selected
    vm.timelineWindow.zoomPxPerFrame = 4;
    vm.timelineWindow.scroll = 0;
    show();
    const Frame f = grab();
    const int a = vm.timeline.trackOfKind(kTrackAudio);
    const float cy = g().rowTop(a) + g().rowH * 0.5f + 5;
    const Rgb fill = rgbOf(theClip().color);
    const Rgb wave = over(0xD2CDFFBE, fill);  // (190, 255, 205) at alpha 210
    EXPECT_LE(distance(f.at(g().x(50), cy), wave), 2) << f.at(g().x(50), cy) << " want " << wave;
    EXPECT_LE(distance(f.at(g().x(125), cy), fill), 1) << f.at(g().x(125), cy) << " want " << fill;
}

TEST_F(TrackSound, ReadingAudioShowsUntilTheSoundIsRead) {
    const std::string wav = makeTone(folder.path(), "later.wav", 2);
    // An ffmpeg that waits for the test before it reads.
    import_test::ToolFolder tools;
    const std::string release = (tools.path() / "release").string();
    tools.writeScript("ffmpeg", "while [ ! -e '" + release + "' ]; do /bin/sleep 0.02; done\n"
                                "exec /usr/bin/ffmpeg \"$@\"");
    Clip clip;
    clip.name = "slow";
    clip.path = wav;
    clip.audio = true;
    clip.hasAudio = true;
    clip.srcDuration = 2;
    clip.length = 50;
    clip.color = 0xFF303030;
    ASSERT_GT(vm.timeline.addClip(vm.timeline.trackOfKind(kTrackAudio), clip, 10), 0);
    show(3);

    const int a = vm.timeline.trackOfKind(kTrackAudio);
    const float tx = g().x(10) + 5, ty = g().rowTop(a) + g().rowH - 17;
    // Light grey pixels of the text over the dark block, away from the
    // waveform's green.
    const auto textPixels = [&] {
        const Frame f = grab();
        int n = 0;
        for (int dy = 0; dy < 14; ++dy)
            for (int dx = 0; dx < 110; ++dx) {
                const Rgb p = f.at(tx + dx, ty + dy);
                if (p.r > 90 && std::abs(p.r - p.g) < 12 && std::abs(p.g - p.b) < 12) ++n;
            }
        return n;
    };
    const std::shared_ptr<AudioSource> source = vm.audio.findSource(wav);
    ASSERT_NE(source, nullptr);
    EXPECT_FALSE(source->ready);
    EXPECT_EQ(vm.timelineWindow.waveformPeakQueries, 0);  // nothing read yet
    EXPECT_GT(textPixels(), 30);

    std::ofstream(release) << "go\n";
    for (int i = 0; i < 2000 && !source->ready; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(source->ready);
    ASSERT_FALSE(source->failed);
    show();
    EXPECT_EQ(textPixels(), 0);
    EXPECT_EQ(vm.timelineWindow.waveformPeakQueries, 200);
}

TEST_F(TrackSound, BusyTimelineAtTwoZoomsWithKeyMarks) {
    Clip* sound = importSound(makeTone(folder.path(), "music.wav", 6));
    ASSERT_NE(sound, nullptr);
    sound->fadeIn = 25;
    sound->fadeOut = 40;
    const int a = addClip("V1", 0, 90, 0xFF8A5A2A, "Opening");
    const int b = addClip("V1", 90, 120, 0xFF2A8A5A, "Interview");
    addClip("V2", 40, 60, 0xFF5A2A8A, "Title");
    ASSERT_GT(vm.timeline.addTransition(a, b, kTransitionWipe, 16), 0);
    Clip* opening = vm.timeline.findClip(a);
    opening->params[kParamOpacity].keys = {{10, 0.0f}, {40, 1.0f}};
    opening->params[kParamScale].keys = {{40, 1.0f}, {70, 1.2f}};
    opening->fadeOut = 15;
    opening->speed = 2;
    vm.timeline.findClip(b)->graded = true;
    vm.addAdjustmentLayer();
    for (const Track& t : vm.timeline.tracks)
        if (vm.timeline.hasAdjustmentClip(t)) track("V1").parent = t.id;
    vm.timeline.markers.push_back(Marker{60, "Beat", 0xFF30C0FF});
    vm.timeline.markers.push_back(Marker{150, "Cut here", 0xFF3050FF});
    vm.timeline.in = 30;
    vm.timeline.out = 170;
    vm.playhead = 75;
    vm.timelineWindow.snapMark = 190;
    vm.selection = {b};
    vm.timelineWindow.zoomPxPerFrame = 4;
    vm.timelineWindow.scroll = 0;
    show(3);

    // Key marks: a diamond at each distinct key inside the block.
    const Frame f = grab();
    const int v1 = trackIndexOf("V1");
    for (const int64_t k : {10, 40, 70}) {
        const Rgb mark = f.at(g().x(k), g().rowTop(v1) + g().rowH - 6);
        EXPECT_GT(mark.r, 200) << k << " " << mark;
        EXPECT_GT(mark.g, 170) << k << " " << mark;
        EXPECT_LT(mark.b, 130) << k << " " << mark;
    }
    // The playhead's head and the snap line.
    EXPECT_LE(distance(f.at(g().x(75), g().y0 + 3), Rgb{255, 60, 60}), 2);
    const float rows = at(0, trackIndexOf("V2")).y;  // V2 is empty there
    const Rgb left = f.at(g().x(190) - 1, rows), right = f.at(g().x(190), rows);
    const Rgb snap = left.r > right.r ? left : right;
    EXPECT_GT(snap.r, 100) << snap;
    EXPECT_GT(snap.g, 90) << snap;
    EXPECT_LT(snap.b, 60) << snap;

    const std::filesystem::path dir = OXTALINE_SCREENSHOT_DIR;
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(driver.saveScreenshot(dir / "timeline_busy_zoom4.png"));
    vm.timelineWindow.zoomPxPerFrame = 1.5f;
    show(3);
    EXPECT_TRUE(driver.saveScreenshot(dir / "timeline_busy_zoom1_5.png"));
}
