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
        {"decode_stb/jpeg-progressive-frame-without-scan-no-dqt-17-bytes.jpg", "Damaged JPEG file"},
        {"decode_stb/jpeg-baseline-scan-of-one-of-3-components-147-bytes.jpg", "Damaged JPEG file"},
        {"decode_stb/jpeg-progressive-ac-refinement-before-dc-scan-195-bytes.jpg", "Damaged JPEG file"},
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

// Bits written most significant first into entropy-coded data: a 0xff byte
// is followed by a stuffed 0x00, and the last byte is filled with ones.
struct EntropyBits {
    std::vector<uint8_t> bytes;
    uint32_t pending = 0;
    int count = 0;
    void put(uint32_t value, int bits) {
        for (int i = bits - 1; i >= 0; --i) {
            pending = pending << 1 | ((value >> i) & 1);
            if (++count == 8) flush();
        }
    }
    void flush() {
        bytes.push_back(uint8_t(pending));
        if (pending == 0xff) bytes.push_back(0);
        pending = 0;
        count = 0;
    }
    std::vector<uint8_t> finished() {
        while (count != 0) put(1, 1);
        return bytes;
    }
};

void appendSegment(std::vector<uint8_t>& jpeg, uint8_t marker, const std::vector<uint8_t>& body) {
    jpeg.insert(jpeg.end(), {0xff, marker, uint8_t((body.size() + 2) >> 8), uint8_t(body.size() + 2)});
    jpeg.insert(jpeg.end(), body.begin(), body.end());
}

// A baseline JPEG of three full-resolution components, each written by a
// scan of its own (non-interleaved), in the order given. Every 8x8 block holds
// only its DC value (a level of each component that changes from block to
// block); a quantization table of ones, a DC table of 4-bit codes for the 12
// categories and an AC table holding only the end of block.
std::vector<uint8_t> scanPerComponentJpeg(int width, int height, const std::vector<int>& scannedComponents) {
    std::vector<uint8_t> jpeg = {0xff, 0xd8};
    std::vector<uint8_t> quant = {0x00};
    quant.insert(quant.end(), 64, 1);
    appendSegment(jpeg, 0xdb, quant);
    std::vector<uint8_t> frame = {8, uint8_t(height >> 8), uint8_t(height), uint8_t(width >> 8), uint8_t(width), 3};
    for (uint8_t id = 1; id <= 3; ++id) frame.insert(frame.end(), {id, 0x11, 0});
    appendSegment(jpeg, 0xc0, frame);
    std::vector<uint8_t> dc = {0x00, 0, 0, 0, 12};
    dc.insert(dc.end(), 12, 0);
    for (uint8_t category = 0; category < 12; ++category) dc.push_back(category);
    appendSegment(jpeg, 0xc4, dc);
    std::vector<uint8_t> ac = {0x10, 1};
    ac.insert(ac.end(), 16, 0);
    appendSegment(jpeg, 0xc4, ac);
    const int blocksX = (width + 7) / 8, blocksY = (height + 7) / 8;
    for (int component : scannedComponents) {
        appendSegment(jpeg, 0xda, {1, uint8_t(component + 1), 0x00, 0, 63, 0});
        EntropyBits bits;
        int previous = 0;
        for (int by = 0; by < blocksY; ++by)
            for (int bx = 0; bx < blocksX; ++bx) {
                const int level = component == 0 ? 40 + (bx * 23 + by * 41) % 180 : 128 + ((bx + by + component) % 5 - 2) * 20;
                const int value = (level - 128) * 8;  // the DC term is eight times the block's mean
                const int diff = value - previous;
                previous = value;
                int category = 0;
                while ((std::abs(diff) >> category) != 0) ++category;
                bits.put(uint32_t(category), 4);
                if (category > 0) bits.put(uint32_t(diff >= 0 ? diff : diff + (1 << category) - 1), category);
                bits.put(0, 1);  // end of block
            }
        const std::vector<uint8_t> data = bits.finished();
        jpeg.insert(jpeg.end(), data.begin(), data.end());
    }
    jpeg.insert(jpeg.end(), {0xff, 0xd9});
    return jpeg;
}

// The bytes of one scan: its header and its entropy-coded data, up to the
// next marker that is not a restart.
std::pair<size_t, size_t> scanExtent(const std::vector<uint8_t>& jpeg, const ScanHeader& scan) {
    size_t end = scan.at + 2 + (size_t(jpeg[scan.at + 2]) << 8 | jpeg[scan.at + 3]);
    while (end + 1 < jpeg.size() &&
           !(jpeg[end] == 0xff && jpeg[end + 1] != 0x00 && !(jpeg[end + 1] >= 0xd0 && jpeg[end + 1] <= 0xd7)))
        ++end;
    return {scan.at, end};
}

// The JPEG with the scans that `drop` picks left out.
template <typename Pick>
std::vector<uint8_t> withoutScans(const std::vector<uint8_t>& jpeg, Pick drop) {
    std::vector<uint8_t> out = jpeg;
    const std::vector<ScanHeader> scans = scansOf(jpeg);
    for (size_t i = scans.size(); i-- > 0;) {
        if (!drop(scans[i])) continue;
        const auto [from, to] = scanExtent(jpeg, scans[i]);
        out.erase(out.begin() + long(from), out.begin() + long(to));
    }
    return out;
}

// The JPEG with one scan moved to just before another.
std::vector<uint8_t> withScanMovedBefore(const std::vector<uint8_t>& jpeg, const ScanHeader& moved,
                                         const ScanHeader& before) {
    const auto [from, to] = scanExtent(jpeg, moved);
    std::vector<uint8_t> scan(jpeg.begin() + long(from), jpeg.begin() + long(to));
    std::vector<uint8_t> out = jpeg;
    out.erase(out.begin() + long(from), out.begin() + long(to));
    out.insert(out.begin() + long(before.at), scan.begin(), scan.end());
    return out;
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
        scanPerComponentJpeg(45, 30, {2, 0, 1}),  // a baseline scan for each component, out of order
    };
    EXPECT_GT(scansOf(jpegs[1]).size(), 4u) << "not progressive";
    EXPECT_FALSE(markersOf(jpegs[5], 0xd1).empty()) << "no restart markers";
    EXPECT_EQ(scansOf(jpegs.back()).size(), 3u);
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

// A component no scan writes, or a progressive refinement of values its
// component's first DC pass has not yet written, is refused: the library
// would hand over its buffers as its memory held them. A component's first
// DC pass written after its AC passes still makes the whole picture.
TEST(PictureCheck, ComponentsNoScanWritesAreRefused) {
    const std::vector<uint8_t> everyScan = scanPerComponentJpeg(45, 30, {0, 1, 2});
    ASSERT_EQ(checkError(everyScan), "");
    const ImageData whole = decoded(everyScan);
    ASSERT_TRUE(whole.ok) << whole.error;
    EXPECT_NE(whole.pixels[0], whole.pixels[4 * 44]) << "the blocks differ";
    for (const std::vector<int>& scanned : std::vector<std::vector<int>>{{}, {0}, {1, 2}, {2, 0}, {1, 1, 0}}) {
        const std::vector<uint8_t> jpeg = scanPerComponentJpeg(45, 30, scanned);
        EXPECT_EQ(checkError(jpeg), "Damaged JPEG file") << scanned.size() << " scans";
        EXPECT_FALSE(decoded(jpeg).ok);
        EXPECT_FALSE(depthDecoded(jpeg));
    }
    // The same frame twice scanned for a component is whole.
    EXPECT_EQ(checkError(scanPerComponentJpeg(45, 30, {0, 1, 0, 2})), "");

    TempFolder dir;
    const std::string png = dir.file("p.png").string(), out = dir.file("p.jpg").string();
    ASSERT_EQ(test_support::runChild({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=s=40x24",
                                      "-frames:v", "1", png})
                  .exitCode,
              0);
    for (const char* colours : {"sRGB", "Gray"}) {
        const std::vector<uint8_t> progressive =
            toolJpeg(dir, "p.jpg", {"convert", png, "-interlace", "Plane", "-colorspace", colours, out});
        const std::vector<ScanHeader> scans = scansOf(progressive);
        const auto firstDc = [](const ScanHeader& s) { return s.spectralStart == 0 && s.approximationHigh == 0; };
        const auto refinement = [](const ScanHeader& s) { return s.approximationHigh != 0; };
        const auto firstAc = [](const ScanHeader& s) { return s.spectralStart != 0 && s.approximationHigh == 0; };
        const auto dc = std::find_if(scans.begin(), scans.end(), firstDc);
        const auto refine = std::find_if(scans.begin(), scans.end(), refinement);
        const auto ac = std::find_if(scans.begin(), scans.end(), firstAc);
        ASSERT_TRUE(dc != scans.end() && refine != scans.end() && ac != scans.end()) << colours;
        ASSERT_TRUE(dc < ac && ac < refine) << colours;
        ASSERT_EQ(checkError(progressive), "") << colours;

        const std::vector<uint8_t> noDc = withoutScans(progressive, firstDc);
        EXPECT_EQ(checkError(noDc), "Damaged JPEG file") << colours;
        EXPECT_FALSE(decoded(noDc).ok) << colours;
        // The first DC pass moved after the first refinement (the tables each
        // scan names stay defined before it).
        ASSERT_TRUE(refine + 1 != scans.end() && ac + 1 != scans.end()) << colours;
        const std::vector<uint8_t> refinedFirst = withScanMovedBefore(progressive, *dc, *(refine + 1));
        EXPECT_EQ(checkError(refinedFirst), "Damaged JPEG file") << colours;
        EXPECT_FALSE(depthDecoded(refinedFirst)) << colours;
        // Only the first DC passes: every component written, each block flat.
        const std::vector<uint8_t> dcOnly = withoutScans(progressive, [&](const ScanHeader& s) { return !firstDc(s); });
        EXPECT_EQ(checkError(dcOnly), "") << colours;
        const ImageData flat = decoded(dcOnly);
        ASSERT_TRUE(flat.ok) << colours << ": " << flat.error;
        EXPECT_EQ(flat.pixels, libraryPixels(dcOnly)) << colours;
        // An AC pass before the first DC pass: that pass clears what it wrote.
        EXPECT_EQ(checkError(withScanMovedBefore(progressive, *dc, *(ac + 1))), "") << colours;
    }
}

namespace {

const std::filesystem::path kShared4 = OXTALINE_HOSTILE_INPUTS_4;
const std::filesystem::path kShared5 = OXTALINE_HOSTILE_INPUTS_5;

// What every road to the decoding library makes of a file: the picture
// opened from its path and from bytes that end at an inaccessible page, the
// 16-bit decode, the bytes as a depth map file and as a photo carrying a
// depth map. An empty entry is a refusal.
struct Roads {
    std::vector<uint8_t> picture, pictureBytes, picture16, depthFile, photoDepth;
    std::string error;
};

Roads throughEveryRoad(const std::filesystem::path& file) {
    Roads roads;
    const ImageData image = decodeImage(file.string(), nullptr);
    if (image.ok) roads.picture = image.pixels;
    roads.error = image.error;
    const std::vector<uint8_t> bytes = readFile(file);
    const ImageData fromBytes = decoded(bytes);
    if (fromBytes.ok) roads.pictureBytes = fromBytes.pixels;
    const Image16 deep = decodeImageFile16(file.string(), false);
    if (deep.ok)
        for (uint16_t v : deep.pixels) roads.picture16.insert(roads.picture16.end(), {uint8_t(v >> 8), uint8_t(v)});
    const test_support::GuardedBytes guarded = bytesBeforeGuardPage(bytes);
    DepthMap map;
    if (decodeDepthPicture(guarded.data, guarded.size, map)) roads.depthFile = map.pixels;
    DepthMap carried;
    if (readDepthFromPhotoBytes(guarded.data, guarded.size, carried)) roads.photoDepth = carried.pixels;
    return roads;
}

// The file read after a picture of another colour was read and freed, so
// that the library's new buffers start with that picture's leftovers.
Roads throughEveryRoadAfter(const std::filesystem::path& primer, const std::filesystem::path& file) {
    const ImageData before = decodeImage(primer.string(), nullptr);
    EXPECT_TRUE(before.ok) << primer << ": " << before.error;
    return throughEveryRoad(file);
}

void expectSameOrRefused(const Roads& a, const Roads& b, const std::string& file) {
    EXPECT_EQ(a.picture, b.picture) << file;
    EXPECT_EQ(a.pictureBytes, b.pictureBytes) << file;
    EXPECT_EQ(a.picture16, b.picture16) << file;
    EXPECT_EQ(a.depthFile, b.depthFile) << file;
    EXPECT_EQ(a.photoDepth, b.photoDepth) << file;
}

}  // namespace

// The shared reproducers of frames with components no scan writes, each read
// after a white and after a black picture: refused on every road to the
// library, the photo carrying such a depth map opened without it; the two
// sound files of the same shapes read the same either way.
TEST(PictureCheck, UnwrittenComponentsReadTheSameWhateverWasReadBefore) {
    const std::filesystem::path white = kShared4 / "decode_after_white/white-422x11.png";
    const std::filesystem::path black = kShared5 / "controls/black-422x11.png";
    if (!std::filesystem::exists(white) || !std::filesystem::exists(black))
        GTEST_SKIP() << "no shared hostile inputs at " << kShared4 << " and " << kShared5;
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kShared5 / "decode_unwritten")) {
        const std::string name = entry.path().filename().string();
        const Roads afterWhite = throughEveryRoadAfter(white, entry.path());
        const Roads afterBlack = throughEveryRoadAfter(black, entry.path());
        expectSameOrRefused(afterWhite, afterBlack, name);
        EXPECT_TRUE(afterWhite.photoDepth.empty()) << name;
        if (name.rfind("photo-", 0) == 0) {
            EXPECT_FALSE(afterWhite.picture.empty()) << name << ": " << afterWhite.error;
            continue;
        }
        EXPECT_EQ(afterWhite.error, "Damaged JPEG file") << name;
        EXPECT_EQ(afterBlack.error, "Damaged JPEG file") << name;
        EXPECT_TRUE(afterWhite.pictureBytes.empty() && afterWhite.picture16.empty() && afterWhite.depthFile.empty())
            << name;
        ++files;
    }
    EXPECT_EQ(files, 6u);
    for (const char* name : {"jpeg-baseline-one-component-scanned-control-141-bytes.jpg",
                             "jpeg-progressive-dc-scan-only-control-119-bytes.jpg"}) {
        const std::filesystem::path control = kShared5 / "controls" / name;
        const Roads afterWhite = throughEveryRoadAfter(white, control);
        const Roads afterBlack = throughEveryRoadAfter(black, control);
        expectSameOrRefused(afterWhite, afterBlack, name);
        ASSERT_FALSE(afterWhite.picture.empty()) << name << ": " << afterWhite.error;
        EXPECT_EQ(afterWhite.picture, libraryPixels(readFile(control))) << name;
        EXPECT_EQ(afterWhite.pictureBytes, afterWhite.picture) << name;
        EXPECT_FALSE(afterWhite.picture16.empty() || afterWhite.depthFile.empty()) << name;
    }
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
