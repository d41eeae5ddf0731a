// Commands of the Transform and Masks tabs that are plain arithmetic on a
// layer: the linked scale, centring a layer in the picture, moving its anchor
// to the middle of its content without moving it, and where a new mask goes.
#pragma once

#include <cstdint>

#include "graphics/graphics_records.h"
#include "timeline/clip.h"

// The two scale numbers after an edit of (oldX, oldY) into (x, y). With the
// link on, a change of the first scales the second by the same ratio (it stays
// when the old first is within 1e-4 of 0); otherwise a change of the second
// scales the first likewise.
void linkScale(float oldX, float oldY, float& x, float& y, bool link);

// Moves the layer's position at clip frame f so that the middle of its content
// lands on the middle of a canvasW x canvasH picture; without content (a null
// layer) the position becomes the picture's middle.
void centreInPicture(Graphics& g, int64_t f, double fps, int32_t canvasW, int32_t canvasH);
// Puts the anchor at the middle of the content at f and moves the position so
// the content stays where it was on the canvas; false (nothing changed)
// without content.
bool anchorToContent(Graphics& g, int64_t f, double fps);

// Centre and size of a new mask on a clip, in the clip's own space.
struct MaskPlacement {
    float cx = 0, cy = 0, w = 0, h = 0;
};
MaskPlacement newMaskPlacement(const Clip& clip, int64_t f, int32_t canvasW, int32_t canvasH);
