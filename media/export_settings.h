// The settings of one video export: output file and format, picture size and
// rate, encoder and rate control, colour tags, sound, loudness, container
// options and metadata, with their JSON form (the form presets and settings
// files store) and the constant tables of formats, audio codecs and metadata
// fields. Plain data and pure functions; nothing here starts a process.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// The codec family of an output format; stored by number.
enum ExportFormatKind : int32_t {
    kExportH264 = 0,
    kExportHEVC = 1,
    kExportAV1 = 2,
    kExportVP9 = 3,
    kExportProRes = 4,
    kExportDNxHR = 5,
    kExportFFV1 = 6,
    kExportGIF = 7,
    kExportImageSequence = 8,
    kExportAudioOnly = 9,
};

// One row of the output format table. Settings store a format by its row
// number, so rows never move.
struct ExportFormat {
    const char* name;
    const char* category;
    const char* extension;  // without the dot
    ExportFormatKind kind;
};

constexpr int kExportFormatCount = 27;
// The picture sizes an export may have, in pixels on either side: what the
// dialog's fields offer and every reader of stored settings holds them to.
constexpr int32_t kExportSizeMin = 16;
constexpr int32_t kExportSizeMax = 16384;
constexpr int kAudioCodecCount = 7;

struct ExportSettings {
    std::string path;  // output file (UTF-8); read from JSON but never written to it
    int32_t format = 0;
    int32_t resMode = 0;  // 0 timeline size, 1 half, 2 width x height, 3 width with the timeline's aspect
    int32_t width = 1920;
    int32_t height = 1080;
    int32_t fit = 0;  // 0 pad with bars, 1 crop (fill), 2 stretch
    std::array<float, 3> padColor{0.0f, 0.0f, 0.0f};  // bar colour, 0..1
    int32_t renderWidth = 0;   // runtime: size of the delivered frames; 0 means width
    int32_t renderHeight = 0;  // runtime; 0 means height
    int32_t fpsMode = 0;       // 0 the timeline's rate, 1 fpsNum / fpsDen
    int32_t fpsNum = 30;
    int32_t fpsDen = 1;
    int32_t rateMode = 0;  // 0 constant quality, 1 average bitrate, 2 constant bitrate with a VBV buffer
    int32_t crf = 18;
    int32_t bitrate = 16000;  // kbit/s
    int32_t maxrate = 0;      // kbit/s; 0 means bitrate
    int32_t bufsize = 0;      // kbit; 0 means twice bitrate
    int32_t speed = 5;        // 0 "ultrafast" .. 5 "medium" .. 8 "veryslow"
    int32_t tune = 0;         // 0 none, film, animation, grain, still image, fast decode, zero latency
    int32_t hw = 0;           // 0 software, 1 NVENC, 2 Quick Sync, 3 AMF, 4 VideoToolbox
    int32_t bitDepth = 8;     // 8 or 10
    int32_t chroma = 420;     // 420, 422 or 444
    std::string level;        // encoder level such as "4.1"; empty: the encoder's choice
    int32_t keyint = 0;       // frames between keyframes; 0: the encoder's choice
    int32_t bframes = -1;     // -1 the encoder's choice, 0 none
    int32_t jpegQ = 2;        // 2 best .. 31 smallest
    int32_t colorTag = 1;     // 0 none, 1 Rec.709, 2 Rec.709 primaries with the sRGB transfer
    bool fullRange = false;
    int64_t rangeStart = 0;  // runtime: first exported timeline frame
    int64_t rangeEnd = 0;    // runtime: frame after the last exported one
    bool audio = true;
    int32_t audioCodec = 0;  // row of the audio codec table
    int32_t audioKbps = 320;
    int32_t sampleRate = 48000;  // Hz; 0 or less means 48000
    int32_t channels = 2;        // 1 mono, 2 stereo
    bool loudnorm = false;
    float lufs = -14.0f;      // integrated loudness target
    float truePeak = -1.0f;   // dBTP ceiling
    float lra = 11.0f;        // loudness range target, LU
    bool faststart = true;
    bool chapters = true;
    std::string timecode;       // start timecode of MOV and MP4 files; empty writes none
    std::string audioLanguage;  // ISO 639-2 code of the sound stream; empty writes none
    std::string extraArgs;      // extra ffmpeg options before the output file
    std::map<std::string, std::string> metadata;  // runtime: container fields, written in key order
    std::string chaptersPath;                     // runtime: ffmpeg metadata file with chapters; empty none
};

// The 39 keys of the stored form, never "path".
nlohmann::json exportSettingsToJson(const ExportSettings& settings);
// Reads the keys that are present over `settings`, clamping each value; a value
// that is not a JSON object changes nothing. A value of the wrong kind raises
// the JSON library's type error (the fields read before it keep their values).
void exportSettingsFromJson(const nlohmann::json& value, ExportSettings& settings);

// Accessors over the format table; any int is accepted and clamped to a row.
const ExportFormat& exportFormat(int format);
const char* formatName(int format);
const char* formatCategory(int format);
const char* formatExtension(int format);
ExportFormatKind formatKind(int format);
bool formatHasAudio(int format);        // false for GIF and image sequences
bool formatHasRateControl(int format);  // H.264, HEVC, AV1 and VP9
bool formatIsAudioOnly(int format);
bool formatIsImageSequence(int format);

// Display name of an audio codec id 0..6 (callers pass a clamped id).
const char* audioCodecName(int codec);
// The audio codec ids the format's container takes, its default first; empty
// when it takes no sound.
std::vector<int> allowedAudioCodecs(int format);

// The 14 standard metadata fields: container keys and the dialog's labels.
const std::vector<std::string>& metadataKeys();
const std::vector<std::string>& metadataLabels();
