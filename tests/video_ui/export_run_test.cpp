// The export run on a real GL context with the real ffmpeg, each output read
// back with ffprobe: formats and fitted sizes, sound only, the forced
// extension, the range, the metadata, the SubRip file beside the output, every
// failure text, cancelling, what every end frees, the sound of nested
// compositions, and the frames of a project reopened.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "grade/project_file.h"
#include "media/export_command.h"
#include "media/media_probe.h"
#include "tests/media/media_fixtures.h"
#include "media/subtitle_file.h"
#include "tests/video_ui/import_fixtures.h"
#include "tests/video_ui/video_gl_fixture.h"

namespace fs = std::filesystem;
using video_test::numberedClip;

namespace {

class VideoExportRun : public video_gl_test::VideoGlTest {
protected:
    // Runs the export to its end (at most 120 s); the number of slices it took.
    int runToEnd() {
        vm.beginExport();
        int slices = 0;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (vm.exportRun.exporting && std::chrono::steady_clock::now() < until) {
            vm.exportStep(pipeline);
            ++slices;
        }
        return slices;
    }
    // What every end of a run leaves behind.
    void expectRunFreed() {
        EXPECT_FALSE(vm.exportRun.exporting);
        EXPECT_TRUE(vm.exportRun.exportDone);
        EXPECT_EQ(vm.exportRun.exportFbo, 0u);
        EXPECT_EQ(vm.exportRun.exportTexture, 0u);
        for (const auto& entry : vm.decoders) EXPECT_NE(entry.first.back(), 'E') << entry.first;
        EXPECT_EQ(vm.exportCompositor.vao, 0u);
        EXPECT_EQ(vm.exportCompositor.accFbo[0], 0u);
        EXPECT_TRUE(vm.exportCompositor.clipCache.empty());
        EXPECT_TRUE(vm.playback.previewDirty);
    }
    std::string out(const std::string& name) const { return (media.path() / name).string(); }
    // A black timeline of the given length with no clips.
    void blankTimeline(int64_t length) { vm.timeline.length = length; }
};

bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

TEST_F(VideoExportRun, PictureFormatsAtTheTimelineSizeFittedAndFilled) {
    const std::string clipPath = makeClip("numbers.mp4", 10);
    ASSERT_GT(vm.timeline.addClip(track("V1"), numberedClip(clipPath, 10), 0), 0);
    struct Case {
        int format;
        int resMode, width, height, fit;
        const char* codec;
        int outW, outH;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, "h264", 64, 48},    // H.264 (MP4)
        {18, 2, 96, 96, 0, "ffv1", 96, 96},  // FFV1, fitted with bars into a square
        {9, 2, 48, 48, 1, "vp9", 48, 48},    // VP9, filled (cropped)
        {2, 1, 0, 0, 0, "prores", 32, 24},   // ProRes at half size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(formatName(c.format));
        vm.exportDialog.exportSettings.format = c.format;
        vm.exportDialog.exportSettings.resMode = c.resMode;
        vm.exportDialog.exportSettings.width = c.width;
        vm.exportDialog.exportSettings.height = c.height;
        vm.exportDialog.exportSettings.fit = c.fit;
        vm.exportDialog.exportPath = out(std::string("picture") + std::to_string(c.format));
        runToEnd();
        ASSERT_FALSE(vm.exportRun.exportFailed) << vm.exportRun.exportResult;
        const std::string written = vm.exportDialog.exportPath + "." + formatExtension(c.format);
        EXPECT_EQ(vm.exportDialog.exportSettings.path, written);
        EXPECT_TRUE(startsWith(vm.exportRun.exportResult, "Done: 10 frames in ")) << vm.exportRun.exportResult;
        EXPECT_NE(vm.exportRun.exportResult.find(" fps)\n" + written), std::string::npos) << vm.exportRun.exportResult;
        EXPECT_EQ(vm.exportRun.exportFramesWritten, 10);
        expectRunFreed();
        const MediaInfo info = probeMedia(written);
        ASSERT_TRUE(info.ok) << info.error;
        EXPECT_EQ(info.videoCodec, c.codec);
        EXPECT_EQ(info.width, c.outW);
        EXPECT_EQ(info.height, c.outH);
        EXPECT_NEAR(info.duration, 0.4, 0.05);
    }
}

TEST_F(VideoExportRun, TheFramesArriveInOrderFromTheExportDecoders) {
    const std::string clipPath = makeClip("numbers.mp4", 12);
    ASSERT_GT(vm.timeline.addClip(track("V1"), numberedClip(clipPath, 12), 0), 0);
    vm.exportDialog.exportSettings.format = 18;  // FFV1: close to lossless after the colour conversion
    vm.exportDialog.exportPath = out("order.mkv");
    runToEnd();
    ASSERT_FALSE(vm.exportRun.exportFailed) << vm.exportRun.exportResult;
    const MediaInfo info = probeMedia(vm.exportDialog.exportSettings.path);
    ASSERT_TRUE(info.ok);
    FrameDecoder decoder(info, 64, 48, 64 << 20, false);
    for (int64_t n = 0; n < 12; ++n) {
        FramePtr frame = decoder.getFrame(n, 20000);
        ASSERT_TRUE(frame) << n;
        const uint8_t* centre = &frame->pixels[(24 * 64 + 32) * 4];
        EXPECT_NEAR(centre[0], n, 3) << "frame " << n;
        // Left columns dark, right columns bright in blue: the picture is not mirrored.
        EXPECT_LT(frame->pixels[2], frame->pixels[(63) * 4 + 2]);
    }
}

// A frame is drawn before the one read back ahead of it goes into the pipe:
// across the ends of many slices every frame still arrives once, in order,
// with its own picture, and the grade hook sees the frames in order.
TEST_F(VideoExportRun, EveryFrameArrivesOnceInOrderAcrossSliceEnds) {
    constexpr int kFrames = 30;
    const std::string clipPath = makeClip("numbers.mp4", kFrames);
    ASSERT_GT(vm.timeline.addClip(track("V1"), numberedClip(clipPath, kFrames), 0), 0);
    std::vector<int64_t> graded;
    // A slow pass-through grade: at least 15 ms a frame, so the run takes
    // several slices on any machine.
    vm.gradeRenderer = [&](unsigned source, int w, int h, int64_t frame, bool, unsigned target) {
        graded.push_back(frame);
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return target;
    };
    vm.exportDialog.exportSettings.format = 18;  // FFV1
    vm.exportDialog.exportPath = out("sliced.mkv");
    vm.beginExport();
    ASSERT_TRUE(vm.exportRun.exporting) << vm.exportRun.exportResult;
    int slices = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (vm.exportRun.exporting && std::chrono::steady_clock::now() < until) {
        const int64_t before = vm.exportRun.exportFramesWritten;
        vm.exportStep(pipeline);
        ++slices;
        if (vm.exportRun.exporting) {
            EXPECT_GT(vm.exportRun.exportFramesWritten, before) << "every slice writes at least one frame";
            EXPECT_EQ(graded.size(), static_cast<size_t>(vm.exportRun.exportFramesWritten))
                << "a slice ends with every frame it rendered written";
        }
    }
    ASSERT_FALSE(vm.exportRun.exportFailed) << vm.exportRun.exportResult;
    EXPECT_GT(slices, 2);
    EXPECT_EQ(vm.exportRun.exportFramesWritten, kFrames);
    ASSERT_EQ(graded.size(), static_cast<size_t>(kFrames));
    for (int64_t n = 0; n < kFrames; ++n) EXPECT_EQ(graded[static_cast<size_t>(n)], n);
    const MediaInfo info = probeMedia(vm.exportDialog.exportSettings.path);
    ASSERT_TRUE(info.ok) << info.error;
    EXPECT_NEAR(info.duration, kFrames / 25.0, 0.03);
    FrameDecoder decoder(info, 64, 48, 64 << 20, false);
    for (int64_t n = 0; n < kFrames; ++n) {
        FramePtr frame = decoder.getFrame(n, 20000);
        ASSERT_TRUE(frame) << n;
        EXPECT_NEAR(frame->pixels[(24 * 64 + 32) * 4], n, 3) << "frame " << n;
    }
}

TEST_F(VideoExportRun, SoundOnlyProgressApproachesTheEndUntilFfmpegExits) {
    const std::string tone = import_test::makeAudio(media.path());
    Clip clip;
    clip.path = tone;
    clip.audio = true;
    clip.hasAudio = true;
    clip.srcDuration = 1.0;
    clip.length = 25;
    ASSERT_GT(vm.timeline.addClip(track("A1"), clip, 0), 0);
    vm.exportDialog.exportSettings.format = 23;  // WAV
    vm.exportDialog.exportPath = out("sound.wav");
    vm.beginExport();
    ASSERT_TRUE(vm.exportRun.exporting) << vm.exportRun.exportResult;
    EXPECT_TRUE(vm.exportRun.exportAudioOnly);
    EXPECT_EQ(vm.exportRun.exportFbo, 0u);
    std::vector<int64_t> progress;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (vm.exportRun.exporting && std::chrono::steady_clock::now() < until) {
        vm.exportStep(pipeline);
        if (vm.exportRun.exporting) progress.push_back(vm.exportRun.exportFrame);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_FALSE(vm.exportRun.exportFailed) << vm.exportRun.exportResult;
    ASSERT_FALSE(progress.empty()) << "ffmpeg takes longer to start than one slice";
    for (size_t i = 0; i < progress.size(); ++i) {
        EXPECT_LE(progress[i], 24);
        if (i > 0) {
            EXPECT_GE(progress[i], progress[i - 1]);
        }
    }
    EXPECT_EQ(vm.exportRun.exportFrame, 25);
    EXPECT_TRUE(startsWith(vm.exportRun.exportResult, "Done: audio, 1.0 s of sound in ")) << vm.exportRun.exportResult;
    expectRunFreed();
    const MediaInfo info = probeMedia(vm.exportDialog.exportSettings.path);
    ASSERT_TRUE(info.ok);
    EXPECT_FALSE(info.hasVideo);
    EXPECT_NEAR(info.duration, 1.0, 0.05);
}

TEST_F(VideoExportRun, TheFormatsExtensionIsForcedOntoThePath) {
    blankTimeline(2);
    fs::create_directories(media.path() / "a.b");
    struct Case {
        std::string typed, written;
    };
    const Case cases[] = {
        {out("movie.mov"), out("movie.mp4")},
        {out("a.b/movie"), out("a.b/movie.mp4")},  // a dot in a folder name stays
        {out("kept.MP4"), out("kept.MP4")},
        {out("movie.final.mkv"), out("movie.final.mp4")},
    };
    for (const Case& c : cases) {
        vm.exportDialog.exportPath = c.typed;
        runToEnd();
        ASSERT_FALSE(vm.exportRun.exportFailed) << vm.exportRun.exportResult;
        EXPECT_EQ(vm.exportDialog.exportSettings.path, c.written);
        EXPECT_TRUE(fs::exists(c.written)) << c.written;
    }
}

TEST_F(VideoExportRun, TheRangeFromInOutAndItsFallbackToTheWholeTimeline) {
    blankTimeline(12);
    struct Case {
        int range;
        int64_t in, out;
        int64_t frames;
    };
    const Case cases[] = {{1, 2, 7, 5}, {1, 10, 10, 12}, {1, -1, 5, 12}, {0, 2, 7, 12}};
    for (const Case& c : cases) {
        vm.timeline.in = c.in;
        vm.timeline.out = c.out;
        vm.exportDialog.exportRange = c.range;
        vm.exportDialog.exportPath = out("range.mp4");
        runToEnd();
        ASSERT_FALSE(vm.exportRun.exportFailed) << vm.exportRun.exportResult;
        EXPECT_EQ(vm.exportRun.exportFramesWritten, c.frames) << c.in << ".." << c.out;
        const MediaInfo info = probeMedia(vm.exportDialog.exportSettings.path);
        EXPECT_NEAR(info.duration, c.frames / 25.0, 0.03);
    }
}

TEST_F(VideoExportRun, MetadataCopiedWithoutTheExcludedKeysAndTheFormWinning) {
    const std::string source = out("tagged.mp4");
    media_test::makeMedia({"-f", "lavfi", "-i", "color=c=gray:s=64x48:r=25", "-frames:v", "5", "-metadata",
                           "title=Source title", "-metadata", "artist=Source artist", "-metadata",
                           "creation_time=2020-01-01T00:00:00Z", "-metadata", "comment=From the source", source});
    ASSERT_GT(vm.timeline.addClip(track("V1"), numberedClip(source, 5), 0), 0);
    vm.exportDialog.copySourceMetadata = true;
    vm.exportDialog.exportMetadata[0] = "My title";    // "title"
    vm.exportDialog.exportMetadata[4] = "2024-05-01";  // "date", also "creation_time"
    vm.exportDialog.exportCustomMeta = {{"location", "Here"}, {"", "no key"}, {"empty", ""}};
    vm.exportDialog.exportPath = out("tagged-out.mp4");
    vm.beginExport();
    ASSERT_TRUE(vm.exportRun.exporting) << vm.exportRun.exportResult;
    const std::map<std::string, std::string> expected = {
        {"artist", "Source artist"}, {"comment", "From the source"}, {"creation_time", "2024-05-01"},
        {"date", "2024-05-01"},      {"encoder", "Korvane"},         {"location", "Here"},
        {"title", "My title"}};
    EXPECT_EQ(vm.exportDialog.exportSettings.metadata, expected);
    while (vm.exportRun.exporting) vm.exportStep(pipeline);
    ASSERT_FALSE(vm.exportRun.exportFailed) << vm.exportRun.exportResult;
    const MediaInfo info = probeMedia(vm.exportDialog.exportSettings.path);
    EXPECT_EQ(info.formatTags.at("title"), "My title");
    EXPECT_EQ(info.formatTags.at("artist"), "Source artist");

    // Without copying, only the form's fields and the encoder.
    vm.exportDialog.copySourceMetadata = false;
    vm.exportDialog.exportMetadata = {};
    vm.exportDialog.exportCustomMeta.clear();
    vm.beginExport();
    EXPECT_EQ(vm.exportDialog.exportSettings.metadata, (std::map<std::string, std::string>{{"encoder", "Korvane"}}));
    vm.finishExport(true);
}

TEST_F(VideoExportRun, SubRipBesideTheOutputWithCuesCutToTheRange) {
    blankTimeline(50);
    const int captions = vm.timeline.addTrack("C1", kTrackCaptions);
    const int hidden = vm.timeline.addTrack("C2", kTrackCaptions);
    auto caption = [](const std::string& text, int64_t length, int anchor = -1) {
        Clip clip;
        clip.caption = true;
        clip.text = text;
        clip.length = length;
        clip.anchor = anchor;
        return clip;
    };
    ASSERT_GT(vm.timeline.addClip(captions, caption("second", 10, 7), 20), 0);
    ASSERT_GT(vm.timeline.addClip(captions, caption("first", 15), 0), 0);
    ASSERT_GT(vm.timeline.addClip(captions, caption("outside", 5), 45), 0);
    ASSERT_GT(vm.timeline.addClip(hidden, caption("hidden", 10), 10), 0);
    vm.timeline.tracks[hidden].visible = false;
    vm.timeline.in = 10;
    vm.timeline.out = 40;
    vm.exportDialog.exportRange = 1;
    vm.exportDialog.writeSrtBeside = true;
    vm.exportDialog.exportPath = out("captioned.mp4");
    runToEnd();
    ASSERT_FALSE(vm.exportRun.exportFailed) << vm.exportRun.exportResult;
    const std::string srt = out("captioned.srt");
    EXPECT_NE(vm.exportRun.exportResult.find(out("captioned.mp4") + "\n" + srt), std::string::npos)
        << vm.exportRun.exportResult;
    std::vector<SubtitleCue> cues;
    ASSERT_TRUE(readSubtitleFile(srt, cues));
    ASSERT_EQ(cues.size(), 2u);
    EXPECT_EQ(cues[0].text, "first");
    EXPECT_NEAR(cues[0].start, 0.0, 1e-3);
    EXPECT_NEAR(cues[0].end, 0.2, 1e-3);
    EXPECT_EQ(cues[1].text, "second");
    EXPECT_NEAR(cues[1].start, 0.4, 1e-3);
    EXPECT_NEAR(cues[1].end, 0.8, 1e-3);

    // No caption in the range: no file and nothing added to the result.
    vm.timeline.in = 32;
    vm.timeline.out = 44;
    vm.exportDialog.exportPath = out("plain.mp4");
    runToEnd();
    ASSERT_FALSE(vm.exportRun.exportFailed) << vm.exportRun.exportResult;
    EXPECT_FALSE(fs::exists(out("plain.srt")));
    EXPECT_EQ(vm.exportRun.exportResult.find('\n'), vm.exportRun.exportResult.rfind('\n'));

    // A subtitle file that cannot be written (a folder holds its name) is
    // named in the result with the reason; the video itself is written.
    vm.timeline.in = 10;
    vm.timeline.out = 40;
    vm.exportDialog.exportPath = out("blocked.mp4");
    fs::create_directory(out("blocked.srt"));
    runToEnd();
    ASSERT_FALSE(vm.exportRun.exportFailed) << vm.exportRun.exportResult;
    EXPECT_TRUE(fs::is_regular_file(out("blocked.mp4")));
    EXPECT_NE(vm.exportRun.exportResult.find("\n(could not write " + out("blocked.srt") + ": "), std::string::npos)
        << vm.exportRun.exportResult;
}

TEST_F(VideoExportRun, EachFailureText) {
    // No path.
    blankTimeline(5);
    vm.beginExport();
    EXPECT_EQ(vm.exportRun.exportResult, "Choose an output file first");
    EXPECT_TRUE(vm.exportRun.exportFailed);
    EXPECT_FALSE(vm.exportRun.exporting);

    // An empty range.
    vm.timeline.length = 0;
    vm.exportDialog.exportPath = out("empty.mp4");
    vm.beginExport();
    EXPECT_EQ(vm.exportRun.exportResult, "Nothing to export (timeline is empty)");
    EXPECT_FALSE(vm.exportRun.exporting);
    EXPECT_FALSE(fs::exists(out("empty.mp4")));

    // A frame the compositor cannot render: the encoder is killed, the file stays.
    vm.timeline.length = 5;
    vm.exportCompositor.sources.layer = "this is not a shader";
    vm.exportDialog.exportPath = out("unrendered.mp4");
    runToEnd();
    EXPECT_EQ(vm.exportRun.exportResult, "render failed");
    EXPECT_TRUE(vm.exportRun.exportFailed);
    expectRunFreed();
    vm.exportCompositor.sources = builtInCompositorSources();

    {
        // ffmpeg missing.
        import_test::ToolFolder tools;
        vm.exportDialog.exportPath = out("noffmpeg.mp4");
        vm.exportRun.exportDone = false;
        vm.beginExport();
        EXPECT_EQ(vm.exportRun.exportResult, "ffmpeg not found (Video > FFmpeg location...)");
        EXPECT_TRUE(vm.exportRun.exportFailed);
        EXPECT_FALSE(vm.exportRun.exporting);
        EXPECT_FALSE(vm.exportRun.exportDone);
    }
    {
        // ffmpeg dying mid-run: its exit code and log.
        import_test::ToolFolder tools;
        tools.writeScript("ffmpeg", "head -c 30000 >/dev/null\necho 'dying on purpose' >&2\nexit 3\n");
        vm.timeline.length = 400;
        vm.exportDialog.exportPath = out("died.mp4");
        const int slices = runToEnd();
        EXPECT_GE(slices, 1);
        EXPECT_TRUE(vm.exportRun.exportFailed);
        EXPECT_NE(vm.exportRun.exportResult.find("exit 3"), std::string::npos) << vm.exportRun.exportResult;
        EXPECT_NE(vm.exportRun.exportResult.find("dying on purpose"), std::string::npos) << vm.exportRun.exportResult;
        EXPECT_LT(vm.exportRun.exportFramesWritten, 400);
        expectRunFreed();
    }
}

TEST_F(VideoExportRun, TheOutputMayNotBeOneOfTheSourceFiles) {
    const std::string clipPath = makeClip("numbers.mp4", 5);
    const std::string nestedPath = makeClip("nested.mp4", 5);
    ASSERT_GT(vm.timeline.addClip(track("V1"), numberedClip(clipPath, 5), 0), 0);
    const auto size = fs::file_size(clipPath);
    fs::create_directories(media.path() / "sub");
    // The same file by another spelling, and through a link.
    fs::create_symlink(clipPath, media.path() / "link.mp4");
    for (const std::string& path : {out("sub/../numbers.mp4"), out("link.mp4"), out("numbers.mov")}) {
        vm.exportDialog.exportPath = path;
        vm.beginExport();
        EXPECT_EQ(vm.exportRun.exportResult, "The output file is one of the timeline's source files") << path;
        EXPECT_FALSE(vm.exportRun.exporting);
        EXPECT_EQ(fs::file_size(clipPath), size);
    }
    // A file shown only inside a composition the timeline shows.
    Timeline nested;
    nested.width = 64;
    nested.height = 48;
    nested.compId = 5;
    nested.addTrack("V1", kTrackVideo);
    ASSERT_GT(nested.addClip(0, numberedClip(nestedPath, 5), 0), 0);
    vm.compositions[5] = nested;
    Clip shows;
    shows.comp = 5;
    shows.length = 5;
    ASSERT_GT(vm.timeline.addClip(track("V2"), shows, 0), 0);
    vm.exportDialog.exportPath = nestedPath;
    vm.beginExport();
    EXPECT_EQ(vm.exportRun.exportResult, "The output file is one of the timeline's source files");
    EXPECT_FALSE(vm.exportRun.exporting);
}

TEST_F(VideoExportRun, CancelLeavesNoPartialFileAndSlicesKeepTheInterfaceLive) {
    vm.timeline.width = 320;
    vm.timeline.height = 240;
    blankTimeline(2000);
    vm.setPlaySpeed(1);
    vm.exportDialog.exportPath = out("cancelled.mp4");
    vm.beginExport();
    ASSERT_TRUE(vm.exportRun.exporting) << vm.exportRun.exportResult;
    EXPECT_FALSE(vm.playback.playing) << "a run stops playback";
    int slices = 0;
    while (vm.exportRun.exporting && vm.exportRun.exportFramesWritten < 150) {
        const int64_t before = vm.exportRun.exportFramesWritten;
        const auto start = std::chrono::steady_clock::now();
        vm.exportStep(pipeline);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        EXPECT_GE(vm.exportRun.exportFramesWritten, before + 1) << "every slice renders at least one frame";
        // The slice ends after about 50 ms; one frame may run over it.
        EXPECT_LT(ms, 2000.0);
        ++slices;
    }
    EXPECT_GT(slices, 1) << "the run is cut into slices";
    // The playback clock stands still while the run goes on.
    vm.playback.playing = true;
    const int64_t playhead = vm.playhead;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    vm.update();
    EXPECT_EQ(vm.playhead, playhead);
    vm.stopPlayback();

    vm.finishExport(true);
    EXPECT_EQ(vm.exportRun.exportResult, "Export cancelled");
    EXPECT_TRUE(vm.exportRun.exportFailed);
    EXPECT_FALSE(fs::exists(out("cancelled.mp4")));
    EXPECT_TRUE(fs::is_empty(media.path())) << "the partly written file goes with the cancel";
    expectRunFreed();
}

// A finished export, with its captions beside it, exported again to the same
// path: a cancel part-way, a frame the compositor cannot render and an
// encoder option ffmpeg refuses each leave both files byte for byte, with no
// partly written file in the folder; a run that finishes replaces them.
TEST_F(VideoExportRun, AnEarlierExportSurvivesARunThatDoesNotFinish) {
    vm.timeline.width = 320;
    vm.timeline.height = 240;
    blankTimeline(25);
    const int captions = vm.timeline.addTrack("C1", kTrackCaptions);
    Clip caption;
    caption.caption = true;
    caption.text = "first take";
    caption.length = 10;
    ASSERT_GT(vm.timeline.addClip(captions, caption, 0), 0);
    vm.exportDialog.writeSrtBeside = true;
    vm.exportDialog.burnCaptions = false;
    vm.exportDialog.exportPath = out("export1.mp4");
    runToEnd();
    ASSERT_FALSE(vm.exportRun.exportFailed) << vm.exportRun.exportResult;
    const auto readAll = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string video = readAll(out("export1.mp4")), subtitles = readAll(out("export1.srt"));
    ASSERT_FALSE(video.empty());
    ASSERT_NE(subtitles.find("first take"), std::string::npos);
    const std::vector<std::string> files = {"export1.mp4", "export1.srt"};
    const auto filesHere = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(media.path())) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    ASSERT_EQ(filesHere(), files);
    vm.timeline.findClip(vm.timeline.tracks[static_cast<size_t>(captions)].clips[0].id)->text = "second take";

    struct Case {
        const char* what;
        std::function<void()> run;
        const char* result;  // the start of the result text
    };
    const Case cases[] = {
        {"cancelled",
         [&] {
             vm.timeline.length = 2000;
             vm.beginExport();
             ASSERT_TRUE(vm.exportRun.exporting) << vm.exportRun.exportResult;
             while (vm.exportRun.exporting && vm.exportRun.exportFramesWritten < 60) vm.exportStep(pipeline);
             vm.finishExport(true);
         },
         "Export cancelled"},
        {"a frame that cannot be rendered",
         [&] {
             vm.exportCompositor.sources.layer = "this is not a shader";
             runToEnd();
             vm.exportCompositor.sources = builtInCompositorSources();
         },
         "render failed"},
        {"an encoder option ffmpeg refuses",
         [&] {
             vm.exportDialog.exportSettings.extraArgs = "-profile:v no_such_profile";
             runToEnd();
             vm.exportDialog.exportSettings.extraArgs.clear();
         },
         "ffmpeg failed (exit "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vm.timeline.length = 25;
        c.run();
        EXPECT_FALSE(vm.exportRun.exporting);
        EXPECT_TRUE(vm.exportRun.exportFailed);
        EXPECT_TRUE(startsWith(vm.exportRun.exportResult, c.result)) << vm.exportRun.exportResult;
        EXPECT_EQ(filesHere(), files) << "no partly written file is left";
        EXPECT_TRUE(readAll(out("export1.mp4")) == video) << "the earlier export is unchanged";
        EXPECT_EQ(readAll(out("export1.srt")), subtitles);
    }

    runToEnd();
    ASSERT_FALSE(vm.exportRun.exportFailed) << vm.exportRun.exportResult;
    EXPECT_EQ(filesHere(), files);
    EXPECT_NE(readAll(out("export1.srt")).find("second take"), std::string::npos);
    EXPECT_NEAR(probeMedia(out("export1.mp4")).duration, 1.0, 0.05);
}

TEST_F(VideoExportRun, NewProjectAndClosingTheTimelineCancelARun) {
    blankTimeline(500);
    vm.exportDialog.exportPath = out("reset.mp4");
    vm.beginExport();
    ASSERT_TRUE(vm.exportRun.exporting);
    vm.exportStep(pipeline);
    vm.closeTimeline();
    EXPECT_EQ(vm.exportRun.exportResult, "Export cancelled");
    expectRunFreed();

    vm.setActive(true);
    vm.timeline.length = 500;
    vm.exportDialog.exportPath = out("reset2.mp4");
    vm.beginExport();
    ASSERT_TRUE(vm.exportRun.exporting);
    vm.newProject();
    EXPECT_EQ(vm.exportRun.exportResult, "Export cancelled");
    EXPECT_FALSE(vm.exportRun.exporting);
    EXPECT_TRUE(vm.exportDialog.exportPath.empty());
}

TEST_F(VideoExportRun, CaptionsAreBurntInOnlyWhenAsked) {
    const std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!fs::exists(font)) GTEST_SKIP() << "no DejaVu Sans at " << font;
    vm.timeline.width = 160;
    vm.timeline.height = 90;
    blankTimeline(5);
    const int layer = vm.timeline.addTrack("Speech", kTrackCaptions);
    vm.timeline.tracks[static_cast<size_t>(layer)].style.textStyle.font = font;
    ASSERT_GT(vm.addCaptionAt(0, layer, "HELLO WORLD"), 0);
    vm.exportDialog.exportSettings.format = 18;  // FFV1, so the caption's pixels survive the file

    // The brightest value of the first frame of an export.
    const auto brightest = [&](const std::string& name) {
        vm.exportDialog.exportPath = out(name);
        runToEnd();
        EXPECT_FALSE(vm.exportRun.exportFailed) << vm.exportRun.exportResult;
        const MediaInfo info = probeMedia(vm.exportDialog.exportSettings.path);
        EXPECT_TRUE(info.ok) << info.error;
        FrameDecoder decoder(info, 160, 90, 64 << 20, false);
        FramePtr frame = decoder.getFrame(0, 20000);
        if (!frame) return -1;
        int most = 0;
        for (size_t i = 0; i < frame->pixels.size(); i += 4) most = std::max<int>(most, frame->pixels[i]);
        return most;
    };
    vm.exportDialog.burnCaptions = false;
    EXPECT_LT(brightest("plain.mkv"), 40) << "a caption reached the file without being burnt in";
    vm.exportDialog.burnCaptions = true;
    EXPECT_GT(brightest("burnt.mkv"), 150) << "the burnt-in caption is missing";
}

TEST_F(VideoExportRun, TheSoundOfANestedCompositionIsInTheExportAtItsPlace) {
    // A one-second 1 kHz tone inside composition 5, whose clip stands on V1
    // from 1 s to 3 s with the composition's second 0.5 at its start.
    const std::string tone = out("nested_tone.wav");
    media_test::makeMedia({"-f", "lavfi", "-i", "sine=frequency=1000:sample_rate=48000:duration=2", tone});
    Timeline comp;
    comp.compId = 5;
    comp.addTrack("A1", kTrackAudio);
    Clip inner;
    inner.path = tone;
    inner.audio = true;
    inner.hasAudio = true;
    inner.srcDuration = 2.0;
    inner.length = 25;
    ASSERT_GT(comp.addClip(0, inner, 25), 0);  // composition seconds 1 to 2
    vm.compositions[5] = comp;
    Clip holder;
    holder.comp = 5;
    holder.name = "comp";
    holder.srcIn = 0.5;
    holder.length = 50;
    ASSERT_GT(vm.timeline.addClip(track("V1"), holder, 25), 0);
    vm.timeline.length = 100;
    vm.exportDialog.exportSettings.format = 23;  // WAV
    vm.exportDialog.exportPath = out("nested.wav");

    // The command the export dialog shows reads the same inputs.
    const std::vector<AudioMixItem> items = vm.exportAudioItems(vm.timeline);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_NEAR(items[0].start, 1.5, 1e-9);
    EXPECT_NEAR(items[0].end, 2.5, 1e-9);
    EXPECT_NEAR(items[0].sourceOffset, 0.0, 1e-9);

    runToEnd();
    ASSERT_FALSE(vm.exportRun.exportFailed) << vm.exportRun.exportResult;
    // With the range the run used.
    std::vector<std::string> args;
    buildFfmpegArgs(args, vm.timeline, vm.exportDialog.exportSettings, "ffmpeg", vm.exportAudioItems(vm.timeline));
    const auto input = std::find(args.begin(), args.end(), tone);
    ASSERT_NE(input, args.end());
    EXPECT_EQ(*(input - 1), "-i");
    // The export dialog's command shows it as well.
    EXPECT_NE(vm.exportCommandPreview().find(tone), std::string::npos) << vm.exportCommandPreview();
    const std::string raw = out("nested.raw");
    media_test::makeMedia({"-i", vm.exportDialog.exportSettings.path, "-f", "s16le", "-ac", "1", "-ar", "8000", raw});
    std::ifstream in(raw, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    ASSERT_GE(samples.size(), size_t(8000 * 39 / 10));
    // Loudness of each tenth of a second: the tone from 1.5 s to 2.5 s only.
    for (size_t tenth = 0; tenth + 1 < samples.size() / 800 && tenth < 40; ++tenth) {
        double sum = 0;
        for (size_t i = tenth * 800; i < tenth * 800 + 800; ++i) sum += double(samples[i]) * samples[i];
        const double rms = std::sqrt(sum / 800) / 32768.0;
        const double at = tenth / 10.0;
        if (at >= 1.5 && at < 2.4) EXPECT_GT(rms, 0.04) << at;  // a sine at -18 dBFS
        if (at < 1.4 || at >= 2.6) EXPECT_LT(rms, 0.01) << at;
    }
}

// The short ways of the export (one opaque clip drawn straight into the
// frame, a neutral master grade or clip grade left out) against the general path: each
// timeline of the table is exported both ways to FFV1 through the real
// Pipeline, and every decoded frame of the two files must be the same bytes.
TEST_F(VideoExportRun, TheShortPathsExportTheFramesOfTheGeneralPath) {
    const std::string picture = out("pattern.mkv");
    media_test::makeMedia({"-f", "lavfi", "-i", "testsrc2=s=64x48:r=25,noise=alls=40:allf=t+u", "-frames:v", "6", "-c:v", "ffv1",
                           "-pix_fmt", "bgr0", picture});
    GradeState neutral;
    GradeState warm;
    warm.white = 150.0f;
    const GradeState* master = &neutral;
    int gradePasses = 0;
    // The App's grade pass: the master grade through the Pipeline into the target.
    vm.gradeRenderer = [&](unsigned source, int w, int h, int64_t frame, bool, unsigned target) {
        ++gradePasses;
        pipeline.setSourceFromFramebuffer(source, w, h);
        pipeline.uploadCurves(*master);
        pipeline.depthTexture = 0;
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        glViewport(0, 0, w, h);
        pipeline.render(*master, w, h, static_cast<float>(frame));
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return target;
    };
    bool shortPaths = true;
    vm.masterGradeNeutral = [&] { return shortPaths && master == &neutral; };

    enum ClipGrade { kUngraded, kNeutralClipGrade, kWarmClipGrade };
    struct Case {
        const char* name;
        bool warmMaster;
        float scale;      // of the clip on V1
        bool secondClip;  // a half-size clip on V2 over it
        ClipGrade clipGrade = kUngraded;
    };
    const Case cases[] = {
        {"one opaque clip, neutral grade", false, 1.0f, false},
        {"one scaled clip, neutral grade", false, 0.7f, false},
        {"two layers, neutral grade", false, 1.0f, true},
        {"one opaque clip, a warm master grade", true, 1.0f, false},
        {"one opaque clip graded with nothing active", false, 1.0f, false, kNeutralClipGrade},
        {"one scaled clip graded with nothing active", false, 0.7f, false, kNeutralClipGrade},
        {"one opaque clip with a warm clip grade", false, 1.0f, false, kWarmClipGrade},
    };
    vm.exportDialog.exportSettings.format = 18;  // FFV1
    // The editor's judgement of clip grades; the general way runs every grade.
    const auto judge = vm.exportCompositor.gradeIsNeutral;
    ASSERT_TRUE(judge);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (Track& t : vm.timeline.tracks) t.clips.clear();
        master = c.warmMaster ? &warm : &neutral;
        Clip clip = numberedClip(picture, 6);
        clip.params[kParamScale] = KeyTrack(c.scale);
        clip.graded = c.clipGrade != kUngraded;
        if (c.clipGrade == kWarmClipGrade) clip.grade.write() = warm;
        ASSERT_GT(vm.timeline.addClip(track("V1"), clip, 0), 0);
        if (c.secondClip) {
            Clip top = numberedClip(picture, 6);
            top.params[kParamScale] = KeyTrack(0.5f);
            top.params[kParamPosX] = KeyTrack(0.2f);
            ASSERT_GT(vm.timeline.addClip(track("V2"), top, 0), 0);
        }
        std::vector<std::vector<uint8_t>> frames[2];
        int passes[2] = {0, 0};
        int64_t direct[2] = {0, 0};
        int64_t clipGrades[2] = {0, 0};
        for (int way = 0; way < 2; ++way) {
            shortPaths = way == 0;
            vm.exportCompositor.directDraw = shortPaths;
            vm.exportCompositor.gradeIsNeutral = shortPaths ? judge : nullptr;
            const int64_t directBefore = vm.exportCompositor.counters.directDraws;
            const int64_t gradesBefore = vm.exportCompositor.counters.grades;
            gradePasses = 0;
            vm.exportDialog.exportPath = out(std::string(shortPaths ? "short" : "general") + ".mkv");
            runToEnd();
            ASSERT_FALSE(vm.exportRun.exportFailed) << vm.exportRun.exportResult;
            passes[way] = gradePasses;
            direct[way] = vm.exportCompositor.counters.directDraws - directBefore;
            clipGrades[way] = vm.exportCompositor.counters.grades - gradesBefore;
            const MediaInfo info = probeMedia(vm.exportDialog.exportSettings.path);
            ASSERT_TRUE(info.ok) << info.error;
            FrameDecoder decoder(info, 64, 48, 64 << 20, false);
            for (int64_t n = 0; n < 6; ++n) {
                FramePtr frame = decoder.getFrame(n, 20000);
                ASSERT_TRUE(frame) << n;
                frames[way].push_back(frame->pixels);
            }
        }
        EXPECT_EQ(passes[0], c.warmMaster ? 6 : 0);
        EXPECT_EQ(passes[1], 6);
        EXPECT_EQ(direct[0], c.scale == 1.0f && !c.secondClip ? 6 : 0);
        EXPECT_EQ(direct[1], 0);
        // A clip grade with nothing active is left out wherever the clip is drawn.
        const bool gradeLeftOut = c.clipGrade == kNeutralClipGrade;
        EXPECT_EQ(clipGrades[0], c.clipGrade == kUngraded || gradeLeftOut ? 0 : 6);
        EXPECT_EQ(clipGrades[1], c.clipGrade == kUngraded ? 0 : 6);
        for (size_t n = 0; n < 6; ++n) {
            EXPECT_TRUE(frames[0][n] == frames[1][n]) << "frame " << n;
            if (n > 0) EXPECT_FALSE(frames[0][n] == frames[0][n - 1]) << "the clip does not move at frame " << n;
        }
    }
}

// The composite of two clips overlapping with a cross dissolve, the second
// graded, and a text layer added over part of both (selected, so marked
// graded with nothing active), exported to FFV1 by the short ways (the bottom
// clip straight into the frame, layers drawn over the part they cover,
// neutral grades left out) and by the whole-frame path running every grade:
// every decoded frame is the same bytes.
TEST_F(VideoExportRun, ACompositeOfLayersExportsTheFramesOfTheWholeFramePath) {
    const std::string picture = out("pattern.mkv");
    media_test::makeMedia({"-f", "lavfi", "-i", "testsrc2=s=64x48:r=25,noise=alls=40:allf=t+u", "-frames:v", "24",
                           "-c:v", "ffv1", "-pix_fmt", "bgr0", picture});
    const int a = vm.timeline.addClip(track("V1"), numberedClip(picture, 15), 0);
    Clip second = numberedClip(picture, 12);
    second.graded = true;
    GradeState& grade = second.grade.write();
    grade.gamma = 1.3f;
    grade.temp = 25.0f;
    grade.black = 12.0f;
    const int b = vm.timeline.addClip(track("V2"), second, 12);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    ASSERT_GT(vm.timeline.addTransition(a, b, 0, 3), 0);
    vm.seek(4, false);
    vm.addGraphicsLayer(0);  // "Your text", selected
    ASSERT_EQ(vm.selection.size(), 1u);
    Clip* text = vm.timeline.findClip(vm.selection[0]);
    ASSERT_NE(text, nullptr);
    text->length = 16;
    text->gfx.write().text.style.font = std::string(OXTALINE_FONTS_DIR) + "/IBMPlexSans-Regular.ttf";
    ASSERT_NE(vm.gradeTarget(), nullptr);
    ASSERT_TRUE(text->graded);
    ASSERT_EQ(vm.timeline.duration(), 24);

    vm.exportDialog.exportSettings.format = 18;  // FFV1
    const auto judge = vm.exportCompositor.gradeIsNeutral;
    std::vector<std::vector<uint8_t>> frames[2];
    CompositorCounters used[2];
    for (int way = 0; way < 2; ++way) {
        const bool shortWays = way == 0;
        VideoCompositor& compositor = vm.exportCompositor;
        compositor.directDraw = compositor.boundedLayers = shortWays;
        compositor.gradeIsNeutral = shortWays ? judge : nullptr;
        const CompositorCounters before = compositor.counters;
        vm.exportDialog.exportPath = out(shortWays ? "short.mkv" : "whole.mkv");
        runToEnd();
        ASSERT_FALSE(vm.exportRun.exportFailed) << vm.exportRun.exportResult;
        used[way].grades = compositor.counters.grades - before.grades;
        used[way].neutralGrades = compositor.counters.neutralGrades - before.neutralGrades;
        used[way].boundedPasses = compositor.counters.boundedPasses - before.boundedPasses;
        used[way].baseDraws = compositor.counters.baseDraws - before.baseDraws;
        const MediaInfo info = probeMedia(vm.exportDialog.exportSettings.path);
        ASSERT_TRUE(info.ok) << info.error;
        FrameDecoder decoder(info, 64, 48, 64 << 20, false);
        for (int64_t n = 0; n < 24; ++n) {
            FramePtr frame = decoder.getFrame(n, 20000);
            ASSERT_TRUE(frame) << n;
            frames[way].push_back(frame->pixels);
        }
    }
    vm.exportCompositor.directDraw = vm.exportCompositor.boundedLayers = true;
    vm.exportCompositor.gradeIsNeutral = judge;
    // The second clip's 12 frames are graded both ways; the text layer's 16 only by the whole-frame path.
    EXPECT_EQ(used[0].grades, 12);
    EXPECT_EQ(used[0].neutralGrades, 16);
    EXPECT_EQ(used[1].grades, 28);
    EXPECT_GT(used[0].boundedPasses, 0);
    EXPECT_GT(used[0].baseDraws, 0);
    EXPECT_EQ(used[1].boundedPasses, 0);
    for (size_t n = 0; n < 24; ++n) EXPECT_TRUE(frames[0][n] == frames[1][n]) << "frame " << n;
    EXPECT_FALSE(frames[0][10] == frames[0][11]) << "the composite changes from frame to frame";
}

// Two pieces of one file dissolving out of source order for a second, 130
// frames apart in the file, at a size whose export decoders hold only 72
// frames: each piece streams from a decoder of its own, so ffmpeg never
// restarts at a seek, and every frame still shows its own piece's picture.
TEST_F(VideoExportRun, APieceOfTheSameFileFarAwayNeverMakesTheOtherRestart) {
    const std::string source = out("long_gop.mp4");
    // Frame n shows red n; one keyframe for the whole file, so a seek decodes from its start.
    media_test::makeMedia({"-f", "lavfi", "-i",
                           "color=c=black:s=640x360:r=25,format=rgb24,geq=r='mod(N,256)':g='0':b='0'", "-frames:v",
                           "160", "-c:v", "libx264rgb", "-qp", "0", "-g", "250", "-pix_fmt", "rgb24", source});
    vm.timeline.width = 640;
    vm.timeline.height = 360;
    const auto piece = [&](double srcIn, int64_t length) {
        Clip clip = numberedClip(source, length);
        clip.srcW = 640;
        clip.srcH = 360;
        clip.srcDuration = 160 / 25.0;
        clip.srcIn = srcIn;
        return clip;
    };
    const int late = vm.timeline.addClip(track("V1"), piece(100 / 25.0, 55), 0);  // source 100-154
    const int early = vm.timeline.addClip(track("V2"), piece(0, 40), 30);          // source 0-39
    ASSERT_GT(late, 0);
    ASSERT_GT(early, 0);
    ASSERT_GT(vm.timeline.addTransition(late, early, 0, 25), 0);  // frames 30-54: sources 130-154 and 0-24
    vm.exportDialog.exportSettings.format = 18;                   // FFV1
    vm.exportDialog.exportPath = out("dissolve.mkv");
    runToEnd();
    ASSERT_FALSE(vm.exportRun.exportFailed) << vm.exportRun.exportResult;
    EXPECT_EQ(vm.exportRun.exportFramesWritten, 70);
    EXPECT_LE(vm.exportRun.decoderRestarts, 2u);
    expectRunFreed();

    const MediaInfo info = probeMedia(vm.exportDialog.exportSettings.path);
    ASSERT_TRUE(info.ok) << info.error;
    FrameDecoder decoder(info, 640, 360, 64 << 20, false);
    decoder.setPlayback(true, 1);
    for (const auto& [frame, red] : {std::pair{0, 100}, {29, 129}, {55, 25}, {69, 39}}) {
        const FramePtr picture = decoder.getFrame(frame, 20000);
        ASSERT_TRUE(picture) << frame;
        EXPECT_NEAR(picture->pixels[(180 * 640 + 320) * 4], red, 3) << "frame " << frame;
    }
}

// Exported, saved in a project file, reopened and exported again: every
// frame the same bytes. The cases: subtitles imported with an overlapping cue
// (which goes to the overflow layer, its box over the other's) and a cue of
// non-ASCII text, burnt in; a text layer with a box, a border and a box shadow.
// Their styles hold the default colours, which the file keeps at 8 bits.
TEST_F(VideoExportRun, AReopenedProjectExportsTheFramesItExportedBeforeTheSave) {
    vm.exportDialog.exportSettings.format = 18;  // FFV1: every pixel survives the file
    vm.exportDialog.burnCaptions = true;
    const auto exportFrames = [&](const std::string& name) {
        std::vector<std::vector<uint8_t>> frames;
        vm.exportDialog.exportPath = out(name);
        runToEnd();
        EXPECT_FALSE(vm.exportRun.exportFailed) << vm.exportRun.exportResult;
        const MediaInfo info = probeMedia(vm.exportDialog.exportSettings.path);
        EXPECT_TRUE(info.ok) << info.error;
        FrameDecoder decoder(info, 320, 180, 64 << 20, false);
        for (int64_t n = 0; n < vm.timeline.duration(); ++n) {
            FramePtr frame = decoder.getFrame(n, 20000);
            if (!frame) break;
            frames.push_back(frame->pixels);
        }
        return frames;
    };
    const std::function<void()> cases[] = {
        [&] {
            const std::string srt = out("talk.srt");
            std::ofstream(srt, std::ios::binary)
                << "1\n00:00:00,000 --> 00:00:01,200\nGood evening, everyone\n\n"
                   "2\n00:00:00,600 --> 00:00:02,000\n\xC3\x87""a va, d\xC3\xA9j\xC3\xA0 vu \xE2\x80\x94 na\xC3\xAFve "
                   "\xC3\x85ngstr\xC3\xB6m\n";
            vm.importSubtitleFile(srt, -1);
            ASSERT_NE(vm.statusText.find("Imported 2 captions"), std::string::npos) << vm.statusText;
            ASSERT_EQ(vm.timeline.tracks.back().clips.size(), 1u) << "no overflow layer";
            for (Track& layer : vm.timeline.tracks)
                layer.style.textStyle.font = std::string(OXTALINE_FONTS_DIR) + "/IBMPlexSans-Regular.ttf";
        },
        [&] {
            vm.addGraphicsLayer(0);
            Clip* text = vm.timeline.findClip(vm.selection.at(0));
            ASSERT_NE(text, nullptr);
            text->length = 50;
            TextStyle& style = text->gfx.write().text.style;
            style.font = std::string(OXTALINE_FONTS_DIR) + "/IBMPlexSans-Regular.ttf";
            style.background = true;
            style.paddingX = style.paddingY = 6.0f;
            style.borderWidth = 2.0f;
            style.shadow = true;
        },
    };
    for (size_t c = 0; c < std::size(cases); ++c) {
        SCOPED_TRACE(c == 0 ? "captions from subtitles" : "a text layer with a box");
        vm.newProject();
        vm.timeline.width = 320;
        vm.timeline.height = 180;
        cases[c]();
        if (HasFatalFailure()) return;
        const auto before = exportFrames("before.mkv");
        ASSERT_EQ(static_cast<int64_t>(before.size()), vm.timeline.duration());
        ASSERT_GT(*std::max_element(before[20].begin(), before[20].end()), 150) << "nothing was drawn";

        ProjectFile project;
        project.timeline = vm.projectJson();
        const std::string projectPath = out("reopened.oxproj");
        std::string error;
        ASSERT_TRUE(writeProjectFile(projectPath, project, &error)) << error;
        ProjectFile reopened;
        ASSERT_TRUE(readProjectFile(projectPath, reopened, &error)) << error;
        ASSERT_TRUE(vm.loadProject(reopened.timeline, error)) << error;

        const auto after = exportFrames("after.mkv");
        ASSERT_EQ(after.size(), before.size());
        for (size_t n = 0; n < before.size(); ++n) {
            int values = 0, most = 0;
            for (size_t i = 0; i < before[n].size(); ++i) {
                const int d = std::abs(int(before[n][i]) - int(after[n][i]));
                values += d != 0;
                most = std::max(most, d);
            }
            EXPECT_EQ(values, 0) << "frame " << n << ": differs by up to " << most;
        }
    }
}
