// The sound side of an export command: ffmpeg reads every audible clip from its
// media file, cut to the export range, at the clip's tempo, volume and fades,
// delayed to its place, and mixes them into one stream, optionally
// loudness-normalised. Nothing here decodes sound itself.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "media/export_settings.h"

struct Timeline;

// One extra sound input of an export (a clip of a nested composition), already
// placed in seconds on the export timeline.
struct AudioMixItem {
    std::string path;           // media file (UTF-8)
    double start = 0.0;         // on the export timeline, seconds
    double end = 0.0;           // seconds
    double sourceOffset = 0.0;  // position in the media at `start`, seconds
    float speed = 1.0f;
    float gain = 1.0f;          // linear: the clip's volume times every enclosing gain
    double fadeIn = 0.0;        // seconds from `start`; 0 none
    double fadeOut = 0.0;       // seconds before `end`; 0 none
    int tag = 0;                // list position + 2^24; the preview schedule's clip id
};

// What the sound side adds to one export command.
struct ExportSound {
    std::vector<std::string> inputArgs;  // "-ss", "-t", "-i" per input, or the silent source
    std::string chains;                  // one chain per input, each ending in ";"
    int inputs = 0;                      // sound inputs added (the silent source not counted)
    bool silentSource = false;           // audio-only export without audible material
};

// The inputs and their chains; `videoInputs` is 1 when the raw picture is input 0.
ExportSound buildExportSound(const Timeline& timeline, const ExportSettings& settings, int videoInputs,
                             const std::vector<AudioMixItem>& items);
// The mix of all inputs ending in "[aout]" (or the silent source's pass-through).
std::string soundMixChain(const ExportSound& sound, const ExportSettings& settings, double duration);
// "-c:a" and the codec's options, the rate, the channels and the language.
void appendSoundEncoderOptions(std::vector<std::string>& args, const ExportSettings& settings);

// The head of one input's chain: its stream resampled to the output rate and layout.
std::string audioInputHead(int input, int rate, const std::string& layout);
// The output sample rate (48000 for 0 or less) and channel layout name.
int exportSampleRate(const ExportSettings& settings);
std::string exportChannelLayout(const ExportSettings& settings);
// True when the export carries the timeline's sound.
bool exportSoundOn(const ExportSettings& settings);
// A speed usable in the tempo chain: speeds that are not finite and above 0 count as 0.01.
double usableSpeed(double speed);

// Calls `visit` with the media path of every clip and item that becomes a
// sound input of this export, in input order; the path may be changed.
void forEachSoundInputPath(Timeline& timeline, std::vector<AudioMixItem>& items, const ExportSettings& settings,
                           const std::function<void(std::string& path)>& visit);
