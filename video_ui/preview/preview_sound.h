// The sound of playback: which layers and clips are heard, the sound of the
// clips inside nested compositions in the outer timeline's seconds, and the
// schedule of the clips around the playhead that the sound engine mixes.
// Plain functions over a timeline; VideoMode::updatePreviewSound feeds them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "media/audio_engine.h"
#include "media/export_audio_mix.h"
#include "timeline/timeline.h"

// One sounding clip found inside a composition, in the outer timeline's
// seconds. `id` is the index in its list with bit 24 set, so it never equals
// a clip id in the schedule.
struct NestedAudioItem {
    std::string path;
    double start = 0.0, end = 0.0;  // outer timeline seconds
    double srcOffset = 0.0;         // file seconds at `start`
    float speed = 1.0f;             // file seconds per outer second
    float gain = 1.0f;
    double fadeIn = 0.0, fadeOut = 0.0;  // seconds
    int32_t id = 0;
};

constexpr int32_t kNestedAudioIdBit = 0x1000000;
// Compositions below this depth of nesting are silent.
constexpr int kMaxCompositionDepth = 8;

// Muted layers, caption layers and hidden video layers are silent; audio
// layers play whether they are shown or not.
bool audibleLayer(const Track& track);
// A clip with sound that is neither an adjustment, caption nor still, and
// neither ramped, reversed nor muted.
bool audibleClip(const Clip& clip);
// The layer's gain for audio layers, 1 for video layers.
float layerFactor(const Track& track);

using CompositionLookup = std::function<const Timeline*(int compId)>;

// Appends the sound inside the composition clips of `timeline`, mapping its
// seconds x to b * x + a and cutting to [lo, hi]; g is the gain of the
// enclosing clips. Clips of the walked timeline itself are taken only at
// depth > 0.
void collectCompositionAudio(const Timeline& timeline, const CompositionLookup& find, double a, double b, double lo,
                             double hi, float g, int depth, std::vector<NestedAudioItem>& items);
// The whole walk from the top: every nested item of the timeline.
std::vector<NestedAudioItem> nestedCompositionAudio(const Timeline& timeline, const CompositionLookup& find);

// The loaded sound of a clip's file or nested item's path, or null.
using ClipSoundLookup = std::function<std::shared_ptr<AudioSource>(const Clip&)>;
using PathSoundLookup = std::function<std::shared_ptr<AudioSource>(const std::string& path)>;

struct PreviewSchedule {
    std::vector<AudioScheduleEntry> entries;
    std::vector<std::string> tooLong;  // names of clips whose sound is not held in memory
};

// The entries of every audible top-level clip from one second behind to 20
// seconds ahead of the playhead (gain from the volume at the playhead), then
// of the nested items within the same window.
PreviewSchedule buildPreviewSchedule(const Timeline& timeline, int64_t playhead,
                                     const std::vector<NestedAudioItem>& nested, const ClipSoundLookup& clipSound,
                                     const PathSoundLookup& pathSound);

// The nested items as the export's extra sound inputs (srcOffset becomes the
// source offset, the id the tag).
std::vector<AudioMixItem> nestedMixItems(const std::vector<NestedAudioItem>& items);
