// The transport: starting, shuttling and stopping playback, moving the
// playhead with or without snapping, and the limits of the play range. The
// playback clock itself runs in VideoMode::update.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "video_ui/video_mode.h"

namespace {

// The snapping radius in frames: the reach in screen pixels at the current zoom.
int64_t snapRadius(float reachPx, float zoomPxPerFrame) {
    return std::max<int64_t>(1, std::lroundf(reachPx / std::max(0.01f, zoomPxPerFrame)));
}

}  // namespace

void VideoMode::stopPlayback() {
    playback.playing = false;
    playback.playSpeed = 1;
    playback.playFraction = 0;
}

int64_t VideoMode::playStart() const {
    return playback.playInOut ? std::max<int64_t>(0, timeline.in) : 0;
}

int64_t VideoMode::playEnd() const {
    const int64_t d = std::max<int64_t>(1, timeline.duration());
    if (playback.playInOut && timeline.out > 0 && timeline.out < d) return timeline.out;
    return d;
}

void VideoMode::setPlaySpeed(int speed) {
    if (speed == 0) {
        stopPlayback();
        return;
    }
    // Play from the start again when the playhead already stands at the end.
    if (!playback.playing && speed > 0 && playhead >= playEnd() - 1)
        playhead = playback.playInOut && timeline.in >= 0 ? timeline.in : 0;
    playback.playing = true;
    playback.playSpeed = speed;
    playback.playFraction = 0;
    playback.lastUpdateTime =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
}

void VideoMode::seek(int64_t frame, bool snap) {
    if (snap && timelineWindow.magnet)
        frame = timeline.snapFrame(frame, snapRadius(timelineWindow.snapReachPx, timelineWindow.zoomPxPerFrame),
                                   timelineWindow.gridFrames, playhead, 0);
    const int64_t d = timeline.duration();
    const int64_t upper = d >= 1 ? d : 0;
    // The playhead may stand on the duration itself, one past the last frame.
    playhead = std::clamp<int64_t>(frame, 0, upper);
}

int64_t VideoMode::snapTimelineFrame(int64_t frame, int excludeClipId, bool* snapped) {
    if (!timelineWindow.magnet) {
        if (snapped) *snapped = false;
        return frame;
    }
    return timeline.snapFrame(frame, snapRadius(timelineWindow.snapReachPx, timelineWindow.zoomPxPerFrame),
                              timelineWindow.gridFrames, playhead, excludeClipId, snapped);
}
