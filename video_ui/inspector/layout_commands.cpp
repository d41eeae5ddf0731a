// The commands of the Layout tab that move the selected layers showing at the
// playhead: align, distribute, space and the move itself, each one undo step.
#include "gfx_ui/layout/align.h"
#include "video_ui/video_mode.h"

std::vector<Clip*> VideoMode::layersAtPlayhead(bool onlySelected) {
    return ::layersAtPlayhead(timeline, playhead, selection, onlySelected);
}

CanvasRect VideoMode::alignReference(const std::vector<Clip*>& layers) const {
    return ::alignReference(timeline, guides, playhead, layers, inspectorState.alignTo, inspectorState.alignSafe);
}

void VideoMode::moveLayerBy(Clip& clip, float dx, float dy) {
    if (::moveLayerBy(timeline, clip, playhead, dx, dy)) playback.previewDirty = true;
}

void VideoMode::alignLayers(int mode) {
    const std::vector<Clip*> L = layersAtPlayhead(true);
    if (L.empty()) {
        statusText = "Select the layers to align (they must show at the playhead)";
        return;
    }
    const CanvasRect R = alignReference(L);
    if (R.empty()) return;
    pushUndo();
    if (::alignLayersTo(timeline, guides, playhead, L, R, mode, inspectorState.alignTo == kAlignKeyObject) > 0)
        playback.previewDirty = true;
}

void VideoMode::distributeLayers(int mode) {
    const std::vector<Clip*> L = layersAtPlayhead(true);
    const int needed = distributeMinimum(mode);
    if (static_cast<int>(L.size()) < needed) {
        statusText = needed == 3 ? "Select at least 3 layers to distribute" : "Select at least 2 layers";
        return;
    }
    const std::vector<LayerMove> moves = distributeMoves(timeline, guides, playhead, L, mode, inspectorState.spaceGap);
    if (moves.empty()) return;  // too few layers with a box: no message
    pushUndo();
    for (const LayerMove& m : moves) moveLayerBy(*m.clip, m.dx, m.dy);
}
