// Cutting, trimming and re-timing clips while the picture and sound stay where
// they are on the timeline: each edit keeps the clip's source window, its keys
// (which count from the clip's start), its caption word times and its speed
// ramp aligned with the material.
#include <algorithm>
#include <cmath>

#include "timeline/timeline.h"

namespace {

// Slack for rounding when a trim lands exactly on the first or last moment of the source.
constexpr double kSourceTolerance = 0.000001; // seconds

// A speed to divide by: at least 0.01, as the length limit uses it.
double divisorSpeed(double speed) { return std::isfinite(speed) && speed > 0.01 ? speed : 0.01; }

// A frame count computed in double, held to 1 .. the unlimited length before
// it becomes an integer.
int64_t toFrames(double frames) {
    // Written as a negated test so that NaN also gives 1. Fractions are cut off: 2.9 becomes 2.
    if (!(frames >= 1.0)) return 1;
    if (frames >= static_cast<double>(kUnlimitedFrames)) return kUnlimitedFrames;
    return static_cast<int64_t>(frames);
}

// Moves every key of the clip d frames earlier in clip time.
void shiftKeys(Clip& clip, int64_t d) {
    // The parameter tracks are shifted here because forEachKeyFrame leaves them out. A negative d
    // moves keys later, and keys that fall before frame 0 are kept with negative frames.
    for (KeyTrack& track : clip.params)
        for (Keyframe& key : track.keys) key.frame -= d;
    clip.forEachKeyFrame([d](int64_t& frame) { frame -= d; });
}

// Word times are seconds from the clip's start, so they move by the same amount as the keys.
void shiftWords(Clip& clip, double seconds) {
    const float s = static_cast<float>(seconds);
    for (float& w : clip.words) w -= s;
}

} // namespace

int64_t Timeline::maxClipLength(const Clip& clip) const {
    // These clips are not held to the source's length: stills and captions have no running source,
    // and a ramped clip is left unlimited.
    if (clip.still || clip.ramp || clip.caption) return kUnlimitedFrames;
    const double fpsValue = fps();
    if (!usableFps(fpsValue)) return 1;
    const double available = clip.srcDuration - (clip.reverse ? 0.0 : clip.srcIn);
    // With 10 s of source, srcIn 2, speed 2 and 25 fps, the limit is 8 / 2 * 25 = 100 frames. The
    // small addend keeps a result such as 99.9999999 from being floored to 99.
    return toFrames(std::floor(available / divisorSpeed(clip.speed) * fpsValue + 0.000001));
}

// Changes the length so that the clip still covers the same stretch of source. False can also mean
// that the speed was applied but the next clip left too little room for the full length.
bool Timeline::setClipSpeed(int32_t clipId, float newSpeed) {
    int32_t ti = -1;
    Clip* clip = findClip(clipId, &ti);
    const double fpsValue = fps();
    if (!clip || clip->still || !std::isfinite(newSpeed) || !usableFps(fpsValue)) return false;
    const float s = std::clamp(newSpeed, 0.05f, 16.0f);
    // Measured before speed and ramp are overwritten, because rampSourceTime reads both.
    const double covered = clip->rampSourceTime(static_cast<double>(clip->length) / fpsValue);
    clip->speed = s;
    clip->ramp = false;
    // 8 s of covered source at speed 2 and 25 fps becomes 100 frames.
    const double wanted = std::round(covered / s * fpsValue); // halves away from zero
    const int64_t full = toFrames(wanted);
    const int64_t room = roomAfter(ti, clipId);
    clip->length = std::min(full, clip->length + room);
    const bool whole = clip->length == full;
    fixTransitions();
    return whole;
}

bool Timeline::trimStart(int32_t clipId, int64_t newStart) {
    int32_t ti = -1;
    Clip* clip = findClip(clipId, &ti);
    if (!clip || newStart >= clip->end() || newStart < 0) return false;
    // Positive when the start moves right and the clip shrinks, negative when it grows to the
    // left. Every refusal below returns before the clip is touched.
    const int64_t d = newStart - clip->start;
    if (d == 0) return true;
    const double fpsValue = fps();
    if (!usableFps(fpsValue)) return false;
    if (!tracks[static_cast<size_t>(ti)].fits(newStart, clip->end() - newStart, clipId)) return false;
    const double t = static_cast<double>(d) / fpsValue;
    if (!clip->still && !clip->caption) {
        if (clip->ramp) {
            // rampSourceTime gives 0 for negative times, so growing to the left extends at the
            // speed the clip has at its start.
            const double covered = d > 0 ? clip->rampSourceTime(t) : static_cast<double>(clip->speedAt(0.0)) * t;
            if (clip->srcIn + covered < -kSourceTolerance) return false;
            clip->srcIn += covered;
            // Ramp points are found by clip time plus rampOffset, so advancing the offset by t
            // keeps each of them on the same moment of the material.
            clip->rampOffset += t;
        } else if (clip->reverse) {
            // A reversed clip begins at the upper end of its source range, so srcIn stays and only
            // that upper end moves. With srcIn 2, 4 s covered at speed 1 and a start 1 s earlier,
            // it reaches 4 + 1 + 2 = 7 s, which the source must hold.
            const double top = clip->rampSourceTime(static_cast<double>(clip->length) / fpsValue) -
                               t * clip->speed + clip->srcIn;
            if (top > clip->srcDuration + kSourceTolerance) return false;
        } else {
            const double in = clip->srcIn + t * clip->speed;
            if (in < -kSourceTolerance) return false;
            clip->srcIn = std::max(in, 0.0);
        }
    }
    shiftKeys(*clip, d);
    shiftWords(*clip, t);
    clip->start = newStart;
    // Start and length change by the same d, so the end stays in place.
    clip->length -= d;
    fixTransitions();
    return true;
}

bool Timeline::trimEnd(int32_t clipId, int64_t newEnd) {
    int32_t ti = -1;
    Clip* clip = findClip(clipId, &ti);
    if (!clip || newEnd <= clip->start) return false;
    const double fpsValue = fps();
    if (!usableFps(fpsValue)) return false;
    const int64_t old = clip->length;
    int64_t len = newEnd - clip->start;
    const double speed = clip->speed;
    if (len > old) {
        len = std::min(len, maxClipLength(*clip));
        len = std::min(len, old + roomAfter(ti, clipId));
        // A reversed clip ends at srcIn, so extending its end uses material before that point and
        // lowers srcIn.
        if (clip->reverse && !clip->still) {
            // When the source would run out before its beginning, the growth is cut to the whole
            // frames available: srcIn 1, 25 fps and speed 2 give floor(12.5) = 12. Adding 1 and
            // taking it off again allows a growth of 0, since toFrames returns at least 1.
            if (clip->srcIn - static_cast<double>(len - old) / fpsValue * speed < -kSourceTolerance)
                len = std::min(len, old + toFrames(std::floor(fpsValue * clip->srcIn / divisorSpeed(speed)) + 1.0) - 1);
            clip->srcIn = std::max(0.0, clip->srcIn - static_cast<double>(len - old) / fpsValue * speed);
        }
    } else if (clip->reverse && !clip->still) {
        // Shortening a reversed clip drops the lowest part of its source range, so srcIn rises.
        clip->srcIn += static_cast<double>(old - len) / fpsValue * speed;
    }
    clip->length = std::max<int64_t>(len, 1);
    fixTransitions();
    return true;
}

bool Timeline::splitClip(int32_t clipId, int64_t frame) {
    int32_t ti = -1;
    Clip* clip = findClip(clipId, &ti);
    // The frame must lie strictly inside, so both halves keep at least one frame.
    if (!clip || !(clip->start < frame && frame < clip->end())) return false;
    const double fpsValue = fps();
    if (!usableFps(fpsValue)) return false;
    const int32_t rightId = takeId();
    const int64_t d = frame - clip->start;
    const double t = static_cast<double>(d) / fpsValue;
    // Both spans are taken while the clip still has its full length; the srcIn of one half is
    // derived from them.
    const double whole = clip->rampSourceTime(static_cast<double>(clip->length) / fpsValue);
    const double left = clip->rampSourceTime(t);

    Clip right = *clip;
    right.id = rightId;
    right.start = frame;
    right.length = clip->length - d;
    right.fadeIn = 0;
    shiftKeys(right, d);
    shiftWords(right, t);
    if (clip->ramp) right.rampOffset = clip->rampOffset + t;
    // Played in reverse, the left half shows the upper part of the source, so its srcIn rises by
    // what the right half covers: 4 s in all with 1 s on the left adds 3. Played forward, the
    // right half starts after the left half's span instead.
    if (clip->reverse) clip->srcIn += whole - left;
    else right.srcIn = clip->srcIn + left;

    clip->length = d;
    // The outer fades stay with their halves, and none is left at the cut.
    clip->fadeOut = 0;
    // The right half now owns the clip's old end, so transitions that named the clip as a must
    // name the right half.
    for (Transition& tr : transitions)
        if (tr.a == clipId) tr.a = rightId;
    Track& track = tracks[static_cast<size_t>(ti)];
    // Done last, since inserting may move the track's clips and leave the clip pointer stale.
    track.insertSorted(std::move(right));
    return true;
}

bool Timeline::splitClipsAt(int64_t frame, int32_t trackIndexFilter, bool selectedOnly,
                            const std::vector<int32_t>& selection) {
    if (!usableFps(fps())) return false;
    // Ids are gathered first because splitClip inserts into the very lists being walked.
    std::vector<int32_t> ids;
    for (size_t i = 0; i < tracks.size(); ++i) {
        // A negative filter admits every track.
        if (trackIndexFilter >= 0 && static_cast<size_t>(trackIndexFilter) != i) continue;
        const Track& track = tracks[i];
        if (track.locked) continue;
        for (const Clip& c : track.clips) {
            if (!(c.start < frame && frame < c.end())) continue;
            if (selectedOnly && std::find(selection.begin(), selection.end(), c.id) == selection.end()) continue;
            ids.push_back(c.id);
        }
    }
    for (int32_t id : ids) splitClip(id, frame);
    return !ids.empty();
}
