// The track area of the timeline window: ruler, rows, clip blocks,
// transitions, markers and the playhead.
#include <imgui.h>

#include "video_ui/video_mode.h"

void VideoMode::drawTracks(ImVec2 pos, ImVec2 size) {
    (void)pos;
    (void)size;
}
