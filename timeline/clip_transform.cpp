/*
 * Builds the matrices that place a clip on the canvas, alone or through its chain of parents. The
 * local matrix comes from the graphics transform or from the fit mode and parameter tracks; the
 * world matrix puts the parent chain in front of it. Each clip in a chain is sampled at its own
 * local frame, derived from the same timeline frame. Attaching a parent stores a bind matrix that
 * cancels the parent's placement at that moment, and the chain applies it ever after.
 */
#include "timeline/clip_transform.h"

#include <algorithm>
#include <cmath>

// Holds the first or last frame outside the clip: start 100 and length 50 turn frame 170 into 49.
// An empty clip gives 0.
double clampedLocalFrame(const Clip& clip, double frame) {
    const double last = static_cast<double>(std::max<int64_t>(clip.length - 1, 0));
    return std::clamp(frame - static_cast<double>(clip.start), 0.0, last);
}

Mat2D clipLocalMatrix(const Timeline& timeline, const Clip& clip, double f) {
    if (clip.gfx->kind != kGraphicsNone) return graphicsTransformAt(*clip.gfx, f, timeline.fps());
    if (clip.adjustment || clip.audio || clip.caption) return Mat2D();

    const float W = static_cast<float>(timeline.width), H = static_cast<float>(timeline.height);
    // An unknown source size falls back to the canvas, and the minimum of 1 keeps the divisions
    // below valid.
    const float sw = std::max(clip.srcW > 0 ? static_cast<float>(clip.srcW) : W, 1.0f);
    const float sh = std::max(clip.srcH > 0 ? static_cast<float>(clip.srcH) : H, 1.0f);
    const float e = clip.graded && clip.comp == 0 ? std::clamp(clip.grade->dist.anamorphic, 0.25f, 4.0f) : 1.0f;
    const float ew = sw * e;
    float tw, th;
    // For a 1000 x 1000 source on a 1920 x 1080 canvas, fill takes the larger ratio, 1.92, and
    // overflows to 1920 x 1920; the default takes the smaller, 1.08, and fits as 1080 x 1080.
    switch (clip.fit) {
    case kFitFill: {
        const float s = std::max(H / sh, W / ew);
        tw = ew * s;
        th = sh * s;
        break;
    }
    case kFitStretch:
        tw = W;
        th = H;
        break;
    case kFitOriginal:
        tw = ew;
        th = sh;
        break;
    default: {
        const float s = std::min(H / sh, W / ew);
        tw = ew * s;
        th = sh * s;
        break;
    }
    }
    const int64_t n = static_cast<int64_t>(std::llround(f)); // halves away from zero
    const float k = clip.params[kParamScale].valueAt(n);
    const float px = clip.params[kParamPosX].valueAt(n);
    const float py = clip.params[kParamPosY].valueAt(n);
    const float r = clip.params[kParamRotation].valueAt(n);
    // Applied from right to left: the source centre moves to the origin, then scaling and rotation
    // act around it, then it lands on the canvas centre plus the offset.
    return Mat2D::translation(px * W + W * 0.5f, py * H + H * 0.5f) * Mat2D::rotation(r) *
           Mat2D::scale(k * tw / sw, k * th / sh) * Mat2D::translation(-sw * 0.5f, -sh * 0.5f);
}

Mat2D parentChainMatrix(const Timeline& timeline, const Clip& clip, double frame, int depth) {
    // The depth limit ends the recursion even if the stored parents form a loop.
    if (clip.parent == 0 || depth > 16) return Mat2D();
    const Clip* parent = timeline.findClip(clip.parent);
    if (!parent || parent == &clip || parent->id == clip.id) return Mat2D();
    return parentChainMatrix(timeline, *parent, frame, depth + 1) *
           clipLocalMatrix(timeline, *parent, clampedLocalFrame(*parent, frame)) * clip.parentBind;
}

Mat2D clipParentMatrix(const Timeline& timeline, const Clip& clip, double frame) {
    return parentChainMatrix(timeline, clip, frame, 0);
}

Mat2D clipWorldMatrix(const Timeline& timeline, const Clip& clip, double frame) {
    return clipParentMatrix(timeline, clip, frame) * clipLocalMatrix(timeline, clip, clampedLocalFrame(clip, frame));
}

bool setClipParent(Timeline& timeline, Clip& clip, int32_t parentId, double frame) {
    if (parentId == clip.id) return false;
    // Walks up from the new parent and refuses if the clip itself appears, since that would close
    // a loop. The step limit ends the walk on a loop that already exists.
    int32_t b = parentId;
    for (int step = 0; step < 64 && b != 0; ++step) {
        const Clip* c = timeline.findClip(b);
        if (!c) break;
        if (c == &clip || c->id == clip.id) return false;
        b = c->parent;
    }
    clip.parent = parentId;
    clip.parentBind = Mat2D();
    if (parentId == 0) return true;
    const Clip* parent = timeline.findClip(parentId);
    if (!parent) {
        // An unknown id leaves the clip without any parent, its former one included.
        clip.parent = 0;
        return false;
    }
    // The inverse of the parent's world matrix at this frame, so parent and bind cancel out and
    // the clip sits where its local matrix puts it. Later, only the parent's movement since then
    // shows.
    clip.parentBind = (clipParentMatrix(timeline, *parent, frame) *
                       clipLocalMatrix(timeline, *parent, clampedLocalFrame(*parent, frame)))
                          .inverse();
    return true;
}
