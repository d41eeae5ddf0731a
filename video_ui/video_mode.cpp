// VideoMode's lifecycle: hooks, entering and leaving the mode, the resets, the
// per-frame update with the playback clock, and timeline undo.
#include "video_ui/video_mode.h"

#include "photo_ui/effects/effect_groups.h"
#include "render/gl_objects.h"
#include "timeline/timeline_json.h"
#include "video_ui/number_fields.h"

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

VideoMode::VideoMode() {
    // A clip grade with nothing active changes no pixel: neither the preview
    // nor the export runs it through the Pipeline, whichever clip it is.
    const auto neutral = [](const GradeState& grade) { return !gradeHasEffects(grade); };
    previewCompositor.gradeIsNeutral = neutral;
    exportCompositor.gradeIsNeutral = neutral;
    NumberEditHooks& numberEdits = numberEditHooks();
    numberEdits.owner = this;
    numberEdits.editBegins = [this] { numberEntryMark = NumberEntryMark{history.revision(), false}; };
    numberEdits.entryGivenUp = [this] { numberEntryMark.givenUp = true; };
}

// Probe workers must never outlive the record they write into.
VideoMode::~VideoMode() {
    if (numberEditHooks().owner == this) numberEditHooks() = NumberEditHooks{};
    cancelImports();
}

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
        registerFontFolders();
        if (timeline.tracks.empty()) newDefaultTimeline();
    }
    active = true;
    playback.previewDirty = true;
    playback.lastUpdateTime = steadyNowNs();
}

void VideoMode::setActive(bool on) {
    if (on) {
        enterMode();
        return;
    }
    audio.pause();
    active = false;
    playback.previewDirty = true;
    playback.lastUpdateTime = steadyNowNs();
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
    timelineWindow.dragClip = 0;
    timelineWindow.scroll = 0;
    timelineWindow.scrollY = 0;
    playback.previewDirty = true;
}

// What closing the timeline and a new project share: no playback, sound,
// decoders or GPU pictures, and an empty timeline with nothing selected.
void VideoMode::resetTimelineState() {
    stopPlayback();
    cancelImports();
    speech.transcribe.stop();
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

// A new project starts where the program does, with the editor closed, so a
// picture opened next is the photo side's and the project's.
void VideoMode::newProject() {
    if (exportRun.exporting) finishExport(true);
    resetTimelineState();
    mediaInfo.clear();
    evaluatedComps.clear();
    exportDialog.exportSettings = ExportSettings();
    exportDialog.exportPath.clear();
    for (std::string& text : exportDialog.exportMetadata) text.clear();
    exportDialog.exportCustomMeta.clear();
    exportDialog.exportRange = 0;
    statusText.clear();
    timelineWindow.clipClipboard.clear();
    timelineWindow.clipboardTransitions.clear();
    timelineWindow.clipboardStart = 0;
    timelineWindow.clipboardComp = 0;
}

void VideoMode::closeTimeline() {
    if (exportRun.exporting) finishExport(true);
    resetTimelineState();
}

void VideoMode::shutdown() {
    if (exportRun.exporting) finishExport(true);
    cancelImports();
    audio.close();
    scriptRunners.clear();  // each stops and joins its Python job
    decoders.clear();
    previewCompositor.release();
    exportCompositor.release();
    deleteTexture(captionWindows.previewTexture);
    captionWindows.previewKey = 0;
}

void VideoMode::update() {
    trackStep();
    if ((SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK) == 0) gradeEdit.gradeDragUndo = false;

    takeBackGivenUpNumberEntry();
    ++updateCount;
    const int64_t now = steadyNowNs();
    const int64_t previous = playback.lastUpdateTime;
    playback.lastUpdateTime = now;
    if (!active) return;

    if (playback.playing && !exportRun.exporting) {
        const double rate = timeline.fps();
        const double elapsed = std::min(static_cast<double>(now - previous) * 1e-9, 0.25);
        playback.playFraction += playback.playSpeed * elapsed * rate;
        const int64_t start = playback.playInOut && timeline.in >= 0 ? timeline.in : 0;
        const int64_t end = playEnd();
        while (playback.playing && std::fabs(playback.playFraction) >= 1) {
            const int step = playback.playFraction > 0 ? 1 : -1;
            playback.playFraction -= step;
            int64_t next = playhead + step;
            if (next > end - 1 || next < start) {
                if (!playback.loopPlayback) {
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
    updatePreviewSound();

    if (playback.playing) prerollDecoders();
    for (auto& [key, entry] : decoders)
        if (key.back() == 'P') entry.decoder->setPlayback(playback.playing, playback.playSpeed < 0 ? -1 : 1);
    if (updateCount % 120 == 0) {
        // Export decoders ("E") live until their run ends.
        for (auto it = decoders.begin(); it != decoders.end();) {
            if (it->first.back() == 'P' && updateCount - static_cast<uint64_t>(it->second.lastUse) > 600)
                it = decoders.erase(it);
            else
                ++it;
        }
        previewCompositor.evict(120);
    }

    // New Python results, or a run waiting for its text to settle, need
    // the preview evaluated again.
    for (auto& [id, runner] : scriptRunners)
        if (runner->takeResultsChanged() || runner->pyState.load() == kPythonPending) playback.previewDirty = true;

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
    playback.previewDirty = true;
}

void VideoMode::takeBackGivenUpNumberEntry() {
    if (!numberEntryMark.givenUp) return;
    numberEntryMark.givenUp = false;
    // Only the press's own snapshot came since, and the entry changed
    // nothing: a trace it left (a key it added) keeps its undo step.
    if (history.revision() != numberEntryMark.revision + 1 || history.undoStates.empty()) return;
    if (timelineToJson(timeline) != timelineToJson(history.undoStates.back())) return;
    history.takeBackPushSince(numberEntryMark.revision);
}

bool VideoMode::undo() {
    if (!history.undo(timeline)) return false;
    playback.previewDirty = true;
    statusText = "Undo (timeline)";
    return true;
}

bool VideoMode::redo() {
    if (!history.redo(timeline)) return false;
    playback.previewDirty = true;
    statusText = "Redo (timeline)";
    return true;
}
