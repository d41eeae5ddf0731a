// Edits that place clips on tracks and arrange tracks: adding, plain and ripple
// moves, removing, and the predicates they share. They keep the invariants of
// a timeline: clips sorted by start on tracks of their own kind, never
// overlapping; tracks ordered audio, video, captions; ids unique.
#include <algorithm>

#include "timeline/timeline.h"

namespace {

// Returns nothing, so callers write fail(...), 0 or fail(...), false: the comma sets the message
// first and then yields the return value. A null error drops the message.
void fail(std::string* error, const std::string& message) {
    if (error) *error = message;
}

std::string kindMismatch(const Track& track) {
    return track.name + " is a " + trackKindName(track.kind) + " layer";
}

// Takes the clip with the id out of its track.
Clip takeOut(Track& track, int32_t clipId) {
    // The id must be on this track: the search result is used untested, and callers have looked
    // the clip up before. Erasing shifts the later clips down, so pointers to clips of this track
    // no longer hold afterwards.
    auto it = std::find_if(track.clips.begin(), track.clips.end(), [&](const Clip& c) { return c.id == clipId; });
    Clip clip = std::move(*it);
    track.clips.erase(it);
    return clip;
}

} // namespace

// Returns the index of the new track, not its id. With A1, V1, C1 present, an audio track goes to
// 0, a video track to 2 and a captions track to 3. Tracks from that index up move by one, so
// indices kept from before must be looked up again.
int32_t Timeline::addTrack(const std::string& trackName, int32_t kind) {
    Track track;
    track.id = takeId();
    track.kind = kind;
    if (!trackName.empty()) {
        track.name = trackName;
    } else {
        int count = 0;
        for (const Track& t : tracks) count += t.kind == kind ? 1 : 0;
        const char* letter = kind == kTrackAudio ? "A" : (kind == kTrackCaptions ? "C" : "V");
        track.name = letter + std::to_string(count + 1);
    }
    size_t at = tracks.size();
    if (kind == kTrackAudio) {
        at = 0;
    } else if (kind != kTrackCaptions) {
        // Stays 0 when there are only captions tracks, which puts the video track below them.
        at = 0;
        for (size_t i = tracks.size(); i-- > 0;)
            if (tracks[i].kind == kTrackAudio || tracks[i].kind == kTrackVideo) {
                at = i + 1;
                break;
            }
    }
    tracks.insert(tracks.begin() + static_cast<std::ptrdiff_t>(at), std::move(track));
    return static_cast<int32_t>(at);
}

int32_t Timeline::addClip(int32_t index, Clip clip, int64_t start, std::string* error) {
    if (index < 0) return fail(error, "invalid track"), 0;
    while (static_cast<size_t>(index) >= tracks.size()) addTrack("", kTrackVideo);
    if (clip.length <= 0) return fail(error, "clip has no length"), 0;
    Track& track = tracks[static_cast<size_t>(index)];
    if (clip.trackKind() != track.kind) return fail(error, kindMismatch(track)), 0;
    // The 0 exempts no clip: the id counter starts at 1, and 0 is this method's failure value.
    if (!track.fits(start, clip.length, 0)) return fail(error, "not enough room on " + track.name), 0;
    // Taken after the checks, so a refused clip uses up no id. An id the clip came with is
    // replaced.
    clip.id = takeId();
    clip.start = start;
    const int32_t id = clip.id;
    tracks[static_cast<size_t>(index)].insertSorted(std::move(clip));
    return id;
}

bool Timeline::moveClip(int32_t clipId, int32_t index, int64_t start, std::string* error) {
    int32_t from = -1;
    if (!findClip(clipId, &from)) return false;
    if (index < 0) return fail(error, "invalid track"), false;
    while (static_cast<size_t>(index) >= tracks.size()) addTrack("", kTrackVideo);
    // Adding a track below the clip's own track moves that track up by one.
    findClip(clipId, &from);
    const Track& target = tracks[static_cast<size_t>(index)];
    if (target.locked) return fail(error, target.name + " is locked"), false;
    const Clip& c = *findClip(clipId);
    if (c.trackKind() != target.kind) return fail(error, kindMismatch(target)), false;
    // Leaving the clip itself out lets it shift by less than its own length: one at 10 to 30 can
    // go to 15. All checks come before takeOut, so a refused move leaves the clip in place.
    if (!target.fits(start, c.length, clipId)) return fail(error, "would overlap another clip"), false;
    Clip moved = takeOut(tracks[static_cast<size_t>(from)], clipId);
    moved.start = start;
    tracks[static_cast<size_t>(index)].insertSorted(std::move(moved));
    fixTransitions();
    return true;
}

// Moves a frame that falls strictly inside a clip to that clip's nearer edge; a frame on an edge
// or in a gap is kept. In a clip from 100 to 200, frame 130 gives 100, and the midpoint 150 gives
// 200.
int64_t Timeline::snapOutOfClip(int32_t clipId, int32_t index, int64_t frame) const {
    const Clip* moved = findClip(clipId);
    if (!moved || index < 0 || static_cast<size_t>(index) >= tracks.size()) return frame;
    frame = std::max<int64_t>(frame, 0);
    for (const Clip& c : tracks[static_cast<size_t>(index)].clips) {
        if (!(c.start < frame && frame < c.end())) continue;
        // Inside the moved clip itself the answer is its own start, which rippleMoveClip takes as
        // no move.
        if (c.id == clipId) return c.start;
        return (frame - c.start) < (c.end() - frame) ? c.start : c.end();
    }
    return frame;
}

// Closes the gap the clip leaves on its source track, then opens just enough room at the drop
// point on the target. Unlike moveClip it adds no tracks, and it refuses a locked source as well
// as a locked target.
bool Timeline::rippleMoveClip(int32_t clipId, int32_t index, int64_t frame, std::string* error) {
    int32_t from = -1;
    const Clip* found = findClip(clipId, &from);
    if (!found) return false;
    if (index < 0 || static_cast<size_t>(index) >= tracks.size()) return fail(error, "invalid track"), false;
    Track& target = tracks[static_cast<size_t>(index)];
    if (target.locked || tracks[static_cast<size_t>(from)].locked) return fail(error, "layer is locked"), false;
    if (found->trackKind() != target.kind) return fail(error, kindMismatch(target)), false;
    const int64_t drop = snapOutOfClip(clipId, index, frame);
    const bool sameTrack = index == from;
    if (sameTrack && drop == found->start) return false;

    // Copied now, because found points into the vector that takeOut erases from.
    const int64_t oldStart = found->start, len = found->length;
    Track& source = tracks[static_cast<size_t>(from)];
    Clip moved = takeOut(source, clipId);
    for (Clip& c : source.clips)
        if (c.start >= oldStart + len) c.start -= len;

    // Closing the gap moved everything behind the clip left by len, so a later drop point moves
    // too. With clips at 0, 10 and 20, each 10 long, dropping the first at 20 inserts it at 10,
    // between the other two.
    const int64_t insertAt = sameTrack && drop >= oldStart + len ? drop - len : drop;
    int64_t nextStart = kUnlimitedFrames;
    for (const Clip& c : target.clips)
        if (c.start >= insertAt) nextStart = std::min(nextStart, c.start);
    // Later clips move only by what is missing: inserting 30 frames at 50 before a clip at 60
    // pushes that clip and those after it by 20, and gaps between them stay.
    if (insertAt + len > nextStart) {
        const int64_t excess = insertAt + len - nextStart;
        for (Clip& c : target.clips)
            if (c.start >= insertAt) c.start += excess;
    }
    moved.start = insertAt;
    target.insertSorted(std::move(moved));
    fixTransitions();
    return true;
}

bool Timeline::moveTrack(int32_t from, int32_t to) {
    const int32_t count = static_cast<int32_t>(tracks.size());
    if (from < 0 || from >= count) return false;
    to = std::clamp(to, 0, count - 1);
    const int32_t kind = tracks[static_cast<size_t>(from)].kind;
    // low and high bound the run of neighbouring tracks of the same kind. Clamping to it keeps the
    // kinds in order: in A1, V1, V2, C1, moving V2 to 0 ends at 1.
    int32_t low = from, high = from;
    while (low > 0 && tracks[static_cast<size_t>(low - 1)].kind == kind) --low;
    while (high + 1 < count && tracks[static_cast<size_t>(high + 1)].kind == kind) ++high;
    to = std::clamp(to, low, high);
    if (to == from) return false;
    Track track = std::move(tracks[static_cast<size_t>(from)]);
    tracks.erase(tracks.begin() + from);
    // to is the final index whether the track goes up or down, since the track is already out of
    // the vector.
    tracks.insert(tracks.begin() + to, std::move(track));
    return true;
}

void Timeline::removeClip(int32_t clipId, bool ripple) {
    int32_t ti = -1;
    const Clip* c = findClip(clipId, &ti);
    if (!c) return;
    const int64_t start = c->start, len = c->length;
    Track& track = tracks[static_cast<size_t>(ti)];
    takeOut(track, clipId);
    // Ids in transitions don't follow the clip, so those naming it on either side must go with it.
    std::erase_if(transitions, [&](const Transition& t) { return t.a == clipId || t.b == clipId; });
    // The clip is out already, so what starts at or after its old start is what followed it.
    if (ripple)
        for (Clip& other : track.clips)
            if (other.start >= start) other.start -= len;
}

void Timeline::removeTrack(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= tracks.size()) return;
    const Track& track = tracks[static_cast<size_t>(index)];
    // Collected before the erase, as the transitions know clips only by id.
    std::vector<int32_t> ids;
    for (const Clip& c : track.clips) ids.push_back(c.id);
    auto named = [&](int32_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
    std::erase_if(transitions, [&](const Transition& t) { return named(t.a) || named(t.b); });
    const int32_t removedId = track.id;
    tracks.erase(tracks.begin() + index);
    // Layers linked to the removed track become unlinked; 0 means no parent.
    for (Track& t : tracks)
        if (t.parent == removedId) t.parent = 0;
}

// Frames between the clip's end and the next clip on the track: an end at 50 and a next start at
// 80 give 30, touching clips give 0. With nothing behind it the result is kUnlimitedFrames less
// the end. A bad index or a clip not on this track gives 0.
int64_t Timeline::roomAfter(int32_t index, int32_t clipId) const {
    if (index < 0 || static_cast<size_t>(index) >= tracks.size()) return 0;
    const Track& track = tracks[static_cast<size_t>(index)];
    const Clip* clip = nullptr;
    for (const Clip& c : track.clips)
        if (c.id == clipId) {
            clip = &c;
            break;
        }
    if (!clip) return 0;
    const int64_t end = clip->end();
    int64_t next = kUnlimitedFrames;
    for (const Clip& c : track.clips)
        if (&c != clip && c.start >= end) next = std::min(next, c.start);
    return next - end;
}
