// The transport and tool bar at the top of the timeline window.
#include <imgui.h>

#include "video_ui/video_mode.h"

void VideoMode::drawTransport() {
    drawGraphicsMenu();
}
