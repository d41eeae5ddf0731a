// Picture export of the real App: full size, cropped, every format, with the
// status texts; a PNG export is the full-size render pixel for pixel. Also the
// road of a picture file through the loader into the graded preview.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <glad/gl.h>

#include "stb_image.h"
#include "stb_image_write.h"
#include "app/photo_render_math.h"
#include "tests/support/gl_context.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/ui_driver.h"

using ui_test::AppSession;
using ui_test::UiDriver;

namespace {

std::vector<uint8_t> testPicture(int w, int h) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = uint8_t(x * 255 / w);
            p[1] = uint8_t(y * 255 / h);
            p[2] = uint8_t(255 - x * 255 / w);
            p[3] = 255;
        }
    return px;
}

struct Loaded {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
};
Loaded load(const std::filesystem::path& path) {
    Loaded l;
    int n = 0;
    if (stbi_uc* data = stbi_load(path.c_str(), &l.w, &l.h, &n, 4)) {
        l.px.assign(data, data + size_t(l.w) * l.h * 4);
        stbi_image_free(data);
    }
    return l;
}

} // namespace

TEST(PictureExport, EveryFormatAtFullSizeAndCropped) {
    AppSession session;
    ASSERT_TRUE(session.started);
    App& app = session.app;
    UiDriver ui(app);
    test_support::TempFolder folder;

    app.exportImage((folder.path() / "none.png").string());
    EXPECT_EQ(app.statusText, "No image to export");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "none.png"));

    const int w = 240, h = 160;
    const auto px = testPicture(w, h);
    app.pipeline.uploadImage(px.data(), w, h);
    app.grade.temp = 30;
    app.grade.gamma = 1.3f;
    ui.step(2);

    std::vector<uint8_t> full;
    ASSERT_TRUE(app.renderGradeToPixels(app.grade, full, w, h));
    app.exportImage((folder.path() / "full.png").string());
    EXPECT_EQ(app.statusText, "Exported: full");
    const Loaded png = load(folder.path() / "full.png");
    ASSERT_EQ(png.w, w);
    ASSERT_EQ(png.h, h);
    EXPECT_TRUE(test_support::imagesMatch(png.px, full, w, h, 4, 0));

    const char* names[] = {"a.jpg", "a.bmp", "a.tga", "a.hdr"};
    for (int format = 1; format <= 4; ++format) {
        SCOPED_TRACE(names[format - 1]);
        app.exportFormat = format;
        app.exportImage((folder.path() / names[format - 1]).string());
        EXPECT_EQ(app.statusText, "Exported: a");
        const Loaded l = load(folder.path() / names[format - 1]);
        ASSERT_EQ(l.w, w);
        if (format == 2 || format == 3) {
            EXPECT_TRUE(test_support::imagesMatch(l.px, full, w, h, 4, 0));
        } else if (format == 1) {
            EXPECT_TRUE(test_support::imagesMatch(l.px, full, w, h, 4, 24));
        }
    }

    // A crop from the top-left, in fractions of the picture.
    app.exportFormat = 0;
    app.grade.crop.active = true;
    app.grade.crop.x = 0.25f;
    app.grade.crop.y = 0.5f;
    app.grade.crop.w = 0.5f;
    app.grade.crop.h = 0.25f;
    app.needsRedraw = true;
    ui.step(1);
    app.exportImage((folder.path() / "crop.png").string());
    const Loaded crop = load(folder.path() / "crop.png");
    ASSERT_EQ(crop.w, 120);
    ASSERT_EQ(crop.h, 40);
    std::vector<uint8_t> expected;
    for (int y = 80; y < 120; ++y)
        expected.insert(expected.end(), full.begin() + (y * w + 60) * 4, full.begin() + (y * w + 180) * 4);
    EXPECT_TRUE(test_support::imagesMatch(crop.px, expected, 120, 40, 4, 0));

    // A half-given output size is ignored; a full one resizes.
    app.grade.crop.active = false;
    app.exportWidth = 100;
    app.exportImage((folder.path() / "half.png").string());
    EXPECT_EQ(load(folder.path() / "half.png").w, w);
    app.exportHeight = 50;
    app.exportImage((folder.path() / "sized.png").string());
    EXPECT_EQ(load(folder.path() / "sized.png").h, 50);

    app.exportImage((folder.path() / "missing" / "x.png").string());
    EXPECT_EQ(app.statusText, "Export failed! No such file or directory");
}

// The export's JPEG is the encoder's own bytes for the rendered pixels, with
// and without a crop: reading back in bands, turned and cut on the way, hands
// the encoder the very picture a whole read-back, turn and cut would.
TEST(PictureExport, JpegBytesAreTheEncodersForTheRenderedPixels) {
    AppSession session;
    ASSERT_TRUE(session.started);
    App& app = session.app;
    UiDriver ui(app);
    test_support::TempFolder folder;
    // Taller than one band of the read-back, and an odd width.
    const int w = 333, h = 250;
    const auto px = testPicture(w, h);
    app.pipeline.uploadImage(px.data(), w, h);
    app.grade.temp = -20;
    app.grade.gamma = 0.8f;
    ui.step(2);
    std::vector<uint8_t> full;
    ASSERT_TRUE(app.renderGradeToPixels(app.grade, full, w, h));
    app.exportFormat = 1;
    for (const bool cropped : {false, true}) {
        SCOPED_TRACE(cropped ? "cropped" : "whole");
        app.grade.crop = {cropped, 0.1f, 0.3f, 0.7f, 0.6f};
        std::vector<uint8_t> expectedPixels = full;
        int ew = w, eh = h;
        if (cropped) {
            const CropRect r = cropRectOf(app.grade.crop, w, h);
            expectedPixels.clear();
            for (int y = r.y; y < r.y + r.height; ++y)
                expectedPixels.insert(expectedPixels.end(), full.begin() + (size_t(y) * w + r.x) * 4,
                                      full.begin() + (size_t(y) * w + r.x + r.width) * 4);
            ew = r.width;
            eh = r.height;
        }
        std::string expected;
        ASSERT_TRUE(stbi_write_jpg_to_func(
            [](void* context, void* data, int size) { static_cast<std::string*>(context)->append(static_cast<char*>(data), size); },
            &expected, ew, eh, 4, expectedPixels.data(), app.jpegQuality));
        const auto file = folder.path() / "bytes.jpg";
        app.exportImage(file.string());
        EXPECT_EQ(app.statusText, "Exported: bytes");
        std::ifstream in(file, std::ios::binary);
        const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(written.size(), expected.size());
        EXPECT_TRUE(written == expected);
    }
    // The export gave the before view's picture back; asked for again, it is
    // the source, bottom row first.
    EXPECT_EQ(app.beforeViewWidth, 1);
    ASSERT_NE(app.beforeView(), 0u);
    std::vector<uint8_t> before = testPicture(w, h);
    flipRowsInPlace(before, w, h);
    EXPECT_TRUE(test_support::imagesMatch(test_support::readFramebufferRGBA8(app.ungradedFbo, w, h), before, w, h, 4, 0));
}

// The photographer's road: the camera RAW opened through the loader (its
// embedded preview first), shown with and without the before view, exported
// as a quality-92 JPEG: the file is the encoder's bytes for the full-size
// graded render, whatever the preview targets held on the way.
TEST(PictureExport, CameraRawToJpegIsTheEncodersBytesForTheGradedPicture) {
    const std::string raw = OXTALINE_TEST_RAW;
    if (raw.empty() || !std::filesystem::exists(raw)) GTEST_SKIP() << "no camera RAW (scripts/setup.sh fetches it)";
    AppSession session;
    ASSERT_TRUE(session.started);
    App& app = session.app;
    UiDriver ui(app);
    test_support::TempFolder folder;
    app.rememberRawChoice = true;
    app.rawChoiceCopy = false;
    app.openFile(raw);
    for (int i = 0; i < 20000 && (app.loader.busy || app.sourceIsPreview); ++i) ui.step(1);
    ASSERT_FALSE(app.sourceIsPreview) << app.statusText;
    const int w = app.pipeline.sourceWidth, h = app.pipeline.sourceHeight;
    ASSERT_GT(w, 1000);
    ui.step(2);
    std::vector<uint8_t> full;
    ASSERT_TRUE(app.renderGradeToPixels(app.grade, full, w, h));
    std::string expected;
    ASSERT_TRUE(stbi_write_jpg_to_func(
        [](void* context, void* data, int size) { static_cast<std::string*>(context)->append(static_cast<char*>(data), size); },
        &expected, w, h, 4, full.data(), 92));
    app.exportFormat = 1;
    app.jpegQuality = 92;
    for (const int compareMode : {0, 1}) {
        SCOPED_TRACE(compareMode);
        app.grade.compareMode = compareMode;
        ui.step(2);
        const auto file = folder.path() / ("road" + std::to_string(compareMode) + ".jpg");
        app.exportImage(file.string());
        EXPECT_EQ(app.statusText, "Exported: road" + std::to_string(compareMode));
        std::ifstream in(file, std::ios::binary);
        const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(written.size(), expected.size());
        EXPECT_TRUE(written == expected);
    }
}

TEST(PictureExport, AfterADragTheExportIsFullSize) {
    AppSession session;
    ASSERT_TRUE(session.started);
    App& app = session.app;
    UiDriver ui(app);
    test_support::TempFolder folder;
    // Large enough that the preview shows it well below its own size.
    const int w = 2400, h = 1600;
    const auto px = testPicture(w, h);
    app.pipeline.uploadImage(px.data(), w, h);
    ui.step(2);
    ui.mouseDown();
    ui.step(1);
    app.needsRedraw = true; // an edit during the drag
    ui.step(1);
    ASSERT_TRUE(app.proxyUsed);
    app.exportImage((folder.path() / "drag.png").string());
    std::vector<uint8_t> full;
    ASSERT_TRUE(app.renderGradeToPixels(app.grade, full, w, h));
    const Loaded l = load(folder.path() / "drag.png");
    ASSERT_EQ(l.w, w);
    EXPECT_TRUE(test_support::imagesMatch(l.px, full, w, h, 4, 0));
    EXPECT_TRUE(app.needsRedraw);
    ui.mouseUp();
}

TEST(PictureExport, OpenedPictureReachesTheGradedPreview) {
    AppSession session;
    ASSERT_TRUE(session.started);
    App& app = session.app;
    UiDriver ui(app);
    test_support::TempFolder folder;
    const int w = 320, h = 200;
    const auto px = testPicture(w, h);
    const auto file = folder.path() / "ramp.png";
    ASSERT_TRUE(stbi_write_png(file.c_str(), w, h, 4, px.data(), w * 4));
    app.grade.splitTone = {220, 60, 40, 60, 0};
    app.openFile(file.string());
    for (int i = 0; i < 400 && app.pipeline.sourceWidth != w; ++i) ui.step(1);
    ASSERT_EQ(app.pipeline.sourceWidth, w);
    ui.step(2);
    EXPECT_FALSE(app.needsRedraw);
    EXPECT_EQ(app.sourcePixels, px);
    std::vector<uint8_t> graded;
    ASSERT_TRUE(app.renderGradeToPixels(app.grade, graded, w, h));
    // The graded preview target, written as PNG and read back.
    auto rows = test_support::readFramebufferRGBA8(app.gradedFbo, w, h);
    test_support::TempFolder shots;
    const auto shot = shots.file("oxtaline_graded_preview.png");
    stbi_flip_vertically_on_write(1);
    EXPECT_TRUE(stbi_write_png(shot.c_str(), w, h, 4, rows.data(), w * 4));
    stbi_flip_vertically_on_write(0);
    const Loaded saved = load(shot);
    EXPECT_TRUE(test_support::imagesMatch(saved.px, graded, w, h, 4, 0));
}
