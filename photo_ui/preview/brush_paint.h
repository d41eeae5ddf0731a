// Brush painting of a Brush or Sky mask part: the bitmap sized for the
// picture and copied before it is changed when shared, dabs with a soft edge,
// flow, density, erase and the colour-weighted auto mask, and a stroke that
// spaces its dabs along the mouse path.
#pragma once

#include <cstdint>
#include <vector>

#include "grade/records/effect_blocks.h"
#include "photo_ui/preview/canvas_tool_state.h"

// The stroke being painted (one for the process, main thread only).
struct BrushStroke {
    bool strokeActive = false;
    float lastX = 0, lastY = 0;  // the last dab, normalised bitmap coordinates
    std::vector<uint8_t> autoMaskPixels;  // RGBA8 at the bitmap's size, taken at the start
    int autoMaskW = 0, autoMaskH = 0;
};
BrushStroke& brushStroke();

// The bitmap size for a picture: at most 2048 on the longer side, at least 8 each way.
void brushBitmapSize(int imageW, int imageH, int& width, int& height);
// Makes the part's bitmap private, present and of the bitmap size (nearest resampling of old pixels).
void prepareBrushBitmap(MaskPart& part, int imageW, int imageH);
// One dab centred at (x, y) in normalised bitmap coordinates with a radius in bitmap pixels.
void stampDab(BrushData& brush, float x, float y, float radius, const CanvasToolState& tools, bool erase);
// A picture-frame point in the part's bitmap coordinates, through the inverse of its warp.
void pictureToBitmap(const MaskPart& part, float x, float y, float& u, float& v);
// Starts a stroke at a bitmap point: prepares the bitmap, takes the auto-mask picture and lays one dab.
void startBrushStroke(MaskPart& part, float u, float v, const CanvasToolState& tools, int imageW, int imageH,
                      bool erase);
// Continues the running stroke to a bitmap point; true when it painted this frame.
bool continueBrushStroke(MaskPart& part, float u, float v, const CanvasToolState& tools, int imageW, bool erase);
