// Clip editing in the lanes of the track area: a left press selects, starts
// a scrub, cuts with the blade or starts a drag chosen by where it landed; the
// running drag then scrubs, moves (snapping either end), trims either end or
// reorders (a ripple insert at the release). Moves and trims change the
// timeline live; the copy taken at the press goes onto the undo list at the
// first change, so a drag is one undo step and a drag that changes nothing
// leaves none. No drawing here: the mouse comes as a LaneInput.
#include <algorithm>
#include <cstdlib>

#include "video_ui/inspector/inspector_tabs.h"
#include "video_ui/video_mode.h"

namespace {

bool isTrackIndex(const Timeline& t, int i) { return i >= 0 && i < static_cast<int>(t.tracks.size()); }

bool isSelected(const std::vector<int>& selection, int id) {
    return std::find(selection.begin(), selection.end(), id) != selection.end();
}

}  // namespace

// Tests the press in a fixed order: transition bar, empty spot, locked layer, blade, then
// selection and drag. The first match returns, so a later rule can rely on the earlier ones having
// failed. The dragMode it leaves is what updateClipDrag acts on: 0 none, 1 scrub, 2 move, 3 trim
// start, 4 trim end, 7 reorder.
void VideoMode::lanePress(const TrackGeometry& g, const LaneInput& in) {
    const int64_t mf = g.frameAt(in.x);
    const int mt = g.trackAt(in.y);
    timelineWindow.snapMark = -1;
    timelineWindow.ctrlClickClip = 0;

    // The drawn bar of a transition on the track under the mouse.
    const Transition* hitTransition = nullptr;
    if (isTrackIndex(timeline, mt)) {
        const float ry = g.rowTop(mt);
        for (const Transition& t : timeline.transitions) {
            int64_t from = 0, to = 0;
            int32_t ta = -1, tb = -1;
            if (!timeline.transitionSpan(t, from, to, &ta, &tb)) continue;
            if (ta != mt && tb != mt) continue;
            if (in.x < g.x(from) || in.x > g.x(to)) continue;
            // The bar takes the middle half of the row: with rows 40 high, from 10 to 30 below the
            // row's top. Above and below it the press goes on to the clip.
            if (in.y < ry + g.rowH * 0.25f || in.y > ry + g.rowH * 0.75f) continue;
            hitTransition = &t;
            break;
        }
    }
    Clip* clip = clipAt(timeline, mt, mf);
    const bool locked = isTrackIndex(timeline, mt) && timeline.tracks[static_cast<size_t>(mt)].locked;

    // With the blade chosen the bar is passed over, so a clip under a transition can still be cut.
    if (hitTransition && timelineWindow.tool == 0) {
        selectedTransition = hitTransition->id;
        selection.clear();
        selectedTrackId = 0;
        inspectorState.inspectorTabRequest = kTabTransition;
        return;
    }
    // An empty spot moves the playhead and starts a scrub. Ctrl or Shift keeps the selection, so a
    // missed click while gathering clips doesn't lose it.
    if (!clip) {
        if (!in.ctrl && !in.shift) selection.clear();
        selectedTransition = 0;
        stopPlayback();
        seek(mf, timelineWindow.magnet);
        timelineWindow.dragMode = 1;
        return;
    }
    // Comes before any change to the selection or the drag fields, so a press on a locked clip
    // leaves both as they were.
    if (locked) return;
    if (timelineWindow.tool == 1) {
        const int64_t f = snapTimelineFrame(mf, 0, nullptr);
        pushUndo();
        if (!timeline.splitClip(clip->id, f)) statusText = "Cannot cut exactly at a clip edge";
        return;
    }

    const int id = clip->id;
    // Shift toggles the clip at once. Ctrl adds at once but puts off removing: the press may be
    // the start of a reorder, so the id waits in ctrlClickClip until updateClipDrag sees a release
    // without travel.
    if (in.shift) {
        const auto it = std::find(selection.begin(), selection.end(), id);
        if (it != selection.end())
            selection.erase(it);
        else
            selection.push_back(id);
    } else if (in.ctrl) {
        if (!isSelected(selection, id))
            selection.push_back(id);
        else
            timelineWindow.ctrlClickClip = id;
    } else if (!isSelected(selection, id)) {
        // Reached for a clip outside the selection; a plain press on one already selected keeps
        // the whole selection.
        selection = {id};
    }

    selectedTransition = 0;
    selectedTrackId = 0;
    // A full copy, taken before the drag can change anything. It serves as the undo step and as
    // the layout to return to when a move becomes a reorder.
    timelineWindow.dragSnapshot = timeline;
    timelineWindow.dragMoved = false;
    timelineWindow.dragClip = id;
    timelineWindow.dragStartTrack = mt;
    // Frames from the clip's start to the mouse. Pressed at frame 130 on a clip starting at 100
    // this is 30, so with the mouse at 150 the wanted start is 120.
    timelineWindow.dragGrab = mf - clip->start;
    timelineWindow.dragOrigStart = clip->start;

    // Edges are measured in pixels, so the grab zones keep their width at every zoom. A clip drawn
    // from 100 to 140 trims its start at 105, its end at 135 and moves at 120. At 16 pixels or
    // narrower it can just be moved, as the two zones would cover nearly all of it.
    const float xs = g.x(clip->start), xe = g.x(clip->start + clip->length);
    if (in.ctrl)
        timelineWindow.dragMode = 7;
    else if (in.shift)
        timelineWindow.dragMode = 0;
    else if (in.x - xs < 7 && xe - xs > 16)
        timelineWindow.dragMode = 3;
    else if (xe - in.x < 7 && xe - xs > 16)
        timelineWindow.dragMode = 4;
    else
        timelineWindow.dragMode = 2;

    if (in.doubleClick) {
        inspectorState.inspectorTabRequest = clip->caption ? kTabCaption : kTabEffects;
        if (clip->comp != 0) openCompRequest = clip->comp;
    }
}

// Expects to run every frame, also after the button is up: the release is noticed as in.down being
// false while dragMode is still set.
void VideoMode::updateClipDrag(const TrackGeometry& g, const LaneInput& in) {
    // Cleared on each call and set again by a reorder still under way, so the ghost vanishes on
    // release or when the drag ends.
    timelineWindow.reorderPreview.shown = false;
    if (timelineWindow.dragMode == 0) return;
    const int64_t mf = g.frameAt(in.x);
    const int mt = g.trackAt(in.y);

    if (timelineWindow.dragMode == 1) {
        if (!in.down) {
            timelineWindow.dragMode = 0;
        } else {
            const int64_t f = timelineWindow.magnet ? snapTimelineFrame(mf, 0, nullptr) : mf;
            seek(std::max<int64_t>(f, 0), false);
        }
        timelineWindow.snapMark = -1;
        return;
    }

    // Looked up by id each frame, since edits can move clips in memory or remove them; a vanished
    // clip ends the drag.
    int32_t cur = -1;
    Clip* clip = timeline.findClip(timelineWindow.dragClip, &cur);
    if (!clip) {
        timelineWindow.dragMode = 0;
        timelineWindow.snapMark = -1;
        return;
    }
    // The first change of a drag puts the press's timeline onto the undo list.
    const auto changed = [&] {
        // In moves and trims dragMoved means the snapshot is already on the undo list, which keeps
        // the drag to one step.
        if (!timelineWindow.dragMoved) {
            history.push(timelineWindow.dragSnapshot);
            timelineWindow.dragMoved = true;
        }
        playback.previewDirty = true;
    };
    const auto end = [&] {
        timelineWindow.dragMode = 0;
        timelineWindow.snapMark = -1;
    };

    if (timelineWindow.dragMode == 7) {
        // More than 4 pixels of travel (squared, 16) turns the press into a reorder. In this mode
        // dragMoved means that, not that an undo step exists.
        if (!timelineWindow.dragMoved && in.travelSq > 16) timelineWindow.dragMoved = true;
        const int kind = clip->trackKind();
        int target = cur;
        if (isTrackIndex(timeline, mt)) {
            const Track& t = timeline.tracks[static_cast<size_t>(mt)];
            if (t.kind == kind && !t.locked) target = mt;
        }
        // Over a free spot the insertion frame follows the clip's own start, over another clip it
        // is the nearer edge. With a clip from 100 to 150, the mouse at 120 gives 100 and at 125
        // gives 150, as a tie goes to the end.
        int64_t f = 0;
        const Clip* o = clipAt(timeline, target, mf);
        if (!o)
            f = snapTimelineFrame(std::max<int64_t>(mf - timelineWindow.dragGrab, 0), timelineWindow.dragClip, nullptr);
        else if (o->id == timelineWindow.dragClip)
            f = o->start;
        else
            f = mf - o->start < (o->start + o->length) - mf ? o->start : o->start + o->length;
        f = timeline.snapOutOfClip(timelineWindow.dragClip, target, f);

        // Released before enough travel, the press was a click, and the removal put off by
        // lanePress happens now.
        if (!timelineWindow.dragMoved) {
            if (!in.down) {
                if (timelineWindow.ctrlClickClip != 0) {
                    const auto it = std::find(selection.begin(), selection.end(), timelineWindow.ctrlClickClip);
                    if (it != selection.end()) selection.erase(it);
                }
                timelineWindow.dragMode = 0;
                timelineWindow.ctrlClickClip = 0;
                timelineWindow.dragMoved = false;
            }
            return;
        }
        // The step is recorded before the ripple move and taken back if the move is refused, so a
        // failed reorder leaves no empty undo step.
        if (!in.down) {
            pushUndo();
            std::string message;
            if (!timeline.rippleMoveClip(timelineWindow.dragClip, target, f, &message)) {
                history.dropLast();
                if (!message.empty()) statusText = message;
            } else {
                statusText = "Clip moved (reordered)";
            }
            timelineWindow.dragMode = 0;
            timelineWindow.ctrlClickClip = 0;
            timelineWindow.dragMoved = false;
            return;
        }
        timelineWindow.reorderPreview = {true, target, f};
        return;
    }

    if (timelineWindow.dragMode == 2) {
        if (!in.down) {
            end();
            return;
        }
        if (in.ctrl) {
            // The move turns into a reorder from the layout at the press.
            if (timelineWindow.dragMoved) {
                timeline = timelineWindow.dragSnapshot;
                history.dropLast();
                playback.previewDirty = true;
            }
            // Set so that the reorder skips the travel test and its release isn't taken for a
            // click. The return matters too: restoring the snapshot replaced the clips, so the
            // pointer found above must not be used again.
            timelineWindow.dragMoved = true;
            timelineWindow.dragMode = 7;
            timelineWindow.snapMark = -1;
            return;
        }
        const int64_t length = clip->length;
        const int64_t want = std::max<int64_t>(mf - timelineWindow.dragGrab, 0);
        // Both ends are tried and the smaller shift wins, the start on a tie. Wanted start 100,
        // length 50: if the start snaps to 103 and the end to 148, the shifts are 3 and 2, so the
        // clip starts at 98 and the mark shows at 148.
        bool h1 = false, h2 = false;
        const int64_t s1 = snapTimelineFrame(want, timelineWindow.dragClip, &h1);
        const int64_t s2 = snapTimelineFrame(want + length, timelineWindow.dragClip, &h2) - length;
        timelineWindow.snapMark = -1;
        int64_t start = want;
        if (h1 && (!h2 || !(std::llabs(s2 - want) < std::llabs(s1 - want)))) {
            start = s1;
            timelineWindow.snapMark = s1;
        } else if (h2) {
            start = s2;
            timelineWindow.snapMark = s2 + length;
        }

        int orig = cur;
        int target = orig;
        const int kind = clip->trackKind();
        if (isTrackIndex(timeline, mt) && timeline.tracks[static_cast<size_t>(mt)].kind == kind) {
            target = mt;
        } else if (mt >= static_cast<int>(timeline.tracks.size()) && kind == kTrackVideo && in.y < g.top) {
            int lastVideo = -1;
            for (int i = 0; i < static_cast<int>(timeline.tracks.size()); ++i)
                if (timeline.tracks[static_cast<size_t>(i)].kind == kTrackVideo) lastVideo = i;
            // A clip alone on the last video layer gets no new one; otherwise holding the mouse
            // above the lanes would add a layer every frame.
            if (orig != lastVideo || timeline.tracks[static_cast<size_t>(orig)].clips.size() != 1) {
                target = timeline.addTrack("", kTrackVideo);
                // Adding a layer can shift indices and move clips in memory, so both pointer and
                // index are read again.
                clip = timeline.findClip(timelineWindow.dragClip, &cur);
                if (!clip) return;
                orig = cur;
            }
        }
        if (start != clip->start || target != orig) {
            bool moved = timeline.moveClip(timelineWindow.dragClip, target, start);
            // When the other layer refuses the clip, it still follows the mouse in time on its own
            // layer.
            if (!moved && target != orig) moved = timeline.moveClip(timelineWindow.dragClip, orig, start);
            if (moved) changed();
        }
        return;
    }

    if (timelineWindow.dragMode == 3 || timelineWindow.dragMode == 4) {
        if (!in.down) {
            end();
            return;
        }
        bool h = false;
        if (timelineWindow.dragMode == 3) {
            const int64_t f = snapTimelineFrame(mf, timelineWindow.dragClip, &h);
            timelineWindow.snapMark = h ? f : -1;
            if (f != clip->start && timeline.trimStart(timelineWindow.dragClip, f)) changed();
        } else {
            // The end is the first frame after the clip, hence mf + 1: with the mouse on frame 149
            // the clip ends at 150. The limit of start + 1 below keeps at least one frame.
            const int64_t f = snapTimelineFrame(mf + 1, timelineWindow.dragClip, &h);
            timelineWindow.snapMark = h ? f : -1;
            if (f != clip->start + clip->length &&
                timeline.trimEnd(timelineWindow.dragClip, std::max(clip->start + 1, f)))
                changed();
        }
        return;
    }
    end();
}
