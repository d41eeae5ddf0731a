// Read-only questions asked of a timeline: objects by id, tracks by kind, edit
// points, duration, adjustment clips and snapping. Nothing is indexed, so the
// answers are always those of the current vectors; room on a track is found by
// binary search over its sorted clips.
#include <algorithm>
#include <cmath>

#include "timeline/timeline.h"

// Expects clips sorted by start and free of overlaps, since the binary search and the early stop
// below rely on both. A start below 0 or a length under 1 never fits. With a clip covering frames
// 10 to 19, a span of 5 fits at 5 and at 20, but not at 6, because that one would end at 11.
bool Track::fits(int64_t start, int64_t len, int32_t exceptId) const {
    if (start < 0 || len < 1) return false;
    // Only clips starting before the span's end can meet it. Clips never
    // overlap, so their ends rise with their starts: walking back from there,
    // the first other clip that ends by the span's start clears all before it.
    auto it = std::lower_bound(clips.begin(), clips.end(), start + len,
                               [](const Clip& c, int64_t end) { return c.start < end; });
    while (it != clips.begin()) {
        const Clip& c = *--it;
        // The excepted clip, such as one being moved, must not block its own place, so the walk
        // steps over it to the neighbour before it.
        if (c.id == exceptId) continue;
        if (start < c.start + c.length) return false;
        break;
    }
    return true;
}

// Stable, so clips with equal starts keep their relative order.
void Track::sortClips() {
    std::stable_sort(clips.begin(), clips.end(), [](const Clip& x, const Clip& y) { return x.start < y.start; });
}

// Needs the vector already sorted. The new clip goes behind those with the same start. The
// returned reference lasts only until the vector next grows or shifts.
Clip& Track::insertSorted(Clip&& clip) {
    const auto at = std::upper_bound(clips.begin(), clips.end(), clip.start,
                                     [](int64_t start, const Clip& c) { return start < c.start; });
    return *clips.insert(at, std::move(clip));
}

// Ids start at 1, which leaves 0 free for callers such as addTransition to mean failure. The
// counter stops at INT32_MAX instead of overflowing.
int32_t Timeline::takeId() {
    const int32_t id = nextId < 1 ? 1 : nextId;
    nextId = id < INT32_MAX ? id + 1 : id;
    return id;
}

// Tracks, clips and transitions draw on one counter, so it has to pass the largest id of all
// three. With a largest id of 41 and nextId at 7, the next takeId gives 42; a nextId already
// higher is kept.
void Timeline::claimPresentIds() {
    int32_t largest = 0;
    for (const Track& t : tracks) {
        largest = std::max(largest, t.id);
        for (const Clip& c : t.clips) largest = std::max(largest, c.id);
    }
    for (const Transition& tr : transitions) largest = std::max(largest, tr.id);
    if (largest < INT32_MAX && largest + 1 > nextId) nextId = largest + 1;
    if (nextId < 1) nextId = 1;
}

Clip* Timeline::findClip(int32_t id, int32_t* trackIndexOut) {
    return const_cast<Clip*>(static_cast<const Timeline*>(this)->findClip(id, trackIndexOut));
}

const Clip* Timeline::findClip(int32_t id, int32_t* trackIndexOut) const {
    for (size_t ti = 0; ti < tracks.size(); ++ti)
        for (const Clip& c : tracks[ti].clips)
            if (c.id == id) {
                // Written only on a hit; after a miss the caller's value is unchanged.
                if (trackIndexOut) *trackIndexOut = static_cast<int32_t>(ti);
                return &c;
            }
    return nullptr;
}

Track* Timeline::findTrack(int32_t id) {
    return const_cast<Track*>(static_cast<const Timeline*>(this)->findTrack(id));
}

const Track* Timeline::findTrack(int32_t id) const {
    for (const Track& t : tracks)
        if (t.id == id) return &t;
    return nullptr;
}

int32_t Timeline::trackIndex(int32_t trackId) const {
    for (size_t i = 0; i < tracks.size(); ++i)
        if (tracks[i].id == trackId) return static_cast<int32_t>(i);
    return -1;
}

int32_t Timeline::trackOfKind(int32_t kind) const {
    // Audio: the highest audio track, the one next to the video tracks.
    if (kind == kTrackAudio) {
        // The index is unsigned, so it is tested before it is decremented; counting down with i >=
        // 0 would never end.
        for (size_t i = tracks.size(); i-- > 0;)
            if (tracks[i].kind == kind) return static_cast<int32_t>(i);
        return -1;
    }
    for (size_t i = 0; i < tracks.size(); ++i)
        if (tracks[i].kind == kind) return static_cast<int32_t>(i);
    return -1;
}

// Sorted and without repeats: clips over 0 to 10 and 10 to 30 give 0, 10 and 30.
std::vector<int64_t> Timeline::editPoints() const {
    std::vector<int64_t> points;
    for (const Track& t : tracks)
        for (const Clip& c : t.clips) {
            points.push_back(c.start);
            points.push_back(c.end());
        }
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    return points;
}

// A positive set length wins even where clips run past it; otherwise the end of the last clip
// counts, and 0 when there are none.
int64_t Timeline::duration() const {
    if (length > 0) return length;
    int64_t end = 0;
    for (const Track& t : tracks)
        for (const Clip& c : t.clips) end = std::max(end, c.end());
    return end;
}

bool Timeline::isEmpty() const {
    for (const Track& t : tracks)
        if (!t.clips.empty()) return false;
    return true;
}

// The end is exclusive: a clip from 10 to 20 answers for frame 19 but not for 20.
const Clip* Timeline::adjustmentClipAt(const Track& track, int64_t frame) const {
    for (const Clip& c : track.clips)
        if (c.adjustment && c.start <= frame && frame < c.end()) return &c;
    return nullptr;
}

bool Timeline::hasAdjustmentClip(const Track& track) const {
    return std::any_of(track.clips.begin(), track.clips.end(), [](const Clip& c) { return c.adjustment; });
}

int64_t Timeline::snapFrame(int64_t frame, int64_t radius, int64_t grid, int64_t playhead, int32_t excludedId,
                            bool* snapped) const {
    // One more than the radius, so the strict comparison below still accepts a target exactly
    // radius frames away. On equal distances the target considered first stays, which puts 0 and
    // the playhead ahead of markers and clips.
    int64_t bestDistance = radius + 1;
    int64_t best = 0;
    bool found = false;
    auto consider = [&](int64_t candidate) {
        const int64_t distance = candidate > frame ? candidate - frame : frame - candidate;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = candidate;
            found = true;
        }
    };
    consider(0);
    consider(playhead);
    if (in >= 0) consider(in);
    if (out >= 0) consider(out);
    for (const Marker& m : markers) consider(m.f);
    for (const Track& t : tracks)
        for (const Clip& c : t.clips) {
            if (c.id == excludedId) continue;
            consider(c.start);
            consider(c.end());
        }
    if (found) {
        if (snapped) *snapped = true;
        return best;
    }
    // The grid is used only when no target was in reach. A grid of 1 counts as snapped although
    // the frame stays as it is, since every frame lies on it.
    if (snapped) *snapped = grid > 0;
    if (grid < 2) return frame;
    // Rounds to the nearest multiple: with a grid of 25, frame 37 goes to 25 and frame 38 to 50.
    return static_cast<int64_t>(std::llround(static_cast<double>(frame) / static_cast<double>(grid))) * grid;
}
