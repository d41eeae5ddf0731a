// Real exports through Debian's ffmpeg: every format row, then the mixed sound
// decoded again.
#include <gtest/gtest.h>

#include <stb_image.h>

#include "media/encoder_list.h"
#include "media/export_command.h"
#include "media/export_job.h"
#include "media/process.h"
#include "tests/media/export_fixtures.h"
#include "tests/media/media_fixtures.h"
#include "tests/support/temp_folder.h"

using namespace export_test;
using nlohmann::json;

namespace {

// The size fits the colour chart exactly: 4 patches of 64 across make 256 and 2 of 72 down make
// 144. At the 25 frames a second these tests count with, 10 frames last 0.4 s.
constexpr int kW = 256, kH = 144, kFrames = 10;

// Gives the first stream of that type, or null when there is none. The pointer leads into report,
// so callers keep the report in a variable for as long as they use it. report must have a
// "streams" member, because [] on a const json does not add a missing key.
const json* streamOf(const json& report, const std::string& type) {
    for (const json& s : report["streams"])
        if (s.value("codec_type", "") == type) return &s;
    return nullptr;
}

// The colour atom of a MOV file as the demuxer's trace reports it.
std::string movColourAtom(const std::string& path) {
    std::string out, err;
    runCapture({"ffprobe", "-v", "trace", path}, out, &err);
    const size_t at = err.find("nclc:");
    // Cuts from "nclc:" to the end of that line. An empty string means that no such atom was
    // reported, which a comparison with the expected text then rejects.
    return at == std::string::npos ? std::string() : err.substr(at, err.find('\n', at) - at);
}

// A colour chart, RGBA rows top first: a 4 x 2 grid of flat patches, the
// saturated primaries and secondaries, a grey and a skin tone, each patch
// 64 x 72 pixels (whole JPEG blocks and chroma pairs).
constexpr int kPatchW = 64, kPatchH = 72;
constexpr uint8_t kPatches[8][3] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},     {255, 255, 0},
                                    {0, 255, 255}, {255, 0, 255}, {128, 128, 128}, {224, 172, 140}};

std::vector<uint8_t> colourChart(int width, int height) {
    // Filling with 255 sets the alpha bytes; the loops below write only red, green and blue.
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4, 255);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Row times 4 plus column picks the patch: x = 200, y = 100 gives column 3 and row 1,
            // so entry 7, {224, 172, 140}. The two min() calls keep the index inside the table for
            // larger pictures by stretching the last column and row.
            const uint8_t* colour = kPatches[std::min(y / kPatchH, 1) * 4 + std::min(x / kPatchW, 3)];
            uint8_t* p = rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
            p[0] = colour[0], p[1] = colour[1], p[2] = colour[2];
        }
    }
    return rgba;
}

// The largest difference of any component between a decoded picture
// (`channels` per pixel, rows top first) and the chart, inside the patches
// (8 pixels from their edges, where chroma filters and blocks blur them).
int largestPatchDifference(const std::vector<uint8_t>& decoded, int channels, const std::vector<uint8_t>& chart) {
    int worst = 0;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const int px = x % kPatchW, py = y % kPatchH;
            // Leaves px 8 to 55 and py 8 to 63 of each patch, so 48 x 56 pixels are compared.
            if (px < 8 || px >= kPatchW - 8 || py < 8 || py >= kPatchH - 8) continue;
            for (int c = 0; c < 3; ++c) {
                // The two strides differ: decoded has channels bytes a pixel, the chart has 4.
                // Storing the bytes as int lets the difference below go negative before abs().
                const int a = decoded[(static_cast<size_t>(y) * kW + x) * static_cast<size_t>(channels) + c];
                const int b = chart[(static_cast<size_t>(y) * kW + x) * 4 + static_cast<size_t>(c)];
                worst = std::max(worst, std::abs(a - b));
            }
        }
    }
    return worst;
}

}  // namespace

// Exports the same short clip once per format and probes the result. Three kinds of output take
// separate paths: picture sequences and audio-only files are checked first and end with continue,
// so the code after them deals with single files that have a video stream.
TEST(ExportRun, EveryFormatRowGivesTheStreamsItsCommandAskedFor) {
    test_support::TempFolder folder;
    const auto clip = makePictureClip(folder.path(), kW, kH, kFrames);
    const auto frames = bottomUpFrames(clip, kW, kH, kFrames);
    ASSERT_EQ(frames.size(), static_cast<size_t>(kFrames));
    const Timeline tl = soundTimeline({soundClip(clip.string(), 0, kFrames)}, kW, kH);

    struct Row {
        int format;
        const char* codec;
        const char* pixelFormat;  // as ffmpeg decodes it; empty: audio only
        const char* audioCodec;   // empty: no sound stream
        const char* profile;      // ProRes and DNxHR; empty: not checked
        bool colourTags;
    };
    // ffmpeg decodes ProRes 4444 as 12-bit whatever the encoder was given.
    const std::vector<Row> rows = {
        {0, "h264", "yuv420p", "aac", "", true},
        {1, "hevc", "yuv420p", "aac", "", true},
        {2, "prores", "yuv422p10le", "aac", "HQ", true},
        {3, "prores", "yuv444p12le", "aac", "4444", true},
        {4, "dnxhd", "yuv422p", "aac", "DNXHR HQ", true},
        {5, "png", "rgb24", "", "", false},
        {6, "h264", "yuv420p", "aac", "", true},
        {7, "hevc", "yuv420p", "aac", "", true},
        {8, "av1", "yuv420p", "aac", "", true},
        {9, "vp9", "yuv420p", "opus", "", true},
        {10, "prores", "yuv422p10le", "aac", "Proxy", true},
        {11, "prores", "yuv422p10le", "aac", "LT", true},
        {12, "prores", "yuv422p10le", "aac", "Standard", true},
        {13, "prores", "yuv444p12le", "aac", "XQ", true},
        {14, "dnxhd", "yuv422p", "aac", "DNXHR LB", true},
        {15, "dnxhd", "yuv422p", "aac", "DNXHR SQ", true},
        {16, "dnxhd", "yuv422p10le", "aac", "DNXHR HQX", true},
        {17, "dnxhd", "yuv444p10le", "aac", "DNXHR 444", true},
        {18, "ffv1", "yuv420p", "aac", "", true},
        {19, "h264", "yuv420p", "aac", "", true},
        {20, "gif", "bgra", "", "", false},
        {21, "mjpeg", "yuvj444p", "", "", false},
        {22, "tiff", "rgb24", "", "", false},
        {23, "pcm_s24le", "", "", "", false},
        {24, "flac", "", "", "", false},
        {25, "mp3", "", "", "", false},
        {26, "aac", "", "", "", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(formatName(r.format));
        // A new folder for each row, so the file listings below see this export alone; the source
        // clip lives in the other folder.
        test_support::TempFolder out;
        ExportSettings s;
        exportSettingsFromJson(json{{"format", r.format}}, s);  // the container's sound codec rule
        s.path = (out.path() / (std::string("export.") + formatExtension(r.format))).string();
        s.width = kW;
        s.height = kH;
        s.rangeStart = 0;
        s.rangeEnd = kFrames;
        runExport(tl, s, frames);
        // A failed ASSERT inside a helper leaves that helper only, so the test has to ask for it
        // and stop itself; otherwise it would go on to probe a bad file.
        if (HasFatalFailure()) return;

        if (formatIsImageSequence(r.format)) {
            std::vector<std::string> expected;
            for (int i = 1; i <= kFrames; ++i) {
                char name[64];
                // The number goes between the chosen name and its extension, starting at 1:
                // export.png becomes export_000001.png to export_000010.png.
                std::snprintf(name, sizeof name, "export_%06d.%s", i, formatExtension(r.format));
                expected.push_back(name);
            }
            EXPECT_EQ(filesIn(out.path()), expected);
            const json report = probeExport(out.path() / expected[0]);
            const json* video = streamOf(report, "video");
            ASSERT_TRUE(video);
            EXPECT_EQ((*video)["codec_name"], r.codec);
            EXPECT_EQ((*video)["pix_fmt"], r.pixelFormat);
            EXPECT_EQ((*video)["width"], kW);
            continue;
        }
        // The file ffmpeg wrote took the chosen name; nothing else is left.
        EXPECT_EQ(filesIn(out.path()), std::vector<std::string>{std::filesystem::path(s.path).filename().string()});
        const json report = probeExport(s.path);
        const json* video = streamOf(report, "video");
        const json* audio = streamOf(report, "audio");
        if (formatIsAudioOnly(r.format)) {
            EXPECT_FALSE(video);
            ASSERT_TRUE(audio);
            EXPECT_EQ((*audio)["codec_name"], r.codec);
            // ffprobe reports sample_rate as text but channels as a number, and a json string
            // never equals a json number, hence the quotes here and none below.
            EXPECT_EQ((*audio)["sample_rate"], "48000");
            EXPECT_EQ((*audio)["channels"], 2);
            // 10 / 25 = 0.4 s. The 0.06 s of slack leaves room for codecs that work in blocks,
            // such as AAC with 1024 samples, about 21 ms at 48000 Hz.
            EXPECT_NEAR(std::stod(report["format"]["duration"].get<std::string>()), kFrames / 25.0, 0.06);
            continue;
        }
        ASSERT_TRUE(video);
        EXPECT_EQ((*video)["codec_name"], r.codec);
        EXPECT_EQ((*video)["width"], kW);
        EXPECT_EQ((*video)["height"], kH);
        // ffprobe fills this field only when told to count frames, so it tells how many were
        // really read and not what a header claims. It is text as well.
        EXPECT_EQ((*video)["nb_read_frames"], std::to_string(kFrames));
        EXPECT_EQ((*video)["pix_fmt"], r.pixelFormat);
        if (*r.profile) {
            EXPECT_EQ(video->value("profile", ""), r.profile);
        }
        if (r.colourTags) {
            EXPECT_EQ(video->value("color_range", ""), "tv");
            EXPECT_EQ(video->value("color_space", ""), "bt709");
            EXPECT_EQ(video->value("color_primaries", ""), "bt709");
            EXPECT_EQ(video->value("color_transfer", ""), "bt709");
        }
        if (r.colourTags && formatKind(r.format) == kExportProRes) {
            // The ProRes frame header (read above) and the MOV colour atom agree.
            EXPECT_EQ(movColourAtom(s.path), "nclc: pri 1 trc 1 matrix 1");
        }
        if (*r.audioCodec) {
            ASSERT_TRUE(audio);
            EXPECT_EQ((*audio)["codec_name"], r.audioCodec);
        } else {
            EXPECT_FALSE(audio);
        }
    }
}

// The other colour settings on every row that takes colour tags and that this
// machine encodes: the sRGB transfer with the full range (ProRes and DNxHR
// always tag the limited range), and ProRes with a start timecode.
TEST(ExportRun, EveryVideoRowTagsItsStreamAsItsColourSettingsSay) {
    constexpr int frameCount = 3;
    // The chart goes in without being flipped, as only the tags are read back here and no pixels.
    const std::vector<std::vector<uint8_t>> frames(frameCount, colourChart(kW, kH));
    const Timeline tl = soundTimeline({}, kW, kH);
    struct Variant {
        int format;
        int colorTag;
        bool fullRange;
        const char* timecode;
    };
    std::vector<Variant> variants;
    for (int format = 0; format < 27; ++format) {
        // Depends on the order of ExportFormatKind: the kinds up to kExportFFV1 are the ones
        // tested for colour tags, so moving or inserting a kind changes what is covered.
        if (formatKind(format) <= kExportFFV1) variants.push_back({format, 2, true, ""});
    }
    variants.push_back({2, 1, false, "01:00:00:00"});
    int exported = 0;
    for (const Variant& v : variants) {
        SCOPED_TRACE(std::string(formatName(v.format)) + (*v.timecode ? " with a timecode" : ""));
        ExportSettings s;
        exportSettingsFromJson(json{{"format", v.format}}, s);
        // Skips formats whose chosen encoder is not available. The count of exports checked after
        // the loop keeps the test from passing when all of them were skipped.
        if (!encoderAvailable(chooseVideoEncoder(s))) continue;
        test_support::TempFolder out;
        s.path = (out.path() / (std::string("tags.") + formatExtension(v.format))).string();
        s.width = kW;
        s.height = kH;
        s.rangeEnd = frameCount;
        s.audio = false;
        s.colorTag = v.colorTag;
        s.fullRange = v.fullRange;
        s.timecode = v.timecode;
        runExport(tl, s, frames);
        if (HasFatalFailure()) return;
        ++exported;
        const json report = probeExport(s.path);
        const json* video = streamOf(report, "video");
        ASSERT_TRUE(video);
        const ExportFormatKind kind = formatKind(v.format);
        const bool limitedOnly = kind == kExportProRes || kind == kExportDNxHR;
        EXPECT_EQ(video->value("color_space", ""), "bt709");
        EXPECT_EQ(video->value("color_primaries", ""), "bt709");
        // iec61966-2-1 is ffmpeg's name for the sRGB transfer, which belongs to colorTag 2 here.
        EXPECT_EQ(video->value("color_transfer", ""), v.colorTag == 2 ? "iec61966-2-1" : "bt709");
        EXPECT_EQ(video->value("color_range", ""), v.fullRange && !limitedOnly ? "pc" : "tv");
        if (*v.timecode) {
            // The timecode is looked up among the stream's own tags. Without a tags object the
            // lookup gives an empty string, so the check fails and nothing throws.
            EXPECT_EQ(video->value("tags", json::object()).value("timecode", ""), v.timecode);
        }
    }
    EXPECT_GT(exported, 0);
}

// Saturated primaries and greys survive a ProRes export decoded by ffmpeg with
// no colour hints (it reads the stream's own tags), within 2 levels; read with
// the BT.601 matrix, saturated red would come back as 233.
TEST(ExportRun, ProResDecodesToTheRenderedColours) {
    test_support::TempFolder folder;
    const std::vector<uint8_t> chart = colourChart(kW, kH);
    // The export takes rows bottom first, while chart keeps them top first to match the decoded
    // picture. Without the flip, red would be compared with cyan.
    std::vector<uint8_t> bottomUp = chart;
    flipRows(bottomUp, kW, kH);
    for (int format : {2, 3}) {
        SCOPED_TRACE(formatName(format));
        ExportSettings s;
        exportSettingsFromJson(json{{"format", format}}, s);
        s.path = folder.file(std::string("chart") + std::to_string(format) + ".mov").string();
        s.width = kW;
        s.height = kH;
        s.rangeEnd = 2;
        s.audio = false;
        runExport(soundTimeline({}, kW, kH), s, {bottomUp, bottomUp});
        if (HasFatalFailure()) return;
        std::string raw, err;
        // Exact rounding in the converter: its fast path alone is up to 3
        // levels off, whatever the tags.
        ASSERT_EQ(runCapture({media_test::realFfmpeg(), "-v", "error", "-i", s.path, "-frames:v", "1", "-sws_flags",
                              "accurate_rnd+full_chroma_int", "-f", "rawvideo", "-pix_fmt", "rgb24", "pipe:1"},
                             raw, &err),
                  0)
            << err;
        // 256 x 144 x 3 = 110592 bytes. This must hold before the comparison, which indexes
        // without a bounds check.
        ASSERT_EQ(raw.size(), static_cast<size_t>(kW * kH * 3));
        const std::vector<uint8_t> rgb(raw.begin(), raw.end());
        EXPECT_LE(largestPatchDifference(rgb, 3, chart), 2);
    }
}

// A JPEG sequence reads back as it was rendered in JPEG readers, which decode
// with the BT.601 matrix: the program's own picture library and ImageMagick.
TEST(ExportRun, JpegSequenceReadsBackAsRenderedInJpegReaders) {
    test_support::TempFolder folder;
    const std::vector<uint8_t> chart = colourChart(kW, kH);
    std::vector<uint8_t> bottomUp = chart;
    flipRows(bottomUp, kW, kH);
    ExportSettings s;
    exportSettingsFromJson(json{{"format", 21}}, s);
    s.path = folder.file("chart.jpg").string();
    s.width = kW;
    s.height = kH;
    s.rangeEnd = 1;
    runExport(soundTimeline({}, kW, kH), s, {bottomUp});
    ASSERT_FALSE(HasFatalFailure());
    const std::string picture = folder.file("chart_000001.jpg").string();

    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(picture.c_str(), &w, &h, &n, 3);
    ASSERT_TRUE(pixels) << stbi_failure_reason();
    const std::vector<uint8_t> stb(pixels, pixels + static_cast<size_t>(kW) * kH * 3);
    stbi_image_free(pixels);
    ASSERT_EQ(w, kW);
    ASSERT_EQ(h, kH);
    EXPECT_LE(largestPatchDifference(stb, 3, chart), 2) << "the picture library";

    std::string raw, err;
    // command -v fails when convert is not installed. The skip covers just the ImageMagick half,
    // and a failure recorded above still counts.
    if (runCapture({"sh", "-c", "command -v convert"}, raw, nullptr) != 0) {
        GTEST_SKIP() << "ImageMagick is missing (scripts/setup.sh installs it)";
    }
    // -depth 8 gives one byte per component, which the size check and the comparison rely on.
    ASSERT_EQ(runCapture({"convert", picture, "-depth", "8", "rgb:-"}, raw, &err), 0) << err;
    ASSERT_EQ(raw.size(), static_cast<size_t>(kW * kH * 3));
    EXPECT_LE(largestPatchDifference(std::vector<uint8_t>(raw.begin(), raw.end()), 3, chart), 2) << "ImageMagick";
}

TEST(ExportRun, TheMixedSoundHasItsPlacesFadesVolumesAndTempo) {
    test_support::TempFolder folder;
    const std::string sine4 = makeSine(folder.path(), 4.0, "sine4.wav").string();
    const std::string sine1 = makeSine(folder.path(), 1.0, "sine1.wav").string();
    // A sine's RMS level is its peak divided by the square root of 2, here about 0.354.
    const double full = 0.5 / std::sqrt(2.0);  // the sine's own level
    struct Window {
        double from, to, level;  // seconds, expected level relative to full scale
    };
    struct Case {
        const char* what;
        Clip clip;
        float trackGain;
        std::vector<Window> windows;
    };
    auto with = [](Clip c, auto change) {
        change(c);
        return c;
    };
    // Clip places and lengths are in frames, 25 to the second: (25, 25) sounds from 1 s to 2 s.
    // Windows next to a sudden start or end keep at least 0.05 s away from it. A 25-frame fade
    // takes 1 s, so the window from 0 to 0.08 s is expected at 0.04 of the full level, the height
    // of a straight ramp at its middle, and the one around 0.5 s at half.
    const std::vector<Case> cases = {
        {"a later clip starts after the silence", soundClip(sine4, 25, 25), 1.0f,
         {{0.0, 0.95, 0.0}, {1.05, 1.95, full}, {2.05, 3.0, 0.0}}},
        {"fades ramp in and out", with(soundClip(sine4, 0, 50), [](Clip& c) { c.fadeIn = 25, c.fadeOut = 25; }), 1.0f,
         {{0.0, 0.08, 0.04 * full}, {0.45, 0.55, 0.5 * full}, {0.95, 1.05, full}, {1.45, 1.55, 0.5 * full},
          {1.92, 2.0, 0.04 * full}, {2.05, 3.0, 0.0}}},
        {"clip volume and track gain multiply",
         with(soundClip(sine4, 0, 50), [](Clip& c) { c.params[kParamVolume] = KeyTrack(0.5f); }), 0.5f,
         {{0.1, 1.9, 0.25 * full}, {2.05, 3.0, 0.0}}},
        {"double speed plays 4 s of source in 2 s",
         with(soundClip(sine4, 0, 50), [](Clip& c) { c.speed = 2.0f; }), 1.0f,
         {{0.1, 1.9, full}, {2.05, 3.0, 0.0}}},
        {"half speed stretches 1 s of source over 2 s",
         with(soundClip(sine1, 0, 50), [](Clip& c) { c.speed = 0.5f; }), 1.0f,
         {{0.1, 0.9, full}, {1.1, 1.9, full}, {2.05, 3.0, 0.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Timeline tl = soundTimeline({c.clip});
        // Multiplies with the clip's own volume: 0.5 x 0.5 leaves 0.25 of the level in the third
        // case.
        tl.tracks[0].gain = c.trackGain;
        ExportSettings s;
        s.format = 23;
        s.audioCodec = 1;
        s.channels = 1;
        s.rangeStart = 0;
        // 75 frames are 3 s, while each clip ends at 2 s, so the silence behind it is exported and
        // measured too.
        s.rangeEnd = 75;
        s.path = (folder.path() / "mix.wav").string();
        runExport(tl, s, {});
        if (HasFatalFailure()) return;
        const std::vector<int16_t> samples = decodeSound(s.path, 48000);
        EXPECT_NEAR(static_cast<double>(samples.size()) / 48000.0, 3.0, 0.01);
        for (const Window& w : c.windows) {
            const double level = rms(samples, 48000, w.from, w.to);
            // The slack grows with the level: 0.02 for silence, about 0.062 for the full 0.354.
            // The fixed part keeps the check usable where the expected level is 0.
            EXPECT_NEAR(level, w.level, 0.02 + 0.12 * w.level) << w.from << " .. " << w.to << " s";
        }
    }
}

TEST(ExportRun, AudioOnlyWithoutSoundIsSilentForTheWholeRange) {
    test_support::TempFolder folder;
    for (int format : {23, 24, 25, 26}) {
        SCOPED_TRACE(formatName(format));
        ExportSettings s;
        exportSettingsFromJson(json{{"format", format}}, s);
        // Starts at 10 so that the length must come from the range: 50 frames / 25 = 2 s, whereas
        // counting from 0 would give 2.4 s and fail.
        s.rangeStart = 10;
        s.rangeEnd = 60;  // 2 s
        s.path = (folder.path() / (std::string("silence.") + formatExtension(format))).string();
        runExport(soundTimeline({}), s, {});
        if (HasFatalFailure()) return;
        EXPECT_NEAR(std::stod(probeExport(s.path)["format"]["duration"].get<std::string>()), 2.0, 0.06);
        // Not compared with 0, as a lossy codec may decode silence to tiny values; 0.001 of full
        // scale is about 33 steps of a 16-bit sample.
        EXPECT_LT(rms(decodeSound(s.path, 48000), 48000, 0.0, 2.0), 0.001);
    }
}
