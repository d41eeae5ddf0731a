// The vector renderer on the processor: polygon fill against a constant
// write, blur and growth costs per pixel, and whole graphics layers with
// stroke, glow and shadow by motion-blur samples and by the size they cover.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "render/vector/graphics_renderer.h"
#include "render/vector/raster.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A wavy closed outline of n vertices across most of a 1920 x 1080 plane.
Polyline wavyPolygon(int n) {
    Polyline p;
    p.closed = true;
    for (int i = 0; i < n; ++i) {
        double a = 2 * M_PI * i / n;
        double r = 480 + 40 * std::sin(a * 17);
        p.points.push_back({static_cast<float>(960 + 1.8 * r * std::cos(a)), static_cast<float>(540 + r * std::sin(a))});
    }
    return p;
}

// Polygon fill (edges and resolve) against writing a constant into the
// same plane, in the same run; counter "ratio" = fill / constant.
void PolygonFillAgainstConstant1080p(benchmark::State& state) {
    const int w = 1920, h = 1080;
    Polyline polygon = wavyPolygon(1000);
    CoverageRaster raster;
    raster.resize(w, h);
    AlphaPlane plane;
    plane.resize(w, h);
    double fill = 0, constant = 0;
    for (auto _ : state) {
        plane.clear();
        auto t0 = Clock::now();
        raster.addPolygon(polygon);
        raster.resolve(plane, false);
        fill += secondsSince(t0);
        benchmark::DoNotOptimize(plane.values.data());
        auto t1 = Clock::now();
        std::fill(plane.values.begin(), plane.values.end(), 0.5f);
        benchmark::ClobberMemory();
        constant += secondsSince(t1);
        plane.markAllDirty();
    }
    double n = static_cast<double>(state.iterations());
    state.counters["fill_ms"] = fill / n * 1e3;
    state.counters["const_ms"] = constant / n * 1e3;
    state.counters["ratio"] = fill / constant;
}
BENCHMARK(PolygonFillAgainstConstant1080p)->Unit(benchmark::kMillisecond);

// A 200 x 200 block in the middle of a 1920 x 1080 plane blurred at a sigma;
// the dirty region grows by 3 sigma a side. Counter "ns_per_px": time per
// pixel of the blurred region.
void BoxBlurPlaneSigma(benchmark::State& state) {
    const int w = 1920, h = 1080;
    float sigma = static_cast<float>(state.range(0));
    AlphaPlane source;
    source.resize(w, h);
    for (int y = 440; y < 640; ++y) {
        for (int x = 860; x < 1060; ++x) source.at(x, y) = 1.0f;
    }
    source.addDirty(860, 440, 1060, 640);
    AlphaPlane plane = source;
    double region = 0, blur = 0;
    for (auto _ : state) {
        plane = source;
        auto t0 = Clock::now();
        boxBlurPlane(plane, sigma);
        blur += secondsSince(t0);
        region = static_cast<double>(plane.x1 - plane.x0) * (plane.y1 - plane.y0);
    }
    state.counters["region_px"] = region;
    state.counters["blur_ms"] = blur / static_cast<double>(state.iterations()) * 1e3;
    state.counters["ns_per_px"] = blur / static_cast<double>(state.iterations()) / region * 1e9;
}
BENCHMARK(BoxBlurPlaneSigma)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

// Growth by 2 and by 40 pixels of a disc on a 1920 x 1080 plane, in the same
// run over the same region (the whole plane is dirty, so the pixel count is
// the same); counter "ratio" = by 40 / by 2.
void ExpandBy2AgainstBy40(benchmark::State& state) {
    const int w = 1920, h = 1080;
    AlphaPlane source;
    source.resize(w, h);
    CoverageRaster raster;
    raster.resize(w, h);
    Polyline disc;
    disc.closed = true;
    for (int i = 0; i < 256; ++i) {
        double a = 2 * M_PI * i / 256;
        disc.points.push_back({static_cast<float>(960 + 300 * std::cos(a)), static_cast<float>(540 + 300 * std::sin(a))});
    }
    raster.addPolygon(disc);
    raster.resolve(source, false);
    source.markAllDirty();
    AlphaPlane plane = source;
    double small = 0, large = 0;
    for (auto _ : state) {
        plane.values = source.values;
        auto t0 = Clock::now();
        plane.expand(2.0f);
        small += secondsSince(t0);
        plane.values = source.values;
        auto t1 = Clock::now();
        plane.expand(40.0f);
        large += secondsSince(t1);
    }
    double n = static_cast<double>(state.iterations());
    state.counters["by2_ms"] = small / n * 1e3;
    state.counters["by40_ms"] = large / n * 1e3;
    state.counters["ratio"] = large / small;
}
BENCHMARK(ExpandBy2AgainstBy40)->Unit(benchmark::kMillisecond);

// A 1080p shape layer: a rounded rectangle and a star with strokes, glow and
// a drop shadow, moving, scaled by range(1) / 10 of the canvas.
Graphics benchLayer(float scale) {
    Graphics g;
    g.kind = kGraphicsShape;
    GfxShape rect;
    rect.type = kShapeRectangle;
    rect.width = KeyTrack(1800);
    rect.height = KeyTrack(1000);
    rect.roundness = KeyTrack(60);
    rect.fill.type = 1;
    rect.fill.gx0 = KeyTrack(-900);
    rect.fill.gx1 = KeyTrack(900);
    rect.stroke.on = true;
    rect.stroke.width = KeyTrack(12);
    GfxShape star;
    star.type = kShapeStar;
    star.outerRadius = KeyTrack(400);
    star.innerRadius = KeyTrack(180);
    star.fill.c0 = RgbaTracks(0.9f, 0.2f, 0.1f, 1);
    star.stroke.on = true;
    star.stroke.width = KeyTrack(8);
    g.shapes = {star, rect};
    g.xf.posX.setKey(0, 960 - 40, kEaseLinear);
    g.xf.posX.setKey(10, 960 + 40, kEaseLinear);
    g.xf.posY = KeyTrack(540);
    g.xf.scaleX = KeyTrack(scale);
    g.xf.scaleY = KeyTrack(scale);
    g.fx.glow = true;
    g.fx.glowRadius = KeyTrack(12);
    g.fx.shadow = true;
    return g;
}

// range(0): motion-blur samples (1 = off); range(1): layer scale in tenths.
void RenderGraphicsLayer1080p(benchmark::State& state) {
    Graphics g = benchLayer(static_cast<float>(state.range(1)) / 10.0f);
    int samples = static_cast<int>(state.range(0));
    g.fx.motionBlur = samples > 1;
    g.fx.samples = samples;
    RgbaImage out;
    for (auto _ : state) {
        renderGraphics(g, {}, 5.0, 30.0, 1920, 1080, 1.0f, out);
        benchmark::DoNotOptimize(out.pixels.data());
    }
}
BENCHMARK(RenderGraphicsLayer1080p)
    ->Args({1, 10})
    ->Args({8, 10})
    ->Args({64, 10})
    ->Args({1, 1})
    ->Args({1, 3})
    ->Args({1, 6})
    ->Unit(benchmark::kMillisecond);

}  // namespace
