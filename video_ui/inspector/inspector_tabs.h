// Which tabs the inspector offers for a selection, in their order, with their
// labels and the numbers that `inspectorTabRequest` names them by.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "timeline/timeline.h"

// The numbers of the inspector's tabs (what a request brings to the front).
enum InspectorTab : int32_t {
    kTabEffects = 0,
    kTabClip = 1,
    kTabSpeed = 2,
    kTabMask = 3,
    kTabTransitions = 4,
    kTabTransition = 5,
    kTabInfo = 6,
    kTabTimeline = 7,
    kTabCaption = 8,
    kTabLayer = 9,
    kTabGraphics = 10,
    kTabComposition = 11,
    kTabLayout = 12,
    kTabKeyTrack = 13,
};

struct InspectorTabEntry {
    int32_t number = 0;
    const char* label = "";  // with its "###" id where the visible text changes
};

// What the inspector shows this frame: the one selected clip (null unless the
// selection holds exactly one id that exists), its kind, and the selected
// transition and layer.
struct InspectorSelection {
    Clip* clip = nullptr;
    bool visual = false;   // a clip that is neither sound-only nor a caption
    bool media = false;    // visual, not an adjustment clip, without graphics
    bool sound = false;    // a sound-only clip
    bool caption = false;  // a caption clip
    bool several = false;  // more than one id selected
    Transition* transition = nullptr;
    Track* track = nullptr;
};

InspectorSelection analyseInspectorSelection(Timeline& timeline, const std::vector<int>& selection,
                                             int selectedTransition, int selectedTrackId);

// The tabs offered for the selection, in the order they are drawn.
std::vector<InspectorTabEntry> inspectorTabs(const InspectorSelection& s);
