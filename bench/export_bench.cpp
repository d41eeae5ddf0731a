// Video export: 250 frames of 1080p25 through the export job with the default
// settings (libx264, medium), against ffmpeg encoding the same raw frames from
// a file with the same arguments in the same run; and building the command of
// a timeline with 500 audible clips.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>

#include <fcntl.h>

#include "media/export_command.h"
#include "media/export_job.h"
#include "media/frame_decoder.h"
#include "media/media_probe.h"
#include "media/process.h"
#include "timeline/timeline.h"

namespace {

constexpr int kW = 1920, kH = 1080;
// Must divide kExportFrames evenly, because the file run repeats whole passes over these frames.
constexpr int kDistinctFrames = 25;  // decoded once and sent ten times: 250 frames
constexpr int kExportFrames = 250;

// Distinct decoded frames, rows bottom-up, and the same bytes in a raw file.
struct ExportFrames {
    std::vector<std::vector<uint8_t>> frames;
    std::string rawFile;
    bool ok = false;
    // Each early return leaves `ok` false, which the benchmark checks before using the frames. The
    // work is a real encode and decode, done ahead of any timing.
    ExportFrames() {
        const std::string clip = tempFilePath("bench_export_source.mp4");
        std::string out, err;
        if (runCapture({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=25", "-frames:v",
                        std::to_string(kDistinctFrames), "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt",
                        "yuv420p", clip},
                       out, &err) != 0) {
            std::fprintf(stderr, "[bench] could not make the clip: %s\n", err.c_str());
            return;
        }
        FrameDecoder decoder(probeMedia(clip), kW, kH, 512ull << 20, false);
        const size_t row = static_cast<size_t>(kW) * 4;
        for (int i = 0; i < kDistinctFrames; ++i) {
            const FramePtr frame = decoder.getFrame(i, 10000);
            if (!frame) return;
            std::vector<uint8_t> flipped(frame->pixels.size());
            // Row 0 of the decoded frame lands in row 1079 and row 1079 in row 0; a row is 1920 *
            // 4 = 7680 bytes.
            for (int y = 0; y < kH; ++y)
                std::memcpy(&flipped[static_cast<size_t>(kH - 1 - y) * row], &frame->pixels[static_cast<size_t>(y) * row], row);
            frames.push_back(std::move(flipped));
        }
        rawFile = tempFilePath("bench_export_frames.rgba");
        std::ofstream file(rawFile, std::ios::binary);
        for (const auto& f : frames) file.write(reinterpret_cast<const char*>(f.data()), static_cast<long>(f.size()));
        // A stream stays failed once opening or a write has failed, so one test after the loop
        // covers them all.
        ok = static_cast<bool>(file);
    }
};

// Built on the first call and kept until the program ends, so both pipe variants share one set of
// frames and one raw file.
ExportFrames& exportFrames() {
    static ExportFrames f;
    return f;
}

Timeline emptyTimeline() {
    Timeline tl;
    tl.width = kW;
    tl.height = kH;
    tl.frameRate = {25, 1};
    return tl;
}

ExportSettings defaultSettings(const std::string& path) {
    ExportSettings s;
    s.path = path;
    // The range end matches the number of frames the benchmark writes; change them together
    // through kExportFrames.
    s.rangeEnd = kExportFrames;
    return s;
}

double secondsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Each iteration runs both encodes one after the other, so the benchmark's own time covers the
// pair. The separate costs are in the counters, summed by hand around each half.
void ExportJob1080p250Frames(benchmark::State& state) {
    ExportFrames& f = exportFrames();
    if (!f.ok) return state.SkipWithError("no frames");
    const Timeline tl = emptyTimeline();
    const std::string output = tempFilePath("bench_export_job.mp4");
    const std::string fileOutput = tempFilePath("bench_export_file.mp4");
    double jobSeconds = 0, fileSeconds = 0;
    int pipeBytes = 0;
    for (auto _ : state) {
        // The job, fed frame by frame as the export run feeds it.
        ExportJob job;
        std::string error;
        // The clock starts before the job does and stops after finish, so ffmpeg's start-up and
        // its final encoding count, as they do in the file run.
        const auto t0 = std::chrono::steady_clock::now();
        if (!startExport(job, tl, defaultSettings(output), error)) return state.SkipWithError(error.c_str());
        if (state.range(0) == 1) fcntl(job.process.stdinWrite, F_SETPIPE_SZ, 1 << 20);
        // The size is read back rather than assumed, since the kernel may refuse or round the
        // request; the counter shows what the run really had.
        pipeBytes = fcntl(job.process.stdinWrite, F_GETPIPE_SZ);
        for (int i = 0; i < kExportFrames; ++i) {
            const auto& frame = f.frames[static_cast<size_t>(i % kDistinctFrames)];
            // A failed write only leaves the loop; finish is still called, and its error is what
            // gets reported.
            if (!job.writeFrame(frame.data(), frame.size())) break;
        }
        if (!job.finish(error)) return state.SkipWithError(error.c_str());
        jobSeconds += secondsSince(t0);

        // ffmpeg alone with the same arguments, reading the frames from a file.
        std::vector<std::string> args;
        // Built from the same timeline and settings as the job, apart from the output path, so the
        // two encodes differ only in where their frames come from.
        buildFfmpegArgs(args, tl, defaultSettings(fileOutput), "ffmpeg");
        auto input = std::find(args.begin(), args.end(), "pipe:0");
        *input = f.rawFile;
        // The option applies to the input that follows it, so it goes in front of the "-i" before
        // the file name. Its value counts repeats after the first pass: 250 / 25 - 1 = 9, which
        // makes ten passes of 25 frames. The insert may move the vector's storage, so `input` must
        // not be used afterwards.
        args.insert(input - 1, {"-stream_loop", std::to_string(kExportFrames / kDistinctFrames - 1)});
        std::string out, err;
        const auto t1 = std::chrono::steady_clock::now();
        if (runCapture(args, out, &err) != 0) return state.SkipWithError(err.c_str());
        fileSeconds += secondsSince(t1);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["job_s"] = jobSeconds / n;
    state.counters["file_s"] = fileSeconds / n;
    state.counters["ratio"] = jobSeconds / fileSeconds;
    // Frames of all iterations over their summed time: three runs taking 30 s in total give 250 *
    // 3 / 30 = 25 frames per second.
    state.counters["job_fps"] = kExportFrames * n / jobSeconds;
    state.counters["pipe_MiB"] = pipeBytes / 1048576.0;
}
// Argument 0: the pipe as the job makes it; 1: the 1 MiB pipe an ordinary user
// gets where the system keeps its default limit.
BENCHMARK(ExportJob1080p250Frames)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Five audio tracks of 100 clips each make the 500. The clips are pushed straight into the tracks,
// so their starts must be set here in rising order.
void BuildFfmpegArgs500Clips(benchmark::State& state) {
    Timeline tl = emptyTimeline();
    for (int t = 0; t < 5; ++t) {
        Track track;
        track.kind = kTrackAudio;
        track.gain = 0.8f;
        for (int i = 0; i < 100; ++i) {
            Clip c;
            c.path = "/media/sound_" + std::to_string(t) + "_" + std::to_string(i) + ".wav";
            c.hasAudio = c.audio = true;
            c.start = i * 50;
            // Two frames shorter than the spacing of 50, so neighbours never touch. The last clip
            // of a track runs from 4950 to 4998, just inside the range end of 5000 set below.
            c.length = 48;
            c.srcIn = 1.5;
            // Indices 0, 3, ... 99 are slowed, 34 clips per track and 170 in all, so the command
            // mixes changed and normal speeds.
            c.speed = i % 3 == 0 ? 0.3f : 1.0f;
            c.fadeIn = c.fadeOut = 10;
            c.params[kParamVolume].setKey(0, 1.0f, kEaseLinear);
            c.params[kParamVolume].setKey(40, 0.5f, kEaseLinear);
            track.clips.push_back(std::move(c));
        }
        tl.tracks.push_back(std::move(track));
    }
    ExportSettings s = defaultSettings("/out/film.mp4");
    s.rangeEnd = 5000;
    s.loudnorm = true;
    // Declared outside the loop, so the vector is reused between iterations and the last command's
    // length can be reported afterwards.
    std::vector<std::string> args;
    for (auto _ : state) {
        buildFfmpegArgs(args, tl, s, "ffmpeg");
        benchmark::DoNotOptimize(args.data());
    }
    state.counters["args"] = static_cast<double>(args.size());
}
BENCHMARK(BuildFfmpegArgs500Clips)->Unit(benchmark::kMicrosecond);

}  // namespace
