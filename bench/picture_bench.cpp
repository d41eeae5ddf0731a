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
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/child_run.h"
#include "bench/cpu_clocks.h"
#include "grade/image_decode.h"
#include "grade/image_write.h"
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

namespace {

// A fresh folder under /tmp, removed with everything in it at the end.
struct ScratchFolder {
    std::filesystem::path path;
    ScratchFolder() {
        char pattern[] = "/tmp/oxtaline-peer-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

// The "name wall cpu" lines raw_to_jpeg_road writes, added into `sums`.
void addStages(const std::filesystem::path& file, std::map<std::string, double>& sums) {
    std::ifstream in(file);
    std::string name;
    double wall = 0, cpu = 0;
    while (in >> name >> wall >> cpu) sums["road_" + name + "_s"] += wall;
}

double loadAverage() {
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

}  // namespace

// The whole road (raw_to_jpeg_road, as RawToJpegRoad) against the two
// programs that develop a camera RAW to a JPEG from the command line, in the
// same run and in turn within each iteration, so all three meet the same
// load: darktable-cli and rawtherapee-cli, each skipped when it is not
// installed. The peers get the settings the road has: the camera's white
// balance, no modules beyond their defaults, an 8-bit JPEG at quality 92
// (rawtherapee-cli without chroma subsampling, as our writer at that quality;
// darktable-cli offers no choice and subsamples horizontally), and each run
// starts from a configuration and cache folder of its own, made fresh.
// Every child runs with OMP_WAIT_POLICY=PASSIVE unless the environment sets
// it: on a shared, loaded machine OpenMP threads that spin while they wait
// make a run take many times its time (rawtherapee-cli minutes instead of
// seconds), which measures the machine rather than the program.
// Beside them in each iteration, the limits of the road's own libraries:
// LibRaw's own dcraw_emu developing the file alone, and our picture writer
// alone encoding and writing the road's exported picture as a quality-92 JPEG.
// Counters: seconds, processor seconds and peak memory of each, the road's
// time over the faster peer's (`ratio_to_faster_peer`, averaged over the
// iterations), the road's stages and the 1-minute load average.
static void RawToJpegRoadAgainstPeers(benchmark::State& state) {
    if (kCr2.empty() || !std::filesystem::exists(kCr2)) {
        state.SkipWithError("no camera RAW (scripts/setup.sh fetches it)");
        return;
    }
    ScratchFolder work;
    const std::string input = (work.path / "IMG.CR2").string();
    std::filesystem::copy_file(kCr2, input);  // nothing a peer writes beside it reaches the setup's copy
    std::vector<std::string> common;
    if (!std::getenv("OMP_WAIT_POLICY")) common.push_back("OMP_WAIT_POLICY=PASSIVE");

    struct Tool {
        std::string name;
        bool present;
    };
    const std::vector<Tool> tools = {{"ours", true},
                                     {"darktable", onPath("darktable-cli")},
                                     {"rawtherapee", onPath("rawtherapee-cli")}};
    std::map<std::string, double> sums, peaks;
    ImageData exported;
    double ratioSum = 0, loadSum = 0;
    int ratios = 0;
    size_t turn = 0;  // who goes first moves on each iteration
    for (auto _ : state) {
        loadSum += loadAverage();
        std::map<std::string, double> seconds;
        ++turn;
        for (size_t k = 0; k < tools.size(); ++k) {
            const Tool& tool = tools[(turn + k) % tools.size()];
            if (!tool.present) continue;
            ScratchFolder run;
            const std::string output = (run.path / "out.jpg").string();
            std::vector<std::string> environment = common;
            for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
                environment.push_back(std::string(name) + "=" + run.path.string());
            std::vector<std::string> args;
            if (tool.name == "ours") {
                args = {besideThisProgram("raw_to_jpeg_road"), input, output, (run.path / "stages").string()};
                environment = common;  // the road makes its own private preference folder
            } else if (tool.name == "darktable") {
                args = {"darktable-cli", input, output, "--apply-custom-presets", "false", "--core", "--configdir",
                        (run.path / "config").string(), "--cachedir", (run.path / "cache").string(), "--library",
                        ":memory:", "--disable-opencl", "--conf", "plugins/imageio/format/jpeg/quality=92", "--conf",
                        "plugins/darkroom/workflow=none", "--conf", "plugins/darkroom/chromatic-adaptation=legacy",
                        "--conf", "write_sidecar_files=never"};
            } else {
                args = {"rawtherapee-cli", "-o", output, "-j92", "-js3", "-b8", "-Y", "-q", "-c", input};
            }
            const ChildRun r = runMeasured(args, environment);
            if (r.exitCode != 0 || !std::filesystem::exists(output)) {
                state.SkipWithError((tool.name + " failed (exit " + std::to_string(r.exitCode) + ")").c_str());
                return;
            }
            seconds[tool.name] = r.seconds;
            sums[tool.name + "_s"] += r.seconds;
            sums[tool.name + "_cpu_s"] += r.cpuSeconds;
            peaks[tool.name + "_peak_MiB"] = std::max(peaks[tool.name + "_peak_MiB"], r.peakMiB);
            if (tool.name == "ours") {
                state.SetIterationTime(r.seconds);
                addStages(run.path / "stages", sums);
                if (!exported.ok) exported = decodeImageFile(output, nullptr);
            }
        }
        double faster = 0;
        for (const char* peer : {"darktable", "rawtherapee"})
            if (seconds.count(peer) && (faster == 0 || seconds[peer] < faster)) faster = seconds[peer];
        if (faster > 0) {
            ratioSum += seconds["ours"] / faster;
            ++ratios;
        }

        // The libraries' own limits under the same load.
        const ChildRun libraw = runMeasured({"dcraw_emu", "-w", "-Z", "-", input}, common);
        if (libraw.exitCode == 0) {
            sums["libraw_dcraw_emu_s"] += libraw.seconds;
            sums["libraw_dcraw_emu_cpu_s"] += libraw.cpuSeconds;
        }
        if (exported.ok) {
            ScratchFolder alone;
            ImageWriteOptions options;
            options.format = 1;
            options.quality = 92;
            const double start = wallSeconds();
            writeImageFile((alone.path / "alone.jpg").string(), exported.pixels, exported.width, exported.height,
                           options);
            sums["jpeg_writer_alone_s"] += wallSeconds() - start;
        }
    }
    const double n = static_cast<double>(state.iterations());
    for (const auto& [name, sum] : sums) state.counters[name] = sum / n;
    for (const auto& [name, peak] : peaks) state.counters[name] = peak;
    if (ratios > 0) state.counters["ratio_to_faster_peer"] = ratioSum / ratios;
    state.counters["load_average"] = loadSum / n;
}
BENCHMARK(RawToJpegRoadAgainstPeers)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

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
