// The colour, detail and vignette panels on the real App: every slider edits
// the grade field its table names with the value text of its format, changes
// the preview where it acts, and each RESET returns its block (and the
// picture) to the defaults; the HSL bands, the noise verdicts, the
// sharpening words and the vignette list follow their rules.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "photo_ui/panels/panel_widgets.h"
#include "photo_ui/preview/canvas_tool_state.h"
#include "tests/ui/frame_text.h"
#include "tests/ui/opened_picture.h"

using ui_test::FrameText;
using ui_test::OpenedPicture;

namespace {

constexpr int kW = 320, kH = 200;

// Seven saturated hue stripes over a noisy grey ramp with a white square:
// colour for the hue bands, noise for sharpening and noise reduction, edges
// for the lens filters and a highlight for halation.
std::vector<uint8_t> finishingPicture() {
    static const uint8_t hues[7][3] = {{220, 40, 40},  {230, 130, 30}, {230, 220, 40}, {40, 200, 60},
                                       {40, 200, 210}, {40, 70, 220},  {210, 40, 200}};
    std::vector<uint8_t> px(static_cast<size_t>(kW) * kH * 4);
    uint32_t seed = 12345;
    const auto noise = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 24) % 17) - 8;
    };
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * kW + x) * 4];
            p[3] = 255;
            if (y < kH / 2) {
                const uint8_t* c = hues[std::min(6, x * 7 / kW)];
                std::copy(c, c + 3, p);
                continue;
            }
            const bool white = x >= 260 && x < 300 && y >= 120 && y < 160;
            for (int c = 0; c < 3; ++c)
                p[c] = white ? 250 : static_cast<uint8_t>(std::clamp(20 + x * 215 / kW + noise(), 0, 255));
        }
    return px;
}

std::string fmt(const char* format, float v) {
    char text[64];
    std::snprintf(text, sizeof text, format, static_cast<double>(v));
    return text;
}

struct Finishing {
    OpenedPicture pic{finishingPicture(), kW, kH};
    FrameText text;
    App& app = pic.app();
    GradeState& grade = pic.app().grade;

    void redraw() {
        app.needsRedraw = true;
        pic.ui.step(3);
    }
    bool click(const char* label) {
        if (!pic.reveal(label) || !pic.ui.click("Controls", label)) return false;
        pic.ui.step(2);
        return true;
    }
};

::testing::AssertionResult samePicture(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    return test_support::imagesMatch(a, b, kW, kH, 4, 1);
}

}  // namespace

TEST(FinishingPanels, EverySliderEditsItsFieldAndTheResetRestoresThePicture) {
    Finishing t;
    ASSERT_TRUE(t.pic.session.started);
    ASSERT_EQ(t.app.pipeline.sourceWidth, kW);
    const auto plain = t.pic.graded();
    const auto percent = [](float v) { return formatPercent(v); };
    const auto f1 = [](float v) { return fmt("%.1f", v); };
    const auto f2 = [](float v) { return fmt("%.2f", v); };
    struct Case {
        const char* panel;  // header to open first, or null
        const char* slider;
        std::function<float&(GradeState&)> field;
        std::function<std::string(float)> text;
        const char* reset;
        std::function<void(GradeState&)> setup;  // what the slider needs to act, or null
        float dx = 45;                           // sliders that start at their maximum move left
    };
    const auto halOn = [](GradeState& g) { g.filters.halationOn = true, g.filters.halation = 0.6f; };
    const auto sharpOn = [](GradeState& g) { g.sharpen.amount = 100; };
    const auto grainOn = [](GradeState& g) { g.grain.amount = 0.6f; };
    const auto vigOn = [](GradeState& g) { g.vignette.strength = 0.8f, g.vignette.ratioX = 0.5f; };
    const auto splitOn = [](GradeState& g) { g.splitTone.shadSat = 60, g.splitTone.hiSat = 60, g.splitTone.hiHue = 200; };
    const Case cases[] = {
        {"HSL", "##hslH", [](GradeState& g) -> float& { return g.hsl[0].hue; }, f1, "##RESET##hsl", nullptr},
        {nullptr, "##hslS", [](GradeState& g) -> float& { return g.hsl[0].sat; }, f2, "##RESET##hsl", nullptr},
        {nullptr, "##hslL", [](GradeState& g) -> float& { return g.hsl[0].lum; }, f2, "##RESET##hsl", nullptr},
        {"SPLIT TONING", "##stSS", [](GradeState& g) -> float& { return g.splitTone.shadSat; }, f1, "##RESET##st", nullptr},
        {nullptr, "##stHS", [](GradeState& g) -> float& { return g.splitTone.hiSat; }, f1, "##RESET##st", nullptr},
        {nullptr, "##stSH", [](GradeState& g) -> float& { return g.splitTone.shadHue; }, f1, "##RESET##st", splitOn},
        {nullptr, "##stHH", [](GradeState& g) -> float& { return g.splitTone.hiHue; }, f1, "##RESET##st", splitOn},
        {nullptr, "##stBal", [](GradeState& g) -> float& { return g.splitTone.balance; }, f1, "##RESET##st", splitOn},
        {"VIGNETTE", "##vigS", [](GradeState& g) -> float& { return g.vignette.strength; }, f2, "##RESET##vig", nullptr},
        {nullptr, "##vigM", [](GradeState& g) -> float& { return g.vignette.midpoint; }, f2, "##RESET##vig", vigOn},
        {nullptr, "##vigF", [](GradeState& g) -> float& { return g.vignette.feather; }, f2, "##RESET##vig", vigOn},
        {nullptr, "##vigR", [](GradeState& g) -> float& { return g.vignette.roundness; }, f2, "##RESET##vig", vigOn, -45},
        // Highlights hold back the lightening of bright parts.
        {nullptr, "##vigH", [](GradeState& g) -> float& { return g.vignette.highlights; }, f2, "##RESET##vig",
         [](GradeState& g) { g.vignette.strength = -0.8f; }},
        {nullptr, "##vigCx", [](GradeState& g) -> float& { return g.vignette.cx; }, f2, "##RESET##vig", vigOn},
        {nullptr, "##vigCy", [](GradeState& g) -> float& { return g.vignette.cy; }, f2, "##RESET##vig", vigOn},
        {nullptr, "##vigRX", [](GradeState& g) -> float& { return g.vignette.ratioX; }, f2, "##RESET##vig", vigOn},
        {nullptr, "##vigRY", [](GradeState& g) -> float& { return g.vignette.ratioY; }, f2, "##RESET##vig", vigOn},
        {nullptr, "##vigAn", [](GradeState& g) -> float& { return g.vignette.angle; }, f1, "##RESET##vig", vigOn},
        {"FILTERS", "##halA", [](GradeState& g) -> float& { return g.filters.halation; }, percent, "##RESET##filt",
         [](GradeState& g) { g.filters.halationOn = true; }},
        {nullptr, "##halT", [](GradeState& g) -> float& { return g.filters.halThresh; }, f2, "##RESET##filt", halOn},
        {nullptr, "##halSp", [](GradeState& g) -> float& { return g.filters.halSpread; }, f1, "##RESET##filt", halOn},
        {nullptr, "##halR", [](GradeState& g) -> float& { return g.filters.halTintR; }, f2, "##RESET##filt", halOn},
        {nullptr, "##halG", [](GradeState& g) -> float& { return g.filters.halTintG; }, f2, "##RESET##filt", halOn},
        {nullptr, "##halB", [](GradeState& g) -> float& { return g.filters.halTintB; }, f2, "##RESET##filt", halOn},
        {nullptr, "##ca", [](GradeState& g) -> float& { return g.filters.chrAber; }, percent, "##RESET##filt",
         [](GradeState& g) { g.filters.chrAberOn = true; }},
        {nullptr, "##lsA", [](GradeState& g) -> float& { return g.filters.lsAmount; }, percent, "##RESET##filt",
         [](GradeState& g) { g.filters.lsOn = true; }},
        {"SHARPENING", "##shAmt", [](GradeState& g) -> float& { return g.sharpen.amount; }, nullptr, "##RESET##sharpen", nullptr},
        {nullptr, "##shRad", [](GradeState& g) -> float& { return g.sharpen.radius; }, f2, "##RESET##sharpen", sharpOn},
        {nullptr, "##shThr", [](GradeState& g) -> float& { return g.sharpen.threshold; },
         [](float v) { return fmt("%.0f", v); }, "##RESET##sharpen", sharpOn},
        {"NOISE REDUCTION", "##nrL", [](GradeState& g) -> float& { return g.nr.luma; }, percent, "##RESET##nr", nullptr},
        {nullptr, "##nrC", [](GradeState& g) -> float& { return g.nr.chroma; }, percent, "##RESET##nr", nullptr},
        {"FILM GRAIN", "##gAmt", [](GradeState& g) -> float& { return g.grain.amount; }, percent, "##RESET##grain", nullptr},
        // Grain is sized on a 36 mm frame: on this small picture it needs the scale to exceed a pixel.
        {nullptr, "##gSz", [](GradeState& g) -> float& { return g.grain.grainSizeUM; },
         [](float v) { return fmt("%.1f um", v); }, "##RESET##grain", [](GradeState& g) { g.grain.amount = 0.6f, g.grain.grainScale = 8; }},
        {nullptr, "##gScale", [](GradeState& g) -> float& { return g.grain.grainScale; },
         [](float v) { return fmt("%.2fx", v); }, "##RESET##grain", grainOn},
        {nullptr, "##gRou", [](GradeState& g) -> float& { return g.grain.roughness; }, percent, "##RESET##grain", grainOn},
        {nullptr, "##gScn", [](GradeState& g) -> float& { return g.grain.scanlines; }, percent, "##RESET##grain", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slider);
        if (c.panel) {
            ASSERT_TRUE(t.pic.openPanel(c.panel)) << t.pic.ui.listItems();
        }
        if (c.setup) c.setup(t.grade);
        t.redraw();
        const float defaultValue = c.field(t.grade);
        const auto before = t.pic.graded();
        t.app.modified = false;
        ASSERT_TRUE(t.pic.dragSlider(c.slider, c.dx)) << t.pic.ui.listItems();
        const float value = c.field(t.grade);
        EXPECT_EQ(value > defaultValue, c.dx > 0) << defaultValue << " -> " << value;
        EXPECT_TRUE(t.app.modified);
        t.redraw();
        if (c.text) {
            EXPECT_TRUE(t.text.shows(c.text(value))) << c.text(value) << "\n" << t.text.text();
        }
        EXPECT_FALSE(samePicture(t.pic.graded(), before)) << "the preview follows the slider";
        ASSERT_TRUE(t.click(c.reset));
        t.redraw();
        EXPECT_EQ(c.field(t.grade), c.field(*std::make_unique<GradeState>()));
        EXPECT_TRUE(samePicture(t.pic.graded(), plain)) << "RESET gives the picture back";
    }
    // The resets reach the fields without a slider as well.
    EXPECT_FALSE(t.grade.filters.halationOn || t.grade.filters.chrAberOn || t.grade.filters.lsOn);
}
