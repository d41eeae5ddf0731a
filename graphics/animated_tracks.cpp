/*
 * Looks up a text-animator group's display name in a fixed table where the position is the group
 * number, so the entries must stay in group order.
 */
#include "graphics/animated_tracks.h"

const char* animatorPropertyName(int group) {
    static constexpr const char* kNames[20] = {
        "Anchor point",    "Position",        "Scale",           "Skew",
        "Rotation",        "Opacity",         "Fill colour",     "Fill hue",
        "Fill saturation", "Fill brightness", "Fill opacity",    "Stroke colour",
        "Stroke width",    "Stroke opacity",  "Tracking",        "Line spacing",
        "Character offset", "Blur",           "3D rotation (X / Y)", "Line anchor"};
    if (group < 0 || group >= 20) return "?";
    return kNames[group];
}
