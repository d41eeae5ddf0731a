// The ungraded and the graded preview targets hold the picture the same way
// up on every road a picture takes into the Pipeline (an opened file, the
// multi-exposure composite, a video frame); the export and source reads give
// it top row first, the scopes' read-back bottom row first; and the
// white-balance pick samples the colour under the pointer rather than the one
// mirrored across the middle.
#include <gtest/gtest.h>

#include <glad/gl.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "app/white_balance_pick.h"
#include "stb_image_write.h"
#include "tests/support/gl_context.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/ui_driver.h"

using ui_test::AppSession;
using ui_test::UiDriver;

namespace {

struct Rgb {
    int r, g, b;
};
constexpr Rgb kRed{220, 30, 30};
constexpr Rgb kBlue{30, 30, 220};

// One colour in the top half, another in the bottom half; rows top first.
std::vector<uint8_t> twoHalves(int w, int h, Rgb top, Rgb bottom) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgb c = y < h / 2 ? top : bottom;
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(c.r);
            p[1] = static_cast<uint8_t>(c.g);
            p[2] = static_cast<uint8_t>(c.b);
            p[3] = 255;
        }
    return px;
}

// The middle pixel of row `row` of a picture of width w.
Rgb pixelOfRow(const std::vector<uint8_t>& px, int w, int row) {
    const uint8_t* p = &px[(static_cast<size_t>(row) * w + w / 2) * 4];
    return {p[0], p[1], p[2]};
}

::testing::AssertionResult near(Rgb got, Rgb want) {
    const int d = std::abs(got.r - want.r) + std::abs(got.g - want.g) + std::abs(got.b - want.b);
    if (d <= 6) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << "), want ("
                                         << want.r << ", " << want.g << ", " << want.b << ")";
}

struct Session {
    AppSession session;
    App& app = session.app;
    UiDriver ui{session.app};
    test_support::TempFolder folder;

    std::string writePng(const std::string& name, const std::vector<uint8_t>& px, int w, int h) {
        const auto path = folder.file(name);
        EXPECT_TRUE(stbi_write_png(path.c_str(), w, h, 4, px.data(), w * 4));
        return path.string();
    }
    void open(const std::string& path) {
        ui.step(2);
        app.openFile(path);
        for (int i = 0; i < 400 && (app.loader.busy || app.pipeline.sourceWidth == 0); ++i) {
            ui.step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ui.step(3);
    }
};

enum class Road { kOpenedFile, kStackComposite, kVideoFrame };

}  // namespace

TEST(PictureRows, UngradedAndGradedTargetsAgreeOnEveryRoad) {
    const int w = 40, h = 30;
    const auto picture = twoHalves(w, h, kRed, kBlue);
    const struct {
        const char* name;
        Road road;
    } cases[] = {
        {"opened file", Road::kOpenedFile},
        {"multi-exposure composite", Road::kStackComposite},
        {"video frame", Road::kVideoFrame},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        ASSERT_TRUE(s.session.started);
        App& app = s.app;
        unsigned frameTex = 0, frameFbo = 0;
        switch (c.road) {
        case Road::kOpenedFile: s.open(s.writePng("halves.png", picture, w, h)); break;
        case Road::kStackComposite:
            s.ui.step(2);
            app.addImagesToStack({s.writePng("layer.png", picture, w, h)});
            s.ui.step(3);
            break;
        case Road::kVideoFrame:
            // A frame as the compositor leaves it: upright, its bottom row first.
            s.ui.step(2);
            frameTex = test_support::makeTextureRGBA8(w, h, picture, true);
            glGenFramebuffers(1, &frameFbo);
            glBindFramebuffer(GL_FRAMEBUFFER, frameFbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, frameTex, 0);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            EXPECT_EQ(app.renderGradeForVideo(frameFbo, w, h, 0, false, 0), app.gradedFbo);
            break;
        }
        ASSERT_EQ(app.targetWidth, w);
        ASSERT_EQ(app.targetHeight, h);
        ASSERT_FALSE(app.proxyUsed);

        // GL row 0 is the bottom of the picture in both targets.
        app.beforeView();  // the photo's before view is made when it is asked for
        const auto ungraded = test_support::readFramebufferRGBA8(app.ungradedFbo, w, h);
        const auto graded = test_support::readFramebufferRGBA8(app.gradedFbo, w, h);
        EXPECT_TRUE(near(pixelOfRow(ungraded, w, 0), kBlue)) << "ungraded, GL row 0";
        EXPECT_TRUE(near(pixelOfRow(ungraded, w, h - 1), kRed)) << "ungraded, GL top row";
        EXPECT_TRUE(near(pixelOfRow(graded, w, 0), kBlue)) << "graded, GL row 0";
        EXPECT_TRUE(near(pixelOfRow(graded, w, h - 1), kRed)) << "graded, GL top row";

        // The scopes' read-back comes bottom row first.
        for (int i = 0; i < 50 && !app.scopePicture; ++i) s.ui.step();
        ASSERT_TRUE(app.scopePicture);
        ASSERT_EQ(app.scopePictureWidth, w);
        EXPECT_TRUE(near(pixelOfRow(*app.scopePicture, w, 0), kBlue)) << "scope picture, first row";

        // The source and the export read the picture top row first.
        std::vector<uint8_t> source;
        app.pipeline.readSourcePixels(source, w, h);
        ASSERT_EQ(source.size(), picture.size());
        EXPECT_TRUE(near(pixelOfRow(source, w, 0), kRed)) << "source, first row";
        std::vector<uint8_t> exported;
        ASSERT_TRUE(app.renderGradeToPixels(app.grade, exported, w, h));
        EXPECT_TRUE(near(pixelOfRow(exported, w, 0), kRed)) << "export, first row";
        EXPECT_TRUE(near(pixelOfRow(exported, w, h - 1), kBlue)) << "export, last row";

        if (frameFbo) glDeleteFramebuffers(1, &frameFbo);
        if (frameTex) glDeleteTextures(1, &frameTex);
    }
}

TEST(PictureRows, WhitePickTakesTheColourUnderThePointer) {
    const int w = 320, h = 200;
    const Rgb warm{200, 170, 140}, cool{140, 170, 200};
    Session s;
    ASSERT_TRUE(s.session.started);
    App& app = s.app;
    s.open(s.writePng("tinted.png", twoHalves(w, h, warm, cool), w, h));
    ASSERT_EQ(app.pipeline.sourceWidth, w);
    const struct {
        const char* name;
        float y;  // normalised picture point, y down
        Rgb expected;
    } cases[] = {{"top half", 0.25f, warm}, {"bottom half", 0.75f, cool}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app.grade.wbPicking = true;
        s.ui.step();
        s.ui.moveTo(ImVec2(app.previewState.picX + app.previewState.picW / 2,
                           app.previewState.picY + app.previewState.picH * c.y));
        s.ui.mouseDown();
        s.ui.mouseUp();
        EXPECT_FALSE(app.grade.wbPicking);
        EXPECT_NEAR(app.previewState.pickY, c.y, 0.02f);
        const WhiteBalance want =
            whiteBalanceFromColour(c.expected.r / 255.0f, c.expected.g / 255.0f, c.expected.b / 255.0f);
        EXPECT_NEAR(app.grade.temp, want.temp, 0.01f);
        EXPECT_NEAR(app.grade.tint, want.tint, 0.01f);
        s.ui.step(2);
    }
}
