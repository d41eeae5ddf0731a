// The magnet of the viewer: the lines and boxes a dragged layer may catch,
// and the correction of a drag delta, one axis at a time, against lines and
// equal spacing between layers. Canvas pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gfx_ui/layout/canvas_rect.h"
#include "gfx_ui/layout/guide_settings.h"
#include "timeline/timeline.h"

enum SnapKind : int32_t {
    kSnapFrameEdge = 0,
    kSnapCentre = 1,
    kSnapSafeArea = 2,
    kSnapMargin = 3,
    kSnapGuide = 4,
    kSnapLayer = 5,  // caught 0.25 px later than the others
    kSnapThird = 6,
};

// Lines across the whole canvas have this extent.
inline constexpr float kSnapLineFar = 1e9f;

struct SnapLine {
    uint8_t axis = 1;  // 1: a vertical line at x = pos; 0: a horizontal one at y = pos
    float pos = 0;
    float from = -kSnapLineFar, to = kSnapLineFar;  // extent along the line
    int32_t kind = kSnapFrameEdge;
    std::string label;
};

struct SnapCandidates {
    std::vector<SnapLine> lines;  // on equal distance the earlier line wins
    std::vector<CanvasRect> rects;  // the other layers' boxes, for equal spacing
};

struct SnapHit {
    bool hit = false;
    float offset = 0;  // added to the drag delta
    uint8_t axis = 1;
    float pos = 0;
    float from = -kSnapLineFar, to = kSnapLineFar;
    int32_t kind = kSnapFrameEdge;
    std::string label;
    int32_t edge = 0;  // moving edge that caught: 0 start, 1 centre, 2 end
    bool spacing = false;
    float gap = 0;
    CanvasRect rectA, rectB;  // the boxes whose gap was matched, or the two neighbours
};

void addSnapLine(std::vector<SnapLine>& lines, uint8_t axis, float pos, int32_t kind, const std::string& label,
                 float from = -kSnapLineFar, float to = kSnapLineFar);
// x0 and x1 as X lines, then y0 and y1 as Y lines, all across the canvas.
void addRectSnapLines(std::vector<SnapLine>& lines, const CanvasRect& r, int32_t kind, const std::string& label);

// What a layer moved at the playhead may catch, by the guide settings'
// switches: frame edges, centre, thirds, shown safe areas, margins, guides,
// then the other visible layers showing at the playhead.
void computeSnapCandidates(const Timeline& timeline, const GuideSettings& guides, int64_t playhead,
                           const Clip& moving, SnapCandidates& out);

// One axis (1 X, 0 Y) of a box at drag start moved by delta: the nearest line
// within reach, or an equal gap beating it by more than half a pixel; delta
// takes the hit's offset.
void snapAxis(const CanvasRect& box, float& delta, const SnapCandidates& candidates, float reach, bool spacing,
              uint8_t axis, SnapHit& out);
// X with dx and hitX, then Y with dy and hitY.
void snapRect(const CanvasRect& box, float& dx, float& dy, const SnapCandidates& candidates, float reach,
              bool spacing, SnapHit& hitX, SnapHit& hitY);

// A move drag's delta as the canvas applies the magnet: Shift keeps only the
// axis of the larger movement; both hits are cleared; the magnet (guides.snap)
// corrects the delta unless Ctrl is held or the box is empty; with Shift the
// dropped axis stays 0 and its hit empty.
void snapMove(const CanvasRect& box, float& dx, float& dy, const SnapCandidates& candidates, float reach,
              const GuideSettings& guides, bool shift, bool ctrl, SnapHit& hitX, SnapHit& hitY);
