// The rules of the light leak and lens flare panels that need no window: the
// presets, the seed step, adding and removing lights with their keyframe
// paths, and the light detection on synthetic pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "photo_ui/panels/lens_flare_panel.h"
#include "photo_ui/panels/light_leaks_panel.h"
#include "photo_ui/preview/canvas_tool_state.h"
#include "timeline/param_path.h"

namespace {

// Keyframe paths of a pretend clip, renamed by the panels through the real slot.
struct KeyedClip {
    std::set<std::string> paths;
    GradeKeyHooks hooks;
    explicit KeyedClip(std::set<std::string> start) : paths(std::move(start)) {
        hooks.renamePaths = [this](const std::function<std::string(const std::string&)>& rename) {
            std::set<std::string> next;
            for (const std::string& p : paths)
                if (std::string r = rename(p); !r.empty()) next.insert(r);
            paths = next;
        };
        *gradeKeyHooks() = &hooks;
    }
    ~KeyedClip() { *gradeKeyHooks() = nullptr; }
};

// A black analysis grid with bright squares painted in.
struct Grid {
    int w, h;
    std::vector<uint8_t> px;
    Grid(int width, int height) : w(width), h(height), px(static_cast<size_t>(width) * height * 4, 0) {
        for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    }
    void square(int x0, int y0, int side, uint8_t r, uint8_t g, uint8_t b) {
        for (int y = y0; y < y0 + side; ++y)
            for (int x = x0; x < x0 + side; ++x) {
                uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
                p[0] = r, p[1] = g, p[2] = b;
            }
    }
};

}  // namespace

TEST(LeakRules, RandomSeedStepsAreDefinedForEveryTypedSeed) {
    EXPECT_EQ(nextLeakSeed(7), 21812);
    EXPECT_EQ(nextLeakSeed(0), 12345);
    // The signed formula for seeds that do not overflow it, and a defined seed for the rest.
    for (int seed : {1, 2, 100, 1000, 65535}) {
        const long long expected = (static_cast<long long>(seed) * 1103515245LL + 12345) % 65536;
        EXPECT_EQ(nextLeakSeed(seed), expected) << seed;
    }
    for (int seed : {-1, -65536, 2147483647, -2147483647 - 1}) {
        const int next = nextLeakSeed(seed);
        EXPECT_GE(next, 0) << seed;
        EXPECT_LT(next, 65536) << seed;
    }
}

TEST(LeakRules, PresetsStartFromTheDefaultsWithTheSeedKept) {
    LightLeak leak;
    for (LeakGenerator& g : leak.gen) g.on = true;
    leak.seed = 999;
    leak.amount = 0.1f;
    applyLeakPreset(leak, 0);
    EXPECT_TRUE(leak.on);
    EXPECT_EQ(leak.seed, 999);
    EXPECT_FLOAT_EQ(leak.amount, 0.8f);
    EXPECT_TRUE(leak.gen[0].on);
    for (int i = 1; i < 4; ++i) EXPECT_FALSE(leak.gen[static_cast<size_t>(i)].on) << i;

    applyLeakPreset(leak, 6);  // "Film roll start": generator 2 keeps the values the preset does not name
    EXPECT_EQ(std::string(leakPresetName(6)), "Film roll start");
    EXPECT_TRUE(leak.gen[1].on && leak.gen[2].on && !leak.gen[3].on);
    EXPECT_FLOAT_EQ(leak.gen[1].angle, -35);
    EXPECT_FLOAT_EQ(leak.gen[1].stretch, 3);
    EXPECT_FLOAT_EQ(leak.gen[2].threshold, 0.45f);
    EXPECT_FLOAT_EQ(leak.flicker, 0.35f);

    applyLeakPreset(leak, 5);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(leak.gen[static_cast<size_t>(i)].shape, 2);
    EXPECT_FLOAT_EQ(leak.gen[2].c2[2], 1);
    applyLeakPreset(leak, 7);
    EXPECT_FLOAT_EQ(leak.blur, 0.9f);
    EXPECT_FALSE(leak.gen[1].on);
    const LightLeak before = leak;
    applyLeakPreset(leak, 8);  // no such preset
    EXPECT_FLOAT_EQ(leak.blur, before.blur);
}

TEST(FlareRules, PresetsKeepPositionLightsAndSelection) {
    LensFlare f;
    f.x = 0.1f, f.y = 0.9f, f.fromImage = true, f.glowSize = 0.3f;
    f.lights.resize(2);
    f.selectedLight = 2;
    applyFlarePreset(f, 3);  // "Star"
    EXPECT_TRUE(f.on);
    EXPECT_FLOAT_EQ(f.x, 0.1f);
    EXPECT_FLOAT_EQ(f.y, 0.9f);
    EXPECT_EQ(f.lights.size(), 2u);
    EXPECT_EQ(f.selectedLight, 2);
    EXPECT_FALSE(f.fromImage);
    EXPECT_FLOAT_EQ(f.glowSize, 0.04f);
    EXPECT_EQ(f.blades, 8);
    applyFlarePreset(f, 4);
    EXPECT_FALSE(f.source);
    EXPECT_TRUE(f.fromImage);
    EXPECT_FLOAT_EQ(f.imgStarburst, 0.6f);
    applyFlarePreset(f, 1);
    EXPECT_FLOAT_EQ(f.streakThickness, 0.004f);
    EXPECT_FLOAT_EQ(f.color[0], 0.75f);
}

TEST(FlareRules, AddingAndRemovingLightsMovesTheirKeys) {
    LensFlare f;
    f.x = 0.1f, f.y = 0.9f;
    addFlareLight(f);
    ASSERT_EQ(f.lights.size(), 1u);
    EXPECT_FLOAT_EQ(f.lights[0].x, 0.05f);  // 0.1 - 0.25, clamped
    EXPECT_FLOAT_EQ(f.lights[0].y, 0.95f);
    EXPECT_FLOAT_EQ(f.lights[0].intensity, 0.7f);
    EXPECT_EQ(f.selectedLight, 1);
    while (f.lights.size() < 7) addFlareLight(f);
    addFlareLight(f);
    EXPECT_EQ(f.lights.size(), 7u);  // eight lights in all

    f.lights.resize(4);
    f.selectedLight = 4;
    KeyedClip clip({"flare.L0.x", "flare.L1.x", "flare.L2.y", "flare.L3.intensity", "flare.x"});
    removeFlareLight(f, 1);
    EXPECT_EQ(f.lights.size(), 3u);
    EXPECT_EQ(f.selectedLight, 3);
    EXPECT_EQ(clip.paths, (std::set<std::string>{"flare.L0.x", "flare.L1.y", "flare.L2.intensity", "flare.x"}));

    resetFlare(f);
    EXPECT_TRUE(f.lights.empty());
    EXPECT_EQ(f.selectedLight, 0);
    EXPECT_EQ(clip.paths, (std::set<std::string>{"flare.x"}));
}

TEST(FlareRules, DetectionFollowsSizeTimesPeak) {
    Grid grid(320, 200);
    grid.square(20, 20, 10, 255, 255, 255);   // largest, white
    grid.square(200, 100, 4, 255, 200, 120);  // small, warm
    grid.square(100, 150, 6, 250, 250, 250);  // middle
    grid.square(300, 10, 1, 255, 255, 255);   // a lone pixel is no light
    LensFlare f;
    f.lights.resize(5);
    KeyedClip clip({"flare.L4.x", "flare.L0.y", "flare.glowSize"});
    const int n = detectLightsInPixels(f, grid.px, grid.w, grid.h, CropSettings{});
    ASSERT_EQ(n, 3);
    EXPECT_TRUE(f.on && f.source);
    EXPECT_EQ(f.selectedLight, 0);
    EXPECT_NEAR(f.x, 25.0f / 320, 1e-4);
    EXPECT_NEAR(f.y, 25.0f / 200, 1e-4);
    EXPECT_NEAR(f.intensity, 1.1f, 1e-5);
    EXPECT_NEAR(f.color[0], 1.0f, 1e-5);
    ASSERT_EQ(f.lights.size(), 2u);
    EXPECT_NEAR(f.lights[0].x, 103.0f / 320, 1e-4);  // the 6-pixel square comes second
    EXPECT_NEAR(f.lights[1].x, 202.0f / 320, 1e-4);
    // Intensity 0.9 * score / first score + 0.2; the colour keeps the spot's hue, never darker than half.
    const float v6 = 0.5f * 250 / 255 + 0.5f * 250 / 255, v10 = 1.0f;
    EXPECT_NEAR(f.lights[0].intensity, 0.9f * (6 * v6) / (10 * v10) + 0.2f, 1e-4);
    EXPECT_NEAR(f.lights[1].color[0], 1.0f, 1e-5);
    EXPECT_NEAR(f.lights[1].color[1], 200.0f / 255 * 0.5f + 0.5f, 1e-4);
    EXPECT_NEAR(f.lights[1].color[2], 120.0f / 255 * 0.5f + 0.5f, 1e-4);
    // The old extra lights' keys went with them; the main light's stay.
    EXPECT_EQ(clip.paths, (std::set<std::string>{"flare.glowSize"}));
}

TEST(FlareRules, DetectionKeepsEightAndSkipsWideAreas) {
    Grid ten(320, 200);
    for (int i = 0; i < 10; ++i) ten.square(10 + i * 30, 50, 2 + i, 255, 255, 255);
    LensFlare f;
    ASSERT_EQ(detectLightsInPixels(f, ten.px, ten.w, ten.h, CropSettings{}), 8);
    EXPECT_EQ(f.lights.size(), 7u);
    EXPECT_NEAR(f.x, (10 + 9 * 30 + 5.5f) / 320, 1e-4);  // the largest square is the main light

    // A bright area over a sixth of the grid is the sky, not a light; the block stays as it was.
    Grid sky(320, 200);
    sky.square(0, 0, 120, 255, 255, 255);
    LensFlare g;
    g.lights.resize(2);
    g.x = 0.4f;
    EXPECT_EQ(detectLightsInPixels(g, sky.px, sky.w, sky.h, CropSettings{}), 0);
    EXPECT_EQ(g.lights.size(), 2u);
    EXPECT_FLOAT_EQ(g.x, 0.4f);
    EXPECT_FALSE(g.on);
    EXPECT_EQ(lightsFoundText(0), "No light bright enough was found (try a lower THRESHOLD below)");
    EXPECT_EQ(lightsFoundText(1), "1 light found in the picture");
    EXPECT_EQ(lightsFoundText(8), "8 lights found in the picture");
}

TEST(FlareRules, DetectionRefersToTheCropAndTheGrabSize) {
    Grid grid(320, 200);
    grid.square(158, 98, 4, 255, 255, 255);  // centred on the picture
    CropSettings crop;
    crop.active = true;
    crop.x = 0.25f, crop.w = 0.5f;
    LensFlare f;
    ASSERT_EQ(detectLightsInPixels(f, grid.px, grid.w, grid.h, crop), 1);
    EXPECT_NEAR(f.x, 0.5f, 1e-4);
    EXPECT_NEAR(f.y, 0.5f, 1e-4);

    // The grab asks for 320 columns and at least 8 rows; without a grab nothing happens.
    CanvasToolState& tools = canvasToolState();
    int askedW = 0, askedH = 0;
    tools.grabPicture = [&](std::vector<uint8_t>& rgba, int32_t w, int32_t h) {
        askedW = w, askedH = h;
        rgba.assign(static_cast<size_t>(w) * h * 4, 0);
        return true;
    };
    LensFlare g;
    EXPECT_EQ(detectLights(g, 4000, 100, CropSettings{}), 0);
    EXPECT_EQ(askedW, 320);
    EXPECT_EQ(askedH, 8);
    detectLights(g, 300, 2000, CropSettings{});
    EXPECT_EQ(askedH, 2133);
    tools.grabPicture = [](std::vector<uint8_t>&, int32_t, int32_t) { return false; };
    EXPECT_EQ(detectLights(g, 320, 200, CropSettings{}), 0);
    tools.grabPicture = nullptr;
    EXPECT_EQ(detectLights(g, 320, 200, CropSettings{}), 0);
}
