// The two drawing passes of the layout aids over the video viewer: the guides
// (composition guides, shown safe areas with their shades, labels and the
// sketch of social apps' interface, custom areas, margins, guide lines) and,
// for the selected layer, the lines the magnet caught and the distances of its
// edges from the chosen reference. They only draw.
#pragma once

#include <functional>

#include "gfx_ui/layout/canvas_rect.h"
#include "gfx_ui/layout/guide_settings.h"
#include "gfx_ui/layout/snapping.h"
#include "imgui.h"

// Canvas pixels to a screen point.
using CanvasToScreen = std::function<ImVec2(float, float)>;

// Where the overlays draw: the viewer's draw list, the mapping of the canvas
// onto it and the canvas size (the timeline's width and height).
struct GuideCanvas {
    ImDrawList* dl = nullptr;
    CanvasToScreen toScreen;
    float W = 0, H = 0;
};

// Dashes of `dash` length every two dash lengths from a, the last one cut at
// b; nothing for a segment shorter than 1 px.
void drawDashedLine(ImDrawList* dl, ImVec2 a, ImVec2 b, ImU32 colour, float thickness, float dash);
// The text on a rounded dark plate reaching 2 px beyond it left and right and 1 px above and below.
void drawLabel(ImDrawList* dl, ImVec2 p, ImU32 colour, const char* text);
// The four edges from (x0, y0) clockwise, 1 px, dashed (6 px) or solid.
void drawRectEdges(const GuideCanvas& canvas, const CanvasRect& r, ImU32 colour, bool dashed);
// Fills the frame's bands above, below, left and right of the rectangle.
void shadeOutside(const GuideCanvas& canvas, const CanvasRect& r, ImU32 colour);
// A 1 px line across the whole frame.
void drawVerticalGuide(const GuideCanvas& canvas, float x, ImU32 colour);
void drawHorizontalGuide(const GuideCanvas& canvas, float y, ImU32 colour);
// A distance between two canvas points: the line with 4 px end ticks across
// it and the label "letter value" 14 px left of its middle and 17 px
// (horizontal) or 7 px (vertical) above it.
void drawMeasure(const GuideCanvas& canvas, float ax, float ay, float bx, float by, const char* letter,
                 const char* value);

void drawGuideOverlay(const GuideCanvas& canvas, const GuideSettings& guides);
// layerBox is null without a selected layer; dragging is a move drag past its
// first pixel.
void drawDistanceOverlay(const GuideCanvas& canvas, const GuideSettings& guides, const CanvasRect* layerBox,
                         const SnapHit& hitX, const SnapHit& hitY, bool dragging);
