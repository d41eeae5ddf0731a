// Picture files checked before the decoding library sees them: the hostile
// reproducers are refused quickly with their message, and real pictures of
// every kind still decode. Every file's bytes end where an inaccessible page
// begins, so a read past them stops the test in any build.
#include "grade/picture_check.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <numeric>

#include <stb_image.h>

#include "grade/depth_map.h"
#include "grade/image_decode.h"
#include "grade/image_write.h"
#include "grade/tiff_reader.h"
#include "tests/support/child_process.h"
#include "tests/support/guarded_bytes.h"
#include "tests/support/temp_folder.h"

using test_support::bytesBeforeGuardPage;
using test_support::readFile;
using test_support::TempFolder;

namespace {

const std::filesystem::path kHostile = std::filesystem::path(OXTALINE_TEST_FIXTURES) / "hostile";

std::string checkError(const std::vector<uint8_t>& bytes) {
    const test_support::GuardedBytes guarded = bytesBeforeGuardPage(bytes);
    std::string error;
    return checkPictureBytes(guarded.data, guarded.size, error) ? std::string() : error;
}

ImageData decoded(const std::vector<uint8_t>& bytes) {
    const test_support::GuardedBytes guarded = bytesBeforeGuardPage(bytes);
    return decodePictureBytes({guarded.data, guarded.size}, nullptr);
}

bool depthDecoded(const std::vector<uint8_t>& bytes) {
    const test_support::GuardedBytes guarded = bytesBeforeGuardPage(bytes);
    DepthMap map;
    return decodeDepthPicture(guarded.data, guarded.size, map);
}

// What the decoding library itself makes of the bytes, without our check.
std::vector<uint8_t> libraryPixels(const std::vector<uint8_t>& bytes) {
    int w = 0, h = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels, 4);
    if (!pixels) return {};
    std::vector<uint8_t> out(pixels, pixels + size_t(w) * size_t(h) * 4);
    stbi_image_free(pixels);
    return out;
}

// The offsets of a JPEG's markers of one kind, in file order (entropy-coded
// data holds no 0xff but before 0x00 or a restart marker).
std::vector<size_t> markersOf(const std::vector<uint8_t>& jpeg, uint8_t marker) {
    std::vector<size_t> at;
    for (size_t i = 2; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xff && jpeg[i + 1] == marker) at.push_back(i);
    return at;
}

// The JPEG without the segment at `at`.
std::vector<uint8_t> withoutSegment(std::vector<uint8_t> jpeg, size_t at) {
    const size_t length = size_t(jpeg[at + 2]) << 8 | jpeg[at + 3];
    jpeg.erase(jpeg.begin() + long(at), jpeg.begin() + long(at + 2 + length));
    return jpeg;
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
        {"decode_stb/jpeg-scan-with-undefined-huffman-table-59-bytes.jpg", "Damaged JPEG file"},
        {"decode_stb/jpeg-no-dht-scan-tables-3-and-1-339-bytes.jpg", "Damaged JPEG file"},
        {"decode_stb/jpeg-no-dqt-undefined-quant-table-962-bytes.jpg", "Damaged JPEG file"},
    };
    for (const Case& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        const std::string path = (kHostile / c.file).string();
        const ImageData image = decodeImage(path, nullptr);
        EXPECT_FALSE(image.ok) << c.file;
        EXPECT_EQ(image.error, c.message) << c.file;
        EXPECT_FALSE(decodeImageFile16(path, false).ok) << c.file;
        const std::vector<uint8_t> bytes = readFile(path);
        EXPECT_EQ(checkError(bytes), c.message) << c.file;
        EXPECT_FALSE(decoded(bytes).ok) << c.file;
        EXPECT_FALSE(depthDecoded(bytes)) << c.file;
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
        const ImageData image = decoded(bytes);
        EXPECT_TRUE(image.ok) << "format " << format << ": " << image.error;
        EXPECT_EQ(image.width, 300);
    }
    // Fill bytes before a JPEG's start marker: the library still reads it.
    std::vector<uint8_t> filled = written(dir, 1, 300, 40);
    filled.insert(filled.begin(), 3, 0xff);
    EXPECT_EQ(checkError(filled), "");
    EXPECT_TRUE(decoded(filled).ok);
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
    EXPECT_FALSE(decoded(inflated).ok);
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

namespace {

// A JPEG made by a real tool from a test picture.
std::vector<uint8_t> toolJpeg(const TempFolder& dir, const std::string& name, const std::vector<std::string>& argv) {
    const auto result = test_support::runChild(argv);
    EXPECT_EQ(result.exitCode, 0) << argv[0] << ": " << result.err;
    return readFile(dir.file(name));
}

struct ScanHeader {
    size_t at;  // the marker
    int components;
    uint8_t spectralStart, approximationHigh;
};

std::vector<ScanHeader> scansOf(const std::vector<uint8_t>& jpeg) {
    std::vector<ScanHeader> scans;
    for (size_t at : markersOf(jpeg, 0xda)) {
        const int n = jpeg[at + 4];
        scans.push_back({at, n, jpeg[at + 5 + 2 * size_t(n)], uint8_t(jpeg[at + 7 + 2 * size_t(n)] >> 4)});
    }
    return scans;
}

}  // namespace

// Baseline, progressive (its tables defined between the scans), restart
// markers, tables before and after the frame header, grey and subsampled
// colour: the check lets them through and the decode is the library's own,
// byte for byte.
TEST(PictureCheck, RealJpegsDecodeAsTheLibraryDecodesThem) {
    TempFolder dir;
    const std::string png = dir.file("source.png").string();
    ASSERT_EQ(test_support::runChild(
                  {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=s=61x37", "-frames:v", "1", png})
                  .exitCode,
              0);
    const std::string out = dir.file("out.jpg").string();
    std::vector<std::vector<uint8_t>> jpegs = {
        written(dir, 1, 300, 40),  // tables after the frame header
        toolJpeg(dir, "out.jpg", {"convert", png, "-interlace", "Plane", out}),
        toolJpeg(dir, "out.jpg", {"convert", png, "-interlace", "Plane", "-colorspace", "Gray", out}),
        toolJpeg(dir, "out.jpg",
                 {"convert", png, "-interlace", "Plane", "-sampling-factor", "2x2", "-quality", "60", out}),
        toolJpeg(dir, "out.jpg", {"convert", png, "-sampling-factor", "2x1", out}),
        toolJpeg(dir, "out.jpg", {"ffmpeg", "-v", "error", "-y", "-i", png, "-c:v", "mjpeg", "-threads", "3", "-slices",
                                  "3", "-pix_fmt", "yuvj420p", out}),
    };
    EXPECT_GT(scansOf(jpegs[1]).size(), 4u) << "not progressive";
    EXPECT_FALSE(markersOf(jpegs.back(), 0xd1).empty()) << "no restart markers";
    for (size_t i = 0; i < jpegs.size(); ++i) {
        EXPECT_EQ(checkError(jpegs[i]), "") << i;
        const ImageData image = decoded(jpegs[i]);
        ASSERT_TRUE(image.ok) << i << ": " << image.error;
        EXPECT_EQ(image.pixels, libraryPixels(jpegs[i])) << i;
        EXPECT_TRUE(depthDecoded(jpegs[i])) << i;
    }

    // A progressive file's DC refinement scans read plain bits and its AC
    // scans only their AC table: the DC table they name needs no definition.
    std::vector<uint8_t> progressive = jpegs[1];
    size_t renamed = 0;
    for (const ScanHeader& scan : scansOf(progressive)) {
        if (scan.spectralStart == 0 && scan.approximationHigh == 0) continue;
        for (int c = 0; c < scan.components; ++c) progressive[scan.at + 6 + 2 * size_t(c)] |= 0x30;
        ++renamed;
    }
    ASSERT_GT(renamed, 3u);
    EXPECT_EQ(checkError(progressive), "");
    EXPECT_EQ(decoded(progressive).pixels, libraryPixels(jpegs[1]));
}

// A scan that names a Huffman table no segment before it defined, or a
// component whose quantization table none defined, is refused before the
// library decodes it with tables made of whatever its memory held.
TEST(PictureCheck, ScansNamingTablesNoSegmentDefinedAreRefused) {
    TempFolder dir;
    const std::vector<uint8_t> baseline = written(dir, 1, 300, 40);
    ASSERT_FALSE(markersOf(baseline, 0xc4).empty());
    ASSERT_FALSE(markersOf(baseline, 0xdb).empty());
    for (size_t at : markersOf(baseline, 0xc4))
        EXPECT_EQ(checkError(withoutSegment(baseline, at)), "Damaged JPEG file") << "without the DHT at " << at;
    for (size_t at : markersOf(baseline, 0xdb))
        EXPECT_EQ(checkError(withoutSegment(baseline, at)), "Damaged JPEG file") << "without the DQT at " << at;

    const ScanHeader scan = scansOf(baseline).front();
    for (uint8_t tables : {0x20, 0x02, 0x33}) {
        std::vector<uint8_t> renamed = baseline;
        renamed[scan.at + 6] = tables;  // the first component's DC and AC tables
        EXPECT_EQ(checkError(renamed), "Damaged JPEG file") << int(tables);
        EXPECT_FALSE(decoded(renamed).ok);
    }
    // The frame's first component takes quantization table 2, which no DQT defines.
    const size_t frame = markersOf(baseline, 0xc0).front();
    std::vector<uint8_t> quant = baseline;
    quant[frame + 12] = 2;
    EXPECT_EQ(checkError(quant), "Damaged JPEG file");
    // A scan header cut short. One before any frame the library takes is the
    // library's to refuse, which it does before decoding anything.
    std::vector<uint8_t> early = {0xff, 0xd8, 0xff, 0xda, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3f, 0x00, 0xff, 0xd9};
    EXPECT_EQ(checkError(early), "");
    EXPECT_FALSE(decoded(early).ok);
    const std::vector<uint8_t> cut(baseline.begin(), baseline.begin() + long(scan.at + 7));
    EXPECT_EQ(checkError(cut), "Damaged JPEG file");

    // Progressive: a first DC scan needs its DC table, an AC scan its AC table.
    const std::string png = dir.file("p.png").string(), out = dir.file("p.jpg").string();
    ASSERT_EQ(test_support::runChild({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=s=40x24",
                                      "-frames:v", "1", png})
                  .exitCode,
              0);
    const std::vector<uint8_t> progressive = toolJpeg(dir, "p.jpg", {"convert", png, "-interlace", "Plane", out});
    bool sawDc = false, sawAc = false;
    for (const ScanHeader& s : scansOf(progressive)) {
        const bool firstDc = s.spectralStart == 0 && s.approximationHigh == 0;
        const bool ac = s.spectralStart != 0;
        if (!firstDc && !ac) continue;
        std::vector<uint8_t> renamed = progressive;
        renamed[s.at + 6] |= firstDc ? 0x30 : 0x03;
        EXPECT_EQ(checkError(renamed), "Damaged JPEG file") << "scan at " << s.at;
        (firstDc ? sawDc : sawAc) = true;
    }
    EXPECT_TRUE(sawDc && sawAc);
}

// A white picture decoded first leaves its freed pixels where the next
// decoder is made: the JPEG with no Huffman table then made the library
// abort on its own assertion. Now it is refused on every road to it.
TEST(PictureCheck, ATableNeverDefinedAfterAWhitePictureIsRefused) {
    const std::string white = (kHostile / "decode_stb/white-422x11-before-undefined-table.png").string();
    const std::string jpeg = (kHostile / "decode_stb/jpeg-scan-with-undefined-huffman-table-59-bytes.jpg").string();
    for (int round = 0; round < 4; ++round) {
        const ImageData picture = decodeImage(white, nullptr);
        ASSERT_TRUE(picture.ok) << picture.error;
        EXPECT_EQ(picture.width, 422);
        const ImageData refused = decodeImage(jpeg, nullptr);
        EXPECT_FALSE(refused.ok);
        EXPECT_EQ(refused.error, "Damaged JPEG file");
        EXPECT_TRUE(decodeImage(white, nullptr).ok);
        EXPECT_FALSE(decodeImageFile16(jpeg, false).ok);
        EXPECT_FALSE(depthDecoded(readFile(jpeg)));
    }
}

// Every picture kind cut at every length (every 7th for the larger ones):
// the check and the decoders read only the bytes that are there.
TEST(PictureCheck, PicturesCutAnywhereAreReadWithinTheirBytes) {
    TempFolder dir;
    std::vector<std::vector<uint8_t>> files;
    for (int format : {0, 1, 2, 3, 4}) files.push_back(written(dir, format, 20, 9));
    const std::string pgm16 = "P5 5 3 65535\n" + std::string(30, '\x7f');
    files.emplace_back(pgm16.begin(), pgm16.end());
    const std::string ppm = "P6\n# comment\n4 2\n255\n" + std::string(24, 'x');
    files.emplace_back(ppm.begin(), ppm.end());
    for (const std::vector<uint8_t>& file : files) {
        const size_t step = file.size() > 2000 ? 7 : 1;
        for (size_t keep = 0; keep <= file.size(); keep += step) {
            const std::vector<uint8_t> cut(file.begin(), file.begin() + long(keep));
            checkError(cut);
            decoded(cut);
            depthDecoded(cut);
        }
    }
}
