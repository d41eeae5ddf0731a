// Media import with the real ffprobe on media made from lavfi sources: where
// clips land, what the first media does to the timeline, sound loading, undo,
// the status texts, the missing-FFmpeg path, and the probe queue's threads.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <thread>

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/thread_start.h"
#include "tests/support/temp_folder.h"
#include "tests/video_ui/import_fixtures.h"
#include "video_ui/video_mode.h"

using import_test::runImports;

namespace {

constexpr uint32_t kPalette[6] = {0xff8a5a2a, 0xff2a7a8a, 0xff5a8a2a, 0xff8a2a6a, 0xff2a4a8a, 0xff7a6a2a};

int64_t expectedLength(const MediaInfo& info, double rate) {
    if (info.isStill) return std::llround(rate * 5);
    return std::max<int64_t>(1, static_cast<int64_t>(std::floor(rate * info.duration + 0.000001)));
}

class MediaImport : public ::testing::Test {
protected:
    test_support::ScopedDataHome home;
    test_support::TempFolder media;
    VideoMode vm;

    int trackNamed(const std::string& name) const {
        for (size_t i = 0; i < vm.timeline.tracks.size(); ++i)
            if (vm.timeline.tracks[i].name == name) return static_cast<int>(i);
        return -1;
    }
    const Clip* clipOf(const std::string& path) const {
        for (const Track& t : vm.timeline.tracks)
            for (const Clip& c : t.clips)
                if (c.path == path) return &c;
        return nullptr;
    }
};

TEST_F(MediaImport, OneDropAtATrackAndFrameGoesEndToEndAsOneUndoStep) {
    std::vector<std::string> files;
    for (int i = 0; i < 5; ++i) files.push_back(import_test::makeVideo(media.path(), "v" + std::to_string(i) + ".mkv", 64, 48));
    vm.setActive(true);
    const int v2 = trackNamed("V2");
    vm.importFiles(files, v2, 100);
    ASSERT_TRUE(runImports(vm));
    EXPECT_EQ(vm.statusText, "Imported 5 clip(s)");
    int64_t at = 100;
    for (const std::string& f : files) {
        const Clip* c = clipOf(f);
        ASSERT_NE(c, nullptr) << f;
        EXPECT_EQ(c->start, at) << f;
        EXPECT_EQ(c->length, expectedLength(vm.mediaInfo[f], 25)) << f;
        at += c->length;
    }
    EXPECT_EQ(vm.timeline.tracks[static_cast<size_t>(v2)].clips.size(), 5u);
    // The last clip is the selection; the whole drop is one undo step.
    EXPECT_EQ(vm.selection.size(), 1u);
    EXPECT_EQ(vm.history.undoStates.size(), 1u);
    ASSERT_TRUE(vm.undo());
    EXPECT_TRUE(vm.timeline.isEmpty());

    // Automatic placement goes to the first video track, appended at its end.
    ASSERT_TRUE(vm.redo());
    vm.importFiles({files[0], files[1]}, -1, -1);
    ASSERT_TRUE(runImports(vm));
    const auto& v1 = vm.timeline.tracks[static_cast<size_t>(trackNamed("V1"))].clips;
    ASSERT_EQ(v1.size(), 2u);
    EXPECT_EQ(v1[0].start, 0);
    EXPECT_EQ(v1[1].start, v1[0].length);
    EXPECT_EQ(vm.history.undoStates.size(), 2u);
}

TEST_F(MediaImport, ASecondDropOnTheSameFrameMovesToAnotherUnlockedTrackOrANewOne) {
    const std::string a = import_test::makeVideo(media.path(), "a.mkv", 64, 48);
    const std::string b = import_test::makeVideo(media.path(), "b.mkv", 64, 48);
    const std::string c = import_test::makeVideo(media.path(), "c.mkv", 64, 48);
    const std::string d = import_test::makeVideo(media.path(), "d.mkv", 64, 48);
    vm.setActive(true);
    const int v1 = trackNamed("V1");
    vm.importFiles({a}, v1, 100);
    ASSERT_TRUE(runImports(vm));
    vm.timeline.tracks[static_cast<size_t>(trackNamed("V2"))].locked = true;
    vm.importFiles({b, c}, v1, 100);  // V1 is taken at 100 and V2 is locked: a new track
    ASSERT_TRUE(runImports(vm));
    const int v3 = trackNamed("V3");
    ASSERT_GE(v3, 0) << vm.statusText;
    ASSERT_NE(clipOf(b), nullptr) << vm.statusText;
    ASSERT_NE(clipOf(c), nullptr) << vm.statusText;
    EXPECT_EQ(clipOf(b)->start, 100);
    EXPECT_EQ(clipOf(c)->start, 100 + clipOf(b)->length);
    // The drop's second file follows on from the first, on the requested track where it fits there.
    EXPECT_EQ(vm.timeline.tracks[static_cast<size_t>(v3)].clips.size(), 1u);
    EXPECT_EQ(vm.timeline.tracks[static_cast<size_t>(trackNamed("V1"))].clips.size(), 2u);

    vm.timeline.tracks[static_cast<size_t>(trackNamed("V2"))].locked = false;
    vm.importFiles({d}, v1, 100);  // now the unlocked V2 takes it
    ASSERT_TRUE(runImports(vm));
    EXPECT_EQ(vm.timeline.tracks[static_cast<size_t>(trackNamed("V2"))].clips.size(), 1u);
    EXPECT_EQ(clipOf(d)->start, 100);
}

TEST_F(MediaImport, TheFirstVideoSetsSizeAndRateAndAStillOnlyTheSize) {
    struct Case {
        const char* what;
        std::string file;
        int32_t width, height, fpsNum, fpsDen;
        bool still;
    };
    const Case cases[] = {
        {"odd size at a fractional rate", import_test::makeVideo(media.path(), "odd.mkv", 35, 27, "30000/1001"), 34, 26,
         30000, 1001, false},
        {"PNG still", import_test::makeStill(media.path(), "still.png", 40, 30), 40, 30, 25, 1, true},
        {"JPEG still", import_test::makeStill(media.path(), "still.jpg", 50, 22), 50, 22, 25, 1, true},
        {"tiny video", import_test::makeVideo(media.path(), "tiny.mkv", 8, 6, "50"), 16, 16, 50, 1, false},
    };
    for (const Case& c : cases) {
        VideoMode fresh;
        fresh.setActive(true);
        fresh.importFiles({c.file}, -1, -1);
        ASSERT_TRUE(runImports(fresh)) << c.what;
        EXPECT_EQ(fresh.timeline.width, c.width) << c.what;
        EXPECT_EQ(fresh.timeline.height, c.height) << c.what;
        EXPECT_EQ(fresh.timeline.frameRate.num, c.fpsNum) << c.what;
        EXPECT_EQ(fresh.timeline.frameRate.den, c.fpsDen) << c.what;
        const Clip& clip = fresh.timeline.tracks[static_cast<size_t>(fresh.timeline.trackOfKind(kTrackVideo))].clips.at(0);
        EXPECT_EQ(clip.still, c.still) << c.what;
        const int64_t wanted = c.still ? 125 : expectedLength(fresh.mediaInfo[c.file], fresh.timeline.fps());  // stills: 5 s
        EXPECT_EQ(clip.length, wanted) << c.what;
        EXPECT_EQ(clip.srcW, fresh.mediaInfo[c.file].width) << c.what;
        EXPECT_EQ(clip.name, std::filesystem::path(c.file).filename().string()) << c.what;
        // Track, clip: the clip's id was handed out after the colour was chosen from the next id.
        EXPECT_EQ(clip.color, kPalette[static_cast<uint32_t>(clip.id) % 6]) << c.what;
    }

    // Media already on a video track: the next video changes nothing.
    vm.setActive(true);
    vm.importFiles({cases[1].file}, -1, -1);
    ASSERT_TRUE(runImports(vm));
    vm.importFiles({cases[0].file}, -1, -1);
    ASSERT_TRUE(runImports(vm));
    EXPECT_EQ(vm.timeline.width, 40);
    EXPECT_EQ(vm.timeline.frameRate.num, 25);
}

TEST_F(MediaImport, AudioGoesToAudioTracksAndLoadsAtOnceVideoSoundWaitsForThePictures) {
    const std::string tone = import_test::makeAudio(media.path());
    const std::string film = import_test::makeVideoWithSound(media.path());
    vm.setActive(true);
    vm.importFiles({tone}, -1, 50);
    ASSERT_TRUE(runImports(vm));
    const Clip* audioClip = clipOf(tone);
    ASSERT_NE(audioClip, nullptr);
    EXPECT_TRUE(audioClip->audio);
    EXPECT_EQ(audioClip->color, 0xff4a7a3a);
    EXPECT_EQ(vm.timeline.tracks[static_cast<size_t>(trackNamed("A1"))].clips.size(), 1u);
    EXPECT_EQ(audioClip->start, 50);
    EXPECT_NE(vm.audio.findSource(tone), nullptr);
    EXPECT_EQ(vm.timeline.width, 1920);  // sound alone sets no size

    vm.importFiles({film}, -1, -1);
    ASSERT_TRUE(runImports(vm));
    const Clip* videoClip = clipOf(film);
    ASSERT_NE(videoClip, nullptr);
    EXPECT_FALSE(videoClip->audio);
    EXPECT_TRUE(videoClip->hasAudio);
    EXPECT_EQ(vm.audio.findSource(film), nullptr);
    ASSERT_EQ(vm.importQueue.pendingAudio.size(), 1u);
    EXPECT_TRUE(vm.importQueue.firstFramesPending);
    for (int i = 0; i < 5; ++i) vm.consumeImports();
    EXPECT_EQ(vm.audio.findSource(film), nullptr);  // the preview still waits for frames

    // The preview has its frames: the sound starts, one source per update.
    vm.playback.awaitingFrames = false;
    vm.consumeImports();
    EXPECT_FALSE(vm.importQueue.firstFramesPending);
    EXPECT_NE(vm.audio.findSource(film), nullptr);
    EXPECT_TRUE(vm.importQueue.pendingAudio.empty());

    // Without frames the wait ends after 20 s.
    vm.playback.awaitingFrames = true;
    vm.importQueue.firstFramesPending = true;
    vm.importQueue.importFinishedAt -= 21;
    vm.consumeImports();
    EXPECT_FALSE(vm.importQueue.firstFramesPending);
}

TEST_F(MediaImport, StatusTextsAndErrorLines) {
    const std::string good = import_test::makeVideo(media.path(), "good.mkv", 64, 48);
    const std::string bad = import_test::makeNotMedia(media.path(), "broken.mp4");
    vm.setActive(true);
    vm.importFiles({bad, good}, -1, -1);
    ASSERT_TRUE(runImports(vm));
    EXPECT_EQ(vm.statusText.rfind("Imported 1 clip(s) - broken.mp4: ", 0), 0u) << vm.statusText;
    EXPECT_EQ(vm.mediaInfo.count(bad), 1u);
    EXPECT_FALSE(vm.mediaInfo[bad].ok);

    vm.importFiles({bad}, -1, -1);
    ASSERT_TRUE(runImports(vm));
    EXPECT_EQ(vm.statusText.rfind("Nothing imported - broken.mp4: ", 0), 0u) << vm.statusText;
    EXPECT_EQ(vm.statusText.find('\n'), std::string::npos);

    // A clip that fits nowhere: the timeline model's reason after the name.
    VideoMode other;
    other.setActive(true);
    ImportJob job;
    job.path = good;
    job.batch = 9;
    job.info = other.probeNow(good) ? *other.probeNow(good) : MediaInfo();
    job.info.duration = 0;  // a video without a known length still gets one frame
    job.done = true;
    other.addImportedMedia(job);
    EXPECT_EQ(other.timeline.tracks[static_cast<size_t>(other.timeline.trackOfKind(kTrackVideo))].clips.at(0).length, 1);
    job.info.hasVideo = false;
    job.info.hasAudio = false;
    other.addImportedMedia(job);
    EXPECT_EQ(other.importQueue.importErrors, "good.mkv: no audio could be read\n");
}

TEST_F(MediaImport, MissingFfprobeOrFfmpegImportsNothingNotEvenSubtitles) {
    const std::string video = import_test::makeVideo(media.path(), "v.mkv", 64, 48);
    const auto srt = media.file("subs.srt");
    test_support::writeTextFile(srt, "1\n00:00:01,000 --> 00:00:02,000\nHi\n");
    for (const char* present : {"ffmpeg", "ffprobe"}) {
        import_test::ToolFolder tools;
        tools.linkReal(present);
        VideoMode fresh;
        fresh.importFiles({video, srt.string()}, -1, -1);
        EXPECT_EQ(fresh.statusText, "FFmpeg not found") << present;
        EXPECT_TRUE(fresh.exportDialog.showFfmpegDialog) << present;
        EXPECT_FALSE(fresh.active) << present;
        EXPECT_TRUE(import_test::queueEmpty(fresh)) << present;
        EXPECT_TRUE(fresh.timeline.tracks.empty()) << present;
    }
    // Subtitles alone need no FFmpeg.
    import_test::ToolFolder none;
    VideoMode fresh;
    fresh.importFiles({srt.string()}, -1, -1);
    EXPECT_TRUE(fresh.active);
    EXPECT_EQ(fresh.statusText, "Imported 1 captions from subs");
}

TEST_F(MediaImport, MediaInfoForQueuesOneProbeAndProbeNowWaits) {
    const std::string video = import_test::makeVideo(media.path(), "v.mkv", 64, 48);
    EXPECT_EQ(vm.mediaInfoFor(video), nullptr);
    EXPECT_EQ(vm.mediaInfoFor(video), nullptr);  // already queued: no second job
    {
        std::lock_guard<std::mutex> lock(vm.importQueue.importMutex);
        ASSERT_EQ(vm.importQueue.importJobs.size(), 1u);
        EXPECT_TRUE(vm.importQueue.importJobs[0].probeOnly);
    }
    ASSERT_TRUE(runImports(vm));
    ASSERT_NE(vm.mediaInfoFor(video), nullptr);
    EXPECT_TRUE(vm.timeline.isEmpty());
    EXPECT_TRUE(vm.statusText.empty());  // probe-only runs report nothing

    const std::string bad = import_test::makeNotMedia(media.path());
    EXPECT_EQ(vm.probeNow(bad), nullptr);
    EXPECT_EQ(vm.mediaInfo.count(bad), 1u);
    EXPECT_EQ(vm.mediaInfoFor(bad), nullptr);  // a failed file is not probed again
    EXPECT_TRUE(import_test::queueEmpty(vm));
    ASSERT_NE(vm.probeNow(video), nullptr);
}

TEST_F(MediaImport, WhenNoProbeWorkerCanStartTheFilesFailWithTheReason) {
    const std::string video = import_test::makeVideo(media.path(), "v.mkv", 64, 48);
    vm.setActive(true);
    failNextThreadStarts(1);
    vm.importFiles({video}, -1, -1);
    ASSERT_TRUE(runImports(vm));
    EXPECT_EQ(vm.statusText, "Nothing imported - v.mkv: could not start a probe: Resource temporarily unavailable");
    // The next import finds its workers again.
    vm.importFiles({video}, -1, -1);
    ASSERT_TRUE(runImports(vm));
    EXPECT_EQ(vm.statusText, "Imported 1 clip(s)");
}

TEST_F(MediaImport, AProbesAnswerWakesAnInterfaceAsleepInItsEventWait) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    const std::string video = import_test::makeVideo(media.path(), "v.mkv", 64, 48);
    vm.setActive(true);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    vm.importFiles({video}, -1, -1);
    // The wait ends with the answer; its limit only guards against a hang.
    SDL_Event event{};
    ASSERT_EQ(SDL_WaitEventTimeout(&event, 60000), 1);
    EXPECT_EQ(event.type, SDL_USEREVENT);
    vm.consumeImports();
    EXPECT_NE(clipOf(video), nullptr) << "woken before the answer was there";
    ASSERT_TRUE(runImports(vm));
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

// A wrapper around the real ffprobe that notes when each probe starts and ends,
// lets no probe go on before three have started (so three surely overlap, at
// any load), holds the files named "slow" for a while and those named "late"
// until the test leaves the file "release" (a minute at most).
class ProbeQueue : public MediaImport {
protected:
    import_test::ToolFolder tools;
    std::filesystem::path log = media.file("probes.log");
    std::filesystem::path release = media.file("release");

    void SetUp() override {
        tools.linkReal("ffmpeg");
        tools.writeScript("ffprobe",
                          "for a; do last=$a; done\n"
                          "name=${last##*/}\n"
                          "echo \"start $name\" >> '" + log.string() + "'\n"
                          "i=0; while [ \"$(grep -c '^start' '" + log.string() + "')\" -lt 3 ] && [ $i -lt 6000 ]; do /bin/sleep 0.01; i=$((i+1)); done\n"
                          "case \"$name\" in\n"
                          "  slow*) /bin/sleep 0.6;;\n"
                          "  late*) i=0; while [ ! -e '" + release.string() + "' ] && [ $i -lt 6000 ]; do /bin/sleep 0.01; i=$((i+1)); done;;\n"
                          "esac\n"
                          "/usr/bin/ffprobe \"$@\"\n"
                          "rc=$?\n"
                          "echo \"end $name\" >> '" + log.string() + "'\n"
                          "exit $rc");
    }
    std::vector<std::string> logLines() const {
        std::ifstream in(log);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
};

TEST_F(ProbeQueue, AtMostThreeWorkersAndResultsInQueueOrder) {
    std::vector<std::string> files;
    files.push_back(import_test::makeVideo(media.path(), "late0.mkv", 64, 48));
    for (int i = 1; i < 8; ++i) files.push_back(import_test::makeVideo(media.path(), "f" + std::to_string(i) + ".mkv", 64, 48));
    vm.setActive(true);
    vm.importFiles(files, -1, -1);
    // While the first file is held the later ones finish, yet nothing is placed;
    // the first is released once a later one is seen done.
    bool laterDoneFirst = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!import_test::queueEmpty(vm) && std::chrono::steady_clock::now() < until) {
        {
            std::lock_guard<std::mutex> lock(vm.importQueue.importMutex);
            EXPECT_LE(vm.importQueue.probeRunning, 3);
            EXPECT_LE(vm.importQueue.probeWorkers.size(), 3u);
            if (!vm.importQueue.importJobs.empty() && !vm.importQueue.importJobs[0].done) {
                if (vm.importQueue.importJobs[1].done && !laterDoneFirst) {
                    laterDoneFirst = true;
                    std::ofstream{release};
                }
                EXPECT_TRUE(vm.timeline.isEmpty());
            }
        }
        vm.consumeImports();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(laterDoneFirst);
    // The clips follow the file order on the track.
    const auto& clips = vm.timeline.tracks[static_cast<size_t>(trackNamed("V1"))].clips;
    ASSERT_EQ(clips.size(), files.size());
    for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(clips[i].path, files[i]);
    // Never more than three probes ran at once.
    int running = 0, most = 0;
    for (const std::string& line : logLines()) {
        running += line.rfind("start", 0) == 0 ? 1 : -1;
        most = std::max(most, running);
    }
    EXPECT_EQ(most, 3);
}

TEST_F(ProbeQueue, CancelLetsRunningProbesFinishAndAddsNothingAfterwards) {
    std::vector<std::string> files;
    for (int i = 0; i < 10; ++i) files.push_back(import_test::makeVideo(media.path(), "slow" + std::to_string(i) + ".mkv", 64, 48));
    vm.setActive(true);
    vm.importFiles(files, -1, -1);
    // Wait until three probes run, then cancel as the window's button does.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (logLines().size() < 3 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    vm.importQueue.importCancel = true;
    ASSERT_TRUE(runImports(vm));
    EXPECT_EQ(vm.statusText, "Import cancelled");
    EXPECT_TRUE(vm.timeline.isEmpty());
    const auto lines = logLines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("start", 0) == 0; }), 3);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("end", 0) == 0; }), 3);
    EXPECT_FALSE(vm.importQueue.firstFramesPending);

    // cancelImports joins at once and clears the queue; a later import runs again.
    vm.importFiles({files[0], files[1], files[2], files[3]}, -1, -1);
    vm.cancelImports();
    EXPECT_TRUE(import_test::queueEmpty(vm));
    EXPECT_TRUE(vm.importQueue.probeWorkers.empty());
    EXPECT_EQ(vm.importQueue.probeRunning, 0);
    vm.consumeImports();
    EXPECT_TRUE(vm.timeline.isEmpty());
    vm.importFiles({files[0]}, -1, -1);
    ASSERT_TRUE(runImports(vm));
    EXPECT_EQ(vm.statusText, "Imported 1 clip(s)");
}

TEST_F(ProbeQueue, ResetsCancelAndJoinTheWorkers) {
    std::vector<std::string> files;
    for (int i = 0; i < 4; ++i) files.push_back(import_test::makeVideo(media.path(), "slow" + std::to_string(i) + ".mkv", 64, 48));
    for (int which = 0; which < 3; ++which) {
        VideoMode fresh;
        fresh.importFiles(files, -1, -1);
        if (which == 0) fresh.newProject();
        if (which == 1) fresh.closeTimeline();
        if (which == 2) fresh.shutdown();
        EXPECT_TRUE(import_test::queueEmpty(fresh)) << which;
        EXPECT_TRUE(fresh.importQueue.probeWorkers.empty()) << which;
    }
    // An editor destroyed with probes running joins them first.
    auto dropped = std::make_unique<VideoMode>();
    dropped->importFiles(files, -1, -1);
    dropped.reset();
}

}  // namespace
