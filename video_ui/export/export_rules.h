// The export dialog's decisions as plain functions: which sections and
// controls a format and its settings show, the value tables of the controls
// and their mappings, whether the settings still match a preset, the readable
// ffmpeg command, the output extension rule and the progress estimate of a run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "media/export_settings.h"

struct Timeline;

// What the settings region shows for one format, its settings and the
// exported timeline.
struct ExportSections {
    bool inOutOffered = false;  // "In / Out range" in the Range combo
    bool picture = false;
    bool customSize = false;    // the two "##size" fields and "Common..."
    bool widthOnly = false;     // the "Width" field
    bool aspectDiffers = false; // the "Aspect differs" combo
    bool barColour = false;
    bool customRate = false;
    bool videoEncoder = false;
    std::string encoder;          // the encoder the settings would use
    bool encoderMissing = false;  // "not in this ffmpeg build"
    bool hardware = false;
    bool rateControl = false;  // kinds with rate control
    bool crf = false;
    int crfMax = 51;
    bool bitrate = false;
    bool vbv = false;  // "Max rate" and "Buffer"
    bool tune = false;
    bool bitDepth = false;
    bool chroma = false;
    bool jpegQuality = false;
    bool colour = false;
    bool fullRange = false;
    bool audio = false;
    bool includeAudio = false;   // the check box
    bool audioControls = false;  // everything after it
    bool audioBitrate = false;
    bool captions = false;
    bool container = false;
    bool faststart = false;
    bool timecode = false;
};

// `encoders` is the found ffmpeg's list (empty when unknown); outWidth and
// outHeight the output size the settings give for the timeline.
ExportSections exportSections(const ExportSettings& settings, const Timeline& exported,
                              const std::vector<std::string>& encoders, int outWidth, int outHeight);

// True when an encoder name is known to be absent from a non-empty list.
bool encoderMissing(const std::vector<std::string>& encoders, const std::string& name);

// The current settings differ from a preset's: their stored form against a
// default record with the preset's settings read into it. A preset whose
// settings cannot be read counts as different.
bool presetModified(const ExportSettings& current, const nlohmann::json& presetSettings);

// Every argument followed by one space; an argument holding a space is put in
// double quotes, and a control character is written as \xNN, so that every
// byte ffmpeg gets can be seen; nothing else is escaped (the text is for
// reading and copying).
std::string ffmpegCommandText(const std::vector<std::string>& args);

// True when the text holds a control character: a byte below 0x20, DEL, or a
// UTF-8 encoded U+0080 .. U+009F. Text fields show such text cut short or on
// more lines than they have.
bool holdsControlCharacter(const std::string& text);

// The path with its extension replaced, or added when its file name has none
// (a dot in a folder name is not an extension); an empty path stays empty.
std::string replaceExtension(const std::string& path, const std::string& ext);

// The progress of a run: frames to do (at least 1), the rate in frames a
// second and the seconds left; both finite from the first moment on.
struct ExportProgress {
    int64_t total = 1;
    double rate = 0;
    double remaining = 0;
};
ExportProgress exportProgress(int64_t rangeStart, int64_t rangeEnd, int64_t framesDone, double elapsedSeconds);
// "%lld / %lld frames  %.1f fps  ETA %s".
std::string exportProgressText(const ExportProgress& progress, int64_t framesDone);

// ---- the controls' value tables and mappings ----
struct CommonSize {
    const char* label;
    int width, height;
};
struct CustomRate {
    const char* label;
    int num, den;
};
struct LoudnessTarget {
    const char* label;
    float lufs, truePeak, lra;
};
const std::vector<CommonSize>& commonExportSizes();
const std::vector<CustomRate>& customExportRates();
const std::vector<int>& exportAudioBitrates();  // kbit/s
const std::vector<LoudnessTarget>& loudnessTargets();

int clampExportSize(int value);  // 16..16384
// "%.3f" of num / den, the denominator taken as 1 below 2.
std::string rateText(int num, int den);
// Combo rows and the values they set.
int bitDepthRow(int bitDepth);   // 1 for above 9
int bitDepthForRow(int row);     // 8 or 10
int chromaRow(int chroma);       // 444 -> 2, 422 -> 1, else 0
int chromaForRow(int row);       // 420, 422, 444
int sampleRateRow(int sampleRate);  // 44100 -> 0, 96000 -> 2, else 1
int sampleRateForRow(int row);
int channelsRow(int channels);   // 1 -> 0, else 1
int channelsForRow(int row);
// The local time as "%Y-%m-%dT%H:%M:%S", the "Date" field's filling.
std::string localDateText();
// An audio codec id on the format's list; the list's first entry when it is
// not on it; unchanged when the format takes no sound.
int audioCodecForFormat(int format, int audioCodec);
