// The upright guides on the single view of the preview: drawn through the lens
// model so they stay on their scene lines, hit-tested, dragged by an end or as
// a whole, deleted with a right click, and drawn new while the lens panel's
// add-guide mode is on. Every change solves the guided upright again.
#pragma once

#include <vector>

#include "grade/records/lens_correction.h"
#include "imgui.h"
#include "lens/lens_model.h"
#include "photo_ui/preview/preview_state.h"
#include "photo_ui/preview/view_math.h"

// The guide as screen points: its undistorted segment sampled at 25 points and
// mapped to the output; points that cannot be mapped are left out.
std::vector<ImVec2> guidePolyline(const LensModel& model, const UprightGuide& guide, const FitRect& rect,
                                  const TexWindow& window);

// In guided mode with guides, solves vertical, horizontal and rotate from them.
void solveGuidedUpright(LensCorrection& lens, int imageWidth, int imageHeight);

// Draws and edits the guides over the picture drawn in `rect` showing `window`;
// true when the grade changed. Sets `wantCrosshair` while a guide can be drawn.
bool drawLensGuides(PreviewState& view, LensCorrection& lens, ImDrawList* dl, const FitRect& rect,
                    const TexWindow& window, int imageWidth, int imageHeight, bool& wantCrosshair);
