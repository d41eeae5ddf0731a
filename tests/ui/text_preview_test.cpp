// The text tabs' edits seen in the real preview: the App composes the frame
// on Mesa's OpenGL and the test reads the composed picture back (before the
// grade) and measures the ink against what the controls say: the size in the
// ink's height, the fill in its colour, the alignment in its place in the
// box, the stroke and shadow around it, the layer origin leaving it where it
// is, a keyed selector start and a highlight drawing itself on. The text is
// set in the faces the setup ships (IBM Plex Sans and Plex Mono).
#include <SDL.h>
#include <glad/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "graphics/text_length.h"
#include "render/text/font_cache.h"
#include "tests/ui/motion_ui_fixture.h"

using motion_ui::kEditor;

namespace {

const std::string kPlexSans = std::string(OXTALINE_FONTS_DIR) + "/IBMPlexSans-Regular.ttf";
const std::string kPlexMono = std::string(OXTALINE_FONTS_DIR) + "/IBMPlexMono-Regular.ttf";

// A composed preview picture, top row first, straight RGB over black.
struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * w + x) * 4]; }
};

// The bounding box of the pixels a test counts as ink, and their number.
struct Ink {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    long n = 0;
    float width() const { return static_cast<float>(x1 - x0 + 1); }
    float height() const { return static_cast<float>(y1 - y0 + 1); }
    float centreX() const { return 0.5f * static_cast<float>(x0 + x1 + 1); }
};

using PixelTest = std::function<bool(const uint8_t*)>;

Ink inkOf(const Picture& p, const PixelTest& counts) {
    Ink ink;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            if (!counts(p.at(x, y))) continue;
            ink.x0 = std::min(ink.x0, x);
            ink.x1 = std::max(ink.x1, x);
            ink.y0 = std::min(ink.y0, y);
            ink.y1 = std::max(ink.y1, y);
            ++ink.n;
        }
    return ink;
}

bool lit(const uint8_t* px) { return px[0] + px[1] + px[2] > 3 * 100; }

class TextPreview : public motion_ui::MotionWindow {
protected:
    void SetUp() override {
        MotionWindow::SetUp();
        vm.showGfxEditor = true;
        vm.addGraphicsLayer(0);
        id = vm.selection[0];
        clip(id).length = 100;
        vm.playhead = clip(id).start + 2;
        {
            Graphics& g = clip(id).gfx.write();
            g.text.text = "HHHH";
            g.text.style.font = kPlexSans;
            g.text.style.weight = 400;
        }
        driver.step(3);
    }
    void openTab(int tab) {
        vm.motionWindow.gfxTabRequest = tab;
        driver.step(3);
        ASSERT_EQ(selectedTab(), tab);
    }
    Graphics& gfx() { return clip(id).gfx.write(); }
    // Preview pixels per canvas pixel.
    float scale() const { return static_cast<float>(vm.previewWidth()) / static_cast<float>(vm.timeline.width); }

    // Frames until the App has composed the preview for the current state
    // (at most 30 s: a loaded machine is slow, never wrong), then the
    // composed picture as the App captured it before the grade.
    Picture preview() {
        vm.playback.previewDirty = true;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        do driver.step();
        while ((vm.playback.previewDirty || vm.playback.awaitingFrames ||
                vm.playback.lastRenderedPlayhead != vm.playhead) &&
               std::chrono::steady_clock::now() < until);
        Picture p;
        p.w = vm.previewWidth();
        p.h = vm.previewHeight();
        std::vector<uint8_t> rows(static_cast<size_t>(p.w) * p.h * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, app.ungradedFbo);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, p.w, p.h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        p.rgba.resize(rows.size());
        const size_t stride = static_cast<size_t>(p.w) * 4;
        for (int y = 0; y < p.h; ++y)
            std::copy_n(&rows[static_cast<size_t>(p.h - 1 - y) * stride], stride, &p.rgba[static_cast<size_t>(y) * stride]);
        return p;
    }
    Ink ink(const PixelTest& counts = lit) { return inkOf(preview(), counts); }

    // The first item labelled `label` drawn after the item labelled `after`.
    const ui_log::Item* after(std::string_view afterLabel, std::string_view label) {
        bool seen = false;
        for (const ui_log::Item& it : ui_log::lastFrameItems()) {
            if (it.window.rfind(kEditor, 0) != 0) continue;
            if (seen && it.label == label) return &it;
            seen = seen || it.label == afterLabel;
        }
        return nullptr;
    }
    int id = 0;
};

// Size, fill colour and alignment, each typed or pressed in the Text tab:
// one undo step for each activation and the ink changing as the value says,
// in each face.
class TextPreviewInFace : public TextPreview, public ::testing::WithParamInterface<std::string> {};

TEST_P(TextPreviewInFace, SizeFillAndAlignmentInTheInk) {
    openTab(0);
    const std::string& font = GetParam();
    gfx().text.style.font = font;
    gfx().text.boxMode = kBoxPoint;
    gfx().text.style.alignment = 1;
    driver.step(2);

    // The ink of "HHHH" is as tall as the capitals: twice the size, twice
    // the height (within 6 %, the edges' antialiasing).
    size_t steps = undoSteps();
    ASSERT_TRUE(typeAt(reach(kEditor, "Size"), "60"));
    EXPECT_FLOAT_EQ(gfx().text.style.size, 60.0f);
    const Ink small = ink();
    ASSERT_TRUE(typeAt(reach(kEditor, "Size"), "120"));
    const Ink large = ink();
    EXPECT_EQ(undoSteps(), steps + 2);
    ASSERT_GT(small.n, 0);
    EXPECT_NEAR(large.height() / small.height(), 2.0f, 0.12f);
    EXPECT_NEAR(large.width() / small.width(), 2.0f, 0.12f);
    // The capitals' height against the face's own cap height (em
    // fractions), within 2.5 preview pixels.
    const tyv::FontFileMetrics* metrics = tyv::fontMetricsOf(font);
    ASSERT_NE(metrics, nullptr);
    EXPECT_NEAR(large.height(), 120.0f * metrics->capHeight * scale(), 2.5f);

    // Fill: red, green and blue typed into the colour's fields, one step
    // each; the solid inside of the letters (green above 190 of 200)
    // takes that colour within 4 levels (all but 1 % of its pixels,
    // where two antialiased edges meet).
    steps = undoSteps();
    const char* fields[3] = {"##X", "##Y", "##Z"};
    const char* values[3] = {"40", "200", "90"};
    for (int c = 0; c < 3; ++c) {
        const ui_log::Item* field = after("Fill and stroke (animatable)", fields[c]);
        ASSERT_TRUE(typeAt(field, values[c])) << fields[c];
    }
    EXPECT_EQ(undoSteps(), steps + 3);
    EXPECT_NEAR(gfx().text.fill.g.valueAt(2), 200.0f / 255.0f, 1e-3);
    const Picture filled = preview();
    long solid = 0, off = 0;
    for (size_t i = 0; i < filled.rgba.size(); i += 4) {
        const uint8_t* px = &filled.rgba[i];
        if (px[1] < 190) continue;  // the edges, where the ink fades
        ++solid;
        off += std::abs(px[0] - 40) > 4 || std::abs(px[1] - 200) > 4 || std::abs(px[2] - 90) > 4;
    }
    EXPECT_LE(off, solid / 100) << "of " << solid;
    EXPECT_GT(solid, 200);
    const PixelTest green = [](const uint8_t* px) { return px[1] > 100; };

    // Alignment in a paragraph box 1200 wide around the origin: the ink
    // starts at the box's left edge, ends at its right edge, or is
    // centred, within a side bearing (0.1 em).
    gfx().text.boxMode = kBoxParagraph;
    gfx().text.boxW = KeyTrack{1200.0f};
    driver.step(2);
    const float left = (gfx().xf.posX.v - 600.0f) * scale(), right = (gfx().xf.posX.v + 600.0f) * scale();
    const float bearing = 0.1f * 120.0f * scale();
    const char* names[3] = {"Left", "Centre", "Right"};
    for (int a = 0; a < 3; ++a) {
        steps = undoSteps();
        ASSERT_TRUE(pressAt(after("Paragraph", names[a])));
        EXPECT_EQ(gfx().text.style.alignment, a);
        EXPECT_EQ(undoSteps(), steps + 1);
        const Ink placed = ink(green);
        const float expected[3] = {left, 0.5f * (left + right), right};
        const float measured[3] = {static_cast<float>(placed.x0), placed.centreX(), static_cast<float>(placed.x1 + 1)};
        EXPECT_NEAR(measured[a], expected[a], a == 1 ? 1.5f : bearing) << names[a];
    }
}
INSTANTIATE_TEST_SUITE_P(Faces, TextPreviewInFace, ::testing::Values(kPlexSans, kPlexMono),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return info.param == kPlexSans ? std::string("PlexSans") : std::string("PlexMono");
                         });

// The stroke around the letters and the text shadow beside them.
TEST_F(TextPreview, StrokeAndShadowAroundTheInk) {
    openTab(0);
    gfx().text.style.size = 120;
    gfx().text.stroke = RgbaTracks{1.0f, 0.0f, 0.0f, 1.0f};
    driver.step(2);
    const PixelTest white = [](const uint8_t* px) { return px[0] > 200 && px[1] > 200 && px[2] > 200; };
    const PixelTest red = [](const uint8_t* px) { return px[0] > 150 && px[1] < 60 && px[2] < 60; };
    const Picture plain = preview();
    const Ink bare = inkOf(plain, [](const uint8_t* px) { return std::max({px[0], px[1], px[2]}) > 100; });
    EXPECT_EQ(inkOf(plain, red).n, 0);

    // A 16-pixel stroke behind the letters: drawn twice as wide on the
    // outline, its outer half widens the ink by 16 canvas pixels on every
    // side; the letters stay white inside.
    size_t steps = undoSteps();
    ASSERT_TRUE(typeAt(reach(kEditor, "Stroke width"), "16"));
    EXPECT_FLOAT_EQ(gfx().text.strokeWidth.valueAt(2), 16.0f);
    EXPECT_EQ(undoSteps(), steps + 1);
    const Picture stroked = preview();
    const PixelTest any = [](const uint8_t* px) { return std::max({px[0], px[1], px[2]}) > 100; };
    const Ink outer = inkOf(stroked, any), redInk = inkOf(stroked, red), whiteInk = inkOf(stroked, white);
    EXPECT_GT(redInk.n, 100);
    const float grow = 16.0f * scale();
    EXPECT_NEAR(static_cast<float>(bare.x0 - outer.x0), grow, 1.5f);
    EXPECT_NEAR(static_cast<float>(outer.x1 - bare.x1), grow, 1.5f);
    EXPECT_NEAR(static_cast<float>(bare.y0 - outer.y0), grow, 1.5f);
    EXPECT_NEAR(whiteInk.height(), bare.height(), 2.0f);
    ASSERT_TRUE(typeAt(reach(kEditor, "Stroke width"), "0"));

    // The shadow: switched on, 20 pixels right and down, no blur, green.
    ASSERT_TRUE(pressAt(reach(kEditor, "Text shadow")));  // the header opens
    steps = undoSteps();
    ASSERT_TRUE(pressAt(reach(kEditor, "Text shadow##on")));
    EXPECT_TRUE(gfx().text.style.textShadow);
    EXPECT_NE(labelled(kEditor, "Shadow X"), nullptr) << "the header stays open";
    EXPECT_EQ(undoSteps(), steps + 1);
    ASSERT_TRUE(typeAt(reach(kEditor, "Shadow blur"), "0"));
    ASSERT_TRUE(typeAt(reach(kEditor, "Shadow X"), "20"));
    ASSERT_TRUE(typeAt(reach(kEditor, "Shadow Y"), "20"));
    EXPECT_EQ(undoSteps(), steps + 4);
    gfx().text.style.textShadowColor = Rgba{0, 1, 0, 1};
    const Picture shadowed = preview();
    const PixelTest green = [](const uint8_t* px) { return px[1] > 150 && px[0] < 60 && px[2] < 60; };
    const Ink shadow = inkOf(shadowed, green), letters = inkOf(shadowed, white);
    ASSERT_GT(shadow.n, 100);
    const float offset = 20.0f * scale();
    EXPECT_NEAR(static_cast<float>(shadow.x1 - letters.x1), offset, 1.5f);
    EXPECT_NEAR(static_cast<float>(shadow.y1 - letters.y1), offset, 1.5f);
    EXPECT_NEAR(static_cast<float>(letters.x0 - bare.x0), 0.0f, 1.0f);
}

// A new layer origin leaves the rendered text where it was, for each
// vertical alignment, unrotated and rotated, with a still and a keyed
// position: the ink's box before and after within a pixel.
class TextPreviewOrigin : public TextPreview, public ::testing::WithParamInterface<int> {};

TEST_P(TextPreviewOrigin, OriginGridLeavesTheInkInPlace) {
    openTab(1);
    const int vAlign = GetParam();
    for (float rotation : {0.0f, 30.0f})
        for (bool keyed : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "vAlign " << vAlign << " rotation " << rotation << " keyed " << keyed);
            {
                Graphics& g = gfx();
                g.text.text = "Hello\nWorld";
                g.text.style.size = 80;
                g.text.boxMode = kBoxFixed;
                g.text.boxW = KeyTrack{700.0f};
                g.text.boxH = KeyTrack{400.0f};
                g.text.vAlign = vAlign;
                g.text.boxAnchor = 4;
                g.xf.rotation.v = rotation;
                g.xf.posX = KeyTrack{960.0f};
                g.xf.posY = KeyTrack{540.0f};
                if (keyed) {
                    g.xf.posX.setKey(0, 800, kEaseLinear);
                    g.xf.posX.setKey(40, 1100, kEaseLinear);
                }
            }
            driver.step(2);
            const Ink before = ink();
            ASSERT_GT(before.n, 0);
            for (int cell : {0, 8}) {
                const auto cells = itemsLabelled(kEditor, "##org");
                ASSERT_EQ(cells.size(), 9u);
                ASSERT_TRUE(pressAt(cells[static_cast<size_t>(cell)]));
                ASSERT_EQ(gfx().text.boxAnchor, cell);
                const Ink now = ink();
                EXPECT_NEAR(now.x0, before.x0, 1) << cell;
                EXPECT_NEAR(now.x1, before.x1, 1) << cell;
                EXPECT_NEAR(now.y0, before.y0, 1) << cell;
                EXPECT_NEAR(now.y1, before.y1, 1) << cell;
                EXPECT_NEAR(now.n, before.n, before.n / 50) << cell;
            }
        }
}
std::string alignmentName(const ::testing::TestParamInfo<int>& info) {
    static const char* const kNames[4] = {"Top", "Middle", "Bottom", "FirstBaseline"};
    return kNames[info.param];
}
INSTANTIATE_TEST_SUITE_P(VerticalAlignments, TextPreviewOrigin, ::testing::Values(0, 1, 2, 3), alignmentName);

// An opacity animator whose range selector's Start is keyed from 0 % to
// 100 %: the hidden characters are those from Start on, so the ink grows
// from nothing to the whole line as the playhead moves.
// 100,000 characters pasted into the Text field of a 120 px layer with a
// 6 px outline in the default face: the preview composes the next frame
// within a generous cap (the time itself is for the benchmark) and shows the
// text; a paste past what a layer holds is cut back with the window's message.
TEST_F(TextPreview, PastedHundredThousandCharactersDrawAtOnce) {
    openTab(0);
    vm.playback.previewDiv = 1;  // the preview at the composition's 1920 x 1080
    gfx().text.text.clear();  // the empty frame first
    gfx().text.style.font.clear();
    gfx().text.style.size = 120;
    gfx().text.strokeWidth = KeyTrack(6.0f);
    gfx().text.boxMode = kBoxPoint;
    driver.step(2);
    const std::string words = "Quartz glyphs jump over the frame's edge, seven by seven; @&%WMB8 ";
    std::string text;
    while (text.size() < kTextLayerMostChars) text += words;
    text.resize(kTextLayerMostChars);

    const auto paste = [&](const std::string& clipboard) {
        SDL_SetClipboardText(clipboard.c_str());
        ASSERT_TRUE(pressAt(labelled(kEditor, "##gtext")));
        driver.pressKey(ImGuiKey_A, ImGuiMod_Ctrl);
        driver.pressKey(ImGuiKey_V, ImGuiMod_Ctrl);
    };
    // The empty frame's resident peak, then the peak of the frames that
    // compose the pasted text (Linux: "5" in clear_refs sets the peak back
    // to what is resident now).
    const auto resetPeak = [] {
        if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", f);
            std::fclose(f);
        }
    };
    const auto peakKiB = [] {
        long kib = 0;
        if (FILE* f = std::fopen("/proc/self/status", "r")) {
            char line[256];
            while (std::fgets(line, sizeof line, f))
                if (std::strncmp(line, "VmHWM:", 6) == 0) kib = std::strtol(line + 6, nullptr, 10);
            std::fclose(f);
        }
        return kib;
    };
    resetPeak();
    EXPECT_EQ(ink().n, 0);
    const long emptyPeak = peakKiB();
    paste(text);
    resetPeak();
    const auto start = std::chrono::steady_clock::now();
    const Ink shown = ink();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(peakKiB() - emptyPeak, 1536L * 1024) << "KiB above the empty frame's peak";
    EXPECT_TRUE(gfx().text.text == text);
    EXPECT_TRUE(vm.motionWindow.gfxMessage.empty());
    EXPECT_FALSE(vm.playback.previewDirty);
    EXPECT_LT(seconds, 30.0) << "the frames after the paste";
    EXPECT_GT(shown.n, 2000) << "the text shows across the frame";

    paste(text + "and more");
    driver.step(2);
    EXPECT_TRUE(gfx().text.text == text);
    EXPECT_TRUE(vm.motionWindow.gfxTextBuffer == text);
    EXPECT_EQ(vm.motionWindow.gfxMessage, "Text cut to its first 100,000 characters, the most a layer holds");
}

TEST_F(TextPreview, KeyedSelectorStartUncoversTheText) {
    openTab(2);
    gfx().text.style.size = 100;
    driver.step(2);
    const Ink whole = ink();
    ASSERT_TRUE(pressAt(labelled(kEditor, "Add animator")));
    ASSERT_TRUE(choose("Opacity"));
    ASSERT_EQ(gfx().text.animators.size(), 1u);
    TextSelector& range = gfx().text.animators[0].selectors.at(0);
    range.start.setKey(0, 0, kEaseLinear);
    range.start.setKey(40, 100, kEaseLinear);
    std::vector<int> rights;
    for (int64_t f : {0, 10, 20, 30, 40}) {
        vm.playhead = clip(id).start + f;
        const Ink shown = ink();
        if (f == 0) {
            EXPECT_EQ(shown.n, 0) << "every character selected, every one hidden";
            continue;
        }
        ASSERT_GT(shown.n, 0) << f;
        EXPECT_NEAR(shown.x0, whole.x0, 1) << f;
        rights.push_back(shown.x1);
    }
    // A quarter more of the line at each step, the last one the whole line.
    for (size_t i = 1; i < rights.size(); ++i) EXPECT_GT(rights[i], rights[i - 1] + whole.width() / 8);
    EXPECT_NEAR(rights.back(), whole.x1, 1);
}

// A highlight added at the playhead draws itself on behind the text: no band
// at its first key, part of it on the way, the whole line at its second key.
TEST_F(TextPreview, HighlightBandDrawsItselfOn) {
    clip(id).length = 100;
    vm.playhead = clip(id).start + 10;
    openTab(3);
    gfx().text.style.size = 100;
    driver.step(2);
    const Ink letters = ink();
    ASSERT_TRUE(pressAt(labelled(kEditor, "Add highlight")));
    ASSERT_EQ(gfx().text.highlights.size(), 1u);
    const KeyTrack& progress = gfx().text.highlights[0].progress;
    ASSERT_EQ(progress.keys.size(), 2u);
    const int64_t first = progress.keys[0].frame, last = progress.keys[1].frame;
    // Yellow at 55 % over black: red and green well up, blue near nothing.
    const PixelTest band = [](const uint8_t* px) { return px[0] > 80 && px[0] < 200 && px[1] > 60 && px[2] < 40; };
    vm.playhead = clip(id).start + first;
    EXPECT_EQ(ink(band).n, 0);
    vm.playhead = clip(id).start + (first + last) / 2;
    const Ink half = ink(band);
    vm.playhead = clip(id).start + last;
    const Ink full = ink(band);
    ASSERT_GT(half.n, 0);
    EXPECT_LT(half.width(), full.width() * 0.9f);
    EXPECT_NEAR(half.x0, full.x0, 1) << "drawn from the left";
    // The whole band reaches past the letters by its padding on both sides.
    EXPECT_LT(full.x0, letters.x0);
    EXPECT_GT(full.x1, letters.x1);
    EXPECT_LE(full.y0, letters.y0);
}

}  // namespace
