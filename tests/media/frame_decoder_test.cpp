#include "media/frame_decoder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <thread>

#include "media/tool_discovery.h"
#include "tests/media/media_fixtures.h"
#include "tests/support/temp_folder.h"

using media_test::frameNumberOf;
namespace fs = std::filesystem;

namespace {

MediaInfo videoInfo(int w, int h, const char* codec = "h264", const char* colorSpace = "") {
    MediaInfo info;
    info.ok = info.hasVideo = true;
    info.width = w, info.height = h;
    info.videoCodec = codec;
    info.colorSpace = colorSpace;
    info.frameCount = 100;
    return info;
}

bool contains(const std::vector<std::string>& args, const std::string& value) {
    return std::find(args.begin(), args.end(), value) != args.end();
}

std::string after(const std::vector<std::string>& args, const std::string& key) {
    const auto it = std::find(args.begin(), args.end(), key);
    return (it == args.end() || it + 1 == args.end()) ? "" : *(it + 1);
}

}  // namespace

TEST(FrameDecoderSetup, SizeCapacityAndHardwareChoice) {
    struct Case {
        int w, h;
        uint64_t budget;
        int outW, outH;
        uint64_t capacity;
    } cases[] = {
        {1921, 1081, 192u << 20, 1920, 1080, 24},
        {0, 1, 10, 2, 2, 6},
        {640, 480, 1, 640, 480, 6},       // a budget below six frames still gives six
        {64, 48, 1ull << 40, 64, 48, 240},  // a huge one at most 240
    };
    for (const auto& c : cases) {
        FrameDecoder d(videoInfo(320, 240), c.w, c.h, c.budget, true);
        EXPECT_EQ(d.outWidth, c.outW);
        EXPECT_EQ(d.outHeight, c.outH);
        EXPECT_EQ(d.capacity, c.capacity) << c.w << "x" << c.h;
    }
    struct Hw {
        MediaInfo info;
        bool hw;
    } hw[] = {
        {videoInfo(2560, 1440), false}, {videoInfo(2561, 1440), true},        {videoInfo(320, 240, "hevc"), true},
        {videoInfo(320, 240, "av1"), true}, {videoInfo(320, 240, "vp9"), true}, {videoInfo(320, 240, "prores"), true},
        {videoInfo(320, 240, "hevc_x"), false},
    };
    for (auto& c : hw) EXPECT_EQ(FrameDecoder(c.info, 64, 48, 0, true).hwDecode, c.hw) << c.info.videoCodec;
    MediaInfo still = videoInfo(4000, 3000, "hevc");
    still.isStill = true;
    EXPECT_FALSE(FrameDecoder(still, 64, 48, 0, true).hwDecode);
}

TEST(FrameDecoderSetup, CommandLines) {
    MediaInfo info = videoInfo(1920, 1080);
    info.fpsNum = 25;
    auto args = frameDecoderArguments("/usr/bin/ffmpeg", "/m/clip.mp4", info, 640, 360, true, true, 300);
    const std::vector<std::string> expected = {
        "/usr/bin/ffmpeg", "-nostdin", "-hide_banner", "-v", "error", "-hwaccel", "auto", "-ss", "11.980000", "-i",
        "/m/clip.mp4", "-map", "0:v:0", "-vf",
        "setpts=PTS-STARTPTS,fps=25/1,scale=640:360:flags=bilinear:in_color_matrix=bt709", "-pix_fmt", "rgba", "-an",
        "-sn", "-f", "rawvideo", "pipe:1"};
    EXPECT_EQ(args, expected);

    args = frameDecoderArguments("ffmpeg", "/m/clip.mp4", info, 640, 360, false, false, 0);
    EXPECT_FALSE(contains(args, "-ss"));
    EXPECT_FALSE(contains(args, "-hwaccel"));
    EXPECT_NE(after(args, "-vf").find("flags=bicubic"), std::string::npos);

    MediaInfo still = videoInfo(64, 48);
    still.isStill = true;
    args = frameDecoderArguments("ffmpeg", "/m/a.png", still, 64, 48, true, true, 7);
    EXPECT_EQ(after(args, "-vf"), "scale=64:48:flags=bicubic");
    EXPECT_EQ(after(args, "-frames:v"), "1");
    EXPECT_FALSE(contains(args, "-ss"));
    EXPECT_FALSE(contains(args, "-hwaccel"));

    const std::pair<MediaInfo, const char*> suffixes[] = {
        {videoInfo(1920, 1080, "h264", "unknown"), ":in_color_matrix=bt709"},
        {videoInfo(1920, 1080), ":in_color_matrix=bt709"},
        {videoInfo(1280, 200), ":in_color_matrix=bt709"},
        {videoInfo(1279, 719), ""},
        {videoInfo(1920, 1080, "h264", "bt470bg"), ""},
    };
    for (const auto& [source, suffix] : suffixes) EXPECT_EQ(colorMatrixSuffix(source), suffix);
}

TEST(FrameDecoderSetup, EvictsTheFarEndFirst) {
    MediaInfo info = videoInfo(64, 48);
    FrameDecoder d(info, 64, 48, 0, true);  // capacity 6, idle: nothing requested
    std::lock_guard<std::mutex> lock(d.mutex);
    for (int64_t f = 10; f <= 16; ++f) d.frames[f] = std::make_shared<DecodedFrame>();
    d.evictLocked(16);  // forward play: frame 10 is 6 behind, counted as 24
    EXPECT_EQ(d.frames.begin()->first, 11);
    EXPECT_EQ(d.frames.size(), 6u);
    d.direction = -1;
    for (int64_t f = 17; f <= 18; ++f) d.frames[f] = std::make_shared<DecodedFrame>();
    d.evictLocked(14);  // backward play: frames above the centre go first
    EXPECT_EQ(d.frames.rbegin()->first, 16);
}

class FrameDecoderRun : public ::testing::Test {
protected:
    test_support::ScopedDataHome data;
    test_support::TempFolder folder, tools;
    fs::path log = tools.file("runs.log");
    MediaInfo info;
    uint64_t budget = 20 * 64 * 48 * 4;  // 20 frames

    void SetUp() override {
        // A stand-in ffmpeg that notes each run and hands it to the real one.
        media_test::writeScript(tools.file("ffmpeg"),
                                "echo \"$*\" >> \"" + log.string() + "\"\nexec " + media_test::realFfmpeg() + " \"$@\"");
        setFfmpegDir(tools.path().string());
        info = probeMedia(media_test::makeFrameNumberClip(folder.path(), 100).string());
        ASSERT_TRUE(info.ok) << info.error;
        ASSERT_EQ(info.frameCount, 100);
    }
    void TearDown() override { setFfmpegDir(""); }

    std::vector<std::string> runs() {
        std::vector<std::string> lines;
        std::istringstream in(test_support::readTextFile(log));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    static uint64_t restartsOf(FrameDecoder& d) {
        std::lock_guard<std::mutex> lock(d.mutex);
        return d.seekRestarts;
    }
    static std::string seekOf(const std::string& run) {
        const size_t at = run.find("-ss ");
        return at == std::string::npos ? "" : run.substr(at + 4, run.find(' ', at + 4) - at - 4);
    }
    void expectFrame(FrameDecoder& d, int64_t asked, int64_t shown) {
        const FramePtr frame = d.getFrame(asked, 20000);
        ASSERT_NE(frame, nullptr) << "frame " << asked << ": " << d.errorText();
        EXPECT_EQ(frame->frame, shown);
        EXPECT_EQ(frameNumberOf(frame->pixels, frame->width, frame->height), shown) << "asked " << asked;
        std::lock_guard<std::mutex> lock(d.mutex);
        EXPECT_LE(d.frames.size(), d.capacity);
    }
};

TEST_F(FrameDecoderRun, ForwardPlaybackReadsOneStream) {
    FrameDecoder d(info, 64, 48, budget, true);
    d.setPlayback(true, 1);
    for (int64_t f = 0; f < 100; ++f) expectFrame(d, f, f);
    EXPECT_EQ(runs().size(), 1u);
    EXPECT_EQ(restartsOf(d), 0u);
    // A cache smaller than the read-ahead (an export decoder of a large
    // source holds six to eight frames) still streams in one run.
    FrameDecoder small(info, 64, 48, 0, false);
    ASSERT_EQ(small.capacity, 6u);
    small.setPlayback(true, 1);
    for (int64_t f = 0; f < 100; ++f) {
        expectFrame(small, f, f);
        std::this_thread::sleep_for(std::chrono::milliseconds(3));  // a consumer slower than the decoder
    }
    EXPECT_EQ(runs().size(), 2u);
    EXPECT_EQ(restartsOf(small), 0u);
    // Read-ahead: the twelve frames after a wanted one arrive without being asked for.
    FrameDecoder ahead(info, 64, 48, budget, true);
    ahead.setPlayback(true, 1);
    expectFrame(ahead, 40, 40);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ahead.nearestFrame(100)->frame < 52 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    for (int64_t f = 41; f <= 52; ++f) EXPECT_EQ(ahead.nearestFrame(f)->frame, f);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(ahead.nearestFrame(100)->frame, 52);  // and no further until asked
}

TEST_F(FrameDecoderRun, SeeksLandOnTheExactFrame) {
    FrameDecoder d(info, 64, 48, budget, false);
    for (int64_t f : {70, 5, 99, 33, 34, 0, 88, 50, 51, 53, 20}) expectFrame(d, f, f);
    const auto lines = runs();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(seekOf(lines[0]), "2.780000");  // (70 - 0.5) / 25
    EXPECT_NE(lines[0].find("flags=bicubic"), std::string::npos);
    // Frames a little ahead of the stream are read on, not sought.
    EXPECT_LE(lines.size(), 8u);
    EXPECT_EQ(restartsOf(d), lines.size() - 1);
}

// Two callers advancing together within the shared reach (two clips of the
// file drawn in one frame), the leader asked first: one stream serves both.
TEST_F(FrameDecoderRun, TwoCallersWithinTheSharedReachStreamOnTogether) {
    // Capacity and reach: the cache holds the pair with the leader's
    // read-ahead, which stays within two seconds of the stream (50 frames).
    for (const auto& [frames, reach] : {std::pair<uint64_t, int64_t>{8, 1}, {40, 8}, {72, 33}, {240, 38}}) {
        FrameDecoder d(info, 64, 48, frames * 64 * 48 * 4, false);
        ASSERT_EQ(d.capacity, frames);
        EXPECT_EQ(d.sharedReach(), reach);
        d.setPlayback(true, 1);
        for (int64_t n = 0; n + reach < 100; ++n) {
            expectFrame(d, n + reach, n + reach);
            expectFrame(d, n, n);
        }
        // The follower's first frame lay behind the leader's run.
        EXPECT_LE(restartsOf(d), 1u) << "capacity " << frames;
    }
}

TEST_F(FrameDecoderRun, BackwardStepsPreRoll) {
    FrameDecoder d(info, 64, 48, budget, true);
    expectFrame(d, 80, 80);
    expectFrame(d, 79, 79);  // one step back: pre-roll of min(capacity / 2, 24) = 10 frames
    auto lines = runs();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(seekOf(lines[1]), "2.740000");  // (69 - 0.5) / 25
    for (int64_t f = 78; f >= 50; --f) expectFrame(d, f, f);
    EXPECT_LE(runs().size(), 8u);  // far fewer runs than steps

    // A jump back of 30 frames or more seeks straight to the frame.
    expectFrame(d, 95, 95);
    expectFrame(d, 60, 60);
    EXPECT_EQ(seekOf(runs().back()), "2.380000");

    // Backward playback pre-roll as well, and every frame is right.
    d.setPlayback(true, -1);
    for (int64_t f = 40; f >= 0; --f) expectFrame(d, f, f);
}

TEST_F(FrameDecoderRun, RequestsClampToTheRealLength) {
    FrameDecoder d(info, 64, 48, budget, true);
    expectFrame(d, 500, 99);
    expectFrame(d, -5, 0);

    const fs::path shortClip = media_test::makeFrameNumberClip(folder.path(), 57, "short.mp4");
    MediaInfo claimed = probeMedia(shortClip.string());
    claimed.frameCount = 60;  // the container claims more than there is
    FrameDecoder s(claimed, 64, 48, budget, true);
    s.setPlayback(true, 1);
    for (int64_t f = 50; f <= 56; ++f) expectFrame(s, f, f);
    expectFrame(s, 59, 56);
    expectFrame(s, 58, 56);
    std::lock_guard<std::mutex> lock(s.mutex);
    EXPECT_EQ(s.endFrame, 57);
    EXPECT_TRUE(s.error.empty());
}

TEST_F(FrameDecoderRun, SoftwareRunPastTheEndSetsTheEndOnly) {
    MediaInfo claimed = info;
    claimed.frameCount = 400;
    FrameDecoder d(claimed, 64, 48, budget, true);
    EXPECT_EQ(d.getFrame(300, 20000), nullptr);
    std::lock_guard<std::mutex> lock(d.mutex);
    EXPECT_EQ(d.endFrame, 300);
    EXPECT_TRUE(d.error.empty());
}

TEST_F(FrameDecoderRun, HardwareFailureFallsBackToSoftware) {
    media_test::writeScript(tools.file("ffmpeg"),
                            "echo \"$*\" >> \"" + log.string() + "\"\n"
                            "for a in \"$@\"; do [ \"$a\" = -hwaccel ] && { echo 'no hardware decoder' >&2; exit 1; }; done\n"
                            "exec " + media_test::realFfmpeg() + " \"$@\"");
    MediaInfo hevc = info;
    hevc.videoCodec = "hevc";  // asks for hardware decoding
    FrameDecoder d(hevc, 64, 48, budget, true);
    ASSERT_TRUE(d.hwDecode);
    expectFrame(d, 0, 0);
    expectFrame(d, 42, 42);
    const auto lines = runs();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines[0].find("-hwaccel auto"), std::string::npos);
    EXPECT_EQ(lines[1].find("-hwaccel"), std::string::npos);
    for (size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i].find("-hwaccel"), std::string::npos);
    EXPECT_FALSE(d.hwDecode);
    EXPECT_EQ(d.errorText(), "");
}

TEST_F(FrameDecoderRun, StillPicturesDecodeOnce) {
    const std::string png = folder.file("red.png").string();
    media_test::makeMedia({"-f", "lavfi", "-i", "color=c=red:s=40x30,format=rgb24", "-frames:v", "1", png});
    const MediaInfo still = probeMedia(png);
    ASSERT_TRUE(still.isStill);
    FrameDecoder d(still, 40, 30, budget, true);
    for (int64_t f : {0, 17, -3, 1000}) {
        const FramePtr frame = d.getFrame(f, 20000);
        ASSERT_NE(frame, nullptr) << d.errorText();
        EXPECT_EQ(frame->frame, 0);
        ASSERT_EQ(frame->pixels.size(), 40u * 30 * 4);
        for (size_t i = 0; i < frame->pixels.size(); i += 4) {
            ASSERT_EQ(frame->pixels[i], 255);
            ASSERT_EQ(frame->pixels[i + 1], 0);
            ASSERT_EQ(frame->pixels[i + 3], 255);
        }
    }
    const auto lines = runs();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("-frames:v 1"), std::string::npos);
}

// A still whose name holds '%' is the one file it names, not the numbered
// sequence ffmpeg would read ("still%d.png" loading "still1.png").
TEST_F(FrameDecoderRun, StillNamedWithAPercentIsTheFileItNames) {
    const std::string red = folder.file("red.png").string(), blue = folder.file("blue.png").string();
    media_test::makeMedia({"-f", "lavfi", "-i", "color=c=red:s=40x30,format=rgb24", "-frames:v", "1", red});
    media_test::makeMedia({"-f", "lavfi", "-i", "color=c=blue:s=40x30,format=rgb24", "-frames:v", "1", blue});
    // ffmpeg would read a '%' in an output name as a pattern too: the files are renamed into place.
    const std::string numbered = folder.file("still1.png").string(), named = folder.file("still%d.png").string();
    std::filesystem::rename(red, numbered);
    std::filesystem::rename(blue, named);
    for (const auto& [path, blueValue] : {std::pair{named, 255}, std::pair{numbered, 0}}) {
        const MediaInfo still = probeMedia(path);
        ASSERT_TRUE(still.ok) << still.error;
        ASSERT_TRUE(still.isStill);
        EXPECT_EQ(still.width, 40);
        FrameDecoder d(still, 40, 30, budget, true);
        const FramePtr frame = d.getFrame(0, 20000);
        ASSERT_NE(frame, nullptr) << d.errorText();
        EXPECT_EQ(frame->pixels[2], blueValue) << path;
        EXPECT_EQ(frame->pixels[0], 255 - blueValue) << path;
    }
}

TEST_F(FrameDecoderRun, FailuresAreKeptAndWakeWaiters) {
    const std::string text = folder.file("notes.txt").string();
    test_support::writeTextFile(text, "not a video");
    MediaInfo bad = info;
    bad.path = text;
    FrameDecoder d(bad, 64, 48, budget, true);
    EXPECT_EQ(d.getFrame(0, 20000), nullptr);
    EXPECT_NE(d.errorText().find("Invalid data"), std::string::npos) << d.errorText();
    {
        std::lock_guard<std::mutex> lock(d.mutex);
        EXPECT_EQ(d.endFrame, 1);
    }

    MediaInfo missing = info;
    missing.path = folder.file("gone.mp4").string();
    FrameDecoder m(missing, 64, 48, budget, true);
    EXPECT_EQ(m.getFrame(3, 20000), nullptr);
    EXPECT_EQ(m.errorText(), "file not found: " + missing.path);

    // An empty configured folder of its own: a search no earlier test has
    // cached, which finds no ffmpeg anywhere.
    test_support::TempFolder empty;
    setFfmpegDir(empty.path().string());
    const std::string path = std::getenv("PATH");
    setenv("PATH", tools.path().c_str(), 1);  // holds an ffmpeg, but only as a configured folder would
    fs::remove(tools.file("ffmpeg"));
    FrameDecoder n(info, 64, 48, budget, true);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(n.getFrame(3, 20000), nullptr);
    // The failure wakes the waiter: it does not wait out its 20 s.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(20000));
    EXPECT_EQ(n.errorText(), "ffmpeg not found");
    setenv("PATH", path.c_str(), 1);
}

TEST_F(FrameDecoderRun, PeekAndNearestNeverWait) {
    FrameDecoder d(info, 64, 48, budget, true);
    EXPECT_EQ(d.nearestFrame(5), nullptr);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(d.getFrame(30, 0), nullptr);  // not decoded yet: checks once
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(50));
    expectFrame(d, 30, 30);
    expectFrame(d, 35, 35);  // read on from 30: 31 to 34 are cached too
    EXPECT_EQ(d.nearestFrame(33)->frame, 33);
    EXPECT_EQ(d.nearestFrame(90)->frame, 35);
    EXPECT_EQ(d.nearestFrame(2)->frame, 30);
    EXPECT_EQ(d.peekFrame(32)->frame, 32);
}

TEST_F(FrameDecoderRun, StoppingMidStreamLeavesNothingBehind) {
    std::string errPath;
    {
        FrameDecoder d(info, 64, 48, 0, true);  // six frames: ffmpeg soon blocks on a full pipe
        d.setPlayback(true, 1);
        expectFrame(d, 10, 10);
        errPath = d.errPath;
        EXPECT_TRUE(fs::exists(errPath));
    }
    EXPECT_FALSE(fs::exists(errPath));
    EXPECT_EQ(media_test::zombieChildren(), 0);
}

// Steady decoding reuses the buffers of frames the cache let go, also of
// frames a reader still held when they left the cache (as export holds the
// frame it encodes): past the cache's own frames nothing new is made.
TEST_F(FrameDecoderRun, SteadyDecodingReusesFrameBuffers) {
    FrameDecoder d(info, 64, 48, 0, false);
    ASSERT_EQ(d.capacity, 6u);
    d.setPlayback(true, 1);
    FramePtr held;
    for (int64_t f = 0; f < 100; ++f) {
        FramePtr next = d.getFrame(f, 20000);
        ASSERT_NE(next, nullptr) << d.errorText();
        EXPECT_EQ(frameNumberOf(next->pixels, next->width, next->height), f);
        held = std::move(next);  // the previous frame is let go only now
    }
    std::lock_guard<std::mutex> lock(d.pool->mutex);
    // The cache, the frame held, the one being read and the read-ahead's turn.
    EXPECT_LE(d.pool->fresh, d.capacity + 4) << "buffers made for 100 frames";
}
