// What one frame of the canvas overlay hands its parts (the layer gizmo, the
// media frame, mask handles and path editing): the view, the mouse, the
// clip's frame and matrix, and the flag that the overlay used the mouse.
// Internal to the overlay's files.
#pragma once

#include <cstdint>

#include "graphics/mat2d.h"
#include "imgui.h"
#include "video_ui/video_mode.h"

struct CanvasFrame {
    ImDrawList* dl = nullptr;
    CanvasToScreen toScreen;
    ImVec2 mouse{0, 0};  // screen
    ImVec2 mc{0, 0};     // the mouse in canvas pixels
    bool hovered = false;
    bool clicked = false;
    bool rightClicked = false;
    bool shift = false, ctrl = false, alt = false;
    bool used = false;  // the overlay used the mouse this frame
    bool apply = false;  // the running drag is past its first pixel and the button is held
    int64_t f = 0;       // clip-local frame
    Mat2D M;             // layer space to canvas

    ImVec2 screenOf(const Mat2D& m, float x, float y) const { return toScreen(m.mapX(x, y), m.mapY(x, y)); }
    // A round or square handle; true (and the mouse counts as used) when the
    // mouse is closer than 7 px.
    bool drawHandle(ImVec2 p, bool round);
};

// Starts a drag on a click: the mouse where it began, no undo step yet.
void beginCanvasDrag(VideoMode& vm, const CanvasFrame& frame, int32_t drag);

// The edit targets of the selected layer (canvas_edit_targets.cpp): a mask's
// handles, or the path of a pen mask or shape item; and their drags.
void editMaskHandles(VideoMode& vm, ClipMask& mask, CanvasFrame& frame);
// The path being edited: a pen mask's (by mask index) or a shape item's (by
// item index), looked up again for every write, since a clip's graphics are
// copy-on-write and an undo snapshot shares them.
struct PathTarget {
    bool mask = true;
    int32_t index = 0;
    Mat2D P;  // path space to canvas
};
void editPath(VideoMode& vm, Clip& clip, const PathTarget& target, CanvasFrame& frame);

inline constexpr ImU32 kCanvasOutline = IM_COL32(255, 210, 60, 240);
