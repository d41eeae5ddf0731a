/*
 * Checks how ExportSettings travels to and from JSON, and the format and codec tables that go with
 * it. exportSettingsFromJson fills a record the caller owns, bringing most out-of-range numbers to
 * a permitted value, and exportSettingsToJson turns a record back into JSON, which the tests also
 * use to compare whole records. The format row links the two halves: it picks the list of allowed
 * sound codecs, and the reader fits audioCodec to that list once the keys are read. The tests
 * share no state, so they can run in any order.
 */
#include "media/export_settings.h"

#include <gtest/gtest.h>

#include <functional>

using nlohmann::json;

TEST(ExportSettings, DefaultRecordWritesThe39KeysWithoutPath) {
    ExportSettings s;
    // A path that is set shows that the writer leaves the key out on purpose, not merely because
    // there was nothing to write.
    s.path = "/home/me/film.mp4";
    const json j = exportSettingsToJson(s);
    // The count and the list work together: 39 names found among exactly 39 keys rule out an extra
    // key as well as a missing one.
    EXPECT_EQ(j.size(), 39u);
    EXPECT_FALSE(j.contains("path"));
    const std::vector<std::string> keys = {
        "format", "resMode", "width", "height", "fit", "padColor", "fpsMode", "fpsNum", "fpsDen", "rateMode",
        "crf", "bitrate", "maxrate", "bufsize", "speed", "tune", "hw", "bitDepth", "chroma", "level",
        "keyint", "bframes", "jpegQ", "colorTag", "fullRange", "audio", "audioCodec", "audioKbps", "sampleRate",
        "channels", "loudnorm", "lufs", "truePeak", "lra", "faststart", "chapters", "timecode", "audioLanguage",
        "extraArgs"};
    for (const auto& key : keys) EXPECT_TRUE(j.contains(key)) << key;
    EXPECT_EQ(j["padColor"], json::array({0.0, 0.0, 0.0}));
    // The kind of number needs its own check, because the library compares 18 and 18.0 as equal
    // and a value test would not notice crf turning into a float.
    EXPECT_TRUE(j["crf"].is_number_integer());
    EXPECT_TRUE(j["faststart"].is_boolean());
    EXPECT_TRUE(j["lufs"].is_number_float());
    EXPECT_EQ(j["lufs"].get<double>(), -14.0);
    EXPECT_EQ(j["level"], "");

    ExportSettings back;
    exportSettingsFromJson(j, back);
    // Comparing the JSON covers all 39 keys in one step but can't see path, which is why path gets
    // its own check on the next line.
    EXPECT_EQ(exportSettingsToJson(back), j);
    EXPECT_EQ(back.path, "");
}

TEST(ExportSettings, ReadingClampsEachValue) {
    // One input with a predicate on the record it yields. The expected text is only printed on
    // failure and never compared, so it has to be kept in step with the predicate by hand.
    struct Case {
        const char* input;
        std::function<bool(const ExportSettings&)> holds;
        const char* expected;
    };
    // Most numbers go to the nearest bound, as crf 80 gives 63. Sets of choices differ: channels 0
    // and 6 both give 2, and chroma 421 gives 420. sampleRate passes through unchanged. The
    // 23-digit width doesn't fit a 64-bit integer, so the library parses it as a double; it must
    // be clamped before conversion to int, which is undefined for such values. A padColor with two
    // entries is ignored whole, so its valid leading 1 isn't taken either.
    const std::vector<Case> cases = {
        {R"({"format": 99})", [](auto& s) { return s.format == 26; }, "format 26"},
        {R"({"format": -5})", [](auto& s) { return s.format == 0; }, "format 0"},
        {R"({"resMode": 7})", [](auto& s) { return s.resMode == 3; }, "resMode 3"},
        {R"({"width": 8, "height": 0})", [](auto& s) { return s.width == 16 && s.height == 16; }, "16 x 16"},
        {R"({"width": 100000, "height": 16385})", [](auto& s) { return s.width == 16384 && s.height == 16384; },
         "16384 x 16384"},
        {R"({"width": 55555555555555555555520, "height": -1e30})",
         [](auto& s) { return s.width == 16384 && s.height == 16; }, "16384 x 16"},
        {R"({"width": 16384, "height": 1080})", [](auto& s) { return s.width == 16384 && s.height == 1080; },
         "16384 x 1080 as stored"},
        {R"({"fit": -1})", [](auto& s) { return s.fit == 0; }, "fit 0"},
        {R"({"fit": 5})", [](auto& s) { return s.fit == 2; }, "fit 2"},
        {R"({"fpsMode": 3, "fpsNum": 0, "fpsDen": -2})",
         [](auto& s) { return s.fpsMode == 1 && s.fpsNum == 1 && s.fpsDen == 1; }, "fps 1, 1/1"},
        {R"({"rateMode": 9})", [](auto& s) { return s.rateMode == 2; }, "rateMode 2"},
        {R"({"crf": 80})", [](auto& s) { return s.crf == 63; }, "crf 63"},
        {R"({"crf": -1})", [](auto& s) { return s.crf == 0; }, "crf 0"},
        {R"({"bitrate": 0})", [](auto& s) { return s.bitrate == 1; }, "bitrate 1"},
        {R"({"maxrate": -3, "bufsize": -1})", [](auto& s) { return s.maxrate == 0 && s.bufsize == 0; }, "0, 0"},
        {R"({"speed": 12, "tune": 9, "hw": -2})",
         [](auto& s) { return s.speed == 8 && s.tune == 6 && s.hw == 0; }, "8, 6, 0"},
        {R"({"bitDepth": 9})", [](auto& s) { return s.bitDepth == 8; }, "bitDepth 8"},
        {R"({"bitDepth": 12})", [](auto& s) { return s.bitDepth == 10; }, "bitDepth 10"},
        {R"({"chroma": 421})", [](auto& s) { return s.chroma == 420; }, "chroma 420"},
        {R"({"chroma": 444})", [](auto& s) { return s.chroma == 444; }, "chroma 444"},
        {R"({"chroma": 422})", [](auto& s) { return s.chroma == 422; }, "chroma 422"},
        {R"({"keyint": -4})", [](auto& s) { return s.keyint == 0; }, "keyint 0"},
        {R"({"bframes": -7})", [](auto& s) { return s.bframes == -1; }, "bframes -1"},
        {R"({"jpegQ": 1})", [](auto& s) { return s.jpegQ == 2; }, "jpegQ 2"},
        {R"({"jpegQ": 40})", [](auto& s) { return s.jpegQ == 31; }, "jpegQ 31"},
        {R"({"colorTag": 3})", [](auto& s) { return s.colorTag == 2; }, "colorTag 2"},
        {R"({"audioCodec": 9})", [](auto& s) { return s.audioCodec == 6; }, "ALAC (clamped), which MP4 takes"},
        {R"({"audioKbps": 8})", [](auto& s) { return s.audioKbps == 32; }, "audioKbps 32"},
        {R"({"audioKbps": 5000})", [](auto& s) { return s.audioKbps == 1024; }, "audioKbps 1024"},
        {R"({"sampleRate": -5})", [](auto& s) { return s.sampleRate == -5; }, "sampleRate as read"},
        {R"({"channels": 0})", [](auto& s) { return s.channels == 2; }, "channels 2"},
        {R"({"channels": 6})", [](auto& s) { return s.channels == 2; }, "channels 2"},
        {R"({"channels": 1})", [](auto& s) { return s.channels == 1; }, "channels 1"},
        {R"({"padColor": [1, 0]})", [](auto& s) { return s.padColor[0] == 0.0f && s.padColor[1] == 0.0f; },
         "padColor unchanged"},
        {R"({"padColor": "red"})", [](auto& s) { return s.padColor[0] == 0.0f; }, "padColor unchanged"},
        {R"({"padColor": [1, 0.5, 0]})",
         [](auto& s) { return s.padColor[0] == 1.0f && s.padColor[1] == 0.5f && s.padColor[2] == 0.0f; },
         "padColor 1, 0.5, 0"},
        {R"({"lufs": -23.5, "truePeak": -2, "lra": 15})",
         [](auto& s) { return s.lufs == -23.5f && s.truePeak == -2.0f && s.lra == 15.0f; }, "loudness as read"},
        {R"({"level": "4.1", "timecode": "01:00:00:00", "audioLanguage": "eng", "extraArgs": "-x y"})",
         [](auto& s) {
             // level is text even when it looks like a number: "4.1" needs its quotes, and a bare
             // 4.1 raises a type error.
             return s.level == "4.1" && s.timecode == "01:00:00:00" && s.audioLanguage == "eng" && s.extraArgs == "-x y";
         },
         "texts as read"},
        {R"({"fullRange": true, "audio": false, "loudnorm": true, "faststart": false, "chapters": false})",
         [](auto& s) { return s.fullRange && !s.audio && s.loudnorm && !s.faststart && !s.chapters; }, "bools"},
        {R"({"crf": true})", [](auto& s) { return s.crf == 1; }, "a boolean reads as 1"},
        {R"({"crf": 20.7})", [](auto& s) { return s.crf == 20; }, "a fraction truncates"},
        {R"({"path": "/videos/out.mov"})", [](auto& s) { return s.path == "/videos/out.mov"; }, "path read"},
        // The container's sound codec rule runs after every key.
        {R"({"format": 9})", [](auto& s) { return s.audioCodec == 4; }, "WebM takes Opus"},
        {R"({"format": 23})", [](auto& s) { return s.audioCodec == 2; }, "WAV takes PCM 24-bit"},
        {R"({"format": 20, "audioCodec": 5})", [](auto& s) { return s.audioCodec == 5; }, "GIF leaves the codec"},
        {R"({"format": 2, "audioCodec": 1})", [](auto& s) { return s.audioCodec == 1; }, "MOV keeps PCM 16-bit"},
        {R"({"format": 25, "audioCodec": 0})", [](auto& s) { return s.audioCodec == 5; }, "MP3 takes MP3"},
        // Absent keys and values that are no object change nothing.
        {R"({})", [](auto& s) { return exportSettingsToJson(s) == exportSettingsToJson(ExportSettings{}); }, "default"},
        {R"([1, 2, 3])", [](auto& s) { return exportSettingsToJson(s) == exportSettingsToJson(ExportSettings{}); },
         "default"},
        {R"(42)", [](auto& s) { return exportSettingsToJson(s) == exportSettingsToJson(ExportSettings{}); }, "default"},
    };
    for (const Case& c : cases) {
        // A fresh record for each row keeps one input's values out of the next and lets the last
        // rows compare against plain defaults.
        ExportSettings s;
        // Malformed JSON in a row makes parse throw, which ends the whole test and leaves the
        // later rows unchecked.
        exportSettingsFromJson(json::parse(c.input), s);
        EXPECT_TRUE(c.holds(s)) << c.input << " should give " << c.expected << "; got "
                                << exportSettingsToJson(s).dump();
    }
}

TEST(ExportSettings, AWrongKindRaisesTheLibrarysTypeErrorAfterEarlierKeys) {
    ExportSettings s;
    // json keeps object keys sorted, so crf comes before format in the parsed object. That format
    // is still stored shows that the reader follows its own key order, not the input's.
    EXPECT_THROW(exportSettingsFromJson(json::parse(R"({"format": 3, "crf": "high"})"), s), json::type_error);
    EXPECT_EQ(s.format, 3);  // read before the faulty key
    // 18 is the default. Nothing is rolled back on a throw, so a caller that catches the error
    // holds a partly read record.
    EXPECT_EQ(s.crf, 18);
    ExportSettings t;
    // The conversion works one way only: true reads as the number 1, but the number 1 doesn't read
    // as a boolean.
    EXPECT_THROW(exportSettingsFromJson(json::parse(R"({"audio": 1})"), t), json::type_error);
    EXPECT_THROW(exportSettingsFromJson(json::parse(R"({"level": 4.1})"), t), json::type_error);
    EXPECT_THROW(exportSettingsFromJson(json::parse(R"({"lufs": "loud"})"), t), json::type_error);
}

TEST(ExportSettings, AccessorsClampAnyRow) {
    // 26 is the last row, so 27 is the first one past the end and must act like 26, just as -1
    // acts like 0.
    EXPECT_EQ(formatKind(27), kExportAudioOnly);
    EXPECT_EQ(formatKind(-1), kExportH264);
    EXPECT_STREQ(formatName(1000), "AAC / ALAC in M4A (audio only)");
    EXPECT_STREQ(formatName(-1000), "H.264 (MP4)");
    // The range runs two rows below the table and three above it, so the conditions must hold for
    // clamped rows too: 29 counts as audio only because it reads as row 26.
    for (int row = -2; row < 30; ++row) {
        const bool noSound = row == 5 || row == 20 || row == 21 || row == 22;
        EXPECT_EQ(formatHasAudio(row), !noSound) << row;
        EXPECT_EQ(formatIsAudioOnly(row), row >= 23) << row;
        EXPECT_EQ(formatIsImageSequence(row), row == 5 || row == 21 || row == 22) << row;
        const ExportFormatKind kind = formatKind(row);
        // This leans on the order of the enum: the kinds with rate control must stay at or before
        // kExportVP9. A kind added or moved across that point changes what is expected here.
        EXPECT_EQ(formatHasRateControl(row), kind <= kExportVP9) << row;
    }
}

TEST(ExportSettings, TablesHoldTheirTexts) {
    // Ten sample rows. Rows of one kind needn't be neighbours: 4 and 16 are both DNxHR, so a kind
    // can't be worked out from a range of rows.
    const std::vector<std::tuple<int, const char*, const char*, const char*, ExportFormatKind>> rows = {
        {0, "H.264 (MP4)", "Delivery", "mp4", kExportH264},
        {4, "Avid DNxHR HQ", "Mastering (MOV)", "mov", kExportDNxHR},
        {5, "PNG image sequence", "Image sequences & GIF", "png", kExportImageSequence},
        {9, "VP9 (WebM)", "Delivery", "webm", kExportVP9},
        {13, "Apple ProRes 4444 XQ", "Mastering (MOV)", "mov", kExportProRes},
        {16, "Avid DNxHR HQX (10-bit)", "Mastering (MOV)", "mov", kExportDNxHR},
        {18, "FFV1 lossless (MKV)", "Archive", "mkv", kExportFFV1},
        {20, "Animated GIF", "Image sequences & GIF", "gif", kExportGIF},
        {22, "TIFF image sequence", "Image sequences & GIF", "tif", kExportImageSequence},
        {26, "AAC / ALAC in M4A (audio only)", "Audio only", "m4a", kExportAudioOnly},
    };
    // The names bind by position, and three of the five fields are plain strings, so the compiler
    // won't catch two of them being swapped.
    for (const auto& [row, name, category, extension, kind] : rows) {
        EXPECT_STREQ(formatName(row), name);
        EXPECT_STREQ(formatCategory(row), category);
        EXPECT_STREQ(formatExtension(row), extension);
        EXPECT_EQ(formatKind(row), kind);
    }
    // The position in this list is the id held in audioCodec, so 4 is Opus and 5 is MP3.
    const std::vector<std::string> codecs = {"AAC", "PCM 16-bit", "PCM 24-bit", "FLAC (lossless)", "Opus", "MP3",
                                             "ALAC (Apple lossless)"};
    for (int id = 0; id < 7; ++id) EXPECT_EQ(audioCodecName(id), codecs[id]);

    // Order counts here, not just membership, since the first entry is what the reader falls back
    // to. Row 25 allows only 5, so codec 0 becomes 5; row 2 lists 1, so a stored 1 stays.
    EXPECT_EQ(allowedAudioCodecs(0), (std::vector<int>{0, 6, 5, 4}));
    EXPECT_EQ(allowedAudioCodecs(2), (std::vector<int>{2, 1, 0, 6}));
    EXPECT_EQ(allowedAudioCodecs(18), (std::vector<int>{3, 2, 1, 0, 4, 5}));
    EXPECT_EQ(allowedAudioCodecs(9), (std::vector<int>{4}));
    EXPECT_EQ(allowedAudioCodecs(23), (std::vector<int>{2, 1}));
    EXPECT_EQ(allowedAudioCodecs(24), (std::vector<int>{3}));
    EXPECT_EQ(allowedAudioCodecs(25), (std::vector<int>{5}));
    EXPECT_EQ(allowedAudioCodecs(26), (std::vector<int>{0, 6}));
    // An empty list means no sound, and the reader then leaves audioCodec as it was: row 20 with
    // codec 5 keeps 5.
    for (int row : {5, 20, 21, 22}) EXPECT_TRUE(allowedAudioCodecs(row).empty()) << row;

    // The sizes are asserted rather than expected, because the lookups below reach index 13 and
    // would read past the end of a shorter list.
    ASSERT_EQ(metadataKeys().size(), 14u);
    ASSERT_EQ(metadataLabels().size(), 14u);
    EXPECT_EQ(metadataKeys()[7], "album_artist");
    EXPECT_EQ(metadataLabels()[1], "Artist / author");
    EXPECT_EQ(metadataKeys()[13], "synopsis");
    EXPECT_EQ(metadataLabels()[6], "Album / series");
}
