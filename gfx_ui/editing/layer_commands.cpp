/*
 * Edits a layer's transform at one clip frame and works out where a new mask starts. The centring,
 * anchor and mask functions begin with contentCentre, which measures the content in the layer's
 * own space and fails when there are no bounds. The first two then map that centre through
 * graphicsTransformAt and add the canvas difference to the position.
 */
#include "gfx_ui/editing/layer_commands.h"

#include <cmath>

#include "render/text_layer/text_layer.h"
#include "render/vector/graphics_renderer.h"

namespace {

bool contentCentre(const Graphics& g, int64_t f, float& kx, float& ky, float* w = nullptr, float* h = nullptr) {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!graphicsBounds(g, static_cast<double>(f), x0, y0, x1, y1, textLayerHooks())) return false;
    kx = (x0 + x1) * 0.5f;
    ky = (y0 + y1) * 0.5f;
    if (w) *w = x1 - x0;
    if (h) *h = y1 - y0;
    return true;
}

void addAt(KeyTrack& track, int64_t f, float delta) { track.setValueAt(f, track.valueAt(static_cast<double>(f)) + delta); }

}  // namespace

void linkScale(float oldX, float oldY, float& x, float& y, bool link) {
    if (!link) return;
    // The first number is tested first, so if both changed, y is recomputed from oldY and its edit
    // is lost. From (2, 3), setting x to 4 gives y = 3 * (4 / 2) = 6.
    if (x != oldX) {
        y = std::fabs(oldX) <= 1e-4f ? oldY : oldY * (x / oldX);
    } else if (y != oldY) {
        x = std::fabs(oldY) <= 1e-4f ? oldX : oldX * (y / oldY);
    }
}

void centreInPicture(Graphics& g, int64_t f, double fps, int32_t canvasW, int32_t canvasH) {
    float kx = 0, ky = 0;
    if (!contentCentre(g, f, kx, ky)) {
        g.xf.posX.setValueAt(f, canvasW * 0.5f);
        g.xf.posY.setValueAt(f, canvasH * 0.5f);
        return;
    }
    const Mat2D m = graphicsTransformAt(g, static_cast<double>(f), fps);
    addAt(g.xf.posX, f, canvasW * 0.5f - m.mapX(kx, ky));
    addAt(g.xf.posY, f, canvasH * 0.5f - m.mapY(kx, ky));
}

bool anchorToContent(Graphics& g, int64_t f, double fps) {
    float kx = 0, ky = 0;
    if (!contentCentre(g, f, kx, ky)) return false;
    // Must be taken before the anchor is written, since the position shift is the difference
    // between the two matrices.
    const Mat2D before = graphicsTransformAt(g, static_cast<double>(f), fps);
    g.xf.anchorX.setValueAt(f, kx);
    g.xf.anchorY.setValueAt(f, ky);
    const Mat2D after = graphicsTransformAt(g, static_cast<double>(f), fps);
    addAt(g.xf.posX, f, before.mapX(kx, ky) - after.mapX(kx, ky));
    addAt(g.xf.posY, f, before.mapY(kx, ky) - after.mapY(kx, ky));
    return true;
}

MaskPlacement newMaskPlacement(const Clip& clip, int64_t f, int32_t canvasW, int32_t canvasH) {
    if (clip.gfx->kind != kGraphicsNone) {
        MaskPlacement p{0, 0, 400, 300};
        float w = 0, h = 0;
        // Without bounds p is left untouched, so the mask gets the 400 x 300 default at 0, 0.
        if (contentCentre(*clip.gfx, f, p.cx, p.cy, &w, &h)) {
            p.w = w * 0.8f;
            p.h = h * 0.8f;
        }
        return p;
    }
    if (clip.adjustment) return {canvasW * 0.5f, canvasH * 0.5f, canvasW * 0.5f, canvasH * 0.5f};
    // Media without a source size counts as canvas-sized. A 1920 x 1080 source gives a 960 x 540
    // mask centred at 960, 540.
    const float w = clip.srcW < 1 ? static_cast<float>(canvasW) : static_cast<float>(clip.srcW);
    const float h = clip.srcH < 1 ? static_cast<float>(canvasH) : static_cast<float>(clip.srcH);
    return {w * 0.5f, h * 0.5f, w * 0.5f, h * 0.5f};
}
