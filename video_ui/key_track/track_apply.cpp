// Turning the clip's stored track into Linear keys on the tracked frames: its
// grade masks, its quick shape mask, its own masks, its lens flare's source,
// or another layer that follows or is corner-pinned onto the tracked plane.
#include <algorithm>
#include <cstdio>

#include "gfx_ui/tracking/track_apply.h"
#include "render/vector/graphics_renderer.h"
#include "render/video_compositor.h"
#include "timeline/clip_transform.h"
#include "video_ui/video_mode.h"

namespace {

using tracking::Homography;
using tracking::TrackMotion;

bool isGraphicsLayer(const Clip& clip) { return clip.gfx->kind != kGraphicsNone; }

// The clip masks' kinds, in the order of their type numbers.
enum : int32_t {
    // applyTrack names only the pen and the two gradients. Rectangle, ellipse, polygon and star
    // all take its last branch, which moves, sizes and turns the mask.
    kMaskTypeRectangle = 0,
    kMaskTypeEllipse = 1,
    kMaskTypePolygon = 2,
    kMaskTypeStar = 3,
    kMaskTypePen = 4,
    kMaskTypeLinearGradient = 5,
    kMaskTypeRadialGradient = 6,
};

// (a, b) is where the x axis goes, (c, d) the y axis, and (tx, ty) is added last. With a = d = 2,
// b = c = 0 and a shift of (10, 0), the point (3, 4) becomes (16, 8).
std::pair<double, double> applyMat(const Mat2D& m, double x, double y) {
    return {m.a * x + m.c * y + m.tx, m.b * x + m.d * y + m.ty};
}

// M_i x T_i x p for a picture point p.
std::pair<double, double> mapPointToCanvas(const Mat2D& canvasAtSample, const Homography& motion, double x, double y) {
    // The order matters: the motion is measured in the picture's pixels, so it goes first, and the
    // clip's matrix then takes the moved point to the canvas.
    const auto [px, py] = motion.apply(x, y);
    return applyMat(canvasAtSample, px, py);
}

void keyLinear(KeyTrack& track, int64_t frame, float value) { track.setKey(frame, value, kEaseLinear); }

}  // namespace

// The follower's four corners on the canvas at a follower-local frame:
// top-left, top-right, bottom-right, bottom-left.
static std::array<std::pair<double, double>, 4> layerCornersOnCanvas(const Timeline& timeline, const Clip& follower,
                                                                     int64_t frame) {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    cornerPinBox(timeline, follower, frame, x0, y0, x1, y1);
    // The box is asked for at the layer's own frame, but the world matrix takes timeline time, so
    // the layer's start is added here.
    const Mat2D world = clipWorldMatrix(timeline, follower, static_cast<double>(follower.start + frame));
    return {applyMat(world, x0, y0), applyMat(world, x1, y0), applyMat(world, x1, y1), applyMat(world, x0, y1)};
}

// Each target works the same way: read the values at the reference frame, erase the keys in the
// tracked range, then write reference value plus motion for every tracked frame. Reading comes
// first because the erased keys may be what those values come from. The result, or the reason for
// refusing, goes to the tracker's status; a refusal returns 0.
int VideoMode::applyTrack(Clip& clip, int target, int followerClipId) {
    const TrackMotion motion = tracking::trackMotion(clip.tracker, clip.srcW, clip.srcH);
    // Checked before pushUndo, so pressing Apply without a usable track adds no undo step.
    if (!motion.valid) {
        trackerUi.tracker.status = "Track something first";
        return 0;
    }
    pushUndo();
    const int32_t mode = clip.tracker.mode;
    // One tracked point gives position only. Two points or four corners also give a scale and an
    // angle.
    const bool scaled = mode == 1 || mode == 2;
    const int64_t ref = clip.tracker.ref;
    const size_t n = motion.frames.size();
    int count = 0;
    const float Cw = static_cast<float>(timeline.width), Ch = static_cast<float>(timeline.height);

    // Both targets write tracks of clip.gradeAnim, addressed by a path, and share the lambdas
    // below.
    if (target == 0 || target == 3) {
        // A separate copy of the grade at the reference frame. Each frame is worked out from it,
        // so keys written a moment ago can't feed into the next ones.
        const GradeState grade = clip.gradeAt(ref);
        const CropSettings& crop = grade.crop;
        // Grade masks and the flare use fractions of the cropped frame, while tracking works on
        // the whole picture. This frame converts between the two.
        const tracking::MaskFrame frame = tracking::maskFrameOf(crop.active, crop.x, crop.y, crop.w, crop.h);
        // Both coordinates are needed even when one is returned, since a rotation mixes them. Each
        // call gives one number because each track holds one.
        auto mapped = [&](float u, float v, size_t i, bool wantV) {
            float ou, ov;
            tracking::mapPointThroughTrack(motion, i, frame, u, v, ou, ov);
            return wantV ? ov : ou;
        };
        auto write = [&](const std::string& path, float current, const std::function<float(size_t)>& value) {
            count += tracking::writeGradeAnimTrack(clip.gradeAnim, path, current, motion, value);
        };
        if (target == 0) {
            const auto& masks = grade.effects.local.masks;
            for (size_t m = 0; m < masks.size(); ++m)
                for (size_t p = 0; p < masks[m].comps.size(); ++p) {
                    const MaskPart& part = masks[m].comps[p];
                    // For example mask 0, part 1 gives "mask.0.c1.", to which the field's name is
                    // added. The reader of the grade's animation has to use the same spelling.
                    const std::string prefix = "mask." + std::to_string(m) + ".c" + std::to_string(p) + ".";
                    if (part.type == kMaskRadial) {
                        write(prefix + "cx", part.cx, [&](size_t i) { return mapped(part.cx, part.cy, i, false); });
                        write(prefix + "cy", part.cy, [&](size_t i) { return mapped(part.cx, part.cy, i, true); });
                        if (scaled) {
                            // The centre in pixels of the whole picture: with the crop starting at
                            // 0.25 and 0.5 wide, a cx of 0.5 on a 1920 picture is (0.25 + 0.25) x
                            // 1920 = 960. Scale and angle are taken at this point because with
                            // perspective they differ from place to place.
                            const double px = (frame.x + part.cx * frame.w) * motion.W;
                            const double py = (frame.y + part.cy * frame.h) * motion.H;
                            auto local = [&](size_t i) { return motion.transforms[i].localScaleAngle(px, py); };
                            write(prefix + "rx", part.rx, [&](size_t i) { return local(i).first * part.rx; });
                            write(prefix + "ry", part.ry, [&](size_t i) { return local(i).first * part.ry; });
                            write(prefix + "angle", part.angle, [&](size_t i) { return part.angle + local(i).second; });
                        }
                    } else if (part.type == kMaskLinear) {
                        // Carrying both end points is enough for a linear gradient; its length and
                        // direction follow from them, so no scale or angle is written.
                        write(prefix + "x1", part.x1, [&](size_t i) { return mapped(part.x1, part.y1, i, false); });
                        write(prefix + "y1", part.y1, [&](size_t i) { return mapped(part.x1, part.y1, i, true); });
                        write(prefix + "x2", part.x2, [&](size_t i) { return mapped(part.x2, part.y2, i, false); });
                        write(prefix + "y2", part.y2, [&](size_t i) { return mapped(part.x2, part.y2, i, true); });
                    } else if (part.type == kMaskBrush || part.type == kMaskSky) {
                        // A brush or sky mask has no point or radius to key, so the whole warp of
                        // the picture is stored as eight numbers per frame. They are computed once
                        // per frame here, not again for each of the eight tracks.
                        std::vector<std::array<float, 8>> warps(n);
                        for (size_t i = 0; i < n; ++i) warps[i] = tracking::pictureFractionWarp(motion, i);
                        // The current value given for each track is that of a warp that changes
                        // nothing: 1 at positions 0 and 4, the diagonal, and 0 elsewhere.
                        for (size_t k = 0; k < 8; ++k)
                            write(prefix + "h" + std::to_string(k), k == 0 || k == 4 ? 1.0f : 0.0f,
                                  [&](size_t i) { return warps[i][k]; });
                    }
                }
            // Nothing was written, because the grade has no masks or none of a kind handled above.
            if (count == 0) {
                trackerUi.tracker.status = "This clip has no gradient or brush masks in the sidebar MASKS panel";
                return 0;
            }
        } else {
            const float fx = grade.effects.flare.x, fy = grade.effects.flare.y;
            write("flare.x", fx, [&](size_t i) { return mapped(fx, fy, i, false); });
            write("flare.y", fy, [&](size_t i) { return mapped(fx, fy, i, true); });
            // Switches the flare on and marks the clip as graded, so the target also works on a
            // clip that had neither.
            clip.grade.write().effects.flare.on = true;
            clip.graded = true;
        }
    } else if (target == 1) {
        // Shape 0 is replaced so that there is a mask to move. A clip with another shape keeps its
        // shape and mode.
        if (clip.maskShape == 0) {
            clip.maskShape = 2;
            clip.maskMode = 0;
        }
        auto& P = clip.params;
        // Taken before the erase below, which may remove the keys that give these values.
        const float cx = P[kParamMaskX].valueAt(ref), cy = P[kParamMaskY].valueAt(ref);
        const float w = P[kParamMaskW].valueAt(ref), h = P[kParamMaskH].valueAt(ref);
        const float rot = P[kParamMaskRotation].valueAt(ref);
        // The mask sits on the canvas but the motion is in picture pixels. Its centre is taken
        // back through the clip's matrix at the reference frame to find the picture detail it lies
        // on.
        const Mat2D inv = clipCanvasTransform(clip, static_cast<double>(ref)).inverse();
        const auto [p0x, p0y] = applyMat(inv, cx * Cw, cy * Ch);
        // Runs over the parameter numbers from MaskX to MaskRotation, so the mask's parameters
        // have to stay next to each other in the enum.
        for (int k = kParamMaskX; k <= kParamMaskRotation; ++k) tracking::eraseKeysInTrackedRange(P[static_cast<size_t>(k)], motion, 0);
        for (size_t i = 0; i < n; ++i) {
            const int64_t f = motion.frames[i];
            // Uses the clip's matrix at this frame, not at the reference, so the mask also follows
            // the clip's own position, scale and rotation keys. Dividing by the canvas size turns
            // the result back into fractions.
            const auto [x, y] = mapPointToCanvas(clipCanvasTransform(clip, static_cast<double>(f)), motion.transforms[i], p0x, p0y);
            keyLinear(P[kParamMaskX], f, static_cast<float>(x / Cw));
            keyLinear(P[kParamMaskY], f, static_cast<float>(y / Ch));
            if (scaled) {
                const auto [s, a] = motion.transforms[i].localScaleAngle(p0x, p0y);
                keyLinear(P[kParamMaskW], f, s * w);
                keyLinear(P[kParamMaskH], f, s * h);
                keyLinear(P[kParamMaskRotation], f, rot + a);
            }
            count += 2;
        }
    } else if (target == 2) {
        if (clip.masks.empty()) {
            trackerUi.tracker.status = "This clip has no masks (Mask tab > Edit masks)";
            return 0;
        }
        for (ClipMask& mask : clip.masks) {
            // A pair of point tracks carried by the motion, 2 keys a sample.
            auto carryPoint = [&](KeyTrack& tx, KeyTrack& ty) {
                // Read before the two erases. The mask's points are in the picture's own pixels,
                // like the motion, so no canvas matrix is needed here, unlike for the quick mask.
                const float x0 = tx.valueAt(ref), y0 = ty.valueAt(ref);
                tracking::eraseKeysInTrackedRange(tx, motion, 0);
                tracking::eraseKeysInTrackedRange(ty, motion, 0);
                for (size_t i = 0; i < n; ++i) {
                    const auto [x, y] = motion.transforms[i].apply(x0, y0);
                    keyLinear(tx, motion.frames[i], static_cast<float>(x));
                    keyLinear(ty, motion.frames[i], static_cast<float>(y));
                    count += 2;
                }
            };
            // Two points describe a gradient, so moving both also turns and stretches it.
            if (mask.type == kMaskTypeLinearGradient || mask.type == kMaskTypeRadialGradient) {
                carryPoint(mask.gx0, mask.gy0);
                carryPoint(mask.gx1, mask.gy1);
            } else if (mask.type == kMaskTypePen) {
                // The path at the reference frame, copied before its keys are erased. Each new key
                // is made from this shape, so errors don't add up from frame to frame.
                const BezierPath base = mask.path.valueAt(static_cast<double>(ref));
                auto& keys = mask.path.keys;
                // Path keys are not a KeyTrack, so the tracked range is cleared by hand. Both ends
                // are included, and keys outside it stay.
                keys.erase(std::remove_if(keys.begin(), keys.end(),
                                          [&](const PathKey& k) { return k.frame >= motion.first && k.frame <= motion.last; }),
                           keys.end());
                for (size_t i = 0; i < n; ++i) {
                    PathKey key;
                    key.frame = motion.frames[i];
                    key.path.closed = base.closed;
                    key.ease = kEaseLinear;
                    const Homography& T = motion.transforms[i];
                    for (const PathVertex& v : base.v) {
                        const auto [x, y] = T.apply(v.x, v.y);
                        // Handles are stored relative to their vertex, but the motion maps
                        // positions. Each handle is made absolute, mapped, and made relative
                        // again: with a doubling, vertex (100, 50) and handle (-10, 0) map to
                        // (200, 100) and (180, 100), so the handle becomes (-20, 0).
                        const auto [ix, iy] = T.apply(v.x + v.inX, v.y + v.inY);
                        const auto [ox, oy] = T.apply(v.x + v.outX, v.y + v.outY);
                        PathVertex m;
                        m.x = static_cast<float>(x);
                        m.y = static_cast<float>(y);
                        m.inX = static_cast<float>(ix - x);
                        m.inY = static_cast<float>(iy - y);
                        m.outX = static_cast<float>(ox - x);
                        m.outY = static_cast<float>(oy - y);
                        key.path.v.push_back(m);
                    }
                    // Inserting at the lower bound keeps the keys in frame order, which this
                    // search itself depends on. Keys of the tracked range were erased, so a frame
                    // doesn't get two.
                    auto at = std::lower_bound(keys.begin(), keys.end(), key.frame,
                                               [](const PathKey& k, int64_t f) { return k.frame < f; });
                    keys.insert(at, key);
                    ++count;
                }
            } else {
                // Kept before carryPoint rewrites the position tracks, because the scale and angle
                // below are taken at the reference position.
                const float px = mask.posX.valueAt(ref), py = mask.posY.valueAt(ref);
                carryPoint(mask.posX, mask.posY);
                if (scaled) {
                    // The sizes and radii are scaled together, so the branch needn't ask which of
                    // them the mask's kind uses. With a scale of 1.25, a width of 40 becomes 50.
                    KeyTrack* sized[] = {&mask.width, &mask.height, &mask.outerRadius, &mask.innerRadius};
                    float reference[4];
                    // All reference values are read before the erases that follow.
                    for (int k = 0; k < 4; ++k) reference[k] = sized[k]->valueAt(ref);
                    const float rot = mask.rotation.valueAt(ref);
                    tracking::eraseKeysInTrackedRange(mask.rotation, motion, 0);
                    for (KeyTrack* t : sized) tracking::eraseKeysInTrackedRange(*t, motion, 0);
                    for (size_t i = 0; i < n; ++i) {
                        const auto [sc, a] = motion.transforms[i].localScaleAngle(px, py);
                        keyLinear(mask.rotation, motion.frames[i], rot + a);
                        for (int k = 0; k < 4; ++k) keyLinear(*sized[k], motion.frames[i], reference[k] * sc);
                    }
                }
            }
        }
    } else if (target == 4) {
        Clip* follower = timeline.findClip(followerClipId);
        // A layer deleted since it was picked is not found, and a clip can't follow itself.
        if (!follower || follower->id == clip.id) {
            trackerUi.tracker.status = "Pick the layer that should follow";
            return 0;
        }
        // Turns a frame of the tracked clip into a frame of the follower. With the clip at 100 and
        // the follower at 40 the offset is 60: clip frame 10 is timeline frame 110, which is
        // follower frame 70.
        const int64_t offset = clip.start - follower->start;
        const Mat2D M = clipCanvasTransform(clip, static_cast<double>(ref));
        const Mat2D Minv = M.inverse();
        if (mode == 2) {
            // The corners where the layer stands at the reference frame, including pin offsets it
            // already has. This is the placement that is held on the tracked plane, and it has to
            // be read before the pin keys are erased.
            auto corners = layerCornersOnCanvas(timeline, *follower, ref + offset);
            for (size_t j = 0; j < 4; ++j) {
                corners[j].first += follower->pin[j * 2].valueAt(ref + offset);
                corners[j].second += follower->pin[j * 2 + 1].valueAt(ref + offset);
            }
            for (KeyTrack& t : follower->pin) tracking::eraseKeysInTrackedRange(t, motion, offset);
            follower->pinOn = true;
            for (size_t i = 0; i < n; ++i) {
                const int64_t f = motion.frames[i] + offset;
                // The layer may move by its own keys, so its unpinned corners are found again for
                // every frame.
                const auto base = layerCornersOnCanvas(timeline, *follower, f);
                const Mat2D Mi = clipCanvasTransform(clip, static_cast<double>(motion.frames[i]));
                for (size_t j = 0; j < 4; ++j) {
                    // Takes the reference corner back into the tracked picture, where the motion
                    // can carry it. mapPointToCanvas then brings it to the canvas with the clip's
                    // matrix of this frame.
                    const auto [px, py] = applyMat(Minv, corners[j].first, corners[j].second);
                    const auto [qx, qy] = mapPointToCanvas(Mi, motion.transforms[i], px, py);
                    // The pin stores how far a corner is from its unpinned place: a target at 500
                    // with the layer's corner at 480 is keyed as 20.
                    keyLinear(follower->pin[j * 2], f, static_cast<float>(qx - base[j].first));
                    keyLinear(follower->pin[j * 2 + 1], f, static_cast<float>(qy - base[j].second));
                }
                count += 8;
            }
        } else {
            // The follower hangs on the first tracked point, also with two points. Samples are
            // fractions of the picture, so they are turned into pixels.
            const TrackSample& r = clip.tracker.pts[motion.referenceIndex];
            const double a0x = static_cast<double>(r.x[0]) * motion.W, a0y = static_cast<double>(r.y[0]) * motion.H;
            const auto [p0x, p0y] = applyMat(M, a0x, a0y);
            const int64_t rf = ref + offset;
            const bool gfx = isGraphicsLayer(*follower);
            // The references below point into what write() returns here, so it is called once and
            // used for all the tracks.
            GfxTransform* xf = gfx ? &follower->gfx.write().xf : nullptr;
            KeyTrack& tx = gfx ? xf->posX : follower->params[kParamPosX];
            KeyTrack& ty = gfx ? xf->posY : follower->params[kParamPosY];
            KeyTrack& tr = gfx ? xf->rotation : follower->params[kParamRotation];
            KeyTrack& ts = gfx ? xf->scaleX : follower->params[kParamScale];
            // A graphics layer has separate horizontal and vertical scales; other clips have one
            // scale, so this pointer is null for them and is checked before each use.
            KeyTrack* tsy = gfx ? &xf->scaleY : nullptr;
            const float x0 = tx.valueAt(rf), y0 = ty.valueAt(rf), r0 = tr.valueAt(rf), s0 = ts.valueAt(rf);
            const float sy0 = tsy ? tsy->valueAt(rf) : 0.0f;
            for (KeyTrack* t : {&tx, &ty, &tr, &ts}) tracking::eraseKeysInTrackedRange(*t, motion, offset);
            if (tsy) tracking::eraseKeysInTrackedRange(*tsy, motion, offset);
            // Graphics layers are keyed in canvas pixels, other clips in fractions of the canvas.
            // A shift of 96 pixels on a 1920 canvas is keyed as 96 or as 0.05.
            const float divX = gfx ? 1.0f : Cw, divY = gfx ? 1.0f : Ch;
            for (size_t i = 0; i < n; ++i) {
                const int64_t f = motion.frames[i] + offset;
                const auto [px, py] = mapPointToCanvas(clipCanvasTransform(clip, static_cast<double>(motion.frames[i])),
                                                       motion.transforms[i], a0x, a0y);
                // Adds how far the tracked point has moved on the canvas since the reference
                // frame. That is zero at the reference itself, so the layer stays where it was
                // placed and keeps its distance to the point.
                keyLinear(tx, f, x0 + static_cast<float>((px - p0x) / divX));
                keyLinear(ty, f, y0 + static_cast<float>((py - p0y) / divY));
                if (mode == 1) {
                    const auto [s, a] = motion.transforms[i].localScaleAngle(a0x, a0y);
                    // The angle is added and the scale multiplied, so a layer that was already
                    // turned or resized keeps that as its starting state.
                    keyLinear(tr, f, r0 + a);
                    keyLinear(ts, f, s0 * s);
                    if (tsy) keyLinear(*tsy, f, sy0 * s);
                }
                count += 2;
            }
        }
    } else {
        return 0;
    }
    // Reached when a target was applied; the refusals above return earlier and leave their own
    // status text.
    playback.previewDirty = true;
    char text[64];
    std::snprintf(text, sizeof text, "Applied: %d keyframes", count);
    trackerUi.tracker.status = text;
    return count;
}
