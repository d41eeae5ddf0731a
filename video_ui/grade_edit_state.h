// What the grade bridge keeps about the current interaction with the grade
// panels while a clip is graded: whether the drag's undo snapshot was taken,
// the clip's grade from before the interaction with that clip, and whether
// the interaction's undo step is in the history already.
#pragma once

#include "grade/records/grade_state.h"
#include "timeline/copy_on_write.h"

struct GradeEditTracking {
    bool gradeDragUndo = false;  // an undo snapshot was taken for the current grade drag
    // The graded clip's grade when the current interaction with the panels
    // began, and that clip (0: none kept).
    CopyOnWrite<GradeState> gradeBeforeEdit;
    int gradeBeforeEditClip = 0;
    bool gradeEditStepTaken = false;  // the interaction's undo step is in the history
};
