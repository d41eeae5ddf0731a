// The clip edit commands of the timeline: copy and cut into the clip
// clipboard, paste (keeping the copied clips' distances, on their layers
// when there is room, else on other layers of their kind, else on a new
// one), duplicate, delete with or without closing the gap, and detaching a
// video clip's sound onto an audio layer. Every command that edits records
// one undo step first; those that find nothing record none, except paste.
#include <algorithm>
#include <map>
#include <string>

#include "photo_ui/effects/effect_clipboard.h"
#include "timeline/keys/timecode.h"
#include "video_ui/video_mode.h"

namespace {

bool contains(const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

std::string clipCount(size_t n) { return std::to_string(n) + (n == 1 ? " clip" : " clips"); }

}  // namespace

void VideoMode::copyClips(bool cut) {
    if (selection.empty()) {
        statusText = "Select a clip to copy";
        return;
    }
    timelineWindow.clipClipboard.clear();
    timelineWindow.clipboardTransitions.clear();
    timelineWindow.clipboardStart = int64_t{1} << 40;
    timelineWindow.clipboardComp = currentComp;
    for (const Track& track : timeline.tracks)
        for (const Clip& clip : track.clips)
            if (contains(selection, clip.id)) {
                timelineWindow.clipClipboard.push_back({clip, track.id, clip.trackKind()});
                timelineWindow.clipboardStart = std::min(timelineWindow.clipboardStart, clip.start);
            }
    for (const Transition& t : timeline.transitions)
        if (contains(selection, t.a) && contains(selection, t.b)) timelineWindow.clipboardTransitions.push_back(t);
    const size_t n = timelineWindow.clipClipboard.size();
    if (cut && n > 0) {
        pushUndo();
        for (const int id : selection) timeline.removeClip(id, false);
        selection.clear();
    }
    statusText = (cut ? "Cut " : "Copied ") + clipCount(n);
}

void VideoMode::pasteClips(int64_t frame, int trackIndex) {
    if (timelineWindow.clipClipboard.empty()) {
        statusText = "Nothing to paste (copy a clip first: Ctrl+C)";
        return;
    }
    pushUndo();
    const bool oneLayer = std::all_of(
        timelineWindow.clipClipboard.begin(), timelineWindow.clipClipboard.end(),
        [&](const ClipboardClip& e) { return e.sourceTrack == timelineWindow.clipClipboard.front().sourceTrack; });
    const auto usable = [&](int index, int kind) {
        if (index < 0 || index >= static_cast<int>(timeline.tracks.size())) return false;
        const Track& t = timeline.tracks[static_cast<size_t>(index)];
        return t.kind == kind && !t.locked;
    };
    std::map<int32_t, int32_t> newIds;
    std::vector<int> pasted;
    // The clipboard outlives a switch of composition: a layer showing the
    // open composition, or one that shows it, would make it show itself.
    size_t leftOut = 0;
    for (const ClipboardClip& entry : timelineWindow.clipClipboard) {
        const int comp = entry.clip.comp;
        if (comp != 0 && (comp == currentComp || compositionContains(comp, currentComp, 0))) {
            ++leftOut;
            continue;
        }
        const int64_t p = std::max<int64_t>(frame + (entry.clip.start - timelineWindow.clipboardStart), 0);
        int first = -1;
        if (oneLayer && usable(trackIndex, entry.kind))
            first = trackIndex;
        else if (const int source = timeline.trackIndex(entry.sourceTrack); usable(source, entry.kind))
            first = source;
        int32_t id = first >= 0 ? timeline.addClip(first, entry.clip, p) : 0;
        for (int i = 0; id <= 0 && i < static_cast<int>(timeline.tracks.size()); ++i)
            if (i != first && usable(i, entry.kind)) id = timeline.addClip(i, entry.clip, p);
        if (id <= 0) id = timeline.addClip(timeline.addTrack("", entry.kind), entry.clip, p);
        if (id <= 0) continue;
        newIds[entry.clip.id] = id;
        pasted.push_back(id);
    }
    for (const Transition& copied : timelineWindow.clipboardTransitions) {
        const auto a = newIds.find(copied.a), b = newIds.find(copied.b);
        if (a == newIds.end() || b == newIds.end()) continue;
        const int32_t id = timeline.addTransition(a->second, b->second, copied.type, copied.duration);
        if (id <= 0) continue;
        Transition* made = timeline.findTransition(id);
        if (!made) continue;
        const int64_t settled = made->duration;
        *made = copied;
        made->id = id;
        made->a = a->second;
        made->b = b->second;
        made->duration = settled;
    }
    selection = pasted;
    selectedTrackId = 0;
    selectedTransition = 0;
    // A parent pasted in the same batch is followed to its new id, so the
    // pasted pair moves together and the copied pair stays as it was. Any
    // other parent: clip ids restart in every composition, so pasted
    // elsewhere it is dropped; pasted where they were copied, it stays while
    // that clip exists. Only clips copied with a parent are looked up: a
    // search per pasted clip would make a large paste quadratic.
    for (const ClipboardClip& entry : timelineWindow.clipClipboard) {
        if (entry.clip.parent == 0) continue;
        const auto pastedAs = newIds.find(entry.clip.id);
        if (pastedAs == newIds.end()) continue;
        Clip* clip = timeline.findClip(pastedAs->second);
        if (!clip || clip->parent == 0) continue;
        if (const auto moved = newIds.find(clip->parent); moved != newIds.end()) {
            clip->parent = moved->second;
            continue;
        }
        if (timelineWindow.clipboardComp == currentComp && timeline.findClip(clip->parent)) continue;
        clip->parent = 0;
        clip->parentBind = Mat2D{};
    }
    if (leftOut == timelineWindow.clipClipboard.size()) {
        statusText = "A composition cannot contain itself";
        return;
    }
    statusText = "Pasted " + std::to_string(pasted.size()) + (pasted.size() == 1 ? " clip at " : " clips at ") +
                 formatTimecode(frame, timeline.fps());
    if (leftOut > 0)
        statusText += " (" + std::to_string(leftOut) + " composition layers left out: a composition cannot contain itself)";
}

void VideoMode::duplicateClips() {
    if (selection.empty()) return;
    std::vector<ClipboardClip> keptClips = timelineWindow.clipClipboard;
    std::vector<Transition> keptTransitions = timelineWindow.clipboardTransitions;
    const int64_t keptStart = timelineWindow.clipboardStart;
    int64_t end = 0;
    for (const int id : selection)
        if (const Clip* clip = timeline.findClip(id)) end = std::max(end, clip->start + clip->length);
    copyClips(false);
    pasteClips(end, -1);
    timelineWindow.clipClipboard = std::move(keptClips);
    timelineWindow.clipboardTransitions = std::move(keptTransitions);
    timelineWindow.clipboardStart = keptStart;
}

void VideoMode::deleteSelection(bool ripple) {
    if (!selection.empty()) {
        pushUndo();
        for (const int id : selection) timeline.removeClip(id, ripple);
        selection.clear();
    } else if (selectedTransition != 0) {
        pushUndo();
        timeline.removeTransition(selectedTransition);
        selectedTransition = 0;
    }
}

void VideoMode::detachAudio(int clipId) {
    const Clip* video = timeline.findClip(clipId);
    if (!video || !video->hasAudio || video->audio || video->caption || video->adjustment) return;
    if (video->ramp || video->reverse) {
        statusText = "Audio of ramped / reversed clips cannot be detached";
        return;
    }
    pushUndo();
    video = timeline.findClip(clipId);
    Clip sound;
    sound.audio = true;
    sound.hasAudio = true;
    sound.path = video->path;
    sound.name = video->name;
    sound.srcFps = video->srcFps;
    sound.srcDuration = video->srcDuration;
    sound.length = video->length;
    sound.srcIn = video->srcIn;
    sound.speed = video->speed;
    sound.fadeIn = video->fadeIn;
    sound.fadeOut = video->fadeOut;
    sound.params[kParamVolume] = video->params[kParamVolume];
    sound.color = 0xff4a7a3a;
    const int64_t start = video->start;

    int32_t id = 0;
    for (int i = static_cast<int>(timeline.tracks.size()); id <= 0 && i-- > 0;) {
        const Track& t = timeline.tracks[static_cast<size_t>(i)];
        if (t.kind == kTrackAudio && !t.locked) id = timeline.addClip(i, sound, start);
    }
    if (id <= 0) id = timeline.addClip(timeline.addTrack("", kTrackAudio), sound, start);
    if (Clip* muted = timeline.findClip(clipId)) muted->muted = true;
    if (id > 0) {
        selection = {id};
        statusText = "Audio detached to an audio layer (the video clip is muted)";
    }
}

int VideoMode::pasteEffectsIntoSelection() {
    pushUndo();
    int pasted = 0;
    for (const int id : selection) {
        Clip* clip = timeline.findClip(id);
        if (!clip || clip->audio || clip->caption) continue;
        pasteEffects(clip->grade.write());
        clip->graded = true;
        ++pasted;
    }
    return pasted;
}
