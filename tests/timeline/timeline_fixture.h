// Small timelines for the timeline tests: tracks by kind and clips by span.
#pragma once

#include <string>

#include "timeline/timeline.h"

inline Clip mediaClip(int64_t length, double srcIn = 0.0, double srcDuration = 1000.0) {
    Clip c;
    c.path = "clip.mp4";
    c.name = "clip";
    c.length = length;
    c.srcIn = srcIn;
    c.srcDuration = srcDuration;
    return c;
}

// Adds a media clip to track index and returns its id (0 when refused).
inline int32_t place(Timeline& tl, int32_t track, int64_t start, int64_t length, std::string* error = nullptr) {
    return tl.addClip(track, mediaClip(length), start, error);
}

inline const Clip& clipOf(const Timeline& tl, int32_t id) { return *tl.findClip(id); }
