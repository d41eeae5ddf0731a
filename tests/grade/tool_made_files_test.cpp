// Pictures made by the real tools (ImageMagick's convert, libtiff's tiffcp),
// decoded by us and compared with the tool's own decoding of the same file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "grade/image_decode.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

using test_support::runChild;
using test_support::TempFolder;

namespace {

bool haveTool(const char* name) {
    return runChild({"sh", "-c", std::string("command -v ") + name}).exitCode == 0;
}

void run(const std::vector<std::string>& argv) {
    const auto result = runChild(argv);
    ASSERT_EQ(result.exitCode, 0) << argv[0] << ": " << result.err;
}

// The tool's own decoding: 16-bit RGB samples, little-endian.
std::vector<uint16_t> magickRgb16(const std::string& path) {
    const auto result = runChild({"convert", path, "-depth", "16", "-endian", "LSB", "rgb:-"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    std::vector<uint16_t> samples(result.out.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = uint16_t(uint8_t(result.out[2 * i]) | uint8_t(result.out[2 * i + 1]) << 8);
    return samples;
}

// The largest difference between our 16-bit decoding and the tool's.
int largestDifference(const Image16& ours, const std::vector<uint16_t>& theirs) {
    EXPECT_EQ(ours.pixels.size(), theirs.size());
    int worst = 0;
    for (size_t i = 0; i < ours.pixels.size() && i < theirs.size(); ++i)
        worst = std::max(worst, std::abs(int(ours.pixels[i]) - int(theirs[i])));
    return worst;
}

class ToolMadeFiles : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveTool("convert") || !haveTool("tiffcp"))
            GTEST_SKIP() << "ImageMagick or libtiff's tools are missing (scripts/setup.sh installs them)";
    }
    TempFolder dir;
    std::string file(const char* name) { return dir.file(name).string(); }
};

}  // namespace

// 16-bit PPM and PGM, with the full 16-bit maximum and with a 12-bit one,
// read as the tool reads them; the 8-bit picture matches the tool's 8-bit one.
TEST_F(ToolMadeFiles, SixteenBitPnmDecodesToTheToolsPixels) {
    struct Case {
        const char* name;
        const char* depth;
    } cases[] = {{"rgb16.ppm", "16"}, {"grey16.pgm", "16"}, {"rgb12.ppm", "12"}, {"grey8.pgm", "8"}};
    for (const Case& c : cases) {
        const std::string path = file(c.name);
        run({"convert", "-size", "61x23", "gradient:#ff2010-#1030c0", "-depth", c.depth, path});
        const Image16 ours = decodeImageFile16(path, false);
        ASSERT_TRUE(ours.ok) << c.name << ": " << ours.error;
        EXPECT_EQ(ours.width, 61);
        EXPECT_EQ(ours.height, 23);
        const std::vector<uint16_t> theirs = magickRgb16(path);
        EXPECT_LE(largestDifference(ours, theirs), std::string(c.depth) == "8" ? 0 : 1) << c.name;

        const ImageData picture = decodeImage(path, nullptr);
        ASSERT_TRUE(picture.ok) << c.name << ": " << picture.error;
        int worst = 0;
        for (size_t p = 0; p < size_t(61 * 23); ++p)
            for (size_t k = 0; k < 3; ++k)
                worst = std::max(worst, std::abs(int(picture.pixels[p * 4 + k]) - int((theirs[p * 3 + k] + 128) / 257)));
        EXPECT_LE(worst, 1) << c.name;
    }
}

// Float TIFFs as ImageMagick writes them (the floating-point predictor with
// Zip or LZW) read as the tool reads them; FillOrder 2 is refused by name.
TEST_F(ToolMadeFiles, FloatTiffWithThePredictorAndFillOrder) {
    for (const char* compression : {"zip", "lzw"}) {
        const std::string path = file((std::string("float-") + compression + ".tif").c_str());
        run({"convert", "-size", "37x19", "gradient:#ff2010-#1030c0", "-define", "quantum:format=floating-point",
             "-depth", "32", "-compress", compression, path});
        const Image16 ours = decodeImageFile16(path, false);
        ASSERT_TRUE(ours.ok) << compression << ": " << ours.error;
        EXPECT_TRUE(ours.linear);
        EXPECT_LE(largestDifference(ours, magickRgb16(path)), 1) << compression;
    }
    // A grey float picture of one sample a pixel takes the same road.
    const std::string grey = file("grey-float.tif");
    run({"convert", "-size", "37x19", "gradient:", "-colorspace", "Gray", "-define", "quantum:format=floating-point",
         "-depth", "32", "-compress", "zip", grey});
    const Image16 ours = decodeImageFile16(grey, false);
    ASSERT_TRUE(ours.ok) << ours.error;
    EXPECT_LE(largestDifference(ours, magickRgb16(grey)), 1);

    const std::string reversed = file("lsb2msb.tif");
    run({"tiffcp", "-f", "lsb2msb", file("float-zip.tif"), reversed});
    const ImageData picture = decodeImage(reversed, nullptr);
    EXPECT_FALSE(picture.ok);
    EXPECT_EQ(picture.error, "TIFF: unsupported fill order");
}
