// The canvas placement of clips and the boxes of layers.
#include "gfx_ui/layout/clip_placement.h"

#include <algorithm>

#include "render/text_layer/text_reference.h"
#include "timeline/clip_transform.h"

Mat2D clipCanvasTransform(const Timeline& timeline, const Clip& clip, double clipFrame) {
    // The world matrix is asked for at a timeline frame and the local one at a clip frame. Clip
    // frame 5 of a parented clip starting at 100 is passed as 105.
    if (clip.parent != 0) return clipWorldMatrix(timeline, clip, static_cast<double>(clip.start) + clipFrame);
    return clipLocalMatrix(timeline, clip, clipFrame);
}

int64_t clipFrameAtPlayhead(const Clip& clip, int64_t playhead) {
    // Also keeps the clamp's upper bound from falling below 0 for an empty clip. Otherwise a
    // playhead outside the clip gets its nearest frame: start 100, length 30 and playhead 200 give
    // 29.
    if (clip.length < 2) return 0;
    return std::clamp<int64_t>(playhead - clip.start, 0, clip.length - 1);
}

namespace {

// The layer's own box before its matrix; false when it has none.
bool localBox(const Timeline& timeline, const Clip& clip, double f, const GuideSettings& guides, CanvasRect& box) {
    if (clip.gfx->kind != kGraphicsNone) {
        if (clip.gfx->kind == kGraphicsNull) return false;
        const TextReferences edges{guides.textH, guides.textTop, guides.textBottom};
        return textReferenceBounds(*clip.gfx, f, edges, box.x0, box.y0, box.x1, box.y1);
    }
    box = {0, 0, static_cast<float>(clip.srcW >= 1 ? clip.srcW : timeline.width),
           static_cast<float>(clip.srcH >= 1 ? clip.srcH : timeline.height)};
    return true;
}

}  // namespace

// Clips without a box return the all-zero rectangle, which counts as empty, so the align and
// distribute loops skip them.
CanvasRect layerBounds(const Timeline& timeline, const Clip& clip, int64_t playhead, const GuideSettings& guides) {
    if (clip.audio || clip.caption || clip.adjustment) return {};
    const double f = static_cast<double>(clipFrameAtPlayhead(clip, playhead));
    CanvasRect local;
    if (!localBox(timeline, clip, f, guides, local)) return {};
    const Mat2D m = clipCanvasTransform(timeline, clip, f);
    CanvasRect out{1e9f, 1e9f, -1e9f, -1e9f};
    // All four corners are mapped because rotation can make any of them the outermost. A 100 x 100
    // box turned by 45 degrees gets bounds about 141 wide.
    const float xs[4] = {local.x0, local.x1, local.x1, local.x0}, ys[4] = {local.y0, local.y0, local.y1, local.y1};
    for (int i = 0; i < 4; ++i) {
        const float x = m.mapX(xs[i], ys[i]), y = m.mapY(xs[i], ys[i]);
        out.x0 = std::min(out.x0, x);
        out.y0 = std::min(out.y0, y);
        out.x1 = std::max(out.x1, x);
        out.y1 = std::max(out.y1, y);
    }
    return out;
}
