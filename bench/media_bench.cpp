// Media decoding: frame throughput of a 1080p H.264 clip through the frame
// decoder against ffmpeg decoding the same clip to a null output in the same
// run, seek-to-frame latency, and decoding ten minutes of sound.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "bench/child_run.h"
#include "media/audio_engine.h"
#include "media/frame_decoder.h"
#include "media/media_probe.h"
#include "media/process.h"

namespace {

constexpr int kClipFrames = 250;  // 10 s at 25 fps

// Media made once per run in the private temporary folder; the clip has a key
// frame every 2 s, as cameras and phones write them.
struct BenchMedia {
    std::string clip1080, tenMinutes;
    MediaInfo clipInfo;
    bool ok = false;
    BenchMedia() {
        clip1080 = tempFilePath("bench_1080p.mp4");
        tenMinutes = tempFilePath("bench_10min.flac");
        std::string out, err;
        ok = runCapture({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=25", "-frames:v",
                         std::to_string(kClipFrames), "-c:v", "libx264", "-preset", "veryfast", "-g", "50", "-pix_fmt", "yuv420p",
                         clip1080},
                        out, &err) == 0 &&
             runCapture({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                         "sine=frequency=440:sample_rate=44100:duration=600", "-ac", "2", tenMinutes},
                        out, &err) == 0;
        if (!ok) std::fprintf(stderr, "[bench] could not make the media: %s\n", err.c_str());
        clipInfo = probeMedia(clip1080);
        ok = ok && clipInfo.ok;
    }
};

BenchMedia& media() {
    static BenchMedia m;
    return m;
}

double secondsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void runFfmpegToNull(benchmark::State& state, std::vector<std::string> middle) {
    if (!media().ok) return state.SkipWithError("no media");
    std::vector<std::string> args = {"ffmpeg", "-nostdin", "-v", "error", "-i", media().clip1080};
    args.insert(args.end(), middle.begin(), middle.end());
    args.insert(args.end(), {"-f", "null", "-"});
    double seconds = 0;
    for (auto _ : state) {
        std::string out;
        const auto t0 = std::chrono::steady_clock::now();
        if (runCapture(args, out) != 0) return state.SkipWithError("ffmpeg failed");
        seconds += secondsSince(t0);
    }
    state.counters["fps"] = kClipFrames * state.iterations() / seconds;
}

}  // namespace

// ffmpeg alone: decoding only, frames handed to the null muxer.
static void FfmpegDecodeToNull1080p(benchmark::State& state) {
    runFfmpegToNull(state, {});
}
BENCHMARK(FfmpegDecodeToNull1080p)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// ffmpeg alone with the decoder's own filter graph and RGBA conversion.
static void FfmpegRgbaToNull1080p(benchmark::State& state) {
    runFfmpegToNull(state, {"-map", "0:v:0", "-vf",
                            "setpts=PTS-STARTPTS,fps=25/1,scale=1920:1080:flags=bicubic:in_color_matrix=bt709",
                            "-pix_fmt", "rgba", "-an", "-sn"});
}
BENCHMARK(FfmpegRgbaToNull1080p)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// ffmpeg writing the decoder's raw RGBA stream into a pipe that this process
// reads and discards: the cost of moving 8 MB a frame through the kernel.
static void FfmpegRgbaThroughPipe1080p(benchmark::State& state) {
    if (!media().ok) return state.SkipWithError("no media");
    const std::vector<std::string> args = {
        "ffmpeg", "-nostdin", "-v", "error", "-i", media().clip1080, "-map", "0:v:0", "-vf",
        "setpts=PTS-STARTPTS,fps=25/1,scale=1920:1080:flags=bicubic:in_color_matrix=bt709", "-pix_fmt", "rgba", "-an",
        "-sn", "-f", "rawvideo", "pipe:1"};
    std::vector<uint8_t> frame(1920 * 1080 * 4);
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        Process proc;
        std::string error;
        if (!proc.start(args, false, true, "", error)) return state.SkipWithError(error.c_str());
        int64_t frames = 0;
        while (proc.read(frame.data(), frame.size()) == frame.size()) ++frames;
        proc.wait();
        seconds += secondsSince(t0);
        if (frames != kClipFrames) return state.SkipWithError("short stream");
    }
    state.counters["fps"] = kClipFrames * state.iterations() / seconds;
}
BENCHMARK(FfmpegRgbaThroughPipe1080p)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Every frame of the clip in order through an export decoder, as export reads it.
static void FrameDecoderSequential1080p(benchmark::State& state) {
    if (!media().ok) return state.SkipWithError("no media");
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        FrameDecoder decoder(media().clipInfo, 1920, 1080, 64u << 20, false);
        decoder.setPlayback(true, 1);
        for (int64_t f = 0; f < kClipFrames; ++f) {
            const FramePtr frame = decoder.getFrame(f, 20000);
            if (!frame || frame->frame != f) return state.SkipWithError("frame missing");
            benchmark::DoNotOptimize(frame->pixels.data());
        }
        seconds += secondsSince(t0);
    }
    state.counters["fps"] = kClipFrames * state.iterations() / seconds;
}
BENCHMARK(FrameDecoderSequential1080p)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The first N frames in a fresh process: first_frames_decode (probe, decoder
// start, frames 0 .. N-1, as export reads them) against the bare ffmpeg pipe
// with the decoder's filter graph writing the same N RGBA frames into a pipe
// that is read to the end (the bare `ffmpeg ... - | cat`),
// each run as a child, alternating, in the same run. Counters: seconds of
// each, their ratio, and what a fresh process of ours runs before its first
// frame that the pipe does not: the tool discovery (ffprobe -version and
// ffmpeg -version, once per process) and the probe.
static void FirstFramesProcess1080p(benchmark::State& state) {
    if (!media().ok) return state.SkipWithError("no media");
    const std::string frames = std::to_string(state.range(0));
    const std::vector<std::string> ours = {besideThisProgram("first_frames_decode"), media().clip1080, frames};
    const std::vector<std::string> pipe = {
        "ffmpeg", "-nostdin", "-v", "error", "-i", media().clip1080, "-map", "0:v:0", "-vf",
        "setpts=PTS-STARTPTS,fps=25/1,scale=1920:1080:flags=bicubic:in_color_matrix=bt709", "-pix_fmt", "rgba", "-an",
        "-sn", "-frames:v", frames, "-f", "rawvideo", "-"};
    const std::vector<std::string> probe = {"ffprobe", "-v", "error", "-show_format", "-show_streams", "-of", "json",
                                            media().clip1080};
    double oursSeconds = 0, pipeSeconds = 0, probeSeconds = 0, discoverySeconds = 0;
    for (auto _ : state) {
        const ChildRun a = runMeasured(ours);
        const ChildRun b = runMeasuredThroughPipe(pipe);
        const ChildRun c = runMeasured(probe);
        const ChildRun d = runMeasured({"ffprobe", "-version"});
        const ChildRun e = runMeasured({"ffmpeg", "-version"});
        if (a.exitCode != 0) return state.SkipWithError(("first_frames_decode failed with " + std::to_string(a.exitCode)).c_str());
        if (b.exitCode != 0 || c.exitCode != 0) return state.SkipWithError("ffmpeg or ffprobe failed");
        state.SetIterationTime(a.seconds);
        oursSeconds += a.seconds;
        pipeSeconds += b.seconds;
        probeSeconds += c.seconds;
        discoverySeconds += d.seconds + e.seconds;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_s"] = oursSeconds / n;
    state.counters["pipe_s"] = pipeSeconds / n;
    state.counters["probe_s"] = probeSeconds / n;
    state.counters["discovery_s"] = discoverySeconds / n;
    state.counters["ratio"] = oursSeconds / pipeSeconds;
}
BENCHMARK(FirstFramesProcess1080p)->Arg(1)->Arg(25)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(6);

// Jumps across the clip with a preview decoder: time from the request of a
// frame far from the running stream until it is there.
static void SeekToFrame1080p(benchmark::State& state) {
    if (!media().ok) return state.SkipWithError("no media");
    FrameDecoder decoder(media().clipInfo, 1920, 1080, 192u << 20, true);
    const int64_t targets[] = {200, 37, 149, 5, 231, 88, 120, 63};
    size_t next = 0;
    for (auto _ : state) {
        const int64_t f = targets[next++ % std::size(targets)];
        const FramePtr frame = decoder.getFrame(f, 20000);
        if (!frame || frame->frame != f) return state.SkipWithError("frame missing");
    }
}
BENCHMARK(SeekToFrame1080p)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(16);

// Ten minutes of 44.1 kHz stereo FLAC decoded into memory at 48 kHz with its envelope.
static void AudioDecodeTenMinutes(benchmark::State& state) {
    if (!media().ok) return state.SkipWithError("no media");
    for (auto _ : state) {
        AudioEngine engine;
        const auto source = engine.loadSource(media().tenMinutes, 600.0);
        while (!source->ready) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (source->decodedFrames < 600 * 48000 - 48) return state.SkipWithError("short decode");
    }
}
BENCHMARK(AudioDecodeTenMinutes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
