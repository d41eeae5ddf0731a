// Text layers through renderGraphics at 1920 x 1080: paragraphs of 50, 500 and
// 5,000 characters ("us_per_char" should stay flat), the 500-character layer
// with three animators and a range selector against the same layer without
// them in the same run ("ratio", target at most 1.5), a fit-to-box layer
// ("layouts_per_frame", at most 14), and textReferenceBounds with glyph ink,
// measured and from the cache ("first_us", "cached_us"); and a layer of
// 100,000 characters at 120 px with a 6 px outline in the program's default
// face, as point text, a paragraph and fit to a box 1800 x 1000, one 1920 x
// 1080 frame at a time ("frame_s", and "peak_MiB": the frame's resident peak
// above that of the empty frame drawn before it).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "render/text_layer/text_animators.h"
#include "render/text_layer/text_layer.h"
#include "render/text_layer/text_reference.h"
#include "render/vector/graphics_renderer.h"

namespace {

const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string paragraph(size_t characters) {
    const std::string words = "Every frame of the grade holds its light while seven wizards quietly hex ";
    std::string text;
    while (text.size() < characters) text += words;
    text.resize(characters);
    return text;
}

Graphics paragraphLayer(size_t characters) {
    Graphics g;
    g.kind = kGraphicsText;
    g.text.text = paragraph(characters);
    g.text.style.font = kDejaVu;
    g.text.style.size = 22;
    g.text.boxMode = kBoxParagraph;
    g.text.boxW = KeyTrack(1800.0f);
    g.xf.posX = KeyTrack(960.0f);
    g.xf.posY = KeyTrack(540.0f);
    return g;
}

// Three animators over the glyphs: a position and opacity sweep, a rotation
// and scale wave, and a fill colour with tracking, the first under a range.
void addAnimators(Graphics& g) {
    TextAnimator sweep;
    sweep.props = (1u << kAnimPosition) | (1u << kAnimOpacity);
    sweep.posY = KeyTrack(-30.0f);
    sweep.opacity = KeyTrack(0.2f);
    TextSelector range;
    range.start = KeyTrack(10.0f);
    range.end = KeyTrack(60.0f);
    range.shape = kShapeSmooth;
    sweep.selectors = {range};
    TextAnimator wave;
    wave.props = (1u << kAnimRotation) | (1u << kAnimScale);
    wave.rotation = KeyTrack(15.0f);
    wave.scaleX = KeyTrack(1.3f);
    wave.scaleY = KeyTrack(1.3f);
    TextAnimator tint;
    tint.props = (1u << kAnimFillColour) | (1u << kAnimTracking);
    tint.fill = RgbaTracks(1.0f, 0.6f, 0.1f, 1.0f);
    tint.tracking = KeyTrack(0.02f);
    g.text.animators = {sweep, wave, tint};
}

double renderSeconds(const Graphics& g, RgbaImage& out) {
    const auto start = std::chrono::steady_clock::now();
    renderGraphics(g, {}, 12, 30, 1920, 1080, 1.0f, out, {}, textLayerHooks());
    return secondsSince(start);
}

void BM_RenderTextLayer1080p(benchmark::State& state) {
    const Graphics g = paragraphLayer(static_cast<size_t>(state.range(0)));
    RgbaImage out;
    double total = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        total += renderSeconds(g, out);
        ++runs;
        benchmark::DoNotOptimize(out.pixels.data());
    }
    state.counters["ms_per_frame"] = 1000 * total / static_cast<double>(runs);
    state.counters["us_per_char"] = 1e6 * total / static_cast<double>(runs) / static_cast<double>(state.range(0));
}
BENCHMARK(BM_RenderTextLayer1080p)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_RenderTextLayerAnimated500(benchmark::State& state) {
    const Graphics plain = paragraphLayer(500);
    Graphics animated = plain;
    addAnimators(animated);
    RgbaImage out;
    double plainTotal = 0, animatedTotal = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        plainTotal += renderSeconds(plain, out);
        animatedTotal += renderSeconds(animated, out);
        ++runs;
        benchmark::DoNotOptimize(out.pixels.data());
    }
    state.counters["plain_ms"] = 1000 * plainTotal / static_cast<double>(runs);
    state.counters["animated_ms"] = 1000 * animatedTotal / static_cast<double>(runs);
    state.counters["ratio"] = animatedTotal / plainTotal;
}
BENCHMARK(BM_RenderTextLayerAnimated500)->Unit(benchmark::kMillisecond);

void BM_RenderFitToBoxLayer(benchmark::State& state) {
    Graphics g = paragraphLayer(400);
    g.text.boxMode = kBoxFit;
    g.text.style.size = 44;  // about twice what the box holds
    g.text.boxW = KeyTrack(900.0f);
    g.text.boxH = KeyTrack(300.0f);
    RgbaImage out;
    double total = 0;
    int64_t runs = 0;
    const uint64_t layoutsBefore = textLayoutsRun();
    for (auto _ : state) {
        total += renderSeconds(g, out);
        ++runs;
        benchmark::DoNotOptimize(out.pixels.data());
    }
    state.counters["ms_per_frame"] = 1000 * total / static_cast<double>(runs);
    state.counters["layouts_per_frame"] =
        static_cast<double>(textLayoutsRun() - layoutsBefore) / static_cast<double>(runs);
}
BENCHMARK(BM_RenderFitToBoxLayer)->Unit(benchmark::kMillisecond);

void BM_TextReferenceGlyphInk(benchmark::State& state) {
    Graphics g = paragraphLayer(500);
    const TextReferences ink{kTextEdgeHGlyphInk, kTextEdgeTopGlyphInk, kTextEdgeBottomGlyphInk};
    double first = 0, cached = 0;
    int64_t runs = 0;
    float l = 0, t = 0, r = 0, b = 0;
    for (auto _ : state) {
        // A new box width each time is a new cache key: the first call measures.
        g.text.boxW = KeyTrack(1800.0f - static_cast<float>(runs % 400));
        auto start = std::chrono::steady_clock::now();
        textReferenceBounds(g, 0, ink, l, t, r, b);
        first += secondsSince(start);
        start = std::chrono::steady_clock::now();
        textReferenceBounds(g, 0, ink, l, t, r, b);
        cached += secondsSince(start);
        ++runs;
        benchmark::DoNotOptimize(r);
    }
    state.counters["first_us"] = 1e6 * first / static_cast<double>(runs);
    state.counters["cached_us"] = 1e6 * cached / static_cast<double>(runs);
}
BENCHMARK(BM_TextReferenceGlyphInk)->Unit(benchmark::kMicrosecond);

// The process's resident peak in KiB, and setting it back to what is
// resident now (Linux: "5" written to clear_refs).
long residentPeakKiB() {
    long kib = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, "VmHWM:", 6) == 0) kib = std::strtol(line + 6, nullptr, 10);
        std::fclose(f);
    }
    return kib;
}
void resetResidentPeak() {
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

Graphics longTextLayer(size_t characters) {
    Graphics g;
    g.kind = kGraphicsText;
    g.text.text = paragraph(characters);
    g.text.style.font = std::string(OXTALINE_FONTS_DIR) + "/IBMPlexSans-Regular.ttf";
    g.text.style.size = 120;
    g.text.strokeWidth = KeyTrack(6.0f);
    g.xf.posX = KeyTrack(960.0f);
    g.xf.posY = KeyTrack(540.0f);
    return g;
}

void BM_LongTextLayerFrame1080p(benchmark::State& state) {
    Graphics empty = longTextLayer(0);
    Graphics g = longTextLayer(static_cast<size_t>(state.range(0)));
    g.text.boxMode = static_cast<int32_t>(state.range(1));
    g.text.boxW = KeyTrack(1800.0f);
    g.text.boxH = KeyTrack(1000.0f);
    RgbaImage out;
    double total = 0, peakMiB = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        // A new last character each frame: nothing of the last frame is reused.
        g.text.text.back() = static_cast<char>('a' + runs % 26);
        resetResidentPeak();
        renderSeconds(empty, out);
        const long emptyPeak = residentPeakKiB();
        resetResidentPeak();
        total += renderSeconds(g, out);
        peakMiB = std::max(peakMiB, static_cast<double>(residentPeakKiB() - emptyPeak) / 1024.0);
        ++runs;
        benchmark::DoNotOptimize(out.pixels.data());
    }
    state.counters["frame_s"] = total / static_cast<double>(runs);
    state.counters["peak_MiB"] = peakMiB;
}
BENCHMARK(BM_LongTextLayerFrame1080p)
    ->ArgsProduct({{100000}, {kBoxPoint, kBoxParagraph, kBoxFit}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
