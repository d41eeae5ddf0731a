// The clip editing of the track area's lanes. The mouse as it reads it: one record the
// interface fills every frame, so the press and drag rules run the same with
// a window or from a table without one.
#pragma once

#include <cstdint>

#include "timeline/timeline.h"

struct LaneInput {
    float x = 0, y = 0;        // mouse position on screen
    bool pressed = false;      // the left button went down this frame
    bool down = false;         // the left button is held
    bool doubleClick = false;  // the press is the second of a double click
    bool ctrl = false, shift = false;
    float travelSq = 0;  // largest squared distance from the press point so far
};

// What a running reorder shows: the ghost of the clip and the insertion
// line on the target track. The timeline itself changes at the release.
struct ReorderPreview {
    bool shown = false;
    int target = -1;    // track index
    int64_t frame = 0;  // insertion frame
};

// One copied clip: a whole copy, the layer it came from and the kind of layer
// it needs (1 audio for a sound-only clip, 2 captions, else 0 video).
struct ClipboardClip {
    Clip clip;
    int32_t sourceTrack = 0;
    int32_t kind = 0;
};
