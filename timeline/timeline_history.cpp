#include "timeline/timeline_history.h"

void TimelineHistory::push(const Timeline& timeline) {
    undoStates.push_back(timeline);
    if (undoStates.size() > kMaxUndo) undoStates.erase(undoStates.begin());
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
