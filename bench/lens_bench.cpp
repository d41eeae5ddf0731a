// Lens geometry: building the model (it runs before every render), mapping a
// 24 MP frame through it, and line detection with the upright solve on a
// 2048-pixel-wide picture.
#include <benchmark/benchmark.h>

#include "lens/auto_upright.h"
#include "lens/lens_model.h"
#include "lens/line_segments.h"
#include "tests/lens/synthetic_pictures.h"

namespace {

// The same moderate correction feeds the benchmarks, so their times can be compared; only the
// constrain flag varies. The upright benchmarks zero the three angles afterwards and keep k1 and
// k2.
LensCorrection typicalLens(bool constrain) {
    LensCorrection lens;
    lens.k1 = -0.08f;
    lens.k2 = 0.01f;
    lens.vertical = 6;
    lens.horizontal = -3;
    lens.rotate = 1.5f;
    lens.constrain = constrain;
    return lens;
}

// A 2048 x 1365 picture of a facade under a known perspective, drawn once.
const RgbaPicture& facadePicture() {
    // A function-local static is drawn on the first call and shared after that. Callers fetch it
    // before their timed loop, so the drawing never counts towards a measurement.
    static const RgbaPicture picture = [] {
        LensCorrection lens = typicalLens(false);
        return renderBarsThroughModel(buildLensModel(lens, 2048, 1365), 2048, 1365, facadeBars(8, 5), 6);
    }();
    return picture;
}

}  // namespace

static void BuildLensModel(benchmark::State& state) {
    const LensCorrection lens = typicalLens(state.range(0) != 0);
    for (auto _ : state) {
        LensModel m = buildLensModel(lens, 6000, 4000);
        // Nothing reads the model, so without this the optimiser could drop the work being timed.
        benchmark::DoNotOptimize(m);
    }
    state.SetLabel(state.range(0) ? "constrain on" : "constrain off");
}
BENCHMARK(BuildLensModel)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

static void MapFrame24MP(benchmark::State& state) {
    const int w = 6000, h = 4000;
    const LensModel m = buildLensModel(typicalLens(true), w, h);
    const int channels = static_cast<int>(state.range(0));
    for (auto _ : state) {
        double sum = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < channels; ++c) {
                    double u, v;
                    // Adding 0.5 samples pixel centres: x = 0 gives 0.5 / 6000, and x = 5999 gives
                    // 5999.5 / 6000, so both stay inside 0 to 1. A single-channel run passes index
                    // 1, green, while three channels pass 0, 1 and 2. Points that return false add
                    // nothing to the sum.
                    if (m.outputToSource((x + 0.5) / w, (y + 0.5) / h, channels == 1 ? 1 : c, u, v)) sum += u + v;
                }
        benchmark::DoNotOptimize(sum);
    }
    // Each point asked for counts, mapped or not: three channels make 6000 x 4000 x 3 = 72 million
    // per iteration. kIsRate then divides the total by the elapsed time.
    state.counters["Mpoints_per_s"] =
        benchmark::Counter(static_cast<double>(w) * h * channels * state.iterations() / 1e6, benchmark::Counter::kIsRate);
    state.SetLabel(channels == 1 ? "green only" : "three channels");
}
BENCHMARK(MapFrame24MP)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(2);

static void DetectLines2048(benchmark::State& state) {
    const RgbaPicture& p = facadePicture();
    size_t found = 0;
    for (auto _ : state) {
        auto segments = detectLineSegments(p.pixels.data(), p.width, p.height);
        found = segments.size();
        benchmark::DoNotOptimize(segments);
    }
    state.counters["segments"] = static_cast<double>(found);
}
BENCHMARK(DetectLines2048)->Unit(benchmark::kMillisecond);

static void AutoUpright2048(benchmark::State& state) {
    const RgbaPicture& p = facadePicture();
    // Detected once outside the loop, so only the solve is timed.
    const auto segments = detectLineSegments(p.pixels.data(), p.width, p.height);
    const int mode = static_cast<int>(state.range(0));
    LensCorrection lens = typicalLens(false);
    // The solve starts from zero angles but with the lens distortion the picture was drawn with.
    lens.vertical = lens.horizontal = lens.rotate = 0;
    // Declared outside the loop so the last solve's angles reach the counters.
    float v = 0, hz = 0, r = 0;
    for (auto _ : state) {
        bool ok = autoUpright(lens, p.width, p.height, segments, mode, v, hz, r, nullptr);
        benchmark::DoNotOptimize(ok);
    }
    state.counters["segments"] = static_cast<double>(segments.size());
    state.counters["vertical"] = v;
    state.counters["horizontal"] = hz;
    state.counters["rotate"] = r;
}
BENCHMARK(AutoUpright2048)->Arg(kUprightAuto)->Arg(kUprightFull)->Unit(benchmark::kMillisecond);

static void DetectAndUpright2048(benchmark::State& state) {
    const RgbaPicture& p = facadePicture();
    LensCorrection lens = typicalLens(false);
    lens.vertical = lens.horizontal = lens.rotate = 0;
    for (auto _ : state) {
        // Detection repeats inside the loop here, so the time covers the whole path from pixels to
        // angles.
        const auto segments = detectLineSegments(p.pixels.data(), p.width, p.height);
        float v = 0, hz = 0, r = 0;
        bool ok = autoUpright(lens, p.width, p.height, segments, kUprightFull, v, hz, r, nullptr);
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(DetectAndUpright2048)->Unit(benchmark::kMillisecond);
