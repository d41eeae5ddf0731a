// Picture writing: every format read back with stb_image, the resampling
// rule, and failures (missing folder, full disk) that keep the old file.
#include "grade/image_write.h"

#include <gtest/gtest.h>

#include <stb_image.h>

#include "tests/grade/file_limit.h"
#include "tests/support/temp_folder.h"

using test_support::TempFolder;

namespace {

// Gives each channel its own gradient, so swapped channels or flipped rows show up in a
// comparison. At 23 x 17 no colour wraps (the largest is 16 * 13 = 208), which leaves smooth ramps
// that JPEG can keep close; wider pictures wrap from x = 29 on, where 29 * 9 = 261 becomes 5.
std::vector<uint8_t> pattern(int w, int h) {
    std::vector<uint8_t> p(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* q = &p[(size_t(y) * w + x) * 4];
            q[0] = uint8_t(x * 9);
            q[1] = uint8_t(y * 13);
            q[2] = uint8_t((x + y) * 5);
            q[3] = uint8_t(255 - x);
        }
    return p;
}

struct Loaded {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
};

Loaded load(const std::string& path) {
    Loaded l;
    int channels = 0;
    // Asking for 4 channels makes stb fill in alpha as 255 where the file has none, so the result
    // can be compared with RGBA input directly. On a failed decode rgba stays empty.
    stbi_uc* data = stbi_load(path.c_str(), &l.w, &l.h, &channels, 4);
    if (data) {
        l.rgba.assign(data, data + size_t(l.w) * l.h * 4);
        stbi_image_free(data);
    }
    return l;
}

}  // namespace

TEST(ImageWrite, EveryFormatReadsBack) {
    TempFolder folder;
    const int w = 23, h = 17;
    const auto pixels = pattern(w, h);
    struct Case {
        int format;
        const char* name;
        bool exact, keepsAlpha;
    };
    // Format 7 has no writer of its own and is expected to come out as PNG.
    for (const Case& c : {Case{0, "a.png", true, true}, Case{7, "seven.png", true, true}, Case{2, "a.bmp", true, true},
                          Case{3, "a.tga", true, true}, Case{1, "a.jpg", false, false}}) {
        const std::string path = folder.file(c.name).string();
        ImageWriteOptions options;
        options.format = c.format;
        ASSERT_TRUE(writeImageFile(path, pixels, w, h, options)) << c.name;
        const Loaded back = load(path);
        ASSERT_EQ(back.w, w) << c.name;
        ASSERT_EQ(back.h, h) << c.name;
        if (c.exact) {
            EXPECT_EQ(back.rgba, pixels) << c.name;
        } else {
            int worst = 0;
            // Alpha is left out because JPEG does not store it: it reads back as 255 while the
            // pattern goes down to 233.
            for (size_t i = 0; i < pixels.size(); ++i)
                if (i % 4 != 3) worst = std::max(worst, std::abs(int(back.rgba[i]) - int(pixels[i])));
            EXPECT_LE(worst, 40) << c.name;
        }
    }
    // The format is decided by the option, not the file name.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(test_support::readFile(folder.file("seven.png")).data()) + 1, 3), "PNG");
}

TEST(ImageWrite, RadianceStoresDisplayValuesOverTwoHundredFiftyFive) {
    TempFolder folder;
    // The second pixel is chosen for easy fractions: 51 / 255 = 0.2 and 102 / 255 = 0.4.
    const std::vector<uint8_t> white = {255, 255, 255, 255, 51, 102, 0, 255};
    const std::string path = folder.file("w.hdr").string();
    ImageWriteOptions options;
    options.format = 4;
    ASSERT_TRUE(writeImageFile(path, white, 2, 1, options));
    int w = 0, h = 0, channels = 0;
    // For a Radiance file stbi_loadf returns the stored floats with no gamma step, so these are
    // the values as written. Three floats per pixel put the second pixel at f[3].
    float* f = stbi_loadf(path.c_str(), &w, &h, &channels, 3);
    ASSERT_NE(f, nullptr);
    EXPECT_FLOAT_EQ(f[0], 1.0f);
    EXPECT_FLOAT_EQ(f[1], 1.0f);
    // Radiance pixels share one exponent between 8-bit mantissas. Near 0.4 the step is 1/512,
    // about 0.002, hence a tolerance here, while 1.0 and 0 are held exactly.
    EXPECT_NEAR(f[3], 0.2f, 0.005f);
    EXPECT_NEAR(f[4], 0.4f, 0.005f);
    EXPECT_FLOAT_EQ(f[5], 0.0f);
    stbi_image_free(f);
}

TEST(ImageWrite, ResamplesOnlyWhenBothSizesAreGiven) {
    TempFolder folder;
    const int w = 40, h = 30;
    const auto pixels = pattern(w, h);
    struct Case {
        int ow, oh, expectW, expectH;
    };
    // A width of 20 with height 0 is ignored and the picture stays 40 x 30. All cases write to the
    // same path, so replacing an existing file is covered as well.
    for (const Case& c : {Case{20, 0, 40, 30}, Case{0, 0, 40, 30}, Case{40, 30, 40, 30}, Case{20, 15, 20, 15}, Case{80, 45, 80, 45}}) {
        const std::string path = folder.file("r.png").string();
        ImageWriteOptions options;
        options.width = c.ow;
        options.height = c.oh;
        ASSERT_TRUE(writeImageFile(path, pixels, w, h, options));
        const Loaded back = load(path);
        EXPECT_EQ(back.w, c.expectW);
        EXPECT_EQ(back.h, c.expectH);
        // At an unchanged size the pixels must pass through untouched; for resampled cases only
        // the dimensions are checked here.
        if (c.expectW == w && c.expectH == h) {
            EXPECT_EQ(back.rgba, pixels);
        }
    }
}

TEST(ImageWrite, BilinearResampling) {
    // A flat colour stays exactly flat when halved.
    std::vector<uint8_t> flat(size_t(400) * 300 * 4);
    for (size_t i = 0; i < flat.size(); ++i) flat[i] = uint8_t(i % 4 == 0 ? 200 : i % 4 == 1 ? 100 : i % 4 == 2 ? 7 : 255);
    const auto half = resizeRgbaBilinear(flat, 400, 300, 200, 150);
    ASSERT_EQ(half.size(), size_t(200) * 150 * 4);
    for (size_t i = 0; i < half.size(); ++i) ASSERT_EQ(half[i], flat[i % 4]) << i;

    // Halving mixes the four source pixels around (2x + 0.5, 2y + 0.5) equally.
    const std::vector<uint8_t> quad = {0, 0, 0, 0, 100, 100, 100, 100, 200, 200, 200, 200, 60, 60, 60, 60};
    // (0 + 100 + 200 + 60) / 4 = 90. Alpha is averaged like the colours and does not weight them.
    const auto one = resizeRgbaBilinear(quad, 2, 2, 1, 1);
    EXPECT_EQ(one, (std::vector<uint8_t>{90, 90, 90, 90}));

    // Upscaling at the edges extrapolates and clamps: the first column of a
    // 2 -> 4 stretch lies 0.25 before the first source pixel.
    const std::vector<uint8_t> row = {100, 0, 0, 255, 200, 0, 0, 255};
    const auto wide = resizeRgbaBilinear(row, 2, 1, 4, 1);
    EXPECT_EQ(wide[0], 75);   // 100 - 0.25 * 100
    EXPECT_EQ(wide[4], 125);
    EXPECT_EQ(wide[8], 175);
    // This sample lies at 1.25, past the last source pixel, and holds at 200 instead of running on
    // to 225. The two edges therefore behave differently: only the left one extrapolates.
    EXPECT_EQ(wide[12], 200);
}

TEST(ImageWrite, FailuresReturnFalseAndKeepTheOldFile) {
    TempFolder folder;
    const auto pixels = pattern(64, 64);
    for (int format : {0, 1, 2, 3, 4}) {
        ImageWriteOptions options;
        options.format = format;
        // The folder "none" does not exist, so the write has to fail without creating the parents.
        EXPECT_FALSE(writeImageFile(folder.file("none").string() + "/missing/x.img", pixels, 64, 64, options)) << format;
        EXPECT_FALSE(writeImageFile(folder.file("zero.img").string(), {}, 0, 0, options)) << format;
    }
    // A disk that fills up during the write: false, the old picture stays
    // whole and no temporary file is left behind.
    const std::string path = folder.file("keep.bmp").string();
    ImageWriteOptions options;
    options.format = 2;
    // This first write must succeed, since its bytes are the reference for the failed overwrites
    // below.
    ASSERT_TRUE(writeImageFile(path, pixels, 64, 64, options));
    const auto before = test_support::readFile(path);
    for (int format : {0, 1, 2, 3, 4}) {
        options.format = format;
        // Declared inside the loop so that it is destroyed at the end of each round, before the
        // file is read back and the folder is listed.
        ScopedFileSizeLimit limit(200);
        EXPECT_FALSE(writeImageFile(path, pixels, 64, 64, options)) << format;
    }
    EXPECT_EQ(test_support::readFile(path), before);
    int files = 0;
    // A temporary file left by a failed write, or a zero.img from the empty picture above, would
    // raise this count above one.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) files += entry.is_regular_file();
    EXPECT_EQ(files, 1);
}
