// Visitors over the property walks: the "a" objects of the graphics and mask
// JSON (one member per property key, each a KeyTrack's JSON), the any-key test
// and the display names of the text-animator property groups.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "graphics/property_walkers.h"

namespace walk_detail {
inline bool skipped(const std::string& key, const std::vector<std::string>& prefixes) {
    for (const std::string& p : prefixes)
        if (key.compare(0, p.size(), p) == 0) return true;
    return false;
}
}  // namespace walk_detail

// Every visited track whose key does not begin with a skipped prefix, written
// with keyTrackToJson, tracks without keys too.
template <typename R>
nlohmann::json animatedTracksToJson(const R& record, const std::vector<std::string>& skippedPrefixes = {}) {
    nlohmann::json o = nlohmann::json::object();
    forEachAnimatedProperty(record, [&](const std::string& key, const KeyTrack& track) {
        if (!walk_detail::skipped(key, skippedPrefixes)) o[key] = keyTrackToJson(track);
    });
    return o;
}

// Reads each visited track from the member of the same key when a is an
// object holding it; other tracks stay. Type errors of keyTrackFromJson pass
// to the caller.
template <typename R>
void animatedTracksFromJson(const nlohmann::json& a, R& record, const std::vector<std::string>& skippedPrefixes = {}) {
    if (!a.is_object()) return;
    forEachAnimatedProperty(record, [&](const std::string& key, KeyTrack& track) {
        if (walk_detail::skipped(key, skippedPrefixes)) return;
        if (auto it = a.find(key); it != a.end()) keyTrackFromJson(*it, track);
    });
}

// True when any visited track holds a key; default values do not count.
template <typename R>
bool anyTrackHasKeys(const R& record) {
    bool found = false;
    forEachAnimatedProperty(record, [&](const std::string&, const KeyTrack& track) {
        if (!track.keys.empty()) found = true;
    });
    return found;
}

// Display name of an AnimatorProperty group, "?" outside 0 to 19.
const char* animatorPropertyName(int group);
