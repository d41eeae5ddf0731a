// A timeline clip of a frame-numbered 64 x 48 lavfi file at 25 fps, and the
// index of a track by name.
#pragma once

#include <string>

#include "timeline/timeline.h"

namespace video_test {

inline Clip numberedClip(const std::string& path, int64_t length) {
    Clip clip;
    clip.path = path;
    clip.name = "numbers";
    clip.length = length;
    clip.srcW = 64;
    clip.srcH = 48;
    clip.srcFps = FrameRate{25, 1};
    clip.srcDuration = length / 25.0;
    return clip;
}

inline int trackNamed(const Timeline& timeline, const char* name) {
    for (size_t i = 0; i < timeline.tracks.size(); ++i)
        if (timeline.tracks[i].name == name) return static_cast<int>(i);
    return -1;
}

}  // namespace video_test
