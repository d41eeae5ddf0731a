// VideoMode's lifecycle: hooks, entering and leaving the mode, the resets, the
// per-frame update with the playback clock, and timeline undo.
#include "video_ui/video_mode.h"

#include "photo_ui/effects/effect_groups.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <SDL.h>

namespace {

int64_t steadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

VideoMode::VideoMode() = default;

// Probe workers must never outlive the record they write into.
VideoMode::~VideoMode() { cancelImports(); }

void VideoMode::setHooks(GradeRenderer renderer, GradePreparer preparer, DialogRunner runner) {
    gradeRenderer = std::move(renderer);
    gradePreparer = std::move(preparer);
    dialogRunner = std::move(runner);
}

void VideoMode::runBetweenFrames(std::function<void()> body) {
    if (dialogRunner) dialogRunner(std::move(body));
    else body();
}

void VideoMode::enterMode() {
    if (!active) {
        loadSettings();
        if (timeline.tracks.empty()) newDefaultTimeline();
    }
    active = true;
    previewDirty = true;
    lastUpdateTime = steadyNowNs();
}

void VideoMode::setActive(bool on) {
    if (on) {
        enterMode();
        return;
    }
    audio.pause();
    active = false;
    previewDirty = true;
    lastUpdateTime = steadyNowNs();
}

void VideoMode::stopPlayback() {
    playing = false;
    playSpeed = 1;
    playFraction = 0;
}

void VideoMode::newDefaultTimeline() {
    stopPlayback();
    resetCompositions();
    timeline = Timeline();
    timeline.addTrack("V1", kTrackVideo);
    timeline.addTrack("V2", kTrackVideo);
    timeline.addTrack("A1", kTrackAudio);
    history = TimelineHistory();
    playhead = 0;
    selection.clear();
    selectedTransition = 0;
    gradeClipId = 0;
    selectedTrackId = 0;
    gradeMaster = false;
    previewDirty = true;
}

// What closing the timeline and a new project share: no playback, sound,
// decoders or GPU pictures, and an empty timeline with nothing selected.
void VideoMode::resetTimelineState() {
    stopPlayback();
    cancelImports();
    audio.close();
    decoders.clear();
    previewCompositor.release();
    exportCompositor.release();
    timeline = Timeline();
    history = TimelineHistory();
    selection.clear();
    gradeClipId = 0;
    selectedTrackId = 0;
    resetCompositions();
    active = false;
}

void VideoMode::newProject() {
    const bool wasActive = active;
    resetTimelineState();
    mediaInfo.clear();
    evaluatedComps.clear();
    statusText.clear();
    if (wasActive) enterMode();
}

void VideoMode::closeTimeline() {
    resetTimelineState();
}

void VideoMode::shutdown() {
    cancelImports();
    audio.close();
    decoders.clear();
    previewCompositor.release();
    exportCompositor.release();
}

void VideoMode::update() {
    if ((SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK) == 0) gradeDragUndo = false;

    ++updateCount;
    const int64_t now = steadyNowNs();
    const int64_t previous = lastUpdateTime;
    lastUpdateTime = now;
    if (!active) return;

    if (playing) {
        const double rate = timeline.fps();
        const double elapsed = std::min(static_cast<double>(now - previous) * 1e-9, 0.25);
        playFraction += playSpeed * elapsed * rate;
        // The whole timeline; the In/Out range joins with the transport's play range.
        const int64_t start = 0;
        const int64_t end = std::max<int64_t>(1, timeline.duration());
        while (playing && std::fabs(playFraction) >= 1) {
            const int step = playFraction > 0 ? 1 : -1;
            playFraction -= step;
            int64_t next = playhead + step;
            if (next > end - 1 || next < start) {
                if (!loopPlayback) {
                    playhead = step > 0 ? end - 1 : start;
                    stopPlayback();
                    break;
                }
                next = step > 0 ? start : end - 1;
            }
            playhead = next;
        }
    }

    consumeImports();

    if (updateCount % 90 == 45) {
        for (Track& track : timeline.tracks)
            for (Clip& clip : track.clips)
                if (clip.graded && !clip.adjustment && clip.id != gradeClipId && clip.fxStash.empty() &&
                    !gradeHasEffects(*clip.grade))
                    clip.graded = false;
    }
}

void VideoMode::pushUndo() {
    history.push(timeline);
    previewDirty = true;
}

bool VideoMode::undo() {
    if (!history.undo(timeline)) return false;
    previewDirty = true;
    statusText = "Undo (timeline)";
    return true;
}

bool VideoMode::redo() {
    if (!history.redo(timeline)) return false;
    previewDirty = true;
    statusText = "Redo (timeline)";
    return true;
}
