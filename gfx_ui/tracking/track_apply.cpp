/*
 * Turns a stored track into per-sample homographies and uses them to move mask geometry and write
 * grade keys. trackMotion comes first: its result carries the picture size, the tracked range and
 * parallel lists of transforms and frames, which the other functions index by sample. Mask points
 * go from crop fractions to pixels, through the transform and back, while painted masks get the
 * same motion as a warp in fractions.
 */
#include "gfx_ui/tracking/track_apply.h"

#include <algorithm>
#include <cmath>

namespace tracking {

TrackMotion trackMotion(const ClipTracker& tracker, int32_t sourceWidth, int32_t sourceHeight) {
    TrackMotion m;
    m.W = static_cast<float>(std::max(1, sourceWidth));
    m.H = static_cast<float>(std::max(1, sourceHeight));
    auto ref = std::find_if(tracker.pts.begin(), tracker.pts.end(),
                            [&](const TrackSample& s) { return s.frame == tracker.ref; });
    // Without the reference sample, or with a single sample, the result stays invalid: only W and
    // H are set and both lists are empty.
    if (ref == tracker.pts.end() || tracker.pts.size() < 2) return m;
    m.valid = true;
    m.referenceIndex = static_cast<size_t>(ref - tracker.pts.begin());
    // The range comes from the ends of the list, so the samples must be in ascending frame order.
    m.first = tracker.pts.front().frame;
    m.last = tracker.pts.back().frame;
    for (const TrackSample& s : tracker.pts) {
        m.transforms.push_back(trackTransform(tracker.mode, *ref, s, m.W, m.H));
        m.frames.push_back(s.frame);
    }
    return m;
}

void eraseKeysInTrackedRange(KeyTrack& track, const TrackMotion& motion, int64_t offset) {
    // Both ends are inclusive: a range of 10 to 20 with offset 5 removes keys 15 to 25 and keeps
    // 14 and 26.
    const int64_t lo = motion.first + offset, hi = motion.last + offset;
    track.keys.erase(std::remove_if(track.keys.begin(), track.keys.end(),
                                    [&](const Keyframe& k) { return k.frame >= lo && k.frame <= hi; }),
                     track.keys.end());
}

MaskFrame maskFrameOf(bool cropActive, float x, float y, float w, float h) {
    if (!cropActive) return {};
    // The minimum size keeps the divisions by w and h in mapPointThroughTrack away from zero.
    return {x, y, std::max(0.01f, w), std::max(0.01f, h)};
}

void mapPointThroughTrack(const TrackMotion& motion, size_t i, const MaskFrame& frame, float u, float v, float& outU,
                          float& outV) {
    // With W 1000, x 0.2 and w 0.5, u 0.5 lies at pixel 450; a shift of 50 pixels gives 500, which
    // returns as (0.5 - 0.2) / 0.5 = 0.6. Results are not clamped, so a point may leave 0 to 1.
    const double px = (frame.x + u * frame.w) * motion.W, py = (frame.y + v * frame.h) * motion.H;
    const auto [x, y] = motion.transforms[i].apply(px, py);
    outU = static_cast<float>((x / motion.W - frame.x) / frame.w);
    outV = static_cast<float>((y / motion.H - frame.y) / frame.h);
}

std::array<float, 8> pictureFractionWarp(const TrackMotion& motion, size_t i) {
    Homography S, Sinv;
    S.m[0] = motion.W;
    S.m[4] = motion.H;
    Sinv.m[0] = 1.0 / motion.W;
    Sinv.m[4] = 1.0 / motion.H;
    // Read right to left: fractions are scaled to pixels, moved, then scaled back.
    const Homography w = Sinv.multiply(motion.transforms[i]).multiply(S);
    // A homography is defined up to a factor, so dividing by the last element makes it 1 and eight
    // values suffice. A last element near zero is left undivided.
    const double last = std::fabs(w.m[8]) > 1e-12 ? w.m[8] : 1.0;
    std::array<float, 8> out{};
    for (size_t k = 0; k < 8; ++k) out[k] = static_cast<float>(w.m[k] / last);
    return out;
}

int writeGradeAnimTrack(std::map<std::string, KeyTrack>& gradeAnim, const std::string& path, float current,
                        const TrackMotion& motion, const std::function<float(size_t)>& value) {
    KeyTrack& track = gradeAnim[path];
    if (track.keys.empty()) track.v = current;
    // Old keys go first; otherwise those lying between sample frames would survive and bend the
    // new curve.
    eraseKeysInTrackedRange(track, motion, 0);
    int count = 0;
    for (size_t i = 0; i < motion.frames.size(); ++i) {
        track.setKey(motion.frames[i], value(i), kEaseLinear);
        ++count;
    }
    return count;
}

}  // namespace tracking
