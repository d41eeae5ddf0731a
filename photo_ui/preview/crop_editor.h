// The crop editor on the picture: the whole picture with the crop frame over
// it, darkened outside, with guides, handles, wheel zoom and its tool bar.
#pragma once

#include "grade/records/grade_state.h"
#include "imgui.h"
#include "photo_ui/preview/preview_state.h"

// Draws the editor in the area (its own 34-pixel bar on top); true when it
// changed the crop. `texture` is the graded, uncropped picture.
bool drawCropEditor(PreviewState& view, GradeState& grade, unsigned texture, int imageW, int imageH, ImVec2 position,
                    ImVec2 size);
// A guide line across the frame at a fraction of its width (V) or height (H).
void cropGuideV(float fraction);
void cropGuideH(float fraction);
