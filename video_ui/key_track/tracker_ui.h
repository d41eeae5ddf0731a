// What the tracking and keying controls hold between frames: the tracker's
// run in progress, the Key & Track tab's choices (apply target, following
// layer, the pending key colour pick) and the handle held over the viewer.
#pragma once

#include <array>
#include <cstdint>

#include "gfx_ui/tracking/tracker_state.h"

struct TrackerUi {
    TrackerState tracker;
    bool pickingKeyColour = false;     // the next viewer click picks the key colour
    int32_t trackApplyTarget = 0;      // index of the apply target
    int32_t trackFollowLayer = 0;      // clip id of the layer that follows, 0 none
    int32_t trackHandleDrag = 0;       // 1 to 4 tracker point, 10 to 13 corner, 0 none
    std::array<float, 2> trackGrab{};  // handle minus mouse at the press
};
