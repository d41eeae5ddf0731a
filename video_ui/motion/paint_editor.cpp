// The paint controls of a shape item's fill and stroke: solid colour or a
// linear or radial gradient with its two colours, points and midpoint.
#include "imgui.h"
#include "video_ui/video_mode.h"

void VideoMode::paintEditor(Clip& clip, GfxPaint& paint, const char* idScope) {
    ImGui::PushID(idScope);
    const char* types[3] = {"Solid colour", "Linear gradient", "Radial gradient"};
    int type = paint.type;
    if (ImGui::Combo("Type", &type, types, 3)) {
        pushUndoKeepingGraphics(clip);
        paint.type = type;
        playback.previewDirty = true;
    }
    const bool gradient = paint.type != 0;
    const bool radial = paint.type == 2;
    keyedColor(clip, paint.c0, gradient ? "Start colour" : "Colour", true);
    if (gradient) {
        keyedColor(clip, paint.c1, "End colour", true);
        keyedPair(clip, paint.gx0, paint.gy0, radial ? "Centre" : "Start point", 1, "%.0f px", 1);
        keyedPair(clip, paint.gx1, paint.gy1, radial ? "Edge point" : "End point", 1, "%.0f px", 1);
        keyedSlider(clip, paint.midpoint, "Midpoint", 0.02f, 0.98f, "%.2f", 1, 0);
    }
    keyedSlider(clip, paint.opacity, "Opacity", 0, 100, "%.0f %%", 100, 0);
    ImGui::PopID();
}
