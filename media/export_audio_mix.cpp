// The export's sound inputs, their filter chains, the mix and the sound encoder.
#include "media/export_audio_mix.h"

#include <algorithm>
#include <cmath>

#include "media/encoder_list.h"
#include "media/export_command.h"
#include "timeline/timeline.h"

namespace {

// The least speed the timeline model divides by; also ends the tempo loop.
constexpr double kLeastSpeed = 0.01;

// buildExportSound() reads a clip forwards at one constant speed, so reversed and ramped clips add
// no sound.
bool audibleInExport(const Clip& clip) {
    return clip.hasAudio && !clip.still && !clip.adjustment && !clip.caption && !clip.reverse && !clip.ramp &&
           !clip.muted;
}

// Visits every clip of the timeline that becomes a sound input, with its track
// gain and the frames s0..s1 of it inside the range.
template <typename TimelineT, typename Visit>
void forEachAudibleSegment(TimelineT& timeline, const ExportSettings& s, Visit visit) {
    // Used with a const timeline by buildExportSound() and a changeable one by
    // forEachSoundInputPath(). Sharing this loop keeps both on the same clips in the same order.
    for (auto& track : timeline.tracks) {
        if (track.mute || track.kind == kTrackCaptions) continue;
        if (track.kind == kTrackVideo && !track.visible) continue;
        // Only audio tracks have their gain applied; clips on other tracks keep the factor 1.
        const double trackGain = track.kind == kTrackAudio ? static_cast<double>(track.gain) : 1.0;
        for (auto& clip : track.clips) {
            if (!audibleInExport(clip)) continue;
            // Ends are exclusive. A clip at 100 with length 50 and a range of 120 to 200 gives 120
            // to 150; a clip that only touches the range is skipped.
            const int64_t s0 = std::max(clip.start, s.rangeStart);
            const int64_t s1 = std::min(clip.start + clip.length, s.rangeEnd);
            if (s1 <= s0) continue;
            visit(clip, trackGain, s0, s1);
        }
    }
}

// Visits every extra item that becomes a sound input, with its part a..b in
// seconds inside the range.
template <typename Items, typename Visit>
void forEachAudibleItem(Items& items, const ExportSettings& s, double fps, Visit visit) {
    const double a0 = static_cast<double>(s.rangeStart) / fps;
    const double rangeEndSeconds = static_cast<double>(s.rangeEnd) / fps;
    for (auto& item : items) {
        const double a = std::max(a0, item.start);
        const double b = std::min(rangeEndSeconds, item.end);
        if (b - a < 0.0001) continue;
        visit(item, a, b);
    }
}

void appendTempo(std::string& chain, double speed) {
    double t = usableSpeed(speed);
    // atempo takes no factor below 0.5, so slower speeds are split. For 0.2 the loop emits 0.5
    // twice while t goes to 0.4 and 0.8, then 0.8 is added: 0.5 * 0.5 * 0.8 = 0.2. A zero speed
    // would never leave the loop, which usableSpeed() prevents.
    while (t < 0.5) {
        chain += ",atempo=0.5";
        t *= 2.0;
    }
    if (std::fabs(t - 1.0) > 0.0001) chain += ",atempo=" + formatNumber("%.6f", t);
}

void appendVolume(std::string& chain, double volume) {
    if (std::fabs(volume - 1.0) > 0.0001) chain += ",volume=" + formatNumber("%.4f", volume);
}

void appendDelay(std::string& chain, double seconds) {
    // Rounded to whole milliseconds; a delay that rounds to 0 needs no filter. all=1 delays every
    // channel, not just the first.
    const long long ms = std::llround(seconds * 1000.0);
    if (ms > 0) chain += ",adelay=" + std::to_string(ms) + ":all=1";
}

// Options before -i apply to that input alone, so the order matters. Seek and length are in
// seconds of the source file, before any change of speed.
void addInput(ExportSound& sound, double seek, double length, const std::string& path) {
    sound.inputArgs.insert(sound.inputArgs.end(),
                           {"-ss", formatNumber("%.6f", seek), "-t", formatNumber("%.6f", length), "-i", path});
}

}  // namespace

// Zero, negative, infinite and NaN speeds become 0.01; other values pass unchanged.
double usableSpeed(double speed) {
    return (std::isfinite(speed) && speed > 0.0) ? speed : kLeastSpeed;
}

int exportSampleRate(const ExportSettings& s) { return s.sampleRate > 0 ? s.sampleRate : 48000; }

std::string exportChannelLayout(const ExportSettings& s) { return s.channels == 1 ? "mono" : "stereo"; }

// An audio-only format has sound even when the audio setting is off, as there would be nothing
// else to export.
bool exportSoundOn(const ExportSettings& s) {
    return (s.audio || formatIsAudioOnly(s.format)) && formatHasAudio(s.format);
}

// Gives every input the same rate and channel layout before they meet in the mix.
std::string audioInputHead(int input, int rate, const std::string& layout) {
    return "[" + std::to_string(input) + ":a]aresample=" + std::to_string(rate) + ",aformat=channel_layouts=" + layout;
}

ExportSound buildExportSound(const Timeline& timeline, const ExportSettings& s, int videoInputs,
                             const std::vector<AudioMixItem>& items) {
    ExportSound sound;
    const double fps = timeline.fps();
    const int rate = exportSampleRate(s);
    const std::string layout = exportChannelLayout(s);
    if (exportSoundOn(s)) {
        forEachAudibleSegment(timeline, s, [&](const Clip& clip, double trackGain, int64_t s0, int64_t s1) {
            const double speed = usableSpeed(clip.speed);
            // Timeline frames become source seconds. At 30 fps, a clip at 100 with speed 2 and
            // srcIn 2, heard from 160 to 220, seeks to 60 / 30 * 2 + 2 = 6 s and reads 4 s, which
            // the tempo filter turns into 2 s.
            addInput(sound, static_cast<double>(s0 - clip.start) / fps * speed + clip.srcIn,
                     static_cast<double>(s1 - s0) / fps * speed, clip.path);
            ++sound.inputs;
            // Sound inputs follow the video inputs in the command. The counter has already been
            // raised, so with two video inputs the first sound is input 2 and its label is [a1].
            std::string chain = audioInputHead(sound.inputs + videoInputs - 1, rate, layout);
            appendTempo(chain, clip.speed);
            appendVolume(chain, static_cast<double>(clip.params[kParamVolume].valueAt(s0 - clip.start)) * trackGain);
            const int64_t into = s0 - clip.start;
            // Only the rest of the fade is applied when the range starts inside it: with a fade of
            // 30 frames and 10 already past, 20 remain, or 0.6667 s at 30 fps. Fades come after
            // the tempo and before the delay, so their times count from the start of the heard
            // part at its final speed.
            if (clip.fadeIn > 0 && into < clip.fadeIn) {
                const double d = std::min(static_cast<double>(s1 - s0) / fps, static_cast<double>(clip.fadeIn - into) / fps);
                chain += ",afade=t=in:st=0:d=" + formatNumber("%.4f", d);
            }
            const int64_t clipEnd = clip.start + clip.length;
            // True when the fade starts before the heard part ends. For a 100-frame clip at 0 with
            // a 20-frame fade and a range ending at 90, it starts at 80 / 30 = 2.6667 s and is cut
            // off halfway.
            if (clip.fadeOut > 0 && clipEnd - s1 < clip.fadeOut) {
                const double st = std::max(0.0, static_cast<double>(clipEnd - clip.fadeOut - s0) / fps);
                chain += ",afade=t=out:st=" + formatNumber("%.4f", st) + ":d=" +
                         formatNumber("%.4f", static_cast<double>(clip.fadeOut) / fps);
            }
            appendDelay(chain, static_cast<double>(s0 - s.rangeStart) / fps);
            sound.chains += chain + "[a" + std::to_string(sound.inputs) + "];";
        });
        const double a0 = static_cast<double>(s.rangeStart) / fps;
        // Items continue the numbering of the clips, so inputs and labels stay in step. Their
        // times are already in seconds and need no frame rate.
        forEachAudibleItem(items, s, fps, [&](const AudioMixItem& item, double a, double b) {
            const double len = b - a;
            const double speed = usableSpeed(item.speed);
            addInput(sound, (a - item.start) * speed + item.sourceOffset, speed * len, item.path);
            ++sound.inputs;
            std::string chain = audioInputHead(sound.inputs + videoInputs - 1, rate, layout);
            appendTempo(chain, item.speed);
            appendVolume(chain, static_cast<double>(item.gain));
            if (item.fadeIn > 0.0 && item.fadeIn > a - item.start) {
                chain += ",afade=t=in:st=0:d=" + formatNumber("%.4f", std::min(len, item.fadeIn - (a - item.start)));
            }
            if (item.fadeOut > 0.0 && item.fadeOut > item.end - b) {
                const double st = std::max(0.0, item.end - item.fadeOut - a);
                chain += ",afade=t=out:st=" + formatNumber("%.4f", st) + ":d=" + formatNumber("%.4f", item.fadeOut);
            }
            appendDelay(chain, a - a0);
            sound.chains += chain + "[a" + std::to_string(sound.inputs) + "];";
        });
    }
    // Gives an audio-only export a stream of silence of the right length when nothing is audible.
    // inputs stays 0, and soundMixChain() then reads [0:a], so this must be the command's first
    // input.
    if (formatIsAudioOnly(s.format) && sound.inputs == 0) {
        const double duration = static_cast<double>(s.rangeEnd - s.rangeStart) / fps;
        sound.inputArgs = {"-f", "lavfi", "-t", formatNumber("%.6f", duration), "-i",
                           "anullsrc=r=" + std::to_string(rate) + ":cl=" + layout};
        sound.silentSource = true;
    }
    return sound;
}

std::string soundMixChain(const ExportSound& sound, const ExportSettings& s, double duration) {
    // An empty result means there is no [aout] label for the command to map.
    if (sound.inputs == 0) return sound.silentSource ? "[0:a]anull[aout]" : std::string();
    std::string mix;
    for (int k = 1; k <= sound.inputs; ++k) mix += "[a" + std::to_string(k) + "]";
    // normalize=0 keeps amix from lowering each input as their number grows. apad adds endless
    // silence and atrim cuts it, so the sound lasts exactly the given duration even when the last
    // clip ends early.
    mix += "amix=inputs=" + std::to_string(sound.inputs) + ":normalize=0:duration=longest,apad,atrim=0:" +
           formatNumber("%.6f", duration);
    if (s.loudnorm) {
        // loudnorm can put out a much higher sample rate than it was given, so the export rate is
        // restored after it.
        mix += ",loudnorm=I=" + formatNumber("%.1f", s.lufs) + ":TP=" + formatNumber("%.1f", s.truePeak) +
               ":LRA=" + formatNumber("%.1f", s.lra) + ",aresample=" + std::to_string(exportSampleRate(s));
    }
    return mix + "[aout]";
}

void appendSoundEncoderOptions(std::vector<std::string>& args, const ExportSettings& s) {
    int codec = std::clamp(s.audioCodec, 0, kAudioCodecCount - 1);
    const std::vector<int> allowed = allowedAudioCodecs(s.format);
    // A codec the format cannot hold is replaced by the first one it allows; an empty list leaves
    // the choice alone.
    if (!allowed.empty() && std::find(allowed.begin(), allowed.end(), codec) == allowed.end()) codec = allowed.front();
    const std::string kbps = std::to_string(s.audioKbps) + "k";
    switch (codec) {
        case 0: args.insert(args.end(), {"-c:a", "aac", "-b:a", kbps}); break;
        case 1: args.insert(args.end(), {"-c:a", "pcm_s16le"}); break;
        case 2: args.insert(args.end(), {"-c:a", "pcm_s24le"}); break;
        case 3: args.insert(args.end(), {"-c:a", "flac"}); break;
        case 4: {
            const bool lib = encoderAvailable("libopus");
            args.insert(args.end(), {"-c:a", lib ? "libopus" : "opus", "-b:a", kbps});
            if (!lib) args.insert(args.end(), {"-strict", "-2"});  // ffmpeg's own Opus encoder is experimental
            break;
        }
        case 5: args.insert(args.end(), {"-c:a", "libmp3lame", "-b:a", kbps}); break;
        default: args.insert(args.end(), {"-c:a", "alac"}); break;
    }
    args.insert(args.end(), {"-ar", std::to_string(exportSampleRate(s)), "-ac", s.channels == 1 ? "1" : "2"});
    if (!s.audioLanguage.empty()) args.insert(args.end(), {"-metadata:s:a:0", "language=" + s.audioLanguage});
}

// Visits paths in the order buildExportSound() adds its inputs, and by reference, so the visitor
// can replace them. The generated silence has no path and is not visited.
void forEachSoundInputPath(Timeline& timeline, std::vector<AudioMixItem>& items, const ExportSettings& s,
                           const std::function<void(std::string& path)>& visit) {
    if (!exportSoundOn(s)) return;
    forEachAudibleSegment(timeline, s, [&](Clip& clip, double, int64_t, int64_t) { visit(clip.path); });
    forEachAudibleItem(items, s, timeline.fps(), [&](AudioMixItem& item, double, double) { visit(item.path); });
}
