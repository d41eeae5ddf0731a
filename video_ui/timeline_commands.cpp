// Editing commands on the open timeline: adding an adjustment layer, finding
// where two clips meet near a frame, adding a transition there (or a fade at
// a clip edge without a neighbour), and changing the frame rate with every
// frame value of the timeline.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "video_ui/video_mode.h"

namespace {

// Applied to the outgoing side only; whether a clip may be the incoming one is left to
// transitionSpan.
bool canBeOutgoing(const Clip& c) { return !c.audio && !c.caption && !c.adjustment; }

// Rounds to the nearest frame, halves away from zero: from 24 to 30 fps the ratio is 1.25, and
// frame 10 becomes 12.5, then 13.
int64_t scaledFrame(int64_t frame, double ratio) { return std::llround(static_cast<double>(frame) * ratio); }

}  // namespace

// A setting below 1 stands for one second: 25 frames at 25 fps, 30 at 29.97.
int64_t VideoMode::defaultTransitionLength() const {
    return defaultTransitionFrames >= 1 ? defaultTransitionFrames : std::llround(timeline.fps());
}

void VideoMode::addAdjustmentLayer() {
    // Taken before the track is added, so one undo step covers both the track and its clip.
    pushUndo();
    const int32_t trackIndex =
        timeline.addTrack("Adjust " + std::to_string(timeline.tracks.size() + 1), kTrackVideo);
    Clip clip;
    clip.adjustment = true;
    clip.graded = true;
    clip.name = "Adjustment layer";
    clip.color = 0xff9a4a7a;
    // Reaches to the end of the timeline but lasts at least 5 seconds. At 25 fps with the playhead
    // at 100, a duration of 1000 gives 900 frames and one of 150 gives 125.
    clip.length = std::max<int64_t>(1, std::max<int64_t>(std::llround(timeline.fps() * 5), timeline.duration() - playhead));
    const int32_t id = timeline.addClip(trackIndex, clip, playhead);
    if (id == 0) return;
    selection = {id};
    gradeMaster = false;
    inspectorState.inspectorTabRequest = 0;
    statusText = "Adjustment layer added: grade it in the sidebar. It affects all tracks below, or only tracks "
                 "linked to it";
}

// Scores each possible pair by its distance from the frame and keeps the lowest. The outputs are
// meaningful only when it returns true; from and to are not written otherwise.
bool VideoMode::findSeam(int track, int64_t frame, int& clipA, int& clipB, int64_t& from, int64_t& to) const {
    if (track < 0 || track >= static_cast<int>(timeline.tracks.size()) ||
        timeline.tracks[static_cast<size_t>(track)].kind != kTrackVideo)
        return false;
    clipA = 0;
    clipB = 0;
    // 14 screen pixels in frames, so the reach under the mouse stays alike at every zoom: 7 frames
    // at 2 pixels per frame. The 0.01 guards the division.
    const int64_t tolerance =
        std::max<int64_t>(1, std::lroundf(14.0f / std::max(0.01f, timelineWindow.zoomPxPerFrame)));
    // Also the limit for a hit. With a tolerance of 7 at 25 fps it is 57, so a cut on one layer
    // counts up to 56 frames away.
    int64_t best = tolerance + std::llround(2.0 * timeline.fps());

    // Only clips near the frame can score below the starting best: an
    // outgoing clip must end after frame - best and start before frame +
    // best, an incoming one start before frame + best and end after frame -
    // best. Filtering keeps the track-by-track, clip-by-clip order, so the
    // first of equal scores is the same as over every pair.
    struct Candidate {
        const Clip* clip;
        int track;
    };
    const int64_t lo = frame - best, hi = frame + best;
    std::vector<Candidate> outgoing, incoming;
    for (size_t i = 0; i < timeline.tracks.size(); ++i)
        for (const Clip& c : timeline.tracks[i].clips) {
            if (c.start >= hi || c.end() <= lo) continue;
            if (canBeOutgoing(c)) outgoing.push_back({&c, static_cast<int>(i)});
            incoming.push_back({&c, static_cast<int>(i)});
        }

    bool found = false;
    Transition probe;
    probe.duration = 2;
    for (const Candidate& q : outgoing)
        for (const Candidate& r : incoming) {
            // At least one of the two clips must lie on the given track; the other may be on any
            // layer.
            if (q.clip == r.clip || (q.track != track && r.track != track)) continue;
            const int64_t t = r.clip->start, u = q.clip->end();
            // The model's rule needs a cut or an overlap; skip the look-up otherwise.
            if (u != t && !(q.clip->start < t && t < u)) continue;
            probe.a = q.clip->id;
            probe.b = r.clip->id;
            int64_t spanFrom = 0, spanTo = 0;
            if (!timeline.transitionSpan(probe, spanFrom, spanTo)) continue;
            int64_t score = 0;
            if (u == t) {
                score = std::llabs(frame - t) + (q.track != r.track ? 1 : 0);
            } else {
                // Inside the overlap the distance is 0, outside it is that to the nearer end.
                // Adding the tolerance lets close cuts win: with a tolerance of 7, a cut 5 frames
                // away scores 5 and an overlap right under the mouse 7.
                score = (t <= frame && frame < u) ? 0 : std::min(std::llabs(frame - t), std::llabs(frame - u));
                score += tolerance;
            }
            if (score < best) {
                clipA = q.clip->id;
                clipB = r.clip->id;
                best = score;
                from = u == t ? t : spanFrom;
                to = u == t ? t : spanTo;
                found = true;
            }
        }
    return found;
}

bool VideoMode::addTransitionAt(int track, int64_t frame, int type, std::string* error) {
    int a = 0, b = 0;
    int64_t from = 0, to = 0;
    if (!findSeam(track, frame, a, b, from, to)) {
        if (error) *error = "No seam here: clips must touch on one layer, or touch / overlap in time on two layers";
        return false;
    }
    return addTransitionBetween(a, b, type);
}

// An id of 0 means the timeline refused the pair; the selection then stays as it was. On success
// the new transition replaces the clip selection.
bool VideoMode::addTransitionBetween(int a, int b, int type) {
    pushUndo();
    const int32_t id = timeline.addTransition(a, b, type, defaultTransitionLength());
    if (id == 0) return false;
    selectedTransition = id;
    selection.clear();
    inspectorState.inspectorTabRequest = 5;
    return true;
}

// Tries for a real transition at this end first. If no seam is found or the pair is refused, the
// clip gets a fade of the default length, cut to its own.
bool VideoMode::addTransitionAtClipEdge(int clipId, bool atStart, int type) {
    int32_t trackIndex = -1;
    const Clip* clip = timeline.findClip(clipId, &trackIndex);
    if (!clip) return false;
    const int64_t edge = atStart ? clip->start : clip->end();
    int a = 0, b = 0;
    int64_t from = 0, to = 0;
    if (findSeam(trackIndex, edge, a, b, from, to) && addTransitionBetween(a, b, type)) return true;

    pushUndo();
    // Looked up again because it must be writable now, and the attempt above may have changed the
    // timeline.
    Clip* target = timeline.findClip(clipId);
    const int64_t fade = std::min(defaultTransitionLength(), target->length);
    if (atStart) {
        target->fadeIn = fade;
        statusText = "No clip before it: added a fade in instead";
    } else {
        target->fadeOut = fade;
        statusText = "No clip after it: added a fade out instead";
    }
    return true;
}

// Multiplies frame values by the ratio of the rates so that they keep their time: from 25 to 50
// fps, frame 100 becomes 200, still 4 seconds. All checks come before the first change.
bool VideoMode::rescaleFps(int num, int den) {
    const double current = timeline.fps();
    // A rate of zero, below zero or not a number would turn every frame value
    // into nonsense: refused, nothing changes.
    if (num <= 0 || den <= 0) return false;
    const double wanted = static_cast<double>(num) / static_cast<double>(den);
    if (!usableFps(wanted) || !usableFps(current)) return false;
    const double ratio = wanted / current;
    for (Track& track : timeline.tracks) {
        for (Clip& clip : track.clips) {
            clip.start = scaledFrame(clip.start, ratio);
            clip.length = std::max<int64_t>(1, scaledFrame(clip.length, ratio));
            clip.fadeIn = scaledFrame(clip.fadeIn, ratio);
            clip.fadeOut = scaledFrame(clip.fadeOut, ratio);
            for (KeyTrack& param : clip.params)
                for (Keyframe& key : param.keys) key.frame = scaledFrame(key.frame, ratio);
            clip.forEachKeyFrame([ratio](int64_t& f) { f = scaledFrame(f, ratio); });
        }
    }
    for (Transition& t : timeline.transitions) t.duration = std::max<int64_t>(2, scaledFrame(t.duration, ratio));
    for (Marker& m : timeline.markers) m.f = scaledFrame(m.f, ratio);
    // A point that is not set is -1 and must not be scaled; a ratio of 2 would make it -2.
    if (timeline.in >= 0) timeline.in = scaledFrame(timeline.in, ratio);
    if (timeline.out >= 0) timeline.out = scaledFrame(timeline.out, ratio);
    playhead = scaledFrame(playhead, ratio);
    timeline.frameRate = {num, den};
    // Start and length are rounded separately, which can make neighbours overlap. At ratio 1.25 a
    // clip at 2 with length 2 becomes 3 to 6, while the next one moves from 4 to 5; the earlier is
    // cut to length 2. This relies on clips being in order of start.
    for (Track& track : timeline.tracks)
        for (size_t i = 1; i < track.clips.size(); ++i) {
            Clip& earlier = track.clips[i - 1];
            const Clip& next = track.clips[i];
            if (next.start < earlier.end()) earlier.length = std::max<int64_t>(1, next.start - earlier.start);
        }
    // Has to wait until the clips have their final lengths, as transitions depend on where clips
    // meet.
    timeline.fixTransitions();
    playback.previewDirty = true;
    return true;
}

void VideoMode::deleteLayer(int trackId) {
    const int index = timeline.trackIndex(trackId);
    if (index < 0) return;
    pushUndo();
    const Track& track = timeline.tracks[static_cast<size_t>(index)];
    // A copy, because `track` refers to an element that removeTrack destroys, and the name is
    // needed afterwards.
    const std::string name = track.name;
    for (const Clip& clip : track.clips) std::erase(selection, clip.id);
    timeline.removeTrack(index);
    if (selectedTrackId == trackId) selectedTrackId = 0;
    // Left set, the id of the removed layer would keep edgeScrollAndFollow scrolling as if a link
    // were still being dragged.
    if (timelineWindow.linkDragTrack == trackId) timelineWindow.linkDragTrack = 0;
    statusText = "Deleted layer " + name;
}

// Returns a track id, or 0 for none. A selected track holding an adjustment clip comes first;
// otherwise a single selected adjustment clip names its track. With several clips selected the
// selection gives no answer.
int VideoMode::focusedAdjustmentLayer() const {
    if (selectedTrackId != 0) {
        const Track* track = timeline.findTrack(selectedTrackId);
        if (track && timeline.hasAdjustmentClip(*track)) return selectedTrackId;
    }
    if (selection.size() == 1) {
        int32_t index = -1;
        const Clip* clip = timeline.findClip(selection.front(), &index);
        if (clip && clip->adjustment && index >= 0) return timeline.tracks[static_cast<size_t>(index)].id;
    }
    return 0;
}
