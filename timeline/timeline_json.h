// The stored form of one Timeline (the project's main timeline or one
// composition): its settings, tracks with their clips, transitions, markers
// and scripts, as one JSON object.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "timeline/timeline.h"

nlohmann::json timelineToJson(const Timeline& timeline);
// Builds a fresh timeline from j and moves it into the target. On any error
// the target is left unchanged, the error text receives the JSON library's
// message and the result is false.
bool timelineFromJson(const nlohmann::json& j, Timeline& timeline, std::string* error = nullptr);

// One clip object of a track's "clips" array. The reader starts from a
// default clip of length 1 and lets the JSON library's type errors through.
nlohmann::json clipToJson(const Clip& clip);
void clipFromJson(const nlohmann::json& j, Clip& clip);
