/*
 * Animates a whole bezier path the way a KeyTrack animates a float: a resting path plus keys that
 * ascend by frame, blended vertex by vertex with the easing of the earlier key. The edit methods
 * insert at upperBound and the JSON reader sorts, because valueAt relies on that order. The
 * resting path is shown only while there are no keys; the first edit without keys changes it, and
 * removing the last key writes that key's shape back to it.
 */
#include "timeline/keys/path_track.h"
#include "platform/json_numbers.h"

#include "timeline/keys/key_track.h"

#include <algorithm>

namespace {

std::vector<PathKey>::iterator upperBound(std::vector<PathKey>& keys, int64_t frame) {
    return std::upper_bound(keys.begin(), keys.end(), frame,
                            [](int64_t f, const PathKey& k) { return f < k.frame; });
}

// Gives exactly a at e = 0. An e outside [0, 1], as overshooting easings produce, carries on past
// a or b.
float lerp(float a, float b, float e) { return a + (b - a) * e; }

// A lone value goes to fn unchanged. pathFromJson then skips it as a row, while pathTrackFromJson
// raises a type error for it as a key.
template <typename Fn>
void forEachElement(const nlohmann::json& j, Fn&& fn) {
    if (j.is_array() || j.is_object())
        for (const auto& e : j) fn(e);
    else
        fn(j);
}

}  // namespace

// Returns a copy, so the caller may change the result without touching the track.
BezierPath PathTrack::valueAt(double f) const {
    if (keys.empty()) return value;
    // The first and last shapes are held outside the keys.
    if (f <= static_cast<double>(keys.front().frame)) return keys.front().path;
    if (f >= static_cast<double>(keys.back().frame)) return keys.back().path;
    // Finds the first key after f. The test is written as a negated "greater", so a NaN frame runs
    // to the end and gets the last path from the check below.
    size_t b = 1;
    while (b < keys.size() && !(static_cast<double>(keys[b].frame) > f)) ++b;
    if (b >= keys.size()) return keys.back().path;
    const PathKey& A = keys[b - 1];
    const PathKey& B = keys[b];
    // Vertices are paired by index, so shapes with different counts cannot be blended. The earlier
    // shape then stands until the next key's frame, whatever the easing.
    if (A.path.v.size() != B.path.v.size()) return A.path;
    // Keys further apart than 64 bits can count (only from hand-made JSON)
    // take their distance in double instead of wrapping.
    int64_t whole = 0;
    double span = __builtin_sub_overflow(B.frame, A.frame, &whole)
                      ? static_cast<double>(B.frame) - static_cast<double>(A.frame)
                      : static_cast<double>(std::max<int64_t>(whole, 1));
    // For keys at frames 0 and 40 and f = 10, t is 0.25. With Ease in, e is 0.0625, and a vertex
    // moving from x = 100 to x = 260 is at 110.
    float t = static_cast<float>((f - static_cast<double>(A.frame)) / span);
    float e = applyEase(A.ease, A.bezier, t);
    // Starting from a copy of A also takes over its closed flag, which is not blended: a change
    // from open to closed shows at the next key.
    BezierPath out = A.path;
    for (size_t i = 0; i < out.v.size(); ++i) {
        PathVertex& o = out.v[i];
        const PathVertex& q = B.path.v[i];
        o.x = lerp(o.x, q.x, e);
        o.y = lerp(o.y, q.y, e);
        o.inX = lerp(o.inX, q.inX, e);
        o.inY = lerp(o.inY, q.inY, e);
        o.outX = lerp(o.outX, q.outX, e);
        o.outY = lerp(o.outY, q.outY, e);
    }
    return out;
}

void PathTrack::setValueAt(int64_t frame, const BezierPath& path) {
    if (keys.empty()) {
        value = path;
        return;
    }
    // Replaces the shape alone; the key keeps its easing and bezier.
    for (PathKey& k : keys)
        if (k.frame == frame) {
            k.path = path;
            return;
        }
    keys.insert(upperBound(keys, frame), PathKey{frame, path, kEaseInOut, kDefaultBezier});
}

void PathTrack::toggleKey(int64_t frame) {
    auto it = std::find_if(keys.begin(), keys.end(), [frame](const PathKey& k) { return k.frame == frame; });
    if (it != keys.end()) {
        // Must come before the erase, which destroys the key that holds the path.
        if (keys.size() == 1) value = it->path;
        keys.erase(it);
        return;
    }
    // Taken before the insertion, so the new key records the shape the track showed at this frame.
    BezierPath shown = valueAt(static_cast<double>(frame));
    keys.insert(upperBound(keys, frame), PathKey{frame, std::move(shown), kEaseInOut, kDefaultBezier});
}

bool PathTrack::hasKeyAt(int64_t frame) const {
    return std::any_of(keys.begin(), keys.end(), [frame](const PathKey& k) { return k.frame == frame; });
}

// Anything but an object gives a default path. A "closed" that is not a boolean raises the JSON
// library's type error to the caller.
BezierPath pathFromJson(const nlohmann::json& j) {
    BezierPath path;
    if (!j.is_object()) return path;
    if (auto c = j.find("closed"); c != j.end()) path.closed = c->get<bool>();
    if (auto v = j.find("v"); v != j.end()) {
        forEachElement(*v, [&](const nlohmann::json& row) {
            // A vertex row holds six numbers in the order read below. A shorter row is dropped,
            // which lowers the vertex count and can stop the path from blending with its
            // neighbours.
            if (!row.is_array() || row.size() < 6) return;
            PathVertex p;
            readJsonFloat(row[0], p.x);
            readJsonFloat(row[1], p.y);
            readJsonFloat(row[2], p.inX);
            readJsonFloat(row[3], p.inY);
            readJsonFloat(row[4], p.outX);
            readJsonFloat(row[5], p.outY);
            path.v.push_back(p);
        });
    }
    return path;
}

nlohmann::json pathToJson(const BezierPath& path) {
    nlohmann::json rows = nlohmann::json::array();
    for (const PathVertex& p : path.v)
        rows.push_back({static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.inX),
                        static_cast<double>(p.inY), static_cast<double>(p.outX), static_cast<double>(p.outY)});
    // Both inner lists are pairs that begin with text, so the JSON library builds an object here;
    // the rows above hold plain numbers and become arrays.
    return {{"closed", path.closed}, {"v", std::move(rows)}};
}

// Input that is not an object leaves the track as it was. An object replaces the keys even without
// "k", but keeps the old resting path when "value" is absent.
void pathTrackFromJson(const nlohmann::json& j, PathTrack& track) {
    if (!j.is_object()) return;
    if (auto v = j.find("value"); v != j.end()) track.value = pathFromJson(*v);
    track.keys.clear();
    if (auto k = j.find("k"); k != j.end()) {
        forEachElement(*k, [&](const nlohmann::json& e) {
            PathKey key;
            // value() raises the library's type error for an element that is
            // not an object, as callers expect.
            key.frame = e.contains("f") ? jsonInt64(e.at("f")) : e.value("f", int64_t{0});
            if (auto p = e.find("p"); p != e.end()) key.path = pathFromJson(*p);
            if (e.contains("ease")) key.ease = jsonEaseKind(e.at("ease"));
            // The curve is taken whole or not at all; members missing from an element leave the
            // defaults of PathKey.
            if (auto bz = e.find("bz"); bz != e.end() && bz->is_array() && bz->size() == 4)
                for (int i = 0; i < 4; ++i) readJsonFloat((*bz)[i], key.bezier[i]);
            track.keys.push_back(std::move(key));
        });
    }
    // valueAt walks the keys in ascending order. A stable sort keeps keys on one frame in document
    // order, so the last of them starts the segment that follows.
    std::stable_sort(track.keys.begin(), track.keys.end(),
                     [](const PathKey& a, const PathKey& b) { return a.frame < b.frame; });
}

nlohmann::json pathTrackToJson(const PathTrack& track) {
    // Written even when there are keys, although valueAt ignores it then, so the resting path
    // survives saving and loading.
    nlohmann::json j = {{"value", pathToJson(track.value)}};
    if (!track.keys.empty()) {
        nlohmann::json rows = nlohmann::json::array();
        for (const PathKey& k : track.keys) {
            nlohmann::json o = {{"f", k.frame}, {"p", pathToJson(k.path)}, {"ease", k.ease}};
            // Other kinds leave "bz" out and read back with the default curve, which their easing
            // does not use.
            if (k.ease == kEaseCustom)
                o["bz"] = {static_cast<double>(k.bezier[0]), static_cast<double>(k.bezier[1]),
                           static_cast<double>(k.bezier[2]), static_cast<double>(k.bezier[3])};
            rows.push_back(std::move(o));
        }
        j["k"] = std::move(rows);
    }
    return j;
}
