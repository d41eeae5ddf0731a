// Picture files checked before the decoding library sees them: the hostile
// reproducers are refused quickly with their message, and real pictures of
// every kind still decode.
#include "grade/picture_check.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <numeric>

#include "grade/depth_map.h"
#include "grade/image_decode.h"
#include "grade/image_write.h"
#include "grade/tiff_reader.h"
#include "tests/support/temp_folder.h"

using test_support::readFile;
using test_support::TempFolder;

namespace {

const std::filesystem::path kHostile = std::filesystem::path(OXTALINE_TEST_FIXTURES) / "hostile";

std::string checkError(const std::vector<uint8_t>& bytes) {
    std::string error;
    return checkPictureBytes(bytes.data(), bytes.size(), error) ? std::string() : error;
}

std::vector<uint8_t> written(const TempFolder& dir, int format, int width, int height) {
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t(i * 7 % 251);
    ImageWriteOptions options;
    options.format = format;
    const auto path = dir.file("p" + std::to_string(format));
    EXPECT_TRUE(writeImageFile(path.string(), rgba, width, height, options));
    return readFile(path);
}

}  // namespace

TEST(PictureCheck, HostileFilesAreRefusedQuicklyWithTheirMessage) {
    struct Case {
        const char* file;
        const char* message;
    } cases[] = {
        {"decode_stb/hdr-231-bytes-endless-loop.hdr", "Damaged HDR file"},
        {"decode_stb/hdr-216-bytes-98-megapixels.hdr", "Damaged HDR file"},
        {"decode_stb/tga-19-bytes-437-megapixels.tga", "Picture too large"},
        {"decode_stb/png-2gib-allocation.png", "Damaged PNG file"},
        {"decode_stb/png-null-pointer-offset.png", "Damaged PNG file"},
        {"decode_stb/pnm-header-int-overflow.pnm", "Damaged PNM file"},
        {"decode_stb/tga-17-bytes-header-cut-short.tga", "Damaged TGA file"},
        {"decode_stb/jpeg-dht-257-codes-10-bytes.jpg", "Damaged JPEG file"},
        {"decode_stb/jpeg-dht-length-beyond-data-23-bytes.jpg", "Damaged JPEG file"},
        {"decode_stb/jpeg-fill-byte-before-soi-dht-257-codes-11-bytes.jpg", "Damaged JPEG file"},
    };
    for (const Case& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        const std::string path = (kHostile / c.file).string();
        const ImageData image = decodeImage(path, nullptr);
        EXPECT_FALSE(image.ok) << c.file;
        EXPECT_EQ(image.error, c.message) << c.file;
        EXPECT_FALSE(decodeImageFile16(path, false).ok) << c.file;
        const std::vector<uint8_t> bytes = readFile(path);
        DepthMap map;
        EXPECT_FALSE(decodeDepthPicture(bytes.data(), bytes.size(), map)) << c.file;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << c.file;
    }
    const ImageData tiff = decodeImage((kHostile / "tiff_reader/lzw-410-bytes-2gib-buffers.tif").string(), nullptr);
    EXPECT_EQ(tiff.error, "TIFF: Picture too large");
}

TEST(PictureCheck, RealPicturesOfEveryKindPass) {
    TempFolder dir;
    for (int format : {0, 1, 2, 3, 4}) {
        const std::vector<uint8_t> bytes = written(dir, format, 300, 40);
        EXPECT_EQ(checkError(bytes), "") << "format " << format;
        const ImageData image = decodePictureBytes(bytes, nullptr);
        EXPECT_TRUE(image.ok) << "format " << format << ": " << image.error;
        EXPECT_EQ(image.width, 300);
    }
    // Fill bytes before a JPEG's start marker: the library still reads it.
    std::vector<uint8_t> filled = written(dir, 1, 300, 40);
    filled.insert(filled.begin(), 3, 0xff);
    EXPECT_EQ(checkError(filled), "");
    EXPECT_TRUE(decodePictureBytes(filled, nullptr).ok);
    // Radiance files of under 8 pixels a row are flat, not run-length coded.
    EXPECT_EQ(checkError(written(dir, 4, 5, 3)), "");
}

TEST(PictureCheck, CutOrInflatedPicturesAreRefused) {
    TempFolder dir;
    // An HDR file cut anywhere inside its runs.
    const std::vector<uint8_t> hdr = written(dir, 4, 300, 40);
    for (size_t keep : {hdr.size() - 1, hdr.size() - 100, hdr.size() / 2}) {
        const std::vector<uint8_t> cut(hdr.begin(), hdr.begin() + long(keep));
        EXPECT_EQ(checkError(cut), "Damaged HDR file") << keep;
    }
    // A TGA whose header claims more pixels than its data holds.
    std::vector<uint8_t> tga = written(dir, 3, 300, 40);
    tga[14] = 0xff;
    tga[15] = 0x3f;  // 16383 rows
    EXPECT_EQ(checkError(tga), "Damaged TGA file");
    // Sides beyond the largest picture the program draws.
    std::vector<uint8_t> png = written(dir, 0, 300, 40);
    png[16] = 0;
    png[17] = 1;  // width 65580
    EXPECT_EQ(checkError(png), "Picture too large");
    const std::string pgm = "P5 16385 1 255\n" + std::string(16385, 'x');
    EXPECT_EQ(checkError(std::vector<uint8_t>(pgm.begin(), pgm.end())), "Picture too large");
    // A JPEG whose Huffman table counts 257 codes, before or after the size.
    const std::vector<uint8_t> jpeg = written(dir, 1, 300, 40);
    size_t table = 0;
    for (size_t i = 2; i + 1 < jpeg.size() && table == 0; ++i)
        if (jpeg[i] == 0xff && jpeg[i + 1] == 0xc4) table = i + 4;  // the first table's class/id byte
    ASSERT_NE(table, 0u);
    std::vector<uint8_t> inflated = jpeg;
    inflated[table + 16] = uint8_t(257 - (std::accumulate(jpeg.begin() + long(table) + 1, jpeg.begin() + long(table) + 16, 0)));
    EXPECT_EQ(checkError(inflated), "Damaged JPEG file");
    EXPECT_FALSE(decodePictureBytes(inflated, nullptr).ok);
    std::vector<uint8_t> beforeSize = {0xff, 0xd8, 0xff, 0xc4, 0x00, 0x14, 0x00};
    beforeSize.insert(beforeSize.end(), 16, 0);
    beforeSize[7] = 0xff;
    beforeSize[8] = 0x02;  // 257 codes of one and two bits
    beforeSize.insert(beforeSize.end(), jpeg.begin() + 2, jpeg.end());
    EXPECT_EQ(checkError(beforeSize), "Damaged JPEG file");
    // The same table behind fill bytes, and a table whose segment claims more
    // than the data holds, cut inside its code counts and inside its symbols.
    std::vector<uint8_t> fillFirst = beforeSize;
    fillFirst.insert(fillFirst.begin(), 2, 0xff);
    EXPECT_EQ(checkError(fillFirst), "Damaged JPEG file");
    for (size_t keep : {table + 5, table + 17, table + 18}) {
        const std::vector<uint8_t> cut(jpeg.begin(), jpeg.begin() + long(keep));
        EXPECT_EQ(checkError(cut), "Damaged JPEG file") << keep;
    }
    const std::string shortPgm = "P5 4 4 255\nabc";
    EXPECT_EQ(checkError(std::vector<uint8_t>(shortPgm.begin(), shortPgm.end())), "Damaged PNM file");
}
