/*
 * Edits and samples an animated float and converts it to and from JSON. Sampling searches the keys
 * by halves, so they must ascend by frame: edits insert at upperBound, and the JSON reader sorts
 * what it read. The easing of a segment belongs to the key at its start, and v counts only while
 * there are no keys. Edits look for a key on the exact frame first and so add no second one there,
 * but a document may bring several keys on one frame.
 */
#include "timeline/keys/key_track.h"

#include "platform/json_numbers.h"

#include <algorithm>

namespace {

// Position of the first key whose frame is greater than frame.
std::vector<Keyframe>::iterator upperBound(std::vector<Keyframe>& keys, int64_t frame) {
    return std::upper_bound(keys.begin(), keys.end(), frame,
                            [](int64_t f, const Keyframe& k) { return f < k.frame; });
}

}  // namespace

void KeyTrack::setKey(int64_t frame, float value, EaseKind easeKind) {
    if (Keyframe* k = findKey(frame)) {
        k->value = value;
        k->ease = easeKind;
        return;
    }
    keys.insert(upperBound(keys, frame), Keyframe{frame, value, easeKind, kDefaultBezier});
}

void KeyTrack::setValueAt(int64_t frame, float value) {
    if (keys.empty()) {
        v = value;
        return;
    }
    if (Keyframe* k = findKey(frame)) {
        k->value = value;
        return;
    }
    keys.insert(upperBound(keys, frame), Keyframe{frame, value, kEaseInOut, kDefaultBezier});
}

void KeyTrack::toggleKey(int64_t frame) {
    auto it = std::find_if(keys.begin(), keys.end(), [frame](const Keyframe& k) { return k.frame == frame; });
    if (it != keys.end()) {
        // Read before the erase, which invalidates the iterator. Without it, removing the last key
        // would bring back whatever v held before.
        if (keys.size() == 1) v = it->value;
        keys.erase(it);
        return;
    }
    // Sampled before the insertion, while the track still shows its old value; without keys this
    // is v.
    float shown = valueAt(frame);
    keys.insert(upperBound(keys, frame), Keyframe{frame, shown, kEaseInOut, kDefaultBezier});
}

// Returns the first match when several keys share the frame. The pointer holds until keys are
// added or removed.
Keyframe* KeyTrack::findKey(int64_t frame) {
    for (Keyframe& k : keys)
        if (k.frame == frame) return &k;
    return nullptr;
}

const Keyframe* KeyTrack::findKey(int64_t frame) const {
    for (const Keyframe& k : keys)
        if (k.frame == frame) return &k;
    return nullptr;
}

float KeyTrack::sampleAt(double f) const {
    if (keys.empty()) return v;
    // Outside the keys the end values are held, not extrapolated. A single key is answered here
    // for any ordinary f, so the code below has a pair to work with.
    if (f <= static_cast<double>(keys.front().frame)) return keys.front().value;
    if (f >= static_cast<double>(keys.back().frame)) return keys.back().value;
    // The first key after f; f lies past the first key, so it is never keys[0].
    const auto after = std::upper_bound(keys.begin() + 1, keys.end(), f, [](double at, const Keyframe& k) {
        return static_cast<double>(k.frame) > at;
    });
    // A NaN frame gets here: it fails both range tests and all comparisons of the search.
    if (after == keys.end()) return keys.back().value;
    const size_t b = static_cast<size_t>(after - keys.begin());
    const Keyframe& A = keys[b - 1];
    const Keyframe& B = keys[b];
    // Keys further apart than 64 bits can count (only from hand-made JSON)
    // take their distance in double instead of wrapping.
    int64_t whole = 0;
    double span = __builtin_sub_overflow(B.frame, A.frame, &whole)
                      ? static_cast<double>(B.frame) - static_cast<double>(A.frame)
                      : static_cast<double>(std::max<int64_t>(whole, 1));
    // The subtraction is done in double and only the fraction is narrowed, so large frame numbers
    // lose little. Keys at 10 and 20 with values 0 and 100, sampled at 12.5, give t = 0.25; Ease
    // in makes that 0.0625 and the result 6.25.
    float t = static_cast<float>((f - static_cast<double>(A.frame)) / span);
    float e = applyEase(A.ease, A.bezier, t);
    // e may leave [0, 1] for the Back, Elastic and custom curves, so the result can pass either
    // key's value.
    return (B.value - A.value) * e + A.value;
}

void keyTrackFromJson(const nlohmann::json& j, KeyTrack& track) {
    if (j.is_number()) {
        track.v = jsonFloat(j);
        track.keys.clear();
        return;
    }
    if (!j.is_object()) return;
    if (auto it = j.find("v"); it != j.end()) readJsonFloat(*it, track.v);
    // Happens even when "k" is absent: an object without rows describes a track without keys.
    track.keys.clear();
    if (auto k = j.find("k"); k != j.end()) {
        auto readRow = [&](const nlohmann::json& row) {
            // A row is frame, value and ease, with four bezier numbers after them for a custom
            // curve. Shorter rows are skipped.
            if (!row.is_array() || row.size() < 3) return;
            Keyframe key;
            const nlohmann::json& frame = row[0];
            // The library would read true and false as frames 1 and 0; a key
            // frame must be a number, so such a row is malformed and skipped.
            if (frame.is_boolean()) return;
            key.frame = jsonInt64(frame);
            key.value = jsonFloat(row[1]);
            key.ease = jsonEaseKind(row[2]);
            // A row of four to six elements keeps the default bezier instead of taking part of a
            // curve.
            if (row.size() >= 7)
                for (int i = 0; i < 4; ++i) readJsonFloat(row[3 + i], key.bezier[i]);
            track.keys.push_back(key);
        };
        if (k->is_array() || k->is_object())
            for (const auto& row : *k) readRow(row);
        else
            readRow(*k);
    }
    // Stable, because the order of rows on one frame has meaning: the first ends the segment
    // before it and the last starts the segment after it, which makes a jump.
    std::stable_sort(track.keys.begin(), track.keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.frame < b.frame; });
}

nlohmann::json keyTrackToJson(const KeyTrack& track) {
    nlohmann::json j = nlohmann::json::object();
    j["v"] = static_cast<double>(track.v);
    if (!track.keys.empty()) {
        nlohmann::json rows = nlohmann::json::array();
        for (const Keyframe& k : track.keys) {
            nlohmann::json row = {k.frame, static_cast<double>(k.value), k.ease};
            // Gives seven elements for a custom curve and three otherwise, matching the length
            // test in keyTrackFromJson.
            if (k.ease == kEaseCustom)
                for (float b : k.bezier) row.push_back(static_cast<double>(b));
            rows.push_back(std::move(row));
        }
        j["k"] = std::move(rows);
    }
    return j;
}
