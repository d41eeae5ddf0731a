// The on-picture handles of the single view: light-leak generators,
// vignettes, flare lights, the custom-shader mouse pad and mask pins, with
// one hovered and one dragged handle at a time, and Delete of the selected mask.
#pragma once

#include "grade/records/grade_state.h"
#include "imgui.h"

// Draws the handles of the open panels for one frame and edits the grade in
// place; true when the grade changed (the frame in which a drag ends too).
// T maps the picture frame (0..1 across the whole picture) to screen pixels;
// `consumed` is set when the handles took the mouse.
bool drawCanvasGizmos(GradeState& grade, ImDrawList* drawList, const float T[6], ImVec2 picturePos,
                      ImVec2 pictureSize, int imageW, int imageH, bool& consumed);
// The same with T built from the visible window (x0, y0)..(x1, y1) of the picture.
bool drawCanvasGizmosInView(GradeState& grade, ImDrawList* drawList, ImVec2 picturePos, ImVec2 pictureSize, float x0,
                            float y0, float x1, float y1, int imageW, int imageH, bool& consumed);

// A new mask part of a kind with the defaults the masks panel adds.
MaskPart makeMaskPart(int kind, int op);

struct MaskPin {
    bool found = false;
    int part = -1;
    float x = 0, y = 0;  // in the output frame
};
// Where a mask's pin sits: the first part that gives a position.
MaskPin maskPinPosition(const Mask& mask, const CropSettings& crop);

// The 2 x 3 affine inverse; the zero matrix when the determinant is below 1e-12.
void invertAffine(const float m[6], float out[6]);
