#include "timeline/timeline_history.h"

namespace {

// Copies timeline into a state that is being discarded anyway: assigning over
// its tracks and clips reuses their storage, which makes a snapshot of a large
// timeline several times cheaper than a copy into fresh memory.
Timeline recycledCopy(Timeline&& discarded, const Timeline& timeline) {
    discarded = timeline;
    return std::move(discarded);
}

} // namespace

void TimelineHistory::push(const Timeline& timeline) {
    // What the push before let go is no longer wanted: its storage takes the
    // new snapshot.
    LetGo spare = std::move(letGo);
    letGo = LetGo{};
    if (undoStates.size() >= kMaxUndo) {
        letGo.oldest = std::move(undoStates.front());
        undoStates.erase(undoStates.begin());
    }
    letGo.redo = std::move(redoStates);
    redoStates.clear();
    if (spare.oldest) {
        undoStates.push_back(recycledCopy(std::move(*spare.oldest), timeline));
    } else if (!spare.redo.empty()) {
        undoStates.push_back(recycledCopy(std::move(spare.redo.back()), timeline));
    } else {
        undoStates.push_back(timeline);
    }
    while (undoStates.size() > kMaxUndo) undoStates.erase(undoStates.begin());
    lastPush = ++changes;
}

bool TimelineHistory::undo(Timeline& current) {
    if (undoStates.empty()) return false;
    redoStates.push_back(current);
    current = std::move(undoStates.back());
    undoStates.pop_back();
    ++changes;
    return true;
}

bool TimelineHistory::redo(Timeline& current) {
    if (redoStates.empty()) return false;
    undoStates.push_back(current);
    current = std::move(redoStates.back());
    redoStates.pop_back();
    ++changes;
    return true;
}

void TimelineHistory::dropLast() {
    if (undoStates.empty()) return;
    undoStates.pop_back();
    ++changes;
}

bool TimelineHistory::takeBackPushSince(uint64_t since) {
    if (changes != since + 1 || lastPush != changes || undoStates.empty()) return false;
    undoStates.pop_back();
    if (letGo.oldest) undoStates.insert(undoStates.begin(), std::move(*letGo.oldest));
    redoStates = std::move(letGo.redo);
    letGo = LetGo{};
    ++changes;
    return true;
}
