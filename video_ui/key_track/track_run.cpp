// The point tracker's run: started at the playhead, then a slice of at most
// 40 ms per interface frame, each frame decoded at the working size from the
// clip's export decoder, matched, and stored as a sample of the clip's track.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "gfx_ui/tracking/patch_match.h"
#include "video_ui/video_mode.h"

namespace {

// Spreads a tracking run over many interface frames. startTracking decodes the playhead frame,
// sets the points on it and leaves the run in trackerUi.tracker; trackStep picks that state up on
// later calls and goes on one frame at a time. The clip is kept by id, not by pointer, because it
// may move or vanish between calls. A run stops at its end frame, on a lost point or when a frame
// can't be had, and the samples stored so far remain.
constexpr int kFrameTimeoutMs = 20000;
constexpr double kSliceSeconds = 0.04;

// An empty path means there is no file to decode, so such a clip is refused along with the kinds
// that have no footage of their own.
bool trackable(const Clip& clip) {
    return clip.gfx->kind == kGraphicsNone && !clip.adjustment && clip.comp == 0 && !clip.path.empty();
}

// Puts the sample at its sorted place, replacing one of the same frame.
void storeSample(ClipTracker& tracker, const TrackSample& sample) {
    // Finds the first sample not earlier than the new one. With samples at 10, 11 and 13, frame 12
    // goes in before 13 and frame 11 replaces its old sample. A backward run therefore keeps the
    // list sorted too.
    auto at = std::lower_bound(tracker.pts.begin(), tracker.pts.end(), sample.frame,
                               [](const TrackSample& s, int64_t f) { return s.frame < f; });
    if (at != tracker.pts.end() && at->frame == sample.frame)
        *at = sample;
    else
        tracker.pts.insert(at, sample);
}

}  // namespace

// direction is the step that trackStep adds to the frame number: 1 for forward, -1 for backward.
void VideoMode::startTracking(Clip& clip, int direction) {
    if (!trackable(clip)) {
        trackerUi.tracker.status = "Tracking needs a video clip";
        return;
    }
    const int64_t s = clipFrameAtPlayhead(clip);
    const int32_t pointCount = tracking::trackerPointCount(clip.tracker.mode);
    trackerUi.tracker.resetRun();
    const tracking::WorkingSize work = tracking::workingSize(clip.srcW, clip.srcH);
    FrameDecoder* decoder = decoderFor(clip, work.w, work.h, true);
    if (!decoder) {
        trackerUi.tracker.status = "The clip's file can't be read yet";
        return;
    }
    const FramePtr frame = decoder->getFrame(clip.sourceFrameAt(clip.start + s, timeline.fps()), kFrameTimeoutMs);
    // The steps that can fail come before the undo step, so a start that fails leaves both the
    // track and the undo history alone.
    if (!frame) {
        trackerUi.tracker.status = "Could not decode the frame";
        return;
    }
    std::vector<float> planes;
    tracking::trackingPlanes(*frame, planes);

    // The snapshot comes before the track is touched, so undoing the run
    // brings back the track it replaced.
    pushUndo();
    // Looked up again because pushing the undo step may leave the passed reference behind; writes
    // must reach the clip the timeline now holds.
    Clip* live = timeline.findClip(clip.id);
    Clip& target = live ? *live : clip;
    ClipTracker& track = target.tracker;
    std::array<float, 4> x = track.px, y = track.py;
    auto existing = std::find_if(track.pts.begin(), track.pts.end(), [s](const TrackSample& t) { return t.frame == s; });
    // A sample at the playhead means the run continues from it and the other samples stay, which
    // is how a corrected box is taken up. Without one the old track is dropped and a new one
    // begins here, with the unmoved points as its reference at full score.
    if (existing != track.pts.end()) {
        x = existing->x;
        y = existing->y;
    } else {
        track.pts.clear();
        track.ref = s;
        TrackSample reference;
        reference.frame = s;
        reference.x = track.px;
        reference.y = track.py;
        reference.score = 1.0f;
        track.pts.push_back(reference);
    }
    trackerUi.tracker.pointCount = pointCount;
    tracking::placePoints(trackerUi.tracker, planes, frame->width, frame->height, x, y,
                          tracking::trackerBoxSide(frame->height, track.size));
    trackerUi.tracker.running = true;
    trackerUi.tracker.clipId = target.id;
    trackerUi.tracker.direction = direction;
    trackerUi.tracker.frame = s;
    // The last frame to track, counted from the clip's start: 99 for a forward run over 100
    // frames, 0 for a backward one. The lower bound keeps an empty clip from giving -1.
    trackerUi.tracker.endFrame = direction < 1 ? 0 : std::max<int64_t>(0, target.length - 1);
    // The size that was really decoded, not the one requested. Later frames are asked for at this
    // size and must match its width.
    trackerUi.tracker.workW = frame->width;
    trackerUi.tracker.workH = frame->height;
    trackerUi.tracker.status = direction > 0 ? "Tracking forward..." : "Tracking backward...";
}

void VideoMode::trackStep() {
    if (!trackerUi.tracker.running) return;
    Clip* clip = timeline.findClip(trackerUi.tracker.clipId);
    // The clip may have been deleted since the last call.
    if (!clip) {
        trackerUi.tracker.running = false;
        return;
    }
    FrameDecoder* decoder = decoderFor(*clip, trackerUi.tracker.workW, trackerUi.tracker.workH, true);
    if (!decoder) {
        trackerUi.tracker.running = false;
        trackerUi.tracker.status = "The clip's file can't be read";
        return;
    }
    decoder->setPlayback(true, trackerUi.tracker.direction);
    const auto sliceStart = std::chrono::steady_clock::now();
    std::vector<float> planes;
    char text[200];
    while (true) {
        // Checked between frames, so a frame begun within the slice is still finished.
        if (std::chrono::duration<double>(std::chrono::steady_clock::now() - sliceStart).count() >= kSliceSeconds) break;
        // Tested before stepping, so the end frame itself is tracked but nothing past it is
        // decoded.
        if (trackerUi.tracker.frame == trackerUi.tracker.endFrame) {
            trackerUi.tracker.running = false;
            trackerUi.tracker.status = "Done: " + std::to_string(trackerUi.tracker.trackedFrames) + " frames tracked";
            break;
        }
        const int64_t f = trackerUi.tracker.frame + trackerUi.tracker.direction;
        const FramePtr frame = decoder->getFrame(clip->sourceFrameAt(clip->start + f, timeline.fps()), kFrameTimeoutMs);
        // A frame of another width can't be compared with points that were placed at the working
        // size.
        if (!frame || frame->width != trackerUi.tracker.workW) {
            trackerUi.tracker.running = false;
            trackerUi.tracker.status = "Could not decode a frame";
            break;
        }
        tracking::trackingPlanes(*frame, planes);
        // Box size and search radius are read from the clip for each frame, so a change made
        // during the run counts from the next frame on.
        const float side = tracking::trackerBoxSide(frame->height, clip->tracker.size);
        const float radius = tracking::trackerSearchRadius(frame->height, clip->tracker.search);
        const tracking::FrameTrack result =
            tracking::trackFrame(trackerUi.tracker, planes, frame->width, frame->height, side, radius);
        // The lost frame gets no sample. The playhead goes back to the last good frame, which has
        // one, so dragging the box there corrects that sample and a new start continues from it.
        if (result.lost) {
            trackerUi.tracker.running = false;
            std::snprintf(text, sizeof text,
                          "Lost point %c at frame %lld (match %.0f %%). Move its box and track again from there.",
                          'A' + result.worst, static_cast<long long>(f), static_cast<double>(result.score) * 100.0);
            trackerUi.tracker.status = text;
            playhead = clip->start + trackerUi.tracker.frame;
            break;
        }
        storeSample(clip->tracker,
                    tracking::sampleFromState(trackerUi.tracker, f, frame->width, frame->height, result.score));
        // Moves on only after the sample is stored, so this is the last good frame whenever the
        // run stops.
        trackerUi.tracker.frame = f;
        ++trackerUi.tracker.trackedFrames;
        playhead = clip->start + f;
    }
    playback.previewDirty = true;
}
