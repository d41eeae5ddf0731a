// Export settings: the stored form with its clamps, and the constant tables.
#include "media/export_settings.h"

#include <algorithm>
#include <cstring>

#include "platform/json_numbers.h"

namespace {

// Converts export settings to and from JSON and answers questions about formats from constant
// tables. A format number picks a row here, and that row's extension picks the row of
// containerCodecs that lists the possible sound codecs. Writing copies the fields as they are;
// reading lays the keys it finds over the given settings, limits most numbers, and last of all
// checks the sound codec against the format, since both must be known by then. The tables do not
// change once built, so the lookups depend on their argument alone.
constexpr ExportFormat kFormats[kExportFormatCount] = {
    {"H.264 (MP4)", "Delivery", "mp4", kExportH264},
    {"H.265 / HEVC (MP4)", "Delivery", "mp4", kExportHEVC},
    {"Apple ProRes 422 HQ", "Mastering (MOV)", "mov", kExportProRes},
    {"Apple ProRes 4444", "Mastering (MOV)", "mov", kExportProRes},
    {"Avid DNxHR HQ", "Mastering (MOV)", "mov", kExportDNxHR},
    {"PNG image sequence", "Image sequences & GIF", "png", kExportImageSequence},
    {"H.264 (MOV)", "Delivery", "mov", kExportH264},
    {"H.265 / HEVC (MOV)", "Delivery", "mov", kExportHEVC},
    {"AV1 (MP4)", "Delivery", "mp4", kExportAV1},
    {"VP9 (WebM)", "Delivery", "webm", kExportVP9},
    {"Apple ProRes 422 Proxy", "Mastering (MOV)", "mov", kExportProRes},
    {"Apple ProRes 422 LT", "Mastering (MOV)", "mov", kExportProRes},
    {"Apple ProRes 422", "Mastering (MOV)", "mov", kExportProRes},
    {"Apple ProRes 4444 XQ", "Mastering (MOV)", "mov", kExportProRes},
    {"Avid DNxHR LB (proxy)", "Mastering (MOV)", "mov", kExportDNxHR},
    {"Avid DNxHR SQ", "Mastering (MOV)", "mov", kExportDNxHR},
    {"Avid DNxHR HQX (10-bit)", "Mastering (MOV)", "mov", kExportDNxHR},
    {"Avid DNxHR 444 (10-bit)", "Mastering (MOV)", "mov", kExportDNxHR},
    {"FFV1 lossless (MKV)", "Archive", "mkv", kExportFFV1},
    {"H.264 (MKV)", "Delivery", "mkv", kExportH264},
    {"Animated GIF", "Image sequences & GIF", "gif", kExportGIF},
    {"JPEG image sequence", "Image sequences & GIF", "jpg", kExportImageSequence},
    {"TIFF image sequence", "Image sequences & GIF", "tif", kExportImageSequence},
    {"WAV (audio only)", "Audio only", "wav", kExportAudioOnly},
    {"FLAC (audio only)", "Audio only", "flac", kExportAudioOnly},
    {"MP3 (audio only)", "Audio only", "mp3", kExportAudioOnly},
    {"AAC / ALAC in M4A (audio only)", "Audio only", "m4a", kExportAudioOnly},
};

// The index is the codec id that settings store and the container lists below use, so 3 is FLAC in
// all of them. Too few names for kAudioCodecCount would still compile and leave null pointers at
// the end.
constexpr const char* kAudioCodecNames[kAudioCodecCount] = {
    "AAC", "PCM 16-bit", "PCM 24-bit", "FLAC (lossless)", "Opus", "MP3", "ALAC (Apple lossless)",
};

// The audio codecs each container takes, its default first.
struct ContainerCodecs {
    // Matched as text against the extensions in kFormats, so both must be spelled alike. Formats
    // with the same extension share a row: 0, 1 and 8 all use "mp4".
    const char* extension;
    std::vector<int> codecs;
};

const std::vector<ContainerCodecs>& containerCodecs() {
    static const std::vector<ContainerCodecs> table = {
        {"mp4", {0, 6, 5, 4}},          {"mov", {2, 1, 0, 6}}, {"mkv", {3, 2, 1, 0, 4, 5}},
        {"webm", {4}},                  {"wav", {2, 1}},       {"flac", {3}},
        {"mp3", {5}},                   {"m4a", {0, 6}},
    };
    return table;
}

// Reads an int key when present and passes it through `rule`.
template <typename Rule>
void readInt(const nlohmann::json& j, const char* key, int32_t& field, Rule rule) {
    auto it = j.find(key);
    // An absent key leaves the field as it was, which lets a partial object act as an overlay on
    // the current settings.
    if (it != j.end()) field = rule(jsonInt32(*it));
}

void readClamped(const nlohmann::json& j, const char* key, int32_t& field, int32_t lo, int32_t hi) {
    readInt(j, key, field, [&](int32_t v) { return std::clamp(v, lo, hi); });
}

void readAtLeast(const nlohmann::json& j, const char* key, int32_t& field, int32_t lo) {
    // For fields without an upper limit here. A stored fpsDen of 0 becomes 1, so the rate never
    // has a zero denominator.
    readInt(j, key, field, [&](int32_t v) { return std::max(v, lo); });
}

template <typename T>
void readAsIs(const nlohmann::json& j, const char* key, T& field) {
    auto it = j.find(key);
    // No range check: the loudness numbers arrive as stored. A value that cannot convert, such as
    // a string for a bool, throws and ends the whole read at that key.
    if (it != j.end()) field = it->template get<T>();
}

}  // namespace

// Values go out unclamped; limits are applied on reading. The fields marked runtime, such as the
// render size, range and metadata, are left out, so reading the result back leaves the target's
// own in place. A new stored field needs a line here and one in exportSettingsFromJson.
nlohmann::json exportSettingsToJson(const ExportSettings& s) {
    nlohmann::json j = nlohmann::json::object();
    j["format"] = s.format;
    j["resMode"] = s.resMode;
    j["width"] = s.width;
    j["height"] = s.height;
    j["fit"] = s.fit;
    j["padColor"] = {s.padColor[0], s.padColor[1], s.padColor[2]};
    j["fpsMode"] = s.fpsMode;
    j["fpsNum"] = s.fpsNum;
    j["fpsDen"] = s.fpsDen;
    j["rateMode"] = s.rateMode;
    j["crf"] = s.crf;
    j["bitrate"] = s.bitrate;
    j["maxrate"] = s.maxrate;
    j["bufsize"] = s.bufsize;
    j["speed"] = s.speed;
    j["tune"] = s.tune;
    j["hw"] = s.hw;
    j["bitDepth"] = s.bitDepth;
    j["chroma"] = s.chroma;
    j["level"] = s.level;
    j["keyint"] = s.keyint;
    j["bframes"] = s.bframes;
    j["jpegQ"] = s.jpegQ;
    j["colorTag"] = s.colorTag;
    j["fullRange"] = s.fullRange;
    j["audio"] = s.audio;
    j["audioCodec"] = s.audioCodec;
    j["audioKbps"] = s.audioKbps;
    j["sampleRate"] = s.sampleRate;
    j["channels"] = s.channels;
    j["loudnorm"] = s.loudnorm;
    j["lufs"] = s.lufs;
    j["truePeak"] = s.truePeak;
    j["lra"] = s.lra;
    j["faststart"] = s.faststart;
    j["chapters"] = s.chapters;
    j["timecode"] = s.timecode;
    j["audioLanguage"] = s.audioLanguage;
    j["extraArgs"] = s.extraArgs;
    return j;
}

void exportSettingsFromJson(const nlohmann::json& j, ExportSettings& s) {
    if (!j.is_object()) return;
    readAsIs(j, "path", s.path);
    readClamped(j, "format", s.format, 0, kExportFormatCount - 1);
    readClamped(j, "resMode", s.resMode, 0, 3);
    readClamped(j, "width", s.width, kExportSizeMin, kExportSizeMax);
    readClamped(j, "height", s.height, kExportSizeMin, kExportSizeMax);
    readClamped(j, "fit", s.fit, 0, 2);
    auto pad = j.find("padColor");
    // A colour that is not an array of three is ignored and the old one kept. The components are
    // set one at a time, so if the third is not a number, the first two have already changed when
    // the error is raised.
    if (pad != j.end() && pad->is_array() && pad->size() == 3) {
        for (size_t i = 0; i < 3; ++i) s.padColor[i] = (*pad)[i].get<float>();
    }
    readClamped(j, "fpsMode", s.fpsMode, 0, 1);
    readAtLeast(j, "fpsNum", s.fpsNum, 1);
    readAtLeast(j, "fpsDen", s.fpsDen, 1);
    readClamped(j, "rateMode", s.rateMode, 0, 2);
    readClamped(j, "crf", s.crf, 0, 63);
    readAtLeast(j, "bitrate", s.bitrate, 1);
    // 0 must pass here and for bufsize, as it means a value derived from bitrate; bitrate has no
    // such meaning for 0 and starts at 1.
    readAtLeast(j, "maxrate", s.maxrate, 0);
    readAtLeast(j, "bufsize", s.bufsize, 0);
    readClamped(j, "speed", s.speed, 0, 8);
    readClamped(j, "tune", s.tune, 0, 6);
    readClamped(j, "hw", s.hw, 0, 4);
    // Rounds to a supported depth: 12 becomes 10, and 9 becomes 8.
    readInt(j, "bitDepth", s.bitDepth, [](int32_t v) { return v >= 10 ? 10 : 8; });
    readInt(j, "chroma", s.chroma, [](int32_t v) { return (v == 422 || v == 444) ? v : 420; });
    readAsIs(j, "level", s.level);
    readAtLeast(j, "keyint", s.keyint, 0);
    // -1 is kept as the encoder's choice, and anything lower becomes -1.
    readAtLeast(j, "bframes", s.bframes, -1);
    readClamped(j, "jpegQ", s.jpegQ, 2, 31);
    readClamped(j, "colorTag", s.colorTag, 0, 2);
    readAsIs(j, "fullRange", s.fullRange);
    readAsIs(j, "audio", s.audio);
    readClamped(j, "audioCodec", s.audioCodec, 0, kAudioCodecCount - 1);
    readClamped(j, "audioKbps", s.audioKbps, 32, 1024);
    // Taken unchanged, since 0 or less has a meaning of its own: 48000.
    readInt(j, "sampleRate", s.sampleRate, [](int32_t v) { return v; });
    readInt(j, "channels", s.channels, [](int32_t v) { return v == 1 ? 1 : 2; });
    readAsIs(j, "loudnorm", s.loudnorm);
    readAsIs(j, "lufs", s.lufs);
    readAsIs(j, "truePeak", s.truePeak);
    readAsIs(j, "lra", s.lra);
    readAsIs(j, "faststart", s.faststart);
    readAsIs(j, "chapters", s.chapters);
    readAsIs(j, "timecode", s.timecode);
    readAsIs(j, "audioLanguage", s.audioLanguage);
    readAsIs(j, "extraArgs", s.extraArgs);

    // The container decides which sound codecs are possible.
    const std::vector<int> allowed = allowedAudioCodecs(s.format);
    // Runs even when neither key was present, so settings that did not match before are corrected
    // too. Format 9 (WebM) with codec 0 gives the list {4}, and the codec becomes 4, Opus. An
    // empty list means a format without sound; the codec is then left alone.
    if (!allowed.empty() && std::find(allowed.begin(), allowed.end(), s.audioCodec) == allowed.end()) {
        s.audioCodec = allowed.front();
    }
}

const ExportFormat& exportFormat(int format) {
    // The clamp keeps the index inside the table: -3 gives row 0, and 99 gives row 26.
    return kFormats[std::clamp(format, 0, kExportFormatCount - 1)];
}

const char* formatName(int format) { return exportFormat(format).name; }
const char* formatCategory(int format) { return exportFormat(format).category; }
const char* formatExtension(int format) { return exportFormat(format).extension; }
ExportFormatKind formatKind(int format) { return exportFormat(format).kind; }

bool formatHasAudio(int format) {
    const ExportFormatKind kind = formatKind(format);
    // Decided by exclusion, so a new kind counts as having sound until it is named here.
    return kind != kExportGIF && kind != kExportImageSequence;
}

// Relies on the enum's order: H.264, HEVC, AV1 and VP9 are 0 to 3, and the kinds from ProRes (4)
// on fall outside.
bool formatHasRateControl(int format) { return formatKind(format) <= kExportVP9; }
bool formatIsAudioOnly(int format) { return formatKind(format) == kExportAudioOnly; }
bool formatIsImageSequence(int format) { return formatKind(format) == kExportImageSequence; }

const char* audioCodecName(int codec) { return kAudioCodecNames[std::clamp(codec, 0, kAudioCodecCount - 1)]; }

std::vector<int> allowedAudioCodecs(int format) {
    const char* extension = formatExtension(format);
    for (const ContainerCodecs& row : containerCodecs()) {
        if (std::strcmp(row.extension, extension) == 0) return row.codecs;
    }
    // Reached for gif, png, jpg and tif, which have no row in the codec table.
    return {};
}

const std::vector<std::string>& metadataKeys() {
    // Paired by position with metadataLabels: entry 7 is "album_artist" here and "Album artist"
    // there. An entry added, removed or moved in one list needs the same change in the other.
    static const std::vector<std::string> keys = {
        "title", "artist", "comment", "copyright", "date", "description", "album",
        "album_artist", "genre", "composer", "publisher", "encoded_by", "keywords", "synopsis",
    };
    return keys;
}

const std::vector<std::string>& metadataLabels() {
    static const std::vector<std::string> labels = {
        "Title", "Artist / author", "Comment", "Copyright", "Date", "Description", "Album / series",
        "Album artist", "Genre", "Composer", "Publisher", "Encoded by", "Keywords", "Synopsis",
    };
    return labels;
}
