// The undo and redo memory of the video side: whole Timeline copies, at most
// 100 undo states. Callers push the timeline before they edit it.
#pragma once

#include <vector>

#include "timeline/timeline.h"

class TimelineHistory {
public:
    static constexpr size_t kMaxUndo = 100;

    void push(const Timeline& timeline);
    bool undo(Timeline& current);
    bool redo(Timeline& current);
    // Takes back the newest snapshot (of an edit that failed); nothing when
    // there is none.
    void dropLast();

    std::vector<Timeline> undoStates; // oldest first
    std::vector<Timeline> redoStates;
};
