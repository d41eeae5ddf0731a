// The TIFF reader on files written by the tests (every layout, compression
// and predictor, both byte orders) and by ffmpeg's own TIFF encoder, and on
// damaged files that must fail with the reader's own messages. The bytes end
// where an inaccessible page begins, so a read past them stops the test.
#include "grade/tiff_reader.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/grade/tiff_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/guarded_bytes.h"
#include "tests/support/temp_folder.h"

using tiff_fixture::Layout;

namespace {

// A picture with distinct values in every channel and position.
std::vector<double> pattern(int w, int h, int spp, int maxValue) {
    std::vector<double> s(size_t(w) * h * spp);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < spp; ++c)
                s[(size_t(y) * w + x) * spp + c] = double((x * 37 + y * 101 + c * 59 + x * y * 13) % (maxValue + 1));
    return s;
}

// What the reader must give for integer samples: RGB at 16 bits.
std::vector<uint16_t> expectedRgb16(const std::vector<double>& s, int w, int h, int spp, int bits) {
    std::vector<uint16_t> out(size_t(w) * h * 3);
    for (size_t i = 0; i < size_t(w) * h; ++i)
        for (int c = 0; c < 3; ++c) {
            const double v = s[i * spp + (spp >= 3 ? c : 0)];
            out[i * 3 + c] = uint16_t(bits == 8 ? v * 257 : v);
        }
    return out;
}

bool decode(const std::vector<uint8_t>& file, TiffImage& image, std::string& error) {
    const test_support::GuardedBytes guarded = test_support::bytesBeforeGuardPage(file);
    return readTiffBytes({guarded.data, guarded.size}, image, error);
}

std::string failure(const Layout& layout, const std::vector<double>& samples) {
    TiffImage image;
    std::string error;
    EXPECT_FALSE(decode(tiff_fixture::write(layout, samples), image, error));
    return error;
}

}  // namespace

TEST(TiffReader, EveryCompressionPredictorAndByteOrderGivesTheSameSamples) {
    const int w = 37, h = 11;  // odd sizes; several strips with a short last one
    for (int bits : {8, 16}) {
        const auto samples = pattern(w, h, 3, bits == 8 ? 255 : 65535);
        const auto expected = expectedRgb16(samples, w, h, 3, bits);
        for (bool big : {false, true})
            for (int compression : {1, 5, 8, 32773, 32946})
                for (int predictor : {1, 2}) {
                    Layout layout;
                    layout.width = w;
                    layout.height = h;
                    layout.bits = bits;
                    layout.bigEndian = big;
                    layout.compression = compression;
                    layout.predictor = predictor;
                    layout.rowsPerStrip = 4;
                    TiffImage image;
                    std::string error;
                    const std::string label = std::to_string(bits) + "-bit " + (big ? "MM" : "II") + " compression " +
                                              std::to_string(compression) + " predictor " + std::to_string(predictor);
                    ASSERT_TRUE(decode(tiff_fixture::write(layout, samples), image, error)) << label << ": " << error;
                    EXPECT_EQ(image.width, w);
                    EXPECT_EQ(image.height, h);
                    EXPECT_EQ(image.bits, bits);
                    EXPECT_FALSE(image.isFloat);
                    EXPECT_EQ(image.samples, expected) << label;
                }
    }
}

TEST(TiffReader, TilesPlanesAndSampleLayouts) {
    struct Case {
        const char* name;
        int spp, photometric, tileW, tileH;
        bool planar;
        int compression;
    };
    const Case cases[] = {
        {"tiled, width not a multiple of the tile", 3, 2, 16, 16, false, 5},
        {"planar strips", 3, 2, 0, 0, true, 8},
        {"planar tiles", 3, 2, 16, 32, true, 32773},
        {"RGBA keeps RGB", 4, 2, 0, 0, false, 1},
        {"grey", 1, 1, 0, 0, false, 5},
        {"grey and alpha", 2, 1, 16, 16, false, 8},
    };
    const int w = 41, h = 23;
    for (const auto& c : cases) {
        const auto samples = pattern(w, h, c.spp, 65535);
        Layout layout;
        layout.width = w;
        layout.height = h;
        layout.bits = 16;
        layout.samplesPerPixel = c.spp;
        layout.photometric = c.photometric;
        layout.tileWidth = c.tileW;
        layout.tileLength = c.tileH;
        layout.planar = c.planar;
        layout.compression = c.compression;
        layout.predictor = 2;
        layout.rowsPerStrip = 5;
        TiffImage image;
        std::string error;
        ASSERT_TRUE(decode(tiff_fixture::write(layout, samples), image, error)) << c.name << ": " << error;
        EXPECT_EQ(image.samples, expectedRgb16(samples, w, h, c.spp, 16)) << c.name;
    }
}

TEST(TiffReader, WhiteIsZeroInvertsGreyAndNoRowsPerStripIsOneStrip) {
    Layout layout;
    layout.width = 2;
    layout.height = 3;
    layout.samplesPerPixel = 1;
    const std::vector<double> black(6, 0.0);
    for (int photometric : {0, 1}) {
        layout.photometric = photometric;
        TiffImage image;
        std::string error;
        ASSERT_TRUE(decode(tiff_fixture::write(layout, black), image, error)) << error;
        const uint16_t want = photometric == 0 ? 65535 : 0;
        EXPECT_EQ(image.samples, std::vector<uint16_t>(18, want)) << "photometric " << photometric;
    }
}

TEST(TiffReader, FloatSamplesAreClippedToTheUnitRange) {
    Layout layout;
    layout.width = 2;
    layout.height = 2;
    layout.bits = 32;
    layout.isFloat = true;
    for (bool big : {false, true}) {
        layout.bigEndian = big;
        const std::vector<double> samples = {0.5, 2.0, -1.0, 1.0, 0.0, 0.25, 0.5, 0.5, 0.5, 1e-6, 0.75, 3.0};
        TiffImage image;
        std::string error;
        ASSERT_TRUE(decode(tiff_fixture::write(layout, samples), image, error)) << error;
        EXPECT_TRUE(image.isFloat);
        EXPECT_EQ(image.bits, 32);
        const std::vector<uint16_t> want = {32768, 65535, 0, 65535, 0, 16384, 32768, 32768, 32768, 0, 49151, 65535};
        EXPECT_EQ(image.samples, want);
    }
}

TEST(TiffReader, RefusedAndDamagedFilesFailWithTheirMessage) {
    const auto rgb = pattern(4, 4, 3, 255);
    Layout good;
    good.width = good.height = 4;

    Layout oneBit = good;
    oneBit.writeBitsPerSample = false;
    EXPECT_EQ(failure(oneBit, rgb), "unsupported sample format (1-bit)");
    Layout jpeg = good;
    jpeg.overrides[259] = 7;
    EXPECT_EQ(failure(jpeg, rgb), "unsupported compression 7 (use none/LZW/ZIP)");
    Layout cmyk = good;
    cmyk.overrides[262] = 5;
    EXPECT_EQ(failure(cmyk, rgb), "unsupported photometric (only grey/RGB)");
    Layout noWidth = good;
    noWidth.overrides[256] = 0;
    EXPECT_EQ(failure(noWidth, rgb), "incomplete TIFF");
    Layout noSamples = good;
    noSamples.overrides[277] = 0;
    EXPECT_EQ(failure(noSamples, rgb), "incomplete TIFF");
    Layout past = good;
    past.overrides[279] = 1000;  // the strip's byte count runs past the end of the file
    EXPECT_EQ(failure(past, rgb), "truncated data");
    Layout wrapping = good;
    wrapping.overrides[273] = 0xFFFFFFF0u;  // offset + count would wrap in 32 bits
    EXPECT_EQ(failure(wrapping, rgb), "truncated data");
    // Sizes that would need gigabytes are refused before anything is allocated.
    Layout huge = good;
    huge.overrides[256] = 0x7FFFFFFF;
    huge.overrides[257] = 0x7FFFFFFF;
    EXPECT_EQ(failure(huge, rgb), "incomplete TIFF");
    Layout hugeTile = good;
    hugeTile.tileWidth = hugeTile.tileLength = 16;
    hugeTile.overrides[322] = 0xFFFFFFF0u;
    hugeTile.overrides[323] = 0xFFFFFFF0u;
    EXPECT_EQ(failure(hugeTile, rgb), "incomplete TIFF");
    Layout manySamples = good;
    manySamples.overrides[277] = 65535;
    manySamples.overrides[256] = 16384;
    manySamples.overrides[257] = 16384;
    EXPECT_EQ(failure(manySamples, rgb), "incomplete TIFF");

    TiffImage image;
    std::string error;
    const auto header = [](std::vector<uint8_t> bytes) { return bytes; };
    EXPECT_FALSE(decode(header({'I', 'I', 42, 0}), image, error));
    EXPECT_EQ(error, "file too small");
    EXPECT_FALSE(decode(header({'I', 'M', 42, 0, 8, 0, 0, 0}), image, error));
    EXPECT_EQ(error, "not a TIFF");
    EXPECT_FALSE(decode(header({'M', 'M', 0, 43, 0, 8, 0, 0, 0, 0, 0, 0}), image, error));
    EXPECT_EQ(error, "BigTIFF is not supported");
    EXPECT_FALSE(decode(header({'I', 'I', 41, 0, 8, 0, 0, 0}), image, error));
    EXPECT_EQ(error, "not a TIFF");
    EXPECT_FALSE(decode(header({'I', 'I', 42, 0, 200, 0, 0, 0}), image, error));
    EXPECT_EQ(error, "bad IFD");
    EXPECT_FALSE(decode(header({'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0}), image, error));
    EXPECT_EQ(error, "incomplete TIFF");
    EXPECT_FALSE(readTiff("/nonexistent/file.tif", image, error));
    EXPECT_EQ(error, "cannot open file");
}

TEST(TiffReader, BrokenStreamsFailOrReadAsZeroButStayBounded) {
    Layout layout;
    layout.width = layout.height = 8;
    const auto samples = pattern(8, 8, 3, 255);

    // A Deflate strip that inflates to 16 MiB for a block of 192 bytes: the
    // output is held to the block's size and the strip is refused.
    layout.compression = 8;
    layout.blockData = tiff_fixture::deflate(std::vector<uint8_t>(16u << 20, 0));
    EXPECT_EQ(failure(layout, samples), "Deflate error");
    // A damaged stream is an error too.
    layout.blockData = {0x78, 0x9c, 0xff, 0xff, 0xff, 0xff};
    EXPECT_EQ(failure(layout, samples), "Deflate error");
    // Plain data cannot hold more pixels than its bytes: a short strip is
    // refused before the picture is allocated.
    layout.compression = 1;
    layout.blockData = {1, 2, 3};
    EXPECT_EQ(failure(layout, samples), "truncated data");
    // A PackBits strip that ends early reads as zero where it ends.
    layout.compression = 32773;
    layout.blockData = {2, 1, 2, 3};
    {
        TiffImage image;
        std::string error;
        ASSERT_TRUE(decode(tiff_fixture::write(layout, samples), image, error)) << error;
        EXPECT_EQ(image.samples[0], 257);
        EXPECT_EQ(image.samples[2], 3 * 257);
        EXPECT_EQ(image.samples[3], 0);
    }

    // Random bytes as LZW data never crash and never give more than the block.
    std::mt19937 rng(7);
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> junk(size_t(rng() % 4000 + 1));
        for (auto& b : junk) b = uint8_t(rng());
        const test_support::GuardedBytes guarded = test_support::bytesBeforeGuardPage(junk);
        std::vector<uint8_t> out;
        decodeTiffLzw(guarded.data, guarded.size, out, 5000);
        EXPECT_LE(out.size(), 5000u);
    }
    // A code that cannot occur yet is an error: 9-bit code 300 right after Clear.
    const test_support::GuardedBytes badCode =
        test_support::bytesBeforeGuardPage({0x80, 0x4B, 0x00});  // 256 then 300 (binary 100000000 100101100)
    std::vector<uint8_t> out;
    EXPECT_FALSE(decodeTiffLzw(badCode.data, badCode.size, out, 100));
}

TEST(TiffReader, LzwTableStaysAtTwelveBitsOverLongInput) {
    // Long enough that the table fills and is cleared several times.
    std::mt19937 rng(3);
    std::vector<uint8_t> data(200000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i % 251 < 120 ? rng() % 4 : rng());
    const auto code = tiff_fixture::lzwEncode(data);
    std::vector<uint8_t> out;
    ASSERT_TRUE(decodeTiffLzw(code.data(), code.size(), out, data.size()));
    EXPECT_EQ(out, data);
    // Expected sizes below the data stop the decoder there.
    ASSERT_TRUE(decodeTiffLzw(code.data(), code.size(), out, 1000));
    EXPECT_EQ(out.size(), 1000u);
}

// ffmpeg's TIFF encoder is an independent writer: its files must decode to the
// very pixels ffmpeg gives as raw frames.
TEST(TiffReader, FilesWrittenByFfmpegMatchItsRawFrames) {
    test_support::TempFolder folder;
    struct Case {
        const char* compression;
        const char* pixFmt;
        int bits;
    };
    const Case cases[] = {{"raw", "rgb24", 8},     {"lzw", "rgb24", 8},     {"deflate", "rgb24", 8},
                          {"packbits", "rgb24", 8}, {"lzw", "rgb48le", 16}, {"deflate", "gray16le", 16}};
    for (const auto& c : cases) {
        const std::string tif = folder.file(std::string(c.compression) + c.pixFmt + ".tif").string();
        const std::string raw = folder.file(std::string(c.compression) + c.pixFmt + ".raw").string();
        const std::string source = "testsrc2=size=66x46:rate=1";
        auto r = test_support::runChild({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", source, "-frames:v", "1",
                                         "-pix_fmt", c.pixFmt, "-compression_algo", c.compression, tif});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        r = test_support::runChild({"ffmpeg", "-v", "error", "-y", "-i", tif, "-f", "rawvideo", "-pix_fmt",
                                    c.bits == 8 ? "rgb24" : "rgb48le", raw});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto bytes = test_support::readFile(raw);
        TiffImage image;
        std::string error;
        ASSERT_TRUE(readTiff(tif, image, error)) << c.compression << " " << c.pixFmt << ": " << error;
        ASSERT_EQ(image.width, 66);
        ASSERT_EQ(image.height, 46);
        ASSERT_EQ(bytes.size(), size_t(66) * 46 * 3 * (c.bits / 8));
        size_t mismatches = 0;
        for (size_t i = 0; i < size_t(66) * 46 * 3; ++i) {
            const uint16_t want = c.bits == 8 ? uint16_t(bytes[i] * 257) : uint16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
            mismatches += image.samples[i] != want;
        }
        EXPECT_EQ(mismatches, 0u) << c.compression << " " << c.pixFmt;
    }
}
