// Picture decoding: the real camera RAW against LibRaw's own dcraw_emu doing
// the same development on the same file, the time to the RAW file's embedded
// preview, 24-megapixel 16-bit TIFF and JPEG files, and how the row-parallel
// loop scales from 1 to 8 threads.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>


#include "bench/child_run.h"
#include "grade/image_decode.h"
#include "platform/parallel_for.h"
#include "grade/pixel_rows.h"

namespace {

const std::string kCr2 = OXTALINE_TEST_RAW;

// 24-megapixel pictures written once per run by ffmpeg (an independent writer).
struct Pictures {
    std::filesystem::path folder;
    std::string tiff16, tiffLzw16, jpeg;
    Pictures() {
        char pattern[] = "/tmp/oxtaline-bench-XXXXXX";
        folder = mkdtemp(pattern);
        tiff16 = (folder / "rgb48.tif").string();
        tiffLzw16 = (folder / "rgb48-lzw.tif").string();
        jpeg = (folder / "picture.jpg").string();
        const std::string source = "testsrc2=size=6000x4000:rate=1";
        runQuietly({"ffmpeg", "-y", "-f", "lavfi", "-i", source, "-frames:v", "1", "-pix_fmt", "rgb48le",
                    "-compression_algo", "raw", tiff16});
        runQuietly({"ffmpeg", "-y", "-f", "lavfi", "-i", source, "-frames:v", "1", "-pix_fmt", "rgb48le",
                    "-compression_algo", "lzw", tiffLzw16});
        runQuietly({"ffmpeg", "-y", "-f", "lavfi", "-i", source, "-frames:v", "1", "-q:v", "2", jpeg});
    }
    ~Pictures() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

Pictures& pictures() {
    static Pictures p;
    return p;
}

void decodeFile(benchmark::State& state, const std::string& path) {
    int64_t pixels = 0;
    for (auto _ : state) {
        ImageData image = decodeImageFile(path, nullptr);
        if (!image.ok) {
            state.SkipWithError(("decode failed: " + image.error).c_str());
            return;
        }
        pixels = int64_t(image.width) * image.height;
        benchmark::DoNotOptimize(image.pixels.data());
    }
    state.counters["megapixels"] = double(pixels) / 1e6;
}

}  // namespace

// Camera white balance, 8-bit output, LibRaw's default demosaic: our decoder
// (to RGBA) and dcraw_emu (to a PPM on /dev/null), alternating in one run.
static void RawCr2Decode(benchmark::State& state) {
    if (kCr2.empty() || !std::filesystem::exists(kCr2)) {
        state.SkipWithError("no camera RAW (scripts/setup.sh fetches it)");
        return;
    }
    decodeFile(state, kCr2);
}
BENCHMARK(RawCr2Decode)->Unit(benchmark::kMillisecond)->Iterations(8)->UseRealTime();

static void RawCr2DcrawEmu(benchmark::State& state) {
    if (kCr2.empty() || !std::filesystem::exists(kCr2)) {
        state.SkipWithError("no camera RAW (scripts/setup.sh fetches it)");
        return;
    }
    for (auto _ : state) {
        if (runQuietly({"dcraw_emu", "-w", "-Z", "-", kCr2}) != 0) {
            state.SkipWithError("dcraw_emu failed (Debian package libraw-bin)");
            return;
        }
    }
}
BENCHMARK(RawCr2DcrawEmu)->Unit(benchmark::kMillisecond)->Iterations(8)->UseRealTime();

// Runs a program once per iteration as a child process; counters: its mean
// wall time and its peak memory. False (with the error set) when a run failed.
static bool timeChildRuns(benchmark::State& state, const std::vector<std::string>& args, const char* failure) {
    double seconds = 0, peak = 0;
    for (auto _ : state) {
        const ChildRun run = runMeasured(args);
        if (run.exitCode != 0) {
            state.SkipWithError((std::string(failure) + " (exit " + std::to_string(run.exitCode) + ")").c_str());
            return false;
        }
        state.SetIterationTime(run.seconds);
        seconds += run.seconds;
        peak = std::max(peak, run.peakMiB);
    }
    state.counters["seconds"] = seconds / static_cast<double>(state.iterations());
    state.counters["peak_MiB"] = peak;
    return true;
}

// The whole road in a process of its own, as a user runs it: start the App,
// open the camera RAW, wait for the full picture and export a JPEG with the
// default grade (raw_to_jpeg_road); in the same run, dcraw_emu developing the
// same file to a PPM as its own process. Counters: seconds and peak memory.
static void RawToJpegRoad(benchmark::State& state) {
    if (kCr2.empty() || !std::filesystem::exists(kCr2)) {
        state.SkipWithError("no camera RAW (scripts/setup.sh fetches it)");
        return;
    }
    const std::filesystem::path output = pictures().folder / "road.jpg";
    timeChildRuns(state, {besideThisProgram("raw_to_jpeg_road"), kCr2, output.string()}, "raw_to_jpeg_road failed");
}
BENCHMARK(RawToJpegRoad)->Unit(benchmark::kMillisecond)->Iterations(4)->UseManualTime();

// Our development of the same file as a process of its own
// (raw_decode_process), against dcraw_emu's process below.
static void RawCr2DecodeProcess(benchmark::State& state) {
    if (kCr2.empty() || !std::filesystem::exists(kCr2)) {
        state.SkipWithError("no camera RAW (scripts/setup.sh fetches it)");
        return;
    }
    timeChildRuns(state, {besideThisProgram("raw_decode_process"), kCr2}, "raw_decode_process failed");
}
BENCHMARK(RawCr2DecodeProcess)->Unit(benchmark::kMillisecond)->Iterations(4)->UseManualTime();

static void RawCr2DcrawEmuProcess(benchmark::State& state) {
    if (kCr2.empty() || !std::filesystem::exists(kCr2)) {
        state.SkipWithError("no camera RAW (scripts/setup.sh fetches it)");
        return;
    }
    timeChildRuns(state, {"dcraw_emu", "-w", "-Z", "-", kCr2}, "dcraw_emu failed (Debian package libraw-bin)");
}
BENCHMARK(RawCr2DcrawEmuProcess)->Unit(benchmark::kMillisecond)->Iterations(4)->UseManualTime();

// From the start of the decode to the embedded preview in the callback; the
// load is then cancelled, so only opening the file and the thumbnail count.
static void RawCr2TimeToPreview(benchmark::State& state) {
    if (kCr2.empty() || !std::filesystem::exists(kCr2)) {
        state.SkipWithError("no camera RAW (scripts/setup.sh fetches it)");
        return;
    }
    for (auto _ : state) {
        LoadProgress progress;
        const auto start = std::chrono::steady_clock::now();
        double seconds = -1;
        progress.preview = [&](ImageData&&) {
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            progress.cancel = true;
        };
        decodeImageFile(kCr2, &progress);
        if (seconds < 0) {
            state.SkipWithError("no preview");
            return;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(RawCr2TimeToPreview)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();

static void Tiff24MpRgb16Uncompressed(benchmark::State& state) { decodeFile(state, pictures().tiff16); }
BENCHMARK(Tiff24MpRgb16Uncompressed)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

static void Tiff24MpRgb16Lzw(benchmark::State& state) { decodeFile(state, pictures().tiffLzw16); }
BENCHMARK(Tiff24MpRgb16Lzw)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

static void Jpeg24Mp(benchmark::State& state) { decodeFile(state, pictures().jpeg); }
BENCHMARK(Jpeg24Mp)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The 16-to-8-bit conversion of a 24-megapixel picture over 1 to 8 threads.
static void ParallelForRgb16ToRgba24Mp(benchmark::State& state) {
    const int w = 6000, h = 4000;
    std::vector<uint16_t> rgb(size_t(w) * h * 3, 40000);
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    const int threads = int(state.range(0));
    for (auto _ : state) {
        parallelFor(h, rgb16ToRgbaRows(rgb.data(), rgba.data(), w), 64, threads);
        benchmark::DoNotOptimize(rgba.data());
    }
    state.counters["threads"] = threads;
}
BENCHMARK(ParallelForRgb16ToRgba24Mp)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
