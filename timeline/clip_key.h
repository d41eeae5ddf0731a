// The keyer settings of a clip (ClipKey) and its motion tracker's settings with
// the tracked samples (ClipTracker, TrackSample), with their JSON form inside
// the timeline document. Plain values; the keyer and the tracking run that use
// them live with the compositor and the motion-graphics editor.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

struct ClipKey {
    bool on = false;
    int32_t type = 0; // 0 colour key, 1 luma key, 2 HSL qualifier
    int32_t mode = 0; // 0 cut out the keyed part, 1 grade only the keyed part, 2 show the matte
    bool invert = false;
    std::array<float, 3> color{0.1f, 0.75f, 0.2f}; // backdrop colour (RGB 0..1)
    float tolerance = 0.12f;
    float softness = 0.1f;
    float lumLo = 0.0f;
    float lumHi = 0.2f;
    float lumSoft = 0.05f;
    float hue = 120.0f; // degrees
    float hueWidth = 50.0f;
    float hueSoft = 20.0f;
    float satLo = 0.2f;
    float satHi = 1.0f;
    float satSoft = 0.1f;
    float qLumLo = 0.0f;
    float qLumHi = 1.0f;
    float qLumSoft = 0.1f;
    float choke = 0.0f; // positive shrinks the kept part
    float blur = 0.0f;  // matte blur, pixels
    float despill = 0.6f;
};

// One tracked frame: the four points as fractions of the picture size.
struct TrackSample {
    int64_t frame = 0; // clip-local
    std::array<float, 4> x{};
    std::array<float, 4> y{};
    float score = 0.0f; // match quality; 1 at the reference frame
};

struct ClipTracker {
    int32_t mode = 0; // 0 one point, 1 two points (+ scale, rotation), 2 four corners
    std::array<float, 4> px{0.5f, 0.65f, 0.65f, 0.5f};
    std::array<float, 4> py{0.5f, 0.5f, 0.65f, 0.65f};
    float size = 0.07f;   // box side, fraction of the picture height
    float search = 0.08f; // search reach, fraction of the picture height
    int64_t ref = 0;      // clip-local reference frame
    std::vector<TrackSample> pts; // ascending by frame

    ClipTracker() = default;
    ClipTracker(const ClipTracker&) = default;
    ClipTracker(ClipTracker&&) noexcept = default;
    ClipTracker& operator=(const ClipTracker&) = default;
    // Moving a tracker onto itself keeps its samples.
    ClipTracker& operator=(ClipTracker&& o) noexcept;

    // The sample at exactly frame, null when none.
    const TrackSample* sampleAt(int64_t frame) const;
};

// Both readers reset the record to its defaults first, so absent keys give
// defaults. Wrongly typed values raise the JSON library's type error.
void clipKeyFromJson(const nlohmann::json& j, ClipKey& key);
nlohmann::json clipKeyToJson(const ClipKey& key);
void clipTrackerFromJson(const nlohmann::json& j, ClipTracker& tracker);
nlohmann::json clipTrackerToJson(const ClipTracker& tracker);
