/*
 * Holds the process's one CanvasToolState, built on the first call.
 */
#include "photo_ui/preview/canvas_tool_state.h"

CanvasToolState& canvasToolState() {
    static CanvasToolState state;
    return state;
}
