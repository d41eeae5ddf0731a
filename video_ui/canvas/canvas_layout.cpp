// The layout geometry of the open timeline at the playhead, the guide and
// distance overlays with the editor's state, and the two coordinate services
// the photo tools use on a video clip.
#include <algorithm>

#include "gfx_ui/layout/clip_placement.h"
#include "gfx_ui/layout/guide_presets.h"
#include "video_ui/video_mode.h"

// The leading :: selects the free function; without it the name would find this member instead.
// The forwarders below follow the same pattern.
Mat2D VideoMode::clipCanvasTransform(const Clip& clip, double clipFrame) const {
    return ::clipCanvasTransform(timeline, clip, clipFrame);
}

int64_t VideoMode::clipFrameAtPlayhead(const Clip& clip) const { return ::clipFrameAtPlayhead(clip, playhead); }

CanvasRect VideoMode::layerBounds(const Clip& clip) const { return ::layerBounds(timeline, clip, playhead, guides); }

CanvasRect VideoMode::referenceRect(int kind, const std::string& safeId) const {
    return ::referenceRect(guides, static_cast<float>(timeline.width), static_cast<float>(timeline.height), kind,
                           safeId);
}

// Results go into canvasEdit, where later frames of the move read them. The overlay calls this
// once at the press, so the targets stay fixed during the drag.
void VideoMode::computeSnapCandidates(const Clip& moving) {
    ::computeSnapCandidates(timeline, guides, playhead, moving, canvasEdit.snapCandidates);
}

void VideoMode::drawGuideOverlay(ImDrawList* dl, const CanvasToScreen& toScreen) const {
    ::drawGuideOverlay(GuideCanvas{dl, toScreen, static_cast<float>(timeline.width), static_cast<float>(timeline.height)},
                       guides);
}

void VideoMode::drawDistanceOverlay(ImDrawList* dl, const CanvasToScreen& toScreen, const Clip* layer,
                                    bool dragging) const {
    // The overlay draws the layer's box only during a move drag or with the
    // distances always shown; measuring a layer of many items is skipped
    // otherwise.
    const bool boxShown = layer && (dragging || guides.distShow == 2);
    // An empty box is only a placeholder here; the overlay receives a null pointer in that case.
    const CanvasRect box = boxShown ? layerBounds(*layer) : CanvasRect{};
    ::drawDistanceOverlay(
        GuideCanvas{dl, toScreen, static_cast<float>(timeline.width), static_cast<float>(timeline.height)}, guides,
        boxShown ? &box : nullptr, canvasEdit.snapHitX, canvasEdit.snapHitY, dragging);
}

// Takes a point as fractions of the canvas and gives fractions of the clip's source. On a 1920
// wide canvas, with a 1280 wide source placed unscaled at the origin, x = 0.25 is pixel 480 and u
// = 0.375. A point beside the picture returns false but still fills u and v; a clip that is
// unsuitable leaves them untouched.
bool VideoMode::canvasPointToClip(float x, float y, float& u, float& v) const {
    const Clip* clip = gradeClip();
    if (!clip || clip->adjustment || clip->srcW <= 0 || clip->srcH <= 0) return false;
    const Mat2D inverse = clipCanvasTransform(*clip, static_cast<double>(clipFrameAtPlayhead(*clip))).inverse();
    const float cx = x * static_cast<float>(timeline.width), cy = y * static_cast<float>(timeline.height);
    u = inverse.mapX(cx, cy) / static_cast<float>(clip->srcW);
    v = inverse.mapY(cx, cy) / static_cast<float>(clip->srcH);
    return u >= 0 && u <= 1 && v >= 0 && v <= 1;
}

// Fills six floats, two rows of three, that take source fractions u and v to the screen: x =
// m[0]*u + m[1]*v + m[2], and y likewise from the second row. Nothing is written when the result
// is false.
bool VideoMode::clipToScreenTransform(ImVec2 pos, ImVec2 size, ImVec2 uv0, ImVec2 uv1, float* m, int& w,
                                      int& h) const {
    const Clip* clip = gradeClip();
    if (!clip || clip->adjustment || clip->srcW <= 0 || clip->srcH <= 0) return false;
    if (playhead < clip->start || playhead >= clip->start + clip->length) return false;
    const Mat2D M = clipCanvasTransform(*clip, static_cast<double>(clipFrameAtPlayhead(*clip)));
    const float W = static_cast<float>(timeline.width), H = static_cast<float>(timeline.height);
    // The floor keeps an empty view range from dividing by zero.
    const float du = std::max(uv1.x - uv0.x, 1e-6f), dv = std::max(uv1.y - uv0.y, 1e-6f);
    // Screen pixels per canvas pixel: a 1920 wide canvas shown whole across 960 pixels gives 0.5.
    const float t = size.x / (du * W), s = size.y / (dv * H);
    const float srcW = static_cast<float>(clip->srcW), srcH = static_cast<float>(clip->srcH);
    // The source size is multiplied in because the input runs from 0 to 1, not over pixels.
    m[0] = M.a * t * srcW;
    m[1] = M.c * t * srcH;
    // uv0 times the canvas size is the canvas point at the view's top left corner, so it is
    // subtracted before scaling.
    m[2] = (M.tx - uv0.x * W) * t + pos.x;
    m[3] = M.b * s * srcW;
    m[4] = M.d * s * srcH;
    m[5] = (M.ty - uv0.y * H) * s + pos.y;
    w = clip->srcW;
    h = clip->srcH;
    return true;
}
