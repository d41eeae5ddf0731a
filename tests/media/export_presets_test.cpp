/*
 * Compares the list from builtinExportPresets() with two hand-written tables, one of names and
 * categories and one of changed settings, then applies presets to an ExportSettings to see what
 * they overwrite and what they leave alone. Both tables are matched to the list by position, so
 * adding, removing or moving a preset means editing both at the same place. Settings travel as
 * JSON: exportSettingsToJson() gives the defaults and the read-back, exportSettingsFromJson()
 * applies a preset. The last test checks that repeated calls share one list.
 */
#include "media/export_presets.h"

#include <gtest/gtest.h>

#include "media/export_settings.h"
#include "tests/media/child_case.h"

using nlohmann::json;

TEST(ExportPresets, The37PresetsInOrderWithTheirCategories) {
    const std::vector<std::pair<const char*, const char*>> expected = {
        {"Web & social", "YouTube 1080p (H.264)"},
        {"Web & social", "YouTube 1440p (H.264)"},
        {"Web & social", "YouTube 4K (H.264)"},
        {"Web & social", "YouTube 4K (H.265, 10-bit)"},
        {"Web & social", "Vimeo 1080p (high quality)"},
        {"Web & social", "Reels / TikTok / Shorts (1080 x 1920)"},
        {"Web & social", "Instagram feed 4:5 (1080 x 1350)"},
        {"Web & social", "Square 1:1 (1080 x 1080)"},
        {"Web & social", "X / Twitter 1080p (8 Mbit/s)"},
        {"Web & social", "Facebook / LinkedIn 1080p"},
        {"Web & social", "Web small 720p"},
        {"Web & social", "AV1 web (MP4)"},
        {"Web & social", "VP9 WebM"},
        {"Mastering & editing", "ProRes 422 HQ master"},
        {"Mastering & editing", "ProRes 422"},
        {"Mastering & editing", "ProRes 422 LT"},
        {"Mastering & editing", "ProRes 422 Proxy (offline)"},
        {"Mastering & editing", "ProRes 4444 XQ"},
        {"Mastering & editing", "DNxHR HQX 10-bit"},
        {"Mastering & editing", "DNxHR SQ"},
        {"Mastering & editing", "DNxHR LB (proxy)"},
        {"Mastering & editing", "H.265 10-bit 4:2:2 master (MOV)"},
        {"Broadcast", "HD master, EBU R 128 (-23 LUFS)"},
        {"Broadcast", "HD master, ATSC A/85 (-24 LKFS)"},
        {"Broadcast", "UHD master, EBU R 128 (-23 LUFS)"},
        {"Archive", "FFV1 lossless 10-bit + FLAC (MKV)"},
        {"Images & GIF", "PNG sequence"},
        {"Images & GIF", "TIFF sequence"},
        {"Images & GIF", "JPEG sequence (best quality)"},
        {"Images & GIF", "GIF 480 px, 15 fps"},
        {"Images & GIF", "GIF 800 px, 24 fps"},
        {"Audio only", "WAV 24-bit 48 kHz"},
        {"Audio only", "WAV, streaming loudness (-14 LUFS)"},
        {"Audio only", "FLAC"},
        {"Audio only", "MP3 320 kbit/s"},
        {"Audio only", "Podcast (MP3 128 kbit/s mono, -16 LUFS)"},
        {"Audio only", "AAC 256 kbit/s (M4A)"},
    };
    const std::vector<ExportPreset>& presets = builtinExportPresets();
    // Stops the test on a wrong count, because the loop below indexes expected with positions of
    // presets and would read past its end if presets were longer.
    ASSERT_EQ(presets.size(), expected.size());
    for (size_t i = 0; i < presets.size(); ++i) {
        EXPECT_EQ(presets[i].category, expected[i].first) << i;
        EXPECT_EQ(presets[i].name, expected[i].second) << i;
        EXPECT_FALSE(presets[i].user);
        // Each preset carries 39 keys, changed or not; that is what lets applying one reset the
        // other settings. A newly stored setting changes this number.
        EXPECT_EQ(presets[i].settings.size(), 39u) << presets[i].name;
        EXPECT_FALSE(presets[i].settings.contains("path")) << presets[i].name;
    }
}

TEST(ExportPresets, TheKeysEachPresetChanges) {
    // Each preset against the defaults: exactly the listed keys differ.
    const json defaults = exportSettingsToJson(ExportSettings{});
    // Each inner pair starts with a string, so nlohmann::json builds an object from the braces,
    // not an array. A key is left out when the default already fits: the 1080p row names no size
    // while the 1440p row sets 2560 and 1440, and the -14 LUFS WAV row turns loudnorm on without
    // giving lufs.
    const std::vector<json> changes = {
        {{"resMode", 2}, {"speed", 6}, {"loudnorm", true}},
        {{"resMode", 2}, {"width", 2560}, {"height", 1440}, {"speed", 6}, {"loudnorm", true}},
        {{"resMode", 2}, {"width", 3840}, {"height", 2160}, {"speed", 6}, {"loudnorm", true}},
        {{"format", 1}, {"resMode", 2}, {"width", 3840}, {"height", 2160}, {"crf", 20}, {"speed", 6}, {"bitDepth", 10},
         {"loudnorm", true}},
        {{"resMode", 2}, {"crf", 16}, {"speed", 6}, {"loudnorm", true}},
        {{"resMode", 2}, {"width", 1080}, {"height", 1920}, {"speed", 6}, {"audioKbps", 256}, {"loudnorm", true}},
        {{"resMode", 2}, {"width", 1080}, {"height", 1350}, {"speed", 6}, {"audioKbps", 256}, {"loudnorm", true}},
        {{"resMode", 2}, {"width", 1080}, {"height", 1080}, {"speed", 6}, {"audioKbps", 256}, {"loudnorm", true}},
        {{"resMode", 2}, {"rateMode", 2}, {"bitrate", 8000}, {"maxrate", 8000}, {"bufsize", 16000}, {"speed", 6},
         {"audioKbps", 192}, {"loudnorm", true}},
        {{"resMode", 2}, {"crf", 19}, {"speed", 6}, {"audioKbps", 256}, {"loudnorm", true}},
        {{"resMode", 2}, {"width", 1280}, {"height", 720}, {"crf", 23}, {"speed", 6}, {"audioKbps", 128},
         {"loudnorm", true}},
        {{"format", 8}, {"crf", 30}, {"audioKbps", 192}, {"loudnorm", true}},
        {{"format", 9}, {"crf", 31}, {"speed", 6}, {"audioCodec", 4}, {"audioKbps", 160}, {"loudnorm", true}},
        {{"format", 2}, {"audioCodec", 2}},
        {{"format", 12}, {"audioCodec", 2}},
        {{"format", 11}, {"audioCodec", 2}},
        {{"format", 10}, {"resMode", 1}, {"audioCodec", 2}},
        {{"format", 13}, {"audioCodec", 2}},
        {{"format", 16}, {"audioCodec", 2}},
        {{"format", 15}, {"audioCodec", 2}},
        {{"format", 14}, {"resMode", 1}, {"audioCodec", 2}},
        {{"format", 7}, {"crf", 14}, {"speed", 6}, {"bitDepth", 10}, {"chroma", 422}, {"audioCodec", 2}},
        {{"format", 2}, {"resMode", 2}, {"audioCodec", 2}, {"loudnorm", true}, {"lufs", -23.0}, {"lra", 15.0},
         {"timecode", "10:00:00:00"}},
        {{"format", 2}, {"resMode", 2}, {"audioCodec", 2}, {"loudnorm", true}, {"lufs", -24.0}, {"truePeak", -2.0},
         {"lra", 15.0}, {"timecode", "01:00:00:00"}},
        {{"format", 2}, {"resMode", 2}, {"width", 3840}, {"height", 2160}, {"audioCodec", 2}, {"loudnorm", true},
         {"lufs", -23.0}, {"lra", 15.0}, {"timecode", "10:00:00:00"}},
        {{"format", 18}, {"bitDepth", 10}, {"chroma", 444}, {"audioCodec", 3}},
        {{"format", 5}},
        {{"format", 22}},
        {{"format", 21}},
        {{"format", 20}, {"resMode", 3}, {"width", 480}, {"fpsMode", 1}, {"fpsNum", 15}},
        {{"format", 20}, {"resMode", 3}, {"width", 800}, {"fpsMode", 1}, {"fpsNum", 24}},
        {{"format", 23}, {"audioCodec", 2}},
        {{"format", 23}, {"audioCodec", 2}, {"loudnorm", true}},
        {{"format", 24}, {"audioCodec", 3}},
        {{"format", 25}, {"audioCodec", 5}, {"sampleRate", 44100}},
        {{"format", 25}, {"audioCodec", 5}, {"audioKbps", 128}, {"channels", 1}, {"sampleRate", 44100},
         {"loudnorm", true}, {"lufs", -16.0}},
        {{"format", 26}, {"audioKbps", 256}},
    };
    const std::vector<ExportPreset>& presets = builtinExportPresets();
    ASSERT_EQ(presets.size(), changes.size());
    for (size_t i = 0; i < presets.size(); ++i) {
        json expected = defaults;
        // Overwrites the default under each listed key. A key misspelt in the table is added as an
        // extra member instead, which makes the comparison fail.
        for (const auto& [key, value] : changes[i].items()) expected[key] = value;
        // Compares whole objects, so a setting that differs without being listed fails as well.
        // The diff is a JSON patch from expected to actual and names just the keys that are off.
        EXPECT_EQ(presets[i].settings, expected) << presets[i].name << "\n" << json::diff(expected, presets[i].settings);
    }
}

TEST(ExportPresets, ReadBackUnchangedAndResetWhatTheyDoNotList) {
    for (const ExportPreset& preset : builtinExportPresets()) {
        ExportSettings s;
        // Goes from JSON to the struct and back. A preset holding a value that the reader would
        // adjust, or a key that the writer does not give back, comes out different here.
        exportSettingsFromJson(preset.settings, s);
        EXPECT_EQ(exportSettingsToJson(s), preset.settings) << preset.name;
    }
    // A key the preset does not list is reset; the output file is kept.
    const auto& presets = builtinExportPresets();
    const auto png = std::find_if(presets.begin(), presets.end(), [](auto& p) { return p.name == "PNG sequence"; });
    // find_if gives end() when the name is gone, and the code below dereferences png.
    ASSERT_NE(png, presets.end());
    ExportSettings edited;
    edited.path = "/home/me/shots/frame.png";
    edited.crf = 30;
    edited.audioKbps = 96;
    edited.renderWidth = 640;  // not stored: stays
    exportSettingsFromJson(png->settings, edited);
    EXPECT_EQ(edited.format, 5);
    // The PNG preset changes only format, so 18 here and 320 below are the defaults, replacing the
    // 30 and 96 set above.
    EXPECT_EQ(edited.crf, 18);
    EXPECT_EQ(edited.audioKbps, 320);
    EXPECT_EQ(edited.path, "/home/me/shots/frame.png");
    EXPECT_EQ(edited.renderWidth, 640);
}

TEST(ExportPresets, TheListIsBuiltOnceARun) {
    // The checks run only when inChild() is true; otherwise the test hands over to runInChild()
    // and returns. The tests above also call builtinExportPresets(), so in their process the list
    // may exist before this test asks for it.
    if (!export_test::inChild()) return export_test::runInChild();
    const std::vector<ExportPreset>& first = builtinExportPresets();
    ASSERT_EQ(first.size(), 37u);
    const std::vector<ExportPreset>& second = builtinExportPresets();
    // Compares addresses, not contents, since a rebuilt copy would have equal entries.
    EXPECT_EQ(&first, &second);
    // A second call that filled the same vector again would keep the address but leave 74 entries.
    EXPECT_EQ(second.size(), 37u);
}
