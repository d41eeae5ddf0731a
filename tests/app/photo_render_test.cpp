// The photo render of the real App: a picture in the Pipeline is graded into
// the preview target, captured once, read back for the scopes, rendered at a
// reduced size while the mouse is down, and graded for the video side.
#include <gtest/gtest.h>

#include <glad/gl.h>

#include "app/photo_render_math.h"
#include "app/render_target.h"
#include "tests/support/gl_context.h"
#include "tests/ui/ui_driver.h"

using ui_test::AppSession;
using ui_test::UiDriver;

namespace {

std::vector<uint8_t> picture(int w, int h) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = uint8_t(x * 255 / w);
            p[1] = uint8_t(y * 255 / h);
            p[2] = uint8_t((x + y) % 256);
            p[3] = 255;
        }
    return px;
}

// The graded target, rows top first.
std::vector<uint8_t> gradedPicture(App& app) {
    auto px = test_support::readFramebufferRGBA8(app.gradedFbo, app.targetWidth, app.targetHeight);
    std::vector<uint8_t> out(px.size());
    const size_t row = static_cast<size_t>(app.targetWidth) * 4;
    for (int y = 0; y < app.targetHeight; ++y)
        std::copy_n(&px[y * row], row, &out[(app.targetHeight - 1 - y) * row]);
    return out;
}

} // namespace

TEST(PhotoRender, PictureIsGradedCapturedAndReadBack) {
    AppSession session;
    ASSERT_TRUE(session.started);
    App& app = session.app;
    UiDriver ui(app);
    ui.step(3);
    EXPECT_TRUE(app.needsRedraw); // no picture yet: nothing rendered
    const int w = 300, h = 200;
    const auto px = picture(w, h);
    app.pipeline.uploadImage(px.data(), w, h);
    app.grade.black = 40;
    ui.step(2); // render and capture, then the noise analysis of the capture
    EXPECT_FALSE(app.needsRedraw);
    EXPECT_EQ(app.targetWidth, w);
    EXPECT_TRUE(app.sourceCaptured);
    EXPECT_EQ(app.sourcePixels, px);
    EXPECT_TRUE(app.grade.noiseMeasured);

    std::vector<uint8_t> expected;
    ASSERT_TRUE(app.renderGradeToPixels(app.grade, expected, w, h));
    EXPECT_TRUE(test_support::imagesMatch(gradedPicture(app), expected, w, h, 4, 0));
    EXPECT_NE(expected, px);

    for (int i = 0; i < 50 && !app.scopePicture; ++i) ui.step(1);
    ASSERT_TRUE(app.scopePicture);
    EXPECT_EQ(app.scopePictureWidth, w);
    EXPECT_EQ(app.scopePicture->size(), size_t(w) * h * 4);
}

TEST(PhotoRender, ReducedWhileDraggingThenFullSize) {
    AppSession session;
    ASSERT_TRUE(session.started);
    App& app = session.app;
    UiDriver ui(app);
    // Large enough that the preview shows it well below its own size.
    const int w = 2400, h = 1600;
    const auto px = picture(w, h);
    app.pipeline.uploadImage(px.data(), w, h);
    ui.step(2);
    ASSERT_GT(app.previewShownWidth, 8.0f);  // written by the preview window
    const RenderSize reduced = proxyRenderSize(w, h, true, 1.0f, app.previewShownWidth, 1.0f);
    ASSERT_LT(reduced.width, w);
    ui.mouseDown();
    ui.step(1);
    app.needsRedraw = true; // an edit during the drag
    ui.step(1);
    EXPECT_TRUE(app.proxyUsed);
    EXPECT_EQ(app.proxyWidth, reduced.width);
    EXPECT_EQ(app.proxyHeight, reduced.height);
    ui.mouseUp();
    ui.step(2);
    EXPECT_FALSE(app.proxyUsed);
    EXPECT_FALSE(app.needsRedraw);
}

TEST(PhotoRender, GradeForVideoRendersIntoTheGivenTarget) {
    AppSession session;
    ASSERT_TRUE(session.started);
    App& app = session.app;
    UiDriver ui(app);
    ui.step(1);
    const int w = 64, h = 32;
    const auto px = picture(w, h);
    // The frame as the compositor leaves it: upright, its bottom row first.
    const unsigned frameTex = test_support::makeTextureRGBA8(w, h, px, true);
    unsigned frameFbo = 0;
    glGenFramebuffers(1, &frameFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, frameFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, frameTex, 0);
    test_support::Target target = test_support::makeTarget(w, h);
    app.grade.globalMask.active = true; // the video side never sees the photo's mask
    EXPECT_EQ(app.renderGradeForVideo(frameFbo, w, h, 12, true, target.framebuffer), target.framebuffer);
    EXPECT_TRUE(app.grade.globalMask.active);
    EXPECT_EQ(app.pipeline.timeSeconds, 12.0 / 25.0);
    // A neutral grade gives the frame back the same way up.
    const auto frame = test_support::readFramebufferRGBA8(frameFbo, w, h);
    EXPECT_TRUE(test_support::imagesMatch(test_support::readFramebufferRGBA8(target.framebuffer, w, h), frame, w, h,
                                          4, 1));
    EXPECT_EQ(app.renderGradeForVideo(frameFbo, w, h, 0, false, 0), app.gradedFbo);
    EXPECT_EQ(app.targetWidth, w);
    EXPECT_EQ(test_support::readFramebufferRGBA8(app.ungradedFbo, w, h), frame);
    test_support::deleteTarget(target);
    glDeleteFramebuffers(1, &frameFbo);
    glDeleteTextures(1, &frameTex);
}

TEST(PhotoRender, ComputedGradeWideMaskAndItsOverlay) {
    AppSession session;
    ASSERT_TRUE(session.started);
    App& app = session.app;
    UiDriver ui(app);
    const int w = 200, h = 100;
    const auto px = picture(w, h);
    app.pipeline.uploadImage(px.data(), w, h);
    GlobalMask& m = app.grade.globalMask;
    m.active = true;
    m.kind = 4; // left to right
    m.gradientStart = {0.0f, 0.5f};
    m.gradientEnd = {1.0f, 0.5f};
    m.maskView = true;
    app.grade.black = 80;
    ui.step(1);
    ASSERT_EQ(app.globalMaskKey.size(), 64u);
    EXPECT_EQ(app.pipeline.maskRasterWidth, w);
    const auto graded = gradedPicture(app);
    const auto at = [&](const std::vector<uint8_t>& p, int x, int y) { return p[(size_t(y) * w + x) * 4 + 1]; };
    EXPECT_NEAR(at(graded, 10, 50), at(px, 10, 50), 1);      // outside the mask: ungraded
    EXPECT_LT(at(graded, 190, 50), at(px, 190, 50) - 20);    // inside: the black level bites
    EXPECT_NE(app.maskOverlayTex, 0u);
    EXPECT_FALSE(app.maskOverlayDirty);
    // Unchanged inputs keep the mask; a new gradient end builds it again.
    const auto key = app.globalMaskKey;
    app.needsRedraw = true;
    ui.step(1);
    EXPECT_EQ(app.globalMaskKey, key);
    m.gradientEnd = {0.5f, 0.5f};
    app.needsRedraw = true;
    ui.step(1);
    EXPECT_NE(app.globalMaskKey, key);
}

// A grab taller (or wider) than the context's largest texture is refused with
// the output untouched: the caller's own failure path then applies.
TEST(PhotoRender, GrabAboveLargestTextureIsRefused) {
    AppSession session;
    ASSERT_TRUE(session.started);
    App& app = session.app;
    UiDriver ui(app);
    const auto px = picture(40, 20);
    app.pipeline.uploadImage(px.data(), 40, 20);
    ui.step(2);
    int largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    ASSERT_GT(largest, 0);
    const std::vector<uint8_t> before(7, 9);
    for (auto [w, h] : {std::pair{384, largest + 1}, std::pair{largest + 1, 4}}) {
        std::vector<uint8_t> out = before;
        EXPECT_FALSE(app.renderGradeToPixels(app.grade, out, w, h)) << w << " x " << h;
        EXPECT_EQ(out, before);
    }
    std::vector<uint8_t> out;
    EXPECT_TRUE(app.renderGradeToPixels(app.grade, out, 384, 192));
    EXPECT_EQ(out.size(), size_t(384) * 192 * 4);
}

// The before view (the ungraded target) holds a picture only once something
// shows or reads it: a render in the single view leaves its storage at 1 x 1,
// and a compare mode picked by a click shows the source in that very frame,
// since the texture keeps its name and is filled before the frame is shown.
TEST(PhotoRender, BeforeViewIsMadeWhenItIsShown) {
    AppSession session;
    ASSERT_TRUE(session.started);
    App& app = session.app;
    UiDriver ui(app);
    const int w = 300, h = 200;
    const auto px = picture(w, h);
    std::vector<uint8_t> bottomFirst = px;
    flipRowsInPlace(bottomFirst, w, h);
    app.pipeline.uploadImage(px.data(), w, h);
    app.grade.black = 40;
    ui.step(2);
    ASSERT_TRUE(app.sourceCaptured);
    EXPECT_EQ(app.beforeViewWidth, 1);
    EXPECT_EQ(app.beforeViewHeight, 1);
    const unsigned name = app.ungradedTex;

    struct Case {
        const char* button;
        int compareMode;
    };
    for (const Case& c : {Case{"##SIDE BY SIDE", 1}, Case{"##SPLIT LINE", 2}}) {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(ui.click("Preview", "##SINGLE"));
        // A new picture of another size: the old before view goes.
        const int pw = w + c.compareMode * 10;
        const auto other = picture(pw, h);
        std::vector<uint8_t> otherBottomFirst = other;
        flipRowsInPlace(otherBottomFirst, pw, h);
        app.pipeline.uploadImage(other.data(), pw, h);
        app.sourceCaptured = false;
        app.needsRedraw = true;
        ui.step(2);
        EXPECT_EQ(app.beforeViewWidth, 1);
        ASSERT_TRUE(ui.click("Preview", c.button));
        EXPECT_EQ(app.grade.compareMode, c.compareMode);
        EXPECT_EQ(app.ungradedTex, name);
        EXPECT_EQ(app.beforeViewWidth, pw);
        EXPECT_EQ(test_support::readFramebufferRGBA8(app.ungradedFbo, pw, h), otherBottomFirst);
    }
    ASSERT_TRUE(ui.click("Preview", "##SINGLE"));
    // Back to the first picture, read by the colour pick without being shown:
    // the pick sees the ungraded source around its point (5 x 5 pixels here).
    app.pipeline.uploadImage(px.data(), w, h);
    app.sourceCaptured = false;
    app.needsRedraw = true;
    ui.step(2);
    EXPECT_EQ(app.beforeViewWidth, 1);
    float rgb[3] = {0, 0, 0};
    ASSERT_TRUE(app.pickColour(0.25f, 0.75f, false, rgb));
    const int cx = w / 4, cy = h / 4;  // (1 - v) x h, counted from the bottom row
    for (int c = 0; c < 3; ++c) {
        double sum = 0;
        for (int y = cy - 2; y <= cy + 2; ++y)
            for (int x = cx - 2; x <= cx + 2; ++x) sum += bottomFirst[(static_cast<size_t>(y) * w + x) * 4 + c];
        EXPECT_NEAR(rgb[c], sum / (25 * 255.0), 1e-4) << "channel " << c;
    }
    EXPECT_EQ(app.beforeView(), name);
    EXPECT_EQ(test_support::readFramebufferRGBA8(app.ungradedFbo, w, h), bottomFirst);
}
