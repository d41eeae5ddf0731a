// The built-in export presets: each is the default settings with a few keys changed.
#include "media/export_presets.h"

#include <functional>

#include "media/export_settings.h"

namespace {

// Builds the fixed preset list: a callback changes a fresh set of default settings, and the result
// is stored as JSON, marked as not the user's. A key the callback leaves alone is stored too, with
// its default from ExportSettings, so a changed default there changes these presets, and applying
// a preset overwrites such keys as well. builtinExportPresets fills the list on the first call and
// hands out the same one from then on. List order is call order, so a new preset belongs beside
// the others of its category.
void addPreset(std::vector<ExportPreset>& list, const char* category, const char* name,
               const std::function<void(ExportSettings&)>& change) {
    ExportSettings s;
    change(s);
    list.push_back({name, category, exportSettingsToJson(s), false, {}});
}

void customSize(ExportSettings& s, int width, int height) {
    // Width and height count in mode 2; with the default mode 0 the export would keep the
    // timeline's size whatever they hold.
    s.resMode = 2;
    s.width = width;
    s.height = height;
}

// Web delivery in H.264 at a custom size: the slow preset and streaming loudness.
void webH264(ExportSettings& s, int width, int height) {
    // The format stays at its default row 0, H.264 in MP4, so a preset for another codec sets it
    // after this call, as the H.265 one does. Loudness uses the default targets, -14 LUFS with a
    // -1 dBTP ceiling.
    customSize(s, width, height);
    s.speed = 6;
    s.loudnorm = true;
}

void fillPresets(std::vector<ExportPreset>& list) {
    const char* web = "Web & social";
    addPreset(list, web, "YouTube 1080p (H.264)", [](ExportSettings& s) { webH264(s, 1920, 1080); });
    addPreset(list, web, "YouTube 1440p (H.264)", [](ExportSettings& s) { webH264(s, 2560, 1440); });
    addPreset(list, web, "YouTube 4K (H.264)", [](ExportSettings& s) { webH264(s, 3840, 2160); });
    addPreset(list, web, "YouTube 4K (H.265, 10-bit)", [](ExportSettings& s) {
        webH264(s, 3840, 2160);
        s.format = 1;
        s.crf = 20;
        s.bitDepth = 10;
    });
    addPreset(list, web, "Vimeo 1080p (high quality)", [](ExportSettings& s) {
        webH264(s, 1920, 1080);
        s.crf = 16;
    });
    addPreset(list, web, "Reels / TikTok / Shorts (1080 x 1920)", [](ExportSettings& s) {
        webH264(s, 1080, 1920);
        s.audioKbps = 256;
    });
    addPreset(list, web, "Instagram feed 4:5 (1080 x 1350)", [](ExportSettings& s) {
        webH264(s, 1080, 1350);
        s.audioKbps = 256;
    });
    addPreset(list, web, "Square 1:1 (1080 x 1080)", [](ExportSettings& s) {
        webH264(s, 1080, 1080);
        s.audioKbps = 256;
    });
    addPreset(list, web, "X / Twitter 1080p (8 Mbit/s)", [](ExportSettings& s) {
        webH264(s, 1920, 1080);
        // Constant bitrate: a buffer of 16000 kbit holds two seconds at 8000 kbit/s. Leaving
        // maxrate and bufsize at 0 would mean the same numbers, bitrate and twice bitrate.
        s.rateMode = 2;
        s.bitrate = 8000;
        s.maxrate = 8000;
        s.bufsize = 16000;
        s.audioKbps = 192;
    });
    addPreset(list, web, "Facebook / LinkedIn 1080p", [](ExportSettings& s) {
        webH264(s, 1920, 1080);
        s.crf = 19;
        s.audioKbps = 256;
    });
    addPreset(list, web, "Web small 720p", [](ExportSettings& s) {
        webH264(s, 1280, 720);
        s.crf = 23;
        s.audioKbps = 128;
    });
    addPreset(list, web, "AV1 web (MP4)", [](ExportSettings& s) {
        // Without webH264 the picture keeps the timeline's size and the speed stays at 5, medium.
        s.format = 8;
        s.crf = 30;
        s.audioKbps = 192;
        s.loudnorm = true;
    });
    addPreset(list, web, "VP9 WebM", [](ExportSettings& s) {
        s.format = 9;
        s.crf = 31;
        s.speed = 6;
        // Opus is the one codec in the webm row; the default 0, AAC, would be replaced by it when
        // the preset is read back.
        s.audioCodec = 4;
        s.audioKbps = 160;
        s.loudnorm = true;
    });

    const char* mastering = "Mastering & editing";
    auto master = [&](const char* name, int format, bool half) {
        addPreset(list, mastering, name, [=](ExportSettings& s) {
            s.format = format;
            if (half) s.resMode = 1;
            s.audioCodec = 2;
        });
    };
    master("ProRes 422 HQ master", 2, false);
    master("ProRes 422", 12, false);
    master("ProRes 422 LT", 11, false);
    master("ProRes 422 Proxy (offline)", 10, true);
    master("ProRes 4444 XQ", 13, false);
    master("DNxHR HQX 10-bit", 16, false);
    master("DNxHR SQ", 15, false);
    master("DNxHR LB (proxy)", 14, true);
    addPreset(list, mastering, "H.265 10-bit 4:2:2 master (MOV)", [](ExportSettings& s) {
        // Row 7 is HEVC in MOV, which takes 24-bit PCM. With the MP4 row 1, reading the preset
        // would turn codec 2 into 0, AAC, the first in the mp4 list.
        s.format = 7;
        s.crf = 14;
        s.speed = 6;
        s.bitDepth = 10;
        s.chroma = 422;
        s.audioCodec = 2;
    });

    const char* broadcast = "Broadcast";
    auto broadcastMaster = [&](const char* name, int width, int height, float lufs, float truePeak,
                               const char* timecode) {
        addPreset(list, broadcast, name, [=](ExportSettings& s) {
            s.format = 2;
            customSize(s, width, height);
            s.audioCodec = 2;
            s.loudnorm = true;
            s.lufs = lufs;
            s.truePeak = truePeak;
            s.lra = 15.0f;
            s.timecode = timecode;
        });
    };
    broadcastMaster("HD master, EBU R 128 (-23 LUFS)", 1920, 1080, -23.0f, -1.0f, "10:00:00:00");
    broadcastMaster("HD master, ATSC A/85 (-24 LKFS)", 1920, 1080, -24.0f, -2.0f, "01:00:00:00");
    broadcastMaster("UHD master, EBU R 128 (-23 LUFS)", 3840, 2160, -23.0f, -1.0f, "10:00:00:00");

    addPreset(list, "Archive", "FFV1 lossless 10-bit + FLAC (MKV)", [](ExportSettings& s) {
        s.format = 18;
        s.bitDepth = 10;
        s.chroma = 444;
        s.audioCodec = 3;
    });

    const char* images = "Images & GIF";
    addPreset(list, images, "PNG sequence", [](ExportSettings& s) { s.format = 5; });
    addPreset(list, images, "TIFF sequence", [](ExportSettings& s) { s.format = 22; });
    addPreset(list, images, "JPEG sequence (best quality)", [](ExportSettings& s) { s.format = 21; });
    auto gif = [&](const char* name, int width, int fps) {
        addPreset(list, images, name, [=](ExportSettings& s) {
            s.format = 20;
            // Mode 3 derives the height from the timeline's aspect: 480 wide from a 1920 x 1080
            // timeline gives 270. The stored height stays 1080 and plays no part.
            s.resMode = 3;
            s.width = width;
            s.fpsMode = 1;
            s.fpsNum = fps;
            s.fpsDen = 1;
        });
    };
    gif("GIF 480 px, 15 fps", 480, 15);
    gif("GIF 800 px, 24 fps", 800, 24);

    const char* audio = "Audio only";
    addPreset(list, audio, "WAV 24-bit 48 kHz", [](ExportSettings& s) {
        s.format = 23;
        s.audioCodec = 2;
    });
    addPreset(list, audio, "WAV, streaming loudness (-14 LUFS)", [](ExportSettings& s) {
        s.format = 23;
        s.audioCodec = 2;
        s.loudnorm = true;
    });
    addPreset(list, audio, "FLAC", [](ExportSettings& s) {
        s.format = 24;
        s.audioCodec = 3;
    });
    addPreset(list, audio, "MP3 320 kbit/s", [](ExportSettings& s) {
        // audioKbps is left at its default of 320, the rate in the name.
        s.format = 25;
        s.audioCodec = 5;
        s.sampleRate = 44100;
    });
    addPreset(list, audio, "Podcast (MP3 128 kbit/s mono, -16 LUFS)", [](ExportSettings& s) {
        s.format = 25;
        s.audioCodec = 5;
        s.audioKbps = 128;
        s.channels = 1;
        s.sampleRate = 44100;
        s.loudnorm = true;
        s.lufs = -16.0f;
    });
    addPreset(list, audio, "AAC 256 kbit/s (M4A)", [](ExportSettings& s) {
        s.format = 26;
        s.audioKbps = 256;
    });
}

}  // namespace

const std::vector<ExportPreset>& builtinExportPresets() {
    static std::vector<ExportPreset> list;  // made safely on the first call; filled on the main thread
    // An empty list means the fill has not run; later calls skip it, so references to the presets
    // stay valid. The check and the fill take no lock, so the first call must have returned before
    // another thread makes one.
    if (list.empty()) fillPresets(list);
    return list;
}
