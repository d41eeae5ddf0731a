// The commands on the composition store: making, duplicating, deleting,
// nesting and precomposing compositions. Plain operations on the model; the
// bar and windows that call them draw nothing here.
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "video_ui/video_mode.h"

namespace {

constexpr uint32_t kCompositionLayerColor = 0xFF8A4AA0;

// Seconds a composition runs: at least one frame at its rate.
double compositionSeconds(const Timeline& comp) {
    return static_cast<double>(std::max<int64_t>(1, comp.duration())) / comp.fps();
}

// A layer showing the composition at its own size, rate and duration.
Clip compositionLayer(const Timeline& comp) {
    Clip layer;
    layer.comp = comp.compId;
    layer.name = comp.name;
    layer.srcW = comp.width;
    layer.srcH = comp.height;
    layer.srcFps = comp.frameRate;
    layer.srcDuration = compositionSeconds(comp);
    layer.fit = kFitOriginal;
    layer.color = kCompositionLayerColor;
    return layer;
}

// Removes every clip of t that shows composition id (no ripple).
void removeCompositionLayers(int id, Timeline& t) {
    std::vector<int32_t> doomed;
    for (const Track& track : t.tracks)
        for (const Clip& clip : track.clips)
            if (clip.comp == id) doomed.push_back(clip.id);
    for (int32_t clipId : doomed) t.removeClip(clipId, false);
}

}  // namespace

int VideoMode::newComposition(const std::string& name, int width, int height, int fpsNum, int fpsDen,
                              int64_t length) {
    Timeline t;
    const int id = nextCompId++;
    t.compId = id;
    t.name = name;
    t.width = std::max(16, width & ~1);
    t.height = std::max(16, height & ~1);
    t.frameRate = {fpsNum, fpsDen};
    t.length = length;
    t.addTrack("V1", kTrackVideo);
    t.addTrack("V2", kTrackVideo);
    compositions[id] = std::move(t);
    return id;
}

void VideoMode::duplicateComposition(int id) {
    if (id == 0) return;
    const Timeline* source = findComposition(id);
    if (!source) return;
    Timeline copy = *source;
    const int newId = nextCompId++;
    copy.compId = newId;
    copy.name += " copy";
    // The copy of an opened project's Python that still waits for the
    // user's permission waits too.
    const auto runner = scriptRunners.find(id);
    if (runner != scriptRunners.end() && runner->second && runner->second->pyHeldHash != 0)
        scriptRunnerFor(newId)->holdPython(copy.py);
    compositions[newId] = std::move(copy);
}

void VideoMode::deleteComposition(int id) {
    if (id == 0 || id == currentComp || compositions.find(id) == compositions.end()) return;
    pushUndo();
    removeCompositionLayers(id, timeline);
    for (auto& [storedId, stored] : compositions)
        if (storedId != id) removeCompositionLayers(id, stored);
    compositions.erase(id);
    compHistories.erase(id);
    scriptRunners.erase(id);
    evaluatedComps.erase(id);
}

void VideoMode::addCompositionToCurrent(int id, int64_t frame) {
    const Timeline* source = findComposition(id);
    if (!source) return;
    if (id == currentComp || compositionContains(id, currentComp, 0)) {
        statusText = "A composition cannot contain itself";
        return;
    }
    pushUndo();
    Clip layer = compositionLayer(*source);
    layer.length = std::max<int64_t>(1, std::llround(timeline.fps() * layer.srcDuration));
    const std::string name = source->name;

    int32_t placed = 0;
    const int trackIndex = timeline.trackIndex(selectedTrackId);
    if (trackIndex >= 0) {
        const Track& track = timeline.tracks[static_cast<size_t>(trackIndex)];
        if (track.kind == kTrackVideo && !timeline.hasAdjustmentClip(track))
            placed = timeline.addClip(trackIndex, layer, frame);
    }
    if (placed == 0) {
        const int32_t added = timeline.addTrack(name, kTrackVideo);
        placed = timeline.addClip(added, layer, frame);
    }
    if (placed != 0) {
        selection = {placed};
        selectedTrackId = 0;
        statusText = "Added composition " + name + " (double-click it to edit inside)";
    } else {
        history.dropLast();
        statusText = "Could not add the composition";
    }
}

void VideoMode::precompose() {
    struct Moved {
        Clip clip;
        int32_t track;
    };
    // Where every clip sits, from one walk of the tracks, so that a large
    // selection costs no walk per selected clip.
    std::unordered_map<int32_t, std::pair<int32_t, const Clip*>> where;
    for (size_t ti = 0; ti < timeline.tracks.size(); ++ti)
        for (const Clip& clip : timeline.tracks[ti].clips)
            where.emplace(clip.id, std::make_pair(static_cast<int32_t>(ti), &clip));
    std::vector<Moved> collected;
    for (int id : selection) {
        const auto found = where.find(id);
        if (found == where.end()) continue;
        const Clip* clip = found->second.second;
        if (clip->audio || clip->caption) continue;
        collected.push_back({*clip, found->second.first});
    }
    where.clear();
    if (collected.empty()) {
        statusText = "Select the clips to precompose (picture layers)";
        return;
    }
    pushUndo();
    int64_t first = collected.front().clip.start;
    int64_t last = first;
    for (const Moved& m : collected) {
        first = std::min(first, m.clip.start);
        last = std::max(last, m.clip.start + m.clip.length);
    }

    Timeline c;
    const int compId = nextCompId++;
    c.compId = compId;
    c.name = "Precomp " + std::to_string(compId);
    c.width = timeline.width;
    c.height = timeline.height;
    c.frameRate = timeline.frameRate;
    c.nextId = timeline.nextId;

    std::vector<int32_t> sourceTracks;
    for (const Moved& m : collected) sourceTracks.push_back(m.track);
    std::sort(sourceTracks.begin(), sourceTracks.end());
    sourceTracks.erase(std::unique(sourceTracks.begin(), sourceTracks.end()), sourceTracks.end());
    std::vector<int32_t> innerTracks;  // c's track index for each entry of sourceTracks
    for (int32_t index : sourceTracks) {
        const Track& source = timeline.tracks[static_cast<size_t>(index)];
        const int32_t inner = c.addTrack(source.name, kTrackVideo);
        c.tracks[static_cast<size_t>(inner)].opacity = source.opacity;
        innerTracks.push_back(inner);
    }
    // Video tracks are appended above one another, so the indexes found
    // above stay valid as more are added.
    std::unordered_set<int> moved;
    for (Moved& m : collected) {
        const size_t k = static_cast<size_t>(
            std::lower_bound(sourceTracks.begin(), sourceTracks.end(), m.track) - sourceTracks.begin());
        m.clip.start -= first;
        moved.insert(m.clip.id);
        c.tracks[static_cast<size_t>(innerTracks[k])].clips.push_back(std::move(m.clip));
    }
    // Clips selected in track order arrive sorted; sorting them anyway
    // would move every clip several times.
    for (Track& track : c.tracks)
        if (!std::is_sorted(track.clips.begin(), track.clips.end(),
                            [](const Clip& x, const Clip& y) { return x.start < y.start; }))
            track.sortClips();

    std::vector<Transition> boundary;
    for (const Transition& t : timeline.transitions) {
        const bool inA = moved.count(t.a) > 0, inB = moved.count(t.b) > 0;
        if (inA && inB) c.transitions.push_back(t);
        else if (inA != inB) boundary.push_back(t);
    }
    c.fixTransitions();
    c.claimPresentIds();

    // The moved clips and their transitions leave in one pass (as removing
    // them one by one without ripple would).
    for (Track& track : timeline.tracks)
        std::erase_if(track.clips, [&](const Clip& clip) { return moved.count(clip.id) > 0; });
    std::erase_if(timeline.transitions,
                  [&](const Transition& t) { return moved.count(t.a) > 0 || moved.count(t.b) > 0; });
    Clip layer = compositionLayer(c);
    layer.length = std::max<int64_t>(1, last - first);
    const std::string name = c.name;
    compositions[compId] = std::move(c);

    int32_t placed = timeline.addClip(sourceTracks.front(), layer, first);
    if (placed == 0) placed = timeline.addClip(timeline.addTrack(name, kTrackVideo), layer, first);

    int kept = 0;
    if (placed != 0) {
        for (const Transition& old : boundary) {
            const int32_t a = moved.count(old.a) > 0 ? placed : old.a;
            const int32_t b = moved.count(old.b) > 0 ? placed : old.b;
            if (!timeline.canTransition(a, b)) continue;
            const int32_t made = timeline.addTransition(a, b, old.type, old.duration);
            Transition* fresh = made ? timeline.findTransition(made) : nullptr;
            if (!fresh) continue;
            *fresh = old;
            fresh->id = made;
            fresh->a = a;
            fresh->b = b;
            ++kept;
        }
    }
    timeline.fixTransitions();
    selection.clear();
    if (placed != 0) selection.push_back(placed);
    statusText = "Precomposed " + std::to_string(collected.size()) + " clip(s) into " + name +
                 " (double-click it to edit inside)" + (kept > 0 ? ", transitions kept" : "");
}
