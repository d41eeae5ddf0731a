// The preview sound: the audible rules, the walk into nested compositions,
// the schedule around the playhead and VideoMode's per-update feeding of the
// sound engine (start, resync, pause and the release sweep).
#include "video_ui/preview/preview_sound.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "gfx_ui/layout/clip_placement.h"
#include "media/tool_discovery.h"
#include "video_ui/video_mode.h"

namespace {

constexpr double kEdgeSlack = 0.0001;   // seconds: an item that starts or ends at the clip's edge
constexpr double kResyncSeconds = 0.12;  // drift of the sound clock that is put right
// Both intervals count updates, not time: at 60 updates a second they come to 4 and 15 seconds.
constexpr uint64_t kTooLongInterval = 240;
constexpr uint64_t kReleaseInterval = 900;

}  // namespace

// Mute silences every kind of track, but hiding one silences only those that are not audio tracks.
bool audibleLayer(const Track& track) {
    if (track.mute || track.kind == kTrackCaptions) return false;
    return track.kind == kTrackAudio || track.visible;
}

// A schedule entry carries one constant speed and no direction, so ramped and reversed clips
// cannot be expressed in it and stay silent.
bool audibleClip(const Clip& clip) {
    return clip.hasAudio && !clip.adjustment && !clip.caption && !clip.still && !clip.ramp && !clip.reverse &&
           !clip.muted;
}

float layerFactor(const Track& track) { return track.kind == kTrackAudio ? track.gain : 1.0f; }

// Walks one composition and appends its sounds in the time of the outermost timeline. A local
// second t lies at b * t + a there, lo and hi are the part the enclosing clips leave visible, and
// g is the product of the gains on the way down.
void collectCompositionAudio(const Timeline& timeline, const CompositionLookup& find, double a, double b, double lo,
                             double hi, float g, int depth, std::vector<NestedAudioItem>& items) {
    const double fpsC = usableFpsOr25(timeline.fps());
    for (const Track& track : timeline.tracks) {
        if (!audibleLayer(track)) continue;
        const float factor = layerFactor(track) * g;
        for (const Clip& clip : track.clips) {
            const double t0 = static_cast<double>(clip.start) / fpsC;
            // u and o are the clip's true edges, s and e what the window leaves of them. Both
            // pairs are needed: a fade belongs to a true edge, not to a cut.
            const double u = b * t0 + a;
            const double o = b * static_cast<double>(clip.start + clip.length) / fpsC + a;
            const double s = std::max(u, lo), e = std::min(o, hi);
            if (e - s < 0.000001) continue;
            const float volume = clip.params[kParamVolume].valueAt(0);
            if (clip.comp != 0) {
                // The depth limit ends the walk when a composition contains itself. The speed is a
                // divisor below, and the negated test also turns away a NaN.
                if (depth > kMaxCompositionDepth || clip.ramp || clip.reverse || clip.muted || !(clip.speed > 0))
                    continue;
                const Timeline* nested = find ? find(clip.comp) : nullptr;
                if (!nested) continue;
                // The nested walk appends to the same list, so everything from this index on came
                // out of this clip.
                const size_t first = items.size();
                // Nested second srcIn must land on the clip's start u, and time runs speed times
                // faster. With a 0, b 1, a clip at 10 s, srcIn 4 and speed 2, the new a is 8 and b
                // is 0.5: nested second 4 falls at 10 s, second 8 at 12 s.
                collectCompositionAudio(*nested, find, u - b * clip.srcIn / clip.speed, b / clip.speed, s, e,
                                        volume * factor, depth + 1, items);
                // The composition clip's own fades reach the sound at its edges.
                for (size_t i = first; i < items.size(); ++i) {
                    NestedAudioItem& item = items[i];
                    // Only sounds that touch the clip's edge take its fade, and the longer of the
                    // two fades wins. The factor b turns the length into outer time.
                    if (clip.fadeIn > 0 && item.start <= u + kEdgeSlack)
                        item.fadeIn = std::max(item.fadeIn, static_cast<double>(clip.fadeIn) / fpsC * b);
                    if (clip.fadeOut > 0 && item.end >= o - kEdgeSlack)
                        item.fadeOut = std::max(item.fadeOut, static_cast<double>(clip.fadeOut) / fpsC * b);
                }
                continue;
            }
            // Top-level clips are scheduled by the update itself.
            if (depth == 0 || !audibleClip(clip)) continue;
            NestedAudioItem item;
            item.path = clip.path;
            item.start = s;
            item.end = e;
            // Takes the clipped start back to local time, then into the file. With a 8, b 0.5, s
            // 10, t0 3, speed 1 and srcIn 1: local second 4 is 1 s into the clip, so the file is
            // read from second 2.
            item.srcOffset = ((s - a) / b - t0) * clip.speed + clip.srcIn;
            item.speed = static_cast<float>(clip.speed / b);
            item.gain = volume * factor;
            item.fadeIn = clip.fadeIn > 0 && s <= u + kEdgeSlack ? static_cast<double>(clip.fadeIn) / fpsC * b : 0.0;
            item.fadeOut =
                clip.fadeOut > 0 && e >= o - kEdgeSlack ? static_cast<double>(clip.fadeOut) / fpsC * b : 0.0;
            // The id is the position in the list with the marker bit set, so an unchanged timeline
            // gives the same ids on every rebuild.
            item.id = static_cast<int32_t>(items.size()) | kNestedAudioIdBit;
            items.push_back(std::move(item));
        }
    }
}

std::vector<NestedAudioItem> nestedCompositionAudio(const Timeline& timeline, const CompositionLookup& find) {
    std::vector<NestedAudioItem> items;
    // Starts with the identity mapping and a window from 0 to an end no timeline reaches.
    collectCompositionAudio(timeline, find, 0.0, 1.0, 0.0, 1e12, 1.0f, 0, items);
    return items;
}

// Lists what sounds from about one second behind the playhead to 20 seconds ahead, first the
// timeline's own clips, then the nested items.
PreviewSchedule buildPreviewSchedule(const Timeline& timeline, int64_t playhead,
                                     const std::vector<NestedAudioItem>& nested, const ClipSoundLookup& clipSound,
                                     const PathSoundLookup& pathSound) {
    PreviewSchedule out;
    size_t clips = nested.size();
    for (const Track& track : timeline.tracks) clips += track.clips.size();
    out.entries.reserve(clips);
    const double fps = usableFpsOr25(timeline.fps());
    const int64_t behind = static_cast<int64_t>(std::trunc(fps));
    const int64_t ahead = static_cast<int64_t>(std::trunc(20.0 * fps));
    for (const Track& track : timeline.tracks) {
        if (!audibleLayer(track)) continue;
        const float factor = layerFactor(track);
        for (const Clip& clip : track.clips) {
            if (!audibleClip(clip)) continue;
            // At 25 fps and playhead 1000, clips ending before frame 975 or starting after 1500
            // are left out. This comes before the lookup because clipSound may load the file.
            if (clip.start + clip.length < playhead - behind || clip.start > playhead + ahead) continue;
            std::shared_ptr<AudioSource> source = clipSound(clip);
            if (!source) continue;
            if (!source->inMemory) {
                out.tooLong.push_back(clip.name);
                continue;
            }
            AudioScheduleEntry entry;
            entry.clipId = clip.id;
            entry.source = std::move(source);
            entry.start = static_cast<double>(clip.start) / fps;
            entry.end = static_cast<double>(clip.start + clip.length) / fps;
            entry.offset = clip.srcIn;
            entry.speed = clip.speed;
            const int64_t local = clipFrameAtPlayhead(clip, playhead);
            // Volume is read at the playhead, so keyed changes are followed as the schedule is
            // rebuilt; nested items keep the one gain from their walk.
            entry.gain = clip.params[kParamVolume].valueAt(local) * factor;
            entry.fadeIn = static_cast<double>(clip.fadeIn) / fps;
            entry.fadeOut = static_cast<double>(clip.fadeOut) / fps;
            entry.currentGain = -1.0f;
            out.entries.push_back(std::move(entry));
        }
    }
    const double head = static_cast<double>(playhead);
    for (const NestedAudioItem& item : nested) {
        // Item times are seconds, so they are scaled to frames for the same window.
        if (head - fps > fps * item.end || fps * item.start > head + 20.0 * fps) continue;
        std::shared_ptr<AudioSource> source = pathSound(item.path);
        if (!source || !source->inMemory) continue;
        AudioScheduleEntry entry;
        entry.clipId = item.id;
        entry.source = std::move(source);
        entry.start = item.start;
        entry.end = item.end;
        entry.offset = item.srcOffset;
        entry.speed = item.speed;
        entry.gain = item.gain;
        entry.fadeIn = item.fadeIn;
        entry.fadeOut = item.fadeOut;
        entry.currentGain = -1.0f;
        out.entries.push_back(std::move(entry));
    }
    return out;
}

std::vector<AudioMixItem> nestedMixItems(const std::vector<NestedAudioItem>& items) {
    std::vector<AudioMixItem> mix;
    mix.reserve(items.size());
    for (const NestedAudioItem& item : items) {
        AudioMixItem m;
        m.path = item.path;
        m.start = item.start;
        m.end = item.end;
        m.sourceOffset = item.srcOffset;
        m.speed = item.speed;
        m.gain = item.gain;
        m.fadeIn = item.fadeIn;
        m.fadeOut = item.fadeOut;
        m.tag = item.id;
        mix.push_back(std::move(m));
    }
    return mix;
}

// Holds only the sounds inside nested compositions, as the walk skips the plain clips of the top
// level.
std::vector<AudioMixItem> VideoMode::exportAudioItems(const Timeline& exported) {
    return nestedMixItems(compositionAudio(exported));
}

std::vector<NestedAudioItem> VideoMode::compositionAudio(const Timeline& of) {
    return nestedCompositionAudio(of, [this](int id) -> const Timeline* { return findComposition(id); });
}

// Runs once per update and sounds only at normal forward speed; any other state pauses the engine.
void VideoMode::updatePreviewSound() {
    if (!active || !audioPreview || !playback.playing || playback.playSpeed != 1 || exportRun.exporting) {
        if (audio.playing) audio.pause();
        return;
    }
    const double fps = usableFpsOr25(timeline.fps());
    const std::vector<NestedAudioItem> nested = compositionAudio(timeline);
    // A clip's sound as the engine holds it (loading it when it can), shared
    // with the schedule.
    auto clipSound = [this](const Clip& clip) -> std::shared_ptr<AudioSource> {
        // audioSourceFor is called for its loading; it returns a bare pointer, so the shared one
        // is fetched from the engine afterwards.
        return audioSourceFor(clip) ? audio.findSource(clip.path) : nullptr;
    };
    auto pathSound = [this](const std::string& path) -> std::shared_ptr<AudioSource> {
        if (auto found = audio.findSource(path)) return found;
        if (path.empty() || findTool("ffmpeg").empty()) return nullptr;
        const auto info = mediaInfo.find(path);
        return audio.loadSource(path, info == mediaInfo.end() ? 0.0 : info->second.duration);
    };
    PreviewSchedule schedule = buildPreviewSchedule(timeline, playhead, nested, clipSound, pathSound);
    if (!schedule.tooLong.empty() && updateCount % kTooLongInterval == 0)
        statusText = schedule.tooLong.back() + ": too long for preview sound (it is still in the export)";
    // Set before play, so that playback starts with the current entries.
    audio.setSchedule(std::move(schedule.entries));

    // Includes the clock's part of a frame: playhead 50 with 0.5 left over at 25 fps is 2.02 s.
    const double t = (static_cast<double>(playhead) + playback.playFraction) / fps;
    if (!audio.playing) {
        audio.play(t);
        // A device that cannot open is not tried again every frame.
        if (!audio.playing && !audio.error.empty()) {
            statusText = audio.error;
            audioPreview = false;
        }
    } else if (std::fabs(audio.position() - t) > kResyncSeconds) {
        // Small drift is left alone, as a jump on every update would break up the sound. A moved
        // playhead is caught here too.
        audio.setPosition(t);
    }

    if (updateCount % kReleaseInterval == 0) {
        std::set<std::string> used;
        // Every clip's path counts as used, muted or far from the playhead alike, so it need not
        // be loaded again when it is heard.
        for (const Track& track : timeline.tracks)
            for (const Clip& clip : track.clips) used.insert(clip.path);
        for (const NestedAudioItem& item : nested) used.insert(item.path);
        std::vector<std::string> unused;
        // Paths are gathered first because releasing a source could change the map during the
        // loop.
        for (const auto& [path, entry] : audio.sources)
            if (!used.count(path)) unused.push_back(path);
        for (const std::string& path : unused) audio.releaseSource(path);
    }
}
