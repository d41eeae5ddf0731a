// Likely tracing errors in a written film stock profile, in plain words: empty
// sensitivities, curves running the wrong way or below zero, peaks out of
// order. Warnings only; the profile is saved regardless.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// The warnings in the order found; empty when nothing was found. A value of the
// wrong kind (or a missing `sensitivity`, `curves` or dye) ends the checks
// with one "malformed profile: " warning after those already found.
std::vector<std::string> validateProfile(const nlohmann::json& doc);
