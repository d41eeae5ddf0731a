// Outlines and their animation: BezierPath (vertices with handles, closed
// flag) and PathTrack, a default outline plus keys that morph vertex by vertex.
// Lives beside KeyTrack because both the graphics layers and clip masks of the
// motion-graphics model build on it.
#pragma once

#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

#include "timeline/keys/easing.h"

struct PathVertex {
    float x = 0.0f, y = 0.0f;
    float inX = 0.0f, inY = 0.0f;    // incoming handle, relative to the point
    float outX = 0.0f, outY = 0.0f;  // outgoing handle, relative to the point
};

struct BezierPath {
    std::vector<PathVertex> v;
    bool closed = true;
};

struct PathKey {
    int64_t frame = 0;
    BezierPath path;
    EaseKind ease = kEaseInOut;
    Bezier bezier = kDefaultBezier;
};

struct PathTrack {
    BezierPath value;            // outline while there are no keys
    std::vector<PathKey> keys;   // ascending by frame

    // Outline at a (possibly fractional) frame. Keys whose outlines have
    // different vertex counts do not morph: the earlier one holds until the
    // later key's frame.
    BezierPath valueAt(double frame) const;
    void setValueAt(int64_t frame, const BezierPath& path);
    void toggleKey(int64_t frame);
    bool hasKeyAt(int64_t frame) const;
};

BezierPath pathFromJson(const nlohmann::json& j);
nlohmann::json pathToJson(const BezierPath& path);
// Wrongly typed members raise the JSON library's type error to the caller.
void pathTrackFromJson(const nlohmann::json& j, PathTrack& track);
nlohmann::json pathTrackToJson(const PathTrack& track);
