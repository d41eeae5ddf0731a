// The colour, detail and vignette panels on the real App: every slider edits
// the grade field its table names with the value text of its format, changes
// the preview where it acts, and each RESET returns its block (and the
// picture) to the defaults; the HSL bands, the noise verdicts, the
// sharpening words and the vignette list follow their rules.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "app/photo_render_math.h"
#include "imgui_internal.h"
#include "photo_ui/panels/panel_widgets.h"
#include "photo_ui/panels/vignette_panel.h"
#include "photo_ui/preview/canvas_tool_state.h"
#include "tests/ui/frame_text.h"
#include "tests/ui/opened_picture.h"

using ui_test::FrameText;
using ui_test::OpenedPicture;

namespace {

// Size of the test picture, shared by its painter, the App session and the picture comparison, so
// all three change together.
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
        // A fixed seed and unsigned arithmetic, which wraps around by definition, give the same
        // noise in every run, so the expected results do not wander.
        seed = seed * 1664525u + 1013904223u;
        // The top byte modulo 17 lies in 0 to 16, so the noise runs from -8 to 8.
        return static_cast<int>((seed >> 24) % 17) - 8;
    };
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * kW + x) * 4];
            p[3] = 255;
            if (y < kH / 2) {
                // Maps the column to one of seven stripes: column 45 gives 315 / 320 = 0, column
                // 46 gives 322 / 320 = 1, and the last column, 319, gives 6.
                const uint8_t* c = hues[std::min(6, x * 7 / kW)];
                std::copy(c, c + 3, p);
                // Leaves the stripes free of noise; the ramp below is painted only in the lower
                // half.
                continue;
            }
            const bool white = x >= 260 && x < 300 && y >= 120 && y < 160;
            // The ramp runs from 20 at the left to 20 + 214 = 234 at the right. With the noise it
            // stays within 12 and 242, below the square's 250. Each channel draws its own noise,
            // so the grey varies in colour as well as in brightness.
            for (int c = 0; c < 3; ++c)
                p[c] = white ? 250 : static_cast<uint8_t>(std::clamp(20 + x * 215 / kW + noise(), 0, 255));
        }
    return px;
}

// The format must take exactly one floating-point number. The result is what the panel is expected
// to print, so "%.2f" with 0.5 gives "0.50".
std::string fmt(const char* format, float v) {
    char text[64];
    std::snprintf(text, sizeof text, format, static_cast<double>(v));
    return text;
}

struct Finishing {
    OpenedPicture pic{finishingPicture(), kW, kH};
    FrameText text;
    App& app = pic.app();
    // The App's own grade, so tests can set fields directly as well as through the sliders.
    GradeState& grade = pic.app().grade;

    void redraw() {
        // Fields set directly by a test do not announce themselves as a slider does, so the render
        // has to be requested before the picture is read.
        app.needsRedraw = true;
        pic.ui.step(3);
    }
    bool click(const char* label) {
        // The second call runs only when the control was brought into view, so a false result
        // covers both a missing and an unreachable control.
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
    // Every case has to end at this picture again, so a RESET that leaves something behind fails
    // in its own case and does not disturb the ones after it.
    const auto plain = t.pic.graded();
    const auto percent = [](float v) { return formatPercent(v); };
    const auto f1 = [](float v) { return fmt("%.1f", v); };
    const auto f2 = [](float v) { return fmt("%.2f", v); };
    struct Case {
        const char* panel;  // header to open first, or null
        const char* slider;
        std::function<float&(GradeState&)> field;
        // Null where the value is not shown as a plain number: the sharpening amount comes with a
        // word, which has its own test below.
        std::function<std::string(float)> text;
        const char* reset;
        std::function<void(GradeState&)> setup;  // what the slider needs to act, or null
        float dx = 45;                           // sliders that start at their maximum move left
    };
    const auto halOn = [](GradeState& g) { g.filters.halationOn = true, g.filters.halation = 0.6f; };
    const auto sharpOn = [](GradeState& g) { g.sharpen.amount = 100; };
    const auto grainOn = [](GradeState& g) { g.grain.amount = 0.6f; };
    const auto vigOn = [](GradeState& g) { g.vignette.strength = 0.8f, g.vignette.ratioX = 0.5f; };
    // A hue has no effect on a tint with no saturation, so both saturations are raised before the
    // hue and balance sliders are tried.
    const auto splitOn = [](GradeState& g) { g.splitTone.shadSat = 60, g.splitTone.hiSat = 60, g.splitTone.hiHue = 200; };
    // The order of the rows matters: a row without a panel name relies on the panel opened by an
    // earlier row still being open. A new slider belongs among the rows of its panel.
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
        // Highlights hold back the darkening of bright parts.
        {nullptr, "##vigH", [](GradeState& g) -> float& { return g.vignette.highlights; }, f2, "##RESET##vig",
         [](GradeState& g) { g.vignette.strength = 0.8f; }},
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
        // Runs before the value and the picture are noted, so the comparisons show the slider's
        // effect alone. For ##vigRX the starting value is thus the 0.5 written by the setup.
        if (c.setup) c.setup(t.grade);
        t.redraw();
        const float defaultValue = c.field(t.grade);
        const auto before = t.pic.graded();
        t.app.modified = false;
        ASSERT_TRUE(t.pic.dragSlider(c.slider, c.dx)) << t.pic.ui.listItems();
        const float value = c.field(t.grade);
        // Both sides are booleans: a drag to the right must raise the value, and the roundness
        // slider, dragged left, must not.
        EXPECT_EQ(value > defaultValue, c.dx > 0) << defaultValue << " -> " << value;
        EXPECT_TRUE(t.app.modified);
        t.redraw();
        if (c.text) {
            EXPECT_TRUE(t.text.shows(c.text(value))) << c.text(value) << "\n" << t.text.text();
        }
        EXPECT_FALSE(samePicture(t.pic.graded(), before)) << "the preview follows the slider";
        ASSERT_TRUE(t.click(c.reset));
        t.redraw();
        // A fresh GradeState supplies the expected default. The temporary lives until the whole
        // check has been evaluated, so the reference into it is still good when the values are
        // compared.
        EXPECT_EQ(c.field(t.grade), c.field(*std::make_unique<GradeState>()));
        // Also shows that RESET undid the setup, such as a switched-on filter, and not only the
        // field of the slider.
        EXPECT_TRUE(samePicture(t.pic.graded(), plain)) << "RESET gives the picture back";
    }
    // The resets reach the fields without a slider as well.
    EXPECT_FALSE(t.grade.filters.halationOn || t.grade.filters.chrAberOn || t.grade.filters.lsOn);
}

TEST(FinishingPanels, HslBandsKeepTheirValuesAndResetOnlyTheBandShown) {
    Finishing t;
    ASSERT_TRUE(t.pic.session.started);
    ASSERT_TRUE(t.pic.openPanel("HSL"));
    t.pic.ui.step();
    EXPECT_TRUE(t.pic.item("##orig") && t.pic.item("##shift"));
    EXPECT_TRUE(t.text.shows("Red band"));
    ASSERT_TRUE(t.pic.dragSlider("##hslS", 40));
    const float red = t.grade.hsl[0].sat;
    // If the drag had left the value at 0, the later checks that red is kept would prove nothing.
    ASSERT_NE(red, 0.0f);
    // The number after hslb is the index into the hsl array: green is 3, red 0 and the custom band
    // 7.
    ASSERT_TRUE(t.click("##Green##hslb3"));
    EXPECT_EQ(t.grade.hslBand, 3);
    EXPECT_TRUE(t.text.shows("Green band"));
    ASSERT_TRUE(t.pic.dragSlider("##hslL", -40));
    EXPECT_LT(t.grade.hsl[3].lum, 0.0f);
    EXPECT_EQ(t.grade.hsl[0].sat, red);
    ASSERT_TRUE(t.click("##RESET##hsl"));
    EXPECT_EQ(t.grade.hsl[3].lum, 0.0f);
    EXPECT_EQ(t.grade.hsl[0].sat, red) << "RESET clears only the band shown";
    // The custom band has no swatches; its sliders act on entry 7.
    ASSERT_TRUE(t.click("##Custom##hslb7"));
    EXPECT_EQ(t.pic.item("##orig"), nullptr);
    ASSERT_TRUE(t.pic.dragSlider("##hslH", 30));
    EXPECT_GT(t.grade.hsl[7].hue, 0.0f);
    // The band shown travels with the grade but is never written.
    EXPECT_EQ(t.grade.hslBand, 7);

    // Each tab is an eighth of the column, lined up with the colour strip's
    // segments, and every name is drawn whole inside its tab.
    const char* names[8] = {"Red", "Orange", "Yellow", "Green", "Cyan", "Blue", "Magenta", "Custom"};
    // The expected width comes from the column's present size, so the check holds at any width of
    // the column.
    const float tabWidth = ImGui::FindWindowByName("Controls")->Size.x / 8;
    for (int b = 0; b < 8; ++b) {
        const std::string label = std::string("##") + names[b] + "##hslb" + std::to_string(b);
        const ui_log::Item* tab = t.pic.item(label.c_str());
        ASSERT_NE(tab, nullptr) << label;
        EXPECT_NEAR(tab->x1 - tab->x0, tabWidth, 1.0f) << names[b];
        // The width at the current font size. Text width grows in step with the font size, so a
        // name drawn at another size takes full * size / GetFontSize() pixels.
        const float full = ImGui::CalcTextSize(names[b]).x;
        const float size = capsLabelFontSize(ImGui::GetFontSize(), full, tab->x1 - tab->x0);
        // One pixel must stay free on each side, hence the 2; the 0.01 absorbs float rounding. A
        // name 59 wide in a tab of 60 is scaled by 58/59 and fills just the 58 that are left.
        EXPECT_LE(full * size / ImGui::GetFontSize(), tab->x1 - tab->x0 - 2 + 0.01f) << names[b] << " is cut";
    }
}

TEST(CapsLabelFontSize, ALabelThatDoesNotFitShrinksToTheLargestSizeThatFits) {
    // The expected sizes follow one rule: keep the font size if the text fits into the width less
    // 2, else scale by (width - 2) / text width, but never go below 1. For 116 in 60 that is 13 *
    // 58 / 116 = 6.5. A text of width 0 counts as fitting.
    struct Case {
        float fontSize, textWidth, buttonWidth, expected;
    } cases[] = {
        {13, 40, 60, 13},   // fits: the font's own size
        {13, 58, 60, 13},   // fits with a pixel either side
        {13, 59, 60, 13 * 58.0f / 59},
        {13, 116, 60, 6.5f},  // twice too wide: half the size
        {13, 0, 60, 13},
        {13, 50, 1, 1},  // no room at all: the smallest size, never zero
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(capsLabelFontSize(c.fontSize, c.textWidth, c.buttonWidth), c.expected)
            << c.textWidth << " in " << c.buttonWidth;
}

TEST(FinishingPanels, SharpeningWordsAndNoiseVerdictsAtTheirBoundaries) {
    Finishing t;
    ASSERT_TRUE(t.pic.session.started);
    ASSERT_TRUE(t.pic.openPanel("SHARPENING"));
    // The number is rounded but the word follows the exact amount, so 29.9 and 30 both read "30"
    // and yet differ in their word. Each limit, 1, 30, 70 and 120, belongs to the stronger word.
    const struct {
        float amount;
        const char* text;
    } words[] = {{0.5f, "0  Off"},       {1, "1  Subtle"},    {29.9f, "30  Subtle"}, {30, "30  Normal"},
                 {69.9f, "70  Normal"},  {70, "70  Strong"},  {119.9f, "120  Strong"}, {120, "120  Extreme"}};
    for (const auto& w : words) {
        t.grade.sharpen.amount = w.amount;
        t.pic.ui.step(2);
        EXPECT_TRUE(t.text.shows(w.text)) << w.amount << "\n" << t.text.text();
    }
    EXPECT_TRUE(t.text.shows("Higher threshold protects smooth areas from sharpening."));

    ASSERT_TRUE(t.pic.openPanel("NOISE ANALYSIS"));
    t.pic.ui.step(2);
    ASSERT_TRUE(t.grade.noiseMeasured) << "the App measured the photograph";
    EXPECT_GT(t.grade.noiseLumaSigma, 0.0f) << "the ramp carries noise";
    EXPECT_TRUE(t.text.shows(fmt("%.2f DN", t.grade.noiseLumaSigma))) << t.text.text();
    // The limits belong to the better verdict: 40 is still clean, 28 moderate and 18 noisy, while
    // 39.99 and 17.99 fall to the next one down.
    const struct {
        float snr;
        const char* verdict;
    } verdicts[] = {{60, "Clean"},          {40, "Clean"},          {39.99f, "Moderate noise"},
                    {28, "Moderate noise"}, {18, "Noisy  -  consider NR"}, {17.99f, "Heavy noise"}};
    for (const auto& v : verdicts) {
        t.grade.noiseSnrDb = v.snr;
        t.grade.noiseLumaSigma = 25;    // past the bar's end
        t.grade.noiseChromaSigma = -1;  // an empty bar
        t.pic.ui.step(2);
        EXPECT_TRUE(t.text.shows(v.verdict)) << v.snr;
        EXPECT_TRUE(t.text.shows(fmt("%.2f dB", v.snr)));
        // The bar stops at its end but the number does not: the text has to show the full 25.
        EXPECT_TRUE(t.text.shows("25.00 DN"));
    }
    // ANALYSE asks again: "Analysing..." shows, and the next update fills the values.
    t.grade.noiseLumaSigma = t.grade.noiseChromaSigma = t.grade.noiseSnrDb = -1;
    ASSERT_TRUE(t.pic.reveal("##ANALYSE"));
    // Hover, press and release are sent one by one, with no further step after them, so the text
    // is read while the request is still waiting. The frames that follow would already have filled
    // in the values.
    ASSERT_TRUE(t.pic.ui.hover("Controls", "##ANALYSE"));
    t.pic.ui.mouseDown();
    t.pic.ui.mouseUp();
    EXPECT_TRUE(t.text.shows("Analysing...")) << t.text.text();
    t.pic.ui.step(2);
    EXPECT_TRUE(t.grade.noiseMeasured);
    // The three values were set to -1 before the click, so positive ones can only come from the
    // new analysis.
    EXPECT_GT(t.grade.noiseLumaSigma, 0.0f);
    EXPECT_GT(t.grade.noiseSnrDb, 0.0f);
    EXPECT_FALSE(t.text.shows("Analysing..."));
}

// With a multi-exposure stack, ANALYSE on a selected layer measures that
// layer's own picture, the grade the panel shows.
TEST(FinishingPanels, NoiseAnalysisOfAStackLayerMeasuresTheLayersPicture) {
    Finishing t;
    ASSERT_TRUE(t.pic.session.started);
    // Two flat grey layers with noise of different strength.
    const int w = 96, h = 64;
    std::vector<std::string> paths;
    std::vector<std::vector<uint8_t>> layers;
    uint32_t seed = 12345;
    for (int layer = 0; layer < 2; ++layer) {
        std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
        // With a spread of 4 the values lie in 118 to 122, with 24 in 108 to 132: both layers are
        // centred on 120 and differ only in the strength of their noise.
        const int spread = layer == 0 ? 4 : 24;
        for (size_t i = 0; i < px.size(); i += 4) {
            for (int c = 0; c < 3; ++c) {
                seed = seed * 1664525u + 1013904223u;
                px[i + c] = static_cast<uint8_t>(120 + static_cast<int>(seed >> 24) % (spread + 1) - spread / 2);
            }
            px[i + 3] = 255;
        }
        const auto file = t.pic.folder.file("layer" + std::to_string(layer) + ".png");
        // PNG keeps every pixel exactly, so the App reads the same bytes that are stored in
        // layers. The last argument is the length of a row in bytes.
        stbi_write_png(file.c_str(), w, h, 4, px.data(), w * 4);
        paths.push_back(file.string());
        // Moved only after the file has been written, since px is empty from here on. The pixels
        // are kept to compute the expected noise.
        layers.push_back(std::move(px));
    }
    t.app.addStackImages(paths);
    ASSERT_EQ(t.app.stack.images.size(), 2u);
    t.app.stack.selected = 1;
    t.pic.ui.step(2);
    // Makes sure that the panel really edits the second layer; otherwise the checks below would
    // look at a grade that ANALYSE never touches.
    ASSERT_EQ(t.app.gradeTarget(), &t.app.stack.images[1].grade);
    ASSERT_TRUE(t.pic.openPanel("NOISE ANALYSIS"));
    t.pic.ui.step(2);

    GradeState& layerGrade = t.app.stack.images[1].grade;
    // Wipes any values measured when the panel was opened, so the numbers compared below are those
    // of the analysis asked for here.
    layerGrade.noiseLumaSigma = layerGrade.noiseChromaSigma = layerGrade.noiseSnrDb = -1;
    ASSERT_TRUE(t.pic.reveal("##ANALYSE"));
    ASSERT_TRUE(t.pic.ui.hover("Controls", "##ANALYSE"));
    t.pic.ui.mouseDown();
    t.pic.ui.mouseUp();
    for (int i = 0; i < 5 && !layerGrade.noiseMeasured; ++i) t.pic.ui.step();
    ASSERT_TRUE(layerGrade.noiseMeasured) << "the layer's analysis never finished";
    // The estimate is made from the layer's own pixels by the function itself, so the test holds
    // no fixed noise figures and follows a change of method.
    const NoiseEstimate expected = estimateNoiseOf(layers[1], w, h);
    EXPECT_FLOAT_EQ(layerGrade.noiseLumaSigma, expected.lumaSigma);
    EXPECT_FLOAT_EQ(layerGrade.noiseChromaSigma, expected.chromaSigma);
    EXPECT_FLOAT_EQ(layerGrade.noiseSnrDb, expected.snrDb);
    // If both layers were about equally noisy, measuring the wrong one could go unnoticed. The gap
    // of 2 rules that out.
    EXPECT_GT(expected.lumaSigma, estimateNoiseOf(layers[0], w, h).lumaSigma + 2) << "the layers differ in noise";
    t.pic.ui.step(2);
    EXPECT_FALSE(t.text.shows("Analysing...")) << t.text.text();
}

TEST(FinishingPanels, GrainResetAlsoRestoresTheHiddenStrengthsAndFilterSwitchesAct) {
    Finishing t;
    ASSERT_TRUE(t.pic.session.started);
    ASSERT_TRUE(t.pic.openPanel("FILM GRAIN"));
    // These two strengths are set directly, to values on either side of their default of 2, so
    // RESET has to move one up and the other down.
    t.grade.grain.shadowStrength = 0.5f;
    t.grade.grain.highlightStrength = 3.0f;
    t.grade.grain.amount = 0.4f;
    ASSERT_TRUE(t.click("##RESET##grain"));
    EXPECT_EQ(t.grade.grain.shadowStrength, 2.0f);
    EXPECT_EQ(t.grade.grain.highlightStrength, 2.0f);
    EXPECT_EQ(t.grade.grain.amount, 0.0f);

    ASSERT_TRUE(t.pic.openPanel("FILTERS"));
    t.grade.filters.halation = 0.8f;
    t.grade.filters.chrAber = 0.8f;
    t.grade.filters.lsAmount = 0.8f;
    t.redraw();
    // The amounts are already raised here while the switches are off, so the only difference in
    // the comparisons below is the switch itself.
    const auto off = t.pic.graded();
    const struct {
        const char* id;
        bool FilterSettings::*flag;
    } switches[] = {{"##halOn", &FilterSettings::halationOn},
                    {"##caOn", &FilterSettings::chrAberOn},
                    {"##lsOn", &FilterSettings::lsOn}};
    for (const auto& s : switches) {
        SCOPED_TRACE(s.id);
        ASSERT_TRUE(t.click(s.id));
        EXPECT_TRUE(t.grade.filters.*s.flag);
        t.redraw();
        EXPECT_FALSE(samePicture(t.pic.graded(), off)) << "the switch lets its section act";
        // Each switch goes off again before the next one is tried, so every section is compared
        // alone with the same picture.
        ASSERT_TRUE(t.click(s.id));
        EXPECT_FALSE(t.grade.filters.*s.flag);
        t.redraw();
        EXPECT_TRUE(samePicture(t.pic.graded(), off));
    }
}

TEST(VignetteList, AddDuplicateDeleteAndTheSevenLimit) {
    Finishing t;
    ASSERT_TRUE(t.pic.session.started);
    ASSERT_TRUE(t.pic.openPanel("VIGNETTE"));
    t.pic.ui.step();
    EXPECT_TRUE(canvasToolState().vignettePanelOpen);
    EXPECT_TRUE(t.text.shows("Vignette 1  (no effect)"));
    const auto plain = t.pic.graded();
    // The main vignette's switch.
    ASSERT_TRUE(t.click("##von"));
    EXPECT_FALSE(t.grade.vignette.on);
    ASSERT_TRUE(t.click("##von"));
    EXPECT_TRUE(t.grade.vignette.on);
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(t.click("##+ ADD VIGNETTE"));
    ASSERT_EQ(t.grade.vignettes.size(), 6u);
    // Selection 0 is the main vignette and n stands for vignettes[n - 1], which the list calls
    // "Vignette n+1". After six additions the newest is selected: 6, stored at index 5 and shown
    // as number 7.
    EXPECT_EQ(t.grade.vignetteSel, 6);
    // Each new vignette sits 0.1 further right, and after five places the row starts again, so the
    // sixth lies at 0.3 like the first.
    const float offsets[6] = {0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.3f};
    for (int i = 0; i < 6; ++i) {
        const Vignette& v = t.grade.vignettes[static_cast<size_t>(i)];
        EXPECT_FLOAT_EQ(v.cx, offsets[i]) << i;
        EXPECT_EQ(v.strength, 0.5f);
        EXPECT_EQ(v.midpoint, 0.35f);
        EXPECT_EQ(v.cy, 0.6f);
        EXPECT_EQ(v.ratioX, 0.8f);
        EXPECT_EQ(v.ratioY, 0.8f);
    }
    t.redraw();
    EXPECT_FALSE(samePicture(t.pic.graded(), plain)) << "added vignettes render";
    EXPECT_TRUE(t.text.shows("Vignette 7  (darkens)"));
    // DUPLICATE copies the selected one a little to the right (at most 1).
    t.grade.vignettes[5].cx = 0.98f;
    ASSERT_TRUE(t.click("##DUPLICATE"));
    ASSERT_EQ(t.grade.vignettes.size(), 7u);
    // The copy would pass the right edge, so it stops at 1. The original stays at index 5 and the
    // copy, added at the end, becomes the selection.
    EXPECT_EQ(t.grade.vignettes[6].cx, 1.0f);
    EXPECT_EQ(t.grade.vignetteSel, 7);
    // Seven added: both buttons are disabled.
    ASSERT_TRUE(t.click("##+ ADD VIGNETTE"));
    // The click helper reports success on a disabled button too, so the unchanged count below is
    // the real check.
    ASSERT_TRUE(t.click("##DUPLICATE"));
    EXPECT_EQ(t.grade.vignettes.size(), 7u);

    // Deleting the selected last one selects the new last one; deleting one
    // before the selection keeps the index.
    ASSERT_TRUE(t.pic.reveal("Vignette 8  (darkens)"));
    // All delete buttons carry the same label, so the row is found by counting the matches in
    // drawing order and the click goes to the middle of that item. Only items of the last frame
    // are seen, and false means there are fewer rows.
    const auto deleteButton = [&](int row) {
        // The "x" buttons of the rows, in list order (row 1 is the first added vignette).
        int seen = 0;
        for (const ui_log::Item& item : ui_log::lastFrameItems())
            if (item.window == "Controls" && item.label == "##x" && ++seen == row) {
                t.pic.ui.moveTo(ImVec2((item.x0 + item.x1) / 2, (item.y0 + item.y1) / 2));
                t.pic.ui.mouseDown();
                t.pic.ui.mouseUp();
                t.pic.ui.step(2);
                return true;
            }
        return false;
    };
    // Row 7 is the last added vignette, which is the selected one. The selection must drop to 6,
    // since 7 would point past the end of the list.
    ASSERT_TRUE(deleteButton(7));
    EXPECT_EQ(t.grade.vignettes.size(), 6u);
    EXPECT_EQ(t.grade.vignetteSel, 6);
    t.grade.vignetteSel = 4;
    // Marks the entry after the selected one: selection 4 stands for index 3. Deleting row 2,
    // index 1, moves the marked entry from index 4 to 3, and so under the unchanged selection.
    t.grade.vignettes[4].cx = 0.45f;
    ASSERT_TRUE(deleteButton(2));
    EXPECT_EQ(t.grade.vignettes.size(), 5u);
    EXPECT_EQ(t.grade.vignetteSel, 4);
    EXPECT_EQ(t.grade.vignettes[3].cx, 0.45f) << "the same index now names the next vignette";

    // A switched-off vignette keeps its switch through RESET and does not render.
    t.grade.vignetteSel = 1;
    t.grade.vignettes[0].on = false;
    ASSERT_TRUE(t.click("##RESET##vig"));
    EXPECT_FALSE(t.grade.vignettes[0].on);
    // RESET goes to the plain default strength of 0 and not to the 0.5 that a newly added vignette
    // starts with.
    EXPECT_EQ(t.grade.vignettes[0].strength, 0.0f);
    ASSERT_TRUE(t.click("##REMOVE ALL ADDED##vig"));
    EXPECT_TRUE(t.grade.vignettes.empty());
    EXPECT_EQ(t.grade.vignetteSel, 0);
    t.redraw();
    EXPECT_TRUE(samePicture(t.pic.graded(), plain));
    const Vignette off = [] {
        Vignette v;
        v.strength = 0.9f;
        v.on = false;
        return v;
    }();
    // On, but so faint that it must count as having no effect; together with the switched-off one
    // this covers both reasons for leaving a vignette out.
    const Vignette weak = [] {
        Vignette v;
        v.strength = 0.0005f;
        return v;
    }();
    t.grade.vignettes = {off, weak};
    t.redraw();
    EXPECT_TRUE(samePicture(t.pic.graded(), plain)) << "off and too weak vignettes do not render";

    // A grade read with more than seven added vignettes shows them all, allowing no more.
    t.grade.vignettes.assign(9, addedVignette(0));
    t.pic.ui.step(2);
    // Nine added ones and the main vignette make ten rows. The limit stops new additions but must
    // not shorten a list that is already longer.
    EXPECT_TRUE(t.pic.reveal("Vignette 10  (darkens)"));
    ASSERT_TRUE(t.click("##+ ADD VIGNETTE"));
    EXPECT_EQ(t.grade.vignettes.size(), 9u);
}

TEST(FinishingPanels, ScreenshotsForReview) {
    Finishing t;
    ASSERT_TRUE(t.pic.session.started);
    // Added straight to the grade, with split tones set below, so the panels are shown with
    // something in them and not only at their defaults.
    t.grade.vignettes.push_back(addedVignette(0));
    t.grade.splitTone.shadSat = 40;
    t.grade.splitTone.hiSat = 30;
    t.grade.splitTone.hiHue = 40;
    t.grade.splitTone.shadHue = 210;
    t.pic.ui.step(2);
    // Pairs of panel header and file name part: the first entry is saved as panel_hsl.png.
    const char* panels[][2] = {{"HSL", "hsl"},
                               {"SPLIT TONING", "split_toning"},
                               {"VIGNETTE", "vignette"},
                               {"FILTERS", "filters"},
                               {"NOISE ANALYSIS", "noise_analysis"},
                               {"SHARPENING", "sharpening"},
                               {"NOISE REDUCTION", "noise_reduction"},
                               {"FILM GRAIN", "film_grain"}};
    for (const auto& p : panels) {
        SCOPED_TRACE(p[0]);
        ASSERT_TRUE(t.pic.openPanel(p[0]));
        t.pic.ui.step(2);
        // The header at the top of the column, so the whole panel shows.
        for (int i = 0; i < 40; ++i) {
            // Looked up again in every round, as the header moves with the scroll. The loop ends
            // when the header is near the top, is not found, or after 40 rounds for a panel that
            // cannot scroll that far.
            const ui_log::Item* header = t.pic.ui.find("Controls", p[0]);
            if (!header || header->y0 <= t.app.workTop + 80) break;
            t.pic.ui.moveTo(ImVec2(150, 400));
            t.pic.ui.wheel(-0.5f);
            t.pic.ui.step();
        }
        t.pic.ui.step(2);
        EXPECT_TRUE(t.pic.ui.saveScreenshot(ui_test::reviewFile(std::string("panel_") + p[1] + ".png")));
    }
}
