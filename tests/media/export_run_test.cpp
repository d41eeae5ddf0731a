// Real exports through Debian's ffmpeg: every format row, then the mixed sound
// decoded again.
#include <gtest/gtest.h>

#include "media/export_job.h"
#include "media/process.h"
#include "tests/media/export_fixtures.h"
#include "tests/support/temp_folder.h"

using namespace export_test;
using nlohmann::json;

namespace {

constexpr int kW = 256, kH = 144, kFrames = 10;

const json* streamOf(const json& report, const std::string& type) {
    for (const json& s : report["streams"])
        if (s.value("codec_type", "") == type) return &s;
    return nullptr;
}

// The colour atom of a MOV file as the demuxer's trace reports it.
std::string movColourAtom(const std::string& path) {
    std::string out, err;
    runCapture({"ffprobe", "-v", "trace", path}, out, &err);
    const size_t at = err.find("nclc:");
    return at == std::string::npos ? std::string() : err.substr(at, err.find('\n', at) - at);
}

}  // namespace

TEST(ExportRun, EveryFormatRowGivesTheStreamsItsCommandAskedFor) {
    test_support::TempFolder folder;
    const auto clip = makePictureClip(folder.path(), kW, kH, kFrames);
    const auto frames = bottomUpFrames(clip, kW, kH, kFrames);
    ASSERT_EQ(frames.size(), static_cast<size_t>(kFrames));
    const Timeline tl = soundTimeline({soundClip(clip.string(), 0, kFrames)}, kW, kH);

    struct Row {
        int format;
        const char* codec;
        const char* pixelFormat;  // as ffmpeg decodes it; empty: audio only
        const char* audioCodec;   // empty: no sound stream
        const char* profile;      // ProRes and DNxHR; empty: not checked
        bool colourTags;
    };
    // ffmpeg decodes ProRes 4444 as 12-bit whatever the encoder was given.
    const std::vector<Row> rows = {
        {0, "h264", "yuv420p", "aac", "", true},
        {1, "hevc", "yuv420p", "aac", "", true},
        {2, "prores", "yuv422p10le", "aac", "HQ", true},
        {3, "prores", "yuv444p12le", "aac", "4444", true},
        {4, "dnxhd", "yuv422p", "aac", "DNXHR HQ", true},
        {5, "png", "rgb24", "", "", false},
        {6, "h264", "yuv420p", "aac", "", true},
        {7, "hevc", "yuv420p", "aac", "", true},
        {8, "av1", "yuv420p", "aac", "", true},
        {9, "vp9", "yuv420p", "opus", "", true},
        {10, "prores", "yuv422p10le", "aac", "Proxy", true},
        {11, "prores", "yuv422p10le", "aac", "LT", true},
        {12, "prores", "yuv422p10le", "aac", "Standard", true},
        {13, "prores", "yuv444p12le", "aac", "XQ", true},
        {14, "dnxhd", "yuv422p", "aac", "DNXHR LB", true},
        {15, "dnxhd", "yuv422p", "aac", "DNXHR SQ", true},
        {16, "dnxhd", "yuv422p10le", "aac", "DNXHR HQX", true},
        {17, "dnxhd", "yuv444p10le", "aac", "DNXHR 444", true},
        {18, "ffv1", "yuv420p", "aac", "", true},
        {19, "h264", "yuv420p", "aac", "", true},
        {20, "gif", "bgra", "", "", false},
        {21, "mjpeg", "yuvj444p", "", "", false},
        {22, "tiff", "rgb24", "", "", false},
        {23, "pcm_s24le", "", "", "", false},
        {24, "flac", "", "", "", false},
        {25, "mp3", "", "", "", false},
        {26, "aac", "", "", "", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(formatName(r.format));
        test_support::TempFolder out;
        ExportSettings s;
        exportSettingsFromJson(json{{"format", r.format}}, s);  // the container's sound codec rule
        s.path = (out.path() / (std::string("export.") + formatExtension(r.format))).string();
        s.width = kW;
        s.height = kH;
        s.rangeStart = 0;
        s.rangeEnd = kFrames;
        runExport(tl, s, frames);
        if (HasFatalFailure()) return;

        if (formatIsImageSequence(r.format)) {
            std::vector<std::string> expected;
            for (int i = 1; i <= kFrames; ++i) {
                char name[64];
                std::snprintf(name, sizeof name, "export_%06d.%s", i, formatExtension(r.format));
                expected.push_back(name);
            }
            EXPECT_EQ(filesIn(out.path()), expected);
            const json report = probeExport(out.path() / expected[0]);
            const json* video = streamOf(report, "video");
            ASSERT_TRUE(video);
            EXPECT_EQ((*video)["codec_name"], r.codec);
            EXPECT_EQ((*video)["pix_fmt"], r.pixelFormat);
            EXPECT_EQ((*video)["width"], kW);
            continue;
        }
        const json report = probeExport(s.path);
        const json* video = streamOf(report, "video");
        const json* audio = streamOf(report, "audio");
        if (formatIsAudioOnly(r.format)) {
            EXPECT_FALSE(video);
            ASSERT_TRUE(audio);
            EXPECT_EQ((*audio)["codec_name"], r.codec);
            EXPECT_EQ((*audio)["sample_rate"], "48000");
            EXPECT_EQ((*audio)["channels"], 2);
            EXPECT_NEAR(std::stod(report["format"]["duration"].get<std::string>()), kFrames / 25.0, 0.06);
            continue;
        }
        ASSERT_TRUE(video);
        EXPECT_EQ((*video)["codec_name"], r.codec);
        EXPECT_EQ((*video)["width"], kW);
        EXPECT_EQ((*video)["height"], kH);
        EXPECT_EQ((*video)["nb_read_frames"], std::to_string(kFrames));
        EXPECT_EQ((*video)["pix_fmt"], r.pixelFormat);
        if (*r.profile) {
            EXPECT_EQ(video->value("profile", ""), r.profile);
        }
        if (r.colourTags) {
            EXPECT_EQ(video->value("color_range", ""), "tv");
        }
        if (r.colourTags && formatKind(r.format) == kExportProRes) {
            // ffmpeg 5.1's ProRes encoder takes the frame header's colour from
            // the frames, so only the MOV colour atom carries the tags.
            EXPECT_EQ(movColourAtom(s.path), "nclc: pri 1 trc 1 matrix 1");
        } else if (r.colourTags) {
            EXPECT_EQ(video->value("color_space", ""), "bt709");
            EXPECT_EQ(video->value("color_primaries", ""), "bt709");
            EXPECT_EQ(video->value("color_transfer", ""), "bt709");
        }
        if (*r.audioCodec) {
            ASSERT_TRUE(audio);
            EXPECT_EQ((*audio)["codec_name"], r.audioCodec);
        } else {
            EXPECT_FALSE(audio);
        }
    }
}

TEST(ExportRun, TheMixedSoundHasItsPlacesFadesVolumesAndTempo) {
    test_support::TempFolder folder;
    const std::string sine4 = makeSine(folder.path(), 4.0, "sine4.wav").string();
    const std::string sine1 = makeSine(folder.path(), 1.0, "sine1.wav").string();
    const double full = 0.5 / std::sqrt(2.0);  // the sine's own level
    struct Window {
        double from, to, level;  // seconds, expected level relative to full scale
    };
    struct Case {
        const char* what;
        Clip clip;
        float trackGain;
        std::vector<Window> windows;
    };
    auto with = [](Clip c, auto change) {
        change(c);
        return c;
    };
    const std::vector<Case> cases = {
        {"a later clip starts after the silence", soundClip(sine4, 25, 25), 1.0f,
         {{0.0, 0.95, 0.0}, {1.05, 1.95, full}, {2.05, 3.0, 0.0}}},
        {"fades ramp in and out", with(soundClip(sine4, 0, 50), [](Clip& c) { c.fadeIn = 25, c.fadeOut = 25; }), 1.0f,
         {{0.0, 0.08, 0.04 * full}, {0.45, 0.55, 0.5 * full}, {0.95, 1.05, full}, {1.45, 1.55, 0.5 * full},
          {1.92, 2.0, 0.04 * full}, {2.05, 3.0, 0.0}}},
        {"clip volume and track gain multiply",
         with(soundClip(sine4, 0, 50), [](Clip& c) { c.params[kParamVolume] = KeyTrack(0.5f); }), 0.5f,
         {{0.1, 1.9, 0.25 * full}, {2.05, 3.0, 0.0}}},
        {"double speed plays 4 s of source in 2 s",
         with(soundClip(sine4, 0, 50), [](Clip& c) { c.speed = 2.0f; }), 1.0f,
         {{0.1, 1.9, full}, {2.05, 3.0, 0.0}}},
        {"half speed stretches 1 s of source over 2 s",
         with(soundClip(sine1, 0, 50), [](Clip& c) { c.speed = 0.5f; }), 1.0f,
         {{0.1, 0.9, full}, {1.1, 1.9, full}, {2.05, 3.0, 0.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Timeline tl = soundTimeline({c.clip});
        tl.tracks[0].gain = c.trackGain;
        ExportSettings s;
        s.format = 23;
        s.audioCodec = 1;
        s.channels = 1;
        s.rangeStart = 0;
        s.rangeEnd = 75;
        s.path = (folder.path() / "mix.wav").string();
        runExport(tl, s, {});
        if (HasFatalFailure()) return;
        const std::vector<int16_t> samples = decodeSound(s.path, 48000);
        EXPECT_NEAR(static_cast<double>(samples.size()) / 48000.0, 3.0, 0.01);
        for (const Window& w : c.windows) {
            const double level = rms(samples, 48000, w.from, w.to);
            EXPECT_NEAR(level, w.level, 0.02 + 0.12 * w.level) << w.from << " .. " << w.to << " s";
        }
    }
}

TEST(ExportRun, AudioOnlyWithoutSoundIsSilentForTheWholeRange) {
    test_support::TempFolder folder;
    for (int format : {23, 24, 25, 26}) {
        SCOPED_TRACE(formatName(format));
        ExportSettings s;
        exportSettingsFromJson(json{{"format", format}}, s);
        s.rangeStart = 10;
        s.rangeEnd = 60;  // 2 s
        s.path = (folder.path() / (std::string("silence.") + formatExtension(format))).string();
        runExport(soundTimeline({}), s, {});
        if (HasFatalFailure()) return;
        EXPECT_NEAR(std::stod(probeExport(s.path)["format"]["duration"].get<std::string>()), 2.0, 0.06);
        EXPECT_LT(rms(decodeSound(s.path, 48000), 48000, 0.0, 2.0), 0.001);
    }
}
