// Film Profile Builder window figures, each measured in one run with its
// anchor: auto-trace of a large datasheet page against one pass that reads
// every pixel of the page once, and loading a 24 MP 16-bit LZW TIFF scan into
// the builder against decodeImageFile16 of the same file alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>

#include <glad/gl.h>

#include "film/builder/window/profile_builder.h"
#include "grade/image_decode.h"
#include "tests/film/builder/window/builder_pictures.h"
#include "tests/support/gl_context.h"
#include "tests/support/temp_folder.h"

namespace {

using Clock = std::chrono::steady_clock;

// Keeps fractions of a millisecond; the benchmarks divide the result by 1000 for SetIterationTime,
// which takes seconds.
double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// 5,000 x 3,500 white page with three curves across it.
builder_pictures::Page bigPage() {
    builder_pictures::Page page;
    page.width = 5000;
    page.height = 3500;
    // 5000 x 3500 x 4 = 70,000,000 bytes, all 255: white and opaque.
    page.rgba.assign(static_cast<size_t>(page.width) * page.height * 4, 255);
    const uint8_t red[3] = {210, 30, 30}, blue[3] = {30, 60, 210}, green[3] = {20, 160, 40};
    // All three curves stay on the page: red swings between rows 750 and 2750, blue climbs from
    // row 2900 to 700 - 100 = 600, green falls from row 580 to 2420. They cross one another, so a
    // trace of one colour meets the other two on its way.
    builder_pictures::drawCurve(page, [](int x) { return 1750 + 1000 * std::sin(x / 700.0f); }, red, 200, 4800);
    builder_pictures::drawCurve(page, [](int x) { return 3000 - x * 0.5f; }, blue, 200, 4800);
    builder_pictures::drawCurve(page, [](int x) { return 500 + x * 0.4f; }, green, 200, 4800);
    return page;
}

// One pass over every pixel: the least any colour search of the page costs.
uint64_t readEveryPixel(const std::vector<uint8_t>& rgba) {
    uint64_t sum = 0;
    // Steps by whole RGBA pixels and leaves alpha out; the size must be a multiple of 4, or the
    // last step would read past the end.
    for (size_t i = 0; i < rgba.size(); i += 4) sum += rgba[i] + rgba[i + 1] + rgba[i + 2];
    return sum;
}

void ProfileBuilderAutoTrace5000x3500(benchmark::State& state) {
    ProfileBuilder builder;
    builder_pictures::Page page = bigPage();
    builder.graph.width = page.width;
    builder.graph.height = page.height;
    // Moved, not copied, so page.rgba is not to be used after this; the size was taken from the
    // page above.
    builder.graph.rgba = std::move(page.rgba);
    // The red of bigPage's sine curve, 210, 30, 30, scaled to 0..1 (about 0.82, 0.12, 0.12).
    // Change both together, or the trace looks for a colour the page does not hold.
    builder.curveColour[0] = 210 / 255.0f;
    builder.curveColour[1] = builder.curveColour[2] = 30 / 255.0f;
    builder.curveColourPicked = true;
    double traceMs = 0, anchorMs = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        // The sum goes to DoNotOptimize so that the compiler cannot drop the pass as unused.
        benchmark::DoNotOptimize(readEveryPixel(builder.graph.rgba));
        anchorMs += millisecondsSince(start);
        start = Clock::now();
        builder.autoTrace();
        const double ms = millisecondsSince(start);
        traceMs += ms;
        // Only the trace is reported as the benchmark's time; the anchor pass shares the iteration
        // but shows up in the counters alone.
        state.SetIterationTime(ms / 1000.0);
        ++runs;
    }
    state.counters["points"] = static_cast<double>(builder.trace.size());
    state.counters["trace_ms"] = traceMs / static_cast<double>(runs);
    state.counters["read_every_pixel_ms"] = anchorMs / static_cast<double>(runs);
    // Both totals cover the same runs, so the count cancels out: 70 ms of tracing against 10 ms of
    // reading gives 7.
    state.counters["ratio"] = traceMs / anchorMs;
}
BENCHMARK(ProfileBuilderAutoTrace5000x3500)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();

void ProfileBuilderLoadScan24MpLzw(benchmark::State& state) {
    // Declared first, so destroyed last: the builder goes while the GL context still exists.
    test_support::GlContext gl;
    if (!gl.ok()) {
        state.SkipWithError("no GL context");
        return;
    }
    test_support::TempFolder folder;
    const int w = 6000, h = 4000;
    std::vector<uint16_t> px(static_cast<size_t>(w) * h * 3);
    // Neighbouring pixels differ by 11 in each channel, so the picture has no flat areas. The sum
    // passes 65535 and wraps: the last pixel's third channel is 65989 + 27993 + 10000 = 103982,
    // stored as 38446.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                px[(static_cast<size_t>(y) * w + x) * 3 + c] = static_cast<uint16_t>((x * 11 + y * 7 + c * 5000) % 65536);
    const std::string path = folder.file("scan.tif").string();
    if (!builder_pictures::writeTiff16(path, w, h, px, true)) {
        state.SkipWithError("cannot write the scan");
        return;
    }
    px = {};
    ProfileBuilder builder;
    double loadMs = 0, decodeMs = 0, tableMs = 0, uploadMs = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        Image16 alone = decodeImageFile16(path, true);
        decodeMs += millisecondsSince(start);
        if (!alone.ok) {
            state.SkipWithError(alone.error.c_str());
            return;
        }
        start = Clock::now();
        // Allocated afresh each run, so table_ms includes the allocation.
        std::vector<uint8_t> rgba;
        sixteenBitToDisplay(alone.pixels, alone.linear, rgba);
        tableMs += millisecondsSince(start);
        start = Clock::now();
        GLuint tex = 0;
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        // Waits until GL has finished, so the upload's work falls inside the measured time.
        glFinish();
        glDeleteTextures(1, &tex);
        uploadMs += millisecondsSince(start);

        start = Clock::now();
        BuilderImage image;
        benchmark::DoNotOptimize(builder.loadImage(image, path, true));
        glFinish();
        const double ms = millisecondsSince(start);
        loadMs += ms;
        state.SetIterationTime(ms / 1000.0);
        // Released after the time is taken, so the release is not counted in load_ms.
        builder.releaseImage(image);
        ++runs;
    }
    const double n = static_cast<double>(runs);
    state.counters["load_ms"] = loadMs / n;
    state.counters["decode16_alone_ms"] = decodeMs / n;
    state.counters["table_ms"] = tableMs / n;
    state.counters["upload_ms"] = uploadMs / n;
    // 1 would mean that loading costs no more than decoding; 900 ms against 600 ms gives 1.5.
    state.counters["ratio"] = loadMs / decodeMs;
}
BENCHMARK(ProfileBuilderLoadScan24MpLzw)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace
