// The typesetting engine and the caption pass: layoutText with balancing and
// justification at 100, 1,000 and 10,000 characters against a plain sum of the
// same text's glyph advances from stb_truetype (counter "ratio"), renderCaption
// of a two-line 1080p caption with outline and text shadow and of one spoken
// word's twelve steps ("ms_per_bitmap"), drawCaptions of a cached caption
// at 1920 x 1080 against a plain copy pass of the same size ("copyPasses"),
// and one frame of the largest caption the controls allow at 1080 and 2160
// lines, with its peak memory, beside the whole bitmap it is cut from.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include <glad/gl.h>

#include "render/draw_captions.h"
#include "render/text/caption_image.h"
#include "render/text/font_cache.h"
#include "render/text/text_layout.h"
#include "render/video_compositor.h"
#include "tests/support/gl_context.h"
#include "timeline/timeline.h"

namespace {

const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string paragraph(size_t characters) {
    const std::string words = "The quick brown fox jumps over the lazy dog while seven wizards quietly hex ";
    std::string text;
    while (text.size() < characters) text += words;
    text.resize(characters);
    return text;
}

TextStyle paragraphStyle() {
    TextStyle style;
    style.font = kDejaVu;
    style.size = 24;
    style.balance = true;
    style.alignment = 3;
    return style;
}

void BM_LayoutText(benchmark::State& state) {
    const std::string text = paragraph(static_cast<size_t>(state.range(0)));
    const TextStyle style = paragraphStyle();
    const auto font = tyv::resolveFont(kDejaVu);
    if (!font) {
        state.SkipWithError("DejaVu Sans is missing");
        return;
    }
    // The plain sum of advances, timed in the same run.
    const std::vector<uint32_t> codes = decodeUtf8(text);
    double plain = 0;
    int plainRuns = 0;
    float sink = 0;
    for (int r = 0; r < 50; ++r) {
        const auto start = std::chrono::steady_clock::now();
        float sum = 0;
        for (uint32_t c : codes) {
            int advance = 0, bearing = 0;
            stbtt_GetGlyphHMetrics(&font->info, stbtt_FindGlyphIndex(&font->info, static_cast<int>(c)), &advance, &bearing);
            sum += static_cast<float>(advance);
        }
        sink += sum;
        plain += secondsSince(start);
        ++plainRuns;
    }
    benchmark::DoNotOptimize(sink);
    double total = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        tyv::TextLayout layout = tyv::layoutText(style, text, 900, 1.0f);
        total += secondsSince(start);
        ++runs;
        benchmark::DoNotOptimize(layout.glyphs.data());
    }
    state.counters["ratio"] = (total / static_cast<double>(runs)) / (plain / plainRuns);
    state.counters["us_per_char"] = 1e6 * total / static_cast<double>(runs) / static_cast<double>(text.size());
}
BENCHMARK(BM_LayoutText)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

TextStyle captionLook() {
    TextStyle style = CaptionStyle::captionTextStyle();
    style.font = kDejaVu;
    style.size = 64;
    style.strokeWidth = 3;
    style.textShadow = true;
    return style;
}

void BM_RenderCaptionTwoLines(benchmark::State& state) {
    const TextStyle style = captionLook();
    int64_t n = 0;
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        tyv::CaptionImage image = tyv::renderCaption(style, "A two-line caption for the bench\nwith outline and shadow",
                                                     1920 * 0.8f, 1.0f, nullptr);
        total += secondsSince(start);
        ++n;
        benchmark::DoNotOptimize(image.pixels.data());
    }
    state.counters["ms_per_bitmap"] = 1000 * total / static_cast<double>(n);
}
BENCHMARK(BM_RenderCaptionTwoLines)->Unit(benchmark::kMillisecond);

void BM_RenderCaptionKaraokeWord(benchmark::State& state) {
    TextStyle style = captionLook();
    style.wordFx = true;
    style.wordScale = 1.2f;
    style.wordRise = 6;
    style.wordBox = true;
    int64_t n = 0;
    double total = 0;
    for (auto _ : state) {
        for (int step = 1; step <= 12; ++step) {
            const tyv::CaptionWordState word{2, static_cast<float>(step) / 12.0f};
            const auto start = std::chrono::steady_clock::now();
            tyv::CaptionImage image = tyv::renderCaption(style, "Every word lights up in turn", 1920 * 0.8f, 1.0f, &word);
            total += secondsSince(start);
            ++n;
            benchmark::DoNotOptimize(image.pixels.data());
        }
    }
    state.counters["ms_per_bitmap"] = 1000 * total / static_cast<double>(n);
}
BENCHMARK(BM_RenderCaptionKaraokeWord)->Unit(benchmark::kMillisecond);

const char* kCopySource = R"(#version 330 core
in vec2 vUV;
out vec4 fragColor;
uniform sampler2D uTex;
void main() { fragColor = texture(uTex, vUV); }
)";

void BM_DrawCaptionsCached(benchmark::State& state) {
    constexpr int kW = 1920, kH = 1080;
    test_support::GlContext gl;
    VideoCompositor compositor;
    if (!gl.ok() || !compositor.ensurePrograms()) {
        state.SkipWithError("no GL context");
        return;
    }
    const unsigned copy = VideoCompositor::linkProgram(kCopySource, "copy");
    const unsigned source = test_support::makeTextureRGBA8(kW, kH, std::vector<uint8_t>(static_cast<size_t>(kW) * kH * 4, 90));
    test_support::Target target = test_support::makeTarget(kW, kH);
    Timeline timeline;
    Track track;
    track.kind = kTrackCaptions;
    track.style.textStyle.font = kDejaVu;
    Clip clip;
    clip.id = 1;
    clip.caption = true;
    clip.length = 100;
    clip.text = "A cached caption over the frame";
    track.clips.push_back(clip);
    timeline.tracks.push_back(track);
    drawCaptions(compositor, timeline, 0, kW, kH, target.framebuffer);  // renders and uploads once
    glFinish();

    auto copyPass = [&]() {
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        glViewport(0, 0, kW, kH);
        glUseProgram(copy);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, source);
        glUniform1i(glGetUniformLocation(copy, "uTex"), 0);
        glBindVertexArray(compositor.vao);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glFinish();
    };
    copyPass();
    double copySeconds = 0;
    for (int i = 0; i < 20; ++i) {
        const auto start = std::chrono::steady_clock::now();
        copyPass();
        copySeconds += secondsSince(start);
    }
    copySeconds /= 20;
    double total = 0;
    int64_t n = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        drawCaptions(compositor, timeline, 1 + n % 90, kW, kH, target.framebuffer);
        glFinish();
        total += secondsSince(start);
        ++n;
    }
    state.counters["copyPasses"] = (total / static_cast<double>(n)) / copySeconds;
    state.counters["renders"] = static_cast<double>(captionBitmapsRendered());
    compositor.release();
    glDeleteTextures(1, &source);
    glDeleteProgram(copy);
    test_support::deleteTarget(target);
}
BENCHMARK(BM_DrawCaptionsCached)->Unit(benchmark::kMillisecond);

// The resident memory in KiB under a field of /proc/self/status.
double statusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string name;
    double value = 0;
    while (status >> name) {
        if (name == field) {
            status >> value;
            return value;
        }
        status.ignore(4096, '\n');
    }
    return 0;
}

// The peak resident memory above what was resident before, in MiB, of one
// run of work (the peak is reset first).
template <typename Work>
double peakMiBOf(Work work) {
    { std::ofstream("/proc/self/clear_refs") << "5"; }
    const double before = statusKiB("VmRSS:");
    work();
    return (statusKiB("VmHWM:") - before) / 1024.0;
}

// A caption of the largest size (200) at the caption tab's largest Size
// (400 %) with an outline, a text shadow and a box shadow, drawn anew each
// iteration over a frame of `lines` lines: counters `frame_ms` and
// `frame_peak_MiB` for drawCaptions, `whole_ms` and `whole_peak_MiB` for
// renderCaption of the whole bitmap the frame shows a part of, and its size.
void BM_CaptionAtTheSizeSlidersEnd(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    const int width = lines * 16 / 9, height = lines;
    test_support::GlContext gl;
    VideoCompositor compositor;
    if (!gl.ok() || !compositor.ensurePrograms()) {
        state.SkipWithError("no GL context");
        return;
    }
    test_support::Target target = test_support::makeTarget(width, height);
    Timeline timeline;
    Track track;
    track.kind = kTrackCaptions;
    TextStyle& look = track.style.textStyle;
    look.font = kDejaVu;
    look.size = kCaptionSizeMax;
    look.strokeWidth = 4;
    look.textShadow = true;
    look.shadow = true;
    Clip clip;
    clip.id = 1;
    clip.caption = true;
    clip.length = 100;
    clip.text = "New caption";  // what the "+ Caption" button makes
    clip.params[kParamScale] = KeyTrack(kCaptionScaleMax);
    track.clips.push_back(clip);
    timeline.tracks.push_back(track);
    const float scale = kCaptionScaleMax * static_cast<float>(std::min(width, height)) / 1080.0f;
    const float wrap = static_cast<float>(width) * track.style.maxWidth / 100.0f;

    double frameSeconds = 0, wholeSeconds = 0, framePeak = 0, wholePeak = 0;
    int64_t n = 0;
    tyv::CaptionImage whole;
    for (auto _ : state) {
        // A new text each time: the cache never holds it.
        timeline.tracks[0].clips[0].text = clip.text + (n % 2 ? "." : "!");
        auto start = std::chrono::steady_clock::now();
        framePeak = std::max(framePeak, peakMiBOf([&] {
            drawCaptions(compositor, timeline, 0, width, height, target.framebuffer);
            glFinish();
        }));
        frameSeconds += secondsSince(start);
        start = std::chrono::steady_clock::now();
        wholePeak = std::max(wholePeak, peakMiBOf([&] {
            whole = tyv::renderCaption(look, timeline.tracks[0].clips[0].text, wrap, scale, nullptr);
        }));
        wholeSeconds += secondsSince(start);
        ++n;
    }
    const CaptionTexture& entry = compositor.captionTextures[1];
    state.counters["frame_ms"] = 1000 * frameSeconds / static_cast<double>(n);
    state.counters["frame_peak_MiB"] = framePeak;
    state.counters["texture_px"] = static_cast<double>(entry.width) * entry.height;
    state.counters["whole_ms"] = 1000 * wholeSeconds / static_cast<double>(n);
    state.counters["whole_peak_MiB"] = wholePeak;
    state.counters["whole_px"] = static_cast<double>(whole.wholeWidth) * whole.wholeHeight;
    compositor.release();
    test_support::deleteTarget(target);
}
BENCHMARK(BM_CaptionAtTheSizeSlidersEnd)->Arg(1080)->Arg(2160)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
