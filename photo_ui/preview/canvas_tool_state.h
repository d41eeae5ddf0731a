// The process-wide record through which the grading panels tell the preview
// canvas which on-picture tools are active this frame, and through which the
// canvas, the panels and the App share tool settings. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "grade/records/grade_state.h"

struct CanvasToolState {
    // Panel-open flags, cleared by the grading column before the masks panel
    // and raised again by each open panel.
    bool masksPanelOpen = false;
    bool leaksPanelOpen = false;
    bool flarePanelOpen = false;
    bool shadersPanelOpen = false;
    bool vignettePanelOpen = false;
    int32_t mouseShader = -1;  // shader whose iMouse handle is shown
    bool overlayOn = true;     // the selected mask is shown as an overlay
    int32_t overlayMode = 0;   // 0 colour overlay .. 4 white on black
    float overlayColour[4] = {1.0f, 0.18f, 0.12f, 0.55f};  // red, green, blue, opacity
    int32_t pinsMode = 0;      // 0 all masks, 1 selected mask, 2 hidden
    bool handlesEnabled = true;
    float brushSize = 80.0f;     // diameter in picture pixels
    float brushFeather = 0.6f;   // soft edge, fraction of the radius
    float brushFlow = 0.35f;
    float brushDensity = 1.0f;
    bool brushAutoMask = false;
    bool brushErase = false;
    std::string depthInfo;  // "<source> (<w> x <h>)"
    bool hasDepth = false;
    // Fills w x h RGBA8 pixels (rows top first) of the picture being edited.
    std::function<bool(std::vector<uint8_t>& rgba, int32_t w, int32_t h)> grabPicture;
    int32_t pickPart = -1;
    bool placingGradient = false;
    int32_t hoverMask = -1;
    bool cropEditing = false;
    CropSettings cropBackup;  // the grade's crop when crop editing began
    int32_t cropGrid = 0;  // 0 thirds .. 4 no guides
    float cropDim = 0.65f;
    bool cropFromCentre = true;
    bool cropApplyRequested = false;
    bool cropCancelRequested = false;
    // Depth 0..1 at a normalised picture point; -1 without a depth map.
    std::function<float(float x, float y)> sampleDepth;
};

CanvasToolState& canvasToolState();
