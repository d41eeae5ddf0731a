// The App's record of the preview window: the view (zoom, pan, the picture's
// rectangle on screen), the white-balance picker and the hooks of the video side.
#pragma once

#include <cstdint>
#include <functional>

#include "grade/records/grade_state.h"
#include "imgui.h"

struct SDL_Cursor;

struct PreviewState {
    std::function<bool(ImDrawList*, ImVec2 pos, ImVec2 size, ImVec2 uv0, ImVec2 uv1)> overlayHook;
    std::function<bool(ImDrawList*, ImVec2 pos, ImVec2 size, ImVec2 uv0, ImVec2 uv1)> guidesHook;
    std::function<bool(ImVec2 pos, ImVec2 size, ImVec2 uv0, ImVec2 uv1, float out[6], int32_t& w, int32_t& h)>
        clipTransformHook;
    GradeState* gizmoGrade = nullptr;  // null: the grade passed to the window
    bool overlayDragging = false;
    bool pickActive = false;
    SDL_Cursor* pickCursor = nullptr;  // null: the system crosshair
    bool pickDone = false;
    bool pickCancelled = false;
    bool cursorOverridden = false;
    bool pickHeld = false;
    float pickX = 0, pickY = 0;  // normalised picture point of the pick
    bool guidesEnabled = true;
    bool guideHovered = false;
    float picX = 0, picY = 0, picW = 0, picH = 0;
    float viewX0 = 0, viewY0 = 0, viewX1 = 1, viewY1 = 1;
    float zoom = 1, panX = 0, panY = 0;
    float beforeZoom = 1, beforePanX = 0, beforePanY = 0;
    bool panning = false;
    float panStartMouseX = 0, panStartMouseY = 0, panStartX = 0, panStartY = 0;
    // The pick was made on the picture shown in clip coordinates (video side).
    bool pickInClip = false;
    // The crop editor: the running drag (a CropHandle), the view of the whole
    // picture and the crop and mouse when the drag began.
    int32_t cropDrag = 0;
    float cropViewScale = 1, cropViewX = 0, cropViewY = 0;
    CropSettings cropAtDragStart;
    float cropDragMouseX = 0, cropDragMouseY = 0;
};
