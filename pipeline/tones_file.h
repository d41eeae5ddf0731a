// The tones text: a ToneProfile as a JSON object ("type" "KorvaneTones",
// "version" 1), the form of .tones files and of the grade's "ref" / "src".
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "grade/records/tone_profile.h"

// The JSON object of a profile, valid or not; toneProfileToJson is its text
// (one blank of indent a level). Neither can fail: a name that is not valid
// UTF-8 is written with replacement characters in the text.
nlohmann::json toneProfileToJsonValue(const ToneProfile& profile);
std::string toneProfileToJson(const ToneProfile& profile);

// False, with `out` unchanged, for text that is not a JSON object or has no
// "cdf" array of 64 entries; false with `out` reset to an invalid profile when a
// name or a number has the wrong type. Throws nothing.
bool toneProfileFromJson(const std::string& text, ToneProfile& out);
bool toneProfileFromJsonValue(const nlohmann::json& value, ToneProfile& out);

// Fills out[0..2] when `object` holds `key` as an array of exactly 3 entries;
// otherwise leaves `out` untouched. Raises the JSON library's type error for an
// entry that is neither a number nor a boolean.
void readFloat3(const nlohmann::json& object, const char* key, float out[3]);
