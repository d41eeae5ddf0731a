// The walk over every animated number of a clip (its 13 parameter tracks, the
// graphics layer's transform, text, shape items and layer styles, then its
// masks) with the property path of each track, and the two easing writes
// built on it. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "timeline/clip.h"

// path: empty for the 13 `params` tracks (addressed by their index, visited
// first in index order); "xf." + key, "text." + key (text layers only, with
// "anim<i>.", "anim<i>.sel<j>." and "hl<i>."), "shape<i>." + key and "fx." + key
// for the graphics; the plain key name for the masks, in list order.
using ClipKeyTrackVisitor = std::function<void(const std::string& path, KeyTrack& track)>;
using ConstClipKeyTrackVisitor = std::function<void(const std::string& path, const KeyTrack& track)>;

// The writable walk gives the clip graphics of its own first (they are shared
// with undo snapshots until written); the const walk shares them.
void forEachClipKeyTrack(Clip& clip, const ClipKeyTrackVisitor& visit);
void forEachClipKeyTrack(const Clip& clip, const ConstClipKeyTrackVisitor& visit);

// Gives every key lying exactly at the clip frame the easing, then the path
// keys of shape items and masks at that frame; returns how many it changed.
// Graphics without a key stay shared.
int easeKeysAtFrame(Clip& clip, int64_t frame, EaseKind ease, const float bezier[4]);
// Gives every key of every track the easing (path keys keep theirs); returns
// how many it changed.
int easeAllKeys(Clip& clip, EaseKind ease, const float bezier[4]);
