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
    if (undoStates.size() >= kMaxUndo) {
        Timeline oldest = std::move(undoStates.front());
        undoStates.erase(undoStates.begin());
        undoStates.push_back(recycledCopy(std::move(oldest), timeline));
    } else if (!redoStates.empty()) {
        undoStates.push_back(recycledCopy(std::move(redoStates.back()), timeline));
        redoStates.pop_back();
    } else {
        undoStates.push_back(timeline);
    }
    while (undoStates.size() > kMaxUndo) undoStates.erase(undoStates.begin());
    redoStates.clear();
}

bool TimelineHistory::undo(Timeline& current) {
    if (undoStates.empty()) return false;
    redoStates.push_back(current);
    current = std::move(undoStates.back());
    undoStates.pop_back();
    return true;
}

bool TimelineHistory::redo(Timeline& current) {
    if (redoStates.empty()) return false;
    undoStates.push_back(current);
    current = std::move(redoStates.back());
    redoStates.pop_back();
    return true;
}

void TimelineHistory::dropLast() {
    if (!undoStates.empty()) undoStates.pop_back();
}
