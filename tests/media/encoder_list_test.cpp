// The encoder list: parsed from the real ffmpeg, and its once-a-run state
// tested in fresh child processes of this program, each with its own ffmpeg
// (the real one, none, a failing one, or one without some encoders).
#include "media/encoder_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "media/export_command.h"
#include "media/process.h"
#include "media/tool_discovery.h"
#include "tests/media/child_case.h"
#include "tests/media/media_fixtures.h"
#include "tests/support/temp_folder.h"
#include "timeline/timeline.h"

namespace fs = std::filesystem;

namespace {

bool holds(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// Runs the running test in a fresh child with `path` as its search path.
void runWithPath(const std::string& path) {
    static test_support::TempFolder data;
    test_support::ChildOptions options;
    options.setEnv = {{"PATH", path}, {"XDG_DATA_HOME", data.path().string()}, {"OXTALINE_REAL_PATH", getenv("PATH")}};
    export_test::runInChild(options);
}

// A stand-in ffmpeg that answers the tool search and prints `encoders` with
// the real program's legend, or fails when `encoders` is empty.
void writeStandIn(const fs::path& folder, const std::string& encoders) {
    // Only shell built-ins: the child's search path holds nothing else.
    const std::string body = encoders.empty() ? "exit 1"
                                              : "printf '%s' 'Encoders:\n V..... = Video\n A..... = Audio\n ------\n" +
                                                    encoders + "'";
    media_test::writeScript(folder / "ffmpeg",
                            "if [ \"$1\" = \"-version\" ]; then echo 'ffmpeg version stand-in'; exit 0; fi\n" + body);
}

std::vector<std::string> argsFor(int format, int audioCodec) {
    Timeline tl;
    Track track;
    track.kind = kTrackAudio;
    Clip c;
    c.path = "/media/a.wav";
    c.hasAudio = c.audio = true;
    c.length = 25;
    track.clips.push_back(c);
    tl.tracks.push_back(track);
    ExportSettings s;
    s.format = format;
    s.audioCodec = audioCodec;
    s.rangeEnd = 25;
    std::vector<std::string> args;
    buildFfmpegArgs(args, tl, s, "ffmpeg");
    return args;
}

}  // namespace

TEST(EncoderList, ParsesTheLinesAfterTheSeparator) {
    const std::string text =
        "Encoders:\n V..... = Video\n A..... = Audio\n ..S... = Slice-level multithreading\n ------\n"
        " V....D libx264              libx264 H.264 / AVC / MPEG-4 AVC (codec h264)\n"
        " A..X.. opus                 Opus\n\n V\n";
    EXPECT_EQ(parseEncoderList(text), (std::vector<std::string>{"libx264", "opus"}));
    EXPECT_TRUE(parseEncoderList("V..... = Video\n V....D libx264 x\n").empty());  // no separator

    std::string out;
    ASSERT_EQ(runCapture({media_test::realFfmpeg(), "-hide_banner", "-encoders"}, out), 0);
    const std::vector<std::string> real = parseEncoderList(out);
    for (const char* name : {"libx264", "libx265", "libsvtav1", "libaom-av1", "libvpx-vp9", "prores_ks", "dnxhd",
                             "ffv1", "gif", "png", "mjpeg", "tiff", "aac", "pcm_s24le", "flac", "libopus",
                             "libmp3lame", "alac"}) {
        EXPECT_TRUE(holds(real, name)) << name;
    }
    for (const char* legend : {"=", "Video", "Encoders:"}) EXPECT_FALSE(holds(real, legend)) << legend;
}

TEST(EncoderList, RealFfmpegAnswersOnce) {
    if (!export_test::inChild()) return runWithPath(getenv("PATH"));
    const std::vector<std::string>& first = listEncoders();
    EXPECT_TRUE(holds(first, "libx264"));
    EXPECT_TRUE(encoderAvailable("libx264"));
    EXPECT_FALSE(encoderAvailable("LIBX264"));
    EXPECT_FALSE(encoderAvailable("no_such_encoder"));
    // Later calls keep the list, even when ffmpeg is gone.
    setenv("PATH", "/nonexistent-folder", 1);
    EXPECT_EQ(&listEncoders(), &first);
    EXPECT_TRUE(holds(listEncoders(), "libx264"));
}

TEST(EncoderList, WithoutFfmpegEveryNameCountsForTheRun) {
    if (!export_test::inChild()) {
        test_support::TempFolder empty;
        return runWithPath(empty.path().string());
    }
    EXPECT_TRUE(listEncoders().empty());
    EXPECT_TRUE(encoderAvailable("no_such_encoder"));
    // ffmpeg appears later in the run: the list is not read again.
    setenv("PATH", getenv("OXTALINE_REAL_PATH"), 1);
    ASSERT_FALSE(findTool("ffmpeg").empty());
    EXPECT_TRUE(listEncoders().empty());
    EXPECT_TRUE(encoderAvailable("no_such_encoder"));
}

TEST(EncoderList, AFailingFfmpegLeavesTheListEmpty) {
    if (!export_test::inChild()) {
        test_support::TempFolder tools;
        writeStandIn(tools.path(), "");
        return runWithPath(tools.path().string());
    }
    EXPECT_TRUE(listEncoders().empty());
    EXPECT_TRUE(encoderAvailable("libopus"));
}

TEST(EncoderList, TheCommandFallsBackToWhatTheBuildOffers) {
    if (!export_test::inChild()) {
        test_support::TempFolder tools;
        writeStandIn(tools.path(), " V....D libaom-av1           libaom AV1\n A..X.. opus                 Opus\n");
        return runWithPath(tools.path().string());
    }
    EXPECT_EQ(listEncoders(), (std::vector<std::string>{"libaom-av1", "opus"}));
    ExportSettings av1;
    av1.format = 8;
    EXPECT_EQ(chooseVideoEncoder(av1), "libaom-av1");
    std::vector<std::string> args = argsFor(8, 0);
    auto at = std::find(args.begin(), args.end(), "-c:v");
    EXPECT_EQ(std::vector<std::string>(at, at + 8),
              (std::vector<std::string>{"-c:v", "libaom-av1", "-cpu-used", "3", "-row-mt", "1", "-crf", "18"}));
    EXPECT_EQ(*(at + 8), "-b:v");
    // ffmpeg's own Opus encoder is experimental.
    args = argsFor(9, 4);
    at = std::find(args.begin(), args.end(), "-c:a");
    EXPECT_EQ(std::vector<std::string>(at, at + 6),
              (std::vector<std::string>{"-c:a", "opus", "-b:a", "320k", "-strict", "-2"}));
}
