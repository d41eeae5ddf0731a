// decodeImage and decodeImageFile16 on real files: pictures written by the
// tests, a small DNG, and the one real camera RAW (a Canon CR2).
#include "grade/image_decode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include <libraw.h>
#include <unistd.h>

#include "grade/pixel_rows.h"
#include "tests/grade/photo_fixture.h"
#include "tests/grade/tiff_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace pf = photo_fixture;
using pf::Bytes;
using test_support::TempFolder;

namespace {

// decodeImage takes a path, so test bytes go to disk first; returning the path lets the call sit
// inside another.
std::string saved(const TempFolder& folder, const std::string& name, const Bytes& bytes) {
    const auto path = folder.file(name);
    test_support::writeFile(path, bytes);
    return path.string();
}

const std::string kCr2 = OXTALINE_TEST_RAW;

// The path comes from the build; when it is empty or names no file, the camera tests skip instead
// of failing.
bool haveCr2() { return !kCr2.empty() && std::filesystem::exists(kCr2); }

// Writes each value's low 16 bits, low byte first: 65535 gives FF FF and 21 gives 15 00.
Bytes le16(std::initializer_list<uint32_t> v) {
    Bytes b;
    for (uint32_t x : v) b.insert(b.end(), {uint8_t(x), uint8_t(x >> 8)});
    return b;
}
// int64_t takes signed and unsigned 32-bit values alike; the low four bytes are kept.
Bytes le32(std::initializer_list<int64_t> v) {
    Bytes b;
    for (int64_t x : v) b.insert(b.end(), {uint8_t(x), uint8_t(x >> 8), uint8_t(x >> 16), uint8_t(x >> 24)});
    return b;
}
// TIFF text counts its closing zero, which is why the tags below give size() + 1.
Bytes ascii(const std::string& s) {
    Bytes b(s.begin(), s.end());
    b.push_back(0);
    return b;
}

// A linear DNG: 64 x 48, 16-bit RGB already demosaiced, left half red, right half green.
Bytes smallDng() {
    tiff_fixture::Layout layout;
    layout.width = 64;
    layout.height = 48;
    layout.bits = 16;
    layout.photometric = 34892;  // LinearRaw
    std::vector<double> samples(size_t(64) * 48 * 3, 0.0);
    // Three samples per pixel: x below 32 sets the red one, the rest set green. Pixel (40, 0) sets
    // sample 40 * 3 + 1 = 121.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) samples[(size_t(y) * 64 + x) * 3 + (x < 32 ? 0 : 1)] = 40000;
    using T = tiff_fixture::ExtraTag;
    const std::string make = "Oxtaline", model = "Test Camera";
    // Each entry is tag, field type, number of elements and raw bytes. The count is in elements,
    // not bytes: 50721, the DNG colour matrix, has 9 signed fractions made of 18 numbers, here an
    // identity matrix.
    layout.extraTags = {
        T{254, 4, 1, le32({0})},
        T{271, 2, uint32_t(make.size() + 1), ascii(make)},
        T{272, 2, uint32_t(model.size() + 1), ascii(model)},
        T{50706, 1, 4, {1, 4, 0, 0}},
        T{50708, 2, uint32_t(model.size() + 1), ascii(model)},
        T{50717, 3, 1, le16({65535})},
        T{50721, 10, 9, le32({10000, 10000, 0, 10000, 0, 10000, 0, 10000, 10000, 10000, 0, 10000, 0, 10000, 0, 10000, 10000, 10000})},
        T{50728, 5, 3, le32({1, 1, 1, 1, 1, 1})},
        T{50778, 3, 1, le16({21})},
    };
    return tiff_fixture::write(layout, samples);
}

}  // namespace

TEST(DecodeImage, PicturesThroughStbWithProgress) {
    TempFolder folder;
    Bytes rgba(size_t(5) * 3 * 4);
    // 7 shares no factor with 256, so the 60 bytes are all different and a swapped channel or row
    // shows. Alpha varies too, so it must pass through unchanged.
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t(i * 7);
    const std::string png = saved(folder, "a.png", pf::png(5, 3, 4, rgba));
    LoadProgress progress;
    ImageData image = decodeImage(png, &progress);
    ASSERT_TRUE(image.ok) << image.error;
    EXPECT_EQ(image.width, 5);
    EXPECT_EQ(image.height, 3);
    EXPECT_EQ(image.pixels, rgba);
    EXPECT_EQ(image.error, "");
    EXPECT_EQ(progress.stageText(), "Done");
    EXPECT_FLOAT_EQ(progress.fraction.load(), 1.0f);

    // The content decides, not the name: a PNG without extension decodes;
    // a null progress record is fine.
    const std::string noExt = saved(folder, "picture", pf::png(5, 3, 4, rgba));
    EXPECT_TRUE(decodeImage(noExt, nullptr).ok);

    // A 16-bit PNG (written by ffmpeg) is reduced to 8 bits by stb.
    const std::string png16 = folder.file("deep.png").string();
    const auto r = test_support::runChild({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "color=c=white:s=8x8",
                                           "-frames:v", "1", "-pix_fmt", "rgb48be", png16});
    // ffmpeg has to be installed: the test fails here without it instead of skipping.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    image = decodeImage(png16, nullptr);
    ASSERT_TRUE(image.ok) << image.error;
    EXPECT_NEAR(image.pixels[0], 255, 3);
}

TEST(DecodeImage, FailuresCarryTheirText) {
    TempFolder folder;
    struct Case {
        std::string path, error;
    };
    // The same 64 bytes give three different errors: no signature matches, so the extension picks
    // the decoder, with case ignored as `photo.DNG` shows.
    const Case cases[] = {
        {folder.file("missing.png").string(), "Cannot open file"},
        {saved(folder, "empty.png", {}), "Empty file"},
        {saved(folder, "picture.webp", Bytes(64, 1)), "unknown image type"},
        {saved(folder, "bad.tif", Bytes(64, 1)), "TIFF: not a TIFF"},
        {saved(folder, "photo.DNG", Bytes(64, 1)), "LibRaw: open failed"},
    };
    for (const auto& c : cases) {
        const ImageData image = decodeImage(c.path, nullptr);
        EXPECT_FALSE(image.ok) << c.path;
        EXPECT_TRUE(image.pixels.empty());
        EXPECT_EQ(image.error, c.error) << c.path;
    }
}

TEST(DecodeImage, FilesOfTwoGibibytesAndMoreAreRefusedAsEmpty) {
    // Sparse files: no disk space is used. 4 GiB + 100 bytes once wrapped into
    // a 100-byte size whose head was decoded.
    TempFolder folder;
    // The sizes are picked for 32-bit arithmetic: 2 GiB is one past the largest signed value, 4
    // GiB + 100 wraps to 100, and 6 GiB wraps to 2 GiB.
    for (uint64_t size : {(uint64_t(2) << 30), (uint64_t(4) << 30) + 100, (uint64_t(6) << 30)}) {
        const std::string path = folder.file("big.png").string();
        // A valid PNG at the start matters, as junk would be refused whatever the size check did.
        const Bytes head = pf::png(2, 2, 3, pf::flatRgb(2, 2, 1, 2, 3));
        test_support::writeFile(path, head);
        ASSERT_EQ(::truncate(path.c_str(), off_t(size)), 0);
        const ImageData image = decodeImage(path, nullptr);
        EXPECT_FALSE(image.ok) << size;
        EXPECT_EQ(image.error, "Empty file") << size;
    }
}

TEST(DecodeImage, SixteenBitTiffRoundsToTheNearestByte) {
    TempFolder folder;
    tiff_fixture::Layout layout;
    layout.width = 3;
    layout.height = 1;
    layout.bits = 16;
    // LZW with horizontal differencing, so the reader has to undo both before the samples are
    // right.
    layout.compression = 5;
    layout.predictor = 2;
    const std::string path = saved(folder, "scan.TIF", tiff_fixture::write(layout, {65535, 128, 129, 0, 127, 383, 384, 385, 32896}));
    LoadProgress progress;
    const ImageData image = decodeImage(path, &progress);
    ASSERT_TRUE(image.ok) << image.error;
    // A byte step is 257 in 16 bits. 128 / 257 = 0.498 gives 0, 129 / 257 = 0.502 gives 1, and 385
    // / 257 = 1.498 gives 1; dropping the low byte would turn 129 into 0.
    EXPECT_EQ(image.pixels, (Bytes{255, 0, 1, 255, 0, 0, 1, 255, 1, 1, 128, 255}));
    EXPECT_EQ(progress.stageText(), "Done");

    const Image16 deep = decodeImageFile16(path, false);
    ASSERT_TRUE(deep.ok);
    EXPECT_EQ(deep.pixels, (std::vector<uint16_t>{65535, 128, 129, 0, 127, 383, 384, 385, 32896}));
    EXPECT_FALSE(deep.linear);
}

TEST(DecodeImage, ACancelledLoadEndsCancelled) {
    TempFolder folder;
    const std::string png = saved(folder, "a.png", pf::png(4, 4, 3, pf::flatRgb(4, 4, 9, 9, 9)));
    tiff_fixture::Layout layout;
    layout.width = layout.height = 4;
    const std::string tif = saved(folder, "a.tif", tiff_fixture::write(layout, std::vector<double>(48, 3)));
    for (const std::string& path : {png, tif}) {
        LoadProgress progress;
        // The flag is set before the call, so the result cannot depend on timing; one file goes
        // through the PNG path, the other through the TIFF reader.
        progress.cancel = true;
        const ImageData image = decodeImage(path, &progress);
        EXPECT_FALSE(image.ok);
        EXPECT_EQ(image.error, "Cancelled") << path;
    }
}

TEST(DecodeImage, CameraDataFromExifWhenTheDecoderHasNone) {
    TempFolder folder;
    const Bytes jpeg = pf::withSegments(pf::jpeg(16, 16, pf::flatRgb(16, 16, 10, 200, 30)),
                                        {pf::exifSegment({{271, 2, "Oxtaline Optics ", 0, 1, false},
                                                          {37386, 5, "", 35, 1, true}})});
    const ImageData image = decodeImage(saved(folder, "x.jpg", jpeg), nullptr);
    ASSERT_TRUE(image.ok) << image.error;
    // The tag's text ends in a space, which is trimmed; the focal length is stored as the fraction
    // 35/1.
    EXPECT_EQ(image.cameraMake, "Oxtaline Optics");
    EXPECT_FLOAT_EQ(image.focalLength, 35.0f);
    // JPEG is lossy, so the green 200 gets a tolerance.
    EXPECT_NEAR(image.pixels[1], 200, 3);
}

TEST(DecodeImage, SmallDngThroughLibRaw) {
    TempFolder folder;
    const std::string path = saved(folder, "small.dng", smallDng());
    LoadProgress progress;
    const ImageData image = decodeImage(path, &progress);
    ASSERT_TRUE(image.ok) << image.error;
    EXPECT_EQ(image.width, 64);
    EXPECT_EQ(image.height, 48);
    EXPECT_EQ(image.cameraMake, "Oxtaline");
    EXPECT_EQ(image.cameraModel, "Test Camera");
    // Left half red, right half green.
    const uint8_t* left = &image.pixels[(size_t(24) * 64 + 8) * 4];
    const uint8_t* right = &image.pixels[(size_t(24) * 64 + 56) * 4];
    // Only a margin is checked, since LibRaw's colour and tone steps change the numbers. x = 8 and
    // x = 56 lie well away from the edge at 32.
    EXPECT_GT(left[0], left[1] + 50);
    EXPECT_GT(right[1], right[0] + 50);
    EXPECT_EQ(left[3], 255);

    const Image16 deep = decodeImageFile16(path, true);
    ASSERT_TRUE(deep.ok) << deep.error;
    EXPECT_TRUE(deep.linear);
    EXPECT_EQ(deep.width, 64);
    // Image16 has three samples per pixel and no alpha, so the factor is 3 where the 8-bit picture
    // uses 4.
    EXPECT_GT(deep.pixels[(size_t(24) * 64 + 8) * 3], deep.pixels[(size_t(24) * 64 + 8) * 3 + 1]);
}

TEST(DecodeImage, RealCameraRawWithPreviewFirst) {
    if (!haveCr2()) GTEST_SKIP() << "no camera RAW (scripts/setup.sh fetches it)";
    LoadProgress progress;
    ImageData preview;
    float fractionAtPreview = -1;
    progress.preview = [&](ImageData&& p) {
        // The fraction is taken inside the callback because it moves on as soon as decoding
        // continues.
        fractionAtPreview = progress.fraction.load();
        preview = std::move(p);
    };
    // The fraction is sampled while LibRaw works: it must never go back.
    std::atomic<bool> finished{false};
    std::vector<float> seen;
    std::thread watcher([&] {
        while (!finished) {
            seen.push_back(progress.fraction.load());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    const ImageData image = decodeImage(kCr2, &progress);
    // Stop and join come before the first ASSERT: a failed ASSERT returns at once, and destroying
    // a thread that is still joinable ends the process. After the join, `seen` can be read without
    // a lock.
    finished = true;
    watcher.join();
    ASSERT_TRUE(image.ok) << image.error;
    EXPECT_EQ(image.cameraMake, "Canon");
    EXPECT_EQ(image.cameraModel, "EOS 30D");
    EXPECT_GT(image.focalLength, 0.0f);
    EXPECT_GT(image.width, 3000);
    EXPECT_GT(image.height, 2000);
    EXPECT_EQ(image.pixels.size(), size_t(image.width) * image.height * 4);
    EXPECT_EQ(progress.stageText(), "Done");
    ASSERT_TRUE(preview.ok);
    // 0.05 + 0.87 * 3 / 89 is about 0.079, where the loading stage begins.
    EXPECT_LT(fractionAtPreview, 0.05f + 0.87f * 3 / 89);  // before LibRaw loads the RAW data
    EXPECT_GE(preview.width, 64);
    EXPECT_EQ(preview.pixels.size(), size_t(preview.width) * preview.height * 4);
    EXPECT_EQ(preview.width > preview.height, image.width > image.height);
    for (size_t i = 1; i < seen.size(); ++i) ASSERT_GE(seen[i], seen[i - 1]) << "fraction went back at sample " << i;
    // Without several samples the loop above would prove nothing.
    EXPECT_GT(seen.size(), 3u);
}

TEST(DecodeImage, CancellingARawDecodeWhileItUnpacksOrDevelops) {
    if (!haveCr2()) GTEST_SKIP() << "no camera RAW (scripts/setup.sh fetches it)";
    {
        // Cancelled before LibRaw has opened the file.
        LoadProgress progress;
        progress.cancel = true;
        const ImageData image = decodeImage(kCr2, &progress);
        EXPECT_EQ(image.error, "Cancelled");
    }
    {
        // Cancelled as the preview arrives, before the unpack starts.
        LoadProgress progress;
        progress.preview = [&](ImageData&&) { progress.cancel = true; };
        const ImageData image = decodeImage(kCr2, &progress);
        EXPECT_FALSE(image.ok);
        EXPECT_EQ(image.error, "Cancelled");
    }
    {
        // Cancelled by another thread while the picture develops.
        LoadProgress progress;
        // Loading ends at 0.05 + 0.87 * 23 / 89, about 0.275, so a fraction of 0.3 means a later
        // stage is running.
        std::thread canceller([&] {
            while (progress.fraction.load() < 0.3f) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            progress.cancel = true;
        });
        const ImageData image = decodeImage(kCr2, &progress);
        canceller.join();
        EXPECT_FALSE(image.ok);
        EXPECT_EQ(image.error, "Cancelled");
        EXPECT_TRUE(image.pixels.empty());
    }
}

TEST(DecodeImage, RealCameraRawAtSixteenBits) {
    if (!haveCr2()) GTEST_SKIP() << "no camera RAW (scripts/setup.sh fetches it)";
    for (bool linear : {false, true}) {
        const Image16 image = decodeImageFile16(kCr2, linear);
        ASSERT_TRUE(image.ok) << image.error;
        EXPECT_EQ(image.linear, linear);
        EXPECT_EQ(image.pixels.size(), size_t(image.width) * image.height * 3);
    }
}

TEST(RawProgress, StagesFillFiveToNinetyTwoPercentAndNeverGoBack) {
    LoadProgress progress;
    // Without a progress record the callback returns 0, which tells LibRaw to go on.
    EXPECT_EQ(rawProgressCallback(nullptr, LIBRAW_PROGRESS_LOAD_RAW, 1, 2), 0);
    rawProgressCallback(&progress, LIBRAW_PROGRESS_LOAD_RAW, 1, 2);  // index 3: start 3, weight 20
    // Step 1 of 2 counts as half of the weight 20: 3 + 10 = 13 of 89, about 0.177.
    EXPECT_NEAR(progress.fraction.load(), 0.05f + 0.87f * 13.0f / 89.0f, 1e-6);
    EXPECT_EQ(progress.stageText().rfind("RAW: ", 0), 0u);
    rawProgressCallback(&progress, LIBRAW_PROGRESS_OPEN, 0, 0);  // earlier stage: stays
    EXPECT_NEAR(progress.fraction.load(), 0.05f + 0.87f * 13.0f / 89.0f, 1e-6);
    rawProgressCallback(&progress, LIBRAW_PROGRESS_STRETCH, 5, 5);  // the last weighted stage, done
    EXPECT_NEAR(progress.fraction.load(), 0.92f, 1e-6);
    EXPECT_EQ(rawProgressCallback(&progress, 1 << 25, 0, 0), 0);  // beyond the table
    EXPECT_NEAR(progress.fraction.load(), 0.92f, 1e-6);
    progress.cancel = true;
    // A value other than 0 makes LibRaw stop; this is how `cancel` reaches a running decode.
    EXPECT_EQ(rawProgressCallback(&progress, LIBRAW_PROGRESS_INTERPOLATE, 0, 1), 1);

    // LibRaw's open stages move the bar past 0.05 before the decoder reports
    // "Decoding RAW data" at 0.05: the stage text changes, the bar stays.
    LoadProgress open;
    rawProgressCallback(&open, LIBRAW_PROGRESS_SIZE_ADJUST, 1, 1);
    const float afterOpen = open.fraction.load();
    ASSERT_GT(afterOpen, 0.05f);
    reportStage(&open, "Decoding RAW data", 0.05f);
    EXPECT_EQ(open.stageText(), "Decoding RAW data");
    EXPECT_EQ(open.fraction.load(), afterOpen);
    // A negative fraction changes the text and leaves the bar alone.
    reportStage(&open, "Decoding TIFF", -1.0f);
    EXPECT_EQ(open.fraction.load(), afterOpen);
}

TEST(PixelRows, TurnedPreviewsAndConversions) {
    // 160 x 120 with orientation 6: 120 x 160, whose first row is the source's
    // first column read from the bottom up.
    const int W = 160, H = 120;
    Bytes src(size_t(W) * H * 4);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            uint8_t* p = &src[(size_t(y) * W + x) * 4];
            // Each pixel stores its own column and row (at most 159 and 119, so a byte is enough),
            // which lets the checks below name the source of an output pixel.
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            p[2] = 7;
            p[3] = 255;
        }
    const auto at = [](const Bytes& img, int w, int x, int y) { return &img[(size_t(y) * w + x) * 4]; };
    Bytes out(src.size());
    // The range counts output rows: a quarter turn gives W rows of H pixels, hence 0 to W here and
    // 0 to H for the half turn.
    rotateRowsRgba(src.data(), W, H, out.data(), 6)(0, W, 0);
    for (int c = 0; c < H; ++c) {
        EXPECT_EQ(at(out, H, c, 0)[0], 0);
        EXPECT_EQ(at(out, H, c, 0)[1], H - 1 - c);
    }
    // The codes follow LibRaw's flip values, where 5 is a quarter turn to the left. Under EXIF
    // numbering 5 would be a transpose and (0, 0) would stay in place.
    rotateRowsRgba(src.data(), W, H, out.data(), 5)(0, W, 0);
    EXPECT_EQ(at(out, H, 0, 0)[0], W - 1);  // new (0, 0) = source (W-1, 0)
    EXPECT_EQ(at(out, H, 0, 0)[1], 0);
    EXPECT_EQ(at(out, H, 5, 9)[0], W - 1 - 9);
    EXPECT_EQ(at(out, H, 5, 9)[1], 5);
    rotateRowsRgba(src.data(), W, H, out.data(), 3)(0, H, 0);
    EXPECT_EQ(at(out, W, 0, 0)[0], W - 1);
    EXPECT_EQ(at(out, W, 0, 0)[1], H - 1);

    const uint16_t deep[] = {65535, 128, 129, 127, 383, 32896};
    Bytes rgba(8);
    rgb16ToRgbaRows(deep, rgba.data(), 2)(0, 1, 0);
    EXPECT_EQ(rgba, (Bytes{255, 0, 1, 255, 0, 1, 128, 255}));
    const uint8_t rgb[] = {1, 2, 3, 4, 5, 6};
    rgbToRgbaRows(rgb, rgba.data(), 2)(0, 1, 0);
    EXPECT_EQ(rgba, (Bytes{1, 2, 3, 255, 4, 5, 6, 255}));
}

// The camera RAW with its embedded JPEG preview replaced, in place, by a
// 64 x 64 JPEG whose scan names Huffman and quantization tables that no segment
// defines: the preview is refused before the decoding library sees it, and
// the RAW itself still decodes.
TEST(DecodeImage, ARawPreviewNamingTablesNeverDefinedIsRefused) {
    if (!haveCr2()) GTEST_SKIP() << "no camera RAW (scripts/setup.sh fetches it)";
    Bytes thumbnail;
    {
        LibRaw raw(0);
        ASSERT_EQ(raw.open_file(kCr2.c_str()), 0);
        ImageData preview;
        // The original preview has to pass first; otherwise the refusal further down could have
        // another cause.
        ASSERT_TRUE(rawPreviewFromThumbnail(raw, preview));
        ASSERT_EQ(raw.imgdata.thumbnail.tformat, LIBRAW_THUMBNAIL_JPEG);
        const auto* bytes = reinterpret_cast<const uint8_t*>(raw.imgdata.thumbnail.thumb);
        // Copied because LibRaw owns the thumbnail and frees it when `raw` goes out of scope.
        thumbnail.assign(bytes, bytes + raw.imgdata.thumbnail.tlength);
    }
    Bytes file = test_support::readFile(kCr2);
    // The first 4096 bytes are enough to find the preview in the file; the thumbnail has to be at
    // least that long.
    const auto at = std::search(file.begin(), file.end(), thumbnail.begin(), thumbnail.begin() + 4096);
    ASSERT_NE(at, file.end());
    Bytes hostile = test_support::readFile(std::filesystem::path(OXTALINE_TEST_FIXTURES) / "hostile" /
                                           "decode_stb/jpeg-scan-with-undefined-huffman-table-59-bytes.jpg");
    // The edits below write to fixed offsets in the frame header, so a fixture of another length
    // must not get through.
    ASSERT_EQ(hostile.size(), 59u);
    hostile[8] = 64;  // height
    hostile[10] = 64;  // width
    // Clearing the whole slot removes the rest of the old JPEG, and writing in place keeps the
    // file's size and offsets, so the RAW structure still holds.
    std::fill(at, at + long(thumbnail.size()), uint8_t(0));
    std::copy(hostile.begin(), hostile.end(), at);
    TempFolder folder;
    const std::string path = saved(folder, "hostile-preview.cr2", file);

    LibRaw raw(0);
    ASSERT_EQ(raw.open_file(path.c_str()), 0);
    ImageData preview;
    EXPECT_FALSE(rawPreviewFromThumbnail(raw, preview));
    EXPECT_FALSE(preview.ok);

    LoadProgress progress;
    bool previewShown = false;
    progress.preview = [&](ImageData&&) { previewShown = true; };
    const ImageData image = decodeImage(path, &progress);
    // A refused preview is not an error of the decode: the callback is skipped and the picture
    // still arrives.
    EXPECT_TRUE(image.ok) << image.error;
    EXPECT_FALSE(previewShown);
}
