// The LIGHT LEAKS and LENS FLARE & STREAKS panels on the real App: presets,
// seed, generator tabs, the light list, DETECT LIGHTS on a picture the test
// makes, the keyed rows calling the published hooks, the handles dragged in
// the real preview while the panels are open, and the preview following.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "photo_ui/panels/lens_flare_panel.h"
#include "photo_ui/panels/light_leaks_panel.h"
#include "photo_ui/panels/panel_widgets.h"
#include "photo_ui/preview/canvas_tool_state.h"
#include "tests/ui/frame_text.h"
#include "tests/ui/opened_picture.h"
#include "timeline/param_path.h"

using ui_test::FrameText;
using ui_test::OpenedPicture;

namespace {

constexpr int kW = 320, kH = 200;

// A dark picture with two white spots: 12 and 6 pixels square.
std::vector<uint8_t> nightPicture() {
    std::vector<uint8_t> px(static_cast<size_t>(kW) * kH * 4);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * kW + x) * 4];
            const bool big = x >= 60 && x < 72 && y >= 40 && y < 52;
            const bool small = x >= 250 && x < 256 && y >= 140 && y < 146;
            const uint8_t v = big || small ? 255 : 20;
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    return px;
}

struct Look {
    OpenedPicture pic{nightPicture(), kW, kH};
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
    float brightness(const std::vector<uint8_t>& px, float u, float v) {
        const int x = std::clamp(static_cast<int>(u * app.targetWidth), 0, app.targetWidth - 1);
        const int y = std::clamp(static_cast<int>(v * app.targetHeight), 0, app.targetHeight - 1);
        const uint8_t* p = pic.gradedAt(px, x, y);
        return (p[0] + p[1] + p[2]) / 3.0f;
    }
    ImVec2 onPicture(float u, float v) const {
        const PreviewState& view = app.previewState;
        return ImVec2(view.picX + u * view.picW, view.picY + v * view.picH);
    }
    void dragOnPicture(ImVec2 from, ImVec2 to) {
        pic.ui.moveTo(from);
        pic.ui.step();
        pic.ui.mouseDown();
        for (int i = 1; i <= 6; ++i)
            pic.ui.moveTo(ImVec2(from.x + (to.x - from.x) * i / 6, from.y + (to.y - from.y) * i / 6));
        pic.ui.mouseUp();
        pic.ui.step(2);
    }
};

// Draws one panel in a window of its own with the key hooks published, as the
// video side's clip grade does.
struct KeyedPanel {
    App& app;
    GradeKeyHooks hooks;
    std::vector<std::string> paths;
    float scroll = 0;
    KeyedPanel(App& a, std::function<void()> panel) : app(a) {
        hooks.keyState = [](const std::string&) { return 0; };
        hooks.toggleKey = [](const std::string&, float) {};
        hooks.valueChanged = [this](const std::string& path, float) { paths.push_back(path); };
        app.extraInterface = [this, panel] {
            *gradeKeyHooks() = &hooks;
            ImGui::SetNextWindowPos(ImVec2(500, 40));
            ImGui::SetNextWindowSize(ImVec2(340, 820));
            ImGui::SetNextWindowScroll(ImVec2(0, scroll));
            ImGui::Begin("Keyed", nullptr, ImGuiWindowFlags_NoDecoration);
            panel();
            ImGui::End();
            *gradeKeyHooks() = nullptr;
        };
    }
    ~KeyedPanel() { app.extraInterface = nullptr; }
    // Scrolls the window until the item shows, then clicks it.
    bool click(ui_test::UiDriver& ui, const char* label, int button = 0) {
        for (int i = 0; i < 20; ++i) {
            const ui_log::Item* item = ui.find("Keyed", label);
            if (item && item->y0 >= 60 && item->y1 <= 840) {
                const bool clicked = ui.click("Keyed", label, button);
                ui.step();
                return clicked;
            }
            scroll = std::max(0.0f, scroll + (item ? item->y0 - 400 : 300));
            ui.step(2);
        }
        return false;
    }
};

}  // namespace

TEST(LightLeaksPanel, PresetsSeedTabsAndReset) {
    Look t;
    ASSERT_TRUE(t.pic.session.started);
    ASSERT_TRUE(t.pic.openPanel("LIGHT LEAKS"));
    t.pic.ui.step(2);
    EXPECT_TRUE(canvasToolState().leaksPanelOpen);
    const auto plain = t.pic.graded();

    LightLeak& leak = t.grade.effects.leak;
    leak.gen[2].on = true;
    leak.seed = 7;
    ASSERT_TRUE(t.pic.pick("##leakpre", "Golden corner"));
    EXPECT_TRUE(leak.on);
    EXPECT_FALSE(leak.gen[2].on);
    EXPECT_FLOAT_EQ(leak.gen[0].x, 0);
    EXPECT_FLOAT_EQ(leak.gen[0].y, 0);
    EXPECT_EQ(leak.seed, 7);
    t.redraw();
    // The leak glows from its corner and leaves the far corner alone.
    const auto lit = t.pic.graded();
    EXPECT_GT(t.brightness(lit, 0.03f, 0.03f), t.brightness(plain, 0.03f, 0.03f) + 20);
    EXPECT_NEAR(t.brightness(lit, 0.97f, 0.97f), t.brightness(plain, 0.97f, 0.97f), 6);

    ASSERT_TRUE(t.click("RANDOM##lr"));
    EXPECT_EQ(leak.seed, 21812);

    // Tabs show "*" for generators that are on; a click shows that generator.
    EXPECT_NE(t.pic.item("* 1##lg0"), nullptr);
    ASSERT_NE(t.pic.item("  2##lg1"), nullptr) << t.pic.ui.listItems();
    ASSERT_TRUE(t.click("  2##lg1"));
    EXPECT_EQ(t.app.gradePanels.leakTab, 1);
    ASSERT_TRUE(t.click("Generator on"));
    EXPECT_TRUE(leak.gen[1].on);
    EXPECT_NE(t.pic.item("* 2##lg1"), nullptr);
    t.app.gradePanels.leakTab = 5;  // set elsewhere: generator 4 shows
    t.pic.ui.step(2);
    ASSERT_TRUE(t.click("Generator on"));
    EXPECT_TRUE(leak.gen[3].on);
    EXPECT_EQ(t.app.gradePanels.leakTab, 5);

    // The numbered square of generator 1, dragged in the real preview with the panel open.
    leak.gen[0].x = 0.5f, leak.gen[0].y = 0.5f;
    leak.gen[1].on = leak.gen[3].on = false;
    t.redraw();
    t.dragOnPicture(t.onPicture(0.5f, 0.5f), t.onPicture(0.7f, 0.4f));
    EXPECT_NEAR(leak.gen[0].x, 0.7f, 0.02f);
    EXPECT_NEAR(leak.gen[0].y, 0.4f, 0.02f);
    EXPECT_TRUE(t.pic.ui.saveScreenshot(ui_test::reviewFile("light_leaks_panel.png")));

    // The ramp's colour editors and the mid colour's place on it.
    EXPECT_TRUE(t.text.shows("dark") && t.text.shows("mid") && t.text.shows("hot"));
    ASSERT_TRUE(t.pic.pick("Blend##leak", "Soft light"));
    EXPECT_EQ(leak.blend, 3);

    ASSERT_TRUE(t.click("##RESET##leaks"));
    EXPECT_FALSE(leak.on);
    EXPECT_FLOAT_EQ(leak.gen[0].x, 0);
    EXPECT_EQ(leak.seed, 7);
}

TEST(LightLeaksPanel, KeyedRowsUseLeakPaths) {
    Look t;
    ASSERT_TRUE(t.pic.session.started);
    t.app.gradePanels.leakTab = 2;
    KeyedPanel keyed(t.app, [&] { drawLightLeaksPanel(t.app.gradePanels, t.grade); });
    t.pic.ui.step(2);
    ASSERT_TRUE(t.pic.ui.click("Keyed", "LIGHT LEAKS"));
    t.pic.ui.step(2);
    for (const char* id : {"##lamt", "##lexp", "##lbl", "##gx", "##gso", "##gop"}) {
        ASSERT_TRUE(keyed.click(t.pic.ui, id, 1)) << id;
    }
    EXPECT_EQ(keyed.paths, (std::vector<std::string>{"leak.amount", "leak.exposure", "leak.blur", "leak.g2.x",
                                                     "leak.g2.softness", "leak.g2.opacity"}));
    EXPECT_FLOAT_EQ(t.grade.effects.leak.blur, 0.4f);  // its right-click value
    EXPECT_FLOAT_EQ(t.grade.effects.leak.gen[2].x, 0);
    // MID COLOUR POSITION moves the generator's mid colour along its ramp.
    ASSERT_TRUE(keyed.click(t.pic.ui, "##gmid", 1));  // brings it into view; plain rows have no reset
    ASSERT_TRUE(t.pic.ui.drag("Keyed", "##gmid", ImVec2(40, 0), 4));
    t.pic.ui.step();
    EXPECT_GT(t.grade.effects.leak.gen[2].mid, 0.5f);
    EXPECT_TRUE(t.text.shows(formatPercent(t.grade.effects.leak.gen[2].mid)));
}

// Every slider of the block and of the shown generator moves its own field and
// leaves every other number of the leak as it was.
TEST(LightLeaksPanel, EachRowEditsItsOwnFieldOnly) {
    Look t;
    ASSERT_TRUE(t.pic.session.started);
    ASSERT_TRUE(t.pic.openPanel("LIGHT LEAKS"));
    t.app.gradePanels.leakTab = 1;
    struct Row {
        const char* id;
        float LightLeak::*block;    // a number of the block, or
        float LeakGenerator::*gen;  // one of the shown generator
        float value(const LightLeak& l) const { return block ? l.*block : l.gen[1].*gen; }
    };
    const Row rows[] = {
        {"##lamt", &LightLeak::amount},  {"##lexp", &LightLeak::exposure},
        {"##lev", &LightLeak::evolve},   {"##lsp", &LightLeak::speed},
        {"##lfl", &LightLeak::flicker},  {"##lfs", &LightLeak::flickerSpeed},
        {"##lbl", &LightLeak::blur},     {"##lps", &LightLeak::protectShadows},
        {"##gx", nullptr, &LeakGenerator::x},          {"##gy", nullptr, &LeakGenerator::y},
        {"##ga", nullptr, &LeakGenerator::angle},      {"##gs", nullptr, &LeakGenerator::size},
        {"##gst", nullptr, &LeakGenerator::stretch},   {"##gso", nullptr, &LeakGenerator::softness},
        {"##gth", nullptr, &LeakGenerator::threshold}, {"##gfr", nullptr, &LeakGenerator::freq},
        {"##gde", nullptr, &LeakGenerator::detail},    {"##gop", nullptr, &LeakGenerator::opacity},
        {"##gmid", nullptr, &LeakGenerator::mid},
    };
    LightLeak& leak = t.grade.effects.leak;
    for (const Row& row : rows) {
        leak = LightLeak{};
        t.pic.ui.step(2);
        const LightLeak before = leak;
        ASSERT_TRUE(t.pic.dragSlider(row.id, 30)) << row.id;
        t.pic.ui.step();
        EXPECT_NE(row.value(leak), row.value(before)) << row.id << " did not move its field";
        for (const Row& other : rows)
            if (&other != &row)
                EXPECT_EQ(other.value(leak), other.value(before)) << row.id << " changed the field of " << other.id;
    }
}

TEST(LensFlarePanel, LightsDetectionAndReset) {
    Look t;
    ASSERT_TRUE(t.pic.session.started);
    ASSERT_TRUE(t.pic.openPanel("LENS FLARE & STREAKS"));
    t.pic.ui.step(2);
    EXPECT_TRUE(canvasToolState().flarePanelOpen);
    LensFlare& flare = t.grade.effects.flare;

    ASSERT_TRUE(t.click("+ ADD LIGHT"));
    ASSERT_EQ(flare.lights.size(), 1u);
    EXPECT_EQ(flare.selectedLight, 1);
    EXPECT_TRUE(t.text.shows("Light 2  (0.70)"));
    EXPECT_TRUE(t.text.shows("LIGHT 2"));
    ASSERT_TRUE(t.click("x"));
    EXPECT_TRUE(flare.lights.empty());
    EXPECT_EQ(flare.selectedLight, 0);

    const auto plain = t.pic.graded();
    ASSERT_TRUE(t.click("##DETECT LIGHTS"));
    EXPECT_TRUE(t.text.shows("2 lights found in the picture")) << t.text.text();
    EXPECT_TRUE(flare.on);
    ASSERT_EQ(flare.lights.size(), 1u);
    EXPECT_NEAR(flare.x, 66.0f / kW, 0.01f);
    EXPECT_NEAR(flare.y, 46.0f / kH, 0.01f);
    EXPECT_NEAR(flare.lights[0].x, 253.0f / kW, 0.01f);
    t.redraw();
    // The main light's glow brightens the dark picture around it.
    const auto lit = t.pic.graded();
    EXPECT_GT(t.brightness(lit, flare.x + 0.05f, flare.y), t.brightness(plain, flare.x + 0.05f, flare.y) + 10);

    // A preset keeps the lights and the position; Blend picks its mode.
    const float x = flare.x;
    flare.fromImage = true;
    ASSERT_TRUE(t.pic.pick("##flarepre", "Star"));
    EXPECT_FLOAT_EQ(flare.x, x);
    EXPECT_EQ(flare.lights.size(), 1u);
    EXPECT_FALSE(flare.fromImage);
    EXPECT_EQ(flare.blades, 8);
    ASSERT_TRUE(t.pic.pick("Blend##flare", "Add"));
    EXPECT_EQ(flare.blend, 1);

    // The main light's crosshair, dragged in the real preview with the panel open.
    t.dragOnPicture(t.onPicture(flare.x, flare.y), t.onPicture(0.4f, 0.6f));
    EXPECT_NEAR(flare.x, 0.4f, 0.02f);
    EXPECT_NEAR(flare.y, 0.6f, 0.02f);
    EXPECT_TRUE(t.pic.ui.saveScreenshot(ui_test::reviewFile("lens_flare_panel.png")));

    // Through the film: with film emulation on, the flare goes before or after it.
    t.grade.film.enabled = true;
    t.grade.film.tone.exposure = 2.0f;
    flare.beforeFilm = true;
    t.redraw();
    for (int i = 0; i < 200 && t.app.filmLookBaker.isBusy(); ++i) t.pic.ui.step();
    t.redraw();
    const auto throughFilm = t.pic.graded();
    flare.beforeFilm = false;
    t.redraw();
    const auto overFilm = t.pic.graded();
    EXPECT_GT(std::abs(t.brightness(throughFilm, 0.45f, 0.6f) - t.brightness(overFilm, 0.45f, 0.6f)), 1.0f);
    t.grade.film.enabled = false;

    // A picture with no light leaves the block as it was.
    flare.imgThreshold = 0.99f;
    t.grade.white = 2000;
    t.redraw();
    ASSERT_TRUE(t.click("##DETECT LIGHTS"));
    EXPECT_EQ(t.app.gradePanels.flareStatus, "No light bright enough was found (try a lower THRESHOLD below)");
    EXPECT_EQ(flare.lights.size(), 1u);

    ASSERT_TRUE(t.click("##RESET##flare"));
    EXPECT_FALSE(flare.on);
    EXPECT_TRUE(flare.lights.empty());
    EXPECT_FLOAT_EQ(flare.x, 0.72f);
}

TEST(LensFlarePanel, KeyedRowsWholeNumbersAndPresets) {
    Look t;
    ASSERT_TRUE(t.pic.session.started);
    LensFlare& flare = t.grade.effects.flare;
    flare.lights.resize(2);
    flare.selectedLight = 2;
    flare.fromImage = true;
    KeyedPanel keyed(t.app, [&] { drawLensFlarePanel(t.app.gradePanels, t.grade, kW, kH); });
    t.pic.ui.step(2);
    ASSERT_TRUE(t.pic.ui.click("Keyed", "LENS FLARE & STREAKS"));
    t.pic.ui.step(2);
    for (const char* id : {"##fx", "##fi", "##fls", "##fg", "##frr", "##fst", "##fit"}) {
        ASSERT_TRUE(keyed.click(t.pic.ui, id, 1)) << id;
    }
    EXPECT_EQ(keyed.paths, (std::vector<std::string>{"flare.L1.x", "flare.L1.intensity", "flare.L1.size",
                                                     "flare.glowSize", "flare.rayRot", "flare.streak",
                                                     "flare.imgThreshold"}));
    EXPECT_FLOAT_EQ(flare.lights[1].x, 0.72f);
    // The main light's rows key under "flare.".
    flare.selectedLight = 0;
    keyed.paths.clear();
    t.pic.ui.step(2);
    ASSERT_TRUE(keyed.click(t.pic.ui, "##fy", 1));
    EXPECT_EQ(keyed.paths, (std::vector<std::string>{"flare.y"}));

    // BLADES and COUNT store whole numbers.
    ASSERT_TRUE(keyed.click(t.pic.ui, "##fb", 1));  // brings it into view; plain rows have no reset
    ASSERT_TRUE(t.pic.ui.drag("Keyed", "##fb", ImVec2(37, 0), 5));
    t.pic.ui.step();
    EXPECT_GT(flare.blades, 6);
    ASSERT_TRUE(keyed.click(t.pic.ui, "##fgc", 1));
    ASSERT_TRUE(t.pic.ui.drag("Keyed", "##fgc", ImVec2(-53, 0), 5));
    t.pic.ui.step();
    EXPECT_LT(flare.ghostCount, 6);
    EXPECT_TRUE(t.text.shows(std::to_string(flare.blades)));

    // Without lights, the highlight rows carry the streak colour themselves.
    flare.source = false;
    keyed.scroll = 0;
    t.pic.ui.step(2);
    keyed.click(t.pic.ui, "##fib");
    EXPECT_TRUE(t.text.shows("Streak colour"));
    EXPECT_EQ(t.pic.ui.find("Keyed", "##fx"), nullptr);
}
