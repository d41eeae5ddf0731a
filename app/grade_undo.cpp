// Grade undo and redo: a linear history of whole grade copies. One finished
// edit (a whole slider drag) is one step; the compare view mode is a way of
// looking at the picture, not an edit, and survives every restore.
#include "app/app.h"

void App::pushUndo() {
    while (undoHistory.size() > static_cast<size_t>(undoIndex + 1)) undoHistory.pop_back();
    undoHistory.push_back(grade);
    if (undoHistory.size() > kUndoLimit) undoHistory.pop_front();
    undoIndex = static_cast<int>(undoHistory.size()) - 1;
}

void App::clearUndo(const GradeState& current) {
    std::deque<GradeState>().swap(undoHistory);
    undoHistory.push_back(current);
    undoIndex = 0;
}

// With the pointer over the video editor's timeline the keys and entries step
// the timeline's own history; everywhere else, and on the photo side, the grade.
bool App::timelineHasUndoFocus() const { return videoMode.active && videoMode.timelineWindow.timelineHovered; }

void App::undo() {
    if (!timelineHasUndoFocus()) {
        gradeUndo();
        return;
    }
    if (videoMode.undo()) needsRedraw = true;
}

void App::redo() {
    if (!timelineHasUndoFocus()) {
        gradeRedo();
        return;
    }
    if (videoMode.redo()) needsRedraw = true;
}

void App::gradeUndo() {
    if (undoPending) {
        pushUndo();
        undoPending = false;
    }
    if (undoIndex < 1) return;
    --undoIndex;
    const int compareMode = grade.compareMode;
    grade = undoHistory[static_cast<size_t>(undoIndex)];
    grade.compareMode = compareMode;
    syncPipeline();
    needsRedraw = true;
}

void App::gradeRedo() {
    if (undoIndex + 1 >= static_cast<int>(undoHistory.size())) return;
    ++undoIndex;
    const int compareMode = grade.compareMode;
    grade = undoHistory[static_cast<size_t>(undoIndex)];
    grade.compareMode = compareMode;
    syncPipeline();
    needsRedraw = true;
}
