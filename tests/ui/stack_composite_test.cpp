// The multi-exposure composite on the real App, against a CPU reference of
// each blend mode on small pictures, and the placement of a scaled layer.
#include <gtest/gtest.h>

#include <glad/gl.h>

#include <algorithm>
#include <cmath>

#include "stb_image_write.h"
#include "tests/ui/stack_layer_pictures.h"
#include "tests/ui/ui_driver.h"

using ui_test::AppSession;
using ui_test::UiDriver;

namespace {

// Writes three small ramp pictures as PNG files, loads them into the App's stack and reads the
// composite back from the target before grading. One test folds the same pixels on the CPU for
// each blend mode and compares; the other checks scaling, a failed load and the selection after
// removals. Tests write stack fields directly, and `composite` then asks for a redraw before
// reading.
constexpr int kW = 16, kH = 12;

std::vector<unsigned char> layerPixels(int seed) { return ui_test::stackLayerPixels(seed, kW, kH); }

// Rows come back bottom first, as OpenGL stores them. Leaves the pack alignment at OpenGL's
// default of 4 and the read framebuffer at 0, whatever they were before.
std::vector<unsigned char> readTarget(unsigned fbo, int w, int h) {
    std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return px;
}

class StackComposite : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.started);
        for (int i = 0; i < 3; ++i) {
            // Pixels and paths are added in step, so `layers[i]` is the content of `paths[i]`; the
            // CPU reference depends on that.
            layers.push_back(layerPixels(i));
            const auto path = files.file("layer" + std::to_string(i) + ".png");
            ASSERT_TRUE(stbi_write_png(path.c_str(), kW, kH, 4, layers.back().data(), kW * 4));
            paths.push_back(path.string());
        }
        driver.step(2);
    }
    // The ungraded preview target holds the composite, read back bottom row first.
    std::vector<unsigned char> composite() {
        // Changing a stack field directly raises no flag, so the redraw is requested here.
        app.needsRedraw = true;
        driver.step(2);
        return readTarget(app.ungradedFbo, kW, kH);
    }
    AppSession session;
    // A reference into `session`, which therefore has to be declared first.
    App& app = session.app;
    UiDriver driver{session.app};
    test_support::TempFolder files;
    std::vector<std::vector<unsigned char>> layers;
    std::vector<std::string> paths;
};

TEST_F(StackComposite, EachBlendModeMatchesTheCpuReference) {
    app.addImagesToStack(paths);
    ASSERT_EQ(app.stack.images.size(), 3u);
    EXPECT_TRUE(app.stack.enabled);
    // The target takes the picture's size at the first render, so 1 here and 16 after `composite`
    // show that the render happened.
    ASSERT_EQ(app.targetWidth, 1) << "nothing rendered yet";
    const char* names[] = {"average", "additive", "bright", "dark"};
    for (int mode = 0; mode < 4; ++mode) {
        SCOPED_TRACE(names[mode]);
        app.stack.blendMode = mode;
        const auto gpu = composite();
        ASSERT_EQ(app.targetWidth, kW);
        int worst = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                for (int c = 0; c < 3; ++c) {
                    const size_t src = (static_cast<size_t>(y) * kW + x) * 4 + c;
                    float a = layers[0][src] / 255.0f;
                    for (int l = 1; l < 3; ++l) {
                        const float n = layers[l][src] / 255.0f;
                        // A running mean: layer l moves the result by 1/(l + 1) of the difference.
                        // Red at x = 0 is 0, 70 and 140, giving 0, then 35, then 35 + 105/3 = 70.
                        // Additive gives 210 there; at x = 15 the reds 240 and 54 already pass 255
                        // and are held at 1.
                        if (mode == 0) a = a + (n - a) / static_cast<float>(l + 1);
                        else if (mode == 1) a = std::min(1.0f, a + n);
                        else if (mode == 2) a = std::max(a, n);
                        else a = std::min(a, n);
                    }
                    const int expected = static_cast<int>(std::lround(a * 255.0f));
                    // Flips the row, since the reference counts from the top: y = 1 is read from
                    // row 10.
                    const int got = gpu[(static_cast<size_t>(kH - 1 - y) * kW + x) * 4 + c];
                    worst = std::max(worst, std::abs(got - expected));
                }
        EXPECT_LE(worst, 2);  // 8-bit targets between the passes
    }
}

TEST_F(StackComposite, PlacementSelectionAndRemoval) {
    app.addImagesToStack({paths[0]});
    app.stack.images[0].scale = 0.5f;
    const auto px = composite();
    // Corners lie outside the half-size copy: opaque black.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{kW - 1, 0}, std::pair{0, kH - 1}, std::pair{kW - 1, kH - 1}}) {
        const unsigned char* p = &px[(static_cast<size_t>(y) * kW + x) * 4];
        EXPECT_LE(p[0] + p[1] + p[2], 6) << x << "," << y;
    }
    // The centre shows the picture's centre.
    const unsigned char* c = &px[(static_cast<size_t>(kH / 2) * kW + kW / 2) * 4];
    EXPECT_GT(c[0] + c[1] + c[2], 30);

    // A tiny scale falls back to 1: no black corners.
    app.stack.images[0].scale = 0.0005f;
    const auto full = composite();
    // These pixels are in the bottom row, where the full-size picture has green 220 at the left
    // and red 240 at the right; a shrunken copy would leave both black.
    EXPECT_GT(full[0] + full[1] + full[2] + full[(kW - 1) * 4], 0);

    // The missing file comes first, yet the one after it still loads: 1 + 1 = 2 images, with the
    // failure kept in the status text.
    app.addImagesToStack({files.file("missing.png").string(), paths[1]});
    EXPECT_EQ(app.stack.images.size(), 2u);
    EXPECT_EQ(app.statusText.rfind("Load failed: ", 0), 0u) << app.statusText;
    // Removing the selected last image moves the selection to the one before it; removing the only
    // image left sets it to -1.
    app.stack.selected = 1;
    app.removeStackImage(1);
    EXPECT_EQ(app.stack.selected, 0);
    app.removeStackImage(5);  // ignored
    app.removeStackImage(0);
    EXPECT_EQ(app.stack.selected, -1);
    EXPECT_TRUE(app.stack.images.empty());
}

}  // namespace
