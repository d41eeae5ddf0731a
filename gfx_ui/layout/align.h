// Moving the selected layers of a timeline on the canvas: the layers that
// show at the playhead, the reference an align measures against, the align
// and distribute moves, and the move itself, written as position values at
// the playhead. Canvas pixels.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "gfx_ui/layout/canvas_rect.h"
#include "gfx_ui/layout/guide_settings.h"
#include "timeline/timeline.h"

// Calls fn for every clip of a visible video track, in track and clip order,
// that covers the playhead and is neither an adjustment nor a null layer.
// Works on a const or a writable timeline.
template <class TimelineT, class Fn>
void forEachLayerAtPlayhead(TimelineT& timeline, int64_t playhead, Fn&& fn) {
    for (auto& track : timeline.tracks) {
        if (track.kind != kTrackVideo || !track.visible) continue;
        for (auto& c : track.clips) {
            if (c.adjustment || c.gfx->kind == kGraphicsNull) continue;
            if (c.start <= playhead && playhead < c.start + c.length) fn(c);
        }
    }
}

// The layers at the playhead; with onlySelected, those whose id is in the
// selection, in the order of the selection.
std::vector<Clip*> layersAtPlayhead(Timeline& timeline, int64_t playhead, const std::vector<int>& selection,
                                    bool onlySelected);

// The references of align, by alignTo: 0 the frame, 1 the margins, 2 the safe
// area alignSafe, 3 the union of the layers' boxes, 4 the first layer's box.
enum AlignTo : int { kAlignFrame = 0, kAlignMargins = 1, kAlignSafeArea = 2, kAlignSelection = 3, kAlignKeyObject = 4 };

CanvasRect alignReference(const Timeline& timeline, const GuideSettings& guides, int64_t playhead,
                          const std::vector<Clip*>& layers, int alignTo, const std::string& alignSafe);
// The union of the non-empty boxes; empty when none is.
CanvasRect unionOfBoxes(const Timeline& timeline, const GuideSettings& guides, int64_t playhead,
                        const std::vector<Clip*>& layers);

// Moves the layer by a canvas delta: the delta is turned into its parent's
// space and added to its position at the playhead (a key there when the
// position is animated). False when the delta is too small to move.
bool moveLayerBy(const Timeline& timeline, Clip& clip, int64_t playhead, float dx, float dy);

// Align modes: 0 left, 1 horizontal centre, 2 right, 3 top, 4 vertical
// middle, 5 bottom. Moves each layer's box (measured just before its move)
// onto the reference; with keepFirst the first layer stays. Layers with an
// empty box stay. Returns the number of layers moved.
int alignLayersTo(Timeline& timeline, const GuideSettings& guides, int64_t playhead, const std::vector<Clip*>& layers,
                  const CanvasRect& reference, int mode, bool keepFirst);

// Distribute modes: 0 horizontal centres, 1 vertical centres, 2 horizontal
// gaps, 3 vertical gaps, 4 space horizontally, 5 space vertically.
int distributeMinimum(int mode);  // 3 layers for modes 0 to 3, 2 for spacing

struct LayerMove {
    Clip* clip = nullptr;
    float dx = 0, dy = 0;
};

// The moves of a distribute over the layers with a non-empty box, all from
// their boxes as measured now, sorted by centre on the mode's axis. Empty
// when fewer than distributeMinimum(mode) layers have a box.
std::vector<LayerMove> distributeMoves(const Timeline& timeline, const GuideSettings& guides, int64_t playhead,
                                       const std::vector<Clip*>& layers, int mode, float spaceGap);
