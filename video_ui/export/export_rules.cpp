// The export dialog's plain decisions: sections and controls per format,
// the control tables, the preset comparison, the command text, the extension
// rule and the progress estimate.
#include "video_ui/export/export_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "media/export_command.h"
#include "media/media_probe.h"
#include "timeline/timeline.h"

namespace {

// Values of ExportSettings::audioCodec that take a bitrate; they must stay equal to the codec
// numbers stored in the settings.
constexpr int kAudioAac = 0;
constexpr int kAudioOpus = 4;
constexpr int kAudioMp3 = 5;

// Hidden caption tracks and tracks without clips do not count, so the captions section appears
// only when there is something to show.
bool hasCaptions(const Timeline& timeline) {
    for (const Track& track : timeline.tracks)
        if (track.kind == kTrackCaptions && track.visible && !track.clips.empty()) return true;
    return false;
}

// An ASCII control byte: below the space, or DEL.
bool isControlByte(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

}  // namespace

// An empty encoder list means nothing is known and an empty name means no encoder was named.
// Neither counts as missing, so formats are not greyed on a guess.
bool encoderMissing(const std::vector<std::string>& encoders, const std::string& name) {
    return !encoders.empty() && !name.empty() && std::find(encoders.begin(), encoders.end(), name) == encoders.end();
}

// Decides from the settings, the timeline and the encoder list which controls are shown. It
// changes none of them, and a flag that is not assigned for a format keeps its ExportSections
// default.
ExportSections exportSections(const ExportSettings& s, const Timeline& exported,
                              const std::vector<std::string>& encoders, int outWidth, int outHeight) {
    ExportSections v;
    const int format = s.format;
    const ExportFormatKind kind = formatKind(format);
    const bool audioOnly = formatIsAudioOnly(format);
    const std::string ext = formatExtension(format);
    // Both marks must be set and span at least one frame; in 0 with out 0 is not offered.
    v.inOutOffered = exported.in >= 0 && exported.in < exported.out;

    v.picture = !audioOnly;
    if (v.picture) {
        v.customSize = s.resMode == 2;
        v.widthOnly = s.resMode == 3;
        const double timelineAspect = static_cast<double>(exported.width) / (exported.height < 2 ? 1 : exported.height);
        const double outAspect = static_cast<double>(outWidth) / std::max(1, outHeight);
        // The tolerance absorbs sizes that are rounded to whole pixels. 1366 x 768 against 1920 x
        // 1080 differs by about 0.0009 and counts as the same shape, so no bar colour is offered.
        v.aspectDiffers = std::fabs(timelineAspect - outAspect) > 0.001;
        v.barColour = v.aspectDiffers && s.fit == 0;
        v.customRate = s.fpsMode == 1;
    }

    v.videoEncoder = !audioOnly;
    if (v.videoEncoder) {
        v.encoder = chooseVideoEncoder(s);
        v.encoderMissing = encoderMissing(encoders, v.encoder);
        v.hardware = kind == kExportH264 || kind == kExportHEVC || kind == kExportAV1;
        v.rateControl = formatHasRateControl(format);
        if (v.rateControl) {
            // Mode 0 shows the CRF value, mode 1 the bitrate, and mode 2 the bitrate together with
            // the VBV fields.
            v.crf = s.rateMode == 0;
            v.crfMax = kind == kExportAV1 || kind == kExportVP9 ? 63 : 51;
            v.bitrate = s.rateMode == 1 || s.rateMode == 2;
            v.vbv = s.rateMode == 2;
            v.tune = v.encoder == "libx264" || v.encoder == "libx265";
            v.bitDepth = true;
            // Decided by the name's prefix: libx264 passes, h264_nvenc does not.
            v.chroma = v.encoder.rfind("lib", 0) == 0 && kind != kExportAV1;
        } else if (kind == kExportFFV1) {
            v.bitDepth = true;
            v.chroma = true;
        }
        // Recognised by its display name, so renaming that format's row without changing this text
        // would hide the quality control.
        v.jpegQuality = kind == kExportImageSequence && std::strcmp(formatName(format), "JPEG image sequence") == 0;
    }

    // Relies on the order of the ExportFormatKind values: the kinds up to kExportFFV1 get colour
    // controls. A new kind must be placed with that in mind.
    v.colour = kind <= kExportFFV1;
    v.fullRange = v.colour && kind != kExportProRes && kind != kExportDNxHR;

    v.audio = formatHasAudio(format);
    // An audio-only format has no switch for including audio, and its audio controls show
    // regardless of the audio setting.
    v.includeAudio = v.audio && !audioOnly;
    v.audioControls = v.audio && (audioOnly || s.audio);
    v.audioBitrate =
        v.audioControls && (s.audioCodec == kAudioAac || s.audioCodec == kAudioOpus || s.audioCodec == kAudioMp3);

    v.captions = !audioOnly && hasCaptions(exported);

    // Three nested sets: mkv has the section but neither option below, m4a adds faststart, and mp4
    // and mov have all three.
    v.container = ext == "mp4" || ext == "mov" || ext == "m4a" || ext == "mkv";
    v.faststart = ext == "mp4" || ext == "mov" || ext == "m4a";
    v.timecode = ext == "mp4" || ext == "mov";
    return v;
}

// Both sides are written to JSON from an ExportSettings, so key order or an unknown key in a
// preset file does not count as a change. A preset that cannot be read is reported as modified.
bool presetModified(const ExportSettings& current, const nlohmann::json& presetSettings) {
    ExportSettings fromPreset;
    try {
        exportSettingsFromJson(presetSettings, fromPreset);
    } catch (const nlohmann::json::exception&) {
        return true;
    }
    return exportSettingsToJson(current) != exportSettingsToJson(fromPreset);
}

// Makes the text for display and copying. An argument holding a space is put in quotes, and a
// control byte becomes visible, a newline for instance as \x0A. A space follows each argument,
// including the last.
std::string ffmpegCommandText(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& arg : args) {
        const bool quoted = arg.find(' ') != std::string::npos;
        if (quoted) text += '"';
        for (const char c : arg) {
            const unsigned char byte = static_cast<unsigned char>(c);
            if (isControlByte(byte)) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
                text += escaped;
            } else {
                text += c;
            }
        }
        if (quoted) text += '"';
        text += ' ';
    }
    return text;
}

bool holdsControlCharacter(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        if (isControlByte(byte)) return true;
        // U+0080 .. U+009F are 0xC2 0x80 .. 0xC2 0x9F in UTF-8.
        if (byte == 0xC2 && i + 1 < text.size()) {
            const unsigned char next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9F) return true;
        }
    }
    return false;
}

std::string replaceExtension(const std::string& path, const std::string& ext) {
    if (path.empty()) return path;
    const size_t dot = path.rfind('.');
    const size_t sep = path.find_last_of("/\\");
    std::string stem = path;
    // A dot counts only after the last separator. In /my.dir/clip the dot is at 3 and the
    // separator at 7, so nothing is cut and the result is /my.dir/clip.mov; clip.mp4 loses its
    // ending first. An empty path was returned unchanged above.
    if (dot != std::string::npos && (sep == std::string::npos || sep < dot)) stem.resize(dot);
    return stem + "." + ext;
}

// With 100 of 300 frames done in 4 seconds, the rate is 25 and 200 / 25 leaves 8 seconds. The
// lower limits keep the divisors above zero at the start of a run, when the remaining time comes
// out very large.
ExportProgress exportProgress(int64_t rangeStart, int64_t rangeEnd, int64_t framesDone, double elapsedSeconds) {
    ExportProgress p;
    p.total = std::max<int64_t>(1, rangeEnd - rangeStart);
    p.rate = static_cast<double>(framesDone) / std::max(elapsedSeconds, 0.001);
    p.remaining = static_cast<double>(p.total - framesDone) / std::max(p.rate, 0.001);
    return p;
}

std::string exportProgressText(const ExportProgress& p, int64_t framesDone) {
    char text[160];
    std::snprintf(text, sizeof text, "%lld / %lld frames  %.1f fps  ETA %s", static_cast<long long>(framesDone),
                  static_cast<long long>(p.total), p.rate, formatDuration(p.remaining).c_str());
    return text;
}

// Built on the first call and kept until the program ends, so callers may hold the reference.
const std::vector<CommonSize>& commonExportSizes() {
    static const std::vector<CommonSize> sizes = {
        {"HD 1280 x 720", 1280, 720},
        {"Full HD 1920 x 1080", 1920, 1080},
        {"QHD 2560 x 1440", 2560, 1440},
        {"UHD 4K 3840 x 2160", 3840, 2160},
        {"DCI 2K 2048 x 1080", 2048, 1080},
        {"DCI 4K 4096 x 2160", 4096, 2160},
        {"8K UHD 7680 x 4320", 7680, 4320},
        {"Vertical 9:16 1080 x 1920", 1080, 1920},
        {"Vertical 9:16 720 x 1280", 720, 1280},
        {"Portrait 4:5 1080 x 1350", 1080, 1350},
        {"Square 1080 x 1080", 1080, 1080},
        {"SD PAL 720 x 576", 720, 576},
        {"SD NTSC 720 x 480", 720, 480},
        {"Cinemascope 2.39 1920 x 804", 1920, 804},
    };
    return sizes;
}

const std::vector<CustomRate>& customExportRates() {
    static const std::vector<CustomRate> rates = {
        {"12", 12, 1},         {"15", 15, 1}, {"23.976", 24000, 1001}, {"24", 24, 1},
        {"25", 25, 1},         {"29.97", 30000, 1001}, {"30", 30, 1},  {"48", 48, 1},
        {"50", 50, 1},         {"59.94", 60000, 1001}, {"60", 60, 1},  {"120", 120, 1},
    };
    return rates;
}

const std::vector<int>& exportAudioBitrates() {
    static const std::vector<int> rates = {64, 96, 128, 160, 192, 256, 320, 384, 512};
    return rates;
}

// The loudness and peak figures stand both in the label and in the fields, so change them
// together.
const std::vector<LoudnessTarget>& loudnessTargets() {
    static const std::vector<LoudnessTarget> targets = {
        {"EBU R 128 broadcast  -23 LUFS, -1 dBTP", -23, -1, 15},
        {"ATSC A/85 (US TV)  -24 LKFS, -2 dBTP", -24, -2, 15},
        {"Streaming (YouTube, Spotify)  -14 LUFS, -1 dBTP", -14, -1, 11},
        {"Apple Music / podcasts  -16 LUFS, -1 dBTP", -16, -1, 11},
        {"Netflix dialogue  -27 LUFS, -2 dBTP", -27, -2, 15},
        {"Cinema / trailers  -24 LUFS, -2 dBTP", -24, -2, 20},
    };
    return targets;
}

int clampExportSize(int value) { return std::clamp(value, kExportSizeMin, kExportSizeMax); }

// Three decimals: 24000 / 1001 gives 23.976 and 25 / 1 gives 25.000. A denominator of 0 or less is
// treated as 1.
std::string rateText(int num, int den) {
    char text[48];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(num) / (den < 2 ? 1 : den));
    return text;
}

// These pairs translate between stored values and combo rows. A value without a row falls to a
// neighbour: a depth of 12 shows as row 1, and choosing that row stores 10.
int bitDepthRow(int bitDepth) { return bitDepth > 9 ? 1 : 0; }
int bitDepthForRow(int row) { return row == 1 ? 10 : 8; }
int chromaRow(int chroma) { return chroma == 444 ? 2 : chroma == 422 ? 1 : 0; }
int chromaForRow(int row) { return row == 2 ? 444 : row == 1 ? 422 : 420; }
// Rates other than 44100 and 96000 land on the middle row, which stands for 48000.
int sampleRateRow(int sampleRate) { return sampleRate == 44100 ? 0 : sampleRate == 96000 ? 2 : 1; }
int sampleRateForRow(int row) { return row == 0 ? 44100 : row == 2 ? 96000 : 48000; }
// Anything but mono shows as row 1, which stores 2 channels.
int channelsRow(int channels) { return channels == 1 ? 0 : 1; }
int channelsForRow(int row) { return row == 0 ? 1 : 2; }

// Local time without a zone offset. localtime_r fills the caller's own struct, so no shared buffer
// is involved, and the 19 characters fit the array.
std::string localDateText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

// Keeps the codec when the format allows it, otherwise takes the first allowed one. An empty list
// also keeps it, so passing through a format without audio does not lose the user's choice.
int audioCodecForFormat(int format, int audioCodec) {
    const std::vector<int> allowed = allowedAudioCodecs(format);
    if (allowed.empty() || std::find(allowed.begin(), allowed.end(), audioCodec) != allowed.end()) return audioCodec;
    return allowed.front();
}
