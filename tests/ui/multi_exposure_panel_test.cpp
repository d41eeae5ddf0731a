// The MULTI-EXPOSURE panel on the real App: pictures added through its dialog
// become rows, the switch keeps its id, the banner, blend modes, per-row
// buttons and the transform act on the stack, and the composite follows.
#include <gtest/gtest.h>

#include <SDL.h>
#include <glad/gl.h>

#include <algorithm>
#include <cmath>

#include "stb_image_write.h"
#include "tests/ui/fake_dialog.h"
#include "tests/ui/frame_text.h"
#include "tests/ui/stack_layer_pictures.h"
#include "tests/ui/ui_driver.h"

namespace {

constexpr int kW = 16, kH = 12;

std::vector<unsigned char> layerPixels(int seed) { return ui_test::stackLayerPixels(seed, kW, kH); }

struct StackPanel {
    ui_test::FakeDialogTool dialogs;
    ui_test::AppSession session;
    App& app = session.app;
    ui_test::UiDriver ui{session.app};
    ui_test::FrameText text;
    test_support::TempFolder files;
    std::vector<std::vector<unsigned char>> layers;
    std::vector<std::string> paths;

    StackPanel() {
        app.idleWait = [](int) { SDL_Delay(1); };
        for (int i = 0; i < 2; ++i) {
            layers.push_back(layerPixels(i));
            const auto path = files.file("layer" + std::to_string(i) + ".png");
            stbi_write_png(path.c_str(), kW, kH, 4, layers.back().data(), kW * 4);
            paths.push_back(path.string());
        }
        ui.step(2);
    }
    bool click(const std::string& label) {
        if (!ui.click("Controls", label)) return false;
        ui.step(3);
        return true;
    }
    const ui_log::Item* item(const std::string& label) { return ui.find("Controls", label); }
    // The composite in the ungraded target, bottom row first.
    std::vector<unsigned char> composite() {
        app.needsRedraw = true;
        ui.step(2);
        std::vector<unsigned char> px(static_cast<size_t>(kW) * kH * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, app.ungradedFbo);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return px;
    }
    // Largest channel difference from the per-channel maximum or minimum of the layers.
    int worstAgainst(bool bright, const std::vector<unsigned char>& gpu) {
        int worst = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                for (int c = 0; c < 3; ++c) {
                    const size_t src = (static_cast<size_t>(y) * kW + x) * 4 + c;
                    const int a = layers[0][src], b = layers[1][src];
                    const int expected = bright ? std::max(a, b) : std::min(a, b);
                    const int got = gpu[(static_cast<size_t>(kH - 1 - y) * kW + x) * 4 + c];
                    worst = std::max(worst, std::abs(got - expected));
                }
        return worst;
    }
};

}  // namespace

TEST(MultiExposurePanel, AddedPicturesBecomeRowsAndTheButtonsActOnTheStack) {
    StackPanel t;
    ASSERT_TRUE(t.session.started);
    EXPECT_EQ(t.item("MULTI-EXPOSURE"), nullptr);  // an empty, switched-off stack has no panel

    t.app.stack.enabled = true;
    t.ui.step(2);
    ASSERT_TRUE(t.click("MULTI-EXPOSURE"));
    const ui_log::Item* off = t.item("##ENABLED###meon");
    ASSERT_NE(off, nullptr);
    const unsigned switchId = off->id;
    EXPECT_FALSE(t.text.shows("Editing MASTER"));  // no layers yet: no banner
    EXPECT_EQ(t.item("TRANSFORM"), nullptr);

    // "+ ADD IMAGES..." opens the multi-file dialog between frames.
    t.dialogs.answer(t.paths[0] + "\n" + t.paths[1]);
    ASSERT_TRUE(t.click("##+ ADD IMAGES...##meadd"));
    t.ui.step(3);
    ASSERT_EQ(t.app.stack.images.size(), 2u);
    EXPECT_NE(t.dialogs.log().find("--multiple"), std::string::npos);
    EXPECT_NE(t.item("##layer0##lb0"), nullptr);
    EXPECT_NE(t.item("##layer1##lb1"), nullptr);
    EXPECT_NE(t.item("##V##v1"), nullptr);
    EXPECT_NE(t.item("##X##x1"), nullptr);
    EXPECT_TRUE(t.text.shows("Editing MASTER  (applied to composite)"));

    // Blend modes: the composite follows the CPU reference.
    ASSERT_TRUE(t.click("##BRIGHT##bm2"));
    EXPECT_EQ(t.app.stack.blendMode, 2);
    EXPECT_LE(t.worstAgainst(true, t.composite()), 2);
    ASSERT_TRUE(t.click("##DARK##bm3"));
    EXPECT_EQ(t.app.stack.blendMode, 3);
    EXPECT_LE(t.worstAgainst(false, t.composite()), 2);

    // Hiding the second layer leaves the first alone in the composite.
    ASSERT_TRUE(t.click("##V##v1"));
    EXPECT_FALSE(t.app.stack.images[1].visible);
    const auto alone = t.composite();
    int worst = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(alone[(static_cast<size_t>(kH - 1 - y) * kW + x) * 4 + c] -
                                                 t.layers[0][(static_cast<size_t>(y) * kW + x) * 4 + c]));
    EXPECT_LE(worst, 2);
    ASSERT_TRUE(t.click("##V##v1"));

    // Selecting a layer: its banner and its transform rows.
    ASSERT_TRUE(t.click("##layer1##lb1"));
    EXPECT_EQ(t.app.stack.selected, 1);
    EXPECT_TRUE(t.text.shows("Editing Layer 2: layer1"));
    EXPECT_TRUE(t.text.shows("TRANSFORM"));
    ASSERT_NE(t.item("##xsc"), nullptr);
    ui_test::UiDriver& ui = t.ui;
    ui.saveScreenshot(std::filesystem::path(OXTALINE_REVIEW_DIR) / "multi_exposure_panel.png");
    ASSERT_TRUE(t.ui.drag("Controls", "##xtx", ImVec2(40, 0)));
    t.ui.step(2);
    EXPECT_GT(t.app.stack.images[1].moveX, 0.0f);
    ASSERT_TRUE(t.click("##FLIP H##fh"));
    ASSERT_TRUE(t.click("##FLIP V##fv"));
    EXPECT_TRUE(t.app.stack.images[1].flipH);
    EXPECT_TRUE(t.app.stack.images[1].flipV);
    t.app.stack.images[1].scale = 2.0f;
    t.app.stack.images[1].rotate = 30.0f;
    ASSERT_TRUE(t.click("##RESET TRANSFORM##xrst"));
    const StackImage& reset = t.app.stack.images[1];
    EXPECT_EQ(reset.moveX, 0.0f);
    EXPECT_EQ(reset.moveY, 0.0f);
    EXPECT_EQ(reset.scale, 1.0f);
    EXPECT_EQ(reset.rotate, 0.0f);
    EXPECT_FALSE(reset.flipH || reset.flipV);

    // MASTER selects the composite grade again.
    ASSERT_TRUE(t.click("##MASTER (composite grade)##mast"));
    EXPECT_EQ(t.app.stack.selected, -1);
    EXPECT_EQ(t.item("##xsc"), nullptr);

    // Switching off keeps the layers and the id; the banner goes.
    ASSERT_TRUE(t.click("##ENABLED###meon"));
    EXPECT_FALSE(t.app.stack.enabled);
    const ui_log::Item* on = t.item("##DISABLED###meon");
    ASSERT_NE(on, nullptr);
    EXPECT_EQ(on->id, switchId);
    EXPECT_EQ(t.app.stack.images.size(), 2u);
    EXPECT_FALSE(t.text.shows("Editing MASTER"));
    ASSERT_TRUE(t.click("##DISABLED###meon"));
    EXPECT_TRUE(t.app.stack.enabled);

    // X removes its row.
    ASSERT_TRUE(t.click("##X##x0"));
    ASSERT_EQ(t.app.stack.images.size(), 1u);
    EXPECT_EQ(t.app.stack.images[0].name, "layer1");
    EXPECT_EQ(t.item("##layer1##lb1"), nullptr);
    EXPECT_NE(t.item("##layer1##lb0"), nullptr);
}
