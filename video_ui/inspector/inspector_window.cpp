// The inspector beside the track area: the tabs of what is selected.
#include <imgui.h>

#include "video_ui/video_mode.h"

void VideoMode::drawInspector() {}
