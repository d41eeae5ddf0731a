// Long text layers: the glyphs that cannot reach the frame are not outlined,
// with the same bytes as when every glyph is; and a layer of 100,000
// characters at 120 px with a 6 px outline draws its 1920 x 1080 frame in a
// child process under an address-space limit, its resident peak within
// 1.5 GiB of the empty frame's.
#include "render/text_layer/text_layer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "render/text_layer/text_animators.h"
#include "tests/render/text_layer/text_layer_fixtures.h"
#include "tests/support/address_space_limit.h"
#include "tests/support/child_process.h"

using text_layer_test::textLayer;

namespace {

std::string repeated(size_t characters) {
    const std::string words = "Quartz glyphs jump over the frame's edge, seven by seven; ";
    std::string text;
    while (text.size() < characters) text += words;
    text.resize(characters);
    return text;
}

RgbaImage rendered(const Graphics& g, int32_t w, int32_t h, bool leaveOutUnseen) {
    RgbaImage out;
    renderGraphics(g, {}, 3, 30, w, h, 1.0f, out, {}, textLayerHooks(), leaveOutUnseen);
    return out;
}

int coveredPixels(const RgbaImage& image) {
    int n = 0;
    for (size_t i = 3; i < image.pixels.size(); i += 4) n += image.pixels[i] > 0;
    return n;
}

struct EdgeCase {
    const char* name;
    void (*shape)(Graphics&);
};

// Lines and glyphs that cross the frame's edges on every side, with what
// reaches in from outside: strokes, bold, the text shadow, glow and drop
// shadow, a turned layer, animated glyphs and motion blur.
const EdgeCase kEdgeCases[] = {
    {"point line across both sides",
     [](Graphics& g) {
         g.text.strokeWidth = KeyTrack(6.0f);
         g.text.style.weight = 800;  // synthetic bold on a regular face
     }},
    {"paragraph above and below",
     [](Graphics& g) {
         g.text.boxMode = kBoxParagraph;
         g.text.boxW = KeyTrack(300.0f);
         g.xf.posY = KeyTrack(60.0f);
     }},
    {"text shadow thrown in from outside",
     [](Graphics& g) {
         g.text.style.textShadow = true;
         g.text.style.textShadowBlur = 12.0f;
         g.text.style.textShadowOffsetX = 70.0f;
         g.text.style.textShadowOffsetY = -50.0f;
     }},
    {"glow and drop shadow",
     [](Graphics& g) {
         g.fx.glow = true;
         g.fx.glowRadius = KeyTrack(25.0f);
         g.fx.shadow = true;
         g.fx.shadowDistance = KeyTrack(40.0f);
         g.fx.shadowSoftness = KeyTrack(20.0f);
     }},
    {"turned and scaled layer",
     [](Graphics& g) {
         g.xf.rotation = KeyTrack(28.0f);
         g.xf.scaleX = KeyTrack(1.7f);
     }},
    {"glyphs moved by an animator",
     [](Graphics& g) {
         TextAnimator a;
         a.props = 1u << kAnimPosition;
         a.posY = KeyTrack(-70.0f);
         g.text.animators = {a};
     }},
    {"motion blur with a growing shadow",
     [](Graphics& g) {
         g.fx.motionBlur = true;
         g.fx.samples = 4;
         g.xf.scaleX = KeyTrack(1.0f);
         g.xf.scaleX.setKey(0, 0.5f, kEaseLinear);
         g.xf.scaleX.setKey(6, 3.0f, kEaseLinear);
         g.xf.scaleY = g.xf.scaleX;
         g.text.style.textShadow = true;
         g.text.style.textShadowOffsetX = 30.0f;
     }},
};

TEST(LongTextLayer, GlyphsOutsideTheFrameAreLeftOutWithTheSameBytes) {
    constexpr int32_t kW = 320, kH = 180;
    for (const EdgeCase& c : kEdgeCases) {
        SCOPED_TRACE(c.name);
        Graphics g = textLayer(repeated(400), kBoxPoint, 48.0f);
        g.text.text[150] = '\n';  // a second line, below the first
        g.xf.posX = KeyTrack(kW / 2.0f);
        g.xf.posY = KeyTrack(kH / 2.0f);
        c.shape(g);
        const RgbaImage all = rendered(g, kW, kH, false);
        const RgbaImage seen = rendered(g, kW, kH, true);
        ASSERT_EQ(seen.pixels.size(), all.pixels.size());
        EXPECT_GT(coveredPixels(all), 1000);
        EXPECT_TRUE(seen.pixels == all.pixels);
    }
}

TEST(LongTextLayer, OnlyTheGlyphsInTheWindowAreOutlined) {
    Graphics g = textLayer(repeated(2000), kBoxPoint, 48.0f);
    g.xf.posX = KeyTrack(160.0f);
    g.xf.posY = KeyTrack(90.0f);
    g.text.strokeWidth = KeyTrack(6.0f);
    GraphicsSample all, windowed;
    windowed.windowX0 = windowed.windowY0 = -5.0f;
    windowed.windowX1 = 325.0f;
    windowed.windowY1 = 185.0f;
    const Mat2D m = graphicsTransformAt(g, 0, 30);
    buildTextGroups(g, 0, 30, m, all);
    buildTextGroups(g, 0, 30, m, windowed);
    EXPECT_FALSE(all.leftOut);
    EXPECT_TRUE(windowed.leftOut);
    EXPECT_GT(all.textFills.size(), 1500u);
    EXPECT_LT(windowed.textFills.size(), 30u);
    EXPECT_EQ(windowed.textStrokes.size(), windowed.textFills.size());
    EXPECT_GT(windowed.textFills.size(), 5u);
    // The bounds reach the window's edges, where the glyphs left out lie.
    EXPECT_LE(windowed.minX, -5.0f);
    EXPECT_GE(windowed.maxX, 325.0f);
}

// ---- 100,000 characters in a child process ----

constexpr const char* kChildVariable = "OXTALINE_LONG_TEXT_CHILD";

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

// The frame the child draws: a 1920 x 1080 canvas and a text layer of
// `characters` at 120 px with a 6 px outline in the program's default face.
void drawFrameAndReport(size_t characters) {
    Graphics g;
    g.kind = kGraphicsText;
    g.text.text = repeated(characters);
    g.text.style.font = std::string(OXTALINE_FONTS_DIR) + "/IBMPlexSans-Regular.ttf";
    g.text.style.size = 120;
    g.text.strokeWidth = KeyTrack(6.0f);
    g.xf.posX = KeyTrack(960.0f);
    g.xf.posY = KeyTrack(540.0f);
    RgbaImage out;
    {
        // A machine with little memory to spare: an unbounded frame fails
        // its allocations here instead of taking gigabytes.
        test_support::AddressSpaceLimit limit(size_t(3) << 30);
        renderGraphics(g, {}, 0, 30, 1920, 1080, 1.0f, out, {}, textLayerHooks());
    }
    std::printf("covered=%d peak_kib=%ld\n", coveredPixels(out), residentPeakKiB());
    std::fflush(stdout);
}

struct ChildFrame {
    bool ok = false;
    int covered = 0;
    long peakKiB = 0;
};

ChildFrame frameInChild(size_t characters) {
    test_support::ChildOptions options;
    options.setEnv = {{kChildVariable, std::to_string(characters)}};
    options.timeoutSeconds = 240;  // generous: a loaded machine is slow, never wrong
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const test_support::ChildResult r =
        test_support::runChild({self, "--gtest_filter=LongTextLayer.HundredThousandCharactersDrawWithinBoundedMemory"},
                               options);
    ChildFrame frame;
    const size_t at = r.out.find("covered=");
    frame.ok = r.exitCode == 0 && !r.timedOut && at != std::string::npos &&
               std::sscanf(r.out.c_str() + at, "covered=%d peak_kib=%ld", &frame.covered, &frame.peakKiB) == 2;
    EXPECT_TRUE(frame.ok) << r.out << r.err;
    return frame;
}

TEST(LongTextLayer, HundredThousandCharactersDrawWithinBoundedMemory) {
#ifdef OXTALINE_UNDER_SANITIZER
    GTEST_SKIP() << "an address-space limit under a sanitizer";
#else
    if (const char* child = std::getenv(kChildVariable)) {
        drawFrameAndReport(static_cast<size_t>(std::strtoul(child, nullptr, 10)));
        return;
    }
    const ChildFrame empty = frameInChild(0);
    const ChildFrame text = frameInChild(100000);
    ASSERT_TRUE(empty.ok && text.ok);
    EXPECT_EQ(empty.covered, 0);
    // The line crosses the whole frame: the text shows, not a blank layer.
    EXPECT_GT(text.covered, 20000);
    EXPECT_LT(text.peakKiB - empty.peakKiB, 1536L * 1024) << "peak above the empty frame, KiB";
#endif
}

}  // namespace
