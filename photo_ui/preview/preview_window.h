// The "Preview" window: the graded picture, the comparison views, clip
// warnings, zoom and pan, and the white-balance picker.
#pragma once

#include <string>

#include "grade/records/grade_state.h"
#include "photo_ui/preview/preview_state.h"
#include "photo_ui/preview/view_math.h"

// Draws the window in the rectangle the caller forced; true when it changed the grade.
bool drawPreviewWindow(PreviewState& view, GradeState& grade, unsigned beforeTexture, unsigned afterTexture,
                       int imageWidth, int imageHeight, bool hasImage, const std::string& info);

// One view-mode button of the tool bar.
void viewModeButton(GradeState& grade, const char* label, int mode);
// The zoom button's text: "FIT" at zoom 1 without pan, else the percentage.
std::string zoomButtonText(float zoom, float panX, float panY);
