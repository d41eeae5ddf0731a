// The point tracker: frames tracked per second for 1, 2 and 4 points against
// the frame decoder alone delivering the same frames at the working size; the
// search of one point against a plain pass making the same bilinear reads;
// the longest slice of a run against 40 ms plus the cost of a frame; and
// applying a 1,000-sample four-corner track to a follower against the undo
// snapshot of the same timeline.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <thread>

#include "bench/cpu_clocks.h"
#include "gfx_ui/tracking/patch_match.h"
#include "gfx_ui/tracking/tracker_state.h"
#include "media/frame_decoder.h"
#include "media/media_probe.h"
#include "media/process.h"
#include "tests/gfx_ui/tracking_pictures.h"
#include "video_ui/video_mode.h"

namespace {

constexpr uint64_t kDecoderBudget = 64ull << 20;  // the editor's export decoders
constexpr int kFrameTimeoutMs = 20000;

struct TrackClip {
    const char* name;
    int w, h, frames;
    std::string path;
    MediaInfo info;
};

// A texture drawn once and slid by an ffmpeg crop two pixels right and one
// down a frame, encoded with H.264 as a camera writes it.
struct TrackMedia {
    TrackClip clips[2] = {{"1080p", 1920, 1080, 100, {}, {}}, {"320x240", 320, 240, 120, {}, {}}};
    bool ok = false;
    TrackMedia() {
        const int tw = 2140, th = 1200;
        const std::string raw = tempFilePath("bench_track_texture.rgb");
        {
            const DecodedFrame texture = tracking_test::texturedFrame(tw, th, tracking::Homography{});
            std::ofstream out(raw, std::ios::binary);
            for (size_t i = 0; i < texture.pixels.size(); i += 4)
                out.write(reinterpret_cast<const char*>(&texture.pixels[i]), 3);
        }
        ok = true;
        for (TrackClip& c : clips) {
            c.path = tempFilePath(std::string("bench_track_") + c.name + ".mp4");
            const std::string filter = "loop=loop=" + std::to_string(c.frames - 1) + ":size=1:start=0,setpts=N/25/TB,crop=" +
                                       std::to_string(c.w) + ":" + std::to_string(c.h) + ":x=2*n:y=n";
            std::string out, err;
            ok = ok && runCapture({"ffmpeg", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s",
                                   std::to_string(tw) + "x" + std::to_string(th), "-i", raw, "-vf", filter, "-r", "25",
                                   "-frames:v", std::to_string(c.frames), "-c:v", "libx264", "-preset", "veryfast",
                                   "-g", "50", "-crf", "12", "-pix_fmt", "yuv420p", c.path},
                                  out, &err) == 0;
            if (!ok) std::fprintf(stderr, "[bench] could not make the tracking clip: %s\n", err.c_str());
            c.info = probeMedia(c.path);
            ok = ok && c.info.ok;
        }
    }
};

TrackMedia& media() {
    static TrackMedia m;
    return m;
}

double secondsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// A video editor holding the clip on a canvas of its size, the tracker set
// for 1, 2 or 4 points.
struct TrackEditor {
    VideoMode vm;
    int32_t clipId = 0;
    TrackEditor(const TrackClip& c, int points) {
        vm.setActive(true);
        vm.timeline.width = c.w;
        vm.timeline.height = c.h;
        vm.timeline.frameRate = FrameRate{25, 1};
        Clip clip;
        clip.path = c.path;
        clip.name = c.name;
        clip.length = c.frames;
        clip.srcW = c.w;
        clip.srcH = c.h;
        clip.srcFps = FrameRate{25, 1};
        clip.srcDuration = c.frames / 25.0;
        clip.tracker.mode = points == 4 ? 2 : points == 2 ? 1 : 0;
        int track = vm.timeline.trackOfKind(kTrackVideo);
        if (track < 0) track = vm.timeline.addTrack("V1", kTrackVideo);
        clipId = vm.timeline.addClip(track, clip, 0);
        vm.playhead = 0;
    }
    Clip& clip() { return *vm.timeline.findClip(clipId); }
};

struct RunFigures {
    double wall = 0, cpu = 0;
    int frames = 0;
    std::string status;
};

// One whole run from the start at frame 0, a fresh editor (and decoder) each time.
RunFigures trackRun(const TrackClip& c, int points) {
    TrackEditor editor(c, points);
    RunFigures r;
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = processCpuSeconds();
    editor.vm.startTracking(editor.clip(), 1);
    while (editor.vm.trackerUi.tracker.running) editor.vm.trackStep();
    r.wall = secondsSince(t0);
    r.cpu = processCpuSeconds() - c0;
    r.frames = editor.vm.trackerUi.tracker.trackedFrames;
    r.status = editor.vm.trackerUi.tracker.status;
    return r;
}

// The frame decoder alone delivering frames 0 to n - 1 at the working size.
double decoderAlone(const TrackClip& c, double& cpu) {
    const tracking::WorkingSize work = tracking::workingSize(c.w, c.h);
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = processCpuSeconds();
    {
        FrameDecoder decoder(c.info, work.w, work.h, kDecoderBudget, false);
        decoder.setPlayback(true, 1);
        for (int f = 0; f < c.frames; ++f)
            if (!decoder.getFrame(f, kFrameTimeoutMs)) {
                std::fprintf(stderr, "[bench] frame %d missing\n", f);
                break;
            }
    }
    cpu = processCpuSeconds() - c0;
    return secondsSince(t0);
}

// Frames tracked per second by whole runs (start, then 40 ms slices to the
// end) for 1, 2 and 4 points, beside the frame decoder alone; the per-frame
// figures are wall time, `ratio_4_to_1` compares 4 points with 1 per frame,
// and `tracking_ratio_4_to_1` the same with the decoder's share taken off.
void BM_TrackedFramesPerSecond(benchmark::State& state) {
    if (!media().ok) return state.SkipWithError("no media");
    const TrackClip& c = media().clips[state.range(0)];
    double decodeWall = 0, decodeCpu = 0, wall[3] = {0, 0, 0}, cpu[3] = {0, 0, 0};
    int frames[3] = {0, 0, 0};
    std::string status;
    const int points[3] = {1, 2, 4};
    for (auto _ : state) {
        double dc = 0;
        decodeWall += decoderAlone(c, dc);
        decodeCpu += dc;
        for (int k = 0; k < 3; ++k) {
            const RunFigures r = trackRun(c, points[k]);
            wall[k] += r.wall;
            cpu[k] += r.cpu;
            frames[k] += r.frames;
            if (r.frames != c.frames - 1) status += r.status + "; ";
        }
    }
    if (!status.empty()) std::fprintf(stderr, "[bench] runs ended early: %s\n", status.c_str());
    const double n = static_cast<double>(state.iterations());
    const double decodeMs = decodeWall / n / c.frames * 1000;
    state.counters["decoder_fps"] = c.frames * n / decodeWall;
    state.counters["decoder_ms_frame"] = decodeMs;
    state.counters["decoder_cpu_ms_frame"] = decodeCpu / n / c.frames * 1000;
    const char* names[3] = {"1pt", "2pt", "4pt"};
    double msFrame[3];
    for (int k = 0; k < 3; ++k) {
        msFrame[k] = wall[k] / std::max(1, frames[k]) * 1000;
        state.counters[std::string(names[k]) + "_fps"] = frames[k] / wall[k];
        state.counters[std::string(names[k]) + "_ms_frame"] = msFrame[k];
        state.counters[std::string(names[k]) + "_cpu_ms_frame"] = cpu[k] / std::max(1, frames[k]) * 1000;
    }
    state.counters["ratio_4_to_1"] = msFrame[2] / msFrame[0];
    state.counters["tracking_ratio_4_to_1"] = (msFrame[2] - decodeMs) / std::max(1e-6, msFrame[0] - decodeMs);
    state.SetLabel(c.name);
}
BENCHMARK(BM_TrackedFramesPerSecond)->Arg(0)->Arg(1)->Iterations(2)->Unit(benchmark::kMillisecond);

// The search of one point on one 960 x 540 frame (coarse grid, then the
// halving rounds), against a plain pass making the same bilinear reads of the
// same planes: 3,072 a candidate, summed and nothing else.
void BM_PointSearch(benchmark::State& state) {
    const int w = 960, h = 540;
    const DecodedFrame frame = tracking_test::texturedFrame(w, h, tracking_test::translation(0, 0));
    const DecodedFrame moved = tracking_test::texturedFrame(w, h, tracking_test::translation(3.3, -2.1));
    std::vector<float> planes, movedPlanes, templ;
    tracking::trackingPlanes(frame, planes);
    tracking::trackingPlanes(moved, movedPlanes);
    const float side = tracking::trackerBoxSide(h, 0.07f), radius = tracking::trackerSearchRadius(h, 0.08f);
    tracking::samplePatch(planes, w, h, 480, 270, side, templ);

    // The candidates the search looks at, in its order.
    std::vector<std::pair<float, float>> candidates;
    float step = std::max(1.0f, radius / 10.0f);
    for (float dy = -radius; dy <= radius + 0.001f; dy += step)
        for (float dx = -radius; dx <= radius + 0.001f; dx += step) candidates.emplace_back(480 + dx, 270 + dy);
    for (step *= 0.5f; step >= 0.24f; step *= 0.5f)
        for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i)
                if (i != 0 || j != 0) candidates.emplace_back(483.3f + i * step, 267.9f + j * step);

    double searchSeconds = 0, plainSeconds = 0;
    float found = 0;
    double sink = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        const tracking::PointMatch m = tracking::searchPoint(movedPlanes, w, h, templ, 480, 270, side, radius);
        searchSeconds += secondsSince(t0);
        found = m.x;
        benchmark::DoNotOptimize(m);

        t0 = std::chrono::steady_clock::now();
        const size_t planeSize = static_cast<size_t>(w) * h;
        const float patchStep = side / tracking::kPatchSide;
        const float maxX = w - 1.001f, maxY = h - 1.001f;
        double sum = 0;
        for (const auto& [cx, cy] : candidates)
            for (int plane = 0; plane < 3; ++plane) {
                const float* src = movedPlanes.data() + planeSize * plane;
                for (int r = 0; r < tracking::kPatchSide; ++r) {
                    const float y = std::clamp(cy + (r - 16 + 0.5f) * patchStep, 0.0f, maxY);
                    const int y0 = static_cast<int>(y);
                    const float fy = y - y0;
                    const float* row0 = src + static_cast<size_t>(y0) * w;
                    const float* row1 = row0 + w;
                    for (int col = 0; col < tracking::kPatchSide; ++col) {
                        const float x = std::clamp(cx + (col - 16 + 0.5f) * patchStep, 0.0f, maxX);
                        const int x0 = static_cast<int>(x);
                        const float fx = x - x0;
                        const float top = row0[x0] + (row0[x0 + 1] - row0[x0]) * fx;
                        const float bottom = row1[x0] + (row1[x0 + 1] - row1[x0]) * fx;
                        sum += top + (bottom - top) * fy;
                    }
                }
            }
        sink += sum;
        benchmark::DoNotOptimize(sink);
        plainSeconds += secondsSince(t0);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["candidates"] = static_cast<double>(candidates.size());
    state.counters["search_ms"] = searchSeconds / n * 1000;
    state.counters["plain_reads_ms"] = plainSeconds / n * 1000;
    state.counters["ratio"] = searchSeconds / plainSeconds;
    state.counters["found_x"] = found;
}
BENCHMARK(BM_PointSearch)->Unit(benchmark::kMillisecond);

// The slices of a whole run, each timed from its own start (the call less its
// set-up), with the moments its frames ended: a watching thread reads the
// playhead, which the run moves after every frame it tracks (a plain read of
// a value another thread writes: good enough for a measurement).
struct SliceFigures {
    double longest = 0, longestLimit = 0;  // the longest slice and 40 ms plus its last frame
    int longestFrames = 0;
    double latestStart = 0;   // the latest a frame started after its slice's start
    double worstOverrun = -1; // the most a slice ran past 40 ms plus its last frame (never above 0)
    double setup = 0;         // the longest set-up before a slice's clock
    int slices = 0, frames = 0;
};

SliceFigures sliceRun(const TrackClip& c, int points) {
    TrackEditor editor(c, points);
    const tracking::WorkingSize work = tracking::workingSize(c.w, c.h);
    using Clock = std::chrono::steady_clock;
    std::vector<Clock::time_point> ends(static_cast<size_t>(c.frames) + 8);
    std::atomic<size_t> endCount{0};
    std::atomic<bool> watching{true};
    std::thread watcher([&] {
        int64_t last = 0;
        while (watching.load(std::memory_order_relaxed)) {
            const int64_t now = std::atomic_ref<int64_t>(editor.vm.playhead).load(std::memory_order_relaxed);
            if (now != last) {
                const size_t i = endCount.load(std::memory_order_relaxed);
                if (i < ends.size()) ends[i] = Clock::now();
                endCount.store(i + 1, std::memory_order_release);
                last = now;
            }
        }
    });
    SliceFigures r;
    editor.vm.startTracking(editor.clip(), 1);
    while (editor.vm.trackerUi.tracker.running) {
        const auto s0 = Clock::now();
        FrameDecoder* decoder = editor.vm.decoderFor(editor.clip(), work.w, work.h, true);
        if (decoder) decoder->setPlayback(true, 1);
        const double setup = secondsSince(s0);
        const int before = editor.vm.trackerUi.tracker.trackedFrames;
        const size_t firstEnd = endCount.load(std::memory_order_acquire);
        const auto s1 = Clock::now();
        editor.vm.trackStep();
        const auto s2 = Clock::now();
        // Let the watcher see the slice's last playhead move.
        const int tracked = editor.vm.trackerUi.tracker.trackedFrames - before;
        for (int spin = 0; spin < 1000000 && endCount.load(std::memory_order_acquire) < firstEnd + tracked; ++spin) {
        }
        const size_t lastEnd = endCount.load(std::memory_order_acquire);
        const auto start = s1 + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(setup));
        // The last frame began when the one before it ended, or at the clock's start.
        auto lastStart = start;
        if (tracked >= 2 && lastEnd >= 2 && lastEnd - 2 >= firstEnd && lastEnd <= ends.size()) lastStart = ends[lastEnd - 2];
        const double slice = std::chrono::duration<double>(s2 - start).count();
        const double lastFrame = std::chrono::duration<double>(s2 - lastStart).count();
        ++r.slices;
        r.frames += tracked;
        r.setup = std::max(r.setup, setup);
        r.latestStart = std::max(r.latestStart, std::chrono::duration<double>(lastStart - start).count());
        r.worstOverrun = std::max(r.worstOverrun, slice - (0.04 + lastFrame));
        if (slice > r.longest) {
            r.longest = slice;
            r.longestLimit = 0.04 + lastFrame;
            r.longestFrames = tracked;
        }
    }
    watching = false;
    watcher.join();
    return r;
}

}  // namespace

// The slices of a run with 1 and 4 points on each clip: the longest slice
// against 40 ms plus the cost of the last frame it started, the latest a
// frame started after its slice's clock, the most any slice ran past its own
// limit (at most 0), and the set-up before the clock on its own (the preview
// mark after the loop is one flag).
void BM_LongestSlice(benchmark::State& state) {
    if (!media().ok) return state.SkipWithError("no media");
    const TrackClip& c = media().clips[state.range(0)];
    SliceFigures worst;
    double latestStart = 0, overrun = -1, setup = 0;
    for (auto _ : state) {
        const SliceFigures r = sliceRun(c, static_cast<int>(state.range(1)));
        if (r.longest > worst.longest) worst = r;
        latestStart = std::max(latestStart, r.latestStart);
        overrun = std::max(overrun, r.worstOverrun);
        setup = std::max(setup, r.setup);
    }
    state.counters["longest_slice_ms"] = worst.longest * 1000;
    state.counters["its_limit_ms"] = worst.longestLimit * 1000;
    state.counters["its_frames"] = worst.longestFrames;
    state.counters["latest_frame_start_ms"] = latestStart * 1000;
    state.counters["worst_overrun_ms"] = overrun * 1000;
    state.counters["setup_ms"] = setup * 1000;
    state.counters["slices"] = worst.slices;
    state.counters["frames"] = worst.frames;
    state.SetLabel(std::string(c.name) + (state.range(1) == 4 ? ", 4 points" : ", 1 point"));
}
BENCHMARK(BM_LongestSlice)->Args({0, 1})->Args({0, 4})->Args({1, 1})->Args({1, 4})->Iterations(2)->Unit(benchmark::kMillisecond);

// Applying a four-corner track of 1,000 samples to a follower (each call
// takes its undo snapshot too), against the snapshot alone of the same timeline.
void BM_ApplyFourCornerTrack(benchmark::State& state) {
    VideoMode vm;
    vm.setActive(true);
    vm.timeline.width = 1920;
    vm.timeline.height = 1080;
    int track = vm.timeline.trackOfKind(kTrackVideo);
    if (track < 0) track = vm.timeline.addTrack("V1", kTrackVideo);
    const int upper = vm.timeline.addTrack("V2", kTrackVideo);
    Clip tracked;
    tracked.path = "tracked.mp4";
    tracked.name = "tracked";
    tracked.length = 1000;
    tracked.srcW = 1920;
    tracked.srcH = 1080;
    tracked.tracker.mode = 2;
    for (int64_t f = 0; f < 1000; ++f) {
        TrackSample s;
        s.frame = f;
        const double t = static_cast<double>(f);
        for (size_t k = 0; k < 4; ++k) {
            s.x[k] = static_cast<float>(tracked.tracker.px[k] + 0.0001 * t + 0.00002 * t * (k == 1 || k == 2));
            s.y[k] = static_cast<float>(tracked.tracker.py[k] - 0.00005 * t + 0.00001 * t * (k >= 2));
        }
        s.score = 0.9f;
        tracked.tracker.pts.push_back(s);
    }
    const int32_t id = vm.timeline.addClip(track, tracked, 0);
    Clip follower = tracked;
    follower.tracker = ClipTracker{};
    follower.name = "poster";
    const int32_t followerId = vm.timeline.addClip(upper, follower, 0);

    double applySeconds = 0, undoSeconds = 0;
    int keys = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        keys = vm.applyTrack(*vm.timeline.findClip(id), 4, followerId);
        applySeconds += secondsSince(t0);
        t0 = std::chrono::steady_clock::now();
        vm.pushUndo();
        undoSeconds += secondsSince(t0);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["keys"] = keys;
    state.counters["apply_ms"] = applySeconds / n * 1000;
    state.counters["push_undo_ms"] = undoSeconds / n * 1000;
    state.counters["ratio"] = applySeconds / undoSeconds;
}
BENCHMARK(BM_ApplyFourCornerTrack)->Unit(benchmark::kMillisecond);
