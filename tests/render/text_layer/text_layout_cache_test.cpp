/*
 * Checks that cached text layouts and glyph ink give the same measures as fresh ones, that
 * repeated questions run no new layout, and that the cache stays within its limits. The tests ask
 * for bounds through graphicsBounds and textReferenceBounds and watch the counters of layouts and
 * ink measurements. Caches, counters and the default font path are shared by the whole process, so
 * tests clear what they depend on, compare counter differences, and put the default font back.
 */
#include "render/text_layer/text_layout_cache.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "render/text/font_cache.h"
#include "render/text_layer/text_layer.h"
#include "render/text_layer/text_reference.h"
#include "render/vector/graphics_renderer.h"

namespace {

const std::string kPlexSans = std::string(OXTALINE_FONTS_DIR) + "/IBMPlexSans-Regular.ttf";
const std::string kPlexMono = std::string(OXTALINE_FONTS_DIR) + "/IBMPlexMono-Regular.ttf";

// The plain box and the text edges under several guide references, each a
// layer-coordinate box; what the viewer asks of a text layer.
using Measures = std::vector<std::array<float, 4>>;

// Gives four boxes in a fixed order, so two results compare with a plain ==. The comparison is
// exact: the same inputs must give the same floats whether or not they come from the cache.
Measures measure(const Graphics& g, double frame) {
    Measures out;
    std::array<float, 4> b{};
    const bool plain = graphicsBounds(g, frame, b[0], b[1], b[2], b[3], textLayerHooks());
    // A failed call is recorded as a zero box, since b may still hold values from the call before.
    out.push_back(plain ? b : std::array<float, 4>{});
    for (const TextReferences refs : {TextReferences{kTextEdgeHGlyphInk, kTextEdgeTopCapHeight, kTextEdgeBottomBaseline},
                                      TextReferences{kTextEdgeHLineExtents, kTextEdgeTopLineBox, kTextEdgeBottomLineBox},
                                      TextReferences{kTextEdgeHBox, kTextEdgeTopGlyphInk, kTextEdgeBottomDescender}}) {
        const bool ok = textReferenceBounds(g, frame, refs, b[0], b[1], b[2], b[3]);
        out.push_back(ok ? b : std::array<float, 4>{});
    }
    return out;
}

Graphics plexText() {
    Graphics g;
    g.kind = kGraphicsText;
    g.text.text = "Hxgp";
    g.text.style.font = kPlexSans;
    g.text.style.size = 40;
    return g;
}

}  // namespace

// Each step edits one thing the layout reads. Asked with the cache holding
// the layouts of every step before, the measures equal those of a fresh
// layout, and differ from the step before: an input the cache overlooked
// would give the old measures.
TEST(MeasuredTextLayout, EveryInputOfTheLayoutIsSeen) {
    // The default font is global, so it is restored on the last line. The checks in this test are
    // EXPECTs, which let it run on to that line after a failure.
    const std::string savedDefault = tyv::defaultFontPath();
    tyv::setDefaultFontPath(kPlexSans);
    struct Step {
        const char* what;
        std::function<void(Graphics&, double&)> edit;
    };
    // Edits pile up on one layer, so their order matters: a box width shows only once the text is
    // a paragraph, and another frame only once there are keys. A new step has to change the
    // measures of the layer as the steps before it left it.
    const std::vector<Step> steps = {
        {"text", [](Graphics& g, double&) { g.text.text = "Hxgp wider\nand a second line"; }},
        {"size", [](Graphics& g, double&) { g.text.style.size = 56; }},
        {"typeface", [](Graphics& g, double&) { g.text.style.font = kPlexMono; }},
        {"default font under an empty typeface",
         [](Graphics& g, double&) {
             // The face goes from Mono back to Sans, this time through the default. The next step
             // then changes the default alone and leaves the layer untouched, so a cache that
             // looked at the layer only would miss it.
             g.text.style.font.clear();
             tyv::setDefaultFontPath(kPlexSans);
         }},
        {"the default font itself", [](Graphics&, double&) { tyv::setDefaultFontPath(kPlexMono); }},
        {"style tracking", [](Graphics& g, double&) { g.text.style.charSpace = 0.2f; }},
        {"alignment", [](Graphics& g, double&) { g.text.style.alignment = 2; }},
        {"paragraph", [](Graphics& g, double&) {
             g.text.boxMode = kBoxParagraph;
             g.text.boxW = KeyTrack(260.0f);
         }},
        {"box width", [](Graphics& g, double&) { g.text.boxW = KeyTrack(200.0f); }},
        {"fixed box", [](Graphics& g, double&) { g.text.boxMode = kBoxFixed; }},
        {"box height", [](Graphics& g, double&) { g.text.boxH = KeyTrack(500.0f); }},
        {"vertical alignment", [](Graphics& g, double&) { g.text.vAlign = 2; }},
        {"first baseline", [](Graphics& g, double&) { g.text.vAlign = 3; }},
        {"anchor", [](Graphics& g, double&) { g.text.boxAnchor = 0; }},
        {"fit to box", [](Graphics& g, double&) {
             // Two lines set at 56 pixels are far too tall for 40, so the text shrinks. The next
             // step raises the lower limit to 0.6, which holds the em at 33.6, still too tall, and
             // so makes the text larger again.
             g.text.boxMode = kBoxFit;
             g.text.boxH = KeyTrack(40.0f);
         }},
        {"smallest fit", [](Graphics& g, double&) { g.text.minFit = 0.6f; }},
        {"keyed size at its frame", [](Graphics& g, double&) {
             // The size is 1 at frame 0, 1.5 at frame 5 and 1.55 at frame 5.5. The two steps after
             // this one move only the frame, and the half frame shows that frames are not rounded
             // to whole ones.
             g.text.boxMode = kBoxPoint;
             g.text.sizeScale.setKey(0, 1.0f, kEaseLinear);
             g.text.sizeScale.setKey(10, 2.0f, kEaseLinear);
         }},
        {"another frame", [](Graphics&, double& frame) { frame = 5; }},
        {"a fractional frame", [](Graphics&, double& frame) { frame = 5.5; }},
        {"keyed tracking", [](Graphics& g, double&) { g.text.tracking.setKey(0, 0.3f, kEaseLinear); }},
        {"keyed line spacing", [](Graphics& g, double&) { g.text.lineSpacingAdd.setKey(0, 30.0f, kEaseLinear); }},
        {"keyed box width", [](Graphics& g, double&) {
             g.text.boxMode = kBoxParagraph;
             // At frame 5.5 the width is 150 + 0.55 * 250 = 287.5, and at frame 9 it is 375.
             g.text.boxW.setKey(0, 150.0f, kEaseLinear);
             g.text.boxW.setKey(10, 400.0f, kEaseLinear);
         }},
        {"and its frame", [](Graphics&, double& frame) { frame = 9; }},
    };
    Graphics g = plexText();
    double frame = 0;
    Measures last = measure(g, frame);
    for (const Step& step : steps) {
        step.edit(g, frame);
        // Asked before the caches are cleared, so an entry of the step before could still be
        // returned by mistake.
        const Measures cached = measure(g, frame);
        EXPECT_EQ(measure(g, frame), cached) << step.what << ": asked again";
        // Ink has a cache of its own, so both are emptied before the fresh measure. That measure
        // fills them again, and the next step is asked against what it leaves there.
        clearMeasuredTextLayouts();
        clearGlyphInkCache();
        EXPECT_EQ(cached, measure(g, frame)) << step.what << ": against a fresh layout and ink";
        // Guards the test itself: a step that changed nothing could not show that its input is
        // overlooked.
        EXPECT_NE(cached, last) << step.what << " changes what is measured";
        last = cached;
    }
    tyv::setDefaultFontPath(savedDefault);
}

TEST(MeasuredTextLayout, OneLayoutPerChangeAndTheInkMeasuredOnce) {
    // Clears the layouts only. Ink entries of earlier tests stay, which is why the text below has
    // to be a new one.
    clearMeasuredTextLayouts();
    Graphics g = plexText();
    g.text.text = "Measured once";  // a text no other test measured the ink of
    const TextReferences guides{kTextEdgeHGlyphInk, kTextEdgeTopCapHeight, kTextEdgeBottomBaseline};
    float b[4];
    const uint64_t layouts = textLayoutsRun(), inks = glyphInkMeasurements();
    // Ten questions in all, of which only the first pair may do any work.
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(graphicsBounds(g, 0, b[0], b[1], b[2], b[3], textLayerHooks()));
        ASSERT_TRUE(textReferenceBounds(g, 0, guides, b[0], b[1], b[2], b[3]));
    }
    EXPECT_EQ(textLayoutsRun(), layouts + 1) << "the box and the guides share one layout";
    EXPECT_EQ(glyphInkMeasurements(), inks + 1);
    // A text that cannot be laid out is remembered too, as such.
    g.text.style.font = "/nonexistent/face.ttf";
    const std::string savedDefault = tyv::defaultFontPath();
    // Neither the layer's font nor the default can be loaded now.
    tyv::setDefaultFontPath("/nonexistent/default.ttf");
    // Whether this succeeds is left open; the second call must give the same answer without
    // running another layout.
    const bool laid = graphicsBounds(g, 0, b[0], b[1], b[2], b[3], textLayerHooks());
    const uint64_t after = textLayoutsRun();
    EXPECT_EQ(graphicsBounds(g, 0, b[0], b[1], b[2], b[3], textLayerHooks()), laid);
    EXPECT_EQ(textLayoutsRun(), after);
    tyv::setDefaultFontPath(savedDefault);
}

// Past 8 layouts, or 200,000 glyphs in all, the least recently used go; the
// one just made stays whatever its size.
TEST(MeasuredTextLayout, TheCacheStaysSmall) {
    clearMeasuredTextLayouts();
    Graphics g = plexText();
    float b[4];
    // Each new width makes an entry of its own, which is a cheap way to fill the cache.
    const auto ask = [&](float width) {
        g.text.boxW = KeyTrack(width);
        graphicsBounds(g, 0, b[0], b[1], b[2], b[3], textLayerHooks());
    };
    // Widths 100 to 111 are asked for, so 104 to 111 remain.
    for (int i = 0; i < 12; ++i) ask(100.0f + static_cast<float>(i));
    EXPECT_EQ(measuredTextLayoutCount(), 8u);
    // The first of the last eight is still there, the one before it is not.
    uint64_t before = textLayoutsRun();
    // 104 has to be asked for before 103: adding 103 first would push 104 out as the least
    // recently used.
    ask(104.0f);
    EXPECT_EQ(textLayoutsRun(), before);
    ask(103.0f);
    EXPECT_EQ(textLayoutsRun(), before + 1);

    g.text.text = std::string(210000, 'x');
    ask(100.0f);
    EXPECT_EQ(measuredTextLayoutCount(), 1u) << "a layout of more glyphs than the budget stays alone";
    before = textLayoutsRun();
    // The oversized layout must be found again, or each question about such a text would lay out
    // 210,000 glyphs anew.
    ask(100.0f);
    EXPECT_EQ(textLayoutsRun(), before);
}
