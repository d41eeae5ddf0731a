// The typesetting engine and the caption pass: layoutText with balancing and
// justification at 100, 1,000 and 10,000 characters against a plain sum of the
// same text's glyph advances from stb_truetype (counter "ratio"), renderCaption
// of a two-line 1080p caption with outline and text shadow and of one spoken
// word's twelve steps ("ms_per_bitmap"), and drawCaptions of a cached caption
// at 1920 x 1080 against a plain copy pass of the same size ("copyPasses").
#include <benchmark/benchmark.h>

#include <chrono>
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

}  // namespace
