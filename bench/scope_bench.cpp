// One scope image as the docked strip of a 1600 x 900 window asks for it
// (1300 points wide, the strip's image area high), from a 2048 x 1152
// read-back of smooth colour gradients, per kind and thread count; and the
// waveforms zoomed to 40x.
// Compare with HeldSliderFrame in the same run: a scope should take no longer
// than one frame of the App, so the scopes keep pace with the preview.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "photo_ui/scopes/scope_render.h"

namespace {

// The strip of a 1600 x 900 window: work area 900 less a 24-point menu bar,
// 30 % of it for the strip, less the 36-point header and, for the waveforms
// and the vectorscope, the 24-point bottom strip.
constexpr int kStripWidth = 1300;
int stripImageHeight(int kind) {
    const int strip = static_cast<int>(std::floor(0.30 * (900 - 24)));
    return strip - 36 - (isWaveformKind(kind) || kind == kScopeVectorscope ? 24 : 0);
}

const std::vector<uint8_t>& readback() {
    static const std::vector<uint8_t> px = [] {
        const int w = 2048, h = 1152;
        std::vector<uint8_t> p(static_cast<size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* q = &p[(static_cast<size_t>(y) * w + x) * 4];
                q[0] = static_cast<uint8_t>(x * 255 / w), q[1] = static_cast<uint8_t>(y * 255 / h);
                q[2] = static_cast<uint8_t>((x + y) * 255 / (w + h)), q[3] = 255;
            }
        return p;
    }();
    return px;
}

void renderOnce(benchmark::State& state, int kind, const float view[4]) {
    const int threads = static_cast<int>(state.range(1));
    const float zones[3] = {85, 170, 15};
    std::vector<uint8_t> out;
    for (auto _ : state) {
        renderScope(kind, readback().data(), 2048, 1152, out, kStripWidth, stripImageHeight(kind), 1, zones, view,
                    threads);
        benchmark::DoNotOptimize(out.data());
    }
}

}  // namespace

static void RenderScopeDockedStrip(benchmark::State& state) {
    const float view[4] = {1, 0, 0, 1};
    renderOnce(state, static_cast<int>(state.range(0)), view);
}
BENCHMARK(RenderScopeDockedStrip)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {1, 8}})
    ->ArgNames({"kind", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

static void RenderScopeWaveformZoom40(benchmark::State& state) {
    const float view[4] = {40, 0.1f, -0.05f, 1};
    renderOnce(state, static_cast<int>(state.range(0)), view);
}
BENCHMARK(RenderScopeWaveformZoom40)
    ->ArgsProduct({{1, 2, 3}, {1, 8}})
    ->ArgNames({"kind", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
