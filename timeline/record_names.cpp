// Display names of the enumerations that clips, tracks and transitions carry.
#include "timeline/clip.h"

namespace {

// The helper can't see the table's size, so count must grow with the table. A value below 0 or
// past the end gives other instead of reading outside it.
const char* pick(const char* const* names, int32_t count, int32_t value, const char* other) {
    return value >= 0 && value < count ? names[value] : other;
}

} // namespace

const char* fitModeName(int32_t fit) {
    // A fit outside 0 to 3 reads as Fit, not as a question mark like the shapes and blends below.
    static const char* const kNames[] = {"Fit", "Fill", "Stretch", "Original size"};
    return pick(kNames, 4, fit, "Fit");
}

const char* maskShapeName(int32_t shape) {
    static const char* const kNames[] = {"None", "Rectangle", "Ellipse", "Linear gradient"};
    return pick(kNames, 4, shape, "?");
}

const char* trackKindName(int32_t kind) {
    return kind == kTrackAudio ? "Audio" : (kind == kTrackCaptions ? "Captions" : "Video");
}

const char* transitionTypeName(int32_t type) {
    // Entries follow the values of TransitionKind: index 2 is kTransitionWipe.
    static const char* const kNames[] = {"Cross dissolve", "Dip to colour", "Wipe", "Iris", "Push", "Slide", "Zoom"};
    return pick(kNames, 7, type, "?");
}

const char* blendModeName(int32_t blend) {
    static const char* const kNames[] = {"Normal",  "Add",    "Screen", "Multiply",
                                         "Overlay", "Lighten", "Darken", "Difference"};
    return pick(kNames, 8, blend, "?");
}
