// The undo and redo memory of the video side: whole Timeline copies, at most
// 100 undo states. Callers push the timeline before they edit it.
#pragma once

#include <cstdint>
#include <optional>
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

    // Counts the changes of the two lists: pushes, undos, redos, take-backs.
    uint64_t revision() const { return changes; }
    // When the only change since `since` was one push, takes its snapshot
    // back and puts back what that push let go (the redo states, the oldest
    // state of a full list): the history is as it was before. True then.
    bool takeBackPushSince(uint64_t since);

    std::vector<Timeline> undoStates; // oldest first
    std::vector<Timeline> redoStates;

private:
    // What the newest push let go, kept until the next push (which reuses
    // its storage for its snapshot).
    struct LetGo {
        std::vector<Timeline> redo;
        std::optional<Timeline> oldest;
    };
    LetGo letGo;
    uint64_t changes = 0;
    uint64_t lastPush = 0;  // the revision the newest push made
};
