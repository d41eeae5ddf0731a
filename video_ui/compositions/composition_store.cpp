// The composition store: lookup by id, the resolver the compositors reach
// nested compositions through, switching the open composition with its own
// playhead and undo history, and the reset.
#include <algorithm>

#include "platform/text_trim.h"
#include "video_ui/video_mode.h"

// The open composition lives in timeline and not in the store, so it is tested first. The pointer
// is good only until the next switch: after that, &timeline holds another composition.
Timeline* VideoMode::findComposition(int id) {
    if (id == currentComp) return &timeline;
    const auto it = compositions.find(id);
    return it == compositions.end() ? nullptr : &it->second;
}

// The function captures this, so it must not outlive the VideoMode.
std::function<const Timeline*(int, int64_t)> VideoMode::compFn() {
    return [this](int compId, int64_t frame) { return resolveComposition(compId, frame); };
}

// A negative frame asks for the stored timeline without its scripts applied.
const Timeline* VideoMode::resolveComposition(int compId, int64_t frame) {
    const Timeline* base = findComposition(compId);
    if (!base || frame < 0) return base;
    return evaluatedComposition(compId, frame);
}

// The composition's scripts applied at the frame into its evaluated copy;
// the stored timeline when no script language is active.
const Timeline* VideoMode::evaluatedComposition(int compId, int64_t frame) {
    const Timeline* base = findComposition(compId);
    if (!base) return nullptr;
    // One evaluated copy per composition: asking for another frame of the same one overwrites the
    // earlier result.
    Timeline& out = evaluatedComps[compId];
    return scriptRunnerFor(compId)->evaluate(*base, frame, out) ? &out : base;
}

// Creates the runner on first use. The map owns it, so the pointer ends when the composition is
// deleted or the store is reset.
ScriptRunner* VideoMode::scriptRunnerFor(int compId) {
    std::unique_ptr<ScriptRunner>& runner = scriptRunners[compId];
    if (!runner) runner = std::make_unique<ScriptRunner>();
    return runner.get();
}

// A project file may come from anyone: its Python, which runs with the
// user's rights, waits for the user's permission. JavaScript needs none.
void VideoMode::holdProjectPython() {
    const auto hold = [&](const Timeline& t) {
        if (!trimWhitespace(t.py).empty()) scriptRunnerFor(t.compId)->holdPython(t.py);
    };
    // The open timeline is not in the store and needs its own call.
    hold(timeline);
    for (const auto& [id, comp] : compositions) hold(comp);
}

bool VideoMode::pythonAwaitingPermission() const {
    for (const auto& [id, runner] : scriptRunners)
        if (runner->pyHeldHash != 0) return true;
    return false;
}

void VideoMode::allowProjectPython() {
    for (auto& [id, runner] : scriptRunners)
        if (runner->pyHeldHash != 0) runner->allowPython();
    playback.previewDirty = true;
}

// Swaps the open timeline with a stored one, so that each composition exists in one place only.
// Does nothing for the open id or an unknown one.
void VideoMode::openComposition(int id) {
    if (id == currentComp || compositions.find(id) == compositions.end()) return;
    stopPlayback();
    const int left = currentComp;
    compPlayheads[left] = playhead;
    compHistories[left] = std::move(history);
    // A composition without a parked history starts with this empty one.
    history = TimelineHistory();

    // Going from main to 3, the main timeline steps aside, 3 moves out of the store, and main goes
    // in under 0.
    Timeline aside = std::move(timeline);
    timeline = std::move(compositions[id]);
    compositions.erase(id);
    compositions[left] = std::move(aside);
    currentComp = id;

    if (const auto parked = compHistories.find(id); parked != compHistories.end()) {
        history = std::move(parked->second);
        compHistories.erase(parked);
    }
    const auto head = compPlayheads.find(id);
    playhead = head == compPlayheads.end() ? 0 : head->second;

    // Ids can repeat between compositions, as a duplicate keeps its source's clip ids, so a
    // leftover selection could point at an unrelated clip.
    selection.clear();
    selectedTransition = 0;
    selectedTrackId = 0;
    gradeClipId = 0;
    canvasEdit.selectedMask = -1;
    canvasEdit.canvasDrag = kDragNone;

    // Edits made inside the composition just left may have changed its duration, which the layers
    // showing it carry.
    syncCompositionLayers(left);
    previewCompositor.release();
    playback.previewDirty = true;
    playback.lastRenderedPlayhead = -1;
    statusText = "Editing composition: " + timeline.name;
}

// Copies size, rate and duration to the layers that show the composition, in the open timeline and
// the stored ones. A layer's own length is untouched, and its name is filled in only when empty.
void VideoMode::syncCompositionLayers(int id) {
    const Timeline* comp = findComposition(id);
    if (!comp) return;
    const double seconds = static_cast<double>(std::max<int64_t>(1, comp->duration())) / comp->fps();
    auto sync = [&](Timeline& t) {
        for (Track& track : t.tracks)
            for (Clip& clip : track.clips)
                if (clip.comp == id) {
                    clip.srcW = comp->width;
                    clip.srcH = comp->height;
                    clip.srcFps = comp->frameRate;
                    clip.srcDuration = seconds;
                    if (clip.name.empty()) clip.name = comp->name;
                }
    };
    sync(timeline);
    for (auto& [storedId, stored] : compositions) sync(stored);
}

void VideoMode::resetCompositions() {
    compositions.clear();
    compHistories.clear();
    compPlayheads.clear();
    scriptRunners.clear();
    evaluatedComps.clear();
    currentComp = 0;
    // Numbering starts at 1 because 0 is the main timeline.
    nextCompId = 1;
    openCompRequest = -1;
}
