// The walk over every key of a clip outside its 13 parameter tracks, in a
// fixed order: keyed grade, corner pin, graphics (transform, text, shape items,
// effects, then the shape outlines) and masks with their outlines. Edits that
// move where a clip's content starts shift keys through it. Beside it, the
// walk over the clip's animated numbers with their property paths and the
// easing writes built on that.
#include <type_traits>

#include "graphics/property_walkers.h"
#include "timeline/clip.h"
#include "timeline/clip_key_tracks.h"

namespace {

template <typename Track, typename Fn>
void eachKey(Track& track, Fn& fn) {
    for (auto& key : track.keys) fn(key.frame);
}

// G is Graphics or const Graphics, likewise for fn.
template <typename G, typename Fn>
void walkGraphics(G& gfx, Fn& fn) {
    auto visit = [&fn](auto& track) { eachKey(track, fn); };
    forEachAnimatedTrack(gfx.xf, visit);
    if (gfx.kind == kGraphicsText) forEachAnimatedTrack(gfx.text, visit);
    for (auto& shape : gfx.shapes) forEachAnimatedTrack(shape, visit);
    forEachAnimatedTrack(gfx.fx, visit);
    for (auto& shape : gfx.shapes) eachKey(shape.path, fn);
}

bool hasKeys(const Graphics& gfx) {
    bool any = false;
    auto note = [&any](const int64_t&) { any = true; };
    walkGraphics(gfx, note);
    return any;
}

// C is Clip or const Clip; fn takes the frame by reference (modifiable only
// through a non-const clip).
template <typename C, typename Fn>
void walkKeyFrames(C& clip, Fn& fn) {
    auto visit = [&fn](auto& track) { eachKey(track, fn); };
    for (auto& entry : clip.gradeAnim) eachKey(entry.second, fn);
    for (auto& track : clip.pin) eachKey(track, fn);
    if constexpr (std::is_const_v<C>) {
        walkGraphics(*clip.gfx, fn);
    } else if (hasKeys(*clip.gfx)) {
        // Writing gives the clip graphics of its own, so only keyed ones are.
        walkGraphics(clip.gfx.write(), fn);
    }
    for (auto& mask : clip.masks) {
        forEachAnimatedTrack(mask, visit);
        eachKey(mask.path, fn);
    }
}

} // namespace

void Clip::forEachKeyFrame(const std::function<void(int64_t&)>& fn) {
    auto call = [&fn](int64_t& frame) { fn(frame); };
    walkKeyFrames(*this, call);
}

void Clip::keyFrames(std::vector<int64_t>& out) const {
    for (const KeyTrack& track : params)
        for (const Keyframe& key : track.keys) out.push_back(key.frame);
    auto append = [&out](const int64_t& frame) { out.push_back(frame); };
    walkKeyFrames(*this, append);
}

namespace {

// C is Clip or const Clip; G the graphics to walk (the clip's own, taken
// writable or shared by the caller).
template <typename C, typename G, typename V>
void walkKeyTracks(C& clip, G* gfx, V& visit) {
    static const std::string noPath;
    for (auto& track : clip.params) visit(noPath, track);
    if (gfx) forEachGraphicsProperty(*gfx, visit);
    for (auto& mask : clip.masks) forEachAnimatedProperty(mask, visit);
}

// The graphics an easing write walks: none when they hold no key, so that
// graphics without animation stay shared with the undo snapshots.
Graphics* keyedGraphics(Clip& clip) { return hasKeys(*clip.gfx) ? &clip.gfx.write() : nullptr; }

template <typename Key>
void setEase(Key& key, EaseKind ease, const float bezier[4]) {
    key.ease = ease;
    key.bezier = Bezier{bezier[0], bezier[1], bezier[2], bezier[3]};
}

} // namespace

void forEachClipKeyTrack(Clip& clip, const ClipKeyTrackVisitor& visit) {
    walkKeyTracks(clip, &clip.gfx.write(), visit);
}

void forEachClipKeyTrack(const Clip& clip, const ConstClipKeyTrackVisitor& visit) {
    walkKeyTracks(clip, &*clip.gfx, visit);
}

int easeKeysAtFrame(Clip& clip, int64_t frame, EaseKind ease, const float bezier[4]) {
    int changed = 0;
    Graphics* gfx = keyedGraphics(clip);
    auto write = [&](const std::string&, KeyTrack& track) {
        if (Keyframe* key = track.findKey(frame)) {
            setEase(*key, ease, bezier);
            ++changed;
        }
    };
    walkKeyTracks(clip, gfx, write);
    auto writePath = [&](PathTrack& path) {
        for (PathKey& key : path.keys)
            if (key.frame == frame) {
                setEase(key, ease, bezier);
                ++changed;
            }
    };
    if (gfx)
        for (GfxShape& shape : gfx->shapes) writePath(shape.path);
    for (ClipMask& mask : clip.masks) writePath(mask.path);
    return changed;
}

int easeAllKeys(Clip& clip, EaseKind ease, const float bezier[4]) {
    int changed = 0;
    auto write = [&](const std::string&, KeyTrack& track) {
        for (Keyframe& key : track.keys) setEase(key, ease, bezier);
        changed += static_cast<int>(track.keys.size());
    };
    walkKeyTracks(clip, keyedGraphics(clip), write);
    return changed;
}
