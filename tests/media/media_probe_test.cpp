/*
 * Tests media probing at three levels. The ProbeText tests call the parsing helpers directly,
 * ProbeReal makes files with ffmpeg and probes them with the installed ffprobe, and ProbeReport
 * feeds prepared reports through a script that takes ffprobe's place. The configured tool folder
 * outlives a single test, so those that set it clear it again at the end. Files must exist before
 * they are probed, even when the script never reads them, because names that are not regular files
 * are turned away first.
 */
#include "media/media_probe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "media/process.h"
#include "media/tool_discovery.h"
#include "tests/media/media_fixtures.h"
#include "tests/support/temp_folder.h"

using media_test::makeMedia;
using nlohmann::json;
namespace fs = std::filesystem;

// Bad members never throw here: a missing member or one of the wrong type reads as empty text or
// zero. Numbers are read from the front of a text, so "12.5x" gives 12.5 as a double and 12 as an
// integer.
TEST(ProbeText, MembersAsTextAndNumbers) {
    const json j = json::parse(R"({"s":"12.5x","i":1920,"f":0.5,"b":true,"n":null,"na":"N/A","big":"99999999999999999999",
                                   "neg":" -42","o":{}})");
    EXPECT_EQ(probeString(j, "s"), "12.5x");
    EXPECT_EQ(probeString(j, "i"), "1920");
    EXPECT_EQ(probeString(j, "b"), "");
    EXPECT_EQ(probeString(j, "missing"), "");
    // The parent itself may be something other than an object, and that reads like a missing
    // member.
    EXPECT_EQ(probeString(json::array(), "s"), "");
    EXPECT_DOUBLE_EQ(probeDouble(j, "s"), 12.5);
    EXPECT_DOUBLE_EQ(probeDouble(j, "f"), 0.5);
    EXPECT_DOUBLE_EQ(probeDouble(j, "na"), 0.0);
    EXPECT_DOUBLE_EQ(probeDouble(j, "o"), 0.0);
    EXPECT_EQ(probeInt64(j, "i"), 1920);
    EXPECT_EQ(probeInt64(j, "s"), 12);
    EXPECT_EQ(probeInt64(j, "neg"), -42);
    EXPECT_EQ(probeInt64(j, "big"), 0);  // out of range
    EXPECT_EQ(probeInt64(j, "n"), 0);
}

// A plain decimal is taken in thousandths, so "29.97" becomes 29970/1000. Zero or negative rates,
// trailing text and values beyond 32 bits are refused.
TEST(ProbeText, Rationals) {
    struct Case {
        const char* text;
        bool ok;
        int32_t num, den;
    } cases[] = {
        {"30000/1001", true, 30000, 1001}, {"25/1", true, 25, 1},      {"0/0", false, 0, 0},
        {"29.97", true, 29970, 1000},      {" 24 / 1", true, 24, 1},   {"-25/1", false, 0, 0},
        {"abc", false, 0, 0},              {"0", false, 0, 0},         {"25/x", false, 0, 0},
        {"99999999999/1", false, 0, 0},    {"", false, 0, 0},
    };
    for (const auto& c : cases) {
        // No case expects -7, so a parse that reports success without writing its results is
        // caught.
        int32_t num = -7, den = -7;
        EXPECT_EQ(parseRational(c.text, num, den), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(num, c.num) << c.text;
            EXPECT_EQ(den, c.den) << c.text;
        }
    }
}

TEST(ProbeText, StillNamesBytesAndDurations) {
    // Case does not matter, and the last name shows that a dot in a folder name does not hide the
    // real extension.
    for (const char* still : {"a.png", "B.JPG", "c.jpeg", "d.TIFF", "e.tif", "f.bmp", "g.tga", "h.psd", "i.hdr", "j.exr",
                              "k.webp", "l.gif", "/x.mov/y.png"})
        EXPECT_TRUE(isImageFileName(still)) << still;
    // The last extension decides, a bare "png" has none, and a folder called "folder.png" does not
    // make its content a picture.
    for (const char* other : {"a.mp4", "png", "a.png.mov", "noext", "/folder.png/clip"})
        EXPECT_FALSE(isImageFileName(other)) << other;

    // A size moves to the next unit only when it exceeds the boundary: exactly 1024 MB stays in
    // MB, and one more byte turns it into GB. The step from KB to MB works the same way.
    EXPECT_EQ(formatBytes(1073741824LL), "1024.0 MB");
    EXPECT_EQ(formatBytes(1073741825LL), "1.00 GB");
    EXPECT_EQ(formatBytes(1048576), "1024 KB");
    EXPECT_EQ(formatBytes(1048577), "1.0 MB");
    EXPECT_EQ(formatBytes(0), "0 KB");

    // Rounding to hundredths has to happen before the split into minutes and hours, or 59.999
    // would show as 0:60.00 instead of 1:00.00. 3599.996 carries through both minutes and hours,
    // while 59.994 rounds down and stays. Negative input shows as zero.
    const std::pair<double, const char*> durations[] = {
        {75.5, "1:15.50"},      {3725, "1:02:05.00"}, {-3, "0:00.00"},        {0, "0:00.00"},
        {59.999, "1:00.00"},    {59.994, "0:59.99"},  {3599.996, "1:00:00.00"}, {119.9951, "2:00.00"},
        {36000.5, "10:00:00.50"},
    };
    for (const auto& [seconds, text] : durations) EXPECT_EQ(formatDuration(seconds), text) << seconds;
}

// GoogleTest builds a new fixture object for each test, so every test gets its own folder object.
class ProbeReal : public ::testing::Test {
protected:
    test_support::ScopedDataHome data;
    test_support::TempFolder folder;
    std::string file(const char* name) { return folder.file(name).string(); }
};

TEST_F(ProbeReal, VideoWithSoundAndColourTags) {
    const std::string clip = file("clip.mp4");
    makeMedia({"-f", "lavfi", "-i", "testsrc2=s=320x240:r=30000/1001:d=2", "-f", "lavfi", "-i",
               "sine=frequency=440:sample_rate=48000:duration=2", "-ac", "2", "-c:v", "libx264", "-preset",
               "ultrafast", "-pix_fmt", "yuv420p", "-color_primaries", "bt709", "-color_trc", "bt709", "-colorspace",
               "bt709", "-color_range", "tv", "-c:a", "aac", "-shortest", "-metadata", "title=Probe test", clip});
    const MediaInfo info = probeMedia(clip);
    ASSERT_TRUE(info.ok) << info.error;
    EXPECT_EQ(info.path, clip);
    EXPECT_TRUE(info.hasVideo);
    EXPECT_TRUE(info.hasAudio);
    EXPECT_FALSE(info.isStill);
    EXPECT_EQ(info.width, 320);
    EXPECT_EQ(info.height, 240);
    EXPECT_EQ(info.fpsNum, 30000);
    EXPECT_EQ(info.fpsDen, 1001);
    // The tolerance leaves room for AAC frames and container timing, which do not end exactly at
    // two seconds.
    EXPECT_NEAR(info.duration, 2.0, 0.05);
    // Frame 59 starts at 59 * 1001 / 30000 = 1.969 s, inside the two seconds, and frame 60 would
    // start at 2.002 s, so numbers 0 to 59 are made.
    EXPECT_EQ(info.frameCount, 60);
    EXPECT_EQ(info.videoCodec, "h264");
    EXPECT_FALSE(info.profile.empty());
    EXPECT_EQ(info.pixelFormat, "yuv420p");
    EXPECT_EQ(info.colorSpace, "bt709");
    EXPECT_EQ(info.colorTransfer, "bt709");
    EXPECT_EQ(info.colorPrimaries, "bt709");
    EXPECT_EQ(info.colorRange, "tv");
    EXPECT_EQ(info.fieldOrder, "progressive");
    EXPECT_DOUBLE_EQ(info.sampleAspect, 1.0);
    EXPECT_EQ(info.rotation, 0);
    EXPECT_EQ(info.audioCodec, "aac");
    EXPECT_EQ(info.sampleRate, 48000);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.channelLayout, "stereo");
    EXPECT_GT(info.audioBitRate, 0);
    EXPECT_GT(info.bitRate, 0);
    EXPECT_EQ(static_cast<uintmax_t>(info.fileSize), fs::file_size(clip));
    EXPECT_NE(info.formatName.find("mp4"), std::string::npos);
    EXPECT_FALSE(info.formatLongName.empty());
    // The title was given to the whole file, while handler_name belongs to the stream, so
    // container tags and stream tags must be kept apart.
    EXPECT_EQ(info.formatTags.at("title"), "Probe test");
    EXPECT_EQ(info.videoTags.count("handler_name"), 1u);
    EXPECT_TRUE(json::accept(info.rawJson));
}

// One second of video with two of sound: the count is what ffprobe decodes,
// in MP4 (the stream states its duration) and in Matroska (only its
// "DURATION" tag does).
TEST_F(ProbeReal, SoundLongerThanTheVideoCountsTheVideosFrames) {
    struct Form {
        const char* name;
        std::vector<std::string> codecs;
    };
    const Form forms[] = {
        {"longsound.mp4", {"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac"}},
        {"longsound.mkv", {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8", "-c:a", "libopus"}},
        {"longsound.webm", {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8", "-c:a", "libopus"}},
    };
    for (const Form& f : forms) {
        SCOPED_TRACE(f.name);
        const std::string clip = file(f.name);
        std::vector<std::string> args = {"-f", "lavfi", "-i", "testsrc2=s=64x48:r=25:d=1", "-f", "lavfi", "-i",
                                         "sine=duration=2"};
        // ffmpeg applies options to the file named after them, so the codecs go after both inputs
        // and before the output name.
        args.insert(args.end(), f.codecs.begin(), f.codecs.end());
        args.push_back(clip);
        makeMedia(args);
        const MediaInfo info = probeMedia(clip);
        ASSERT_TRUE(info.ok) << info.error;
        EXPECT_NEAR(info.duration, 2.0, 0.05);
        std::string out;
        // -count_frames makes ffprobe decode the stream and count, which gives a figure that does
        // not rest on any stated duration.
        ASSERT_EQ(runCapture({findTool("ffprobe"), "-v", "error", "-count_frames", "-select_streams", "v:0",
                              "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", clip},
                             out, nullptr),
                  0);
        EXPECT_EQ(info.frameCount, std::stoll(out));
        // 25 fps for one second; a count of 50 would mean the container's two seconds had been
        // used.
        EXPECT_EQ(info.frameCount, 25);
    }
}

TEST_F(ProbeReal, RotatedPhoneVideoSwapsItsSize) {
    const std::string plain = file("plain.mp4"), rotated = file("rotated.mp4");
    makeMedia({"-f", "lavfi", "-i", "testsrc2=s=320x240:r=25:d=0.4", "-c:v", "libx264", "-preset", "ultrafast", plain});
    // Copying the stream leaves the coded picture at 320x240 and changes only the metadata, so the
    // swapped size below must come from applying the rotation.
    makeMedia({"-i", plain, "-c", "copy", "-metadata:s:v:0", "rotate=90", rotated});
    const MediaInfo info = probeMedia(rotated);
    ASSERT_TRUE(info.ok) << info.error;
    // Only the size of the angle is checked, since the tag and the side data can state the same
    // turn with opposite signs.
    EXPECT_EQ(std::abs(info.rotation), 90);
    EXPECT_EQ(info.width, 240);
    EXPECT_EQ(info.height, 320);
    // 0.4 s at 25 fps.
    EXPECT_EQ(info.frameCount, 10);
}

TEST_F(ProbeReal, StillPicturesSoundOnlyAndCoverArt) {
    const std::string png = file("still.png"), disguised = file("still.dat"), wav = file("tone.wav"),
                      mp3 = file("song.mp3");
    makeMedia({"-f", "lavfi", "-i", "testsrc2=s=64x48", "-frames:v", "1", png});
    // The same picture under a name without an image extension: it must be recognised as a still
    // by its content.
    fs::copy_file(png, disguised);
    makeMedia({"-f", "lavfi", "-i", "sine=sample_rate=44100:duration=1.5", wav});
    // The attached_pic disposition marks the picture as cover art; without it the MP3 would seem
    // to hold a video stream.
    makeMedia({"-f", "lavfi", "-i", "sine=sample_rate=44100:duration=1", "-f", "lavfi", "-i", "testsrc2=s=32x32:d=0.04",
               "-map", "0", "-map", "1", "-frames:v", "1", "-c:a", "libmp3lame", "-c:v", "png", "-disposition:v",
               "attached_pic", mp3});

    for (const std::string& still : {png, disguised}) {
        const MediaInfo info = probeMedia(still);
        ASSERT_TRUE(info.ok) << info.error;
        EXPECT_TRUE(info.isStill) << still;
        EXPECT_EQ(info.width, 64);
        EXPECT_EQ(info.height, 48);
        // A still has no length of its own, so it is given fixed values: five seconds at 25 fps,
        // but a count of one frame, not 125.
        EXPECT_DOUBLE_EQ(info.duration, 5.0);
        EXPECT_EQ(info.fpsNum, 25);
        EXPECT_EQ(info.fpsDen, 1);
        EXPECT_EQ(info.frameCount, 1);
    }
    const MediaInfo sound = probeMedia(wav);
    ASSERT_TRUE(sound.ok) << sound.error;
    EXPECT_FALSE(sound.hasVideo);
    EXPECT_EQ(sound.audioCodec, "pcm_s16le");
    EXPECT_EQ(sound.sampleRate, 44100);
    EXPECT_EQ(sound.channels, 1);
    // Uncompressed sound has an exact length, 66150 samples at 44100 Hz, so the tolerance can be
    // tiny.
    EXPECT_NEAR(sound.duration, 1.5, 1e-6);
    EXPECT_EQ(sound.frameCount, 0);

    const MediaInfo song = probeMedia(mp3);
    ASSERT_TRUE(song.ok) << song.error;
    EXPECT_FALSE(song.hasVideo);  // cover art is not video
    EXPECT_TRUE(song.hasAudio);
    EXPECT_EQ(song.audioCodec, "mp3");
    EXPECT_EQ(song.width, 0);
}

TEST_F(ProbeReal, FilesThatAreNotMedia) {
    const std::string text = file("notes.txt");
    test_support::writeTextFile(text, "just some words\n");
    MediaInfo info = probeMedia(text);
    EXPECT_FALSE(info.ok);
    // rfind with position 0 matches only at the start, so this is a prefix check; the rest of the
    // message is ffprobe's own text.
    EXPECT_EQ(info.error.rfind("ffprobe failed: ", 0), 0u) << info.error;
    EXPECT_NE(info.error.find("Invalid data"), std::string::npos) << info.error;
    // The path is filled in even when the probe fails.
    EXPECT_EQ(info.path, text);

    // Names that are not regular files never reach ffprobe, so a name taken
    // from a project can be neither a protocol nor an option.
    const std::pair<std::string, std::string> refused[] = {
        {file("missing.mp4"), "file not found: "},
        {folder.path().string(), "not a regular file: "},
        {"concat:" + text + "|" + text, "file not found: "},
        {"-version", "file not found: "},
        {"/dev/zero", "not a regular file: "},
        {"", "file not found: "},
    };
    // Names that look like a protocol or an option are taken literally as file names, so they are
    // simply not found. A folder and a device do exist, and get the other message.
    for (const auto& [path, message] : refused) {
        info = probeMedia(path);
        EXPECT_FALSE(info.ok);
        EXPECT_EQ(info.error, message + path);
        // No report was stored, which fits ffprobe not having been run.
        EXPECT_TRUE(info.rawJson.empty());
    }

    // A relative name is probed as the file in the working folder.
    makeMedia({"-f", "lavfi", "-i", "sine=duration=0.5", file("short.wav")});
    test_support::ScopedWorkingFolder here(folder.path());
    info = probeMedia("short.wav");
    EXPECT_TRUE(info.ok) << info.error;
    // The result keeps the name as the caller gave it, not an absolute form of it.
    EXPECT_EQ(info.path, "short.wav");
}

// Reports that real files rarely give, through a stand-in ffprobe that prints
// a prepared report and exits with a prepared code.
class ProbeReport : public ::testing::Test {
protected:
    test_support::ScopedDataHome data;
    test_support::TempFolder tools, media;
    // Members are initialised in the order they are declared, so this has to stay below media,
    // which it uses.
    std::string clip = media.file("clip.mov").string();

    void SetUp() override {
        // The content does not matter, but the file must exist, or probeMedia would refuse it
        // before running the script.
        test_support::writeTextFile(clip, "not read by the stand-in");
        // The script reads its report, error text and exit code from files each time it runs, so
        // probe() can change the answer without writing the script again. The quotes keep paths
        // with spaces whole.
        media_test::writeScript(tools.file("ffprobe"),
                                "cat \"" + tools.file("report.json").string() + "\"\n"
                                "cat \"" + tools.file("stderr.txt").string() + "\" >&2\n"
                                "exit $(cat \"" + tools.file("code.txt").string() + "\")");
        setFfmpegDir(tools.path().string());
    }
    // Runs before the fixture's members are destroyed, so the setting no longer names the script's
    // folder when tools goes away.
    void TearDown() override { setFfmpegDir(""); }

    // Writes all three files before probing, since the script reads them when it runs. An empty
    // path stands for clip, so an empty name cannot be probed through this helper.
    MediaInfo probe(const std::string& report, int code = 0, const std::string& err = "",
                    const std::string& path = "") {
        test_support::writeTextFile(tools.file("report.json"), report);
        test_support::writeTextFile(tools.file("stderr.txt"), err);
        test_support::writeTextFile(tools.file("code.txt"), std::to_string(code));
        return probeMedia(path.empty() ? clip : path);
    }
};

TEST_F(ProbeReport, FrameRatesRotationAndDurations) {
    // The average rate 0/0 is unusable, so r_frame_rate is taken. The second video stream, 1x1,
    // must not replace the first.
    MediaInfo info = probe(R"({"format":{"duration":"N/A","format_name":"mov,mp4"},"streams":[
        {"codec_type":"video","width":1920,"height":1080,"avg_frame_rate":"0/0","r_frame_rate":"25/1",
         "sample_aspect_ratio":"4:3","duration":"10.0","nb_frames":"7",
         "tags":{"rotate":"90","lang":"en","n":5},"side_data_list":[{"rotation":-90},{"x":1}]},
        {"codec_type":"audio","duration":"12.0","tags":{"title":"voice"}},
        {"codec_type":"video","width":1,"height":1}]})");
    ASSERT_TRUE(info.ok) << info.error;
    EXPECT_EQ(info.fpsNum, 25);
    EXPECT_EQ(info.fpsDen, 1);
    EXPECT_EQ(info.rotation, -90);  // side data wins over the tag
    // A quarter turn swaps width and height; the half turn in the next report leaves them as they
    // are.
    EXPECT_EQ(info.width, 1080);
    EXPECT_EQ(info.height, 1920);
    EXPECT_DOUBLE_EQ(info.duration, 10.0);  // the video stream's, the container said N/A
    EXPECT_EQ(info.frameCount, 250);        // from the duration, not nb_frames
    EXPECT_DOUBLE_EQ(info.sampleAspect, 4.0 / 3.0);
    EXPECT_EQ(info.videoTags.size(), 2u);  // string members only
    EXPECT_EQ(info.audioTags.at("title"), "voice");

    info = probe(R"({"format":{},"streams":[{"codec_type":"video","avg_frame_rate":"30000/1001","duration":"10.0",
                     "side_data_list":[{"rotation":180}],"width":1920,"height":1080}]})");
    EXPECT_EQ(info.fpsNum, 30000);
    EXPECT_EQ(info.fpsDen, 1001);
    // 10 s * 30000 / 1001 = 299.7, and the count is cut down, not rounded to 300.
    EXPECT_EQ(info.frameCount, 299);
    EXPECT_EQ(info.rotation, 180);
    EXPECT_EQ(info.width, 1920);

    info = probe(R"({"format":{},"streams":[{"codec_type":"video","avg_frame_rate":"90000/1","r_frame_rate":"50/1",
                     "tags":{"rotate":"abc"},"nb_frames":"12","sample_aspect_ratio":"0:1"}]})");
    // An average rate of 90000 is passed over in favour of r_frame_rate.
    EXPECT_EQ(info.fpsNum, 50);
    // A rotate tag that is not a number counts as no rotation.
    EXPECT_EQ(info.rotation, 0);
    EXPECT_EQ(info.frameCount, 12);  // no duration: nb_frames stays
    // An aspect of 0:1 carries no usable ratio, so square pixels are assumed.
    EXPECT_DOUBLE_EQ(info.sampleAspect, 1.0);

    info = probe(R"({"format":{"duration":"N/A"},"streams":[{"codec_type":"audio","duration":"3.5"}]})");
    EXPECT_TRUE(info.ok);
    // With no container duration and no video, the audio stream's duration is used.
    EXPECT_DOUBLE_EQ(info.duration, 3.5);

    info = probe(R"({"format":{"format_name":"image2"},"streams":[{"codec_type":"video","duration":"40"}]})");
    // The image2 format name alone makes this a still, and the fixed five seconds replace the
    // stated 40.
    EXPECT_TRUE(info.isStill);
    EXPECT_DOUBLE_EQ(info.duration, 5.0);
}

// Frame counts: the video stream's own duration when it ends before the
// container (sound running on), the container's otherwise; a count that does
// not fit is unknown and leaves nb_frames.
TEST_F(ProbeReport, FrameCountsFromTheRightDurationAndNeverOverflow) {
    // Counts are cut down: 1.5 s at 25 fps is 37.5 and gives 37, and 02:01:00.5 is 7260.5 s,
    // 181512.5 frames, and gives 181512. In the overflow case 9.3e15 s * 999 is about 9.29e18,
    // just above the 64-bit limit of about 9.22e18. Tags without three parts, with 75 minutes, a
    // minus sign, "N/A" or huge hours are ignored, which leaves the container's 2 s and 50 frames.
    struct Case {
        const char* report;
        int64_t frames;
    } cases[] = {
        {R"({"format":{"duration":"2.0"},"streams":[{"codec_type":"video","avg_frame_rate":"25/1","duration":"1.0"},
            {"codec_type":"audio","duration":"2.0"}]})", 25},
        {R"({"format":{"duration":"2.0"},"streams":[{"codec_type":"video","avg_frame_rate":"25/1","duration":"3.0"}]})", 50},
        {R"({"format":{"duration":"2.0"},"streams":[{"codec_type":"video","avg_frame_rate":"25/1","nb_frames":"9"}]})", 50},
        {R"({"format":{"duration":"1e30"},"streams":[{"codec_type":"video","avg_frame_rate":"999/1","nb_frames":"7"}]})", 7},
        {R"({"format":{"duration":"1e30"},"streams":[{"codec_type":"video","avg_frame_rate":"999/1"}]})", 0},
        {R"({"format":{"duration":"9.3e15"},"streams":[{"codec_type":"video","avg_frame_rate":"999/1"}]})", 0},
        {R"({"format":{"duration":"-5"},"streams":[{"codec_type":"video","avg_frame_rate":"25/1","nb_frames":"3"}]})", 3},
        // No stream duration: the "DURATION" tag stands in for it, when it reads.
        {R"({"format":{"duration":"2.0"},"streams":[{"codec_type":"video","avg_frame_rate":"25/1",
            "tags":{"DURATION":"00:00:01.000000000"}},{"codec_type":"audio","tags":{"DURATION":"00:00:02.000000000"}}]})",
         25},
        {R"({"format":{"duration":"7300"},"streams":[{"codec_type":"video","avg_frame_rate":"25/1",
            "tags":{"DURATION":"02:01:00.5"}}]})", 181512},
        {R"({"format":{"duration":"2.0"},"streams":[{"codec_type":"video","avg_frame_rate":"25/1","duration":"1.5",
            "tags":{"DURATION":"00:00:01.000000000"}}]})", 37},
        {R"({"format":{"duration":"2.0"},"streams":[{"codec_type":"video","avg_frame_rate":"25/1",
            "tags":{"DURATION":"00:00:03.000000000"}}]})", 50},
        {R"({"format":{"duration":"2.0"},"streams":[{"codec_type":"video","avg_frame_rate":"25/1",
            "tags":{"DURATION":"1.0"}}]})", 50},
        {R"({"format":{"duration":"2.0"},"streams":[{"codec_type":"video","avg_frame_rate":"25/1",
            "tags":{"DURATION":"00:75:01.0"}}]})", 50},
        {R"({"format":{"duration":"2.0"},"streams":[{"codec_type":"video","avg_frame_rate":"25/1",
            "tags":{"DURATION":"-1:00:01.0"}}]})", 50},
        {R"({"format":{"duration":"2.0"},"streams":[{"codec_type":"video","avg_frame_rate":"25/1",
            "tags":{"DURATION":"00:00:N/A"}}]})", 50},
        {R"({"format":{"duration":"2.0"},"streams":[{"codec_type":"video","avg_frame_rate":"25/1",
            "tags":{"DURATION":"99999999999:00:01.0"}}]})", 50},
    };
    for (const Case& c : cases) {
        const MediaInfo info = probe(c.report);
        // An unknown frame count does not make the probe fail, so even the overflowing reports
        // must come back ok.
        ASSERT_TRUE(info.ok) << c.report << ": " << info.error;
        EXPECT_EQ(info.frameCount, c.frames) << c.report;
    }
}

TEST_F(ProbeReport, Failures) {
    MediaInfo info = probe("this is not json");
    EXPECT_EQ(info.error.rfind("bad ffprobe output: ", 0), 0u) << info.error;
    // Output that does not parse is still kept in rawJson, so the caller can see what the tool
    // printed.
    EXPECT_EQ(info.rawJson, "this is not json");

    info = probe("", 1);
    // With nothing on stderr, the exit code is the message.
    EXPECT_EQ(info.error, "ffprobe failed: exit code 1");
    info = probe("{}", 1, std::string(500, 'e'));
    // Error text takes the place of the exit code and is cut to its first 300 characters, here
    // from 500.
    EXPECT_EQ(info.error, "ffprobe failed: " + std::string(300, 'e'));
    info = probe("", 0);
    // An exit code of 0 is not enough: an empty report counts as a failed run, not as bad output.
    EXPECT_EQ(info.error, "ffprobe failed: exit code 0");

    // This is valid JSON, but the top level has to be an object.
    info = probe("[1,2]");
    EXPECT_EQ(info.error.rfind("bad ffprobe output: ", 0), 0u) << info.error;
    // Members of the wrong type are treated as if they held nothing, so the probe ends at the
    // missing streams instead of throwing.
    info = probe(R"({"format":[],"streams":{"a":1}})");
    EXPECT_EQ(info.error, "no video or audio stream");
    // Neither cover art nor a data stream counts as something to play.
    info = probe(R"({"streams":[{"codec_type":"video","disposition":{"attached_pic":1}},{"codec_type":"data"}]})");
    EXPECT_EQ(info.error, "no video or audio stream");
    EXPECT_FALSE(info.ok);
}

TEST(ProbeTool, MissingFfprobe) {
    test_support::ScopedDataHome data;
    test_support::TempFolder empty, media;
    const std::string clip = media.file("a.mp4").string();
    test_support::writeTextFile(clip, "x");
    // Copied into a string before setenv, which may invalidate the pointer that getenv returned.
    const std::string path = std::getenv("PATH");
    // Found tools are cached for the run by configured folder: an empty folder
    // of its own keeps an ffprobe found by an earlier test of this process
    // from answering.
    setFfmpegDir(empty.path().string());
    // With PATH narrowed to the empty folder as well, an ffprobe installed on the machine is not
    // found through it.
    setenv("PATH", empty.path().c_str(), 1);
    // EXPECT and not ASSERT: a failure here must not skip the two lines that restore PATH and the
    // tool folder for later tests.
    EXPECT_EQ(probeMedia(clip).error, "ffprobe not found (see Video > FFmpeg settings)");
    setenv("PATH", path.c_str(), 1);
    setFfmpegDir("");
}
