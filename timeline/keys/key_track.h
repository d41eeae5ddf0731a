// KeyTrack: an animated float, a default value plus keys sorted by frame, each
// carrying the easing of the segment that starts at it. Plain value; frames are
// whatever axis the owner uses (clip-local frames, or milliseconds in presets).
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/json_numbers.h"
#include "timeline/keys/easing.h"

struct Keyframe {
    int64_t frame = 0;
    float value = 0.0f;
    EaseKind ease = kEaseLinear;
    Bezier bezier = kDefaultBezier;  // used only when ease is Custom curve
};

struct KeyTrack {
    float v = 0.0f;               // value while there are no keys
    std::vector<Keyframe> keys;   // ascending by frame

    KeyTrack() = default;
    explicit KeyTrack(float value) : v(value) {}
    KeyTrack(const KeyTrack&) = default;
    KeyTrack(KeyTrack&&) noexcept = default;
    KeyTrack& operator=(const KeyTrack&) = default;
    // Moving a track onto itself keeps its keys (a vector moved onto itself
    // would be left empty).
    KeyTrack& operator=(KeyTrack&& other) noexcept {
        if (this != &other) {
            v = other.v;
            keys = std::move(other.keys);
        }
        return *this;
    }

    // Replaces value and ease of the key at frame (its bezier stays), else
    // inserts a key with the default bezier after all keys at or before frame.
    void setKey(int64_t frame, float value, EaseKind ease);
    // No keys: sets v. A key at frame: replaces its value. Otherwise inserts a
    // key with Ease in-out.
    void setValueAt(int64_t frame, float value);
    // Removes the key at frame (the last key hands its value to v), or adds
    // one holding the value shown there, so the animation does not change.
    void toggleKey(int64_t frame);
    Keyframe* findKey(int64_t frame);
    const Keyframe* findKey(int64_t frame) const;
    bool hasKeyAt(int64_t frame) const { return findKey(frame) != nullptr; }

    float valueAt(int64_t frame) const { return sampleAt(static_cast<double>(frame)); }
    // Evaluation at a fractional frame (motion-blur sub-frames, property reads).
    float sampleAt(double frame) const;
};

// Fills the track from JSON: a number sets v and drops the keys; an object
// sets "v" when present and replaces the keys by the rows of "k"; anything
// else changes nothing. Wrongly typed numbers raise the JSON library's type
// error to the caller (documents catch it where they read outside data).
void keyTrackFromJson(const nlohmann::json& j, KeyTrack& track);
nlohmann::json keyTrackToJson(const KeyTrack& track);

// An easing kind read from JSON, held to 0..32.
inline int jsonEaseKind(const nlohmann::json& j) { return static_cast<int>(std::clamp<int64_t>(jsonInt64(j), 0, 32)); }
