#pragma once
// The arithmetic of turning a stored track into keys: the motion of every
// sample, the tracked range, mask coordinates through a crop, the warp of a
// painted mask, and the keyed writes into a grade's animation map.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "gfx_ui/tracking/homography.h"
#include "timeline/clip_key.h"
#include "timeline/keys/key_track.h"

namespace tracking {

struct TrackMotion {
    bool valid = false;  // a reference sample and at least two samples
    size_t referenceIndex = 0;
    int64_t first = 0, last = 0;            // the tracked range
    std::vector<Homography> transforms;     // per sample, reference pixels to sample pixels
    std::vector<int64_t> frames;            // per sample
    float W = 1, H = 1;                     // picture size
};

// The motion of every sample of the track on a W x H picture (each raised to 1).
TrackMotion trackMotion(const ClipTracker& tracker, int32_t sourceWidth, int32_t sourceHeight);

// Removes every key with first + offset <= frame <= last + offset.
void eraseKeysInTrackedRange(KeyTrack& track, const TrackMotion& motion, int64_t offset);

// The part of the picture mask coordinates are fractions of: the active crop,
// its size raised to 0.01, or the whole picture.
struct MaskFrame {
    float x = 0, y = 0, w = 1, h = 1;
};
MaskFrame maskFrameOf(bool cropActive, float x, float y, float w, float h);

// A mask point (fractions of the mask frame) carried by sample i's motion.
void mapPointThroughTrack(const TrackMotion& motion, size_t i, const MaskFrame& frame, float u, float v, float& outU,
                          float& outV);

// The warp of a painted part for sample i: the motion in whole-picture
// fractions, divided by its last element, first eight entries.
std::array<float, 8> pictureFractionWarp(const TrackMotion& motion, size_t i);

// Gets or creates the track of path (an unkeyed new track starts at current),
// erases the tracked range and keys every sample with value(i), Linear.
// Returns the number of keys written.
int writeGradeAnimTrack(std::map<std::string, KeyTrack>& gradeAnim, const std::string& path, float current,
                        const TrackMotion& motion, const std::function<float(size_t)>& value);

}  // namespace tracking
