// The export dialog's plain rules: the sections and controls each format and
// its settings show, the control mappings and clamps, the preset comparison,
// the command text, the extension rule and the progress estimate.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "media/export_command.h"
#include "media/export_presets.h"
#include "timeline/timeline.h"
#include "video_ui/export/export_rules.h"

namespace {

// Looks a format up by its display name, so the tables below don't depend on format numbers. An
// unknown name records a failure but doesn't stop the test: the caller goes on with format 0, so a
// mistyped row may report a second mismatch that comes only from the wrong format.
int formatNamed(const std::string& name) {
    for (int i = 0; i < kExportFormatCount; ++i)
        if (name == formatName(i)) return i;
    ADD_FAILURE() << "no format " << name;
    return 0;
}

// What a section table row expects: a string of letters, one per section or
// control that must show; every other one must not.
struct Shown {
    const char* format;
    // Runs after the row's format and its first allowed audio codec are in place, so a row can
    // override either of them.
    std::function<void(ExportSettings&)> set;
    const char* expected;  // letters of the shown parts, see `letters` below
};

// The order of the add calls is the order of the letters in every expected string, so a flag added
// or moved here changes the strings in the table too. Whole strings are compared, which means a
// control shown by mistake fails a row just as a missing one does. The flags left out here, such
// as captions and barColour, are checked in the next test.
std::string letters(const ExportSections& v) {
    std::string s;
    auto add = [&s](bool on, char c) {
        if (on) s += c;
    };
    add(v.picture, 'P');
    add(v.customSize, 's');
    add(v.widthOnly, 'w');
    add(v.customRate, 'r');
    add(v.videoEncoder, 'V');
    add(v.hardware, 'h');
    add(v.rateControl, 'q');
    add(v.crf, 'c');
    add(v.bitrate, 'b');
    add(v.vbv, 'v');
    add(v.tune, 't');
    add(v.bitDepth, 'd');
    add(v.chroma, 'x');
    add(v.jpegQuality, 'j');
    add(v.colour, 'C');
    add(v.fullRange, 'f');
    add(v.audio, 'A');
    add(v.includeAudio, 'i');
    add(v.audioControls, 'a');
    add(v.audioBitrate, 'k');
    add(v.container, 'K');
    add(v.faststart, 'F');
    add(v.timecode, 'T');
    return s;
}

TEST(ExportSections, EachFormatKindAndSettingShowsItsControls) {
    const auto none = [](ExportSettings&) {};
    // Rows are easiest to read against the first one, H.264 with default settings. Rate mode 1,
    // for example, turns "qct" into "qbt" (bitrate instead of CRF), and rate mode 2 turns it into
    // "qbvt" (bitrate and VBV).
    const Shown cases[] = {
        {"H.264 (MP4)", none, "PVhqctdxCfAiakKFT"},
        {"H.264 (MP4)", [](ExportSettings& s) { s.hw = 1; }, "PVhqcdCfAiakKFT"},  // NVENC: no Tune, no Chroma
        {"H.264 (MP4)", [](ExportSettings& s) { s.rateMode = 1; }, "PVhqbtdxCfAiakKFT"},
        {"H.264 (MP4)", [](ExportSettings& s) { s.rateMode = 2; }, "PVhqbvtdxCfAiakKFT"},
        {"H.264 (MP4)", [](ExportSettings& s) { s.audio = false; }, "PVhqctdxCfAiKFT"},
        {"H.264 (MP4)", [](ExportSettings& s) { s.audioCodec = 6; }, "PVhqctdxCfAiaKFT"},  // ALAC: no bitrate
        {"H.264 (MP4)", [](ExportSettings& s) { s.resMode = 2; }, "PsVhqctdxCfAiakKFT"},
        {"H.264 (MP4)", [](ExportSettings& s) { s.resMode = 3; }, "PwVhqctdxCfAiakKFT"},
        {"H.264 (MP4)", [](ExportSettings& s) { s.fpsMode = 1; }, "PrVhqctdxCfAiakKFT"},
        {"H.265 / HEVC (MOV)", none, "PVhqctdxCfAiaKFT"},  // MOV takes PCM first: no bitrate
        {"H.264 (MKV)", none, "PVhqctdxCfAiaK"},  // Matroska: FLAC, no fast start, no timecode
        {"AV1 (MP4)", none, "PVhqcdCfAiakKFT"},    // no chroma for AV1
        {"AV1 (MP4)", [](ExportSettings& s) { s.hw = 1; }, "PVhqcdCfAiakKFT"},
        {"VP9 (WebM)", none, "PVqcdxCfAiak"},      // no hardware, no container
        {"Apple ProRes 422 HQ", none, "PVCAiaKFT"},
        {"Avid DNxHR HQ", none, "PVCAiaKFT"},
        {"FFV1 lossless (MKV)", none, "PVdxCfAiaK"},
        {"Animated GIF", none, "PV"},
        {"PNG image sequence", none, "PV"},
        {"JPEG image sequence", none, "PVj"},
        {"WAV (audio only)", none, "Aa"},
        {"MP3 (audio only)", [](ExportSettings& s) { s.audioCodec = 5; }, "Aak"},
        {"AAC / ALAC in M4A (audio only)", none, "AakKF"},
        {"WAV (audio only)", [](ExportSettings& s) { s.audio = false; }, "Aa"},  // audio-only ignores the check box
    };
    Timeline t;
    for (const Shown& c : cases) {
        ExportSettings s;
        s.format = formatNamed(c.format);
        // The emptiness check must come first, because front() on an empty list is undefined.
        // Formats that allow no audio codec get 0.
        s.audioCodec = allowedAudioCodecs(s.format).empty() ? 0 : allowedAudioCodecs(s.format).front();
        c.set(s);
        // Several rows share one format name, so the trace adds the hardware and rate modes. Rows
        // that differ in some other setting have to be told apart by their expected letters.
        SCOPED_TRACE(std::string(c.format) + " hw " + std::to_string(s.hw) + " rate " + std::to_string(s.rateMode));
        EXPECT_EQ(letters(exportSections(s, t, {}, 1920, 1080)), c.expected);
    }
}

// The steps share one timeline and one settings object, and each builds on the state the last one
// left, so their order matters.
TEST(ExportSections, RangeCaptionsAspectAndEncoderWarnings) {
    Timeline t;
    ExportSettings s;
    EXPECT_FALSE(exportSections(s, t, {}, 1920, 1080).inOutOffered) << "no In / Out range";
    t.in = 10;
    t.out = 10;
    EXPECT_FALSE(exportSections(s, t, {}, 1920, 1080).inOutOffered) << "an empty range";
    t.out = 40;
    EXPECT_TRUE(exportSections(s, t, {}, 1920, 1080).inOutOffered);

    EXPECT_FALSE(exportSections(s, t, {}, 1920, 1080).captions);
    t.addTrack("Captions", kTrackCaptions);
    EXPECT_FALSE(exportSections(s, t, {}, 1920, 1080).captions) << "an empty caption layer";
    Clip caption;
    caption.caption = true;
    caption.text = "Hello";
    caption.length = 25;
    // The layer exists but held no clip until now; it is the clip that makes the caption controls
    // appear.
    ASSERT_GT(t.addClip(t.trackOfKind(kTrackCaptions), caption, 0), 0);
    EXPECT_TRUE(exportSections(s, t, {}, 1920, 1080).captions);
    t.tracks[static_cast<size_t>(t.trackOfKind(kTrackCaptions))].visible = false;
    EXPECT_FALSE(exportSections(s, t, {}, 1920, 1080).captions) << "a hidden caption layer";

    EXPECT_FALSE(exportSections(s, t, {}, 1920, 1080).aspectDiffers);
    // The default timeline has the shape of 1920 x 1080, so a square output leaves space to fill.
    // The bar colour is offered with the default fit and disappears with fit 1, which crops
    // instead of adding bars.
    const ExportSections square = exportSections(s, t, {}, 1080, 1080);
    EXPECT_TRUE(square.aspectDiffers);
    EXPECT_TRUE(square.barColour);
    s.fit = 1;
    EXPECT_FALSE(exportSections(s, t, {}, 1080, 1080).barColour);
    t.height = 1;  // a height below 2 counts as 1
    // The timeline is now 2 x 1, the same 2:1 shape as the 32 x 16 output, so no difference may be
    // reported.
    t.width = 2;
    EXPECT_FALSE(exportSections(s, t, {}, 32, 16).aspectDiffers);

    const std::vector<std::string> debianLike = {"libx264", "libx265", "h264_nvenc", "hevc_nvenc", "h264_qsv",
                                                 "aac", "libopus"};
    // Drops the fit of 1 set above. The timeline keeps its 2 x 1 size.
    s = ExportSettings();
    EXPECT_FALSE(exportSections(s, t, debianLike, 1920, 1080).encoderMissing);
    s.hw = 3;  // AMF
    const ExportSections amf = exportSections(s, t, debianLike, 1920, 1080);
    // The encoder reported to the dialog has to be the one chooseVideoEncoder picks, or the
    // warning would be about a different encoder. The list above holds NVENC and QSV encoders but
    // none for AMF, hence the warning.
    EXPECT_EQ(amf.encoder, chooseVideoEncoder(s));
    EXPECT_TRUE(amf.encoderMissing);
    EXPECT_FALSE(exportSections(s, t, {}, 1920, 1080).encoderMissing) << "an unknown list warns of nothing";
    EXPECT_TRUE(encoderMissing(debianLike, "libaom-av1"));
    EXPECT_FALSE(encoderMissing(debianLike, ""));
}

TEST(ExportControls, MappingsAndClamps) {
    EXPECT_EQ(clampExportSize(5), 16);
    EXPECT_EQ(clampExportSize(40000), 16384);
    EXPECT_EQ(clampExportSize(1280), 1280);
    EXPECT_EQ(rateText(30000, 1001), "29.970");
    EXPECT_EQ(rateText(25, 0), "25.000") << "a denominator below 2 counts as 1";
    EXPECT_EQ(rateText(24000, 1001), "23.976");

    // One round trip through a combo box: the stored value, the row it selects, and the value that
    // row writes back. A stored value without a row of its own comes back changed: a bit depth of
    // 12 selects row 1 and is written as 10.
    struct Row {
        int stored, row, written;
    };
    for (const Row& r : {Row{8, 0, 8}, Row{10, 1, 10}, Row{12, 1, 10}, Row{9, 0, 8}}) {
        EXPECT_EQ(bitDepthRow(r.stored), r.row) << r.stored;
        EXPECT_EQ(bitDepthForRow(r.row), r.written);
    }
    for (const Row& r : {Row{420, 0, 420}, Row{422, 1, 422}, Row{444, 2, 444}, Row{411, 0, 420}}) {
        EXPECT_EQ(chromaRow(r.stored), r.row) << r.stored;
        EXPECT_EQ(chromaForRow(r.row), r.written);
    }
    // An unlisted sample rate falls back to the middle row, not the first: 22050 selects row 1 and
    // is written as 48000.
    for (const Row& r : {Row{44100, 0, 44100}, Row{48000, 1, 48000}, Row{96000, 2, 96000}, Row{22050, 1, 48000}}) {
        EXPECT_EQ(sampleRateRow(r.stored), r.row) << r.stored;
        EXPECT_EQ(sampleRateForRow(r.row), r.written);
    }
    for (const Row& r : {Row{1, 0, 1}, Row{2, 1, 2}, Row{6, 1, 2}}) {
        EXPECT_EQ(channelsRow(r.stored), r.row) << r.stored;
        EXPECT_EQ(channelsForRow(r.row), r.written);
    }

    ASSERT_EQ(commonExportSizes().size(), 14u);
    EXPECT_STREQ(commonExportSizes().back().label, "Cinemascope 2.39 1920 x 804");
    EXPECT_EQ(commonExportSizes().back().height, 804);
    // The size is asserted before the entries are indexed, so a shortened list stops the test here
    // instead of being read past its end.
    ASSERT_EQ(customExportRates().size(), 12u);
    EXPECT_EQ(customExportRates()[5].num, 30000);
    EXPECT_EQ(customExportRates()[5].den, 1001);
    EXPECT_EQ(exportAudioBitrates(), (std::vector<int>{64, 96, 128, 160, 192, 256, 320, 384, 512}));
    ASSERT_EQ(loudnessTargets().size(), 6u);
    EXPECT_EQ(loudnessTargets()[5].lra, 20);
    EXPECT_EQ(loudnessTargets()[1].truePeak, -2);

    const std::string date = localDateText();
    // Ten characters of date, a T and eight of time make 19. The digits depend on the clock, so
    // only separators are checked, and the asserted length keeps the indexes below in range.
    ASSERT_EQ(date.size(), 19u) << date;
    EXPECT_EQ(date[4], '-');
    EXPECT_EQ(date[10], 'T');
    EXPECT_EQ(date[13], ':');
}

TEST(ExportControls, AFormatChangeKeepsAnAllowedAudioCodecOrTakesTheDefault) {
    const int wav = formatNamed("WAV (audio only)");
    // Codec 0 isn't in the WAV list, so the first allowed codec replaces it. The next check shows
    // that a codec the new format does allow is kept.
    EXPECT_EQ(audioCodecForFormat(wav, 0), allowedAudioCodecs(wav).front()) << "AAC is not a WAV codec";
    EXPECT_EQ(audioCodecForFormat(formatNamed("H.264 (MKV)"), 5), 5) << "MP3 fits Matroska";
    EXPECT_EQ(audioCodecForFormat(formatNamed("Animated GIF"), 3), 3) << "no sound: unchanged";
}

TEST(ExportRules, ReplaceExtensionTable) {
    struct Case {
        const char* path;
        const char* ext;
        const char* expected;
    };
    // Only a dot after the last slash or backslash starts an extension, so "renders.final" keeps
    // its dot. With several dots the last one counts, a name that begins with its only dot is
    // replaced from that dot on, and an empty path stays empty.
    const Case cases[] = {
        {"/renders/clip.mp4", "mov", "/renders/clip.mov"},
        {"C:\\renders.final\\clip", "mov", "C:\\renders.final\\clip.mov"},
        {"/renders.final/clip", "mov", "/renders.final/clip.mov"},
        {"", "mov", ""},
        {"clip", "wav", "clip.wav"},
        {"clip.tar.gz", "mkv", "clip.tar.mkv"},
        {"/a/.hidden", "mp4", "/a/.mp4"},
        {"/a/b.", "png", "/a/b.png"},
        {"/renders/clip.MP4", "mp4", "/renders/clip.mp4"},
    };
    for (const Case& c : cases) EXPECT_EQ(replaceExtension(c.path, c.ext), c.expected) << c.path;
}

TEST(ExportRules, PresetComparisonAndCommandText) {
    const ExportPreset& first = builtinExportPresets().front();
    ExportSettings s;
    exportSettingsFromJson(first.settings, s);
    EXPECT_FALSE(presetModified(s, first.settings));
    // The comparison is by value, not by whether something was edited: one step up counts as
    // modified, and the step back clears it.
    s.crf += 1;
    EXPECT_TRUE(presetModified(s, first.settings));
    s.crf -= 1;
    EXPECT_FALSE(presetModified(s, first.settings));
    s.path = "/elsewhere.mp4";  // the output file is no part of a preset
    EXPECT_FALSE(presetModified(s, first.settings));
    // Keys a preset lacks take their defaults in the comparison.
    EXPECT_FALSE(presetModified(ExportSettings(), nlohmann::json::object()));
    EXPECT_TRUE(presetModified(ExportSettings(), nlohmann::json({{"crf", "high"}}))) << "an unreadable preset";

    // Each argument is followed by a space, the last one included, and only arguments that contain
    // a space are put in quotes.
    EXPECT_EQ(ffmpegCommandText({"ffmpeg", "-i", "-", "/my renders/out file.mp4"}),
              "ffmpeg -i - \"/my renders/out file.mp4\" ");
    EXPECT_EQ(ffmpegCommandText({"a\"b", "x y"}), "a\"b \"x y\" ") << "no other escaping";
    EXPECT_EQ(ffmpegCommandText({}), "");
    // Control characters are written out, so that no byte hides.
    EXPECT_EQ(ffmpegCommandText({std::string("ok\0x", 4), "a\tb\x7F", "two\nlines here"}),
              "ok\\x00x a\\x09b\\x7F \"two\\x0Alines here\" ");

    struct Held {
        std::string text;
        bool control;
    };
    // In UTF-8 the control characters U+0080 to U+009F are the byte C2 followed by 80 to 9F. C2
    // A0, the no-break space, lies just past that range and must pass, and a C2 that ends the text
    // has no second byte to judge, so it doesn't count.
    const Held held[] = {
        {"-metadata comment=ok -y", false},
        {"-metadata title=\xC3\xA9t\xC3\xA9 \xE2\x80\x94 \xC2\xA0", false},  // é, an em dash, a no-break space
        {std::string("a\0b", 3), true},
        {"a\nb", true},
        {"a\rb", true},
        {"a\tb", true},
        {"a\x1B[2Jb", true},
        {"a\x7F", true},
        {"a\u0085b", true},  // next line
        {"a\xC2\x9F", true},
        {"a\xC2", false},
    };
    for (const Held& h : held) EXPECT_EQ(holdsControlCharacter(h.text), h.control) << h.text;
}

TEST(ExportRules, ProgressStaysFiniteFromTheFirstMoment) {
    // Nothing written and no time elapsed: neither the rate nor the remaining time may come out of
    // a division by zero.
    const ExportProgress zero = exportProgress(0, 100, 0, 0.0);
    EXPECT_EQ(zero.total, 100);
    EXPECT_EQ(zero.rate, 0);
    EXPECT_TRUE(std::isfinite(zero.remaining));
    // One frame over the 0.001 s floor gives 1000 frames per second; dividing by the real 0.0002 s
    // would give 5000.
    const ExportProgress early = exportProgress(0, 100, 1, 0.0002);
    EXPECT_DOUBLE_EQ(early.rate, 1000) << "elapsed below 1 ms counts as 1 ms";
    EXPECT_TRUE(std::isfinite(early.remaining));
    EXPECT_EQ(exportProgress(5, 5, 0, 1).total, 1) << "an empty range counts one frame";
    EXPECT_EQ(exportProgress(5, 6, 0, 1).total, 1);
    // 50 frames in 2 s make 25 per second, and the 50 still to come take another 2 s.
    const ExportProgress half = exportProgress(0, 100, 50, 2.0);
    EXPECT_DOUBLE_EQ(half.rate, 25);
    EXPECT_DOUBLE_EQ(half.remaining, 2);
    const std::string text = exportProgressText(half, 50);
    // rfind from position 0 tests only the start of the text, so the format of the time after
    // "ETA" is left open.
    EXPECT_EQ(text.rfind("50 / 100 frames  25.0 fps  ETA ", 0), 0u) << text;
}

}  // namespace
