// What the inspector's tabs hold between frames: the tab asked to open next,
// whether the Key & Track tab drew, the Speed tab's dragged ramp point and
// slider value, the Timeline tab's custom size, the Effects tab's grade before
// this frame's edit, the caption and layer text fields, and the Layout tab's
// reference and gap.
#pragma once

#include <string>

#include "grade/records/grade_state.h"
#include "timeline/fx_stash_json.h"

struct InspectorState {
    int inspectorTabRequest = -1;
    bool keyTrackTabShown = false;  // set by the Key & Track tab when it draws; cleared every frame
    int rampDragIndex = -1;         // ramp point dragged in the Speed tab, -1 none
    // The Speed slider keeps its own value while it is edited; the clip
    // changes once, when the edit ends.
    float speedEditValue = 1.0f;
    int speedEditClip = 0;  // the clip the slider is being edited for, 0 none
    // The Timeline tab's custom size pair: one for the whole run.
    int customSize[2] = {0, 0};
    // The Effects tab's grade before this frame's stack call, for the undo
    // snapshot when the stack reports a change.
    GradeState effectsGradeBefore;
    FxStash effectsStashBefore;

    std::string captionTextBuffer;   // the caption inspector's text field
    int captionTextClip = 0;         // the clip whose text the buffer holds
    bool captionTextActive = false;  // the text field was active in the last frame
    std::string layerNameBuffer;     // the layer inspector's name field

    // The Layout tab's reference and spacing; not saved.
    int alignTo = 0;  // 0 frame, 1 margins, 2 safe area, 3 selection, 4 key object
    std::string alignSafe = "st2046_title";
    float spaceGap = 40;  // canvas pixels
};
