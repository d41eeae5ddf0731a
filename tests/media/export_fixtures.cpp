/*
 * Supplies the inputs of an export and reads its result back. ffmpeg generates source media, a
 * FrameDecoder turns a clip into RGBA frames, flipRows puts them bottom-up, and runExport starts a
 * job, feeds it those frames and finishes it. probeExport and decodeSound then run ffprobe and
 * ffmpeg on the written file so that a test can compare numbers. Nothing is kept between calls,
 * and failures are reported through gtest, so the helpers that check something belong inside a
 * running test.
 */
#include "tests/media/export_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "media/frame_decoder.h"
#include "media/media_probe.h"
#include "media/process.h"
#include "tests/media/media_fixtures.h"

namespace export_test {

Timeline soundTimeline(std::vector<Clip> clips, int width, int height) {
    Timeline tl;
    tl.width = width;
    tl.height = height;
    // Frame n lies at n / 25 seconds, so frame 10 is at 0.4 s; tests that expect times or
    // durations rest on this rate.
    tl.frameRate = {25, 1};
    Track track;
    track.kind = kTrackAudio;
    track.clips = std::move(clips);
    tl.tracks.push_back(std::move(track));
    return tl;
}

Clip soundClip(const std::string& path, int64_t start, int64_t length) {
    Clip c;
    c.path = path;
    c.audio = true;
    c.hasAudio = true;
    c.start = start;
    c.length = length;
    return c;
}

std::filesystem::path makeSine(const std::filesystem::path& folder, double seconds, const std::string& name) {
    const auto path = folder / name;
    // The sine source peaks at 1/8 of full scale, so a gain of 4 gives the amplitude of 0.5 that
    // level checks count on.
    media_test::makeMedia({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=" + std::to_string(seconds),
                           "-af", "volume=4", "-c:a", "pcm_s16le", path.string()});
    return path;
}

std::filesystem::path makePictureClip(const std::filesystem::path& folder, int width, int height, int frames) {
    const auto path = folder / "picture.mp4";
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    // Both sources run without end: the frame count stops the picture and -t stops the sound, so
    // 20 frames give 0.8 s of each.
    media_test::makeMedia({"-f", "lavfi", "-i", "testsrc2=s=" + size + ":r=25", "-f", "lavfi", "-i",
                           "sine=frequency=440:sample_rate=48000", "-frames:v", std::to_string(frames), "-t",
                           std::to_string(frames / 25.0), "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac",
                           path.string()});
    return path;
}

void flipRows(std::vector<uint8_t>& rgba, int width, int height) {
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> line(row);
    // Rows are swapped in pairs from the outside in; with an odd height the middle row stays where
    // it is.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = rgba.data() + static_cast<size_t>(y) * row;
        uint8_t* b = rgba.data() + static_cast<size_t>(height - 1 - y) * row;
        std::memcpy(line.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, line.data(), row);
    }
}

std::vector<std::vector<uint8_t>> bottomUpFrames(const std::filesystem::path& clip, int width, int height, int count) {
    const MediaInfo info = probeMedia(clip.string());
    EXPECT_TRUE(info.ok) << info.error;
    FrameDecoder decoder(info, width, height, 64ull << 20, false);
    std::vector<std::vector<uint8_t>> frames;
    for (int i = 0; i < count; ++i) {
        const FramePtr frame = decoder.getFrame(i, 10000);
        EXPECT_TRUE(frame) << "frame " << i << ": " << decoder.errorText();
        // The expectation above does not stop the function, so a failed decode returns the frames
        // so far, fewer than `count`.
        if (!frame) break;
        std::vector<uint8_t> pixels = frame->pixels;
        flipRows(pixels, width, height);
        frames.push_back(std::move(pixels));
    }
    return frames;
}

nlohmann::json probeExport(const std::filesystem::path& file) {
    std::string out, err;
    // Counting frames makes ffprobe decode the streams, which fills nb_read_frames with a number
    // that was measured.
    const int code = runCapture({"ffprobe", "-v", "error", "-count_frames", "-show_streams", "-show_format",
                                 "-show_chapters", "-of", "json", file.string()},
                                out, &err);
    EXPECT_EQ(code, 0) << err;
    // Without exceptions, text that is not JSON gives a discarded value instead of throwing.
    return nlohmann::json::parse(out, nullptr, false);
}

std::vector<int16_t> decodeSound(const std::filesystem::path& file, int rate) {
    std::string out, err;
    const int code = runCapture({media_test::realFfmpeg(), "-v", "error", "-i", file.string(), "-f", "s16le", "-ac",
                                 "1", "-ar", std::to_string(rate), "pipe:1"},
                                out, &err);
    EXPECT_EQ(code, 0) << err;
    // Halving rounds down, so an odd last byte is dropped and the copy stays inside both buffers.
    std::vector<int16_t> samples(out.size() / 2);
    std::memcpy(samples.data(), out.data(), samples.size() * 2);
    return samples;
}

double rms(const std::vector<int16_t>& samples, int rate, double from, double to) {
    // A negative start is raised to 0 before the cast, as size_t cannot hold it.
    const size_t a = static_cast<size_t>(std::max(0.0, from * rate));
    const size_t b = std::min(samples.size(), static_cast<size_t>(to * rate));
    // An empty span is silence, which also avoids dividing by zero.
    if (b <= a) return 0.0;
    double sum = 0.0;
    for (size_t i = a; i < b; ++i) sum += static_cast<double>(samples[i]) * samples[i];
    return std::sqrt(sum / static_cast<double>(b - a)) / 32768.0;
}

void runExport(const Timeline& timeline, const ExportSettings& settings,
               const std::vector<std::vector<uint8_t>>& frames, const std::vector<AudioMixItem>& items) {
    ExportJob job;
    std::string error;
    // A fatal assertion leaves only this function; a caller that goes on to read the file checks
    // HasFatalFailure first.
    ASSERT_TRUE(startExport(job, timeline, settings, error, items)) << error;
    if (!formatIsAudioOnly(settings.format)) {
        for (const auto& frame : frames) ASSERT_TRUE(job.writeFrame(frame.data(), frame.size()));
    }
    ASSERT_TRUE(job.finish(error)) << error;
}

std::vector<std::string> filesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace export_test
